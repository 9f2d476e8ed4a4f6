#include "Application/Game.h"

#include <cstdio>

#include "Application/FatalError.h"
#include "Application/FullKeyboard.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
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
#include "Input/Input.h"
#include "Pilots/Pilot.h"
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
constexpr float FPS_TEXT_X = 10.0f;
constexpr float FPS_TEXT_Y = 300.0f;
constexpr uint32_t FPS_TEXT_COLOR = 0xCCD06F20;

}  // namespace

CGame::CGame()
    : m_NetProtocol(*this),
      m_pNetMatch(&g_NullNetMatch),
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
    for (uint8_t& slot : m_u8RemotePlayerMap) slot = 255;
    m_u8PauseReasons = 0;
    m_bForceSoundUpdate = 0;
    m_bMatchOver = 0;
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

void CGame::RunFrame() {
    if (!g_bHelpScreen[0] && !g_bHelpScreen[1] && !g_bHelpScreen[2]) {
        // Before start-up and after shutdown there is no state to run.
        if (m_pStateFunction) (this->*m_pStateFunction)();
        return;
    }
    g_Display.ClearTo(0, 0, 0);
    BeginScene();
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
    g_TextMaster.TextOut(m_strFps.c_str(), FPS_TEXT_X, FPS_TEXT_Y, FPS_TEXT_COLOR, g_DefaultFont);
}

void CGame::BeginScene() { g_Display.BeginScene(); }

void CGame::EndSceneAndPresent() {
    g_Display.EndScene();
    g_Display.Present();
}

void CGame::EmptyFrame() {
    BeginScene();
    DrawCursor();
    EndSceneAndPresent();
}

void CGame::DrawCursor() {
    if (g_Cursor.m_pSprite) g_Cursor.m_pSprite->Draw();
}

// The frozen scene of a paused match, redrawn without updating anything.
void CGame::PausedFrame() {
    BeginScene();
    if (m_pLevel) m_pLevel->Render();
    if (g_bShowFPS) DrawFPS();
    DrawCursor();
    EndSceneAndPresent();
    plat::SleepMs(PAUSED_FRAME_SLEEP_MS);
}

void CGame::MenuState() {
    UpdateFrameTime();
    g_FullKeyboard.Update(m_fFrameSeconds);
    if (IsPaused()) {
        plat::SleepMs(PAUSED_FRAME_SLEEP_MS);
    } else {
        g_Input.Update();
        g_Cursor.Update();
    }
    BeginScene();
    // The camera holds still behind slot 0 while the menus show.
    g_ChaseCamera.Follow(0, plat::MatrixIdentity(), 0.0f);
    SetDefaultViewAndProjection();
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
    g_Cursor.Update();
    return true;
}

// The level's part of a playing frame: sound, one update, the camera behind
// the viewed ship, the drawing. False without a running level.
bool CGame::RunLevelFrame() {
    if (!m_pLevel || !m_pLevel->m_bReady) return false;
    UpdateSound();
    m_pLevel->Update();
    g_ChaseCamera.Follow(g_u8ViewedShip, m_pLevel->GetShip(g_u8ViewedShip)->m_WorldMatrix, m_fFrameSeconds);
    m_pLevel->Render();
    return true;
}

void CGame::FastActionState() {
    if (!BeginPlayingFrame()) return;
    BeginScene();
    if (RunLevelFrame()) {
        if (g_bShowFPS) DrawFPS();
        if (!m_bMatchOver) {
            m_pLevel->m_bStarted = 1;
            if (m_pLevel->m_bDecided) {
                m_bMatchOver = 1;
                // The view keeps turning the way the player last steered.
                const CPilot* pPilot = GetPlayerShip()->m_pPilot;
                if (pPilot) g_ChaseCamera.SetFixedSteering(pPilot->GetSteerX(), pPilot->GetSteerY());
            }
        }
        g_TextMaster.Flush();
    }
    DrawCursor();
    EndSceneAndPresent();
}

void CGame::Mode7State() {
    if (!BeginPlayingFrame()) return;
    BeginScene();
    RunLevelFrame();
    if (g_bShowFPS) DrawFPS();
    g_TextMaster.Flush();
    DrawCursor();
    EndSceneAndPresent();
}

