#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "Display/ChaseCamera.h"
#include "Networking/NetAbilityFollow.h"
#include "Networking/NetHandlerParts.h"
#include "Networking/NetIds.h"
#include "Networking/NetMessageReader.h"
#include "Networking/NetShipFollow.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/Extra.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

// One ship's record of a state message.
struct ShipState {
    plat::Vec3 position;
    plat::Quat orientation;
    float fSpeed, fThrottle, fHull, fShield, fEmp;
    uint8_t u8Status;
    uint8_t u8Target;
    uint16_t u16ClockMs;  // the host's clock when it was taken, low bits
};

void ReadShipState(CNetMessageReader& in, ShipState& state) {
    state.position = {in.ReadFloat(), in.ReadFloat(), in.ReadFloat()};
    state.orientation = {in.ReadFloat(), in.ReadFloat(), in.ReadFloat(), in.ReadFloat()};
    state.fSpeed = in.ReadFloat();
    state.fThrottle = in.ReadFloat();
    state.fHull = in.ReadFloat();
    state.fShield = in.ReadFloat();
    state.fEmp = in.ReadFloat();
    state.u8Status = in.ReadU8();
    state.u8Target = in.ReadU8();
    state.u16ClockMs = in.ReadU16();
    in.Require(IsSlotOrNone(state.u8Target));
}

// The server's word on who lives: a ship it has dead stays dead here, or
// dies now (out of bounds the server sends no kill); one it brought back
// comes back here, where it is there. False when the ship stays dead.
bool FollowServerLife(CGame& game, CShip& ship, const ShipState& state, bool& bRespawned) {
    bRespawned = false;
    if (!ship.IsActive()) {
        if (state.fHull <= 0.0f) return false;
        game.m_pNetMatch->RespawnShip(ship.m_u8SlotIndex, state.position);
        bRespawned = true;
    } else if (state.fHull <= 0.0f) {
        game.m_PlayerRecords[ship.m_u8SlotIndex].m_bInterpolating = 0;
        ship.m_fHull = 0.0f;
        ship.Explode();
        return false;
    }
    return true;
}

void ApplyShipState(CGame& game, CShip& ship, const ShipState& state) {
    bool bRespawned = false;
    if (!FollowServerLife(game, ship, state, bRespawned)) return;
    NetPlayerRecord& record = game.m_PlayerRecords[ship.m_u8SlotIndex];
    // The steps compare the snapshot with where this copy had the ship when
    // the host took it; a ship that has just come (it stands at a spawn
    // point of this copy's own) or come back is put there at once.
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    const uint32_t u32HostMs = NetSnapshotClockMs(state.u16ClockMs, u32Now);
    NetTakeSnapshot(record, state.position, state.orientation, state.fSpeed, u32HostMs);
    if (bRespawned || !record.m_bPlaced) NetPlaceShip(record, ship, u32Now, bRespawned);
    ship.m_fHull = state.fHull;
    ship.m_Shield.m_fEnergy = state.fShield;
    ship.m_fThrottle = state.fThrottle;
    // The own ship's abilities are this player's, started at the keys.
    if (ship.m_u8SlotIndex != 0) NetFollowAbilities(record, ship, state.u8Status, u32HostMs);
    // An ability that sets the ship's speed (a dash) runs on this copy as on
    // the host's; a snapshot taken before the host's started would slow the
    // dash to the speed the ship had then, for all of it.
    if (!ship.ExtraHasFlag(EXTRA_FLAG_CONTROLS_SPEED) && !ship.SpecialHasFlag(EXTRA_FLAG_CONTROLS_SPEED))
        ship.m_fCurSpeed = state.fSpeed;
    ship.m_fEmpLevel = std::max(state.fEmp - record.m_fLatency, 0.0f);
    constexpr uint8_t u8AbilityBits = NET_STATUS_EXTRA_RUNNING | NET_STATUS_SPECIAL_RUNNING;
    ship.m_u16Status = static_cast<uint16_t>((ship.m_u16Status & 0xFF00) | (state.u8Status & ~u8AbilityBits));
    ship.m_u8TargetSlot = state.u8Target < NET_PLAYER_SLOTS ? LocalSlotOf(game, state.u8Target) : NET_NO_ID;
    ship.UpdateMatrix();
}

// The bytes of a per-player list (match result, scores) in the sender's
// slot order, which on this end is the order of the known players.
template <class Apply>
void ForKnownPlayers(CGame& game, uint8_t u8Count, Apply apply) {
    uint8_t u8Taken = 0;
    for (uint8_t u8PlayerId = 0; u8PlayerId < NET_PLAYER_SLOTS && u8Taken < u8Count; ++u8PlayerId) {
        const uint8_t u8Slot = LocalSlotOf(game, u8PlayerId);
        if (!LevelGetShip(u8Slot)) continue;
        apply(u8Taken++, u8Slot);
    }
}

