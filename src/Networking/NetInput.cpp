#include <algorithm>
#include <iterator>

#include "Application/Console.h"
#include "Application/Game.h"
#include "Core/Timer.h"
#include "Definitions/InputTables.h"
#include "Display/Cursor.h"
#include "Input/Input.h"
#include "MenuSystem/MenuSystem.h"
#include "Networking/NetHandlerParts.h"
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

// At most every 21 ms of the game clock.
bool PollIsDue(CGame& game) {
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    if (u32Now - game.m_u32LastInputSendMs < NET_INPUT_INTERVAL_MS) return false;
    game.m_u32LastInputSendMs = u32Now;
    return true;
}

// What both ends do before their controls, on the level's steps: false when
// this step sends nothing (paused, too soon, or a text line has the keys,
// which the frames read, and report the controls, for it).
bool BeginInputPoll(CGame& game) { return !game.IsPaused() && !TextLineHasTheKeys(game) && PollIsDue(game); }

// Paused, the player reads no keys: every action reads as let go, until
// the pause ends and the next poll reads the keys again.
void LetGoOfEveryKey() {
    for (uint8_t& u8State : g_Input.m_u8Actions) u8State = 0;
}

// The keys and the cursor, on a poll. A second poll in one frame would read
// a press as held before the menus, which look once a frame, saw it fresh:
// every fresh press is kept for them, keys and clicks alike.
void ReadInput(CGame& game) {
    g_Input.Update();
    for (uint32_t u32Action = 0; u32Action < GAME_ACTION_COUNT; ++u32Action) {
        if (IsFreshPress(g_Input.m_u8Actions[u32Action])) game.m_u32MenuPressesWaiting |= 1u << u32Action;
    }
    if (IsFreshPress(g_Input.m_Mouse.m_u8History[0])) game.m_bMenuClickWaiting = 1;
    g_Cursor.Update();
}

// The own ship's steering to send: the computer's, or the cursor's as the
// last update of the cursor left it.
void TakeLocalSteering(CNetworkPilot& pilot) {
    pilot.m_fPendingSteerX = pilot.LocalSteerX();
    pilot.m_fPendingSteerY = pilot.LocalSteerY();
}

// The host tells every client what changed; the changes become the state
// last reported.
void ReportServerControls(CGame& game, CNetworkPilot& pilot) {
    uint8_t* pControls = pilot.LocalControls();
    for (uint32_t u32Action = 0; u32Action <= GAME_ACTION_TARGET_SELECTED; ++u32Action) {
        if (pControls[u32Action] == pilot.m_u8Controls[u32Action]) continue;
        pilot.m_u8Changed[u32Action] = 1;
        pilot.m_u8Controls[u32Action] = pControls[u32Action];
    }
    TakeLocalSteering(pilot);
    game.SendControls(pilot, 0, pControls, true);
    pilot.MarkSent();
}

// A client's changes count against what the server last echoed of its own
// input, and a new batch goes out only after an echo (or a keep-alive).
void ReportClientControls(CGame& game, CNetworkPilot& pilot, uint8_t* pControls) {
    if (game.m_bResendControls) {
        bool bChanged = false;
        for (uint32_t u32Action = 0; u32Action <= GAME_ACTION_TARGET_SELECTED; ++u32Action) {
            if (pControls[u32Action] == pilot.m_u8Controls[u32Action]) continue;
            if (u32Action == GAME_ACTION_EXTRA && !pilot.MaySendExtra()) continue;
            // A target key held or let go is no change the host echoes.
            if (IsTargetAction(u32Action) && !IsFreshPress(pControls[u32Action])) continue;
            pilot.m_u8Changed[u32Action] = 1;
            pilot.m_u8ExtraSendAllowed[u32Action] = 0;
            bChanged = true;
        }
        if (bChanged) game.m_bResendControls = 0;
        TakeLocalSteering(pilot);
    }
    game.SendControls(pilot, 0, pControls, false);
    pilot.MarkSent();
}

bool HasPlayerId(const CGame& game) { return game.m_NetSocket.m_u8PlayerId < NET_PLAYER_SLOTS; }

void HandleChatAndScoreKeys(CGame& game) {
    if (IsFreshPress(g_Input.m_u8Actions[GAME_ACTION_MESSAGE_BROADCAST])) game.m_pNetMatch->OpenChat();
    if (IsFreshPress(g_Input.m_u8Actions[GAME_ACTION_SCORES_SHOW])) game.m_pNetMatch->ToggleScoreList();
}

}  // namespace

// The chat line or the console has the keyboard: the keys move on for it,
// frame by frame as typing needs, while the action bytes the own ship reads
// keep their values, so nothing typed flies the ship, opens the chat line or
// reaches the peers. A press kept from before acts once, not in every frame.
// The own ship's controls are still reported: a computer at them flies on
// while the player types.
void CGame::PollTextLine() {
    // Paused, nothing is typed; the input polls report the controls.
    if (IsPaused() || !TextLineHasTheKeys(*this) || !PollIsDue(*this)) return;
    g_Input.UpdateDevices();
    for (uint8_t& u8State : g_Input.m_u8Actions) HoldIfFresh(u8State);
    if (m_pNetMatch->IsChatOpen()) UpdateChatInput();
    CNetworkPilot* pPilot = OwnPilot();
    if (!pPilot) return;
    if (!NetIsClient(m_NetSocket)) {
        ReportServerControls(*this, *pPilot);
    } else if (m_bClientReady && HasPlayerId(*this)) {
        ReportClientControls(*this, *pPilot, pPilot->LocalControls());
    }
}

