/*
 * Builds the game's outgoing messages and sends them, a client's to the server, the server's to
 * one client or to all. The senders share the socket's one send buffer, so a message must be on
 * its way before the next is begun. Counts and masks known only after the ships or controls were
 * walked are left zero at first and filled in with SetAt. Lists of ships skip empty slots and go
 * in slot order. What a client sends through SendToHost or SendToAll also renews its keep-alive
 * time.
 */
#include <algorithm>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "Definitions/InputTables.h"
#include "Networking/NetAbilityFollow.h"
#include "Networking/NetHandlerParts.h"
#include "Networking/NetIds.h"
#include "Networking/NetMessageWriter.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

// Scores travel as bytes.
uint8_t ScoreByte(int32_t s32Value) { return static_cast<uint8_t>(std::clamp(s32Value, 0, 255)); }

// A control byte: the action, then down now and down before.
uint8_t ControlByte(uint32_t u32Action, uint8_t u8State) {
    // The state's bit 0x10 moves to bit 1 and 0x01 stays, so action 5 just pressed (0x10) becomes
    // 5 * 4 + 2 = 22. Six bits are left for the action, which must stay below 64.
    return static_cast<uint8_t>(u32Action << 2 | ((u8State & 0x10) ? 0x02 : 0) | (u8State & 0x01));
}

// A player-info message about the ship, with the name it shows.
void PutPlayerInfo(CNetMessageWriter& message, const CShip& ship, uint8_t u8IdByte) {
    message.PutU8(NET_MSG_PLAYER_INFO);
    message.PutU8(u8IdByte);
    message.PutU8(static_cast<uint8_t>(ship.m_s32CharacterId));
    message.PutU8(ship.m_u8Team);
    // The count is one more than the characters sent: a name of 5 gives 6. It is capped by the
    // same limit as the text below, so the two agree for a long name.
    message.PutU8(static_cast<uint8_t>(std::min(ship.m_strDisplayName.size(), NET_MAX_TEXT) + 1));
    message.PutText(ship.m_strDisplayName, NET_MAX_TEXT);
}

// What a client sends counts as its last send, by which it keeps the line
// alive; the own slot's receive time holds it.
void SendToHost(CGame& game, uint8_t u8HostId, const CNetMessageWriter& message) {
    CNetSocket& socket = game.m_NetSocket;
    socket.Send(u8HostId, message.Data(), message.Length());
    if (NetIsClient(socket)) socket.m_Slots[socket.m_u8LocalId].m_u32LastReceiveMs = CNetSocket::NowMs();
}

// A client to the server, the server to every client.
void SendToAll(CGame& game, const CNetMessageWriter& message) {
    CNetSocket& socket = game.m_NetSocket;
    // Leaving out slot 0 leaves out no client.
    socket.Broadcast(message.Data(), message.Length(), 0);
    if (NetIsClient(socket)) socket.m_Slots[socket.m_u8LocalId].m_u32LastReceiveMs = CNetSocket::NowMs();
}

}  // namespace

void CGame::SendKeepAlive() {
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    message.PutU8(NET_MSG_PING);
    message.PutU8(NetOwnIdByte(m_NetSocket));
    SendToHost(*this, 0, message);
}

// The same bytes as the keep-alive, but the moment of sending is noted, for the latency and for
// the clock sync. It goes straight to the socket, so it does not count as the client's last send.
void CGame::SendClockPing() {
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    message.PutU8(NET_MSG_PING);
    message.PutU8(NetOwnIdByte(m_NetSocket));
    m_NetSocket.Send(0, message.Data(), message.Length());
    m_PlayerRecords[0].m_fPingSeconds = g_Timer.GetElapsedSeconds();
    m_ClockSync.PingSent(g_Timer.GetSteadyMs());
}

void CGame::SendPlayerInfo(uint8_t u8Slot, uint8_t u8HostId) {
    const CShip* pShip = LevelGetShip(u8Slot);
    if (!pShip) return;
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    // A client speaks for itself by its own id byte; the server names the slot the ship flies in.
    PutPlayerInfo(message, *pShip, NetIsClient(m_NetSocket) ? NetOwnIdByte(m_NetSocket) : u8Slot);
    SendToHost(*this, u8HostId, message);
}

// The caller gives the id byte, and the host to leave out: a player who just joined is announced
// to the others but not to itself.
void BroadcastPlayerInfo(CGame& game, uint8_t u8Slot, uint8_t u8IdByte, uint8_t u8LeaveOut) {
    const CShip* pShip = LevelGetShip(u8Slot);
    if (!pShip) return;
    CNetMessageWriter message(game.m_NetSocket.m_u8SendBuffer);
    PutPlayerInfo(message, *pShip, u8IdByte);
    game.m_NetSocket.Broadcast(message.Data(), message.Length(), u8LeaveOut);
}

void CGame::SendAllPlayerInfo(uint8_t u8HostId) {
    for (uint8_t u8Slot = 0; u8Slot < NET_PLAYER_SLOTS; ++u8Slot) {
        if (LevelGetShip(u8Slot)) SendPlayerInfo(u8Slot, u8HostId);
    }
    // This goes to every client, not just the one given. Scores name no slots and rely on slot
    // order alone, so the ships are made known first.
    SendScores();
}

