// What a match started from the shipped menus starts with is what the
// README and the help say it is.
#include "ShippedMenusFixture.h"

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Ships/Ship.h"
#include "World/Level.h"

namespace {

constexpr uint8_t STARTS_TEST_SCAN_3 = 4;

class ShippedStartsTest : public ShippedMenusTest {
protected:
    void ToTheTitle() {
        Frames(2);
        Tap(SCAN_ESC);
        ASSERT_EQ(Current(), "main");
    }
};

// The LAN host's set-up shown, then left for the campaign: the campaign
// plays at the difficulty the player has (a first run's Normal), not at one
// the host's page chose for a LAN match, which reads none.
TEST_F(ShippedStartsTest, TheCampaignAfterTheLanHostsPageKeepsThePlayersDifficulty) {
    ToTheTitle();
    const float fPlayers = g_GameSettings.m_fDifficulty;
    ASSERT_EQ(fPlayers, 0.5f) << "a first run's difficulty is Normal";
    Tap(SCAN_W);
    ASSERT_EQ(Current(), "lan_host");
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "main");
    Tap(SCAN_2);
    ASSERT_EQ(Current(), "campaign_choice");
    Tap(SCAN_1);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::CampaignState);
    EXPECT_EQ(g_GameSettings.m_fDifficulty, fPlayers)
        << "the campaign starts at the LAN host's difficulty " << g_GameSettings.m_fDifficulty;
}

// Training's first life starts at half throttle, as every life does.
TEST_F(ShippedStartsTest, TrainingsFirstLifeStartsAtHalfThrottle) {
    ToTheTitle();
    Tap(STARTS_TEST_SCAN_3);
    ASSERT_EQ(Current(), "training");
    Tap(SCAN_1);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::Mode7State);
    const CShip* pShip = g_Game.GetPlayerShip();
    ASSERT_NE(pShip, nullptr);
    ASSERT_GT(pShip->m_fTopSpeed, 0.0f);
    EXPECT_FLOAT_EQ(pShip->m_fThrottle, pShip->m_fTopSpeed * 0.5f) << "training's first life starts stopped";
    EXPECT_GT(pShip->m_fCurSpeed, 0.0f) << "the ship does not move";
}

// Training sets no time limit: the five minutes a fast-action set-up left
// do not end it without a word.
TEST_F(ShippedStartsTest, TrainingHasNoTimeLimitAfterAFastActionSetUp) {
    ToTheTitle();
    g_GameSettings.m_s32RoundLength = 5 * 60000;
    Tap(STARTS_TEST_SCAN_3);
    ASSERT_EQ(Current(), "training");
    Tap(SCAN_1);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::Mode7State);
    // The level's match rules read the round length; 0 has no end.
    EXPECT_EQ(g_GameSettings.m_s32RoundLength, 0)
        << "training ends after the fast-action set-up's round length of " << g_GameSettings.m_s32RoundLength
        << " ms";
}

}  // namespace
