/*
 * Checks face sorting, bounding boxes and ray hits on a mesh built in memory, so no file or device
 * takes part. Each test builds its own copy of the two squares, because sorting rewrites the mesh
 * in place and another test moves a vertex.
 */
#include "Platform/XMeshData.h"

#include <gtest/gtest.h>

namespace {

// Two parallel unit squares facing the z axis, at z = 0 and z = 2, each of
// two triangles; the materials alternate so sorting has work to do.
plat::MeshData TwoSquares() {
    plat::MeshData mesh;
    for (float z : {0.0f, 2.0f}) {
        for (plat::Vec2 c : {plat::Vec2{-1, -1}, plat::Vec2{1, -1}, plat::Vec2{1, 1}, plat::Vec2{-1, 1}}) {
            mesh.vertices.push_back({{c.x, c.y, z}, {0, 0, -1}, {0, 0}});
        }
    }
    // Vertices 0 to 3 lie at z = 0 and 4 to 7 at z = 2, so faces 0 and 1 form the near square, 2
    // and 3 the far one.
    mesh.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    mesh.faceMaterials = {1, 0, 1, 0};
    mesh.materials.resize(3);
    return mesh;
}

TEST(XMeshData, SortingGroupsFacesByMaterialKeepingTheirOrder) {
    plat::MeshData mesh = TwoSquares();
    const std::vector<plat::MeshSubset> subsets = plat::SortFacesByMaterial(mesh);
    EXPECT_EQ(mesh.faceMaterials, (std::vector<uint32_t>{0, 0, 1, 1}));
    // Faces 1 and 3 come first, then 0 and 2. Whole index triples are compared because the corners
    // must travel with their material.
    EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{0, 2, 3, 4, 6, 7, 0, 1, 2, 4, 5, 6}));
    // Material 2 has no faces and so no run.
    ASSERT_EQ(subsets.size(), 2u);
    EXPECT_EQ(subsets[0].materialId, 0u);
    EXPECT_EQ(subsets[0].faceStart, 0u);
    EXPECT_EQ(subsets[0].faceCount, 2u);
    EXPECT_EQ(subsets[1].materialId, 1u);
    EXPECT_EQ(subsets[1].faceStart, 2u);
    EXPECT_EQ(subsets[1].faceCount, 2u);
}

TEST(XMeshData, BoundingBoxWalksPositionsByStride) {
    plat::MeshData mesh = TwoSquares();
    mesh.vertices[5].position = {7, -3, 1};
    plat::Vec3 min, max;
    plat::ComputeBoundingBox(&mesh.vertices[0].position, uint32_t(mesh.vertices.size()),
                             sizeof(plat::MeshVertex), min, max);
    EXPECT_EQ(min, (plat::Vec3{-1, -3, 0}));
    EXPECT_EQ(max, (plat::Vec3{7, 1, 2}));
    // min and max still hold the previous box, so zeros here prove that an empty input overwrites
    // them.
    plat::ComputeBoundingBox(nullptr, 0, sizeof(plat::MeshVertex), min, max);
    EXPECT_EQ(min, (plat::Vec3{0, 0, 0}));
    EXPECT_EQ(max, (plat::Vec3{0, 0, 0}));
}

TEST(XMeshData, RayFindsTheNearestFaceInFrontOfItsOrigin) {
    const plat::MeshData mesh = TwoSquares();
    struct Case {
        const char* what;
        plat::Vec3 origin, dir;
        bool hit;
        uint32_t face;
        float distance;
    };
    const Case cases[] = {
        {"from the front hits the near square", {0.5f, -0.5f, -5}, {0, 0, 1}, true, 0, 5.0f},
        {"from behind hits the far square first", {-0.5f, 0.5f, 5}, {0, 0, -2}, true, 3, 1.5f},
        {"between them only the far one is ahead", {-0.5f, 0.5f, 1}, {0, 0, 1}, true, 3, 1.0f},
        {"beside the squares misses", {3, 0, -5}, {0, 0, 1}, false, 0, 0},
        {"pointing away misses", {0.5f, -0.5f, -5}, {0, 0, -1}, false, 0, 0},
        {"parallel to the squares misses", {0, 0, -1}, {1, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::MeshHit hit;
        ASSERT_EQ(plat::IntersectRay(mesh, c.origin, c.dir, &hit), c.hit);
        if (!c.hit) continue;
        EXPECT_EQ(hit.face, c.face);
        // The distance counts in lengths of dir: from z = 5 with a step of -2, the far square at z
        // = 2 is 1.5 steps away.
        EXPECT_FLOAT_EQ(hit.distance, c.distance);
    }
    // The weights place the hit: face 0 has corners (-1,-1), (1,-1), (1,1).
    plat::MeshHit hit;
    ASSERT_TRUE(plat::IntersectRay(mesh, {0.5f, -0.5f, -5}, {0, 0, 1}, &hit));
    // u weighs the second corner and v the third: y = -1 + 2v = -0.5 gives v = 0.25, then x = -1 +
    // 2u + 2v = 0.5 gives u = 0.5.
    EXPECT_FLOAT_EQ(hit.u, 0.5f);
    EXPECT_FLOAT_EQ(hit.v, 0.25f);
}

}  // namespace
