#include "Networking/NetShipFollow.h"

#include <algorithm>
#include <cmath>

#include "Ships/Extra.h"
#include "Ships/Ship.h"

namespace {

plat::Quat Conjugate(const plat::Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

// The turn from one orientation to another, as an axis times radians the
// short way round (turned in the world after the first).
plat::Vec3 TurnBetween(const plat::Quat& from, const plat::Quat& to) {
    plat::Quat turn = plat::QuatNormalize(plat::QuatMultiply(Conjugate(from), to));
    if (turn.w < 0.0f) turn = {-turn.x, -turn.y, -turn.z, -turn.w};
    plat::Vec3 axis;
    float fAngle = 0.0f;
    plat::QuatToAxisAngle(turn, axis, fAngle);
    return fAngle > 1e-6f ? axis * fAngle : plat::Vec3{};
}

plat::Quat Orientation(const CShip& ship) { return plat::QuatNormalize(plat::QuatRotationMatrix(ship.m_WorldMatrix)); }

void SetOrientation(CShip& ship, const plat::Quat& q) {
    const plat::Matrix turn = plat::MatrixRotationQuaternion(plat::QuatNormalize(q));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) ship.m_WorldMatrix.m[row][col] = turn.m[row][col];
    }
}

// A vector as it stands to the axes of one matrix, put the same way to the
// axes of another.
plat::Vec3 TurnedWith(const plat::Vec3& v, const plat::Matrix& from, const plat::Matrix& to) {
    plat::Vec3 turned{};
    for (int row = 0; row < 3; ++row) {
        const plat::Vec3 a{from.m[row][0], from.m[row][1], from.m[row][2]};
        const plat::Vec3 b{to.m[row][0], to.m[row][1], to.m[row][2]};
        turned = turned + b * plat::Vec3Dot(v, a);
    }
    return turned;
}

// The way the host's ship went between its last two snapshots, when they
// are of flight close enough together to tell it. A ship that leapt between
// them (an ability that jumps it across the arena) went no way: taken as
// one, it would fly on at thousands of units a second.
bool HostWay(const NetPlayerRecord& record, plat::Vec3& way) {
    const uint32_t u32Span = record.m_u32ReceivedMs - record.m_u32PreviousMs;
    if (!record.m_bHasPrevious || u32Span < 100 || u32Span > NET_HOST_STALL_MS) return false;
    const float fSpan = static_cast<float>(u32Span) * 0.001f;
    const plat::Vec3 went = record.m_VecTargetPosition - record.m_VecPreviousPosition;
    if (plat::Vec3Length(went) > NET_PLACE_DISTANCE + std::fabs(record.m_fReceivedSpeed) * fSpan) return false;
    way = went / fSpan;
    return true;
}

// Whether this copy's ship ran an extra or special that sets its speed (a
// dash) at any step since the clock given. Over such a span the ship went
// the ability's way, not its own, and this copy, whose press came later,
// ran it later and shorter than the host's: the two ways differ by the
// ability's timing, which is neither a push nor the pace the ship flies at
// now. An ability that leaves the speed alone (a shield's charge) may run
// for a long time and changes neither.
bool RanDashSince(const NetPlayerRecord& record, const CShip& ship, uint32_t u32Ms) {
    const auto ran = [u32Ms](const NetAbilityTrack& track, const CExtra* pAbility) {
        return pAbility && (pAbility->m_u16Flags & EXTRA_FLAG_CONTROLS_SPEED) != 0 &&
               (track.bRunning || (track.bEnded && static_cast<int32_t>(track.u32EndedMs - u32Ms) > 0));
    };
    return ran(record.m_Extra, ship.m_pExtra.get()) || ran(record.m_Special, ship.m_pSpecial.get());
}

// The ship goes the host's way. A push it carries (a hit, a ram) stays
// with it, as it does on the host however the ship is flown; the rest is
// its engine's, which in a turn lags the nose on the host as here.
void TakeWay(CShip& ship, const plat::Vec3& way) {
    const plat::Vec3 push = ship.m_Physics.m_VecVelocity - ship.m_VecEngineVelocity;
    ship.m_Physics.m_VecVelocity = way;
    ship.m_VecEngineVelocity = way - push;
}

