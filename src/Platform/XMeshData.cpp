/*
 * Works on mesh data in memory: it groups triangles by material, measures a bounding box and finds
 * where a ray hits. Sorting rewrites the mesh's index and material lists together, so face numbers
 * taken before it no longer hold afterwards. The other two functions only read their input.
 */
#include "Platform/XMeshData.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace plat {

std::vector<MeshSubset> SortFacesByMaterial(MeshData& mesh) {
    const uint32_t faces = mesh.FaceCount();
    std::vector<uint32_t> order(faces);
    std::iota(order.begin(), order.end(), 0u);
    // Sorts face numbers rather than faces, so indices and materials can follow one order.
    // Materials 1, 0, 1 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return mesh.faceMaterials[a] < mesh.faceMaterials[b];
    });
    std::vector<uint16_t> indices(mesh.indices.size());
    std::vector<uint32_t> materials(faces);
    for (uint32_t i = 0; i < faces; ++i) {
        std::copy_n(&mesh.indices[size_t(order[i]) * 3], 3, &indices[size_t(i) * 3]);
        materials[i] = mesh.faceMaterials[order[i]];
    }
    mesh.indices = std::move(indices);
    mesh.faceMaterials = std::move(materials);

    std::vector<MeshSubset> subsets;
    for (uint32_t i = 0; i < faces; ++i) {
        // A new run opens where the material changes. The sorted list 0, 1, 1 gives material 0
        // from face 0 with one face and material 1 from face 1 with two.
        if (subsets.empty() || subsets.back().materialId != mesh.faceMaterials[i]) {
            subsets.push_back({mesh.faceMaterials[i], i, 0});
        }
        ++subsets.back().faceCount;
    }
    return subsets;
}

void ComputeBoundingBox(const Vec3* first, uint32_t count, uint32_t stride, Vec3& min, Vec3& max) {
    min = max = Vec3{0.0f, 0.0f, 0.0f};
    const auto* bytes = reinterpret_cast<const uint8_t*>(first);
    for (uint32_t i = 0; i < count; ++i) {
        Vec3 p;
        std::memcpy(&p, bytes + size_t(i) * stride, sizeof p);
        if (i == 0) {
            // Starting from the first point rather than the zero box keeps the origin out of a box
            // that does not contain it.
            min = max = p;
            continue;
        }
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
}

bool IntersectRay(const MeshData& mesh, const Vec3& origin, const Vec3& dir, MeshHit* hit) {
    bool found = false;
    MeshHit best;
    for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
        const Vec3& p0 = mesh.vertices[mesh.indices[size_t(f) * 3]].position;
        const Vec3& p1 = mesh.vertices[mesh.indices[size_t(f) * 3 + 1]].position;
        const Vec3& p2 = mesh.vertices[mesh.indices[size_t(f) * 3 + 2]].position;
        const Vec3 e1 = p1 - p0;
        const Vec3 e2 = p2 - p0;
        const Vec3 pv = Vec3Cross(dir, e2);
        const float det = Vec3Dot(e1, pv);
        // Only zero is refused, not a negative value, which is why both sides of a triangle count.
        if (det == 0.0f) continue;  // the ray runs along the triangle's plane
        const float inv = 1.0f / det;
        const Vec3 tv = origin - p0;
        const float u = Vec3Dot(tv, pv) * inv;
        if (u < 0.0f || u > 1.0f) continue;
        const Vec3 qv = Vec3Cross(tv, e1);
        const float v = Vec3Dot(dir, qv) * inv;
        if (v < 0.0f || u + v > 1.0f) continue;
        // The direction is not normalised: with a length of 2, a hit 6 units away gives 3.
        const float t = Vec3Dot(e2, qv) * inv;
        if (t < 0.0f) continue;
        // On equal distances the lower face number stays.
        if (!found || t < best.distance) {
            best = {f, u, v, t};
            found = true;
        }
    }
    // On a miss the caller's hit is left untouched.
    if (found && hit) *hit = best;
    return found;
}

}  // namespace plat
