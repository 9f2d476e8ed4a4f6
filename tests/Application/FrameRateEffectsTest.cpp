// A display faster than the level's steps draws the effects where it draws
// the ships, between the last two steps: a beam stays on the muzzle of the
// ship that fires it in every frame, not only once a step, and its ends
// slide in every frame.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "Display/Display.h"
#include "Platform/NullGraphics.h"
#include "Ships/Ship.h"
#include "Support/EndOfSpaceMatch.h"
#include "Support/FatalErrorHook.h"
#include "Support/GameGlobals.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

namespace {

plat::Vec3 EffectsTestPlace(const plat::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

class FrameRateEffectsTest : public ShippedGameTest {
protected:
    static plat::NullGraphicsDevice& Device() {
        return static_cast<plat::NullGraphicsDevice&>(*g_Display.GetD3DDevice());
    }

    // Where the frame drew the ship: the draw placed nearest to it.
    static plat::Vec3 DrawnShip(const plat::Vec3& at) {
        plat::Vec3 nearest = {1e30f, 1e30f, 1e30f};
        for (const plat::NullCall& call : Device().CallsOf(plat::NullCallKind::Draw)) {
            const plat::Vec3 placed = EffectsTestPlace(call.world);
            if (plat::Vec3LengthSq(placed - at) < plat::Vec3LengthSq(nearest - at)) nearest = placed;
        }
        return nearest;
    }

    // Where the frame's strips of the beam landed on the screen, all three
    // together; nothing when none was drawn.
    static std::optional<plat::NullDrawBounds> DrawnBeamBounds(const plat::Texture* pTexture) {
        std::optional<plat::NullDrawBounds> all;
        for (const plat::NullCall& call : Device().CallsOf(plat::NullCallKind::Draw)) {
            if (call.texture != pTexture || !call.bounds.any) continue;
            if (!all) {
                all = call.bounds;
                continue;
            }
            all->left = std::fmin(all->left, call.bounds.left);
            all->right = std::fmax(all->right, call.bounds.right);
            all->top = std::fmin(all->top, call.bounds.top);
            all->bottom = std::fmax(all->bottom, call.bounds.bottom);
        }
        return all;
    }

    // Where the frame drew the beam's near end (its strips start at the
    // muzzle), or nothing when no strip of that texture was drawn.
    static std::optional<plat::Vec3> DrawnBeam(const plat::Texture* pTexture) {
        for (const plat::NullCall& call : Device().CallsOf(plat::NullCallKind::Draw))
            if (call.texture == pTexture) return EffectsTestPlace(call.world);
        return std::nullopt;
    }
};

// Jessica's neutron projector fired, then frames of 4 ms: from frame to
// frame the beam's near end keeps its place beside the drawn ship, as the
// muzzle does, where a beam drawn as the last step left it stands still for
// four frames and then leaps a step's travel.
TEST_F(FrameRateEffectsTest, ABeamStaysOnItsMuzzleInEveryFrameOfAFastDisplay) {
    setenv("QUORVEX_SEED", "4242", 1);
    ShutDownGameAndSettings();
    ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
    SetUpEndOfSpaceMatch(3000);
    g_GameSettings.m_strPlayerShip = "Jessica";
    ASSERT_EQ(CatchFatalError([] { g_Game.StartGame(); }), kNoFatalError);
    ASSERT_NE(g_Game.m_pLevel, nullptr);
    CShip& ship = *g_Game.GetPlayerShip();
    CWeapon& projector = ship.m_Weapons[2];
    ASSERT_EQ(projector.m_strName, "Neutron Projector");
    ASSERT_FALSE(projector.m_EffectFire[0].m_Lasers.empty()) << "the projector's flash has no beam";
    const plat::Texture* pBeam = projector.m_EffectFire[0].m_Lasers[0].m_pTexture;
    ASSERT_NE(pBeam, nullptr);
    // Past the projector's first repeat delay on the game clock.
    for (int i = 0; i < 60; ++i) {
        m_Clock.Advance(16);
        g_Game.RunFrame();
    }
    ASSERT_TRUE(projector.TryFire(ship.m_FinalMatrix))
        << "the projector did not fire: ready " << int(projector.m_bReady) << ", EMP " << ship.m_fEmpLevel
        << ", last shot at " << projector.m_u32LastShotMs << " ms, now " << g_Timer.GetElapsedMs() << " ms";

    const float fStepTravel = ship.m_fCurSpeed * static_cast<float>(LEVEL_STEP_MS) * 0.001f;
    ASSERT_GT(fStepTravel, 0.0f) << "the ship stands still";
    float fLargestShift = 0.0f;
    int frames = 0;
    std::optional<plat::Vec3> lastOffset;
    std::optional<float> lastLength;
    std::vector<float> growths;
    for (int i = 0; i < 24; ++i) {
        Device().StartRecording();
        m_Clock.Advance(4);
        g_Game.RunFrame();
        const std::optional<plat::Vec3> beam = DrawnBeam(pBeam);
        if (const auto bounds = DrawnBeamBounds(pBeam)) {
            const float fLength = std::fmax(bounds->right - bounds->left, std::fabs(bounds->top - bounds->bottom));
            if (lastLength) growths.push_back(fLength - *lastLength);
            lastLength = fLength;
        }
        if (!beam) continue;
        const plat::Vec3 offset = *beam - DrawnShip(ship.m_VecPosition);
        if (lastOffset) fLargestShift = std::fmax(fLargestShift, plat::Vec3Length(offset - *lastOffset));
        lastOffset = offset;
        ++frames;
    }
    Device().SetRecording(false);
    ASSERT_GE(frames, 12) << "the beam was drawn in only " << frames << " frames";
    EXPECT_LE(fLargestShift, fStepTravel * 0.25f)
        << "the beam's near end moved " << fLargestShift << " against the drawn ship between two 4 ms frames; the ship "
        << "flies " << fStepTravel << " a step";
    // The far end slides out at its own speed, so the strips' vertices,
    // not only their placing, go between the steps: the beam drawn grows
    // on the screen in every frame, by a little less each frame as it
    // reaches away from the eye.
    ASSERT_GE(growths.size(), 12u);
    for (size_t i = 1; i < growths.size(); ++i) {
        ASSERT_GT(growths[i], std::fmax(growths[i - 1] / 3.0f, 0.0f))
            << "from the beam's frame " << i << " to the next it grew by " << growths[i] << " on the screen, after "
            << growths[i - 1] << " the frame before: its ends are drawn where the last step left them, not between "
            << "the steps";
    }
}

}  // namespace
