#pragma once
#include <cstddef>
#include <string>

#include "Platform/XMeshData.h"

// Reads a mesh in the text form of the .x model format: frames with their
// transform matrices, meshes with polygon faces (split into triangle fans),
// normals with their own face indices, texture coordinates, the material
// list with a material per face, and materials (face colour, power,
// specular, emissive, texture file name). Every mesh of the file ends up in
// one MeshData, placed by the frames around it; a vertex is made for each
// distinct position/normal pair.
//
// The file comes from content, so nothing in it is trusted: a malformed
// file gives false and an error that names the file and the line.
namespace plat {

bool ReadXMesh(const void* data, size_t size, const std::string& fileName, MeshData& out,
               std::string& error);

}  // namespace plat
