// The campaign's game state and its flow: the intro menu, each stage's level
// held on its intro camera while the opening dialog is read, the fight, the
// closing dialog, then the next stage or the campaign's end.
#include "Application/Campaign.h"
#include "Application/Dialog.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Application/SaveState.h"
#include "Core/AssetStore.h"
#include "Definitions/Characters.h"
#include "Definitions/MenuTables.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Display/TextMaster.h"
#include "HUD/HUD.h"
#include "HUD/HUDComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "Input/Input.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "Ships/Ship.h"
#include "Sound/Music.h"
#include "World/Level.h"

namespace {

// The menu action that starts a stage's opening dialog.
constexpr int32_t NOTIFY_START_DIALOG = 4;
// The HUD box that flips while a dialog waits for the next key.
constexpr size_t HUD_BOX_DIALOG_ICON = 9;

CampaignStage& CurrentStage() { return g_Campaign.m_Stages[g_Campaign.m_u8CurrentStage]; }

bool IsLastStage() { return g_Campaign.m_u8CurrentStage + size_t{1} >= g_Campaign.m_Stages.size(); }

bool HasLinesLeft(const CDialog* pDialog) { return pDialog && pDialog->m_u8LineCounter < pDialog->m_Lines.size(); }

}  // namespace

void CGame::ApplyStageSettings() {
    // The stage sets the match; what the player chose in the menus stays, and
    // the stages' empty name and address would otherwise reach config.ini.
    const float fDifficulty = g_GameSettings.m_fDifficulty;
    std::string strPlayerName = std::move(g_GameSettings.m_strPlayerName);
    std::string strServerAddress = std::move(g_GameSettings.m_strServerAddress);
    g_GameSettings = CurrentStage().m_Settings;
    g_GameSettings.m_fDifficulty = fDifficulty;
    g_GameSettings.m_strPlayerName = std::move(strPlayerName);
    g_GameSettings.m_strServerAddress = std::move(strServerAddress);
}

void CGame::StartCampaign() {
    // While the campaign mode is chosen the player-ship field names the campaign.
    CCampaign* pCampaign = nullptr;
    g_Assets.GetAsset(g_GameSettings.m_strPlayerShip, pCampaign);
    g_Campaign = *pCampaign;
    ApplyStageSettings();
    UnloadLevel();
    m_pStateFunction = &CGame::CampaignState;
    m_pCurrentDialog = nullptr;
    m_s32DialogPhase = 0;
    m_bLoseMenuShown = 0;
    m_bHudPrompt = 0;
    SetUpHUDForMatch(false, 0);
    SetupPlayCursor();
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CAMP_INTRO, true);
    // The menus' LOAD_LEVEL starts it.
    g_Assets.GetAsset(g_GameSettings.m_strLevel, m_pLevel);
    GetPlayerShip()->StopEngineSound();
}

void CGame::HoldCampaignLevel() {
    g_ChaseCamera.LookAt(m_pLevel->m_VecIntroEye, m_pLevel->m_VecIntroLookAt, m_pLevel->m_VecIntroUp);
    m_pLevel->m_s32SavedState = m_pLevel->m_s32State;
    m_pLevel->m_s32State = LEVEL_STATE_HELD;
    if (!m_bLoseMenuShown) return;
    // A retry reads the stage's dialogs from their first lines again.
    m_bLoseMenuShown = 0;
    for (CDialog* pDialog : {CurrentStage().m_pIntroDialog, CurrentStage().m_pOutroDialog})
        if (pDialog) pDialog->m_u8LineCounter = 0;
}

void CGame::CampaignState() {
    UpdateFrameTime();
    g_Input.Update();
    if (IsPaused()) {
        PausedFrame();
        return;
    }
    // While a line is being read the menus hold still: the key that reads on
    // must not also press a button.
    if (!HasLinesLeft(m_pCurrentDialog)) g_MenuSystem.Update();
    if (g_MenuSystem.m_Notification == NOTIFY_START_DIALOG) {
        StartStageDialog();
        g_MenuSystem.m_Notification = 0;
        if (CShip* pShip = GetPlayerShip()) pShip->PlayEngineSound();
    }
    g_Cursor.Update();
    if (m_pHUD) m_pHUD->SetFocusInfoVisible(m_bHudPrompt);
    BeginScene();
    if (RunLevelFrame() && m_pLevel->m_bDecided) {
        m_bHudPrompt = 0;
        if (m_pLevel->m_u8Winner == 0) {
            if (!m_pCurrentDialog) StartStageDialog();
        } else if (!m_bLoseMenuShown) {
            g_ChaseCamera.SetFixedSteering(g_Cursor.m_fX, g_Cursor.m_fY);
            g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CAMP_LOSE, true);
            m_bLoseMenuShown = 1;
        }
    }
    if (g_bShowFPS) DrawFPS();
    g_TextMaster.Flush();
    g_MenuSystem.Render();
    DrawCursor();
    EndSceneAndPresent();
    StepCampaignDialog();
}