// A ship put on the host's track flies as the host's does, on the way the
// host's went since the snapshot before when that is known. When it is not,
// the engine is settled along the nose for now and the track broken off,
// so the next snapshot gives the ship the host's way.
void SettleFlight(NetPlayerRecord& record, CShip& ship) {
    plat::Vec3 way;
    if (HostWay(record, way)) {
        TakeWay(ship, way);
        return;
    }
    // Over a silence of the host this copy flew on alone: it rammed what
    // the host's never did, and a ship just brought back gathered way the
    // host's did not. The engine and the push its ship had when the host
    // last spoke are the host's.
    ship.m_VecEngineVelocity = record.m_VecEngineAtSnapshot;
    ship.m_Physics.m_VecVelocity = record.m_VecEngineAtSnapshot + record.m_VecPushAtSnapshot;
    record.m_uTrackCount = record.m_uTrackNext = 0;
}

// A zero quaternion is no orientation at all; the ship keeps its own.
bool HasOrientation(const plat::Quat& q) { return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f; }

// Moves and turns the ship by the amounts given and counts them in its sums.
void Correct(NetPlayerRecord& record, CShip& ship, const plat::Vec3& move, const plat::Vec3& turn) {
    const plat::Vec3 placed = ship.m_VecPosition + move;
    ship.SetPosition(&placed);
    const float fAngle = plat::Vec3Length(turn);
    if (fAngle > 1e-7f) {
        const plat::Matrix before = ship.m_WorldMatrix;
        SetOrientation(ship, plat::QuatMultiply(Orientation(ship), plat::QuatRotationAxis(turn / fAngle, fAngle)));
        // The engine's way turns with the nose, as it would have had the
        // ship turned so by itself; a push on it stays as it was.
        const plat::Vec3 engine = TurnedWith(ship.m_VecEngineVelocity, before, ship.m_WorldMatrix);
        ship.m_Physics.m_VecVelocity = ship.m_Physics.m_VecVelocity + (engine - ship.m_VecEngineVelocity);
        ship.m_VecEngineVelocity = engine;
    }
    record.m_VecMoved = record.m_VecMoved + move;
    record.m_VecTurned = record.m_VecTurned + turn;
    ship.UpdateMatrix();
    ship.m_Shield.FollowShip();
}

// Where the snapshot's ship is at the clock given, flown straight on.
plat::Vec3 FlownOn(const NetPlayerRecord& record, uint32_t u32Ms) {
    const float fAge = static_cast<float>(static_cast<int32_t>(u32Ms - record.m_u32ReceivedMs)) * 0.001f;
    if (!HasOrientation(record.m_QuatReceived)) return record.m_VecTargetPosition;
    const plat::Matrix m = plat::MatrixRotationQuaternion(plat::QuatNormalize(record.m_QuatReceived));
    const plat::Vec3 forward{m.m[2][0], m.m[2][1], m.m[2][2]};
    return record.m_VecTargetPosition - forward * (record.m_fReceivedSpeed * fAge);
}

// The track's step i, oldest first.
const NetTrackStep& TrackStep(const NetPlayerRecord& record, size_t i) {
    const size_t uOldest = record.m_uTrackCount < NET_TRACK_STEPS ? 0 : record.m_uTrackNext;
    return record.m_Track[(uOldest + i) % NET_TRACK_STEPS];
}

// Where the track had the ship at the clock given, between two steps that
// follow each other; false when the track does not reach that far back or
// breaks off there.
bool TrackAt(const NetPlayerRecord& record, uint32_t u32Ms, NetTrackStep& at) {
    for (size_t i = record.m_uTrackCount; i-- > 1;) {
        const NetTrackStep& a = TrackStep(record, i - 1);
        const NetTrackStep& b = TrackStep(record, i);
        if (static_cast<int32_t>(u32Ms - a.u32Ms) < 0) continue;
        const uint32_t u32Gap = b.u32Ms - a.u32Ms;
        if (static_cast<int32_t>(u32Ms - b.u32Ms) > 0 || u32Gap == 0 || u32Gap > 2 * 16) return false;
        const float t = static_cast<float>(u32Ms - a.u32Ms) / static_cast<float>(u32Gap);
        at.u32Ms = u32Ms;
        at.position = plat::Vec3Lerp(a.position, b.position, t);
        at.orientation = plat::QuatSlerp(a.orientation, b.orientation, t);
        at.moved = plat::Vec3Lerp(a.moved, b.moved, t);
        at.turned = plat::Vec3Lerp(a.turned, b.turned, t);
        return true;
    }
    return false;
}

void RememberFlight(NetPlayerRecord& record, const CShip& ship) {
    record.m_VecEngineAtSnapshot = ship.m_VecEngineVelocity;
    record.m_VecPushAtSnapshot = ship.m_Physics.m_VecVelocity - ship.m_VecEngineVelocity;
}