void ShowMatchOver(CGame& game) {
    game.m_pNetMatch->RefillScoreList();
    game.m_pNetMatch->ShowMatchResult();
    game.m_bNetMatchOver = 1;
    if (const CShip* pOwn = LevelGetShip(0); pOwn && pOwn->m_pPilot) {
        g_ChaseCamera.SetFixedSteering(pOwn->m_pPilot->GetSteerX(), pOwn->m_pPilot->GetSteerY());
    }
    game.m_pNetMatch->ShowSpecialMenu(17, true);
}

bool ClientAssignPlayerId(CGame& game, CNetMessageReader& in) {
    const uint8_t u8PlayerId = in.ReadU8() & 0x0F;
    if (!in.Require(u8PlayerId >= 1 && u8PlayerId < NET_PLAYER_SLOTS)) return false;
    game.m_NetSocket.m_u8PlayerId = u8PlayerId;
    game.m_u8RemotePlayerMap[u8PlayerId] = 0;
    // The host numbered a name another player shows already by this id;
    // the players this copy knows are those the host knew then.
    game.m_pNetMatch->NumberRepeatedName(0, u8PlayerId);
    if (CShip* pOwn = LevelGetShip(0)) {
        pOwn->m_u8NetworkId = u8PlayerId;
        pOwn->SetThrottle(pOwn->m_fTopSpeed * 0.5f);
        if (CNetworkPilot* pPilot = AsNetworkPilot(pOwn->m_pPilot)) pPilot->AllowExtraSend(true);
    }
    game.m_pNetMatch->ResetMeters();
    game.m_bResendControls = 1;
    game.m_pNetMatch->UpdatePilotSlots();
    game.m_pNetMatch->RefillScoreList();
    return true;
}

bool ClientPlayerInfo(CGame& game, CNetMessageReader& in) {
    if (!game.m_bClientReady) {
        game.m_pNetMatch->InfoLine("Player info received before client was ready");
        return true;
    }
    const uint8_t u8PlayerId = ReadPlayerNibble(in);
    PlayerInfo info;
    ReadPlayerInfo(in, info);
    // A player the server told us of already would get a second ship.
    in.Require(LocalSlotOf(game, u8PlayerId) == NET_NO_ID);
    if (in.IsBad()) return false;
    uint8_t u8Slot = NET_NO_ID;
    if (!AddPlayerShip(game, info, u8Slot)) return true;
    game.m_u8RemotePlayerMap[u8PlayerId] = u8Slot;
    WelcomePlayer(game, u8Slot, u8PlayerId, info);
    return true;
}

bool ClientGameSettings(CGame& game, CNetMessageReader& in) {
    // Settings come once, before the client enters the map.
    if (!in.Require(!game.m_bClientReady)) return false;
    in.Skip(3);
    const float fClock = in.ReadFloat();
    const uint32_t u32LevelStart = in.ReadU32();
    const uint32_t u32RoundLength = in.ReadU32();
    const uint32_t u32RespawnTime = in.ReadU32();
    const uint16_t u16Points = in.ReadU16();
    const uint8_t u8Mode = in.ReadU8();
    in.Require(u8Mode == 5 || u8Mode == 8);
    const uint8_t u8KillLimit = in.ReadU8();
    const uint8_t u8RespawnLimit = in.ReadU8();
    const uint8_t u8NameLength = in.ReadU8();
    in.Skip(2);
    const std::string strLevel = in.ReadString(u8NameLength);
    if (in.IsBad() || !in.Require(fClock >= 0.0f)) return false;

    g_GameSettings.m_s32GameMode = u8Mode + 1;
    g_GameSettings.m_s32RoundLength = static_cast<int32_t>(u32RoundLength);
    g_GameSettings.m_s32RespawnTime = static_cast<int32_t>(u32RespawnTime);
    g_GameSettings.m_s32Points = u16Points;
    g_GameSettings.m_s32KillLimit = u8KillLimit;
    g_GameSettings.m_s32RespawnLimit = u8RespawnLimit;
    g_GameSettings.m_strLevel = strLevel;
    game.m_pNetMatch->SetTeamScores(g_GameSettings.m_s32GameMode == 9);
    if (!game.m_pNetMatch->StartLevel(strLevel)) {
        game.m_pNetMatch->InfoLine("Level not found: " + strLevel);
        game.DisconnectFromServer(true);
        return true;
    }
    g_Timer.SetElapsedSeconds(fClock);
    game.m_pNetMatch->SetLevelStartMs(u32LevelStart);
    game.m_u32LastClockReading = CNetSocket::NowMs();
    game.m_pNetMatch->InfoLine("Entering map " + strLevel);
    g_Timer.Resume();
    game.m_ClockSync.ClockSet();
    game.StartLevelClock();
    game.m_pNetMatch->SetLevelState(0);
    SendTwoBytes(game, 0, NET_MSG_CLIENT_READY, NetOwnIdByte(game.m_NetSocket));
    game.m_bClientReady = 1;
    if (CShip* pOwn = LevelGetShip(0)) pOwn->m_strDisplayName = g_GameSettings.m_strPlayerName;
    game.SendPlayerInfo(0, 0);
    return true;
}

