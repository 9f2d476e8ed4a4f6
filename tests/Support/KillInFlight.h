#pragma once
// A kill on its way at the moment a match is decided: a shipped homing
// missile fired at the player's ship from behind it, which one hit
// destroys.
#include <array>
#include <string>
#include <vector>

#include "Core/AssetStore.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextTableComponent.h"
#include "Ships/LevelLookups.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"
#include "World/Level.h"

// The missile flies its straight boost first, homing only after it, so it
// is launched some way ahead of its target, facing it (a ship's nose looks
// down its matrix's -z).
inline CProjectile& LaunchMissileAt(CShip& shooter, CShip& target) {
    CProjectile* pTemplate = nullptr;
    g_Assets.GetAsset("SidewinderMissile", pTemplate);
    CProjectile& missile = *LevelGetFreeProjectile(*pTemplate);
    plat::Matrix from = target.m_WorldMatrix;
    const plat::Vec3 at = target.m_VecPosition + target.GetDirection() * 150.0f;
    from.m[3][0] = at.x;
    from.m[3][1] = at.y;
    from.m[3][2] = at.z;
    missile.Launch(from, &shooter, target.m_u8SlotIndex);
    target.m_Shield.m_fEnergy = 0.0f;
    target.m_fHull = 1.0f;
    return missile;
}

// What a decided match shows of its result: every slot's score, the team
// scores, the winner and the score list as drawn (its cells and whether it
// says the match ended level).
struct ShownResult {
    std::array<int32_t, LEVEL_SHIP_SLOTS> scores{};
    std::array<int32_t, 2> teams{};
    uint8_t u8Winner = 0;
    std::vector<std::vector<std::string>> cells;
    bool bLevel = false;

    static ShownResult Of(const CLevel& level, const CHUD& hud) {
        ShownResult result;
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) result.scores[g] = level.GetScore(g);
        result.teams = {level.m_s32TeamScore[0], level.m_s32TeamScore[1]};
        result.u8Winner = level.m_u8Winner;
        result.cells = hud.m_pScoreList->m_Cells;
        result.bLevel = hud.m_bScoresLevel != 0;
        return result;
    }
    bool operator==(const ShownResult&) const = default;
};
