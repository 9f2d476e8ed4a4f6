// What a computer pilot does in each mode: throttle, triggers, bombs and
// countermeasures.
#include <algorithm>

#include "Application/Game.h"
#include "Core/Random.h"
#include "Definitions/Combat.h"
#include "Pilots/AIPilot.h"
#include "Pilots/AISkill.h"
#include "Ships/LevelLookups.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"

namespace {

constexpr int32_t WEAPON_H_LASER = LookupNameValue("H. Laser", WEAPON_NAMES);
// Guns and missiles are fired at targets no farther than this.
constexpr float FIRE_RANGE = 500.0f;
// A missile this close may be decoyed.
constexpr float COUNTERMEASURE_RANGE = 30.0f;
// Random picks come from the first four entries: the bomb bay never fires
// by chance.
constexpr int32_t RANDOM_ENTRIES = 4;

// These keys share the fire hold timer. The bomb key is left out because ReleaseFireKeys lets it
// go on every call.
constexpr uint32_t TRIGGERS[] = {GAME_ACTION_FIRE, GAME_ACTION_WEAPON_FIRE_1, GAME_ACTION_WEAPON_FIRE_2,
                                 GAME_ACTION_WEAPON_FIRE_3, GAME_ACTION_WEAPON_FIRE_MISSILE};

}  // namespace

// The walk cannot stop early, so bFound keeps the test from running again after a match. The test
// also comes last in the condition: Attack's test rolls the dice, and should do so only for live
// missiles aimed at this ship.
bool CAIPilot::IsMissileAtMe(const std::function<bool(const CProjectile&)>& test) const {
    bool bFound = false;
    LevelForEachLiveProjectile([&](CProjectile& shot) {
        if (!bFound && shot.m_bAlive && shot.m_u8ProjectileType == PROJECTILE_TYPE_MISSILE && shot.m_pTarget == m_pShip &&
            test(shot)) {
            bFound = true;
        }
    });
    return bFound;
}

// Called once per decision by Attack and Evade, and takes one frame's time off the hold at each
// call. With a hold of 100 and frames of 16 ms, six calls leave 4 and the seventh releases the
// keys. When no trigger is down there is nothing to hold, so the timer is cleared and Attack may
// choose again at once.
void CAIPilot::ReleaseFireKeys() {
    if (std::none_of(std::begin(TRIGGERS), std::end(TRIGGERS), [this](uint32_t a) { return IsDown(a); })) {
        m_u32FireHoldTimer = 0;
    }
    ReleaseKey(GAME_ACTION_WEAPON_FIRE_BOMB);
    const uint32_t u32Ms = g_Game.m_u32FrameMs;
    if (m_u32FireHoldTimer < u32Ms) {
        for (uint32_t u32Action : TRIGGERS) ReleaseKey(u32Action);
        ReleaseKey(GAME_ACTION_EXTRA);
        ReleaseKey(GAME_ACTION_SPECIAL);
        m_u32FireHoldTimer = 0;
    } else {
        m_u32FireHoldTimer -= u32Ms;
    }
}

// Entries sit at their bank's index, so a group has gaps that are skipped without counting. Random
// picks may repeat an entry, which turns its press into a hold and counts again. There are at most
// five tries: a lone gun in bank 0 is hit by at least one of them about three times in four.
bool CAIPilot::FireWeaponGroup(const AIWeaponGroup& group, uint32_t u32Count, bool bRandom) {
    if (u32Count == 0) return false;
    uint32_t u32Pressed = 0;
    for (uint32_t k = 0; k < AI_GROUP_ENTRIES && u32Pressed < u32Count; ++k) {
        const uint32_t u32Entry = bRandom ? static_cast<uint32_t>(g_RandomTable.Next() % RANDOM_ENTRIES) : k;
        const AIWeaponEntry& entry = group[u32Entry];
        if (!entry.pWeapon) continue;
        if (IsDown(entry.u32Action)) {
            HoldKey(entry.u32Action);
        } else {
            PressKey(entry.u32Action);
        }
        ++u32Pressed;
    }
    return u32Pressed > 0;
}

void CAIPilot::RandomThrottle() {
    const float fTop = m_pShip->m_fTopSpeed;
    const float fSign = PercentChance(50) ? 1.0f : -1.0f;
    // With a top speed of 160 this is 80 plus or minus at most 10; at skill 100 the offset stays
    // below 2.
    m_pShip->SetThrottle(std::clamp(fTop * 0.5f + fSign * Lerp(fTop / 16.0f, 0), 0.0f, fTop));
}

