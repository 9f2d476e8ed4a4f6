// Shipped effects drawn through the OpenGL device: the asteroid explosion's
// particles, flipbook and shock ring light the screen around the spot it
// plays at and nowhere else; the beam weapon's laser draws a line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Application/Game.h"
#include "Application/LoadAssetFile.h"
#include "Application/ParticleBuffer.h"
#include "Core/AssetStore.h"
#include "Core/PackedFile.h"
#include "Core/Random.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"
#include "Display/LaserStraightBeam.h"
#include "Effects/AnimSequence.h"
#include "Effects/EffectPasses.h"
#include "Platform/WindowSdl.h"
#include "Support/TempDir.h"

#include "ContentBuilder/ImageGenerator.h"
#include "ContentBuilder/MeshGenerator.h"

namespace {

constexpr uint16_t W = 160, H = 120;

class ShippedEffectPicture : public ::testing::Test {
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
        LoadAssetFile<CLaserStraightBeam>("Scripts/lasers.txt");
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

    // A playing copy of the shipped effect, run for some frames.
    CEffect Play(const char* pszName, const plat::Matrix& owner, int frames) {
        CEffect* pTemplate = nullptr;
        g_Assets.GetAsset(pszName, pTemplate);
        CEffect effect = *pTemplate;
        effect.SetOwnerMatrix(&owner);
        effect.Reset();
        effect.Activate();
        for (int i = 0; i < frames; ++i) effect.Update(1.0f / 60.0f);
        return effect;
    }

    // The effect through the level's passes on black, seen from the origin
    // along +z; empty when the frame could not be read.
    std::vector<uint32_t> Picture(CEffect& effect) {
        plat::GraphicsDevice& device = *g_Display.GetD3DDevice();
        device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        if (!g_Display.BeginScene()) return pixels;
        LookAlongZ();
        DrawEffectPasses(effect);
        if (!g_Display.EndScene() || !device.Present() || !device.ReadFrontBuffer(pixels, w, h)) pixels.clear();
        return pixels;
    }

    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir{m_Dir.Path()};
    plat::SdlWindow m_Window;
};

uint32_t Brightness(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); }

TEST_F(ShippedEffectPicture, TheExplosionLightsPixelsOnlyAroundItsSpot) {
    g_RandomTable.Fill(5);
    // Left of the centre, 40 units in front of the eye.
    const plat::Matrix owner = plat::MatrixTranslation(-8, 0, 40);
    CEffect explosion = Play("AsteroidBreakup", owner, 9);

    const std::vector<uint32_t> pixels = Picture(explosion);
    ASSERT_EQ(pixels.size(), size_t{W} * H);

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

TEST_F(ShippedEffectPicture, TheBeamWeaponsLaserDrawsALineAlongItsMuzzle) {
    // The muzzle turned to fire along +x, 40 units in front of the eye; the
    // beams run on the game's frame time.
    const plat::Matrix muzzle = plat::MatrixRotationY(1.5707963f) * plat::MatrixTranslation(0, 0, 40);
    g_Game.m_fFrameSeconds = 1.0f / 60.0f;
    CEffect beam = Play("BeamFire", muzzle, 3);
    g_Game.m_fFrameSeconds = 0.0f;
    ASSERT_TRUE(beam.m_Lasers.at(0).m_bActive);
    const std::vector<uint32_t> pixels = Picture(beam);
    ASSERT_EQ(pixels.size(), size_t{W} * H);

    // Lit along the centre row on both sides of the muzzle, dark well above
    // and below it.
    int litOnRow = 0, litOffRow = 0;
    for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x) {
            if (Brightness(pixels[y * W + x]) < 60) continue;
            if (std::abs(int(y) - int(H / 2)) <= 3) {
                ++litOnRow;
            } else if (std::abs(int(y) - int(H / 2)) > 10) {
                ++litOffRow;
            }
        }
    }
    EXPECT_GT(litOnRow, int(W) / 3);
    EXPECT_EQ(litOffRow, 0);
    // Blue: the pack's beam texture.
    const uint32_t centre = pixels[(H / 2) * W + W / 2 + 10];
    EXPECT_GT(centre & 0xFF, (centre >> 16) & 0xFF);
}

}  // namespace
