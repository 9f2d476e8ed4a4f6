#include <string>

#include "Application/Emcee.h"
#include "Application/Game.h"
#include "Definitions/MenuTables.h"
#include "Input/Input.h"
#include "Networking/NetHandlerParts.h"
#include "Networking/NetIds.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/LevelLookups.h"
#include "Ships/NetworkDeaths.h"
#include "Ships/Ship.h"

int32_t g_s32NetPlayerCount = 0;

bool IsNetworkClient() { return NetIsClient(g_Game.m_NetSocket); }

bool IsNetworkHost() { return NetIsServer(g_Game.m_NetSocket); }

void SendKillEvent(uint8_t u8Attacker, uint8_t u8Victim, int32_t s32WeaponId, const plat::Vec3& deathVector) {
    g_Game.SendKillEvent(u8Attacker, u8Victim, s32WeaponId, deathVector);
}

float NetSlotLatency(uint8_t u8Slot) {
    return u8Slot < NET_PLAYER_SLOTS ? g_Game.m_PlayerRecords[u8Slot].m_fLatency : 0.0f;
}

void CGame::ClearPlayerIdMap() {
    for (uint8_t& u8Entry : m_u8RemotePlayerMap) u8Entry = NET_NO_ID;
}

void CGame::RemoveNetworkPlayer(uint8_t u8Slot) {
    const CShip* pShip = LevelGetShip(u8Slot);
    if (!pShip) return;
    m_pNetMatch->CharacterLine(pShip->m_s32CharacterId, pShip->m_strDisplayName,
                               pShip->m_strDisplayName + " has left the game (Remote PlayerID " +
                                   std::to_string(u8Slot) + ")");
    // A client knows the player by the server's id, the server by the slot.
    const uint8_t u8Entry = NetIsClient(m_NetSocket) ? pShip->m_u8NetworkId : u8Slot;
    // A decided match keeps the ship of one who leaves: the result on the
    // end screens still has every pilot's row and team totals as decided.
    if (!m_bNetMatchOver) m_pNetMatch->RemoveShip(u8Slot);
    m_PlayerRecords[u8Slot] = NetPlayerRecord{};
    if (u8Entry < NET_PLAYER_SLOTS) m_u8RemotePlayerMap[u8Entry] = NET_NO_ID;
    if (!m_bNetMatchOver) {
        m_pNetMatch->ClearPilotSlot(u8Slot);
        m_pNetMatch->RefillScoreList();
    }
    --g_s32NetPlayerCount;
}

void CGame::DisconnectFromServer(bool bNotify) {
    m_NetSocket.Disconnect(bNotify);
    // Once the match result is in, the server going away (its notice or its
    // closed connection, whichever this copy reads first) is the match's
    // own end: the end screen with the result, not a lost connection.
    if (m_bNetMatchOver) {
        m_pNetMatch->EndNetworkGame();
        return;
    }
    m_pNetMatch->InfoLine("Disconnected from server");
    m_pNetMatch->EndNetworkGame();
    // The end of the game has just started its fade to the end menu; a
    // faded request would be dropped during it, while one at once only
    // changes the menu that fade reveals. So the lost connection's screen
    // takes the end menu's place behind the same fade.
    m_pNetMatch->ShowSpecialMenu(SPECIAL_MENU_NETWORK_DISCONNECT, m_pNetMatch->IsMenuFading());
}

void CGame::ApplyKillEvent(uint8_t u8Killer, uint8_t u8Victim, int32_t s32WeaponId, uint8_t u8Kills,
                           uint8_t u8Deaths) {
    CShip* pVictim = LevelGetShip(u8Victim);
    if (!pVictim) return;
    pVictim->Explode();
    m_PlayerRecords[u8Victim].m_bInterpolating = 0;
    g_Emcee.AnnounceEvent(u8Killer, u8Victim, s32WeaponId);
    CShip* pKiller = LevelGetShip(u8Killer);
    if (pKiller && pKiller != pVictim) g_Emcee.SayKillLine(u8Killer);
    if (CNetworkPilot* pPilot = AsNetworkPilot(pVictim->m_pPilot)) {
        pPilot->ClearControls();
        pPilot->AllowExtraSend(true);
        pPilot->MarkSent();
    }
    g_Input.m_u8Actions[GAME_ACTION_EXTRA] = 0;
    if (pKiller) pKiller->m_s32Kills = u8Kills;
    pVictim->m_s32Deaths = u8Deaths;
    m_pNetMatch->RefillScoreList();
}

bool CGameNetProtocol::HandleMessage(uint8_t u8HostId, CNetMessageReader& message) {
    return m_Game.HandleNetMessages(u8HostId, message);
}

void CGameNetProtocol::ClientAccepted(uint8_t u8HostId) { m_Game.SendGameSettings(u8HostId); }

void CGameNetProtocol::HostLost(uint8_t u8HostId, NetHostLoss loss) {
    const bool bStillTalking = loss == NetHostLoss::Silent || loss == NetHostLoss::BadMessage;
    if (NetIsClient(m_Game.m_NetSocket)) {
        if (loss == NetHostLoss::Silent) m_Game.m_pNetMatch->InfoLine("Server timeout");
        m_Game.DisconnectFromServer(bStillTalking);
        return;
    }
    if (loss == NetHostLoss::Silent) m_Game.m_pNetMatch->InfoLine("Client timeout");
    // The others learn that the player left; the transport closes the host.
    const uint8_t u8Slot = PlayerOfHost(m_Game, u8HostId);
    if (u8Slot >= NET_PLAYER_SLOTS) return;
    const uint8_t message[2] = {NET_MSG_DISCONNECT, NetIdByte(u8HostId, u8Slot)};
    m_Game.m_NetSocket.Broadcast(message, sizeof(message), u8HostId);
    m_Game.RemoveNetworkPlayer(u8Slot);
}

void CGameNetProtocol::InfoLine(const std::string& strLine) { m_Game.m_pNetMatch->InfoLine(strLine); }

void CGameNetProtocol::ClearPlayerIdMap() { m_Game.ClearPlayerIdMap(); }