void CGame::StartStageDialog() {
    if (m_s32DialogPhase >= 2) return;
    if (m_s32DialogPhase == 0) {
        m_pCurrentDialog = CurrentStage().m_pIntroDialog;
    } else {
        m_pCurrentDialog = CurrentStage().m_pOutroDialog;
        g_ChaseCamera.SetFixedSteering(g_Cursor.m_fX, g_Cursor.m_fY);
    }
    if (m_pLevel) m_pLevel->m_s32State = LEVEL_STATE_HELD;
    if (!m_pCurrentDialog) {
        // A stage without this dialog goes on as if it had been read, or
        // its level would stay held.
        FinishStageDialog();
        return;
    }
    const DialogLine* pLine = m_pCurrentDialog->GetNextLine();
    if (!pLine) return;
    if (m_pHUD) {
        m_pHUD->m_bPortraitTimeout = 0;
        if (m_pHUD->m_pMessageBox) m_pHUD->m_pMessageBox->Clear();
        m_pHUD->ShowCharacterMessage(static_cast<uint32_t>(pLine->m_s32Speaker), pLine->m_strText);
        ShowComponent(m_pHUD->m_pBoxes[HUD_BOX_DIALOG_ICON], true);
    }
    g_Input.m_bWaitForNewPress = 1;
}

void CGame::StepCampaignDialog() {
    if (!m_pCurrentDialog || m_s32DialogPhase >= 2) return;
    if (!g_Input.GetFirstPressedBesidesAlt()) return;
    if (const DialogLine* pLine = m_pCurrentDialog->GetNextLine()) {
        if (m_pHUD) m_pHUD->ShowCharacterMessage(static_cast<uint32_t>(pLine->m_s32Speaker), pLine->m_strText);
        g_Input.m_bWaitForNewPress = 1;
        return;
    }
    FinishStageDialog();
}

void CGame::FinishStageDialog() {
    EndStageDialog();
    if (m_pLevel && m_pLevel->m_bDecided) {
        if (m_pHUD) m_pHUD->m_SecondFade.Stop(true);
        NextCampaignStage();
    } else if (g_Campaign.m_u8CurrentStage == 0) {
        g_Music.PlayRandom();
    }
    m_pCurrentDialog = nullptr;
    m_bHudPrompt = 1;
}

void CGame::EndStageDialog() {
    if (m_pCurrentDialog) m_pCurrentDialog->m_u8LineCounter = 0;
    ReleaseCameraHold();
    if (m_pLevel) {
        m_pLevel->m_s32SavedState = m_pLevel->m_s32State;
        m_pLevel->m_s32State = LEVEL_STATE_RUNNING;
    }
    ++m_s32DialogPhase;
    CShip* pShip = GetPlayerShip();
    if (m_pHUD) {
        m_pHUD->m_bPortraitTimeout = 1;
        if (pShip) m_pHUD->ShowPortrait(static_cast<uint32_t>(pShip->m_s32CharacterId));
        ShowComponent(m_pHUD->m_pBoxes[HUD_BOX_DIALOG_ICON], false);
        if (m_pHUD->m_pMessageBox) m_pHUD->m_pMessageBox->Clear();
        m_pHUD->SetFocusInfoVisible(true);
    }
    g_Input.m_bWaitForNewPress = 1;
    m_pCurrentDialog = nullptr;
    StartPlayerAtHalfThrottle();
}

void CGame::NextCampaignStage() {
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CAMP_TRANS, true);
    if (CShip* pShip = GetPlayerShip()) pShip->StopEngineSound();
    if (IsLastStage()) {
        EndCampaignGame();
        return;
    }
    // The won stage's level goes now: the last stage counts as won only once
    // its own level is decided, not while the one before still stands.
    UnloadLevel();
    ++g_Campaign.m_u8CurrentStage;
    ApplyStageSettings();
}

void CGame::EndCampaignGame() {
    // Won only when the last stage was decided for the player's side;
    // leaving it early is no win.
    const bool bWon = IsLastStage() && m_pLevel && m_pLevel->m_bReady && m_pLevel->m_bDecided &&
                      m_pLevel->m_u8Winner == 0;
    if (bWon) {
        const auto character = static_cast<size_t>(GetPlayerShip()->m_s32CharacterId);
        const std::string strShortName = character < CHARACTER_SHORT_NAMES.size() ? CHARACTER_SHORT_NAMES[character] : "";
        CMenu* pEnding = nullptr;
        g_Assets.GetAsset(strShortName + "-ending", pEnding, false);
        if (pEnding) {
            g_MenuSystem.ChangeMenu(pEnding, false);
        } else {
            g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CREDITS, false);
        }
        g_SaveState.UnlockCharacter();
    } else {
        g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_MAIN, false);
    }
    g_MenuSystem.ApplyCursor();
    m_pStateFunction = &CGame::MenuState;
    ReleaseCameraHold();
    UnloadLevel();
    g_Music.Stop();
}
