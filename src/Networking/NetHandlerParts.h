#pragma once
#include <array>
#include <cstdint>
#include <string>

class CGame;
class CNetMessageReader;
class CNetworkPilot;
class CShip;

// What the server's and the clients' message handlers share: reading ids,
// texts, player infos and input, and what both ends do with them.

// A byte that names a ship slot or nobody.
bool IsSlotOrNone(uint8_t u8Value);
// TARGET_NEXT, TARGET_PREV and TARGET_SELECTED, which go out only as a fresh
// choice: the target pair.
bool IsTargetAction(uint32_t u32Action);
// The ship slot of a host's player on the server: the slot its player info
// got, none before.
uint8_t PlayerOfHost(const CGame& game, uint8_t u8HostId);
// On a client: the local slot of the server's player id, none when unknown.
uint8_t LocalSlotOf(const CGame& game, uint8_t u8PlayerId);
// The player id of a client's id byte, which must name one of the slots.
uint8_t ReadPlayerNibble(CNetMessageReader& in);
std::string ReadCountedText(CNetMessageReader& in);
// Sends the message as it came, with its id byte rebuilt.
void Relay(CGame& game, CNetMessageReader& in, uint8_t u8IdByte, uint8_t u8LeaveOut);
// The server's player info about a ship (the name the server gave it) to
// every client but one.
void BroadcastPlayerInfo(CGame& game, uint8_t u8Slot, uint8_t u8IdByte, uint8_t u8LeaveOut);
void SendTwoBytes(CGame& game, uint8_t u8HostId, uint8_t u8Type, uint8_t u8Byte);

// What a player-info message describes.
struct PlayerInfo {
    uint8_t u8Character;
    uint8_t u8Team;
    std::string strName;
};
// The character must name a ship this copy has, so adding it cannot fail
// on a missing asset.
void ReadPlayerInfo(CNetMessageReader& in, PlayerInfo& info);
// A ship for the player: false, with the line, when the level has no room.
bool AddPlayerShip(CGame& game, const PlayerInfo& info, uint8_t& u8Slot);
// What both ends do with a player who has a ship now.
void WelcomePlayer(CGame& game, uint8_t u8Slot, uint8_t u8PlayerId, const PlayerInfo& info);

// An input message: steering, then control bytes, the target choice as a
// pair.
struct ShipInput {
    bool bHasX = false;
    bool bHasY = false;
    float fX = 0.5f;
    float fY = 0.5f;
    uint8_t u8Count = 0;
    std::array<uint8_t, 63> u8Bytes{};
};
void ReadShipInput(CNetMessageReader& in, ShipInput& input);
void ApplyShipInput(CGame& game, CShip& ship, CNetworkPilot& pilot, const ShipInput& input, bool bClient);
// The network pilot of the ship an input message is for; null when it has
// none.
CNetworkPilot* InputPilotOf(CShip* pShip);

// Each end's handling of one whole message; false for a bad one.
bool HandleServerMessage(CGame& game, uint8_t u8HostId, CNetMessageReader& in);
bool HandleClientMessage(CGame& game, CNetMessageReader& in);
