#pragma once
#include <cstdint>

#include "Platform/Math.h"

// What a death tells the network: a client leaves deaths to the host,
// which sends them on.

// A client learns of deaths only from the host.
bool IsNetworkClient();
// Only the host (host id 0) sends kills; a game alone has no host id.
bool IsNetworkHost();
// The kill message to the clients.
void SendKillEvent(uint8_t u8Attacker, uint8_t u8Victim, int32_t s32WeaponId, const plat::Vec3& deathVector);
