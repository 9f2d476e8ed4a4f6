/*
 * Resets a damage record to neutral values and turns it into a timed push.
 */
#include "Ships/DamageInfo.h"

void DamageInfo::Clear() {
    m_u8AttackerSlot = DAMAGE_ATTACKER_NONE;
    m_s32WeaponId = 0;
    m_s32DamageType = DAMAGE_TYPE_NORMAL;
    m_s32SpecialDamageType = SPECIAL_DAMAGE_NONE;
    m_u8Properties = 0;
    m_fHullDamage = m_fShieldDamage = m_fSpecialDamage = 0.0f;
    m_VecPushVelocity = m_VecStrikerVelocity = m_VecImpulse = {0.0f, 0.0f, 0.0f};
    m_pSource = nullptr;
    m_fPushDuration = 0.0f;
    m_bReflect = 0;
}

// Set m_fSpecialDamage first, as it scales the push: direction (3, 4, 0) with damage 10 gives
// velocity (6, 8, 0).
void DamageInfo::SetForcePush(const plat::Vec3& direction) {
    m_s32SpecialDamageType = SPECIAL_DAMAGE_FORCE;
    m_VecPushVelocity = plat::Vec3Normalize(direction) * m_fSpecialDamage;
    m_fPushDuration = FORCE_PUSH_SECONDS;
}
