/*
 * Reads, checks and applies the pieces that network messages share, and picks the handler for each
 * message. Reading and acting are kept apart: ReadPlayerInfo and ReadShipInput fill plain structs
 * and mark the reader bad on a value out of range, while AddPlayerShip, WelcomePlayer and
 * ApplyShipInput change the game and rely on those checks. The remote player map serves both ends:
 * on the host it gives a slot's host id, on a client the local slot of a player id.
 */
#include "Networking/NetHandlerParts.h"

#include <algorithm>
#include <string>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Definitions/Characters.h"
#include "Definitions/InputTables.h"
#include "Networking/NetMessageReader.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

// The last action a control byte may name: the target choice.
constexpr uint8_t NET_LAST_SENT_ACTION = GAME_ACTION_TARGET_SELECTED;

// Any value past the last slot, NET_NO_ID among them, clears the target, and the lock gained on
// the old one goes with it.
void SetShipTarget(CShip& ship, uint8_t u8Slot) {
    if (u8Slot < NET_PLAYER_SLOTS) {
        ship.SetTarget(u8Slot);
        return;
    }
    ship.m_u8TargetSlot = NET_NO_ID;
    ship.m_fLockProgress = 0.0f;
}

}  // namespace

bool IsSlotOrNone(uint8_t u8Value) { return u8Value < NET_PLAYER_SLOTS || u8Value == NET_NO_ID; }

bool IsTargetAction(uint32_t u32Action) {
    return u32Action == GAME_ACTION_TARGET_NEXT || u32Action == GAME_ACTION_TARGET_PREV ||
           u32Action == GAME_ACTION_TARGET_SELECTED;
}

// The lowest matching slot wins. HostState takes a map entry of 0 for no host, so an id of 0 finds
// the first empty entry and not a player.
uint8_t PlayerOfHost(const CGame& game, uint8_t u8HostId) {
    for (uint8_t u8Slot = 0; u8Slot < NET_PLAYER_SLOTS; ++u8Slot) {
        if (game.m_u8RemotePlayerMap[u8Slot] == u8HostId) return u8Slot;
    }
    return NET_NO_ID;
}

// An id that is no slot comes back as NET_NO_ID, so "no target" survives the translation.
uint8_t LocalSlotOf(const CGame& game, uint8_t u8PlayerId) {
    return u8PlayerId < NET_PLAYER_SLOTS ? game.m_u8RemotePlayerMap[u8PlayerId] : NET_NO_ID;
}

// Only the low four bits count: 0x93 gives player 3, while 0x0C gives 12 and marks the message
// bad. The bad id is still returned, so check the reader before using it as an index.
uint8_t ReadPlayerNibble(CNetMessageReader& in) {
    const uint8_t u8PlayerId = in.ReadU8() & 0x0F;
    in.Require(u8PlayerId < NET_PLAYER_SLOTS);
    return u8PlayerId;
}

std::string ReadCountedText(CNetMessageReader& in) {
    const uint8_t u8Length = in.ReadU8();
    return in.ReadString(u8Length);
}

// Passes a message on unchanged but for byte 1, which takes the id byte the caller gives.
void Relay(CGame& game, CNetMessageReader& in, uint8_t u8IdByte, uint8_t u8LeaveOut) {
    uint8_t* pBuffer = game.m_NetSocket.m_u8SendBuffer;
    std::copy(in.Data(), in.Data() + in.Length(), pBuffer);
    pBuffer[1] = u8IdByte;
    game.m_NetSocket.Broadcast(pBuffer, in.Length(), u8LeaveOut);
}

void SendTwoBytes(CGame& game, uint8_t u8HostId, uint8_t u8Type, uint8_t u8Byte) {
    const uint8_t message[2] = {u8Type, u8Byte};
    game.m_NetSocket.Send(u8HostId, message, sizeof(message));
}

void ReadPlayerInfo(CNetMessageReader& in, PlayerInfo& info) {
    info.u8Character = in.ReadU8InRange(0, CHARACTER_COUNT - 1);
    info.u8Team = in.ReadU8InRange(0, 1);
    info.strName = ReadCountedText(in);
    // The character indexes the name table below, so a bad read must stop here.
    if (in.IsBad()) return;
    CShip* pTemplate = nullptr;
    g_Assets.GetAsset(CHARACTER_SHORT_NAMES[info.u8Character], pTemplate, false);
    // A character whose ship cannot be had here makes the whole message bad, before a ship is
    // added for it.
    in.Require(pTemplate != nullptr);
}

