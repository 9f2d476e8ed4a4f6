// The two game states of a network match, hosting and joined, with what
// starts, resets and ends them.
#include <algorithm>
#include <cstdio>

#include "Application/Console.h"
#include "Application/FatalError.h"
#include "Application/FullKeyboard.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Definitions/MenuTables.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Display/TextMaster.h"
#include "HUD/HUD.h"
#include "HUD/HUDNumberStringComponent.h"
#include "Input/Input.h"
#include "MenuSystem/MenuSystem.h"
#include "Networking/NetAbilityFollow.h"
#include "Networking/NetGameProtocol.h"
#include "Networking/NetIds.h"
#include "Networking/NetShipFollow.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/Ship.h"
#include "Sound/Music.h"
#include "World/Level.h"

namespace {

// Each client gets the ships' states this often.
constexpr uint32_t NET_SNAPSHOT_INTERVAL_MS = 200;
// A client that has sent nothing for this long sends a keep-alive.
constexpr uint32_t NET_KEEP_ALIVE_MS = 2000;
constexpr float DEBUG_POS_X = 0.0f;
constexpr float DEBUG_POS_Y = 150.0f;
constexpr uint32_t DEBUG_POS_COLOR = 0xFFFFFFFF;

CNetworkPilot* PlayerPilot(CGame& game) {
    CShip* pShip = game.GetPlayerShip();
    return pShip ? AsNetworkPilot(pShip->m_pPilot) : nullptr;
}

// A fresh press becomes a held one, so it acts only once.
void HoldFreshPress(uint8_t& u8State) {
    if ((u8State & 0x11) == 0x10) u8State = 0x11;
}

}  // namespace

void CGame::StartNetworkGame() {
    const int32_t s32Mode = g_GameSettings.m_s32GameMode;
    const bool bTeam = s32Mode == 8 || s32Mode == 9;
    if (m_pHUD) {
        m_pHUD->LayoutForScreen();
        m_pHUD->HideScoreList();
        if (CHUDNumberStringComponent* pTimer = m_pHUD->m_pNumberStrings[5]) pTimer->m_bVisible = 0;
    }
    m_bNetMatchOver = 0;
    ReleaseCameraHold();
    if (m_pHUD) {
        m_pHUD->SetTeamGame(bTeam);
        m_pHUD->SetScoreColumns(bTeam ? 3 : 2);
    }
    if (s32Mode == 5 || s32Mode == 8) {
        if (!HostNetworkGame()) {
            m_pStateFunction = &CGame::MenuState;
            return;
        }
    } else if (!JoinNetworkGame(g_GameSettings.m_strServerAddress)) {
        g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_NETWORK_UNAVAILABLE, true);
        m_pStateFunction = &CGame::MenuState;
        return;
    }
    // A client that joined plays the song the network game's reset started:
    // one song, and one announcer's line for it. It has no ship until the
    // server's settings arrive.
    if (CShip* pShip = GetPlayerShip()) pShip->PlayEngineSound();
}

bool CGame::HostNetworkGame() {
    if (!m_NetSocket.Init()) return false;
    g_Timer.Resume();
    m_pStateFunction = &CGame::HostState;
    StartLevel();
    if (CNetworkPilot* pPilot = PlayerPilot(*this)) pPilot->m_bLocal = 1;
    if (m_NetSocket.StartServer(GetNetPort()) != 0) {
        FatalError("Unable to create server");
        return false;
    }
    ResetNetworkGame();
    m_pLevel->m_s32State = LEVEL_STATE_RUNNING;
    CShip& ship = *GetPlayerShip();
    ship.m_strDisplayName = g_GameSettings.m_strPlayerName;
    ship.SetThrottle(ship.m_fTopSpeed * 0.5f);
    if (m_pHUD) {
        m_pHUD->SetMeterMaximums(ship.m_fWeaponEnergyMax, ship.m_fExtraEnergyMax, ship.m_fSpecialMax,
                                 ship.m_fHullMax);
        m_pHUD->UpdatePilotSlots();
        m_pHUD->ResetMeters();
    }
    return true;
}

