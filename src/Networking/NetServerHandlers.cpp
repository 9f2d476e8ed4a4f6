#include <string>

#include "Application/Game.h"
#include "Core/Timer.h"
#include "Networking/NetHandlerParts.h"
#include "Networking/NetIds.h"
#include "Networking/NetMessageReader.h"
#include "Networking/NetMessageWriter.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

bool ServerPlayerInfo(CGame& game, uint8_t u8HostId, CNetMessageReader& in) {
    in.Skip(1);
    // One player per connection.
    if (!in.Require(PlayerOfHost(game, u8HostId) == NET_NO_ID)) return false;
    PlayerInfo info;
    ReadPlayerInfo(in, info);
    if (in.IsBad()) return false;
    uint8_t u8Slot = NET_NO_ID;
    if (!AddPlayerShip(game, info, u8Slot)) {
        // Nothing to fly: the client is told it is disconnected and its
        // connection closed; the match goes on for everyone else.
        game.m_NetSocket.CloseHost(u8HostId, true);
        return true;
    }
    // A name another player shows already was numbered: the others and the
    // lines learn the player by that.
    if (const CShip* pShip = LevelGetShip(u8Slot)) info.strName = pShip->m_strDisplayName;
    SendTwoBytes(game, u8HostId, NET_MSG_ASSIGN_PLAYER_ID, u8Slot);
    BroadcastPlayerInfo(game, u8Slot, NetIdByte(u8HostId, u8Slot), u8HostId);
    game.m_NetSocket.m_Slots[u8HostId].m_u8ShipSlot = u8Slot;
    game.m_u8RemotePlayerMap[u8Slot] = u8HostId;
    WelcomePlayer(game, u8Slot, u8Slot, info);
    return true;
}

bool ServerShipInput(CGame& game, uint8_t u8HostId, CNetMessageReader& in) {
    in.Skip(1);
    ShipInput input;
    ReadShipInput(in, input);
    if (in.IsBad()) return false;
    const uint8_t u8Slot = PlayerOfHost(game, u8HostId);
    CShip* pShip = LevelGetShip(u8Slot);
    CNetworkPilot* pPilot = InputPilotOf(pShip);
    if (!pPilot) return true;
    // Back to every client, the sender too: its echo lets it send again.
    Relay(game, in, u8Slot, 0);
    game.m_NetSocket.m_Slots[u8HostId].m_fLastInputSeconds = g_Timer.GetElapsedSeconds();
    ApplyShipInput(game, *pShip, *pPilot, input, false);
    return true;
}

}  // namespace

// The sender is its socket slot, never an id byte.
bool HandleServerMessage(CGame& game, uint8_t u8HostId, CNetMessageReader& in) {
    const uint8_t u8Type = in.ReadU8();
    const uint8_t u8Player = PlayerOfHost(game, u8HostId);
    NetPlayerRecord* pRecord = u8Player < NET_PLAYER_SLOTS ? &game.m_PlayerRecords[u8Player] : nullptr;
    const uint8_t u8IdByte = NetIdByte(u8HostId, u8Player);
    switch (u8Type) {
    case NET_MSG_ASSIGN_PLAYER_ID:
        game.m_pNetMatch->InfoLine("Somebody tried to set the server player ID remotely");
        return false;
    case NET_MSG_PING:
        SendTwoBytes(game, u8HostId, NET_MSG_PONG, u8IdByte);
        if (pRecord) pRecord->m_fPingSeconds = g_Timer.GetElapsedSeconds();
        return true;
    case NET_MSG_PONG: {
        const float fNow = g_Timer.GetElapsedSeconds();
        if (pRecord) {
            pRecord->m_fLatency = (fNow - pRecord->m_fPingSeconds) * 0.5f;
            // The score list shows the new ping.
            game.m_pNetMatch->RefillScoreList();
        }
        uint8_t* pBuffer = game.m_NetSocket.m_u8SendBuffer;
        CNetMessageWriter sync(pBuffer);
        sync.PutU8(NET_MSG_TIME_SYNC);
        sync.PutU8(u8IdByte);
        sync.PutZeros(2);
        // The host's clock as read now, after the client's echo left: the
        // client puts its clock by it (CNetClockSync).
        sync.PutFloat(fNow);
        game.m_NetSocket.Send(u8HostId, sync.Data(), sync.Length());
        return true;
    }
    case NET_MSG_DISCONNECT:
        game.m_pNetMatch->InfoLine("Client initiated a disconnect");
        if (pRecord) {
            Relay(game, in, u8IdByte, u8HostId);
            *pRecord = NetPlayerRecord{};
            game.RemoveNetworkPlayer(u8Player);
        }
        game.m_NetSocket.CloseHost(u8HostId, false);
        return true;
    case NET_MSG_PLAYER_INFO:
        return ServerPlayerInfo(game, u8HostId, in);
    case NET_MSG_CLIENT_READY:
        if (pRecord) pRecord->m_bReady = 1;
        return true;
    case NET_MSG_CHAT: {
        in.Skip(2);
        const std::string strText = ReadCountedText(in);
        if (in.IsBad()) return false;
        const CShip* pShip = LevelGetShip(u8Player);
        if (!pShip) return true;
        Relay(game, in, u8IdByte, u8HostId);
        game.m_pNetMatch->CharacterLine(pShip->m_s32CharacterId, pShip->m_strDisplayName, strText);
        return true;
    }
    case NET_MSG_SHIP_INPUT:
        return ServerShipInput(game, u8HostId, in);
    default:
        // What only a server sends.
        return false;
    }
}
