/*
 * Loads a mesh from text onto a null graphics device and checks what reaches that device. The
 * device records its draw calls, so a test can count and inspect them without a window. Loading
 * sorts the faces by material, and drawing, bounds and ray hits are then all checked against that
 * sorted mesh.
 */
#include "Platform/XMesh.h"

#include <gtest/gtest.h>

#include "Platform/NullGraphics.h"

namespace {

// Two triangles of material 1 around one of material 0; material 2 has none.
const std::string kMesh = R"(xof 0303txt 0032
Mesh {
  5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 2;0;0;;
  3; 3;0,1,2;, 3;0,2,3;, 3;1,4,2;;
  MeshMaterialList { 3; 3; 1, 0, 1;;
    Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; } }
})";

class XMeshTest : public ::testing::Test {
protected:
    // Must stay declared before the device: members are initialised in declaration order and the
    // device is constructed from these settings.
    plat::NullGraphicsSettings m_Settings = plat::NullGraphicsSettings::Defaults();
    plat::NullGraphicsDevice m_Device{plat::PresentParams{}, m_Settings};
};

TEST_F(XMeshTest, UploadsSortedTrianglesAndDrawsOneRunPerMaterial) {
    std::string error;
    auto mesh = plat::XMesh::Load(m_Device, kMesh.data(), kMesh.size(), "Quad.x", error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->MaterialCount(), 3u);
    // The file lists materials 1, 0, 1; sorting makes each material one unbroken run, which a
    // single draw can cover.
    EXPECT_EQ(mesh->Data().faceMaterials, (std::vector<uint32_t>{0, 1, 1}));

    struct Case {
        uint32_t material;
        uint32_t triangles;  // 0: nothing drawn
    };
    // Material 2 exists without faces and 7 lies beyond the three materials. Both count as success
    // and draw nothing.
    for (const Case c : {Case{1, 2}, Case{0, 1}, Case{2, 0}, Case{7, 0}}) {
        SCOPED_TRACE(c.material);
        // Recording restarts for each case so that the count below concerns this DrawSubset alone.
        m_Device.StartRecording();
        EXPECT_TRUE(mesh->DrawSubset(c.material));
        const auto draws = m_Device.CallsOf(plat::NullCallKind::Draw);
        if (c.triangles == 0) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_TRUE(draws[0].indexed);
        EXPECT_TRUE(draws[0].fromBuffer);
        EXPECT_EQ(draws[0].primitive, plat::PrimitiveType::TriangleList);
        EXPECT_EQ(draws[0].primitiveCount, c.triangles);
        EXPECT_EQ(draws[0].states.vertexFormat, plat::MESH_VERTEX_FORMAT);
    }

    plat::Vec3 min, max;
    mesh->GetBoundingBox(min, max);
    EXPECT_EQ(min, (plat::Vec3{0, 0, 0}));
    EXPECT_EQ(max, (plat::Vec3{2, 1, 0}));
    plat::MeshHit hit;
    ASSERT_TRUE(mesh->Intersect({1.5f, 0.25f, -1}, {0, 0, 1}, &hit));
    // The ray meets the triangle (1,0), (2,0), (1,1). The face it reports indexes the sorted
    // faces, so its material is looked up in Data() and not in the file's order.
    EXPECT_EQ(mesh->Data().faceMaterials[hit.face], 1u);
}

TEST_F(XMeshTest, ReportsTheFileWhenItCannotBeBuilt) {
    std::string error;
    const std::string broken = "xof 0303txt 0032\nMesh { 3; 0;0;0;;";
    EXPECT_FALSE(plat::XMesh::Load(m_Device, broken.data(), broken.size(), "Broken.x", error));
    // Searching backwards from position 0 can match only at the start, so the error has to begin
    // with the file name.
    EXPECT_EQ(error.rfind("Broken.x", 0), 0u) << error;
}

}  // namespace
