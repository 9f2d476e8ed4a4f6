// The console's AIINPUT and PLAYERINPUT in a running match of the shipped
// game: the player's ship flown by a computer pilot of the level's pool and
// given back, and the pool left as it was.
#include <cstdlib>

#include <gtest/gtest.h>

#include "Application/ConsolePilots.h"
#include "Application/Game.h"
#include "Application/TestHooks.h"
#include "Pilots/AIPilot.h"
#include "Pilots/LocalPilot.h"
#include "Ships/Ship.h"
#include "Support/FatalErrorHook.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

namespace {

class ConsolePilotsTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        setenv("QUORVEX_START_MATCH", "End of Space", 1);
        ASSERT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
        unsetenv("QUORVEX_START_MATCH");
        ASSERT_NE(g_Game.m_pLevel, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            m_Clock.Advance(16);
            g_Game.RunFrame();
        }
    }
    CShip& Player() { return *g_Game.m_pLevel->GetShip(0); }
};

TEST_F(ConsolePilotsTest, AComputerPilotFliesThePlayersShipUntilItIsGivenBack) {
    CLevel& level = *g_Game.m_pLevel;
    // Every computer pilot flies an opponent: nothing is taken.
    GivePlayerShipToComputer();
    EXPECT_EQ(Player().m_pPilot, &g_LocalPilot);

    level.RemoveShip(*level.GetShip(7));
    GivePlayerShipToComputer();
    auto* pComputer = dynamic_cast<CAIPilot*>(Player().m_pPilot);
    ASSERT_NE(pComputer, nullptr);
    EXPECT_EQ(pComputer->m_pShip, &Player());
    EXPECT_EQ(pComputer->m_u32Skill, 20u);
    GivePlayerShipToComputer();
    EXPECT_EQ(Player().m_pPilot, pComputer) << "already under a computer pilot";
    EXPECT_EQ(CatchFatalError([this] { Frames(120); }), kNoFatalError);

    GivePlayerShipBack();
    EXPECT_EQ(Player().m_pPilot, &g_LocalPilot);
    EXPECT_EQ(level.AcquireAIPilot(), pComputer) << "back in the pool";
    level.ReleaseAIPilot(pComputer);
    GivePlayerShipBack();
    EXPECT_EQ(Player().m_pPilot, &g_LocalPilot) << "nothing to give back";
    EXPECT_EQ(CatchFatalError([this] { Frames(60); }), kNoFatalError);
}

}  // namespace