void Remember(NetPlayerRecord& record, const CShip& ship, uint32_t u32Ms) {
    record.m_Track[record.m_uTrackNext] = {u32Ms, ship.m_VecPosition, Orientation(ship), record.m_VecMoved,
                                           record.m_VecTurned};
    record.m_uTrackNext = (record.m_uTrackNext + 1) % NET_TRACK_STEPS;
    record.m_uTrackCount = std::min(record.m_uTrackCount + 1, NET_TRACK_STEPS);
}

plat::Vec3 Capped(const plat::Vec3& v, float fMost) {
    const float fLength = plat::Vec3Length(v);
    return fLength > fMost ? v * (fMost / fLength) : v;
}

// How far a step's correction may go the way given, forward or across the
// ship's flight, before the ship's drawn pace (its flight plus the
// correction) passes the most a ship is seen to fly. A ship slowed or
// turned aside by a ram on this copy only flies well under its speed and
// falls behind faster than a share of its speed wins back; one already at
// its pace gains nothing, and one held back keeps the share alone, so it is
// never seen to stop. Never more than the ship flies in the step.
float RoomToPace(const CShip& ship, const plat::Vec3& way, float fStepSeconds) {
    const float fLength = plat::Vec3Length(way);
    if (fLength <= 0.0f) return 0.0f;
    const plat::Vec3 flight = ship.m_Physics.m_VecVelocity * fStepSeconds;
    const float fPace = ship.m_fCurSpeed * NET_CORRECTION_MOST_PACE * fStepSeconds;
    const float fAlong = plat::Vec3Dot(flight, way) / fLength;
    const float fRoom = fAlong * fAlong - plat::Vec3LengthSq(flight) + fPace * fPace;
    if (fAlong < 0.0f || fRoom <= 0.0f) return 0.0f;
    return std::min(std::sqrt(fRoom) - fAlong, ship.m_fCurSpeed * fStepSeconds);
}

// A step's correction with no more of it along the ship's flight than
// takes the flight to NET_CORRECTION_MOST_PACE times its speed, or times
// the way its host's went, where that is faster and was the ship's own (no
// dash since the snapshot before, whose end the way would still carry at
// several times the ship's pace). A ship carrying a push
// the host's lacks (a ram on this copy only) may already outrun both, and
// the glide's least share on top would have it seen to leap ahead; across
// the flight, or back against it, the correction turns or slows the ship,
// and is kept. What is held back waits for later steps.
plat::Vec3 WithinPace(const NetPlayerRecord& record, const CShip& ship, const plat::Vec3& move, float fStepSeconds) {
    const plat::Vec3 flight = ship.m_Physics.m_VecVelocity * fStepSeconds;
    const float fFlight = plat::Vec3Length(flight);
    if (fFlight <= 0.0f) return move;
    const plat::Vec3 ahead = flight / fFlight;
    const float fAlong = plat::Vec3Dot(move, ahead);
    plat::Vec3 hostWay;
    const float fHostPace = !RanDashSince(record, ship, record.m_u32PreviousMs) && HostWay(record, hostWay)
                                ? plat::Vec3Length(hostWay)
                                : 0.0f;
    const float fPace = std::max(std::max(ship.m_fCurSpeed, fHostPace) * NET_CORRECTION_MOST_PACE,
                                 NET_CORRECTION_SLOWEST_PER_SECOND) *
                        fStepSeconds;
    const float fRoom = std::max(fPace - fFlight, 0.0f);
    return fAlong > fRoom ? move - ahead * (fAlong - fRoom) : move;
}

// The way the host's ship went between its last two snapshots, against
// the way this copy's went over the same time (its corrections left out):
// what differs is a push one copy had and the other not, which the ship
// would carry on forever, so the ship's drift takes a share of it. A copy
// that lost its track (it stalled) takes the host's way whole.
void MatchDrift(NetPlayerRecord& record, CShip& ship) {
    plat::Vec3 hostWay;
    if (!HostWay(record, hostWay)) return;
    // A ship just brought back is gathering way, here later than there;
    // that is no push.
    if (static_cast<int32_t>(record.m_u32PreviousMs - record.m_u32SettledMs) < 0) return;
    // Nor is a dash that ran here later than there.
    if (RanDashSince(record, ship, record.m_u32PreviousMs)) return;
    NetTrackStep a, b;
    if (!TrackAt(record, record.m_u32PreviousMs, a)) {
        TakeWay(ship, hostWay);
        return;
    }
    if (!TrackAt(record, record.m_u32ReceivedMs, b)) return;
    const float fSpan = static_cast<float>(record.m_u32ReceivedMs - record.m_u32PreviousMs) * 0.001f;
    const plat::Vec3 difference =
        (hostWay - (b.position - a.position - (b.moved - a.moved)) / fSpan) * NET_DRIFT_CORRECTION_SHARE;
    // A little at a time, so the ship is not seen to lurch.
    const float fMost = std::max(ship.m_fCurSpeed, plat::Vec3Length(ship.m_Physics.m_VecVelocity)) * NET_DRIFT_CHANGE_SHARE;
    ship.m_Physics.m_VecVelocity = ship.m_Physics.m_VecVelocity + Capped(difference, fMost);
}

