#pragma once
#include <cstdint>

#include "Platform/Math.h"

class CCollidableObject;

// Attacker slot of damage nobody in the level's ship slots caused.
inline constexpr uint8_t DAMAGE_ATTACKER_NONE = 255;
// Weapon id of contact collisions ("Collision - Generic" in WEAPON_NAMES).
inline constexpr int32_t WEAPON_ID_COLLISION_GENERIC = 31;
inline constexpr int32_t DAMAGE_TYPE_NORMAL = 0;
inline constexpr int32_t DAMAGE_TYPE_COLLISION = 1;
inline constexpr int32_t SPECIAL_DAMAGE_NONE = 0;
inline constexpr int32_t SPECIAL_DAMAGE_FORCE = 2;
// How long a FORCE hit keeps pushing its target.
inline constexpr float FORCE_PUSH_SECONDS = 1.0f;

// What a striker hands to the TakeDamage of whatever it hit. The target may
// change it on the way (a shield passes it on to its ship).
struct DamageInfo {
    // Nobody as attacker, everything else zero.
    void Clear();
    // Makes the record a FORCE push: along the unit direction from the
    // striker to the target, at the special damage's strength, for one
    // second. A zero direction pushes nowhere.
    void SetForcePush(const plat::Vec3& direction);

    uint8_t m_u8AttackerSlot;
    int32_t m_s32WeaponId;
    int32_t m_s32DamageType;
    int32_t m_s32SpecialDamageType;
    uint8_t m_u8Properties;
    float m_fHullDamage;
    float m_fShieldDamage;
    float m_fSpecialDamage;
    plat::Vec3 m_VecPushVelocity;
    plat::Vec3 m_VecStrikerVelocity;
    plat::Vec3 m_VecImpulse;
    CCollidableObject* m_pSource;
    float m_fPushDuration;
    uint8_t m_bReflect;
};
