#pragma once
#include <cstdint>

#include "Platform/Math.h"

// What a death tells the announcer and the network. Neither is built yet;
// until they are, nothing is said, this copy of the game plays alone (it is
// no network client and has no host id) and nothing is sent.

// Stand in for the announcer's event line, the killer's kill line and the
// character's special line.
inline void EmceeAnnounceEvent(uint8_t /*u8Attacker*/, uint8_t /*u8Victim*/, int32_t /*s32WeaponId*/) {}
inline void EmceeSayKillLine(uint8_t /*u8Attacker*/, uint8_t /*u8Victim*/) {}
inline void EmceeSaySpecialLine(uint8_t /*u8Slot*/) {}

// A client learns of deaths only from the host.
inline bool IsNetworkClient() { return false; }
// Only the host (host id 0) sends kills; a game alone has no host id.
inline bool IsNetworkHost() { return false; }
// Stands in for the game's kill message to the peers.
inline void SendKillEvent(uint8_t /*u8Attacker*/, uint8_t /*u8Victim*/, int32_t /*s32WeaponId*/,
                          const plat::Vec3& /*deathVector*/) {}
