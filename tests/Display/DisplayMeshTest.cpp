/*
 * Loads a small two-triangle mesh through script blocks and checks its materials, texture sets,
 * collision shape and draw calls on a null device. Materials name their textures, which are looked
 * up in the global asset store, so the fixture loads the animations before a test loads its mesh.
 * Texture sets replace the active list as a whole, and rendering draws once per material with that
 * list. The last tests cover dropping and rebuilding the mesh, a collision tree from a file, and
 * which failures are fatal.
 */
#include "Display/DisplayMesh.h"

#include <cmath>

#include "Display/DisplayAnim.h"
#include "Display/DisplayAnimFixture.h"
#include "Support/FatalErrorHook.h"

namespace {

// Two triangles, each its own material; material 0 names the texture
// "Skin", material 1 none. Material 0's diffuse alpha is 0.8.
const char* kTwoMaterials = R"(xof 0303txt 0032
Mesh {
  4; -1;-1;0;, 1;-1;0;, 1;1;0;, -1;1;0;;
  2; 3;0,3,2;, 3;0,2,1;;
  MeshMaterialList { 2; 2; 0, 1;;
    Material { 0.2;0.4;0.6;0.8;; 10; 0.5;0.5;0.5;; 0.1;0.1;0.1;; TextureFilename { "Skin"; } }
    Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
})";

class DisplayMeshTest : public DisplayAssetTest {
protected:
    DisplayMeshTest() {
        WriteImage("skin.bmp", 2, 2, std::vector<uint32_t>(4, 0xFF808080));
        // "Skin" is named inside the mesh file, while "X" and "Y" are only named by Texture lines
        // in the scripts.
        for (const char* name : {"Skin", "X", "Y"}) {
            Load<CDisplayAnim>(std::string("DisplayAnim ") + name + " ImageFilename skin.bmp NumFrames 1");
        }
        g_Assets.GetAsset("Skin", m_pSkin);
        g_Assets.GetAsset("X", m_pX);
        WriteMesh("two.x", kTwoMaterials);
    }
    // Borrowed pointers: the asset store owns the animations and frees them when the fixture ends
    // or the device is replaced.
    CDisplayAnim* m_pSkin = nullptr;
    CDisplayAnim* m_pX = nullptr;
};

// The ambient colour is a copy of the diffuse one, alpha included. TeamMaterialNum2 comes from the
// script; the others show the values they have when the script leaves them out, 0 and 255.
TEST_F(DisplayMeshTest, LoadsMaterialsWithAmbientFromDiffuseAndTheBoxShape) {
    CDisplayMesh* mesh = Load<CDisplayMesh>("Mesh Square Asset_Type Game Src two.x TeamMaterialNum2 1");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->m_u32NumMaterials, 2u);
    EXPECT_EQ(mesh->m_u32TeamMaterialNum1, 0u);
    EXPECT_EQ(mesh->m_u32TeamMaterialNum2, 1u);
    EXPECT_EQ(mesh->m_u32TeamMaterialNum3, 255u);
    const plat::Material& m0 = mesh->m_pD3DMaterials[0];
    EXPECT_EQ(m0.diffuse.b, 0.6f);
    EXPECT_EQ(m0.ambient.g, m0.diffuse.g);
    EXPECT_EQ(m0.ambient.a, 0.8f);
    EXPECT_EQ(m0.power, 10.0f);
    EXPECT_EQ(mesh->m_LoadedMaterials[0].ambient.r, 0.2f);
    EXPECT_EQ(mesh->m_ppActiveTextures, (std::vector<CDisplayAnim*>{m_pSkin, nullptr}));
    ASSERT_TRUE(mesh->m_CollisionShape.m_pRoot);
    EXPECT_EQ(mesh->m_CollisionShape.m_pRoot->m_VecMin, (plat::Vec3{-1, -1, 0}));
    // The farthest corners are at (1, 1, 0) and its mirror images, so the radius is the square
    // root of 1 + 1.
    EXPECT_FLOAT_EQ(mesh->m_CollisionShape.m_fOuterRadius, std::sqrt(2.0f));
}

// A Texture line gives the set, the material and the animation. "2 1 X" makes the list grow to
// three sets, fills set 2 from the loaded textures and puts X on material 1. Set 1 stays empty as
// a gap. Material 7 does not exist, so "4 7 X" is dropped without growing the list.
TEST_F(DisplayMeshTest, TextureLinesBuildSetsThatSelectOnlyWhenComplete) {
    // "Texture" before "Src" has no materials to apply to and is ignored.
    CDisplayMesh* mesh = Load<CDisplayMesh>(
        "Mesh Square Asset_Type Game Texture 0 0 Y Src two.x Texture 2 1 X Texture 4 7 X");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->m_TextureSets.size(), 3u);
    using Set = std::vector<CDisplayAnim*>;
    EXPECT_EQ(mesh->m_TextureSets[0], (Set{m_pSkin, nullptr}));
    EXPECT_TRUE(mesh->m_TextureSets[1].empty());
    EXPECT_EQ(mesh->m_TextureSets[2], (Set{m_pSkin, m_pX}));

    mesh->SelectTextureSet(2);
    EXPECT_EQ(mesh->m_ppActiveTextures, (Set{m_pSkin, m_pX}));
    mesh->SelectTextureSet(1);  // empty: nothing changes
    mesh->SelectTextureSet(9);  // missing: nothing changes
    EXPECT_EQ(mesh->m_ppActiveTextures, (Set{m_pSkin, m_pX}));
    mesh->SelectTextureSet(0);
    EXPECT_EQ(mesh->m_ppActiveTextures, (Set{m_pSkin, nullptr}));

    // Set numbers that would make the list grow without bound are ignored.
    CDisplayMesh* far = Load<CDisplayMesh>("Mesh Far Asset_Type Game Src two.x Texture 4000000000 0 X");
    ASSERT_TRUE(far);
    EXPECT_EQ(far->m_TextureSets.size(), 1u);
}

