// The shipped HUD across matches of the shipped game, as a player starts
// them one after the other.
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "Support/ShippedGameFixture.h"

namespace {

using HUDShippedMatchTest = ShippedGameTest;

void SetUpFastAction(int32_t s32Mode) {
    g_GameSettings.m_s32GameMode = s32Mode;
    g_GameSettings.m_strLevel = "End of Space";
    g_GameSettings.m_strPlayerShip = "Beth";
    for (std::string& strShip : g_GameSettings.m_strOpponentShips) strShip = "NONE";
    g_GameSettings.m_strOpponentShips[0] = "RANDOM";
    g_GameSettings.m_s32AISkill[0] = 50;
    g_GameSettings.m_u8Team = {1, 0};
    g_GameSettings.m_s32KillLimit = 10;
}

// The ship name and "no target" take the player's team colour from the
// first frame of a team match, whatever match came before.
TEST_F(HUDShippedMatchTest, ATeamMatchAfterAFreeForAllShowsTheTeamColoursAtOnce) {
    CHUD& hud = *g_Game.m_pHUD;
    CHUDSimpleTextComponent* pShipName = hud.m_pSimpleTexts[0];
    CHUDSimpleTextComponent* pNoTarget = hud.m_pSimpleTexts[4];
    ASSERT_TRUE(pShipName && pNoTarget);
    const struct {
        int32_t mode;
        uint32_t color;
    } matches[] = {{2, HUD_TEAM_COLORS[0]}, {1, HUD_TEAM_COLORS[2]}, {2, HUD_TEAM_COLORS[0]}, {1, HUD_TEAM_COLORS[2]}};
    for (const auto& match : matches) {
        SCOPED_TRACE(testing::Message() << "mode " << match.mode);
        SetUpFastAction(match.mode);
        g_Game.StartGame();
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
        EXPECT_EQ(pShipName->m_u32TextColor, match.color);
        EXPECT_EQ(pNoTarget->m_u32TextColor, match.color);
        m_Clock.Advance(16);
        g_Game.RunFrame();
        EXPECT_EQ(pShipName->m_u32TextColor, match.color);
        g_Game.EndGame();
    }
}

}  // namespace
