#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "Platform/Math.h"

class CCollidableObject;
class CProjectile;
class CShip;

// What ships, weapons, shields and projectiles ask of the running level,
// which owns the ship slots and the projectile pool. The level installs the
// lookups when a match starts; while one is missing the answer is the empty
// one: no ship in any slot, no team game, no projectile to fire.
struct LevelLookups {
    // The ship of a slot that holds one; null for a free slot or an index
    // past the eight slots.
    CShip* (*pfnGetShip)(uint32_t u32Slot) = nullptr;
    // Whether the object is one of the eight slot ships.
    bool (*pfnIsShip)(const CCollidableObject* pObject) = nullptr;
    bool (*pfnIsTeamGame)() = nullptr;
    // A pooled projectile made a copy of the template, now live.
    CProjectile* (*pfnGetFreeProjectile)(const CProjectile& tmpl) = nullptr;
    // Visits every projectile in the level's live list (computer pilots
    // look for missiles flying at them).
    void (*pfnForEachLiveProjectile)(const std::function<void(CProjectile&)>& visit) = nullptr;
    // The level's next spawn point, for abilities that jump the ship.
    plat::Vec3 (*pfnNextSpawnPoint)() = nullptr;
};
extern LevelLookups g_LevelLookups;

CShip* LevelGetShip(uint32_t u32Slot);
bool LevelIsShip(const CCollidableObject* pObject);
bool LevelIsTeamGame();
CProjectile* LevelGetFreeProjectile(const CProjectile& tmpl);
void LevelForEachLiveProjectile(const std::function<void(CProjectile&)>& visit);
// None without a level, or on a LAN client: the ship then stays as it is.
std::optional<plat::Vec3> LevelNextSpawnPoint();
