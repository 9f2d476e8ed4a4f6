#include "Application/Game.h"

#include <cmath>
#include <cstdio>

#include "Application/FatalError.h"
#include "Application/FullKeyboard.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Definitions/MenuTables.h"
#include "Core/AssetStore.h"
#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "Display/RenderStates.h"
#include "Display/TextMaster.h"
#include "HUD/HUD.h"
#include "HUD/HUDNumberStringComponent.h"
#include "Input/Input.h"
#include "Pilots/Pilot.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "Platform/Clock.h"
#include "Platform/Window.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"
#include "World/Level.h"

CGame g_Game;

namespace {

constexpr uint32_t PAUSED_FRAME_SLEEP_MS = 10;
constexpr uint32_t SOUND_UPDATE_INTERVAL_MS = 10;
constexpr uint32_t FPS_PRINT_INTERVAL_MS = 1000;
// The frame counter stands at the top edge, right of the match timer and
// left of the radar: no set-up label or HUD part is drawn there.
constexpr float FPS_TEXT_X_SHARE = 0.62f;
constexpr float FPS_TEXT_Y = 2.0f;
constexpr uint32_t FPS_TEXT_COLOR = 0xCCD06F20;

// The end screen of a fast-action or network match. The level is gone by
// then, but the score list still holds what its last frame filled in: the
// winner on top and every pilot's score.
bool ShowsMatchResults() {
    for (const int32_t s32Menu : {SPECIAL_MENU_DEATH_FREE_OVER, SPECIAL_MENU_DEATH_TEAM_OVER,
                                  SPECIAL_MENU_SERVER_DEATH_FREE_OVER, SPECIAL_MENU_SERVER_DEATH_TEAM_OVER,
                                  SPECIAL_MENU_CLIENT_OVER}) {
        if (g_MenuSystem.IsShowing(s32Menu)) return true;
    }
    return false;
}

}  // namespace

CGame::CGame()
    : m_NetProtocol(*this),
      m_pNetMatch(&g_GameNetMatch),
      m_pStateFunction(nullptr),
      m_u32FpsFrames(0),
      m_u32FpsLastPrint(0),
      m_bShuttingDown(false) {
    m_NetSocket.SetProtocol(&m_NetProtocol);
    Reset();
}

CGame::~CGame() = default;

bool CGame::Reset() {
    m_u32LastSoundUpdate = 0;
    m_u32LastClockReading = 0;
    m_u32FrameMs = 0;
    m_fFrameSeconds = 0.0f;
    m_pStateFunction = nullptr;
    m_pHUD = nullptr;
    for (uint8_t& slot : m_u8RemotePlayerMap) slot = 255;
    m_u8PauseReasons = 0;
    m_bForceSoundUpdate = 0;
    m_bMatchOver = 0;
    m_pCurrentDialog = nullptr;
    m_s32DialogPhase = 0;
    m_bLoseMenuShown = 0;
    m_bHudPrompt = 0;
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

bool CGame::IsHelpScreenShown() { return g_bHelpScreen[0] || g_bHelpScreen[1] || g_bHelpScreen[2]; }

bool CGame::IsNetworkState() const {
    return m_pStateFunction == &CGame::HostState || m_pStateFunction == &CGame::ClientState;
}

void CGame::RunFrame() {
    if (!IsHelpScreenShown()) {
        // Before start-up and after shutdown there is no state to run.
        if (m_pStateFunction) (this->*m_pStateFunction)();
        return;
    }
    // A LAN match goes on under the help screen, for the peers go on: its
    // traffic, its clock and its level, with the help drawn in place of its
    // frame (the own ship takes no keys meanwhile, for the game is paused).
    // Anything else stands still behind it.
    if (IsNetworkState()) {
        m_bHelpCoversMatch = 1;
        (this->*m_pStateFunction)();
        m_bHelpCoversMatch = 0;
    }
    DrawHelpScreen();
}

void CGame::DrawHelpScreen() {
    // Input is not read while help shows; the screen is a menu of its own.
    const char* pszHelp = g_bHelpScreen[0] ? "help-1" : g_bHelpScreen[1] ? "help-2" : "help-3";
    CMenu* pHelp = nullptr;
    g_Assets.GetAsset(pszHelp, pHelp);
    pHelp->Update();
    g_Display.ClearTo(0, 0, 0);
    BeginScene();
    pHelp->Render();
    EndSceneAndPresent();
}

void CGame::UpdateFrameTime() {
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    m_u32FrameMs = u32Now - m_u32LastClockReading;
    m_u32LastClockReading = u32Now;
    m_fFrameSeconds = static_cast<float>(m_u32FrameMs) * 0.001f;
}

void CGame::UpdateSound() {
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    if (!m_bForceSoundUpdate && u32Now - m_u32LastSoundUpdate < SOUND_UPDATE_INTERVAL_MS) return;
    m_u32LastSoundUpdate = u32Now;
    // Only the local player's ship has an engine voice.
    if (CShip* pShip = LevelGetShip(0); pShip && pShip->IsActive()) pShip->UpdateEngineSound();
    g_Sound.CommitDeferredSettings();
    m_bForceSoundUpdate = 0;
}

void CGame::DrawFPS() {
    ++m_u32FpsFrames;
    const uint32_t u32Now = plat::TimeMs();
    if (u32Now - m_u32FpsLastPrint > FPS_PRINT_INTERVAL_MS) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "fps: %u", m_u32FpsFrames);
        m_strFps = buffer;
        m_u32FpsLastPrint = u32Now;
        m_u32FpsFrames = 0;
    }
    const float fX = std::floor(FPS_TEXT_X_SHARE * static_cast<float>(g_Display.GetDisplayMode().m_u16Width));
    g_TextMaster.TextOut(m_strFps.c_str(), fX, FPS_TEXT_Y, FPS_TEXT_COLOR, g_DefaultFont);
}

