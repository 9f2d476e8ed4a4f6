/*
 * Runs the life and the frame of a computer pilot: AttachToShip binds it to a ship and sorts the
 * weapons, after which Think turns timers and mode into pressed keys and steering. With the AI
 * enabled, each frame moves the camera and lets UpdateState change the mode. Only when the
 * decision timer runs out is the target refreshed, the mode's method run and the steering handed
 * to the well, arena and collision checks. UpdateState may drop the target between decisions, so
 * the attack and evade code relies on Think having found one first.
 */
#include "Pilots/AIPilot.h"

#include <algorithm>
#include <cstring>

#include "Application/FatalError.h"
#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/Config.h"
#include "Core/Timer.h"
#include "Definitions/Characters.h"
#include "Definitions/Combat.h"
#include "Pilots/AISkill.h"
#include "Pilots/AITemplate.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"
#include "World/Level.h"

namespace {

constexpr uint8_t PROJECTILE_TYPE_BOMB = LookupNameValue("BOMB", PROJECTILE_TYPES);
// Heavier guns than this drain the weapon energy fast; a pilot low on
// energy keeps to them alone.
constexpr float HEAVY_GUN_ENERGY = 15.0f;
// This character shrugs off a run of hits and keeps attacking.
constexpr int32_t CHARACTER_JIMMY_JAZZ = 4;
// Ties the number to the name table, so reordering the characters stops the build instead of
// giving this trait to another one.
static_assert(std::string_view(CHARACTER_NAMES[CHARACTER_JIMMY_JAZZ]) == "Jimmy Jazz");
// A run of hits this long may send the pilot into evasion; no longer than
// this since the last hit it keeps its target.
constexpr uint32_t EVADE_HITS = 30;
constexpr uint32_t HIT_MEMORY_MS = 700;

}  // namespace

// The home level is left alone, since Release needs it to hand the pilot back after several ships.
bool CAIPilot::Reset() {
    CStdInterface::Reset();
    std::memset(m_u8Controls, 0, sizeof m_u8Controls);
    m_fSteerX = m_fSteerY = 0.5f;
    m_ChaseCamera = CChaseCamera();
    m_u32Skill = 0;
    m_pShip = nullptr;
    m_s32Mode = AI_MODE_WANDER;
    m_Missiles = m_Bombs = m_CounterMeasures = m_HeavyGuns = m_LightGuns = AIWeaponGroup{};
    m_u32ModeTimer = m_u32DecisionTimer = m_u32FireHoldTimer = 0;
    m_fDodgeDistance = 0.0f;
    m_bSteerDrift = 0;
    m_u32SteerTimer = 0;
    m_fSteerRateX = m_fSteerRateY = 0.0f;
    m_pTarget = nullptr;
    m_u16TargetStatus = 0;
    m_bTargetBehind = m_bTargetOnScreen = m_bTargetFacingMe = m_bUnderFire = m_bTargetInCone = m_bDetour = 0;
    m_VecProjectedAim = {0.0f, 0.0f, 0.0f};
    m_fTargetDistance = 0.0f;
    m_s32Close = m_s32Distance = m_s32HitRun = m_s32Front = 0;
    m_s32Behaviour = 0;
    m_bCheckHoldsThrottleKey = 0;
    return true;
}

bool CAIPilot::Release() {
    // A second call stops here, so a pilot is not returned to its pool twice.
    if (!m_bCreated) return false;
    if (m_pHomeLevel) m_pHomeLevel->ReleaseAIPilot(this);
    m_bCreated = m_bReady = 0;
    return true;
}

bool CAIPilot::Init() {
    FatalError("CAIPilot::Init - Use the one that takes a ship.");
    return false;
}

