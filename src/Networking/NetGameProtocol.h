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
// A ship found further off its host's track than this, a few ship lengths,
// is put there: no glide could win it back unseen.
inline constexpr float NET_PLACE_DISTANCE = 50.0f;
// The correction's pace: each step takes the share dt / (dt + this) of the
// error left, so most of it is gone within a few steps and a copy that
// strays fast is pulled back as fast.
inline constexpr float NET_CORRECTION_SECONDS = 0.05f;
// The correction moves a ship at most this share of its speed faster or
// slower than its flight, and at least this many units a second, so the
// ship is never seen to slide; an error it cannot win back that way grows
// past the distance above and is placed.
inline constexpr float NET_CORRECTION_SPEED_SHARE = 0.4f;
inline constexpr float NET_CORRECTION_SLOWEST_PER_SECOND = 1.0f;
// A ship flying slower than its speed (a ram on this copy only) may be
// corrected forward faster, up to this share of its speed in all; and no
// correction speeds a ship along its flight past this share of its speed
// or of its host's way, or past its flight where a push carries it faster.
inline constexpr float NET_CORRECTION_MOST_PACE = 1.3f;
// The turn the correction adds to a ship's own, radians a second.
inline constexpr float NET_TURN_CORRECTION_PER_SECOND = 2.0f;
// The most a ship is drawn to turn, its own turn and the correction
// together, radians a second; one turning faster by itself gets no more.
inline constexpr float NET_TURN_DRAWN_MOST_PER_SECOND = 2.4f;
// The share of the difference between the host's ship's way over the last
// two snapshots and this copy's over the same time that goes into the
// ship's drift each snapshot (a push on one copy only, which no engine
// takes back).
inline constexpr float NET_DRIFT_CORRECTION_SHARE = 0.5f;
// How long a ship brought back takes to gather way, about.
inline constexpr uint32_t NET_GATHERING_WAY_MS = 1500;
// The most that changes the ship's way at one snapshot, as a share of its
// speed.
inline constexpr float NET_DRIFT_CHANGE_SHARE = 0.1f;
// For this long (host clock) after a copy that stalled put a ship back on
// the host's track, every snapshot puts it in place.
inline constexpr uint32_t NET_REJOIN_MS = 800;
// Host snapshots this much further apart (host clock) mean the host
// stalled; the next one places its ships.
inline constexpr uint32_t NET_HOST_STALL_MS = 600;
// A client remembers this many steps (about a second) of each remote ship,
// to compare a snapshot with where the ship stood when it was taken.
inline constexpr size_t NET_TRACK_STEPS = 64;
// The control byte standing for a target choice; the target follows it.
inline constexpr uint8_t NET_TARGET_PAIR_BYTE = 72;
// Bits of a snapshot's status byte above the ship's own status bits: the
// host's copy of the ship runs its extra, its special.
inline constexpr uint8_t NET_STATUS_EXTRA_RUNNING = 0x20;
inline constexpr uint8_t NET_STATUS_SPECIAL_RUNNING = 0x40;
// A client's copy that started or ended an ability this close to a
// snapshot's moment ran it as the host's did then: the press reaches a
// client a little after the host took it.
inline constexpr uint32_t NET_ABILITY_MARGIN_MS = 50;

// When a client's copy of a ship last started and ended one of its
// abilities, by its clock.
struct NetAbilityTrack {
    uint8_t bRunning = 0;
    uint8_t bEnded = 0;
    uint32_t u32StartedMs = 0;
    uint32_t u32EndedMs = 0;
};

// A remote ship on a client as one of its steps left it: the step's clock
// (the host's, as the client keeps it), where it stood and how it faced,
// and the correction added to date (moved, and turned as an axis times
// radians).
struct NetTrackStep {
    uint32_t u32Ms = 0;
    plat::Vec3 position;
    plat::Quat orientation;
    plat::Vec3 moved;
    plat::Vec3 turned;
};

// What the game keeps of each player of a network match, by ship slot.
struct NetPlayerRecord {
    float m_fLatency = 0.0f;  // seconds, half the last round trip
    float m_fPingSeconds = 0.0f;
    // The last snapshot: where the host had the ship, how it faced, its
    // speed and the host's clock when it was taken.
    plat::Vec3 m_VecTargetPosition;
    plat::Quat m_QuatReceived;
    float m_fReceivedSpeed = 0.0f;
    uint32_t m_u32ReceivedMs = 0;
    // The one before it, for the way the host's ship went between the two.
    plat::Vec3 m_VecPreviousPosition;
    uint32_t m_u32PreviousMs = 0;
    uint8_t m_bHasPrevious = 0;
    // Host clock from which the ship's way is its own, not still gathered
    // since it was brought back.
    uint32_t m_u32SettledMs = 0;
    // Host clock of the snapshot that put the ship back on the host's track
    // after a stall; set while the NET_REJOIN_MS after it run.
    uint32_t m_u32RejoinedMs = 0;
    uint8_t m_bRejoining = 0;
    // The ship's engine's way, and what it carried beside (a push), when
    // this copy last measured it against a snapshot.
    plat::Vec3 m_VecEngineAtSnapshot;
    plat::Vec3 m_VecPushAtSnapshot;
    // Set while a snapshot waits for a step to measure the ship against it.
    uint8_t m_bSnapshotWaiting = 0;
    // Set while the ship is being moved onto the host's track.
    uint8_t m_bInterpolating = 0;
    uint8_t m_bReady = 0;
    // On a client: a snapshot has put the ship where the server has it. A
    // ship this copy has just added stands at a spawn point of its own.
    uint8_t m_bPlaced = 0;
    // The next measure puts the ship on the host's track outright (this
    // copy or the host stalled).
    uint8_t m_bPlaceNext = 0;
    // The error still to correct, moved and turned, and the sums added.
    plat::Vec3 m_VecCorrection;
    plat::Vec3 m_VecTurnCorrection;
    plat::Vec3 m_VecMoved;
    plat::Vec3 m_VecTurned;
    // How the ship faced after its last step, for the turn of the next.
    plat::Quat m_QuatAfterStep{};
    // The ship's last steps, oldest first from m_uTrackNext once full.
    NetTrackStep m_Track[NET_TRACK_STEPS];
    size_t m_uTrackCount = 0;
    size_t m_uTrackNext = 0;
    // Outright placements of this ship since the match began.
    uint32_t m_u32Placements = 0;
    // The ship's extra and special on this copy.
    NetAbilityTrack m_Extra;
    NetAbilityTrack m_Special;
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