// Paused in a LAN match (the help screen, the window in the background, the
// Pause key), the match goes on for the peers and so do the polls, on their
// rhythm: each sets the level's started flag, by which every ship acts on
// its controls, the computers' too. Only the own ship takes no keys: the
// keyboard, the mouse and the chat line are not read, every key reads as
// let go and the steering holds, and what changed is reported as ever (a
// computer at the controls flies on).
void CGame::PollServerInput() {
    if (IsPaused()) {
        CNetworkPilot* pPilot = OwnPilot();
        if (!pPilot || !PollIsDue(*this)) return;
        m_pNetMatch->SetLevelStarted();
        LetGoOfEveryKey();
        ReportServerControls(*this, *pPilot);
        return;
    }
    if (!BeginInputPoll(*this)) return;
    CNetworkPilot* pPilot = OwnPilot();
    if (!pPilot) return;
    m_pNetMatch->SetLevelStarted();
    ReadInput(*this);
    ReportServerControls(*this, *pPilot);
    HandleChatAndScoreKeys(*this);
}

// A client reads the keys and the mouse in every frame, so its cursor, and
// with it the own ship's steering, follows the hand between the host's
// echoes; what it reports of them waits for the echo (PollClientInput).
// Paused, or with a text line at the keys, the polls have them.
void CGame::ReadClientInput() {
    if (IsPaused() || TextLineHasTheKeys(*this)) return;
    ReadInput(*this);
    m_PolledKeys.FrameRead(g_Input.m_u8Actions);
    // A target is chosen as its choice is sent (CGame::SendControls), once:
    // held at once, the press makes the own ship's controls choose none.
    for (uint32_t u32Action = 0; u32Action <= GAME_ACTION_TARGET_SELECTED; ++u32Action) {
        if (IsTargetAction(u32Action)) HoldIfFresh(g_Input.m_u8Actions[u32Action]);
    }
    if (HasPlayerId(*this) && OwnPilot()) HandleChatAndScoreKeys(*this);
}

// One batch of changes per echo, carrying the keys (CNetPolledKeys) and the
// cursor as the last frame read them.
void CGame::PollClientInput() {
    if (IsPaused()) {
        // As on the host (PollServerInput), within the client's own rule of
        // one batch of changes per echo.
        CNetworkPilot* pPilot = OwnPilot();
        if (!HasPlayerId(*this) || !pPilot || !PollIsDue(*this)) return;
        if (m_bResendControls) {
            m_pNetMatch->SetLevelStarted();
            LetGoOfEveryKey();
        }
        ReportClientControls(*this, *pPilot, pPilot->LocalControls());
        return;
    }
    if (!HasPlayerId(*this) || !BeginInputPoll(*this)) return;
    CNetworkPilot* pPilot = OwnPilot();
    if (!pPilot || !m_bResendControls) return;
    m_pNetMatch->SetLevelStarted();
    uint8_t* pControls = pPilot->LocalControls();
    // A computer at the controls reports its own, fresh at every think.
    if (pControls != g_Input.m_u8Actions) {
        ReportClientControls(*this, *pPilot, pControls);
        return;
    }
    uint8_t u8Polled[GAME_ACTION_COUNT];
    m_PolledKeys.Poll(g_Input.m_u8Actions, u8Polled);
    ReportClientControls(*this, *pPilot, u8Polled);
}

// The polls run on the level's steps, which a frame may hold none or
// several of; the menus run once a frame. A press any poll read reaches the
// menus fresh once, and only once, at any frame rate.
void CGame::UpdateNetworkMenus() {
    // The help screen covers the menus: they wait for it, as they do in a
    // match that the help screen stops.
    if (m_bHelpCoversMatch) return;
    // The menus see each kept press fresh; the game's own bytes are put
    // back as the polls left them, the menu key's held as ever.
    uint8_t u8Actions[GAME_ACTION_COUNT];
    std::copy(std::begin(g_Input.m_u8Actions), std::end(g_Input.m_u8Actions), u8Actions);
    uint8_t& u8Click = g_Input.m_Mouse.m_u8History[0];
    const uint8_t u8ClickRead = u8Click;
    for (uint32_t u32Action = 0; u32Action < GAME_ACTION_COUNT; ++u32Action) {
        if (m_u32MenuPressesWaiting & (1u << u32Action)) g_Input.m_u8Actions[u32Action] = 0x10;
    }
    if (m_bMenuClickWaiting) u8Click = 0x10;
    g_MenuSystem.Update();
    for (uint32_t u32Action = 0; u32Action < GAME_ACTION_COUNT; ++u32Action) {
        if (m_u32MenuPressesWaiting & (1u << u32Action)) g_Input.m_u8Actions[u32Action] = u8Actions[u32Action];
    }
    if (m_bMenuClickWaiting) u8Click = u8ClickRead;
    m_u32MenuPressesWaiting = 0;
    m_bMenuClickWaiting = 0;
    HoldIfFresh(g_Input.m_u8Actions[GAME_ACTION_MENU_SHOW]);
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
