#pragma once
#include <cstdint>

#include "Networking/NetGameProtocol.h"

class CShip;

// How a client's copy of a remote ship runs its extra and its special while
// the host's does. Each copy starts an ability at the press, paid from its
// own meters, which hits seen on one copy only and a press the host passed
// by set apart; then one copy dashes or leaps where the other flies on. A
// snapshot says which of the two the host's copy ran at its moment: one
// this copy did not run then is started, one it ran alone is ended.

// The snapshot's bits for what the host's copy of the ship runs.
uint8_t NetAbilityStatusBits(const CShip& ship);

// After each step: when this copy's abilities of the ship started and
// ended.
void NetTrackAbilities(NetPlayerRecord& record, const CShip& ship, uint32_t u32StepMs);

// A snapshot's status byte, taken at the host's clock given.
void NetFollowAbilities(NetPlayerRecord& record, CShip& ship, uint8_t u8Status, uint32_t u32HostMs);
