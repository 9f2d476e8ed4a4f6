/*
 * Passes each question on to the function pointer installed for it in one global table. A null
 * pointer counts as no level, so callers can ask at any time without testing the table first.
 */
#include "Ships/LevelLookups.h"

LevelLookups g_LevelLookups;

CShip* LevelGetShip(uint32_t u32Slot) {
    return g_LevelLookups.pfnGetShip ? g_LevelLookups.pfnGetShip(u32Slot) : nullptr;
}

bool LevelIsShip(const CCollidableObject* pObject) {
    return g_LevelLookups.pfnIsShip && g_LevelLookups.pfnIsShip(pObject);
}

bool LevelIsTeamGame() { return g_LevelLookups.pfnIsTeamGame && g_LevelLookups.pfnIsTeamGame(); }

CProjectile* LevelGetFreeProjectile(const CProjectile& tmpl) {
    return g_LevelLookups.pfnGetFreeProjectile ? g_LevelLookups.pfnGetFreeProjectile(tmpl) : nullptr;
}

void LevelForEachLiveProjectile(const std::function<void(CProjectile&)>& visit) {
    if (g_LevelLookups.pfnForEachLiveProjectile) g_LevelLookups.pfnForEachLiveProjectile(visit);
}

std::optional<plat::Vec3> LevelNextSpawnPoint() {
    // nullopt keeps "nowhere to go" distinct from a real spawn point at the origin.
    if (!g_LevelLookups.pfnNextSpawnPoint) return std::nullopt;
    return g_LevelLookups.pfnNextSpawnPoint();
}