void CGame::SendGameSettings(uint8_t u8HostId) {
    const std::string strLevel = m_pNetMatch->GetLevelName();
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    message.PutU8(NET_MSG_GAME_SETTINGS);
    // Fills the type byte up to four, so the numbers that follow lie on their natural boundaries;
    // with the two zeros further down the level's name starts at byte 28.
    message.PutZeros(3);
    message.PutFloat(g_Timer.GetElapsedSeconds());
    message.PutU32(m_pNetMatch->GetLevelStartMs());
    message.PutU32(static_cast<uint32_t>(g_GameSettings.m_s32RoundLength));
    message.PutU32(static_cast<uint32_t>(g_GameSettings.m_s32RespawnTime));
    message.PutU16(static_cast<uint16_t>(g_GameSettings.m_s32Points));
    message.PutU8(static_cast<uint8_t>(g_GameSettings.m_s32GameMode));
    message.PutU8(static_cast<uint8_t>(g_GameSettings.m_s32KillLimit));
    message.PutU8(static_cast<uint8_t>(g_GameSettings.m_s32RespawnLimit));
    message.PutU8(static_cast<uint8_t>(std::min(strLevel.size(), NET_MAX_TEXT) + 1));
    message.PutZeros(2);
    message.PutText(strLevel, NET_MAX_TEXT);
    SendToHost(*this, u8HostId, message);
    // Only after the settings were sent, since these messages are built in the same buffer.
    SendAllPlayerInfo(u8HostId);
}

void CGame::SendMatchResult() {
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    message.PutU8(NET_MSG_MATCH_RESULT);
    message.PutU8(0);
    message.PutU8(m_pNetMatch->GetWinner());
    message.PutU8(0);
    uint8_t u8Count = 0;
    for (uint8_t u8Slot = 0; u8Slot < NET_PLAYER_SLOTS; ++u8Slot) {
        if (!LevelGetShip(u8Slot)) continue;
        message.PutU8(m_pNetMatch->GetSlotValue(u8Slot));
        ++u8Count;
    }
    // The number of values, not of slots: with ships in slots 0 and 3 it is 2, and the values are
    // those two in that order.
    message.SetAt(3, u8Count);
    SendToAll(*this, message);
    m_NetSocket.m_Slots[0].m_u32LastShipStateSendMs = CNetSocket::NowMs();
}

// The server skips the id byte and the flag when it reads this, taking the sender from the
// connection, and relays the line to the other clients.
void CGame::SendChat(const std::string& strText, uint8_t u8Flag) {
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    message.PutU8(NET_MSG_CHAT);
    message.PutU8(NetOwnIdByte(m_NetSocket));
    message.PutU8(u8Flag);
    message.PutU8(static_cast<uint8_t>(std::min(strText.size(), NET_MAX_TEXT) + 1));
    message.PutText(strText, NET_MAX_TEXT);
    SendToAll(*this, message);
}

// Sends only what changed and returns the message's length, or 0 when nothing was sent. Target
// keys are acted on here, so the call can change the ship's target and the caller's control bytes.
long CGame::SendControls(CPilot& pilot, uint8_t u8HostId, uint8_t* pu8Controls, bool bBroadcast) {
    const bool bClient = NetIsClient(m_NetSocket);
    CShip* pShip = pilot.GetShip();
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    // Room for type, id and the flags with the count, which are known only at the end.
    message.PutZeros(3);
    uint8_t u8Flags = 0;
    // Each axis travels only when it differs from the value last sent; its flag tells the reader
    // which floats are there.
    if (pilot.GetSentSteerX() != pilot.GetPendingSteerX()) {
        message.PutFloat(pilot.GetPendingSteerX());
        u8Flags |= 0x80;
    }
    if (pilot.GetSentSteerY() != pilot.GetPendingSteerY()) {
        message.PutFloat(pilot.GetPendingSteerY());
        u8Flags |= 0x40;
    }
    uint8_t u8Count = 0;
    for (uint32_t u32Action = 0; u32Action <= GAME_ACTION_TARGET_SELECTED; ++u32Action) {
        if (!pilot.IsControlChanged(u32Action)) continue;
        if (!IsTargetAction(u32Action)) {
            message.PutU8(ControlByte(u32Action, pu8Controls[u32Action]));
            ++u8Count;
            continue;
        }
        // Only a fresh press picks a target (0x10 set, 0x01 clear). Holding or releasing the key
        // sends nothing, nor does a pilot without a ship.
        if ((pu8Controls[u32Action] & 0x11) != 0x10 || !pShip) continue;
        if (u32Action == GAME_ACTION_TARGET_NEXT) pShip->TargetNext();
        if (u32Action == GAME_ACTION_TARGET_PREV) pShip->TargetPrevious();
        if (u32Action == GAME_ACTION_TARGET_SELECTED) pShip->TargetAimed();
        // The press is used up: the caller's array shows the key as up from here on.
        pu8Controls[u32Action] = 0;
        const CShip* pTarget = LevelGetShip(pShip->m_u8TargetSlot);
        message.PutU8(NET_TARGET_PAIR_BYTE);
        // The chosen target is sent, not the key, so the other side need not repeat the choice. A
        // client translates its local slot to the network id; the server's slots are those ids
        // already. 255 means no target.
        message.PutU8(!pTarget ? 255 : bClient ? pTarget->m_u8NetworkId : pShip->m_u8TargetSlot);
        // The count is of bytes, and a target takes two.
        u8Count += 2;
    }
    if (u8Flags == 0 && u8Count == 0) return 0;
    message.SetAt(0, NET_MSG_SHIP_INPUT);
    message.SetAt(1, bClient ? m_NetSocket.m_u8PlayerId : (pShip ? pShip->m_u8SlotIndex : 0));
    // The count shares its byte with the two flags and must stay below 64. Steer X with two keys
    // gives 0x80 | 2 = 0x82, in a message of 3 + 4 + 2 = 9 bytes.
    message.SetAt(2, static_cast<uint8_t>(u8Flags | u8Count));
    if (bBroadcast) {
        SendToAll(*this, message);
    } else {
        SendToHost(*this, u8HostId, message);
    }
    return static_cast<long>(message.Length());
}