void CGame::BeginScene() { g_Display.BeginScene(); }

void CGame::EndSceneAndPresent() {
    g_Display.EndScene();
    g_Display.Present();
}

void CGame::DrawCursor() {
    if (g_Cursor.m_pSprite) g_Cursor.m_pSprite->Draw();
}

// The frozen scene of a paused match, redrawn without updating anything.
void CGame::PausedFrame() {
    // Nothing pressed while the match stands still acts when it goes on.
    g_Input.SyncStepActions();
    BeginScene();
    if (m_pLevel) {
        m_pLevel->BeginDrawBlend(DrawBlend());
        g_Timer.HoldAt(FightClockMs());
        m_pLevel->Render();
    }
    if (m_pHUD) m_pHUD->Draw(GetPlayerShip());
    g_Timer.EndHold();
    if (m_pLevel) m_pLevel->EndDrawBlend();
    if (g_bShowFPS) DrawFPS();
    g_MenuSystem.Render();
    DrawCursor();
    EndSceneAndPresent();
    plat::SleepMs(PAUSED_FRAME_SLEEP_MS);
}

void CGame::MenuState() {
    UpdateFrameTime();
    g_FullKeyboard.Update(m_fFrameSeconds);
    if (IsPaused()) {
        g_Input.DropPendingEvents();
        plat::SleepMs(PAUSED_FRAME_SLEEP_MS);
    } else {
        g_Input.Update();
        g_Cursor.Update();
    }
    g_MenuSystem.Update();
    BeginScene();
    // The camera holds still behind slot 0 while the menus show.
    g_ChaseCamera.Follow(0, plat::MatrixIdentity(), 0.0f);
    SetDefaultViewAndProjection();
    g_MenuSystem.Render();
    if (m_pHUD && !g_MenuSystem.IsFading() && ShowsMatchResults()) m_pHUD->DrawScoreList();
    DrawCursor();
    if (g_bShowFPS) DrawFPS();
    g_TextMaster.Flush();
    EndSceneAndPresent();
    g_FullKeyboard.EndFrame();
}

// The start every playing state shares: time step and input, then either
// the frozen paused frame (false: the frame is done) or a live one.
bool CGame::BeginPlayingFrame() {
    UpdateFrameTime();
    g_Input.Update();
    if (IsPaused()) {
        PausedFrame();
        return false;
    }
    g_MenuSystem.Update();
    g_Cursor.Update();
    return true;
}

