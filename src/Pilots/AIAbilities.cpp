// When a computer pilot uses its ship's extra and its special: one rule per
// ability, read from what the last tracking step saw.
#include <limits>

#include "Core/Timer.h"
#include "Definitions/Abilities.h"
#include "Definitions/Combat.h"
#include "Pilots/AIPilot.h"
#include "Pilots/AISkill.h"
#include "Ships/Extra.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"

namespace {

constexpr int32_t WEAPON_ECSTASY = LookupNameValue("Ecstasy", WEAPON_NAMES);

constexpr int32_t Ability(const char* name) { return LookupNameValue(name, EXTRA_SPECIAL_NAMES); }

}  // namespace

// The extra must exist, be idle and be affordable before its rule is asked, so no random draw is
// spent on one that cannot be used. Think lets the key go on the next frame, which makes this a
// single press.
bool CAIPilot::TryUseExtra() {
    const CExtra* pExtra = m_pShip->m_pExtra.get();
    if (!pExtra || pExtra->IsRunning() || m_pShip->m_fExtraEnergy < pExtra->m_fCostPerUse) return false;
    if (!WantsExtra(pExtra->m_s32Id)) return false;
    PressKey(GAME_ACTION_EXTRA);
    return true;
}

bool CAIPilot::TryUseSpecial() {
    const CExtra* pSpecial = m_pShip->m_pSpecial.get();
    if (!pSpecial || pSpecial->IsRunning() || m_pShip->m_fSpecialMeter < pSpecial->m_fCostPerUse) return false;
    if (!WantsSpecial(pSpecial->m_s32Id)) return false;
    PressKey(GAME_ACTION_SPECIAL);
    return true;
}

// The range is the distance to the target, not to the missile, and both ends are exclusive. A
// negative weapon id accepts every missile type. The facing flag comes first, so the projectile
// walk is skipped when the target looks elsewhere.
bool CAIPilot::MissileFromFacingTarget(int32_t s32WeaponId, float fMin, float fMax) const {
    if (!m_bTargetFacingMe) return false;
    const uint8_t u8From = m_pTarget->m_u8SlotIndex;
    return IsMissileAtMe([&](const CProjectile& shot) {
        return shot.m_u8OwnerSlot == u8From && (s32WeaponId < 0 || shot.m_s32WeaponId == s32WeaponId);
    }) && fMin < m_fTargetDistance && m_fTargetDistance < fMax;
}

bool CAIPilot::WantsExtra(int32_t s32Id) {
    const float D = m_fTargetDistance;
    const bool bBehind = m_bTargetBehind, bFacing = m_bTargetFacingMe, bFire = m_bUnderFire;
    const bool bCone = m_bTargetInCone, bOnScreen = m_bTargetOnScreen;
    // LeaveForEvade and UpdateState set the last hit time to 0; this then equals the whole elapsed
    // time and reads as a long quiet spell.
    const uint32_t u32SinceHit = g_Timer.GetElapsedMs() - m_pShip->m_u32LastHitMs;
    if (s32Id == Ability("Afterburner") || s32Id == Ability("Spatial Shift")) {
        // Away from fire and from missiles aimed to strike at their range.
        if (m_bDetour) return false;
        // At skill 0 Lerp(300, 50) may draw nearly 300, at skill 100 only about 92 down to 50, so
        // a better pilot waits until the pursuer is close.
        return (bFire && Roll(50)) || (bBehind && bFacing && Lerp(300, 50) > D && Roll(60)) || PercentChance(0.5f) ||
               MissileFromFacingTarget(WEAPON_BOOTY_GET, Lerp(100, 50), Lerp(1300, 700)) ||
               MissileFromFacingTarget(WEAPON_ECSTASY, Lerp(350, 550), Lerp(1500, 900));
    }
    if (s32Id == Ability("Sensor Jammer")) {
        // The rolls are separate draws, so their chances add up. At skill 0, not under fire and
        // with the target on screen facing away, 70 and then 20 percent give about 76 percent.
        return (bOnScreen && !bFacing && Roll(70)) || (bFire && Roll(80)) || (bFacing && Roll(10)) ||
               (!bFacing && Roll(20));
    }
    if (s32Id == Ability("Shield Relay")) {
        // A target with some EMP level blocks this rule unless Roll(90) fails, about one time in
        // ten at skill 0 and never at skill 100. The rules below still get their turn.
        if (bFire && Roll(50) && Lerp(100, 250) > D && (m_pTarget->m_fEmpLevel == 0.0f || !Roll(90))) return true;
        if (m_pShip->HasStatus(SHIP_STATUS_REFLECT)) {
            return (!bBehind && !bCone && Roll(50)) || (!bFire && Roll(40)) ||
                   (bFacing && u32SinceHit > LerpTime(2000, 750) && ((bBehind && Roll(70)) || Roll(25)));
        }
        return Roll(bOnScreen && bFacing && Lerp(50, 350) > D ? 80.0f : 3.0f);
    }
    if (s32Id == Ability("Inertial Damper")) return PercentChance(2);
    if (s32Id == Ability("Shadow Phase")) {
        return (bBehind && u32SinceHit < LerpTime(1000, 400)) || (bFire && bBehind && Roll(30)) ||
               (!bFire && u32SinceHit > LerpTime(2500, 1000));
    }
    if (s32Id == Ability("Riptide")) return bBehind && D < 100.0f && Roll(80);
    if (s32Id == Ability("Chaos Gate")) {
        if (bFire) return (Lerp(70, 20) > D && Roll(50)) || (bBehind && Roll(60)) || Roll(2);
        return MissileFromFacingTarget(-1, -1.0f, std::numeric_limits<float>::infinity()) && Roll(30);
    }
    if (s32Id == Ability("Dread Illusion")) return Roll(10);
    if (s32Id == Ability("Null Field")) {
        if (bFire) return Lerp(35, 120) > D && ((bCone && Roll(80)) || (bBehind && Roll(60)));
        return bCone ? !bFacing && Roll(90) : Roll(30);
    }
    // Abilities without a rule get a flat 2 percent per decision, whatever the skill.
    return PercentChance(2);
}

bool CAIPilot::WantsSpecial(int32_t s32Id) {
    const float D = m_fTargetDistance;
    const bool bCone = m_bTargetInCone, bOnScreen = m_bTargetOnScreen;
    if (s32Id == Ability("Booty Get")) return 80.0f < D && D < 170.0f && bOnScreen && Roll(70);
    if (s32Id == Ability("Ecstasy")) return (170.0f < D && D < 250.0f) || Roll(90);
    if (s32Id == Ability("Plasma Cloak")) return !m_bTargetFacingMe && Roll(60);
    if (s32Id == Ability("Police Brutality")) return bCone && Lerp(120, 95) > D && Roll(90);
    if (s32Id == Ability("Purple Haze")) return !m_bTargetBehind && bOnScreen && Roll(60);
    if (s32Id == Ability("Wasted")) return D < 30.0f && Roll(30);
    if (s32Id == Ability("Laser Hammer")) return bCone && bOnScreen && Roll(60);
    if (s32Id == Ability("Steppin' Razor")) {
        // Skill narrows the window from both ends: the bounds may come near 25 and 150 at skill 0,
        // but at skill 100 they stay within 54 to 60 and 70 to 83.
        return bCone && bOnScreen && Lerp(25, 60) < D && D < Lerp(150, 70) && Roll(80);
    }
    if (s32Id == Ability("Devil's Rain")) return 80.0f < D && D < 170.0f && bOnScreen && Roll(60);
    return PercentChance(2);
}
