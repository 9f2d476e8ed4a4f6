#pragma once
#include <cstdint>

#include "Networking/NetGameProtocol.h"

class CShip;

// How a client keeps the remote ships on their host's track. Each ship flies
// on by its own controls; a snapshot is compared, at the first step that has
// reached the host's clock of it, with where this copy had the ship then,
// and what differs is corrected over the next steps in proportion to what is
// left, position and orientation alike.

// The host's clock of a snapshot from the low 16 bits it carries, read
// against this copy's clock (kept on the host's).
uint32_t NetSnapshotClockMs(uint16_t u16Stamp, uint32_t u32NowMs);

// Puts the ship where the host has it and forgets its track: its first
// snapshot (flown on to now), or a respawn (where the host brought it back).
void NetPlaceShip(NetPlayerRecord& record, CShip& ship, uint32_t u32NowMs, bool bRespawned);

// Takes a snapshot for the next step to measure.
void NetTakeSnapshot(NetPlayerRecord& record, const plat::Vec3& position, const plat::Quat& orientation,
                     float fSpeed, uint32_t u32HostMs);

// One level step of the ship at the step's clock: measures a waiting
// snapshot, adds the step's share of the correction and remembers the step.
void NetFollowStep(NetPlayerRecord& record, CShip& ship, uint32_t u32StepMs, float fStepSeconds);

// This copy stalled (its frame dropped steps): its track is broken off and
// the next snapshot places the ship.
void NetFollowStalled(NetPlayerRecord& record);