// Call after AddPlayerShip has filled the slot: the network id and the cleared controls go to the
// ship standing there.
void WelcomePlayer(CGame& game, uint8_t u8Slot, uint8_t u8PlayerId, const PlayerInfo& info) {
    const char* pszShort = CHARACTER_SHORT_NAMES[info.u8Character];
    game.m_pNetMatch->CharacterLine(info.u8Character, info.strName,
                                    info.strName + " joined the game as " + pszShort + " (Remote player ID " +
                                        std::to_string(u8PlayerId) + "  Local player ID " +
                                        std::to_string(u8Slot) + ")");
    if (CShip* pShip = LevelGetShip(u8Slot)) {
        pShip->m_u8NetworkId = u8PlayerId;
        if (CNetworkPilot* pPilot = AsNetworkPilot(pShip->m_pPilot)) {
            pPilot->ClearControls();
            pPilot->MarkSent();
        }
    }
    // The HUD must know the ship before the score list is refilled, as the list is built from the
    // HUD's ships.
    game.m_pNetMatch->SetPilotSlot(u8Slot);
    game.m_pNetMatch->RefillScoreList();
    ++g_s32NetPlayerCount;
}

// The slot is to be used only when this returns true.
bool AddPlayerShip(CGame& game, const PlayerInfo& info, uint8_t& u8Slot) {
    if (game.m_pNetMatch->AddNetworkShip(CHARACTER_SHORT_NAMES[info.u8Character], info.strName, info.u8Team, u8Slot) &&
        u8Slot < NET_PLAYER_SLOTS) {
        return true;
    }
    game.m_pNetMatch->InfoLine("Error: Unable to add ship for player");
    return false;
}

// The flag byte holds X in bit 7, Y in bit 6 and the count of control bytes in the low six. A
// target choice takes two of that count: 0x82 means an X value, then two bytes, which may be one
// target pair.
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
        if (!in.Require((u8Byte >> 2) <= NET_LAST_SENT_ACTION)) return;
        if ((u8Byte >> 2) != GAME_ACTION_TARGET_SELECTED) continue;
        // A target choice as the last counted byte has no target after it, and ApplyShipInput
        // would read past the input.
        if (!in.Require(i + 1 < input.u8Count)) return;
        input.u8Bytes[++i] = in.ReadU8();
        in.Require(IsSlotOrNone(input.u8Bytes[i]));
    }
}

// Expects input that ReadShipInput found good: the action indexes the pilot's controls unchecked.
// Ship 0 is this copy's own, so its steering is left to the local player.
void ApplyShipInput(CGame& game, CShip& ship, CNetworkPilot& pilot, const ShipInput& input, bool bClient) {
    const bool bOwnShip = ship.m_u8SlotIndex == 0;
    if (!bOwnShip) {
        if (input.bHasX) pilot.m_fSentSteerX = input.fX;
        if (input.bHasY) pilot.m_fSentSteerY = input.fY;
    }
    for (uint8_t i = 0; i < input.u8Count; ++i) {
        const uint8_t u8Byte = input.u8Bytes[i];
        const uint32_t u32Action = u8Byte >> 2;
        // Bit 1 becomes 0x10 and bit 0 becomes 0x01. Byte 22 is action 5 with state 0x10, a fresh
        // press; 23 is the same action held, 0x11, which does not trigger the one-time actions
        // again.
        const uint8_t u8State = static_cast<uint8_t>(((u8Byte & 0x02) ? 0x10 : 0) | (u8Byte & 0x01));
        const bool bFresh = u8State == 0x10;
        if (bOwnShip) game.m_bResendControls = 1;
        switch (u32Action) {
        case GAME_ACTION_EXTRA:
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
            // Steps over the target byte, so the loop does not take it for a control.
            const uint8_t u8Target = input.u8Bytes[++i];
            SetShipTarget(ship, bClient ? LocalSlotOf(game, u8Target) : u8Target);
            break;
        }
        default:
            pilot.m_u8Controls[u32Action] = u8State;
            break;
        }
    }
    // Runs even with no control bytes, since steering alone is input the ships must process.
    game.m_pNetMatch->SetLevelStarted();
}

CNetworkPilot* InputPilotOf(CShip* pShip) { return pShip ? AsNetworkPilot(pShip->m_pPilot) : nullptr; }

// Local id 0 is the host, which needs the sender's id to tell its clients apart.
bool CGame::HandleNetMessages(uint8_t u8HostId, CNetMessageReader& message) {
    if (m_NetSocket.m_u8LocalId == 0) return HandleServerMessage(*this, u8HostId, message);
    return HandleClientMessage(*this, message);
}
