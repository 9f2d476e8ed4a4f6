/*
 * Loads sky boxes from script text and checks their textures, draw calls and corner vertices. The
 * fixture writes one small image and loads one animation per face, and the scripts refer to those
 * animations by name. One test covers reading the script, including a missing face and an unknown
 * one; the other renders from a distant camera and inspects the recorded draws, the view matrix
 * left on the device and the geometry of each face.
 */
#include "Display/SkyBox.h"

#include "Display/DisplayAnim.h"
#include "Display/DisplayAnimFixture.h"
#include "Display/RenderStates.h"
#include "Support/FatalErrorHook.h"

namespace {

// In the order of m_pTextures, which the first test relies on; the faces are drawn in a different
// order.
constexpr const char* kFaces[] = {"FaceTop", "FaceBottom", "FaceLeft", "FaceRight", "FaceFront", "FaceBack"};

class SkyBoxTest : public DisplayAssetTest {
protected:
    SkyBoxTest() {
        // Only the Front texture's width decides the texture coordinates.
        for (const char* name : kFaces) {
            // Half a texel is 0.5 / 256 = 0.001953 for Front but 0.5 / 32 = 0.015625 for the
            // others, so using the wrong face's width would fail the coordinate checks.
            const uint32_t w = std::string(name) == "FaceFront" ? 256 : 32;
            WriteImage(std::string(name) + ".bmp", w, 2, std::vector<uint32_t>(w * 2, 0xFF102030));
            Load<CDisplayAnim>(std::string("DisplayAnim ") + name + " ImageFilename " + name + ".bmp NumFrames 1");
        }
    }
    plat::Texture* Texture(const char* anim) {
        CDisplayAnim* pAnim = nullptr;
        g_Assets.GetAsset(anim, pAnim);
        return pAnim->GetTexture(0);
    }
    static std::string FullScript(const std::string& extra = "") {
        return "Skybox Sky Top FaceTop Bottom FaceBottom Left FaceLeft Right FaceRight Front FaceFront Back "
               "FaceBack " +
               extra;
    }
};

TEST_F(SkyBoxTest, ReadsItsBlockAndLooksUpTheSixFaces) {
    // The second Skybox keyword starts another block, one without faces, which must not disturb
    // the box read before it.
    CSkyBox* pSky = Load<CSkyBox>(FullScript("Size 24 Skybox Next"));
    ASSERT_TRUE(pSky);
    EXPECT_TRUE(pSky->m_bCreated && pSky->m_bReady);
    EXPECT_EQ(pSky->m_fSize, 24.0f);
    for (uint32_t i = 0; i < SKYBOX_FACE_COUNT; ++i) EXPECT_EQ(pSky->m_pTextures[i], Texture(kFaces[i])) << i;

    // A face left out fails the check; a face that names no animation is fatal.
    EXPECT_FALSE(Load<CSkyBox>("Skybox Sky Top FaceTop Bottom FaceBottom Left FaceLeft Right FaceRight "
                               "Front FaceFront"));
    EXPECT_FATAL(Load<CSkyBox>("Skybox Sky Top Nothing Bottom FaceBottom Left FaceLeft Right FaceRight "
                               "Front FaceFront Back FaceBack"),
                 "Unable to find asset \"Nothing\" of type <class CDisplayAnim>");
}

TEST_F(SkyBoxTest, SixStripsInDrawingOrderAroundTheCameraWhereverItIs) {
    // No Size is given, so the corners at 5 below also check the default.
    CSkyBox* pSky = Load<CSkyBox>(FullScript());
    ASSERT_TRUE(pSky);
    const plat::Matrix view = plat::MatrixLookAtLH({120, -40, 300}, {0, 0, 0}, {0, 1, 0});
    // The SkyBox block's vertex format, which the caller applies.
    Device().SetVertexFormat(D3DFVF_XYZ_DIFFUSE_TEX1);
    Device().StartRecording();
    pSky->Render(view);

    const auto draws = Device().CallsOf(plat::NullCallKind::Draw);
    const char* order[] = {"FaceLeft", "FaceRight", "FaceBottom", "FaceTop", "FaceBack", "FaceFront"};
    ASSERT_EQ(draws.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(draws[i].primitive, plat::PrimitiveType::TriangleStrip);
        EXPECT_EQ(draws[i].primitiveCount, 2u);
        EXPECT_FALSE(draws[i].fromBuffer);
        EXPECT_EQ(draws[i].texture, Texture(order[i])) << order[i];
        // The box stays at the world origin; it surrounds the camera because the view loses its
        // position, not because the box is moved.
        EXPECT_EQ(draws[i].world.m[3][0], 0.0f);
    }
    // The view turns the box but its position row is gone.
    const plat::Matrix& used = Device().Transform(plat::TransformType::View);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(used.m[r][c], view.m[r][c]);
    EXPECT_EQ(used.m[3][0], 0.0f);
    EXPECT_EQ(used.m[3][1], 0.0f);
    // Looking at the origin from this eye gives the view a position row of about (0, 0, 325.6),
    // the last being the eye's distance, so this entry shows whether the row was cleared.
    EXPECT_EQ(used.m[3][2], 0.0f);

    // Size 10 spans -5..5; every face sits on its side of the box, with
    // texture coordinates half a texel of the 256-wide Front inside.
    const plat::Vec3 normals[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (uint32_t i = 0; i < 6; ++i) {
        std::array<TexturedColorVertex, 4> v;
        // Faces are counted in drawing order here, so face 0 is Left with the normal (-1, 0, 0),
        // whereas m_pTextures starts with Top.
        pSky->FaceVertices(i, v);
        for (const TexturedColorVertex& corner : v) {
            EXPECT_EQ(std::abs(corner.x), 5.0f);
            EXPECT_EQ(std::abs(corner.y), 5.0f);
            EXPECT_EQ(std::abs(corner.z), 5.0f);
            // The product is the distance along the face's normal: 5 for a corner on the right
            // side, -5 for one on the opposite side.
            EXPECT_EQ(corner.x * normals[i].x + corner.y * normals[i].y + corner.z * normals[i].z, 5.0f);
            EXPECT_EQ(corner.color, 0xFFFFFFFFu);
        }
        EXPECT_NEAR(v[0].u, 0.001953f, 1e-6f);
        EXPECT_NEAR(v[0].v, 0.001953f, 1e-6f);
        EXPECT_NEAR(v[1].v, 0.998047f, 1e-6f);
        EXPECT_NEAR(v[3].u, 0.998047f, 1e-6f);
        EXPECT_NEAR(v[3].v, 0.998047f, 1e-6f);
    }
}

}  // namespace
