// The shipped asteroid explosion drawn through the OpenGL device: its
// particles, flipbook and shock ring light the screen around the spot it
// plays at, and nowhere else.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Application/LoadAssetFile.h"
#include "Application/ParticleBuffer.h"
#include "Core/AssetStore.h"
#include "Core/PackedFile.h"
#include "Core/Random.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"
#include "Effects/AnimSequence.h"
#include "Effects/EffectPasses.h"
#include "Platform/WindowSdl.h"
#include "Support/TempDir.h"

#include "ContentBuilder/ImageGenerator.h"
#include "ContentBuilder/MeshGenerator.h"

namespace {

constexpr uint16_t W = 160, H = 120;

class ExplosionPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_Window.Create("explosion", W, H)) GTEST_SKIP() << "no display";
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        std::filesystem::create_directories(m_Dir.Path() / "Meshes");
        GenerateImages(m_Dir.Path() / "Graphics");
        GenerateMeshes(m_Dir.Path() / "Meshes");
        // The pack's scripts, with the particle and effect scripts they name.
        const std::filesystem::path content =
            (std::filesystem::path(__FILE__).parent_path() / "../../content/Scripts").lexically_normal();
        std::filesystem::copy(content, m_Dir.Path() / "Scripts", std::filesystem::copy_options::recursive);
        g_GraphicsPack.Open("Graphics.zip");
        g_MeshesPack.Open("Meshes.zip");
        g_Display.SetWindow(&m_Window);
        ASSERT_TRUE(g_Display.Create());
        ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{W, H, 0, 0, 32, 0}));
        ASSERT_TRUE(CreateParticleVertexBuffer());
        LoadAssetFile<CDisplayAnim>("Scripts/DisplayAnims.txt");
        LoadAssetFile<C3DAnimSequence>("Scripts/3DAnimSeqs.txt");
        LoadAssetFile<CDisplayMesh>("Scripts/Meshes.txt");
        LoadAssetFile<CParticleEmitter>("Scripts/ParticleSytems.txt");
        LoadAssetFile<CEffect>("Scripts/EffectSystems.txt");
    }
    void TearDown() override {
        g_Assets.FreeAll();
        ReleaseParticleVertexBuffer();
        g_Display.Release();
        g_GraphicsPack.Close();
        g_MeshesPack.Close();
    }

    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir{m_Dir.Path()};
    plat::SdlWindow m_Window;
};

uint32_t Brightness(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); }

TEST_F(ExplosionPicture, LightsPixelsOnlyAroundItsSpot) {
    CEffect* pTemplate = nullptr;
    g_Assets.GetAsset("AsteroidBreakup", pTemplate);
    g_RandomTable.Fill(5);
    // Left of the centre, 40 units in front of the eye.
    const plat::Matrix owner = plat::MatrixTranslation(-8, 0, 40);
    CEffect explosion = *pTemplate;
    explosion.SetOwnerMatrix(&owner);
    explosion.Reset();
    explosion.Activate();
    for (int i = 0; i < 9; ++i) explosion.Update(1.0f / 60.0f);

    plat::GraphicsDevice& device = *g_Display.GetD3DDevice();
    device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(g_Display.BeginScene());
    LookAlongZ();
    DrawEffectPasses(explosion);
    ASSERT_TRUE(g_Display.EndScene());
    ASSERT_TRUE(device.Present());
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device.ReadFrontBuffer(pixels, w, h));
    ASSERT_EQ(w, W);

    // Where the spot lands on the screen.
    const plat::Vec3 spot = plat::Vec3TransformCoord({-8, 0, 40}, g_LevelViewProjMatrix);
    const float sx = (spot.x + 1.0f) * 0.5f * W, sy = (1.0f - spot.y) * 0.5f * H;
    int lit = 0, litFar = 0;
    for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x) {
            if (Brightness(pixels[y * W + x]) < 60) continue;
            ++lit;
            if (std::hypot(float(x) - sx, float(y) - sy) > 40.0f) ++litFar;
        }
    }
    EXPECT_GT(lit, 50) << "the explosion lit nearly nothing";
    EXPECT_EQ(litFar, 0);
    EXPECT_GT(Brightness(pixels[static_cast<uint32_t>(sy) * W + static_cast<uint32_t>(sx)]), 200u);
}

}  // namespace
