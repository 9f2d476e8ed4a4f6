#pragma once
#include <cstdint>

#include "Platform/Math.h"

// What a death tells the announcer and the network. The announcer is not
// built yet; until it is, nothing is said.

// Stand in for the announcer's event line, the killer's kill line and the
// character's special line.
inline void EmceeAnnounceEvent(uint8_t /*u8Attacker*/, uint8_t /*u8Victim*/, int32_t /*s32WeaponId*/) {}
inline void EmceeSayKillLine(uint8_t /*u8Attacker*/, uint8_t /*u8Victim*/) {}
inline void EmceeSaySpecialLine(uint8_t /*u8Slot*/) {}

// A client learns of deaths only from the host.
bool IsNetworkClient();
// Only the host (host id 0) sends kills; a game alone has no host id.
bool IsNetworkHost();
// The kill message to the clients.
void SendKillEvent(uint8_t u8Attacker, uint8_t u8Victim, int32_t s32WeaponId, const plat::Vec3& deathVector);
