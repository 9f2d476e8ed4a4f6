// A decided match keeps the result it announced: a kill still on its way
// at the decision destroys its target, as the scene goes on behind the end
// screen, and changes no score.
#include <cstdlib>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "Support/KillInFlight.h"
#include "Support/ShippedGameFixture.h"

namespace {

class DecidedResultTest : public ShippedGameTest {
protected:
    void SetUp() override {
        setenv("QUORVEX_SEED", "3", 1);
        ShippedGameTest::SetUp();
    }
    void Frame() {
        m_Clock.Advance(16);
        g_Game.RunFrame();
    }
};

// The player's ship against Jimmy Jazz on the shipped "End of Space", both
// at 0 when the round runs out (a free-for-all with no winner, a team match
// level), while Jazz's missile flies at the player.
TEST_F(DecidedResultTest, AKillInFlightAtTheDecisionChangesNoScore) {
    for (const int32_t s32Mode : {2, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << s32Mode);
        g_GameSettings.m_s32GameMode = s32Mode;
        g_GameSettings.m_strLevel = "End of Space";
        g_GameSettings.m_strPlayerShip = "Beth";
        for (std::string& strShip : g_GameSettings.m_strOpponentShips) strShip = "NONE";
        g_GameSettings.m_strOpponentShips[0] = "Jazz";
        g_GameSettings.m_s32AISkill[0] = 50;
        g_GameSettings.m_u8Team = {0, 1};
        g_GameSettings.m_s32KillLimit = 10;
        g_GameSettings.m_s32RoundLength = 600000;
        g_Game.StartGame();
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
        CLevel& level = *g_Game.m_pLevel;
        Frame();
        CShip& player = level.m_ShipSlots[0].m_Ship;
        CShip& jazz = level.m_ShipSlots[1].m_Ship;
        CProjectile& missile = LaunchMissileAt(jazz, player);
        // The round is over at the next frame.
        g_GameSettings.m_s32RoundLength = static_cast<int32_t>(g_Timer.GetElapsedMs() - level.m_u32StartTime);
        Frame();
        ASSERT_TRUE(level.m_bDecided);
        ASSERT_TRUE(player.IsActive()) << "the kill is still on its way";
        ASSERT_FALSE(missile.m_bFinished);
        const ShownResult announced = ShownResult::Of(level, *g_Game.m_pHUD);
        EXPECT_EQ(announced.scores[0], 0);
        EXPECT_EQ(announced.scores[1], 0);
        EXPECT_TRUE(announced.bLevel);
        for (int i = 0; i < 240 && player.IsActive(); ++i) Frame();
        ASSERT_FALSE(player.IsActive()) << "the missile destroyed the player's ship";
        EXPECT_EQ(player.m_u8LastAttacker, 1);
        for (int i = 0; i < 10; ++i) Frame();
        const ShownResult shown = ShownResult::Of(level, *g_Game.m_pHUD);
        EXPECT_EQ(shown.scores, announced.scores) << "a kill after the decision changed the scores";
        EXPECT_EQ(shown.teams, announced.teams) << "a kill after the decision changed the team scores";
        EXPECT_EQ(shown.u8Winner, announced.u8Winner);
        EXPECT_EQ(shown.bLevel, announced.bLevel) << "the match no longer ended level";
        EXPECT_EQ(shown.cells, announced.cells) << "the score list changed after the decision";
        g_Game.EndGame();
    }
}

}  // namespace
