/*
 * Turns one received network message into changes to the game, on the server as well as on a
 * client. The function at the end chooses the side by the local host id, and a switch on the
 * message's first byte chooses the handler. The longer handlers read their fields first and test
 * the reader's bad flag before they change ships or settings, so a malformed message returns false
 * with the game as it was; a well-formed message that cannot be used returns true. Both sides
 * share m_u8RemotePlayerMap but index it differently: by ship slot on the server, by the server's
 * player id on a client. A player's messages find a ship only after the map has an entry for that
 * player.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/AssetStore.h"
#include "Core/Timer.h"
#include "Definitions/Characters.h"
#include "Definitions/InputTables.h"
#include "Display/ChaseCamera.h"
#include "Networking/NetIds.h"
#include "Networking/NetMessageReader.h"
#include "Networking/NetMessageWriter.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

// The last action a control byte may name: the target choice.
constexpr uint8_t NET_LAST_SENT_ACTION = GAME_ACTION_TARGET_SELECTED;

// A byte that names a ship slot or nobody.
bool IsSlotOrNone(uint8_t u8Value) { return u8Value < NET_PLAYER_SLOTS || u8Value == NET_NO_ID; }

// The ship slot of a host's player on the server: the slot its player info
// got, none before.
uint8_t PlayerOfHost(const CGame& game, uint8_t u8HostId) {
    // The map is searched backwards here, because on the server its index is the ship slot and its
    // value the host id. With host 2 stored at index 3, the answer for host 2 is 3.
    for (uint8_t u8Slot = 0; u8Slot < NET_PLAYER_SLOTS; ++u8Slot) {
        if (game.m_u8RemotePlayerMap[u8Slot] == u8HostId) return u8Slot;
    }
    return NET_NO_ID;
}

// On a client: the local slot of the server's player id, none when unknown.
uint8_t LocalSlotOf(const CGame& game, uint8_t u8PlayerId) {
    // A client indexes the same map the other way, by player id. The range test keeps an id past
    // the slots from reaching the array.
    return u8PlayerId < NET_PLAYER_SLOTS ? game.m_u8RemotePlayerMap[u8PlayerId] : NET_NO_ID;
}

// The player id of a client's id byte, which must name one of the slots.
uint8_t ReadPlayerNibble(CNetMessageReader& in) {
    // The high nibble is the host id and is dropped: 0x23 gives player 3. A bad id only marks the
    // reader as bad and is still returned, so callers have to test IsBad before they act on it.
    const uint8_t u8PlayerId = in.ReadU8() & 0x0F;
    in.Require(u8PlayerId < NET_PLAYER_SLOTS);
    return u8PlayerId;
}

// One length byte comes first, so a text has at most 255 characters.
std::string ReadCountedText(CNetMessageReader& in) {
    const uint8_t u8Length = in.ReadU8();
    return in.ReadString(u8Length);
}

// Sends the message as it came, with its id byte rebuilt.
void Relay(CGame& game, CNetMessageReader& in, uint8_t u8IdByte, uint8_t u8LeaveOut) {
    // This is the socket's shared send buffer; anything still waiting in it is overwritten.
    uint8_t* pBuffer = game.m_NetSocket.m_u8SendBuffer;
    std::copy(in.Data(), in.Data() + in.Length(), pBuffer);
    // The receivers see the id the server worked out, whatever the sender wrote in this byte.
    pBuffer[1] = u8IdByte;
    game.m_NetSocket.Broadcast(pBuffer, in.Length(), u8LeaveOut);
}

// For messages that are just a type and one byte. It builds them on the stack and leaves the
// shared send buffer alone.
void SendTwoBytes(CGame& game, uint8_t u8HostId, uint8_t u8Type, uint8_t u8Byte) {
    const uint8_t message[2] = {u8Type, u8Byte};
    game.m_NetSocket.Send(u8HostId, message, sizeof(message));
}

// What a player-info message describes.
struct PlayerInfo {
    uint8_t u8Character;
    uint8_t u8Team;
    std::string strName;
};

// The character must name a ship this copy has, so adding it cannot fail
// on a missing asset.
void ReadPlayerInfo(CNetMessageReader& in, PlayerInfo& info) {
    // The character becomes an index into CHARACTER_SHORT_NAMES, here and later in AddPlayerShip
    // and WelcomePlayer, so it is held to the table's range.
    info.u8Character = in.ReadU8InRange(0, CHARACTER_COUNT - 1);
    info.u8Team = in.ReadU8InRange(0, 1);
    info.strName = ReadCountedText(in);
    // Has to come before the lookup, since after a failed read the character is not known to be a
    // valid index.
    if (in.IsBad()) return;
    CShip* pTemplate = nullptr;
    g_Assets.GetAsset(CHARACTER_SHORT_NAMES[info.u8Character], pTemplate, false);
    in.Require(pTemplate != nullptr);
}

// What both ends do with a player who has a ship now.
void WelcomePlayer(CGame& game, uint8_t u8Slot, uint8_t u8PlayerId, const PlayerInfo& info) {
    const char* pszShort = CHARACTER_SHORT_NAMES[info.u8Character];
    game.m_pNetMatch->CharacterLine(info.u8Character, info.strName,
                                    info.strName + " joined the game as " + pszShort + " (Remote player ID " +
                                        std::to_string(u8PlayerId) + "  Local player ID " +
                                        std::to_string(u8Slot) + ")");
    // On the server the slot and the player id are the same number. On a client they can differ,
    // so the ship keeps the server's id next to its local slot.
    if (CShip* pShip = LevelGetShip(u8Slot)) {
        pShip->m_u8NetworkId = u8PlayerId;
        if (CNetworkPilot* pPilot = AsNetworkPilot(pShip->m_pPilot)) {
            pPilot->ClearControls();
            pPilot->MarkSent();
        }
    }
    game.m_pNetMatch->SetPilotSlot(u8Slot);
    game.m_pNetMatch->RefillScoreList();
    // Both callers refuse a player who is already in the map, so nobody is counted twice.
    ++g_s32NetPlayerCount;
}

// The slot test matters as much as the add itself, because callers use the slot as an index into
// the player map or store it there. On failure they report the message as handled, since a full
// level is not the sender's mistake.
bool AddPlayerShip(CGame& game, const PlayerInfo& info, uint8_t& u8Slot) {
    if (game.m_pNetMatch->AddNetworkShip(CHARACTER_SHORT_NAMES[info.u8Character], info.strName, info.u8Team, u8Slot) &&
        u8Slot < NET_PLAYER_SLOTS) {
        return true;
    }
    game.m_pNetMatch->InfoLine("Error: Unable to add ship for player");
    return false;
}

// An input message: steering, then control bytes, the target choice as a
// pair.
struct ShipInput {
    bool bHasX = false;
    bool bHasY = false;
    // 0.5 is the middle of the 0 to 1 steering range. ApplyShipInput ignores these values unless
    // the matching flag is set.
    float fX = 0.5f;
    float fY = 0.5f;
    uint8_t u8Count = 0;
    // 63 is the largest count that six bits can hold, so the count in a message cannot run past
    // the array.
    std::array<uint8_t, 63> u8Bytes{};
};

// The first byte holds two steering flags and a six-bit count. For example, 0x83 means X steering
// is present, Y is not, and three control bytes follow.
void ReadShipInput(CNetMessageReader& in, ShipInput& input) {
    const uint8_t u8Flags = in.ReadU8();
    input.bHasX = (u8Flags & 0x80) != 0;
    input.bHasY = (u8Flags & 0x40) != 0;
    input.u8Count = u8Flags & 0x3F;
    if (input.bHasX) input.fX = std::clamp(in.ReadFloat(), 0.0f, 1.0f);
    if (input.bHasY) input.fY = std::clamp(in.ReadFloat(), 0.0f, 1.0f);
    for (uint8_t i = 0; i < input.u8Count && !in.IsBad(); ++i) {
        const uint8_t u8Byte = in.ReadU8();
        input.u8Bytes[i] = u8Byte;
        // The upper six bits are the action and the lower two its state. The action is limited
        // here because ApplyShipInput uses it as an index into the pilot's controls without a test
        // of its own.
        if (!in.Require((u8Byte >> 2) <= NET_LAST_SENT_ACTION)) return;
        if ((u8Byte >> 2) != GAME_ACTION_TARGET_SELECTED) continue;
        // The target choice takes two of the counted bytes, so the second must still lie within
        // the count. With a count of 2, a target action at index 1 is refused because 2 < 2 fails.
        if (!in.Require(i + 1 < input.u8Count)) return;
        // Stepping the index here keeps the slot byte from being read as an action on the next
        // pass.
        input.u8Bytes[++i] = in.ReadU8();
        in.Require(IsSlotOrNone(input.u8Bytes[i]));
    }
}

// A slot number goes through the ship's own SetTarget. Anything else clears the target and also
// the lock progress, which would otherwise outlive the target it belonged to.
void SetShipTarget(CShip& ship, uint8_t u8Slot) {
    if (u8Slot < NET_PLAYER_SLOTS) {
        ship.SetTarget(u8Slot);
        return;
    }
    ship.m_u8TargetSlot = NET_NO_ID;
    ship.m_fLockProgress = 0.0f;
}

// Plays a checked message on a ship, on either side. It relies on ReadShipInput having accepted
// the message, both for the action range and for complete target pairs.
void ApplyShipInput(CGame& game, CShip& ship, CNetworkPilot& pilot, const ShipInput& input, bool bClient) {
    // Slot 0 is this copy's own ship. On a client its input comes back as an echo, and the
    // steering in that echo must not replace what the player is steering now.
    const bool bOwnShip = ship.m_u8SlotIndex == 0;
    if (!bOwnShip) {
        if (input.bHasX) pilot.m_fSentSteerX = input.fX;
        if (input.bHasY) pilot.m_fSentSteerY = input.fY;
    }
    for (uint8_t i = 0; i < input.u8Count; ++i) {
        const uint8_t u8Byte = input.u8Bytes[i];
        const uint32_t u32Action = u8Byte >> 2;
        // Bit 1 moves up to 0x10 and bit 0 stays. The byte 0x0E is action 3 with state bits 10,
        // which gives 0x10, a fresh press; state bits 11 give 0x11, which does not count as fresh.
        const uint8_t u8State = static_cast<uint8_t>(((u8Byte & 0x02) ? 0x10 : 0) | (u8Byte & 0x01));
        const bool bFresh = u8State == 0x10;
        // Set per control byte, so an echo that carries only steering does not ask for a resend.
        if (bOwnShip) game.m_bResendControls = 1;
        switch (u32Action) {
        case GAME_ACTION_EXTRA:
            // One-time actions run on a fresh press only; their other states are dropped and not
            // stored in the pilot's controls.
            if (bFresh) {
                ship.UseExtra();
                pilot.AllowExtraSend(true);
            }
            break;
        case GAME_ACTION_SPECIAL:
            if (bFresh) ship.UseSpecial();
            break;
        case GAME_ACTION_THROTTLE_MAX:
            if (bFresh) ship.SetThrottle(ship.m_fTopSpeed);
            break;
        case GAME_ACTION_THROTTLE_ZERO:
            if (bFresh) ship.SetThrottle(0.0f);
            break;
        case GAME_ACTION_TARGET_SELECTED: {
            // Takes the second byte of the pair, which ReadShipInput has made sure is there.
            const uint8_t u8Target = input.u8Bytes[++i];
            // The wire carries the server's slot number, so a client translates it first. A player
            // unknown here becomes none, and the ship's target is cleared.
            SetShipTarget(ship, bClient ? LocalSlotOf(game, u8Target) : u8Target);
            break;
        }
        default:
            pilot.m_u8Controls[u32Action] = u8State;
            break;
        }
    }
    // Reached even when the message holds no control bytes.
    game.m_pNetMatch->SetLevelStarted();
}

// The ship an input message is for, with its network pilot; null when it
// has none.
CNetworkPilot* InputPilotOf(CShip* pShip) { return pShip ? AsNetworkPilot(pShip->m_pPilot) : nullptr; }

// One ship's record of a state message.
struct ShipState {
    plat::Vec3 position;
    plat::Quat orientation;
    float fSpeed, fThrottle, fHull, fShield, fEmp;
    uint8_t u8Status;
    uint8_t u8Target;
};

// A record is twelve floats, a status byte, a target byte and two bytes that are skipped. The
// order of the reads is the wire format.
void ReadShipState(CNetMessageReader& in, ShipState& state) {
    // Braces matter here: the language evaluates a braced list from left to right, so x, y and z
    // are read in that order. Function arguments have no such guarantee.
    state.position = {in.ReadFloat(), in.ReadFloat(), in.ReadFloat()};
    state.orientation = {in.ReadFloat(), in.ReadFloat(), in.ReadFloat(), in.ReadFloat()};
    state.fSpeed = in.ReadFloat();
    state.fThrottle = in.ReadFloat();
    state.fHull = in.ReadFloat();
    state.fShield = in.ReadFloat();
    state.fEmp = in.ReadFloat();
    state.u8Status = in.ReadU8();
    state.u8Target = in.ReadU8();
    in.Skip(2);
    in.Require(IsSlotOrNone(state.u8Target));
}

// Moves a ship towards the server's snapshot rather than copying it outright: the orientation goes
// halfway, and the position jumps or blends depending on the distance.
void ApplyShipState(CGame& game, CShip& ship, const ShipState& state) {
    NetPlayerRecord& record = game.m_PlayerRecords[ship.m_u8SlotIndex];
    const plat::Quat q = state.orientation;
    // A zero quaternion is no orientation at all; the ship keeps its own.
    if (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f) {
        // Half of the remaining turn is taken with each snapshot. A ship that is 40 degrees off is
        // 20 off after this one and 10 after the next, if nothing else turns it.
        const plat::Quat blended =
            plat::QuatSlerp(plat::QuatRotationMatrix(ship.m_WorldMatrix), plat::QuatNormalize(q), 0.5f);
        const plat::Matrix turn = plat::MatrixRotationQuaternion(blended);
        // Only the rotation part is copied; the fourth row and column of the matrix keep their
        // values.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) ship.m_WorldMatrix.m[row][col] = turn.m[row][col];
        }
    }
    // The quaternion is recorded as received, even a zero one that was not applied above.
    record.m_QuatReceived = q;
    // Where the ship is now, by the time the snapshot took to arrive.
    const plat::Vec3 p =
        state.position - ship.GetDirection() * (game.m_PlayerRecords[0].m_fLatency * ship.m_fCurSpeed);
    const float fDistanceSq = plat::Vec3LengthSq(p - ship.m_VecPosition);
    // A large gap would take too long to blend and a tiny one is not worth blending, so both go
    // straight to the new position. The limits are squared distances, which saves a square root.
    if (fDistanceSq >= NET_SNAP_JUMP_FAR_SQ || fDistanceSq <= NET_SNAP_JUMP_NEAR_SQ) {
        ship.SetPosition(&p);
        record.m_bInterpolating = 0;
    } else {
        // The share of the gap to close now, in proportion to the frame time. At 0.1, a ship at 0
        // with its goal at 10 moves to 1.
        const float e = game.m_fFrameSeconds * NET_SNAP_BLEND_PER_SECOND;
        const plat::Vec3 blended = ship.m_VecPosition * (1.0f - e) + p * e;
        ship.SetPosition(&blended);
        record.m_VecTargetPosition = p;
        record.m_bInterpolating = 1;
    }
    ship.m_fHull = state.fHull;
    ship.m_Shield.m_fEnergy = state.fShield;
    ship.m_fThrottle = state.fThrottle;
    // Set after the position estimate above, which therefore uses the speed from before this
    // snapshot.
    ship.m_fCurSpeed = state.fSpeed;
    ship.m_fEmpLevel = std::max(state.fEmp - record.m_fLatency, 0.0f);
    // The message carries only the low status byte, and the high byte stays local: 0x1234 with a
    // received 0x56 becomes 0x1256.
    ship.m_u16Status = static_cast<uint16_t>((ship.m_u16Status & 0xFF00) | state.u8Status);
    ship.m_u8TargetSlot = state.u8Target < NET_PLAYER_SLOTS ? LocalSlotOf(game, state.u8Target) : NET_NO_ID;
    ship.UpdateMatrix();
}

// The bytes of a per-player list (match result, scores) in the sender's
// slot order, which on this end is the order of the known players.
template <class Apply>
void ForKnownPlayers(CGame& game, uint8_t u8Count, Apply apply) {
    // Counts the values handed out, not the player ids. If players 1 and 3 have ships here and the
    // count is 2, player 1 gets value 0 and player 3 gets value 1. The loop ends at the count, so
    // the callback never gets an index past the values read.
    uint8_t u8Taken = 0;
    for (uint8_t u8PlayerId = 0; u8PlayerId < NET_PLAYER_SLOTS && u8Taken < u8Count; ++u8PlayerId) {
        const uint8_t u8Slot = LocalSlotOf(game, u8PlayerId);
        if (!LevelGetShip(u8Slot)) continue;
        apply(u8Taken++, u8Slot);
    }
}

void ShowMatchOver(CGame& game) {
    game.m_pNetMatch->RefillScoreList();
    game.m_pNetMatch->ShowScoreList();
    game.m_bNetMatchOver = 1;
    // Holds the camera at the steering the player had when the match ended.
    if (const CShip* pOwn = LevelGetShip(0); pOwn && pOwn->m_pPilot) {
        g_ChaseCamera.SetFixedSteering(pOwn->m_pPilot->GetSteerX(), pOwn->m_pPilot->GetSteerY());
    }
    game.m_pNetMatch->ShowSpecialMenu(17, true);
}

// ---- The server's end: the sender is its socket slot, never an id byte.

bool ServerPlayerInfo(CGame& game, uint8_t u8HostId, CNetMessageReader& in) {
    in.Skip(1);
    // One player per connection.
    if (!in.Require(PlayerOfHost(game, u8HostId) == NET_NO_ID)) return false;
    PlayerInfo info;
    ReadPlayerInfo(in, info);
    if (in.IsBad()) return false;
    uint8_t u8Slot = NET_NO_ID;
    // Nothing has been sent or entered in the map yet, so a refused player leaves no trace with
    // the other clients.
    if (!AddPlayerShip(game, info, u8Slot)) return true;
    // The sender learns its id from this message, while the other clients get the player info
    // itself with the new id filled in. For host 2 in slot 3 the relayed id byte is 0x23.
    SendTwoBytes(game, u8HostId, NET_MSG_ASSIGN_PLAYER_ID, u8Slot);
    Relay(game, in, NetIdByte(u8HostId, u8Slot), u8HostId);
    game.m_NetSocket.m_Slots[u8HostId].m_u8ShipSlot = u8Slot;
    // From here on PlayerOfHost finds this host, which connects its later messages to the ship and
    // blocks a second player info.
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
    // Input from a host that has no ship or network pilot yet is dropped without being treated as
    // a bad message.
    if (!pPilot) return true;
    // Back to every client, the sender too: its echo lets it send again.
    Relay(game, in, u8Slot, 0);
    game.m_NetSocket.m_Slots[u8HostId].m_fLastInputSeconds = g_Timer.GetElapsedSeconds();
    ApplyShipInput(game, *pShip, *pPilot, input, false);
    return true;
}

bool ServerMessage(CGame& game, uint8_t u8HostId, CNetMessageReader& in) {
    const uint8_t u8Type = in.ReadU8();
    const uint8_t u8Player = PlayerOfHost(game, u8HostId);
    // Stays null until the host's player info has been accepted, so the cases below test it before
    // use.
    NetPlayerRecord* pRecord = u8Player < NET_PLAYER_SLOTS ? &game.m_PlayerRecords[u8Player] : nullptr;
    const uint8_t u8IdByte = NetIdByte(u8HostId, u8Player);
    switch (u8Type) {
    case NET_MSG_ASSIGN_PLAYER_ID:
        game.m_pNetMatch->InfoLine("Somebody tried to set the server player ID remotely");
        return false;
    case NET_MSG_PING:
        SendTwoBytes(game, u8HostId, NET_MSG_PONG, u8IdByte);
        // The client echoes the pong, and the time until that echo arrives is the round trip
        // measured in the next case.
        if (pRecord) pRecord->m_fPingSeconds = g_Timer.GetElapsedSeconds();
        return true;
    case NET_MSG_PONG: {
        const float fNow = g_Timer.GetElapsedSeconds();
        // One way is taken as half the round trip: 0.12 seconds gives a latency of 0.06.
        if (pRecord) pRecord->m_fLatency = (fNow - pRecord->m_fPingSeconds) * 0.5f;
        uint8_t* pBuffer = game.m_NetSocket.m_u8SendBuffer;
        CNetMessageWriter sync(pBuffer);
        sync.PutU8(NET_MSG_TIME_SYNC);
        sync.PutU8(u8IdByte);
        sync.PutZeros(2);
        sync.PutFloat(fNow + (pRecord ? pRecord->m_fPingSeconds : 0.0f));
        game.m_NetSocket.Send(u8HostId, sync.Data(), sync.Length());
        return true;
    }
    case NET_MSG_DISCONNECT:
        game.m_pNetMatch->InfoLine("Client initiated a disconnect");
        if (pRecord) {
            // The other clients are told while the player is still known. A host that never got a
            // ship is just closed, as no client has heard of it.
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
        // The sender is left out and gets no copy of its own line back.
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

// ---- A client's end: everything comes from the server.

bool ClientAssignPlayerId(CGame& game, CNetMessageReader& in) {
    const uint8_t u8PlayerId = in.ReadU8() & 0x0F;
    // Zero is refused too, so the server cannot assign it to a client.
    if (!in.Require(u8PlayerId >= 1 && u8PlayerId < NET_PLAYER_SLOTS)) return false;
    game.m_NetSocket.m_u8PlayerId = u8PlayerId;
    // A client's own ship is in local slot 0. Once id 3 is assigned, for example, entry 3 holds 0,
    // and everything the server sends about player 3 reaches the own ship.
    game.m_u8RemotePlayerMap[u8PlayerId] = 0;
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
    // Ships can be added only once ClientGameSettings has started the level. Earlier infos are
    // reported and ignored, not treated as bad.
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
    // Entered only after the ship exists, so an id never leads to a slot that failed to fill.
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
    // Only these two modes are accepted. They are stored one higher, as 6 and 9, and 9 is the one
    // that turns team scores on below.
    in.Require(u8Mode == 5 || u8Mode == 8);
    const uint8_t u8KillLimit = in.ReadU8();
    const uint8_t u8RespawnLimit = in.ReadU8();
    const uint8_t u8NameLength = in.ReadU8();
    in.Skip(2);
    const std::string strLevel = in.ReadString(u8NameLength);
    // The last check before the global settings change. Written as a required comparison, it also
    // refuses a clock that is not a number.
    if (in.IsBad() || !in.Require(fClock >= 0.0f)) return false;

    g_GameSettings.m_s32GameMode = u8Mode + 1;
    g_GameSettings.m_s32RoundLength = static_cast<int32_t>(u32RoundLength);
    g_GameSettings.m_s32RespawnTime = static_cast<int32_t>(u32RespawnTime);
    g_GameSettings.m_s32Points = u16Points;
    g_GameSettings.m_s32KillLimit = u8KillLimit;
    g_GameSettings.m_s32RespawnLimit = u8RespawnLimit;
    g_GameSettings.m_strLevel = strLevel;
    game.m_pNetMatch->SetTeamScores(g_GameSettings.m_s32GameMode == 9);
    // A client without the level cannot take part, so it leaves the server. The message itself was
    // well formed, hence true.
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
    game.m_pNetMatch->SetLevelState(0);
    SendTwoBytes(game, 0, NET_MSG_CLIENT_READY, NetOwnIdByte(game.m_NetSocket));
    // Opens the way for player infos and makes any later settings message a bad one.
    game.m_bClientReady = 1;
    if (CShip* pOwn = LevelGetShip(0)) pOwn->m_strDisplayName = g_GameSettings.m_strPlayerName;
    game.SendPlayerInfo(0, 0);
    return true;
}

bool ClientMatchResult(CGame& game, CNetMessageReader& in) {
    in.Skip(1);
    const uint8_t u8Winner = in.ReadU8();
    const uint8_t u8Count = in.ReadU8();
    // Keeps the loop below inside the array.
    if (!in.Require(u8Count <= NET_PLAYER_SLOTS)) return false;
    std::array<uint8_t, NET_PLAYER_SLOTS> u8Values{};
    for (uint8_t i = 0; i < u8Count; ++i) u8Values[i] = in.ReadU8();
    if (in.IsBad()) return false;
    ForKnownPlayers(game, u8Count,
                    [&](uint8_t i, uint8_t u8Slot) { game.m_pNetMatch->SetSlotValue(u8Slot, u8Values[i]); });
    // A winner in the slot range is a player id and is translated; other values are passed on as
    // they came.
    game.m_pNetMatch->SetWinner(u8Winner < NET_PLAYER_SLOTS ? LocalSlotOf(game, u8Winner) : u8Winner);
    ShowMatchOver(game);
    return true;
}

bool ClientShipStates(CGame& game, CNetMessageReader& in) {
    in.Skip(1);
    const uint8_t u8Mask = in.ReadU8();
    // Every record is read before one is applied, so a message cut short moves no ship. Bit n of
    // the mask stands for player id n: 0x05 means records for players 0 and 2, in that order.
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
    // Kills and deaths alternate, so the second player's numbers are at indexes 2 and 3.
    for (uint8_t i = 0; i < 2 * u8Count; ++i) u8Pairs[i] = in.ReadU8();
    if (in.IsBad()) return false;
    ForKnownPlayers(game, u8Count, [&](uint8_t i, uint8_t u8Slot) {
        // Not tested for null because ForKnownPlayers has just found a ship in this slot.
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
    // The killer may be nobody, or a player unknown here; both arrive as none.
    game.ApplyKillEvent(LocalSlotOf(game, u8Killer), u8VictimSlot, u8Weapon, u8Kills, u8Deaths);
    // Written after the kill event, so the server's vector is the one that remains.
    pVictim->m_VecDeath = deathVector;
    return true;
}

bool ClientMessage(CGame& game, CNetMessageReader& in) {
    const uint8_t u8Type = in.ReadU8();
    switch (u8Type) {
    case NET_MSG_ASSIGN_PLAYER_ID:
        return ClientAssignPlayerId(game, in);
    case NET_MSG_PONG: {
        // Echoed unchanged, so the server measures the round trip too.
        SendTwoBytes(game, 0, NET_MSG_PONG, in.ReadU8());
        NetPlayerRecord& own = game.m_PlayerRecords[0];
        own.m_fLatency = (g_Timer.GetElapsedSeconds() - own.m_fPingSeconds) * 0.5f;
        return true;
    }
    case NET_MSG_DISCONNECT: {
        const uint8_t u8IdByte = in.ReadU8();
        const uint8_t u8HostId = u8IdByte >> 4;
        // Host 0 is the server, and the local id is this client; either one ends the whole
        // connection. Any other host means that one player left: 0x23 removes player 3 and the
        // match goes on.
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
        // Only the moment of arrival is used; the time inside the message is not read.
        game.m_u32LastClockReading = CNetSocket::NowMs();
        return true;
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
        // An unknown player is reported, while a known ship without a network pilot is passed over
        // silently below.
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

}  // namespace

// Local host id 0 is the server. The result tells the caller whether the message was acceptable,
// not whether it had an effect.
bool CGame::HandleNetMessages(uint8_t u8HostId, CNetMessageReader& message) {
    if (m_NetSocket.m_u8LocalId == 0) return ServerMessage(*this, u8HostId, message);
    return ClientMessage(*this, message);
}