// The host's clock, read after this copy's echo of its pong left: the
// client's clock goes on from where the answers put the host's.
bool ClientTimeSync(CGame& game, CNetMessageReader& in) {
    in.Skip(3);
    const float fHostSeconds = in.ReadFloat();
    if (in.IsBad()) return false;
    const int64_t s64Correction = game.m_ClockSync.HostClock(fHostSeconds, g_Timer.GetSteadyMs());
    if (s64Correction > 0 && s64Correction <= CNetClockSync::RUN_AHEAD_MOST_MS) {
        g_Timer.RunAhead(static_cast<uint32_t>(s64Correction));
    } else if (s64Correction > 0) {
        const uint32_t u32Before = g_Timer.GetElapsedMs();
        g_Timer.Advance(static_cast<uint32_t>(std::min<int64_t>(s64Correction, UINT32_MAX)));
        // The frame keeps its own length: the jump is no time that passed.
        game.m_u32LastClockReading += g_Timer.GetElapsedMs() - u32Before;
    } else if (s64Correction < 0) {
        g_Timer.HoldBack(static_cast<uint32_t>(std::min<int64_t>(-s64Correction, UINT32_MAX)));
    }
    return true;
}

bool ClientMatchResult(CGame& game, CNetMessageReader& in) {
    in.Skip(1);
    const uint8_t u8Winner = in.ReadU8();
    const uint8_t u8Count = in.ReadU8();
    if (!in.Require(u8Count <= NET_PLAYER_SLOTS)) return false;
    std::array<uint8_t, NET_PLAYER_SLOTS> u8Values{};
    for (uint8_t i = 0; i < u8Count; ++i) u8Values[i] = in.ReadU8();
    if (in.IsBad()) return false;
    ForKnownPlayers(game, u8Count,
                    [&](uint8_t i, uint8_t u8Slot) { game.m_pNetMatch->SetSlotValue(u8Slot, u8Values[i]); });
    game.m_pNetMatch->SetWinner(u8Winner < NET_PLAYER_SLOTS ? LocalSlotOf(game, u8Winner) : u8Winner);
    ShowMatchOver(game);
    return true;
}

bool ClientShipStates(CGame& game, CNetMessageReader& in) {
    in.Skip(1);
    const uint8_t u8Mask = in.ReadU8();
    std::array<ShipState, NET_PLAYER_SLOTS> states{};
    for (uint8_t u8PlayerId = 0; u8PlayerId < NET_PLAYER_SLOTS; ++u8PlayerId) {
        if (u8Mask & (1u << u8PlayerId)) ReadShipState(in, states[u8PlayerId]);
    }
    if (in.IsBad()) return false;
    for (uint8_t u8PlayerId = 0; u8PlayerId < NET_PLAYER_SLOTS; ++u8PlayerId) {
        if (!(u8Mask & (1u << u8PlayerId))) continue;
        // A player this copy has no ship for: the rest waits for the next
        // snapshot.
        CShip* pShip = LevelGetShip(LocalSlotOf(game, u8PlayerId));
        if (!pShip) break;
        ApplyShipState(game, *pShip, states[u8PlayerId]);
    }
    return true;
}

bool ClientScores(CGame& game, CNetMessageReader& in) {
    in.Skip(1);
    const uint8_t u8Count = in.ReadU8();
    if (!in.Require(u8Count <= NET_PLAYER_SLOTS)) return false;
    std::array<uint8_t, 2 * NET_PLAYER_SLOTS> u8Pairs{};
    for (uint8_t i = 0; i < 2 * u8Count; ++i) u8Pairs[i] = in.ReadU8();
    if (in.IsBad()) return false;
    ForKnownPlayers(game, u8Count, [&](uint8_t i, uint8_t u8Slot) {
        CShip* pShip = LevelGetShip(u8Slot);
        pShip->m_s32Kills = u8Pairs[2 * i];
        pShip->m_s32Deaths = u8Pairs[2 * i + 1];
    });
    game.m_pNetMatch->RefillScoreList();
    return true;
}

