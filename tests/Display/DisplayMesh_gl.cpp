// The generated fighter drawn lit and textured through the OpenGL device:
// it must land in the middle of the picture with its hull texture and its
// engine material's colour, and leave the rest of the screen alone.
#include "Display/DisplayObject3D.h"
#include "Display/RenderStates.h"
#include "Support/PackPicture.h"

namespace {

class GeneratedMeshPicture : public PackPicture {
protected:
    void Grab() { m_Pixels = PackPicture::Grab(); }
    uint32_t At(uint32_t x, uint32_t y) const { return m_Pixels[y * W + x]; }

    std::vector<uint32_t> m_Pixels;
};

TEST_F(GeneratedMeshPicture, FighterSeenFromBelowShowsHullTextureAndEngineColour) {
    CDisplayMesh* pMesh = nullptr;
    g_Assets.GetAsset("Fighter", pMesh);
    ASSERT_TRUE(pMesh);
    plat::GraphicsDevice& device = *g_Display.GetD3DDevice();
    device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);

    // Belly towards the camera (which looks along +z from z = -3), nose up
    // the screen, 12 units in front of the eye.
    CDisplayObject3D fighter;
    fighter.m_pMesh = pMesh;
    fighter.m_WorldMatrix = plat::MatrixRotationX(1.5707964f) * plat::MatrixTranslation(0, 0, 9);
    fighter.UpdateMatrix();
    ASSERT_TRUE(g_Display.BeginScene());
    ApplyStateBlockObject3D();
    fighter.Render();
    ASSERT_TRUE(g_Display.EndScene());
    Grab();

    // Outside the silhouette the screen stays black.
    for (auto [x, y] : {std::pair{2u, 2u}, {157u, 2u}, {2u, 117u}, {157u, 117u}, {10u, 60u}, {150u, 60u}}) {
        EXPECT_EQ(At(x, y) & 0xFFFFFF, 0u) << x << "," << y;
    }
    // The engine's belly (tail end, below the centre) glows orange: its
    // material is emissive orange.
    const uint32_t engine = At(80, 70);
    EXPECT_GT(Red(engine), 200) << std::hex << engine;
    EXPECT_GT(Red(engine), Green(engine) + 40) << std::hex << engine;
    EXPECT_GT(Green(engine), Blue(engine)) << std::hex << engine;
    // The hull under the nose and the wing bellies are lit grey plates with
    // the texture's darker seams somewhere among them.
    int darkest = 255, brightest = 0;
    for (uint32_t y = 35; y < 56; ++y) {
        const uint32_t c = At(80, y);
        EXPECT_GT(Red(c), 60) << y;
        EXPECT_NEAR(Red(c), Blue(c), 30) << std::hex << c;
        darkest = std::min(darkest, Red(c));
        brightest = std::max(brightest, Red(c));
    }
    EXPECT_GT(brightest - darkest, 30) << "no texture detail on the hull";
    const uint32_t wing = At(101, 68);
    EXPECT_GT(Red(wing), 60) << std::hex << wing;
    EXPECT_NEAR(Red(wing), Blue(wing), 30) << std::hex << wing;
}

}  // namespace