// The level's part of a playing frame: sound, one update, the camera behind
// the viewed ship, the HUD fed for the player's ship, the drawing. False
// without a running level.
bool CGame::RunLevelFrame() {
    if (!m_pLevel || !m_pLevel->m_bReady) return false;
    UpdateSound();
    StepLevel(&CGame::LocalLevelStep);
    m_pLevel->BeginDrawBlend(DrawBlend());
    // The HUD's timer and blinks and the drawing go by the fight's clock.
    g_Timer.HoldAt(FightClockMs());
    g_ChaseCamera.Follow(g_u8ViewedShip, m_pLevel->GetShip(g_u8ViewedShip)->m_WorldMatrix, m_fFrameSeconds);
    CShip* pPlayer = GetPlayerShip();
    if (m_pHUD) m_pHUD->Update(pPlayer);
    m_pLevel->Render();
    if (m_pHUD) m_pHUD->Draw(pPlayer);
    g_Timer.EndHold();
    m_pLevel->EndDrawBlend();
    return true;
}

void CGame::FastActionState() {
    if (!BeginPlayingFrame()) return;
    BeginScene();
    if (RunLevelFrame()) {
        if (g_bShowFPS) DrawFPS();
        if (m_bMatchOver) {
            g_TextMaster.Flush();
            g_MenuSystem.Render();
            if (m_pHUD) m_pHUD->DrawScoreList();
            g_TextMaster.Flush();
        } else {
            m_pLevel->m_bStarted = 1;
            // Just pressed: down now, not in the frame before.
            if (m_pHUD && (g_Input.m_u8Actions[GAME_ACTION_SCORES_SHOW] & 0x11) == 0x10) m_pHUD->ToggleScoreList();
            if (m_pLevel->m_bDecided) {
                m_bMatchOver = 1;
                if (m_pHUD) m_pHUD->ShowMatchResult();
                // The view keeps turning the way the player last steered.
                const CPilot* pPilot = GetPlayerShip()->m_pPilot;
                if (pPilot) g_ChaseCamera.SetFixedSteering(pPilot->GetSteerX(), pPilot->GetSteerY());
                g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_MATCH_OVER, true);
            }
            g_TextMaster.Flush();
            g_MenuSystem.Render();
        }
    }
    DrawCursor();
    EndSceneAndPresent();
}

void CGame::Mode7State() {
    if (!BeginPlayingFrame()) return;
    BeginScene();
    // The menu scripts carry on from a decided level.
    if (m_pLevel && m_pLevel->m_bReady && m_pLevel->m_bDecided) g_MenuSystem.m_Notification = 2;
    RunLevelFrame();
    if (g_bShowFPS) DrawFPS();
    g_TextMaster.Flush();
    g_MenuSystem.Render();
    DrawCursor();
    EndSceneAndPresent();
}

CShip* CGame::GetPlayerShip() { return m_pLevel ? m_pLevel->GetShip(0) : nullptr; }

void CGame::StartLevel() {
    // The held tint of a special does not outlive its match.
    if (m_pHUD) m_pHUD->m_SecondFade.Stop(false);
    // A campaign's next stage may be on another level: the last one goes first.
    UnloadLevel();
    g_Assets.GetAsset(g_GameSettings.m_strLevel, m_pLevel);
    g_Timer.Resume();
    UpdateFrameTime();
    m_pLevel->Start();
    CShip& ship = *GetPlayerShip();
    if (m_pHUD) {
        m_pHUD->SetMeterMaximums(ship.m_fWeaponEnergyMax, ship.m_fExtraEnergyMax, ship.m_fSpecialMax,
                                 ship.m_fHullMax);
        if (g_GameSettings.m_s32GameMode != 0) m_pHUD->ShowPortrait(static_cast<uint32_t>(ship.m_s32CharacterId));
    }
    ship.m_fThrottle = ship.m_fCurSpeed = 0.0f;
    if (m_pStateFunction == &CGame::HostState || m_pStateFunction == &CGame::ClientState) {
        m_pLevel->SetLocalNetworkPilot();
    }
    // The first update already plays 3D sounds (debris a well swallows at
    // once, say), placed against the camera's view: it must be this match's
    // view, not the last match's or none.
    if (m_pStateFunction == &CGame::CampaignState) {
        g_ChaseCamera.LookAt(m_pLevel->m_VecIntroEye, m_pLevel->m_VecIntroLookAt, m_pLevel->m_VecIntroUp);
    } else {
        ReleaseCameraHold();
        g_ChaseCamera.Follow(ship.m_u8SlotIndex, ship.m_WorldMatrix, 0.0f);
    }
    m_pLevel->Update();
    StartLevelClock();
    if (m_pHUD) {
        m_pHUD->FillWeaponList(ship);
        m_pHUD->ResetMeters();
        m_pHUD->Update(&ship);
        m_pHUD->ShowPortrait(static_cast<uint32_t>(ship.m_s32CharacterId));
        m_pHUD->m_bSuppressMeterFlash = 1;
        m_pHUD->UpdatePilotSlots();
    }
    m_s32DialogPhase = 0;
    if (m_pStateFunction == &CGame::CampaignState) HoldCampaignLevel();
}

