// A display faster than the level's steps draws the effects where it draws
// the ships, between the last two steps: a beam stays on the muzzle of the
// ship that fires it in every frame, not only once a step.
#include <cmath>
#include <cstdlib>
#include <optional>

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
    for (int i = 0; i < 24; ++i) {
        Device().StartRecording();
        m_Clock.Advance(4);
        g_Game.RunFrame();
        const std::optional<plat::Vec3> beam = DrawnBeam(pBeam);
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
}

}  // namespace