// The mesh's alpha is an upper limit, not a factor, and works on a copy of each material. Material
// 1 has a diffuse alpha of 1, so a limit of 0.5 gives 0.5. At zero or below nothing is sent to the
// device.
TEST_F(DisplayMeshTest, RenderCapsEveryColourAlphaAndDrawsNothingAtZero) {
    CDisplayMesh* mesh = Load<CDisplayMesh>("Mesh Square Asset_Type Game Src two.x");
    ASSERT_TRUE(mesh);
    struct Case {
        float alpha;
        size_t draws;
        float lastDiffuseAlpha, lastSpecularAlpha;  // material 1 is drawn last
    };
    for (const Case c : {Case{0.0f, 0, 0, 0}, Case{-1.0f, 0, 0, 0}, Case{0.5f, 2, 0.5f, 0.5f}, Case{1.0f, 2, 1.0f, 1.0f}}) {
        SCOPED_TRACE(c.alpha);
        // Recording starts afresh for each case, so the count covers this one Render.
        Device().StartRecording();
        mesh->m_fAlpha = c.alpha;
        mesh->Render();
        const auto draws = Device().CallsOf(plat::NullCallKind::Draw);
        ASSERT_EQ(draws.size(), c.draws);
        if (c.draws == 0) continue;
        EXPECT_EQ(draws[0].texture, m_pSkin->GetTexture(0));
        // Material 1 has no texture, so the one bound for material 0 must be taken off or it would
        // show here too.
        EXPECT_EQ(draws[1].texture, nullptr);
        EXPECT_EQ(draws[0].primitiveCount, 1u);
        EXPECT_EQ(Device().GetMaterial().diffuse.a, c.lastDiffuseAlpha);
        EXPECT_EQ(Device().GetMaterial().specular.a, c.lastSpecularAlpha);
        // Halving alpha never halves a colour, and leaves the stored one be.
        EXPECT_EQ(Device().GetMaterial().diffuse.r, 1.0f);
        EXPECT_EQ(mesh->m_pD3DMaterials[0].diffuse.a, 0.8f);
    }
}

// Invalidate gives up the device mesh, and Render then draws nothing. Restore loads the mesh again
// but must keep the sets from the script, since the Texture lines are not read a second time.
TEST_F(DisplayMeshTest, InvalidateAndRestoreKeepTheTextureSets) {
    CDisplayMesh* mesh = Load<CDisplayMesh>("Mesh Square Asset_Type Game Src two.x Texture 1 1 X");
    ASSERT_TRUE(mesh);
    mesh->Invalidate();
    EXPECT_FALSE(mesh->m_bReady);
    EXPECT_FALSE(mesh->m_pD3DXMesh);
    Device().StartRecording();
    mesh->Render();
    EXPECT_TRUE(Device().CallsOf(plat::NullCallKind::Draw).empty());
    mesh->Restore();
    EXPECT_TRUE(mesh->m_bReady);
    EXPECT_EQ(mesh->m_TextureSets.size(), 2u);
    EXPECT_EQ(mesh->m_TextureSets[1][1], m_pX);
}

TEST_F(DisplayMeshTest, CollisionTreeFileReplacesTheBuiltBox) {
    // The radius of 9 is far more than the box needs, about 1.73 to a corner, so it can only come
    // from the file. The box's lowest z of -1 also differs from the flat mesh's 0.
    m_Dir.Write("tree.txt", "Radius 9 Start BoxMin -1 -1 -1 BoxMax 1 1 1 EndBox");
    CDisplayMesh* mesh = Load<CDisplayMesh>("Mesh Square Asset_Type Game Src two.x CollisionTreeFile tree.txt");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->m_CollisionShape.m_fOuterRadius, 9.0f);
    EXPECT_EQ(mesh->m_CollisionShape.m_pRoot->m_VecMin, (plat::Vec3{-1, -1, -1}));
}

TEST_F(DisplayMeshTest, FailuresAreFatalWithTheirMessages) {
    // The same mesh with its texture name swapped for one that was never loaded, so the file
    // parses and the asset lookup fails.
    WriteMesh("unknown.x", std::string(kTwoMaterials).replace(std::string(kTwoMaterials).find("Skin"), 4, "Nope"));
    // Announces three vertices but ends after the first, so the parser runs out of text.
    WriteMesh("broken.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;;");
    EXPECT_FATAL(Load<CDisplayMesh>("Mesh M Asset_Type Game Src missing.x"),
                 "CDisplayMesh::InitMesh Error: Could not get file <missing.x> from packed file");
    EXPECT_FATAL(Load<CDisplayMesh>("Mesh M Asset_Type Game Src broken.x"),
                 "CDisplayMesh::ParseKeywords: Unable to initialize mesh");
    EXPECT_FATAL(Load<CDisplayMesh>("Mesh M Asset_Type Game Src unknown.x"),
                 "Unable to find asset \"Nope\" of type <class CDisplayAnim>");
    // No asset type: the asset check fails the block.
    EXPECT_EQ(Load<CDisplayMesh>("Mesh M Src two.x"), nullptr);
}

}  // namespace