bool CGame::JoinNetworkGame(const std::string& strAddress) {
    if (!m_NetSocket.Init()) return false;
    g_Timer.Resume();
    m_pStateFunction = &CGame::ClientState;
    if (m_NetSocket.ConnectToServer(strAddress, GetNetPort()) == 0) {
        m_bClientReady = 0;
        m_ClockSync.Reset();
        m_PolledKeys.Reset();
        return ResetNetworkGame();
    }
    m_NetSocket.Disconnect(false);
    m_pNetMatch->InfoLine("Unable to connect to server");
    EndNetworkGame();
    return false;
}

bool CGame::ResetNetworkGame() {
    m_u8PauseReasons = 0;
    g_s32NetPlayerCount = 0;
    m_u32LastSoundUpdate = 0;
    m_u32LastInputSendMs = 0;
    m_u32MenuPressesWaiting = 0;
    m_bMenuClickWaiting = 0;
    if (m_pHUD) {
        m_pHUD->LayoutForScreen();
        // The score list is filled from the ships the HUD knows of.
        m_pHUD->UpdatePilotSlots();
        m_pHUD->FillScoreList();
    }
    SetupPlayCursor();
    g_Music.PlayRandom();
    for (NetPlayerRecord& record : m_PlayerRecords) record = NetPlayerRecord{};
    m_bResendControls = 1;
    g_Timer.Resume();
    return true;
}

void CGame::EndNetworkGame() {
    g_Music.Stop();
    g_Console.Close();
    // A line not sent belongs to its match: the next one opens on an empty
    // line, and the key that opens it is not typed into this one.
    m_pNetMatch->CloseChat();
    if (m_pLevel) {
        if (CNetworkPilot* pPilot = PlayerPilot(*this)) pPilot->m_bLocal = 0;
        UnloadLevel();
    }
    if (m_NetSocket.m_bActive) {
        if (NetIsClient(m_NetSocket)) {
            m_NetSocket.Disconnect(true);
        } else {
            m_NetSocket.ShutdownAll();
        }
    }
    g_MenuSystem.ApplyCursor();
    for (NetPlayerRecord& record : m_PlayerRecords) record = NetPlayerRecord{};
    // Nobody is left in the session, and a client that entered its map is
    // out of it: the next session's settings find a client not yet ready.
    g_s32NetPlayerCount = 0;
    m_bClientReady = 0;
    m_NetSocket.Release();
    switch (g_GameSettings.m_s32GameMode) {
        case 5:
            g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_SERVER_DEATH_FREE_OVER, false);
            break;
        case 8:
            g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_SERVER_DEATH_TEAM_OVER, false);
            break;
        case 6:
        case 9:
            g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CLIENT_OVER, false);
            break;
        default:
            g_MenuSystem.GoBack(false);
            break;
    }
    g_Timer.Resume();
    m_pStateFunction = &CGame::MenuState;
    // Runs without a screen tell by this line, and by the lost connection's
    // line before it or not, how a network game ended.
    g_Log.Write("Network game over");
}

// Shared by both states: the match drawn for ship 0, with the viewed ship's
// position when debug information is on.
void CGame::DrawNetworkFrame() {
    // The help screen takes the frame's place (CGame::RunFrame).
    if (m_bHelpCoversMatch) return;
    BeginScene();
    if (m_pLevel) {
        m_pLevel->BeginDrawBlend(DrawBlend());
        m_pLevel->Render();
    }
    if (m_pHUD) m_pHUD->Draw(GetPlayerShip());
    if (m_pLevel) m_pLevel->EndDrawBlend();
    if (g_bShowFPS) DrawFPS();
    if (g_bShowDebugInfo && m_pLevel) {
        if (const CShip* pViewed = m_pLevel->GetShip(g_u8ViewedShip)) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "Pos: %0.3f, %0.3f, %0.3f", pViewed->m_VecPosition.x,
                          pViewed->m_VecPosition.y, pViewed->m_VecPosition.z);
            g_TextMaster.TextOut(buffer, DEBUG_POS_X, DEBUG_POS_Y, DEBUG_POS_COLOR, g_DefaultFont);
        }
    }
    g_TextMaster.Flush();
    g_MenuSystem.Render();
    DrawCursor();
    EndSceneAndPresent();
}