CShip* CGame::GetPlayerShip() { return m_pLevel ? m_pLevel->GetShip(0) : nullptr; }

void CGame::StartLevel() {
    g_Assets.GetAsset(g_GameSettings.m_strLevel, m_pLevel);
    g_Timer.Resume();
    UpdateFrameTime();
    m_pLevel->Start();
    CShip& ship = *GetPlayerShip();
    ship.m_fThrottle = ship.m_fCurSpeed = 0.0f;
    m_pLevel->Update();
}

void CGame::SetupPlayCursor() {
    CDisplayObject2D* pCursor = nullptr;
    g_Assets.GetAsset("Cursor", pCursor);
    const float fX = g_Cursor.m_fX, fY = g_Cursor.m_fY, fSpeed = g_Cursor.m_fSpeed;
    g_Cursor.Release();
    g_Cursor.Create(CURSOR_MODE_TOP_LEFT, pCursor);
    g_Cursor.SetPos(fX, fY);
    g_Cursor.m_fSpeed = fSpeed;
}

void CGame::StartGame() {
    g_TextMaster.Clear(TEXT_CLEAR_STRINGS | TEXT_CLEAR_FONTS);
    switch (g_GameSettings.m_s32GameMode) {
        case 1:
        case 2:
            StartFastAction();
            break;
        case 7:
            StartMode7();
            break;
        default:
            // 3, 4 and unknown modes start nothing.
            break;
    }
}

void CGame::StartFastAction() {
    m_bMatchOver = 0;
    m_pStateFunction = &CGame::FastActionState;
    StartLevel();
    ReleaseCameraHold();
    SetupPlayCursor();
    m_pLevel->m_s32State = LEVEL_STATE_RUNNING;
    CShip& ship = *GetPlayerShip();
    ship.SetThrottle(ship.m_fTopSpeed * 0.5f);
    g_Music.PlayRandom();
    ship.PlayEngineSound();
}

void CGame::StartMode7() {
    m_pStateFunction = &CGame::Mode7State;
    StartLevel();
    g_Music.PlayRandom();
    GetPlayerShip()->PlayEngineSound();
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

void CGame::EndGame() {
    if (m_pStateFunction == &CGame::FastActionState) {
        CleanUpFastActionGame();
    } else if (m_pStateFunction == &CGame::Mode7State) {
        EndMode7Game();
    }
}

void CGame::CleanUpFastActionGame() {
    m_pStateFunction = &CGame::MenuState;
    g_Music.Stop();
    const int32_t s32Mode = g_GameSettings.m_s32GameMode;
    if (s32Mode != 1 && s32Mode != 2) {
        FatalError("CGame::CleanUpFastActionGame - Unsupported Game Mode");
    }
    ReleaseCameraHold();
    UnloadLevel();
}

void CGame::EndMode7Game() {
    m_pStateFunction = &CGame::MenuState;
    g_Music.Stop();
    ReleaseCameraHold();
    UnloadLevel();
}

void CGame::OnWindowClosed() {
    EndGame();
    m_pStateFunction = &CGame::NoOp;
}

void CGame::Pause(uint8_t u8Reasons) {
    if (!m_bReady) return;
    g_Timer.Pause();
    g_Music.Pause();
    if (CShip* pShip = GetPlayerShip()) pShip->StopEngineSound();
    m_u8PauseReasons |= u8Reasons;
    if (!g_Display.GetDisplayMode().m_bFullScreen) g_Cursor.ShowSystemCursor();
}

void CGame::Resume(uint8_t u8Reasons) {
    m_u8PauseReasons &= static_cast<uint8_t>(~u8Reasons);
    if (m_u8PauseReasons != 0) return;
    g_Timer.Resume();
    g_Cursor.Update();
    g_Music.Resume();
    CShip* pShip = GetPlayerShip();
    if (pShip && IsMatchState() && pShip->IsActive()) pShip->PlayEngineSound();
}

bool CGame::IsMatchState() const {
    return m_pStateFunction == &CGame::FastActionState || m_pStateFunction == &CGame::Mode7State;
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
    Resume(PAUSE_WINDOW);
}