void CGame::StartGame() {
    g_TextMaster.Clear(TEXT_CLEAR_STRINGS | TEXT_CLEAR_FONTS);
    if (m_pHUD) {
        m_pHUD->SetPauseMessageVisible(false);
        m_pHUD->SetFocusInfoVisible(true);
    }
    switch (g_GameSettings.m_s32GameMode) {
        case 0:
            StartCampaign();
            break;
        case 1:
        case 2:
            StartFastAction();
            break;
        case 5:
        case 6:
        case 8:
        case 9:
            StartNetworkGame();
            break;
        case 7:
            StartMode7();
            break;
        default:
            // 3, 4 and unknown modes start nothing.
            break;
    }
}

// The HUD of a new match: laid out, meters from empty, score list and
// timer hidden, the team rule (with the colours it gives) and score columns
// of the mode.
void CGame::SetUpHUDForMatch(bool bTeamGame, uint32_t u32ScoreColumns) {
    if (!m_pHUD) return;
    m_pHUD->LayoutForScreen();
    m_pHUD->ResetMeters();
    m_pHUD->HideScoreList();
    if (CHUDNumberStringComponent* pTimer = m_pHUD->m_pNumberStrings[5]) pTimer->m_bVisible = 0;
    m_pHUD->SetTeamGame(bTeamGame);
    // The level start named the ship under the team rule of the match
    // before; the name and "no target" take this match's colours now.
    m_pHUD->UpdatePilotSlots();
    m_pHUD->SetScoreColumns(u32ScoreColumns);
    m_pHUD->FillScoreList();
}

void CGame::StartFastAction() {
    m_bMatchOver = 0;
    m_pStateFunction = &CGame::FastActionState;
    StartLevel();
    ReleaseCameraHold();
    SetupPlayCursor();
    m_pLevel->m_s32State = LEVEL_STATE_RUNNING;
    const bool bTeams = g_GameSettings.m_s32GameMode == 1;
    SetUpHUDForMatch(bTeams, bTeams ? 1 : 0);
    StartPlayerAtHalfThrottle();
    g_Music.PlayRandom();
    GetPlayerShip()->PlayEngineSound();
}

void CGame::StartMode7() {
    m_pStateFunction = &CGame::Mode7State;
    StartLevel();
    SetUpHUDForMatch(false, 0);
    g_MenuSystem.m_Notification = 0;
    // Training's first life starts as every later one does.
    StartPlayerAtHalfThrottle();
    g_Music.PlayRandom();
    GetPlayerShip()->PlayEngineSound();
}

void CGame::StartPlayerAtHalfThrottle() {
    if (CShip* pShip = GetPlayerShip()) pShip->SetThrottle(pShip->m_fTopSpeed * 0.5f);
}

// Steering and view follow the ship again.
void CGame::ReleaseCameraHold() {
    g_ChaseCamera.m_bFixedSteering = 0;
    g_ChaseCamera.m_bLookAt = 0;
}

void CGame::UnloadLevel() {
    if (m_pLevel) m_pLevel->Unload();
    m_pLevel = nullptr;
}

void CGame::SetupPlayCursor() {
    CDisplayObject2D* pCursor = nullptr;
    g_Assets.GetAsset("Cursor", pCursor);
    RecreateCursor(CURSOR_MODE_TOP_LEFT, pCursor);
}

void CGame::EndGame() {
    if (m_pHUD) m_pHUD->m_SecondFade.Stop(false);
    if (m_pStateFunction == &CGame::FastActionState) {
        CleanUpFastActionGame();
    } else if (m_pStateFunction == &CGame::Mode7State) {
        EndMode7Game();
    } else if (m_pStateFunction == &CGame::CampaignState) {
        EndCampaignGame();
    } else if (m_pStateFunction == &CGame::HostState || m_pStateFunction == &CGame::ClientState) {
        EndNetworkGame();
    }
}

