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
