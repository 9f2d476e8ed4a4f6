// The shipped campaign played headless by keys, its fights decided by hand.
#include <filesystem>
#include <string>

#include "Application/Campaign.h"
#include "Application/Dialog.h"
#include "Application/SaveState.h"
#include "Definitions/Characters.h"
#include "HUD/HUD.h"
#include "HUD/HUDComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "MenuSystem/MenuFixture.h"
#include "MenuSystem/MenuText.h"

namespace {

class CampaignGameTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StartShippedGame();
    }

    // A key tap, then long enough for any fade it started.
    void Press(uint8_t u8Scan) {
        Tap(u8Scan);
        Frames(45);
    }

    // From the title into the campaign's intro menu.
    void StartCampaign() {
        Frames(2);
        Press(SCAN_ESC);
        Press(SCAN_2);
        ASSERT_EQ(Current(), "campaign_choice");
        Press(SCAN_1);
        ASSERT_EQ(Current(), "camp_intro");
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::CampaignState);
    }

    // 1 on a stage menu: the level loads held on its intro view; a moment
    // later the opening dialog shows its first line.
    void FlyStage() {
        Tap(SCAN_1);
        ASSERT_EQ(Current(), "camp_play");
        ASSERT_TRUE(g_Game.m_pLevel && g_Game.m_pLevel->m_bReady);
        EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_HELD);
        EXPECT_TRUE(g_ChaseCamera.m_bLookAt);
        EXPECT_EQ(g_Game.m_pCurrentDialog, nullptr);
        Frames(100);
        ASSERT_EQ(g_Game.m_pCurrentDialog, g_Campaign.m_Stages[g_Campaign.m_u8CurrentStage].m_pIntroDialog);
    }

    // Every line of the dialog on screen, one a key press; the press after
    // the last ends it.
    void ReadDialog() {
        CDialog* pDialog = g_Game.m_pCurrentDialog;
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->m_u8LineCounter, 1);
        EXPECT_NE(Rows().find(std::string(CHARACTER_SHORT_NAMES[pDialog->m_Lines[0].m_s32Speaker]) + ":"), std::string::npos);
        EXPECT_TRUE(g_Game.m_pHUD->m_pBoxes[9] == nullptr || g_Game.m_pHUD->m_pBoxes[9]->m_bVisible);
        for (size_t i = 1; i < pDialog->m_Lines.size(); ++i) {
            Tap(SCAN_ESC);  // any key reads on; the menus do not see it
            EXPECT_EQ(Current(), "camp_play");
            EXPECT_EQ(pDialog->m_u8LineCounter, i + 1);
            EXPECT_NE(Rows().find(std::string(CHARACTER_SHORT_NAMES[pDialog->m_Lines[i].m_s32Speaker]) + ":"), std::string::npos);
            EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_HELD);
        }
        Tap(SCAN_2);
        EXPECT_EQ(g_Game.m_pCurrentDialog, nullptr);
        EXPECT_EQ(pDialog->m_u8LineCounter, 0);
    }

    static void Decide(uint8_t u8Winner) {
        g_Game.m_pLevel->m_bDecided = 1;
        g_Game.m_pLevel->m_u8Winner = u8Winner;
    }

    static std::string Rows() {
        std::string text;
        for (const std::string& row : g_Game.m_pHUD->m_pMessageBox->m_Rows) text += row + "\n";
        return text;
    }

    static std::string StageText() { return Object<CSpecialMenuText>("CampIntroStage")->CurrentText(); }
};