bool ClientKill(CGame& game, CNetMessageReader& in) {
    const uint8_t u8Victim = ReadPlayerNibble(in);
    const uint8_t u8Killer = in.ReadU8();
    in.Require(IsSlotOrNone(u8Killer));
    const uint8_t u8Weapon = in.ReadU8();
    const uint8_t u8Kills = in.ReadU8();
    const uint8_t u8Deaths = in.ReadU8();
    in.Skip(2);
    const plat::Vec3 deathVector = {in.ReadFloat(), in.ReadFloat(), in.ReadFloat()};
    if (in.IsBad()) return false;
    const uint8_t u8VictimSlot = LocalSlotOf(game, u8Victim);
    CShip* pVictim = LevelGetShip(u8VictimSlot);
    if (!pVictim) return true;
    game.ApplyKillEvent(LocalSlotOf(game, u8Killer), u8VictimSlot, u8Weapon, u8Kills, u8Deaths);
    pVictim->m_VecDeath = deathVector;
    return true;
}

}  // namespace

// Everything comes from the server.
bool HandleClientMessage(CGame& game, CNetMessageReader& in) {
    const uint8_t u8Type = in.ReadU8();
    switch (u8Type) {
    case NET_MSG_ASSIGN_PLAYER_ID:
        return ClientAssignPlayerId(game, in);
    case NET_MSG_PONG: {
        // Echoed unchanged, so the server measures the round trip too.
        SendTwoBytes(game, 0, NET_MSG_PONG, in.ReadU8());
        game.m_ClockSync.EchoSent(g_Timer.GetSteadyMs());
        NetPlayerRecord& own = game.m_PlayerRecords[0];
        own.m_fLatency = (g_Timer.GetElapsedSeconds() - own.m_fPingSeconds) * 0.5f;
        game.m_pNetMatch->RefillScoreList();
        return true;
    }
    case NET_MSG_DISCONNECT: {
        const uint8_t u8IdByte = in.ReadU8();
        const uint8_t u8HostId = u8IdByte >> 4;
        if (u8HostId == 0 || u8HostId == game.m_NetSocket.m_u8LocalId) {
            game.DisconnectFromServer(false);
            return true;
        }
        const uint8_t u8PlayerId = u8IdByte & 0x0F;
        if (!in.Require(u8PlayerId < NET_PLAYER_SLOTS)) return false;
        const uint8_t u8Slot = LocalSlotOf(game, u8PlayerId);
        if (u8Slot < NET_PLAYER_SLOTS) game.RemoveNetworkPlayer(u8Slot);
        return true;
    }
    case NET_MSG_PLAYER_INFO:
        return ClientPlayerInfo(game, in);
    case NET_MSG_GAME_SETTINGS:
        return ClientGameSettings(game, in);
    case NET_MSG_MATCH_RESULT:
        return ClientMatchResult(game, in);
    case NET_MSG_TIME_SYNC:
        return ClientTimeSync(game, in);
    case NET_MSG_CHAT: {
        const uint8_t u8PlayerId = ReadPlayerNibble(in);
        in.Skip(1);
        const std::string strText = ReadCountedText(in);
        if (in.IsBad()) return false;
        if (const CShip* pShip = LevelGetShip(LocalSlotOf(game, u8PlayerId))) {
            game.m_pNetMatch->CharacterLine(pShip->m_s32CharacterId, pShip->m_strDisplayName, strText);
        }
        return true;
    }
    case NET_MSG_SHIP_INPUT: {
        const uint8_t u8PlayerId = ReadPlayerNibble(in);
        ShipInput input;
        ReadShipInput(in, input);
        if (in.IsBad()) return false;
        const uint8_t u8Slot = LocalSlotOf(game, u8PlayerId);
        if (u8Slot >= NET_PLAYER_SLOTS) {
            game.m_pNetMatch->InfoLine("Input received for invalid ship");
            return true;
        }
        CShip* pShip = LevelGetShip(u8Slot);
        if (CNetworkPilot* pPilot = InputPilotOf(pShip)) ApplyShipInput(game, *pShip, *pPilot, input, true);
        return true;
    }
    case NET_MSG_SHIP_STATES:
        return ClientShipStates(game, in);
    case NET_MSG_SCORES:
        return ClientScores(game, in);
    case NET_MSG_KILL:
        return ClientKill(game, in);
    case NET_MSG_SPEED_INFO: {
        const uint8_t u8PlayerId = ReadPlayerNibble(in);
        in.Skip(2);
        const float fThrottle = in.ReadFloat();
        const float fSpeed = in.ReadFloat();
        if (in.IsBad()) return false;
        CShip* pShip = LevelGetShip(LocalSlotOf(game, u8PlayerId));
        if (!pShip) {
            game.m_pNetMatch->InfoLine("Speed info received for invalid ship");
            return true;
        }
        pShip->SetThrottle(fThrottle);
        pShip->m_fCurSpeed = fSpeed;
        return true;
    }
    default:
        // A second host id, a ping or a ready only a client sends.
        return false;
    }
}