// A step's turn correction with no more of it than takes the ship's turn in
// the step, its own and the correction's, to NET_TURN_DRAWN_MOST_PER_SECOND,
// or to its own where that is more. Most of what a snapshot finds in a turn
// is this copy's controls reaching it later than the host's did: the ship
// is still turning by them the way the correction would, and both at once
// swing it past the host's, to be turned back at the next snapshot. A ship
// turning the other way, or well under that by itself, keeps the
// correction.
plat::Vec3 WithinTurn(const NetPlayerRecord& record, const CShip& ship, const plat::Vec3& turn, float fStepSeconds) {
    const float a = plat::Vec3LengthSq(turn);
    if (!HasOrientation(record.m_QuatAfterStep) || a <= 1e-12f) return turn;
    const plat::Vec3 own = TurnBetween(record.m_QuatAfterStep, Orientation(ship));
    const float fMost = std::max(plat::Vec3Length(own), NET_TURN_DRAWN_MOST_PER_SECOND * fStepSeconds);
    // The largest share s of the turn with |own + s * turn| <= fMost.
    const float b = 2.0f * plat::Vec3Dot(own, turn);
    const float c = plat::Vec3LengthSq(own) - fMost * fMost;
    const float fShare = (-b + std::sqrt(std::max(b * b - 4.0f * a * c, 0.0f))) / (2.0f * a);
    return turn * std::clamp(fShare, 0.0f, 1.0f);
}

// The error the waiting snapshot finds at the step's clock: what differs
// from where this copy had the ship when the host took it, less what was
// corrected since. A snapshot from before the remembered track is flown on
// to now and compared with the ship as it is.
void Measure(const NetPlayerRecord& record, const CShip& ship, uint32_t u32Ms, plat::Vec3& error, plat::Vec3& turn) {
    NetTrackStep then;
    if (!record.m_bPlaceNext && TrackAt(record, record.m_u32ReceivedMs, then)) {
        error = record.m_VecTargetPosition - then.position - (record.m_VecMoved - then.moved);
        turn = HasOrientation(record.m_QuatReceived)
                   ? TurnBetween(then.orientation, plat::QuatNormalize(record.m_QuatReceived)) -
                         (record.m_VecTurned - then.turned)
                   : plat::Vec3{};
        return;
    }
    error = FlownOn(record, u32Ms) - ship.m_VecPosition;
    turn = HasOrientation(record.m_QuatReceived)
               ? TurnBetween(Orientation(ship), plat::QuatNormalize(record.m_QuatReceived))
               : plat::Vec3{};
}


}  // namespace

uint32_t NetSnapshotClockMs(uint16_t u16Stamp, uint32_t u32NowMs) {
    const int16_t s16Since = static_cast<int16_t>(static_cast<uint16_t>(u32NowMs) - u16Stamp);
    return u32NowMs - static_cast<uint32_t>(static_cast<int32_t>(s16Since));
}

void NetPlaceShip(NetPlayerRecord& record, CShip& ship, uint32_t u32NowMs, bool bRespawned) {
    // A ship just brought back gathers way from standing, here as there:
    // it starts where the host started it, and the steps take it on.
    const plat::Vec3 at = bRespawned ? record.m_VecTargetPosition : FlownOn(record, u32NowMs);
    ship.SetPosition(&at);
    if (HasOrientation(record.m_QuatReceived)) SetOrientation(ship, record.m_QuatReceived);
    record.m_bPlaced = 1;
    record.m_bSnapshotWaiting = 0;
    record.m_bPlaceNext = 0;
    record.m_bInterpolating = 0;
    record.m_VecCorrection = record.m_VecTurnCorrection = {};
    record.m_uTrackCount = record.m_uTrackNext = 0;
    record.m_u32SettledMs = record.m_u32ReceivedMs + NET_GATHERING_WAY_MS;
    record.m_bRejoining = 0;
    record.m_QuatAfterStep = Orientation(ship);
    RememberFlight(record, ship);
    ++record.m_u32Placements;
}