void CGame::SendShipStates(uint8_t u8HostId) {
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    message.PutU8(NET_MSG_SHIP_STATES);
    message.PutU8(u8HostId);
    message.PutU8(0);
    uint8_t u8Mask = 0;
    for (uint8_t u8Slot = 0; u8Slot < NET_PLAYER_SLOTS; ++u8Slot) {
        const CShip* pShip = LevelGetShip(u8Slot);
        if (!pShip) continue;
        // One bit a slot, so ships in slots 0 and 2 give 1 | 4 = 5. The records carry no slot of
        // their own; the mask alone tells whose they are. A ship takes 12 floats, two bytes and
        // the 16-bit clock, 52 bytes in all.
        u8Mask |= static_cast<uint8_t>(1u << u8Slot);
        const plat::Quat q = plat::QuatRotationMatrix(pShip->m_WorldMatrix);
        for (float f : {pShip->m_VecPosition.x, pShip->m_VecPosition.y, pShip->m_VecPosition.z, q.x, q.y, q.z, q.w,
                        pShip->m_fCurSpeed, pShip->m_fThrottle, pShip->m_fHull, pShip->m_Shield.m_fEnergy,
                        pShip->m_fEmpLevel}) {
            message.PutFloat(f);
        }
        // Only the low byte of the status travels, with the ability bits laid over it.
        message.PutU8(static_cast<uint8_t>(pShip->m_u16Status | NetAbilityStatusBits(*pShip)));
        message.PutU8(pShip->m_u8TargetSlot);
        // The clock of the steps the ships stand at, so a client can tell
        // how old the snapshot is when it reads it.
        message.PutU16(static_cast<uint16_t>(m_u32LevelClockMs));
    }
    message.SetAt(2, u8Mask);
    SendToHost(*this, u8HostId, message);
}

void CGame::SendScores() {
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    message.PutU8(NET_MSG_SCORES);
    message.PutU8(0);
    message.PutU8(0);
    uint8_t u8Count = 0;
    for (uint8_t u8Slot = 0; u8Slot < NET_PLAYER_SLOTS; ++u8Slot) {
        const CShip* pShip = LevelGetShip(u8Slot);
        if (!pShip) continue;
        // Clamped to a byte: 300 kills are sent as 255, a score below zero as 0.
        message.PutU8(ScoreByte(pShip->m_s32Kills));
        message.PutU8(ScoreByte(pShip->m_s32Deaths));
        ++u8Count;
    }
    message.SetAt(2, u8Count);
    SendToAll(*this, message);
}

void CGame::SendKillEvent(uint8_t u8Killer, uint8_t u8Victim, int32_t s32WeaponId, const plat::Vec3& deathVector) {
    if (!m_pNetMatch->HasLevel()) return;
    const CShip* pKiller = LevelGetShip(u8Killer);
    const CShip* pVictim = LevelGetShip(u8Victim);
    CNetMessageWriter message(m_NetSocket.m_u8SendBuffer);
    message.PutU8(NET_MSG_KILL);
    message.PutU8(u8Victim & 0x0F);
    message.PutU8(u8Killer);
    message.PutU8(static_cast<uint8_t>(s32WeaponId));
    // The totals as they stand at the call, so the kill must be counted before it. A slot without
    // a ship, as a killer may be, gives 0.
    message.PutU8(pKiller ? ScoreByte(pKiller->m_s32Kills) : 0);
    message.PutU8(pVictim ? ScoreByte(pVictim->m_s32Deaths) : 0);
    // Brings the six bytes so far to eight, where the vector's floats begin.
    message.PutZeros(2);
    message.PutFloat(deathVector.x);
    message.PutFloat(deathVector.y);
    message.PutFloat(deathVector.z);
    SendToAll(*this, message);
}