TEST_F(CampaignGameTest, ThreeStagesWonThenTheEndingAndTheNextPilotStaysUnlocked) {
    g_GameSettings.m_fDifficulty = 0.75f;
    g_GameSettings.m_strPlayerName = "Ace";
    g_GameSettings.m_strServerAddress = "10.0.0.9";
    CMenuText* pChief = Object<CMenuText>("CampaignRosterChiefSixStrings");
    EXPECT_TRUE(pChief->IsLocked());
    StartCampaign();
    EXPECT_EQ(Object<CSpecialMenuText>("CampIntroTitle")->CurrentText(), "Jessica's Run");
    EXPECT_EQ(Object<CSpecialMenuText>("CampIntroAuthor")->CurrentText(), "Jessica Johnson");

    for (uint8_t u8Stage = 0; u8Stage < 3; ++u8Stage) {
        SCOPED_TRACE(u8Stage);
        const GameSettings& stage = g_Campaign.m_Stages[u8Stage].m_Settings;
        EXPECT_EQ(g_Campaign.m_u8CurrentStage, u8Stage);
        EXPECT_EQ(StageText(), std::to_string(u8Stage + 1));
        // The stage's match, with what the player chose kept.
        EXPECT_EQ(g_GameSettings.m_strLevel, stage.m_strLevel);
        EXPECT_EQ(g_GameSettings.m_s32KillLimit, stage.m_s32KillLimit);
        EXPECT_EQ(g_GameSettings.m_strOpponentShips, stage.m_strOpponentShips);
        EXPECT_FLOAT_EQ(g_GameSettings.m_fDifficulty, 0.75f);
        EXPECT_EQ(g_GameSettings.m_strPlayerName, "Ace");
        EXPECT_EQ(g_GameSettings.m_strServerAddress, "10.0.0.9");

        ASSERT_NO_FATAL_FAILURE(FlyStage());
        ASSERT_NO_FATAL_FAILURE(ReadDialog());
        EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_RUNNING);
        EXPECT_FALSE(g_ChaseCamera.m_bLookAt);
        EXPECT_EQ(g_Game.m_s32DialogPhase, 1);
        Frames(5);
        EXPECT_EQ(Current(), "camp_play");

        Decide(0);
        Frame(16);
        ASSERT_EQ(g_Game.m_pCurrentDialog, g_Campaign.m_Stages[u8Stage].m_pOutroDialog);
        EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_HELD);
        ASSERT_NO_FATAL_FAILURE(ReadDialog());
        if (u8Stage < 2) {
            EXPECT_EQ(Current(), "camp_trans");
            Frames(45);
            EXPECT_EQ(Current(), "camp_trans");
        }
    }
    Frames(45);
    EXPECT_EQ(Current(), "Jessica-ending");
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(g_Game.m_pLevel, nullptr);
    EXPECT_FALSE(pChief->IsLocked());

    ASSERT_EQ(CatchFatalError([] { g_Game.Shutdown(); }), kNoFatalError);
    EXPECT_EQ(m_Dir.Read("Quorvex.dat").substr(0, 4), "1 1 ");
}

TEST_F(CampaignGameTest, ALostStageOffersARetryThatReadsTheDialogAgainOrLeavesForTheTitle) {
    StartCampaign();
    ASSERT_NO_FATAL_FAILURE(FlyStage());
    ASSERT_NO_FATAL_FAILURE(ReadDialog());
    Decide(1);
    Frame(16);
    EXPECT_EQ(Current(), "camp_lose");
    EXPECT_EQ(g_Game.m_pCurrentDialog, nullptr) << "no closing dialog for a loss";
    Frames(5);
    EXPECT_EQ(Current(), "camp_lose");

    ASSERT_NO_FATAL_FAILURE(FlyStage());
    EXPECT_FALSE(g_Game.m_pLevel->m_bDecided);
    ASSERT_NO_FATAL_FAILURE(ReadDialog());
    Decide(1);
    Frame(16);
    Press(SCAN_ESC);
    EXPECT_EQ(Current(), "main");
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_FALSE(g_SaveState.IsUnlocked(UNLOCK_CHARACTER, 1));
}

// Without dialogs each stage runs as soon as it starts and ends on its
// decision; leaving at the last stage's menu, before its fight, is no win.
TEST_F(CampaignGameTest, StagesWithoutDialogsGoStraightOnAndLeavingBeforeTheLastFightUnlocksNothing) {
    StartCampaign();
    for (CampaignStage& stage : g_Campaign.m_Stages) stage.m_pIntroDialog = stage.m_pOutroDialog = nullptr;
    for (uint8_t u8Next : {1, 2}) {
        Tap(SCAN_1);
        Frames(100);
        EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_RUNNING);
        EXPECT_EQ(g_Game.m_s32DialogPhase, 1);
        Decide(0);
        Frame(16);
        EXPECT_EQ(Current(), "camp_trans");
        EXPECT_EQ(g_Campaign.m_u8CurrentStage, u8Next);
        Frames(45);
    }
    Press(SCAN_ESC);
    EXPECT_EQ(Current(), "main");
    EXPECT_FALSE(g_SaveState.IsUnlocked(UNLOCK_CHARACTER, 1));
}

}  // namespace