// The level's part of a network frame, after the caller's own steps: the
// camera behind the viewed ship, sound and the HUD.
void CGame::FollowNetworkMatch() {
    m_pLevel->BeginDrawBlend(DrawBlend());
    g_ChaseCamera.Follow(g_u8ViewedShip, m_pLevel->GetShip(g_u8ViewedShip)->m_WorldMatrix, m_fFrameSeconds);
    UpdateSound();
    if (m_pHUD) m_pHUD->Update(GetPlayerShip());
    m_pLevel->EndDrawBlend();
}

// What both states do first. The ships process their controls only in
// steps where input arrived or was sent: a message received in a frame that
// runs no step keeps the flag for the next step, which clears it.
void CGame::BeginNetworkFrame() {
    UpdateFrameTime();
    g_FullKeyboard.Update(m_fFrameSeconds);
    PollTextLine();
}

void CGame::EndNetworkFrame() {
    g_Console.Update(m_fFrameSeconds);
    g_FullKeyboard.EndFrame();
}

// The own controls go out on the level's steps, so the host's computer
// pilots and every ship fire on the same rhythm at any frame rate.
void CGame::HostLevelStep() {
    PollServerInput();
    m_pLevel->Update();
    m_pLevel->m_bStarted = 0;
}

void CGame::ClientLevelStep() {
    if (m_bClientReady) PollClientInput();
    m_pLevel->Update();
    CorrectNetworkShips();
    m_pLevel->m_bStarted = 0;
    if (CNetworkPilot* pPilot = PlayerPilot(*this)) HoldFreshPress(pPilot->m_u8Controls[GAME_ACTION_EXTRA]);
    HoldFreshPress(g_Input.m_u8Actions[GAME_ACTION_EXTRA]);
}

void CGame::HostState() {
    BeginNetworkFrame();
    if (!m_pLevel || !m_pLevel->m_bReady) PollServerInput();
    UpdateNetworkMenus();
    // The menus or a message may have ended the game: nothing may then
    // read the released socket or level.
    if (m_pStateFunction != &CGame::HostState) return;
    m_NetSocket.Poll(!m_pLevel || !m_pLevel->m_bDecided);
    if (m_pStateFunction != &CGame::HostState) return;
    const bool bLevelReady = m_pLevel && m_pLevel->m_bReady;
    // A ship brought back goes to the clients at once, so it comes back
    // there when and where it does here.
    bool bRespawned = false;
    if (bLevelReady) {
        const uint32_t u32RespawnsBefore = m_pLevel->m_u32Respawns;
        StepLevel(&CGame::HostLevelStep);
        bRespawned = m_pLevel && m_pLevel->m_u32Respawns != u32RespawnsBefore;
        FollowNetworkMatch();
    }
    if (!m_bNetMatchOver) {
        if (bLevelReady && m_pLevel->m_bDecided) {
            if (m_pHUD) m_pHUD->ShowMatchResult();
            SendMatchResult();
            m_bNetMatchOver = 1;
            if (const CPilot* pPilot = GetPlayerShip()->m_pPilot) {
                g_ChaseCamera.SetFixedSteering(pPilot->GetSteerX(), pPilot->GetSteerY());
            }
            g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_MATCH_OVER, true);
        }
        // A silent client is told it was dropped, the others that it left.
        m_NetSocket.DropSilentHosts();
        const uint32_t u32Now = g_Timer.GetElapsedMs();
        for (uint8_t u8Player = 1; u8Player < NET_PLAYER_SLOTS; ++u8Player) {
            const uint8_t u8Host = m_u8RemotePlayerMap[u8Player];
            if (u8Host == 0 || u8Host >= NET_MAX_HOSTS || !m_NetSocket.m_Slots[u8Host].m_bConnected) continue;
            NetHostSlot& slot = m_NetSocket.m_Slots[u8Host];
            if (!bRespawned && u32Now - slot.m_u32LastShipStateSendMs < NET_SNAPSHOT_INTERVAL_MS) continue;
            SendShipStates(u8Host);
            slot.m_u32LastShipStateSendMs = u32Now;
        }
    }
    DrawNetworkFrame();
    EndNetworkFrame();
}

