#pragma once
#include <cstdint>
#include <string>

#include "Networking/NetProtocol.h"
#include "Platform/Math.h"

class CGame;

// The ship slots of a match, which index the remote-player map and the
// per-player records.
inline constexpr uint8_t NET_PLAYER_SLOTS = 8;
// Longest name or chat text sent, so its length with the 0 fits one byte.
inline constexpr size_t NET_MAX_TEXT = 254;
// A snapshot further off than this (squared) is a teleport: the ship jumps.
inline constexpr float NET_SNAP_JUMP_FAR_SQ = 40000000.0f;
// A snapshot's error is spread over the steps of this long, about the time
// to the next snapshot, so a ship glides onto the server's track instead of
// being put there.
inline constexpr float NET_CORRECTION_SECONDS = 0.2f;
// The correction moves a ship at most this share of its speed faster or
// slower than its flight, and at least this many units a second; a rest
// this small (squared) is nothing.
inline constexpr float NET_CORRECTION_SPEED_SHARE = 0.4f;
inline constexpr float NET_CORRECTION_SLOWEST_PER_SECOND = 1.0f;
inline constexpr float NET_CORRECTION_DONE_SQ = 1e-6f;
// The control byte standing for a target choice; the target follows it.
inline constexpr uint8_t NET_TARGET_PAIR_BYTE = 72;

// What the game keeps of each player of a network match, by ship slot.
struct NetPlayerRecord {
    float m_fLatency = 0.0f;  // seconds, half the last round trip
    float m_fPingSeconds = 0.0f;
    plat::Vec3 m_VecTargetPosition;
    plat::Quat m_QuatReceived;
    // While interpolating: the error still to spread, over the seconds left.
    plat::Vec3 m_VecCorrection;
    float m_fCorrectionSeconds = 0.0f;
    uint8_t m_bInterpolating = 0;
    uint8_t m_bReady = 0;
    // On a client: a snapshot has put the ship where the server has it. A
    // ship this copy has just added stands at a spawn point of its own.
    uint8_t m_bPlaced = 0;
};

// The ping the score list shows for a ship slot: the latency measured for
// it, 0 where none was. The host measures every client, indexed by player
// id, which is the host's ship slot; a client measures only its own, kept
// at its slot 0.
float NetSlotLatency(uint8_t u8Slot);

// The remote players added to the running network match.
extern int32_t g_s32NetPlayerCount;

// Hands what the transport delivers to the game's own protocol.
class CGameNetProtocol final : public INetProtocol {
public:
    explicit CGameNetProtocol(CGame& game) : m_Game(game) {}

    bool HandleMessage(uint8_t u8HostId, CNetMessageReader& message) override;
    void ClientAccepted(uint8_t u8HostId) override;
    void HostLost(uint8_t u8HostId, NetHostLoss loss) override;
    void InfoLine(const std::string& strLine) override;
    void ClearPlayerIdMap() override;

private:
    CGame& m_Game;
};