bool CAIPilot::AttachToShip(CShip& ship, int32_t s32Skill) {
    // Must come first, as it clears the ship, skill and weapon groups set below.
    Reset();
    m_pShip = &ship;
    // Skills come from scripts and the difficulty; one below 0 is the
    // poorest pilot, not the best through the unsigned store.
    m_u32Skill = std::min(static_cast<uint32_t>(std::max(s32Skill, 0)), AI_MAX_SKILL);
    m_s32Mode = AI_MODE_ATTACK;

    CAITemplate* pTemplate = nullptr;
    g_Assets.GetAsset(ship.m_strName, pTemplate, false);
    if (!pTemplate) g_Assets.GetAsset(DEFAULT_AI_TEMPLATE_NAME, pTemplate);
    if (pTemplate) {
        m_s32Close = pTemplate->m_s32Close;
        m_s32Distance = pTemplate->m_s32Distance;
        m_s32HitRun = pTemplate->m_s32HitRun;
        m_s32Front = pTemplate->m_s32Front;
    }
    GroupWeapons();

    ship.m_pPilot = this;
    m_bReady = m_bCreated = 1;
    return true;
}

// Each weapon keeps its bank number as its index, so bank 2 is fired by GAME_ACTION_WEAPON_FIRE_1
// + 2; those actions must stay consecutive. The groups are a snapshot of the banks, and a changed
// weapon needs this call again to be sorted properly.
void CAIPilot::GroupWeapons() {
    m_Missiles = m_Bombs = m_CounterMeasures = m_HeavyGuns = m_LightGuns = AIWeaponGroup{};
    if (!m_pShip) return;
    for (uint32_t b = 0; b < SHIP_WEAPON_BANKS; ++b) {
        CWeapon& weapon = m_pShip->m_Weapons[b];
        if (weapon.m_s32WeaponId == 0 || !weapon.m_bCreated) continue;
        // A weapon without a projectile counts as a gun and is sorted by energy use alone; exactly
        // 15 is still light.
        const uint8_t u8Type = weapon.m_pProjectile ? weapon.m_pProjectile->m_u8ProjectileType : PROJECTILE_TYPE_NONE;
        AIWeaponGroup* pGroup = &m_LightGuns;
        if (u8Type == PROJECTILE_TYPE_MISSILE) {
            pGroup = &m_Missiles;
        } else if (u8Type == PROJECTILE_TYPE_BOMB) {
            pGroup = &m_Bombs;
        } else if (u8Type == PROJECTILE_TYPE_CMEASURE) {
            pGroup = &m_CounterMeasures;
        } else if (weapon.m_fEnergyUse > HEAVY_GUN_ENERGY) {
            pGroup = &m_HeavyGuns;
        }
        (*pGroup)[b] = {&weapon, GAME_ACTION_WEAPON_FIRE_1 + b};
    }
}

void CAIPilot::Think() {
    if (!m_pShip) return;
    if (!g_bUseAI) {
        std::memset(m_u8Controls, 0, sizeof m_u8Controls);
        PressKey(GAME_ACTION_THROTTLE_DECELERATE);
        return;
    }
    m_ChaseCamera.FollowShip(*m_pShip);
    UpdateState();
    // One-shot keys are pressed for a single frame only.
    ReleaseKey(GAME_ACTION_EXTRA);
    ReleaseKey(GAME_ACTION_SPECIAL);
    ReleaseKey(GAME_ACTION_THROTTLE_MATCH_TARGET);

    const uint32_t u32Ms = g_Game.m_u32FrameMs;
    // With 100 ms left and frames of 16 ms, six frames only count down and the seventh decides.
    // The next wait is 40 to 250 ms at skill 0, but 40 to 75 at skill 100.
    if (u32Ms < m_u32DecisionTimer) {
        m_u32DecisionTimer -= u32Ms;
        return;
    }
    m_u32DecisionTimer = LerpTime(250, 40);
    // The throttle key a check held is the check's alone: the mode decides
    // with the keys let go, as the check left the mode's.
    if (m_bCheckHoldsThrottleKey) {
        ReleaseKey(GAME_ACTION_THROTTLE_ACCELERATE);
        m_bCheckHoldsThrottleKey = 0;
    }

    if ((!m_pTarget || !m_pTarget->IsActive()) && !SelectTarget()) {
        m_s32Mode = AI_MODE_EVADE;
        Steer();
    } else {
        // The modes read the distance and the target flags, so these are refreshed before the
        // switch.
        TrackTarget();
        switch (m_s32Mode) {
            case AI_MODE_ATTACK: Attack(); break;
            case AI_MODE_EVADE: Evade(); break;
            default: Wander(); break;
        }
    }
    // What keeps the ship whole comes before what the mode wanted.
    if (!LeaveWell() && !KeepInsideArena()) SteerClearOfShips();
    // An obstacle's detour point lies anywhere on the screen, or off it.
    m_fSteerX = std::clamp(m_fSteerX, 0.0f, 1.0f);
    m_fSteerY = std::clamp(m_fSteerY, 0.0f, 1.0f);
}