// Each step every remote ship is measured against the host's last snapshot
// and takes its share of the correction, after its own flight, so the drawn
// blend of the step shows both as one move.
void CGame::CorrectNetworkShips() {
    const uint32_t u32StepMs = g_Timer.GetElapsedMs();
    for (uint8_t u8Slot = 0; u8Slot < NET_PLAYER_SLOTS; ++u8Slot) {
        NetPlayerRecord& record = m_PlayerRecords[u8Slot];
        CShip* pShip = m_pLevel->GetShip(u8Slot);
        if (!record.m_bPlaced || m_pLevel->m_ShipSlots[u8Slot].m_bFree || !pShip) continue;
        if (!pShip->IsActive()) {
            record.m_bInterpolating = record.m_bSnapshotWaiting = 0;
            continue;
        }
        NetFollowStep(record, *pShip, u32StepMs, m_fFrameSeconds);
        NetTrackAbilities(record, *pShip, u32StepMs);
    }
}

void CGame::ClientState() {
    BeginNetworkFrame();
    const bool bStepping = m_pLevel && m_pLevel->m_bReady && m_bClientReady;
    if (m_bClientReady) ReadClientInput();
    if (m_bClientReady && !bStepping) PollClientInput();
    UpdateNetworkMenus();
    if (m_pStateFunction != &CGame::ClientState) return;
    m_NetSocket.Poll(false);
    if (m_pStateFunction != &CGame::ClientState) return;
    if (m_pLevel && m_pLevel->m_bReady && m_bClientReady) {
        // A frame that cannot run all the steps it is behind leaves the
        // ships short of where they are: the next snapshot places them.
        if (static_cast<int64_t>(FightClockMs()) - static_cast<int64_t>(m_u32LevelClockMs) >
            static_cast<int64_t>(LEVEL_STEP_MS * LEVEL_STEPS_PER_FRAME_MAX)) {
            for (NetPlayerRecord& record : m_PlayerRecords) NetFollowStalled(record);
        }
        StepLevel(&CGame::ClientLevelStep);
        FollowNetworkMatch();
    }
    if (m_bNetMatchOver) {
        DrawNetworkFrame();
    } else {
        // Silence from the server ends the game ("Server timeout").
        m_NetSocket.DropSilentHosts();
        if (m_pStateFunction != &CGame::ClientState) return;
        const uint32_t u32Now = g_Timer.GetElapsedMs();
        if (u32Now - m_NetSocket.m_Slots[m_NetSocket.m_u8LocalId].m_u32LastReceiveMs >= NET_KEEP_ALIVE_MS) {
            m_PlayerRecords[0].m_fPingSeconds = g_Timer.GetElapsedSeconds();
            m_bResendControls = 1;
            SendKeepAlive();
            m_ClockSync.PingSent(g_Timer.GetSteadyMs());
            if (CNetworkPilot* pPilot = PlayerPilot(*this)) pPilot->AllowExtraSend(true);
        }
        // The host's clock is asked for on entering the map and whenever
        // no ping went out for a while (a client busy sending its controls
        // sends no keep-alive).
        if (m_bClientReady && m_ClockSync.IsPingDue(g_Timer.GetSteadyMs())) SendClockPing();
        if (m_bClientReady) DrawNetworkFrame();
    }
    EndNetworkFrame();
}