void CGame::CleanUpFastActionGame() {
    m_pStateFunction = &CGame::MenuState;
    g_Music.Stop();
    const int32_t s32Mode = g_GameSettings.m_s32GameMode;
    if (s32Mode != 1 && s32Mode != 2) {
        FatalError("CGame::CleanUpFastActionGame - Unsupported Game Mode");
    }
    g_MenuSystem.ShowSpecialMenu(s32Mode == 1 ? SPECIAL_MENU_DEATH_TEAM_OVER : SPECIAL_MENU_DEATH_FREE_OVER, false);
    g_MenuSystem.ApplyCursor();
    g_MenuSystem.m_Notification = 0;
    ReleaseCameraHold();
    UnloadLevel();
}

void CGame::EndMode7Game() {
    m_pStateFunction = &CGame::MenuState;
    g_Music.Stop();
    g_MenuSystem.m_Notification = 0;
    ReleaseCameraHold();
    UnloadLevel();
}

void CGame::OnWindowClosed() {
    EndGame();
    m_pStateFunction = &CGame::NoOp;
}

void CGame::Pause(uint8_t u8Reasons) {
    if (!m_bReady) return;
    // A network match goes on for the peers: no clock stop, no pause
    // message; the message box tells the player why the ship takes no keys.
    if (!m_NetSocket.m_bActive) {
        g_Timer.Pause();
        if (m_pHUD) m_pHUD->SetPauseMessageVisible(true);
    } else if ((u8Reasons & PAUSE_KEY) && !(m_u8PauseReasons & PAUSE_KEY)) {
        m_pNetMatch->InfoLine(NET_PAUSED_LINE);
    }
    g_Music.Pause();
    if (CShip* pShip = GetPlayerShip()) pShip->StopEngineSound();
    m_u8PauseReasons |= u8Reasons;
    if (!g_Display.GetDisplayMode().m_bFullScreen) g_Cursor.ShowSystemCursor();
}

void CGame::Resume(uint8_t u8Reasons) {
    const bool bPauseKeyWasOn = (m_u8PauseReasons & PAUSE_KEY) != 0;
    m_u8PauseReasons &= static_cast<uint8_t>(~u8Reasons);
    if (m_u8PauseReasons != 0) return;
    if (bPauseKeyWasOn && m_NetSocket.m_bActive) m_pNetMatch->InfoLine(NET_RESUMED_LINE);
    // A network match's polls read no keys while paused: what was pressed
    // meanwhile would otherwise all act at once now.
    if (m_NetSocket.m_bActive) g_Input.DropPendingEvents();
    g_Timer.Resume();
    g_Cursor.Update();
    if (m_pHUD) m_pHUD->SetPauseMessageVisible(false);
    g_Music.Resume();
    CShip* pShip = GetPlayerShip();
    if (pShip && IsMatchState() && pShip->IsActive()) pShip->PlayEngineSound();
}

bool CGame::IsMatchState() const {
    return m_pStateFunction == &CGame::FastActionState || m_pStateFunction == &CGame::Mode7State ||
           m_pStateFunction == &CGame::CampaignState || m_pStateFunction == &CGame::HostState ||
           m_pStateFunction == &CGame::ClientState;
}

void CGame::TogglePause(uint8_t u8Reasons) {
    if (m_u8PauseReasons & u8Reasons) {
        Resume(u8Reasons);
    } else {
        Pause(u8Reasons);
    }
}

void CGame::SetDisplayMode(bool bFullScreen) {
    if (!g_Display.SetDisplayMode(g_Config.GetDisplayMode(1, bFullScreen)) &&
        !g_Display.SetDisplayMode(g_Config.GetDisplayMode(0, bFullScreen)) &&
        !g_Display.GetDisplayMode().m_bFullScreen && g_hWnd) {
        g_hWnd->ShowMessageBox("Display Error", "Unable to switch to Fullscreen mode.", plat::MessageBoxKind::Error);
    }
    if (m_pHUD) m_pHUD->LayoutForScreen();
}

void CGame::ToggleFullScreen() {
    Pause(PAUSE_WINDOW);
    g_Cursor.HideSystemCursor();
    SetDisplayMode(!g_Display.GetDisplayMode().m_bFullScreen);
    // The new mode is saved at once and the file read back, so the
    // configuration holds what the display now uses.
    const std::string strFile = g_Config.m_strFileName;
    g_Config.Save();
    g_Config.m_bCreated = 0;
    g_Config.m_bReady = 0;
    g_Config.Load(strFile);
    g_MenuSystem.RefreshAllMenus();
    Resume(PAUSE_WINDOW);
}