void CAIPilot::ManageThrottle() {
    CShip& me = *m_pShip;
    const CShip& target = *m_pTarget;
    const float D = m_fTargetDistance;
    bool bTurningHard = false;
    // A target without a pilot cannot be seen to turn.
    if (m_bTargetOnScreen && target.m_pPilot) {
        // Steering runs from 0 to 1 with 0.5 as the centre. A better pilot asks for a sharper
        // turn: at skill 100 a stick at 0.85 does not count, since the upper bound is at least
        // 0.88.
        const float fLow = Lerp(0.2f, 0.1f);
        const float fHigh = Lerp(0.8f, 0.9f);
        const float x = target.m_pPilot->GetSteerX();
        const float y = target.m_pPilot->GetSteerY();
        bTurningHard = x < fLow || x > fHigh || y < fLow || y > fHigh;
    }
    // Steer has to run before the first return below, so that the ship is steered whichever
    // throttle rule applies.
    const bool bCloseBehind = Steer();
    const float fTop = me.m_fTopSpeed;

    if (bTurningHard && Roll(80) && Lerp(150, 50) > D) {
        me.SetThrottle(fTop * 0.125f);
        return;
    }
    if (me.m_u16Status == SHIP_STATUS_NULLIFY || me.m_u16Status == SHIP_STATUS_REFLECT) {
        // Shielded: let a fast pursuer overshoot.
        if (Lerp(125, 75) > D && m_bTargetBehind && target.m_fCurSpeed > 0.3f * target.m_fTopSpeed) {
            HoldKey(GAME_ACTION_THROTTLE_DECELERATE);
            ReleaseKey(GAME_ACTION_THROTTLE_ACCELERATE);
        }
        // Returning even when the pursuer test fails leaves the throttle and its keys as the last
        // decision set them.
        return;
    }
    if (bCloseBehind && PercentChance(50)) {
        RandomThrottle();
        return;
    }
    if (m_fDodgeDistance == 0.0f) {
        if (bTurningHard && Lerp(70, 40) > D) {
            me.SetThrottle(fTop * g_RandomTable.NextFloat(0.3f, 0.4f));
            return;
        }
        if (!m_bTargetOnScreen) {
            RandomThrottle();
            return;
        }
        if (Lerp(70, 100) > D) {
            PressKey(GAME_ACTION_THROTTLE_MATCH_TARGET);
            return;
        }
    } else if (me.m_fDeceleration > target.m_fDeceleration && PercentChance(10)) {
        // Out of range the return still happens, so the throttle stays unchanged instead of
        // opening fully.
        if (Lerp(150, 100) > D) me.SetThrottle(fTop * g_RandomTable.NextFloat(0.2f, 0.3f));
        return;
    }
    HoldKey(GAME_ACTION_THROTTLE_ACCELERATE);
    ReleaseKey(GAME_ACTION_THROTTLE_DECELERATE);
}

void CAIPilot::Attack() {
    ManageThrottle();
    ReleaseFireKeys();
    if (m_u32FireHoldTimer > 0) return;
    // The fixed skill of 50 gives all pilots the same hold, about 183 to 300 ms.
    m_u32FireHoldTimer = SkillLerpTime(50, 100, 300);

    const plat::Vec3 me = m_pShip->m_VecPosition;
    const bool bDecoy = IsMissileAtMe([&](const CProjectile& shot) {
        return shot.m_s32WeaponId != WEAPON_BOOTY_GET && shot.m_s32WeaponId != WEAPON_H_LASER &&
               plat::Vec3Length(shot.m_VecPosition - me) < COUNTERMEASURE_RANGE && Roll(40);
    });
    if (bDecoy) FireWeaponGroup(m_CounterMeasures, 1, false);

    const float D = m_fTargetDistance;
    if (m_pTarget->m_u16Status == SHIP_STATUS_REFLECT && Roll(80)) {
        // Shots would come back: hold fire a little.
        m_u32FireHoldTimer = LerpTime(10, 70);
    } else {
        if (Lerp(50, 100) > D && Roll(5)) FireWeaponGroup(m_Bombs, 1, false);
        if (m_bTargetInCone) {
            // True below a sixth of the maximum: with 120 at most and 19 left, 114 is less than
            // 120 and only heavy guns are tried.
            if (m_pShip->m_fWeaponEnergyMax > 6.0f * m_pShip->m_fWeaponEnergy) {
                if (D < FIRE_RANGE) FireWeaponGroup(m_HeavyGuns, LerpTime(2, 3), true);
            } else if (D < FIRE_RANGE) {
                // The count is rounded, so from skill 60 on it is always 3, and below that
                // sometimes 2.
                FireWeaponGroup(m_LightGuns, LerpTime(2, 3), true);
                if (Roll(50)) FireWeaponGroup(m_HeavyGuns, LerpTime(2, 3), true);
            }
            if (D < FIRE_RANGE && Roll(35)) FireWeaponGroup(m_Missiles, 1, true);
        }
    }
    // The special is considered only when the extra was not pressed, so one decision never starts
    // both.
    if (!TryUseExtra()) TryUseSpecial();
}

// No gun or missile is fired here, but triggers still held from an attack stay down until
// ReleaseFireKeys ends their hold.
void CAIPilot::Evade() {
    Steer();
    ReleaseFireKeys();
    CShip& me = *m_pShip;
    const float D = m_fTargetDistance;
    if (!m_bTargetBehind) {
        HoldKey(GAME_ACTION_THROTTLE_ACCELERATE);
    } else if (me.m_fDeceleration > m_pTarget->m_fDeceleration) {
        if (Lerp(150, 100) > D) me.SetThrottle(me.m_fTopSpeed * g_RandomTable.NextFloat(0.6f, 0.8f));
    } else if (Roll(50)) {
        HoldKey(GAME_ACTION_THROTTLE_ACCELERATE);
    } else {
        // With a top speed of 200 this lies between 50 and 100, and at skill 100 between about 92
        // and 100.
        me.SetThrottle(Lerp(50, me.m_fTopSpeed * 0.5f));
    }
    if (Lerp(50, 100) > D && Roll(5)) FireWeaponGroup(m_Bombs, 1, false);
    if (!TryUseExtra()) TryUseSpecial();
}

void CAIPilot::Wander() {
    Steer();
    // Steering and throttle are picked anew only once the steer timer is at zero; until then the
    // previous choice stands.
    if (m_u32SteerTimer != 0) return;
    RandomSteering(0.0f, 1.0f);
    CShip& me = *m_pShip;
    if (me.m_fCurSpeed < me.m_fTopSpeed * 0.5f || PercentChance(50)) {
        HoldKey(GAME_ACTION_THROTTLE_ACCELERATE);
        ReleaseKey(GAME_ACTION_THROTTLE_DECELERATE);
    } else {
        HoldKey(GAME_ACTION_THROTTLE_DECELERATE);
        ReleaseKey(GAME_ACTION_THROTTLE_ACCELERATE);
    }
}
