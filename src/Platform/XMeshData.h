#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Math.h"

// A mesh as the game keeps it on the CPU side: one vertex layout (position,
// normal, one texture coordinate set: 32 bytes), triangles of 16-bit
// indices, and a material per triangle. The .x reader fills it, the device
// mesh uploads it, and the collision code reads it.
namespace plat {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};
static_assert(sizeof(MeshVertex) == 32, "collision code walks vertices 32 bytes apart");

struct MeshMaterial {
    ColorValue diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    ColorValue ambient{0.0f, 0.0f, 0.0f, 0.0f};
    ColorValue specular{0.0f, 0.0f, 0.0f, 1.0f};
    ColorValue emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 0.0f;
    std::string textureFile;  // empty: untextured
};

// A run of triangles that share one material.
struct MeshSubset {
    uint32_t materialId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
};

// 16-bit indices reach this many vertices.
constexpr uint32_t MESH_MAX_VERTICES = 65535;

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;          // three per triangle
    std::vector<uint32_t> faceMaterials;    // one per triangle
    std::vector<MeshMaterial> materials;

    uint32_t FaceCount() const { return uint32_t(faceMaterials.size()); }
};

// Orders the triangles by material (stable, so the file's order holds inside
// each material) and returns the runs, one per material that has triangles.
std::vector<MeshSubset> SortFacesByMaterial(MeshData& mesh);

// The smallest box around `count` positions that lie `stride` bytes apart.
// No positions give a zero box.
void ComputeBoundingBox(const Vec3* first, uint32_t count, uint32_t stride, Vec3& min, Vec3& max);

struct MeshHit {
    uint32_t face = 0;
    float u = 0.0f, v = 0.0f;   // barycentric weights of the second and third corner
    float distance = 0.0f;      // along the ray, in units of the direction's length
};

// The nearest triangle that the ray from origin along dir meets (either side
// of the triangle counts; hits behind the origin do not).
bool IntersectRay(const MeshData& mesh, const Vec3& origin, const Vec3& dir, MeshHit* hit = nullptr);

}  // namespace plat
