// Scenery turns by so many radians an update; at every frame rate a rock
// must turn as far in a second of play.
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/TestHooks.h"
#include "Support/FatalErrorHook.h"
#include "Support/GameGlobals.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"
#include "World/LevelObject.h"

namespace {

class FrameRateTurnTest : public ShippedGameTest {
protected:
    // The angle in radians the arena's planet turned in the game time given,
    // played at the frame length given.
    double PlanetTurn(uint32_t u32FrameMs, uint32_t u32GameMs) {
        setenv("QUORVEX_SEED", "4242", 1);
        setenv("QUORVEX_START_MATCH", "End of Space", 1);
        ShutDownGameAndSettings();
        EXPECT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
        EXPECT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
        if (!g_Game.m_pLevel) return -1.0;
        const CLevelObject* pPlanet = nullptr;
        for (const CLevelObject* pObject : g_Game.m_pLevel->m_LevelObjects)
            if (pObject->m_strName == "Planet") pPlanet = pObject;
        if (!pPlanet) {
            ADD_FAILURE() << "End of Space has no planet";
            return -1.0;
        }
        const plat::Matrix before = pPlanet->m_WorldMatrix;
        for (uint32_t u32Played = 0; u32Played < u32GameMs; u32Played += u32FrameMs) {
            m_Clock.Advance(u32FrameMs);
            g_Game.RunFrame();
        }
        const plat::Matrix& after = pPlanet->m_WorldMatrix;
        // The rotation between the two orientations: the trace of A^T B.
        double trace = 0.0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) trace += double(before.m[r][c]) * double(after.m[r][c]);
        return std::acos(std::fmax(-1.0, std::fmin(1.0, (trace - 1.0) * 0.5)));
    }
};

TEST_F(FrameRateTurnTest, APlanetTurnsAsFarASecondAtTwoAndAtThirtyThreeMillisecondFrames) {
    // 33 frames of 2 ms and 2 of 33 ms span the same time; so do these.
    const uint32_t u32GameMs = 33 * 2 * 40;
    const double fast = PlanetTurn(2, u32GameMs) / (u32GameMs * 0.001);
    const double slow = PlanetTurn(33, u32GameMs) / (u32GameMs * 0.001);
    EXPECT_GT(slow, 0.0) << "the planet does not turn at all";
    EXPECT_NEAR(fast, slow, slow * 1e-3) << "the planet turned " << fast << " rad a second at 2 ms frames and "
                                         << slow << " at 33 ms frames";
}

}  // namespace

#include "Display/Display.h"
#include "Platform/NullGraphics.h"
#include "Ships/Ship.h"

namespace {

// Where the frame drew the player's ship: the draw placed nearest the ship.
plat::Vec3 DrawnNear(const plat::Vec3& at) {
    auto& device = static_cast<plat::NullGraphicsDevice&>(*g_Display.GetD3DDevice());
    plat::Vec3 nearest = {1e30f, 1e30f, 1e30f};
    for (const plat::NullCall& call : device.CallsOf(plat::NullCallKind::Draw)) {
        const plat::Vec3 placed = {call.world.m[3][0], call.world.m[3][1], call.world.m[3][2]};
        if (plat::Vec3LengthSq(placed - at) < plat::Vec3LengthSq(nearest - at)) nearest = placed;
    }
    return nearest;
}

// A display drawing five hundred frames a second sees the ships move on in
// every frame, not once in every eight, and never more than a step behind.
TEST_F(FrameRateTurnTest, AtTwoMillisecondFramesThePlayersShipMovesOnInEveryFrame) {
    setenv("QUORVEX_SEED", "4242", 1);
    setenv("QUORVEX_START_MATCH", "End of Space", 1);
    ShutDownGameAndSettings();
    ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
    ASSERT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
    ASSERT_NE(g_Game.m_pLevel, nullptr);
    const CShip& ship = *g_Game.GetPlayerShip();
    for (int i = 0; i < 30; ++i) {
        m_Clock.Advance(16);
        g_Game.RunFrame();
    }
    auto& device = static_cast<plat::NullGraphicsDevice&>(*g_Display.GetD3DDevice());
    const int kFrames = 64;
    int moved = 0;
    float farthestBehind = 0.0f;
    plat::Vec3 last{};
    for (int i = 0; i <= kFrames; ++i) {
        device.StartRecording();
        m_Clock.Advance(2);
        g_Game.RunFrame();
        const plat::Vec3 drawn = DrawnNear(ship.m_VecPosition);
        farthestBehind = std::fmax(farthestBehind, plat::Vec3Length(drawn - ship.m_VecPosition));
        if (i > 0 && plat::Vec3LengthSq(drawn - last) > 0.0f) ++moved;
        last = drawn;
    }
    device.SetRecording(false);
    EXPECT_GE(moved, kFrames - 2) << "the ship was drawn moving in only " << moved << " of " << kFrames
                                  << " frames of 2 ms";
    const float fStepTravel = ship.m_fCurSpeed * static_cast<float>(LEVEL_STEP_MS) * 0.001f;
    EXPECT_GT(fStepTravel, 0.0f) << "the ship stands still";
    EXPECT_LE(farthestBehind, fStepTravel * 1.5f + 0.01f) << "drawn more than a step behind where it flies";
}

}  // namespace
