// The generated gunship read back through the .x reader: a bigger hull than
// the fighter, nose along -Z, inside the pack's gunship shield.
#include <gtest/gtest.h>

#include "Platform/XMeshReader.h"

#include "ContentBuilder/MeshGenerator.h"
#include "ContentBuilder/ShipMeshGenerator.h"

namespace {

// A value-returning function can't use ASSERT macros, so a failed read is recorded with the
// reader's error and whatever mesh there is still comes back.
plat::MeshData Read(const std::string& text, const char* name) {
    plat::MeshData mesh;
    std::string error;
    EXPECT_TRUE(plat::ReadXMesh(text.data(), text.size(), name, mesh, error)) << error;
    return mesh;
}

TEST(GunshipMesh, IsTheBiggerHullNoseAlongMinusZAndFitsItsShield) {
    const plat::MeshData fighter = Read(MakeFighterMesh(), "Fighter.x");
    const plat::MeshData gunship = Read(MakeGunshipMesh(), "Gunship.x");
    ASSERT_EQ(gunship.vertices.size(), 3 * fighter.vertices.size());
    plat::Vec3 fMin, fMax, gMin, gMax;
    // The box function steps by the full vertex size, so it starts at the first position and reads
    // no other vertex field.
    plat::ComputeBoundingBox(&fighter.vertices[0].position, uint32_t(fighter.vertices.size()),
                             sizeof(plat::MeshVertex), fMin, fMax);
    plat::ComputeBoundingBox(&gunship.vertices[0].position, uint32_t(gunship.vertices.size()),
                             sizeof(plat::MeshVertex), gMin, gMax);
    EXPECT_LT(gMin.z, fMin.z);
    // The nose reaches further ahead of the origin than the stern does behind it, which catches a
    // hull built back to front.
    EXPECT_LT(gMax.z, -gMin.z);
    EXPECT_GT(gMax.x - gMin.x, fMax.x - fMin.x);
    EXPECT_EQ(gunship.materials[0].textureFile, "ShipHull");
    // The shield mesh's ellipsoid stretched by GunshipShield's sizes.
    const plat::Vec3 centre{0.0f, 0.0f, -0.9f * 1.3f};
    // Half-axes of 6.67, 2.88 and 5.46 about z = -1.17, so the shield covers z from -6.63 to 4.29.
    const plat::Vec3 radii{4.6f * 1.45f, 1.8f * 1.6f, 4.2f * 1.3f};
    for (const plat::MeshVertex& v : gunship.vertices) {
        const plat::Vec3 d = v.position - centre;
        // Scaled by the half-axes, the ellipsoid's surface lies at 1, so a vertex touching it
        // fails too.
        const float r = (d.x / radii.x) * (d.x / radii.x) + (d.y / radii.y) * (d.y / radii.y) +
                        (d.z / radii.z) * (d.z / radii.z);
        ASSERT_LT(r, 1.0f) << v.position.x << "," << v.position.y << "," << v.position.z;
    }
}

}  // namespace
