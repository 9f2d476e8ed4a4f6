#include "Application/Console.h"
#include "Application/Game.h"
#include "Core/Timer.h"
#include "Definitions/InputTables.h"
#include "Display/Cursor.h"
#include "Input/Input.h"
#include "Networking/NetIds.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

// Controls go out at most this often.
constexpr uint32_t NET_INPUT_INTERVAL_MS = 21;

bool IsFreshPress(uint8_t u8State) { return (u8State & 0x11) == 0x10; }

// A fresh press becomes a held one, so it acts only once.
void HoldIfFresh(uint8_t& u8State) {
    if (IsFreshPress(u8State)) u8State = 0x11;
}

CNetworkPilot* OwnPilot() {
    CShip* pOwn = LevelGetShip(0);
    return pOwn ? AsNetworkPilot(pOwn->m_pPilot) : nullptr;
}

bool TextLineHasTheKeys(CGame& game) { return game.m_pNetMatch->IsChatOpen() || g_Console.m_bOpen; }

// At most every 21 ms of the game clock, never while paused.
bool PollIsDue(CGame& game) {
    HoldIfFresh(g_Input.m_u8Actions[GAME_ACTION_MENU_SHOW]);
    if (game.IsPaused()) return false;
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    if (u32Now - game.m_u32LastInputSendMs < NET_INPUT_INTERVAL_MS) return false;
    game.m_u32LastInputSendMs = u32Now;
    return true;
}

// What both ends do before their controls, on the level's steps: false when
// this step sends nothing (paused, too soon, or a text line has the keys,
// which the frames read for it).
bool BeginInputPoll(CGame& game) { return !TextLineHasTheKeys(game) && PollIsDue(game); }

}  // namespace

// The chat line or the console has the keyboard: the keys move on for it,
// frame by frame as typing needs, while the action bytes the own ship reads
// keep their values, so nothing typed flies the ship, opens the chat line or
// reaches the peers. A press kept from before acts once, not in every frame.
void CGame::PollTextLine() {
    if (!TextLineHasTheKeys(*this) || !PollIsDue(*this)) return;
    g_Input.UpdateDevices();
    for (uint8_t& u8State : g_Input.m_u8Actions) HoldIfFresh(u8State);
    if (m_pNetMatch->IsChatOpen()) UpdateChatInput();
}

namespace {

void SteerByCursor(CNetworkPilot& pilot) {
    g_Cursor.Update();
    pilot.m_fPendingSteerX = g_Cursor.m_fX;
    pilot.m_fPendingSteerY = g_Cursor.m_fY;
}

void HandleChatAndScoreKeys(CGame& game) {
    if (IsFreshPress(g_Input.m_u8Actions[GAME_ACTION_MESSAGE_BROADCAST])) game.m_pNetMatch->OpenChat();
    if (IsFreshPress(g_Input.m_u8Actions[GAME_ACTION_SCORES_SHOW])) game.m_pNetMatch->ToggleScoreList();
}

}  // namespace

void CGame::PollServerInput() {
    if (!BeginInputPoll(*this)) return;
    CNetworkPilot* pPilot = OwnPilot();
    if (!pPilot) return;
    m_pNetMatch->SetLevelStarted();
    g_Input.Update();
    // The pilot answers with the input's bytes; its own copy holds what was
    // last reported.
    for (uint32_t u32Action = 0; u32Action <= GAME_ACTION_TARGET_SELECTED; ++u32Action) {
        if (g_Input.m_u8Actions[u32Action] == pPilot->m_u8Controls[u32Action]) continue;
        pPilot->m_u8Changed[u32Action] = 1;
        pPilot->m_u8Controls[u32Action] = g_Input.m_u8Actions[u32Action];
    }
    SteerByCursor(*pPilot);
    SendControls(*pPilot, 0, g_Input.m_u8Actions, true);
    pPilot->MarkSent();
    HandleChatAndScoreKeys(*this);
}

// Changes count against what the server last echoed of this client's own
// input, and a new batch goes out only after an echo (or a keep-alive).
void CGame::PollClientInput() {
    if (m_NetSocket.m_u8PlayerId >= NET_PLAYER_SLOTS) {
        g_Input.Update();
        g_Cursor.Update();
        return;
    }
    if (!BeginInputPoll(*this)) return;
    CNetworkPilot* pPilot = OwnPilot();
    if (!pPilot) return;
    if (m_bResendControls) {
        m_pNetMatch->SetLevelStarted();
        g_Input.Update();
        bool bChanged = false;
        for (uint32_t u32Action = 0; u32Action <= GAME_ACTION_TARGET_SELECTED; ++u32Action) {
            if (g_Input.m_u8Actions[u32Action] == pPilot->m_u8Controls[u32Action]) continue;
            if (u32Action == GAME_ACTION_EXTRA && !pPilot->MaySendExtra()) continue;
            pPilot->m_u8Changed[u32Action] = 1;
            pPilot->m_u8ExtraSendAllowed[u32Action] = 0;
            bChanged = true;
        }
        if (bChanged) m_bResendControls = 0;
        SteerByCursor(*pPilot);
    }
    SendControls(*pPilot, 0, g_Input.m_u8Actions, false);
    pPilot->MarkSent();
    HandleChatAndScoreKeys(*this);
}

void CGame::UpdateChatInput() {
    std::string strText;
    const int32_t s32Result = m_pNetMatch->UpdateChat(strText);
    if (s32Result == 1) {
        if (m_NetSocket.m_bActive) SendChat(strText, 0);
        if (const CShip* pOwn = LevelGetShip(0)) {
            m_pNetMatch->CharacterLine(pOwn->m_s32CharacterId, pOwn->m_strDisplayName, strText);
        }
    }
    if (s32Result == 1 || s32Result == 2) m_pNetMatch->CloseChat();
}