// Clearing the hits means that a return to attack needs a new run of them before the pilot evades
// again.
void CAIPilot::LeaveForEvade() {
    m_pShip->m_u32HitsInARow = 0;
    m_pShip->m_u32LastHitMs = 0;
    m_s32Mode = AI_MODE_EVADE;
    m_u32ModeTimer = LerpTime(500, 2000);
    m_u32SteerTimer = 0;
}

void CAIPilot::ReturnToAttack() {
    m_s32Mode = AI_MODE_ATTACK;
    // Without a target, the next decision has to select one afresh.
    m_pTarget = nullptr;
    m_u32ModeTimer = LerpTime(500, 2000);
    m_u32SteerTimer = 0;
}

// Once the mode timer has run out, the rules below are tried every frame, not every decision,
// until one of them sets it again.
void CAIPilot::UpdateState() {
    const uint32_t u32Ms = g_Game.m_u32FrameMs;
    if (m_u32ModeTimer > u32Ms) {
        m_u32ModeTimer -= u32Ms;
        return;
    }
    CShip& ship = *m_pShip;
    if (m_s32Mode == AI_MODE_ATTACK) {
        const uint32_t hits = ship.m_u32HitsInARow;
        // Longer runs add further rolls. At 31 to 60 hits only the first applies; at 150 all three
        // do, which at skill 0 gives about 70 percent per frame.
        if (hits >= EVADE_HITS && ((hits > 30 && Roll(10)) || (hits > 60 && Roll(25)) || (hits > 100 && Roll(55))) &&
            ship.m_s32CharacterId != CHARACTER_JIMMY_JAZZ) {
            LeaveForEvade();
            return;
        }
        if (g_Timer.GetElapsedMs() - ship.m_u32LastHitMs <= HIT_MEMORY_MS) return;
        ship.m_u32HitsInARow = 0;
        ship.m_u32LastHitMs = 0;
        // An attacker not hit lately loses its target here on every frame, so each decision
        // selects the best one again.
        m_pTarget = nullptr;
    } else if (m_s32Mode == AI_MODE_EVADE) {
        // The flags and the distance are those of the last decision. The small Roll(1) ends an
        // evasion that neither of the other conditions would.
        if ((!m_bTargetFacingMe && m_bTargetOnScreen && Roll(70)) || Lerp(500, 1200) < m_fTargetDistance || Roll(1)) {
            ReturnToAttack();
            return;
        }
        if (PercentChance(10)) m_pTarget = nullptr;
    } else {
        // From skill 19 on this roll always passes; a poorer pilot may wander for another 500 to
        // 1000 ms.
        if (Roll(85)) {
            m_pTarget = nullptr;
            m_s32Mode = AI_MODE_ATTACK;
        } else {
            m_u32ModeTimer = LerpTime(500, 1000);
        }
        if (PercentChance(10)) m_pTarget = nullptr;
    }
}

float CAIPilot::Lerp(float a, float b) const { return SkillLerp(m_u32Skill, a, b); }

uint32_t CAIPilot::LerpTime(uint32_t a, uint32_t b) const { return SkillLerpTime(m_u32Skill, a, b); }

bool CAIPilot::Roll(float x) const { return SkillChance(m_u32Skill, x); }
