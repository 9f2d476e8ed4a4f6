#pragma once
#include "World/LevelObject.h"

// Weapon id of contacts with a physic-effect object ("Collision - Black
// Hole" in WEAPON_NAMES).
inline constexpr int32_t WEAPON_ID_COLLISION_BLACK_HOLE = 32;
// What every contact with a physic-effect object costs, hull and shield.
inline constexpr float PHYSIC_EFFECT_CONTACT_DAMAGE = 1000.0f;

// A level object that pulls: each frame the level has it draw the ships and
// the level objects towards itself with an inverse-square force, and
// whatever touches it takes heavy damage every time. It turns slowly about
// its vertical axis and damage never destroys it.
class CPhysicEffectObject : public CLevelObject {
public:
    ASSET_TYPE_NAME(CPhysicEffectObject)

    CPhysicEffectObject();
    CPhysicEffectObject(const CPhysicEffectObject&) = default;

    bool Reset() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    bool CheckCollision(CCollidableObject& other) override;
    bool TakeDamage(DamageInfo& info) override;
    bool Collide(CCollidableObject& other) override;
    void Update() override;

    // Adds this object's pull to the target's force accumulator; nothing
    // inside this object's own sphere.
    void ApplyForce(CCollidableObject& target);
    // Makes a copy live with its fixed turn per update.
    void Spawn();

    float m_fGravityConstant;
};
