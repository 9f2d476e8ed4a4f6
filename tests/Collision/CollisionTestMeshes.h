#pragma once
#include <initializer_list>

#include "Platform/XMeshData.h"

// Small hand-made meshes for the collision tests: each triangle given by
// its three corners, plus loose vertices that widen the bounds without
// adding edges.
inline plat::MeshData MakeTriangleMesh(std::initializer_list<plat::Vec3> corners,
                                       std::initializer_list<plat::Vec3> loose = {}) {
    plat::MeshData mesh;
    for (const plat::Vec3& c : corners) {
        mesh.indices.push_back(uint16_t(mesh.vertices.size()));
        mesh.vertices.push_back({c, {0, 0, 0}, {0, 0}});
    }
    for (size_t i = 0; i < corners.size() / 3; ++i) mesh.faceMaterials.push_back(0);
    for (const plat::Vec3& c : loose) mesh.vertices.push_back({c, {0, 0, 0}, {0, 0}});
    mesh.materials.resize(1);
    return mesh;
}
