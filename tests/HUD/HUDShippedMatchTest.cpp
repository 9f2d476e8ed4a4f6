// The shipped HUD across matches of the shipped game, as a player starts
// them one after the other.
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "Ships/Ship.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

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

// Beyond the arena's edge OUT OF BOUNDS shows; once the ship is lost out
// there it is gone until the ship flies again, inside.
TEST_F(HUDShippedMatchTest, OutOfBoundsShowsOnlyWhileTheShipFliesOutside) {
    SetUpFastAction(2);
    g_GameSettings.m_s32RespawnTime = 3;
    g_Game.StartGame();
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
    CHUDComponent& warning = *g_Game.m_pHUD->m_pBoxes[7];
    CLevel& level = *g_Game.m_pLevel;
    ASSERT_GT(level.m_fRadius, 0.0f);
    auto frame = [&] {
        m_Clock.Advance(16);
        g_Game.RunFrame();
    };
    frame();
    CShip& ship = *g_Game.GetPlayerShip();
    const plat::Vec3 outside{0.0f, 0.0f, level.m_fRadius * 1.5f};
    ship.SetPosition(&outside);
    frame();
    ASSERT_TRUE(level.m_SlotInfo[0].m_bOutOfBounds);
    EXPECT_TRUE(warning.m_bVisible) << "out of bounds and flying";
    ship.Explode();
    int waited = 0;
    for (; !ship.IsActive() && waited < 1000; ++waited) {
        frame();
        if (!ship.IsActive()) {
            ASSERT_FALSE(warning.m_bVisible) << "OUT OF BOUNDS shows over the wreck " << waited << " frames after the death";
        }
    }
    EXPECT_GT(waited, 100) << "the respawn wait";
    EXPECT_TRUE(ship.IsActive()) << "the ship flies again";
    EXPECT_FALSE(warning.m_bVisible) << "the new life starts inside";
    g_Game.EndGame();
}

}  // namespace
