// Shipped effects drawn through the OpenGL device: the asteroid explosion's
// particles, flipbook and shock ring light the screen around the spot it
// plays at and nowhere else; the beam weapon's laser draws a line forward
// from its muzzle, each time it is fired.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/Random.h"
#include "Display/Display.h"
#include "Effects/EffectPasses.h"
#include "Support/PackPictureFixture.h"

namespace {

class ShippedEffectPicture : public PackPictureTest {
protected:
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

// The lit pixels of the beam fired along -x from the middle of the screen:
// on the centre row to the muzzle's left and right, and off that row.
struct BeamPixels {
    int left = 0, right = 0, offRow = 0;
};
BeamPixels CountBeamPixels(const std::vector<uint32_t>& pixels, uint32_t W, uint32_t H) {
    BeamPixels n;
    for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x) {
            if (Brightness(pixels[y * W + x]) < 60) continue;
            if (std::abs(int(y) - int(H / 2)) > 10) {
                ++n.offRow;
            } else if (std::abs(int(y) - int(H / 2)) <= 3) {
                (int(x) < int(W / 2) ? n.left : n.right) += int(x) < int(W / 2) - 4 || int(x) > int(W / 2) + 4;
            }
        }
    }
    return n;
}

TEST_F(ShippedEffectPicture, TheBeamWeaponsLaserRunsForwardFromItsMuzzleAndAgainWhenFiredAgain) {
    // The muzzle turned to fire along -x, 40 units in front of the eye; the
    // beams run on the game's frame time.
    const plat::Matrix muzzle = plat::MatrixRotationY(1.5707963f) * plat::MatrixTranslation(0, 0, 40);
    g_Game.m_fFrameSeconds = 1.0f / 60.0f;
    CEffect beam = Play("BeamFire", muzzle, 3);
    ASSERT_TRUE(beam.m_Lasers.at(0).m_bActive);
    const std::vector<uint32_t> first = Picture(beam);
    ASSERT_EQ(first.size(), size_t{W} * H);
    const BeamPixels shot = CountBeamPixels(first, W, H);
    EXPECT_GT(shot.left, int(W) / 4);
    EXPECT_EQ(shot.right, 0) << "the beam reaches back past its muzzle";
    EXPECT_EQ(shot.offRow, 0);
    // Blue: the pack's beam texture.
    const uint32_t lit = first[(H / 2) * W + W / 2 - 10];
    EXPECT_GT(lit & 0xFF, (lit >> 16) & 0xFF);

    // The weapon fires the same effect again once the first beam has faded
    // and the effect has ended: as bright at once.
    for (int i = 0; i < 90; ++i) beam.Update(1.0f / 60.0f);
    ASSERT_FALSE(beam.IsActive());
    beam.Reset();
    beam.Activate();
    for (int i = 0; i < 3; ++i) beam.Update(1.0f / 60.0f);
    g_Game.m_fFrameSeconds = 0.0f;
    const std::vector<uint32_t> again = Picture(beam);
    ASSERT_EQ(again.size(), size_t{W} * H);
    const BeamPixels second = CountBeamPixels(again, W, H);
    EXPECT_GE(second.left, shot.left * 9 / 10);
    EXPECT_EQ(second.right, 0);
    EXPECT_EQ(Brightness(again[(H / 2) * W + W / 2 - 10]), Brightness(lit));
}

}  // namespace
