// The meshes the content builder ships, read back through the .x reader.
#include <gtest/gtest.h>

#include "Platform/XMeshReader.h"

#include "ContentBuilder/MeshGenerator.h"

namespace {

plat::MeshData Read(const std::string& text, const char* name) {
    plat::MeshData mesh;
    std::string error;
    EXPECT_TRUE(plat::ReadXMesh(text.data(), text.size(), name, mesh, error)) << error;
    return mesh;
}

TEST(GeneratedMeshes, AllReadBackWithTheirTextures) {
    struct Case {
        const char* name;
        std::string text;
        const char* texture;
    };
    const Case cases[] = {
        {"Fighter.x", MakeFighterMesh(), "ShipHull"},
        {"Asteroid.x", MakeAsteroidMesh(), "AsteroidRock"},
        {"Planet.x", MakePlanetMesh(), "PlanetSurface"},
        {"Shield.x", MakeShieldMesh(), "ShieldGlow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::MeshData mesh = Read(c.text, c.name);
        ASSERT_FALSE(mesh.materials.empty());
        EXPECT_EQ(mesh.materials[0].textureFile, c.texture);
        EXPECT_GT(mesh.FaceCount(), 0u);
        // Every triangle faces outwards from the origin region: its normal
        // agrees with its vertex normals (the winding the device keeps).
        for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
            const auto& a = mesh.vertices[mesh.indices[f * 3]];
            const auto& b = mesh.vertices[mesh.indices[f * 3 + 1]];
            const auto& d = mesh.vertices[mesh.indices[f * 3 + 2]];
            const plat::Vec3 n = plat::Vec3Cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(plat::Vec3Dot(n, a.normal + b.normal + d.normal), 0.0f) << "face " << f;
        }
    }
}

TEST(GeneratedMeshes, FighterPointsAlongMinusZAndHasATeamMaterial) {
    const plat::MeshData fighter = Read(MakeFighterMesh(), "Fighter.x");
    plat::Vec3 min, max;
    plat::ComputeBoundingBox(&fighter.vertices[0].position, uint32_t(fighter.vertices.size()),
                             sizeof(plat::MeshVertex), min, max);
    EXPECT_EQ(min.z, -4.0f);
    EXPECT_LT(max.z, -min.z);
    ASSERT_EQ(fighter.materials.size(), 4u);
    // Material 2, the one Meshes.txt names as the team material: plain white.
    EXPECT_TRUE(fighter.materials[2].textureFile.empty());
    EXPECT_EQ(fighter.materials[2].diffuse.r, 1.0f);
    EXPECT_EQ(std::count(fighter.faceMaterials.begin(), fighter.faceMaterials.end(), 2u), 2);
}

TEST(GeneratedMeshes, ShieldEnclosesTheFighter) {
    const plat::MeshData fighter = Read(MakeFighterMesh(), "Fighter.x");
    const plat::MeshData shield = Read(MakeShieldMesh(), "Shield.x");
    const plat::Vec3 centre{0.0f, 0.0f, -0.9f};
    for (const plat::MeshVertex& v : fighter.vertices) {
        const plat::Vec3 out = v.position - centre;
        plat::MeshHit hit;
        ASSERT_TRUE(plat::IntersectRay(shield, centre, out, &hit));
        // The shield lies beyond the vertex along the ray from the centre.
        EXPECT_GT(hit.distance, 1.05f) << v.position.x << " " << v.position.y << " " << v.position.z;
    }
}

}  // namespace