void NetTakeSnapshot(NetPlayerRecord& record, const plat::Vec3& position, const plat::Quat& orientation,
                     float fSpeed, uint32_t u32HostMs) {
    // The host's snapshots come every 200 ms; a longer gap is a host that
    // stood still and has just gone on, its ships no longer where this
    // copy flew them.
    if (static_cast<int32_t>(u32HostMs - record.m_u32ReceivedMs) > static_cast<int32_t>(NET_HOST_STALL_MS))
        record.m_bPlaceNext = 1;
    record.m_VecPreviousPosition = record.m_VecTargetPosition;
    record.m_u32PreviousMs = record.m_u32ReceivedMs;
    record.m_bHasPrevious = record.m_bPlaced;
    record.m_VecTargetPosition = position;
    record.m_QuatReceived = orientation;
    record.m_fReceivedSpeed = fSpeed;
    record.m_u32ReceivedMs = u32HostMs;
    record.m_bSnapshotWaiting = 1;
}

void NetFollowStep(NetPlayerRecord& record, CShip& ship, uint32_t u32StepMs, float fStepSeconds) {
    // The step is remembered before it is measured: a snapshot of this
    // step's clock, or of one since the last, is found on the track.
    Remember(record, ship, u32StepMs);
    // A snapshot taken after this step's clock waits for a later step; one
    // from over a second ahead is from a host whose clock this copy lost.
    const int32_t s32Age = static_cast<int32_t>(u32StepMs - record.m_u32ReceivedMs);
    if (record.m_bSnapshotWaiting && (s32Age >= 0 || s32Age < -1000)) {
        record.m_bSnapshotWaiting = 0;
        record.m_bRejoining =
            record.m_bRejoining && record.m_u32ReceivedMs - record.m_u32RejoinedMs < NET_REJOIN_MS;
        plat::Vec3 error, turn;
        Measure(record, ship, s32Age < 0 ? record.m_u32ReceivedMs : u32StepMs, error, turn);
        // For a moment after a stall each snapshot puts the ship in place:
        // the backlog comes over several frames, as much a frame as the link
        // passes, so the first snapshot read may be half a second old and
        // the ship placed by it only flown on straight.
        if (record.m_bPlaceNext || record.m_bRejoining ||
            plat::Vec3LengthSq(error) > NET_PLACE_DISTANCE * NET_PLACE_DISTANCE) {
            if (record.m_bPlaceNext) {
                record.m_bRejoining = 1;
                record.m_u32RejoinedMs = record.m_u32ReceivedMs;
            }
            Correct(record, ship, error, turn);
            SettleFlight(record, ship);
            record.m_VecCorrection = record.m_VecTurnCorrection = {};
            record.m_bPlaceNext = 0;
            ++record.m_u32Placements;
        } else {
            // Only a ship left to glide has its drift matched: a placed one
            // takes the host's way whole, and a share matched first would
            // stay with it as a push it never took.
            MatchDrift(record, ship);
            record.m_VecCorrection = error;
            record.m_VecTurnCorrection = turn;
        }
        record.m_bInterpolating = 1;
        RememberFlight(record, ship);
    }
    if (record.m_bInterpolating) {
        const float fShare = fStepSeconds / (fStepSeconds + NET_CORRECTION_SECONDS);
        const plat::Vec3 wanted = record.m_VecCorrection * fShare;
        const float fMost = std::max(
            std::max(ship.m_fCurSpeed * NET_CORRECTION_SPEED_SHARE, NET_CORRECTION_SLOWEST_PER_SECOND) * fStepSeconds,
            RoomToPace(ship, wanted, fStepSeconds));
        const plat::Vec3 move = Capped(WithinPace(record, ship, wanted, fStepSeconds), fMost);
        const plat::Vec3 turn = WithinTurn(
            record, ship, Capped(record.m_VecTurnCorrection * fShare, NET_TURN_CORRECTION_PER_SECOND * fStepSeconds),
            fStepSeconds);
        record.m_VecCorrection = record.m_VecCorrection - move;
        record.m_VecTurnCorrection = record.m_VecTurnCorrection - turn;
        Correct(record, ship, move, turn);
        if (plat::Vec3LengthSq(record.m_VecCorrection) <= 1e-8f && plat::Vec3LengthSq(record.m_VecTurnCorrection) <= 1e-8f)
            record.m_bInterpolating = 0;
    }
    record.m_QuatAfterStep = Orientation(ship);
}

void NetFollowStalled(NetPlayerRecord& record) {
    record.m_uTrackCount = record.m_uTrackNext = 0;
    record.m_bPlaceNext = 1;
}
