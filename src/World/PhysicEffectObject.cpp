/*
 * Runs a body that attracts others and hurts what touches it. ApplyForce only adds to the target's
 * force accumulator, so several pulls sum up. A touch goes from CheckCollision to Collide, which
 * fills a DamageInfo for the other side's TakeDamage; this object's own TakeDamage answers a hit
 * with changes of velocity, position and spin. Spawn makes the spin matrix that each active Update
 * applies.
 */
#include "World/PhysicEffectObject.h"

#include <algorithm>
#include <cmath>

#include "Application/Game.h"
#include "Core/DataBuffer.h"
#include "Ships/DamageInfo.h"

namespace {

constexpr float DEFAULT_MASS = 60.0f;
constexpr float DEFAULT_GRAVITY_CONSTANT = 2.0f;
// Radians of turn per second of the frame the object spawns in.
constexpr float SPAWN_SPIN_PER_SECOND = 0.3925f;
// A pull weaker than this is not worth adding.
constexpr float MIN_FORCE = 0.000001f;

}  // namespace

CPhysicEffectObject::CPhysicEffectObject() { Reset(); }

bool CPhysicEffectObject::Reset() {
    CLevelObject::Reset();
    m_Physics.m_fMass = DEFAULT_MASS;
    m_fGravityConstant = DEFAULT_GRAVITY_CONSTANT;
    return true;
}

bool CPhysicEffectObject::Init(CDataBuffer& buffer) { return InitBlock(buffer, "PhysicEffect_Object"); }

bool CPhysicEffectObject::ParseKeywords(CDataBuffer& buffer) {
    // The base is asked first; false from both leaves the keyword to the caller.
    if (CLevelObject::ParseKeywords(buffer)) return true;
    if (!buffer.IsKeyword("GravityConstant")) return false;
    m_fGravityConstant = buffer.GetFloat();
    return true;
}

void CPhysicEffectObject::ApplyForce(CCollidableObject& target) {
    const plat::Vec3* pTarget = target.GetCollisionData();
    if (!pTarget) return;
    const plat::Vec3 d = m_VecPosition - *pTarget;
    const float s = plat::Vec3Dot(d, d);
    // Tested before the division: a target at the centre gives s = 0.
    const float fRadius = m_CollisionObject.GetScaledRadius();
    if (s <= fRadius * fRadius) return;
    // Two masses of 60 with a constant of 2, 100 units apart: 2 * 60 * 60 / 10000 = 0.72.
    const float fForce = m_fGravityConstant * target.m_Physics.m_fMass * m_Physics.m_fMass / s;
    if (fForce <= MIN_FORCE) return;
    target.m_Physics.m_VecForce = target.m_Physics.m_VecForce + d / std::sqrt(s) * fForce;
}

void CPhysicEffectObject::Spawn() {
    // A spawn frame of 0.016 s gives 0.00628 radians, which Update then applies whole, whatever
    // its own frame's length.
    m_Physics.m_SpinMatrix = plat::MatrixRotationAxis({0.0f, 1.0f, 0.0f}, g_Game.m_fFrameSeconds * SPAWN_SPIN_PER_SECOND);
    CLevelObject::Spawn();
}

void CPhysicEffectObject::Update() {
    const float dt = FrameSeconds();
    if (!IsActive()) {
        if (m_EffectDestroy.IsActive()) {
            m_EffectDestroy.Update(dt);
        } else {
            // Waits for the destroy effect to end, so that it plays out first.
            m_bRemoved = 1;
        }
        return;
    }
    if (m_EffectTravel.IsActive()) m_EffectTravel.Update(dt);
    PhysicsState& physics = m_Physics;
    plat::Vec3 position{m_WorldMatrix.m[3][0], m_WorldMatrix.m[3][1], m_WorldMatrix.m[3][2]};
    position = position + physics.m_VecVelocity * dt;
    if (physics.m_fPushDuration > 0.0f) {
        // The last push frame still moves by a whole dt: 0.01 s left at dt 0.016 ends at -0.006,
        // and the next frame skips the push.
        physics.m_fPushDuration -= dt;
        position = position + physics.m_VecPushVelocity * dt;
    }
    m_WorldMatrix.m[3][0] = m_WorldMatrix.m[3][1] = m_WorldMatrix.m[3][2] = 0.0f;
    m_WorldMatrix = physics.m_SpinMatrix * m_WorldMatrix;
    SetPosition(&position);
    UpdateMatrix();
}

bool CPhysicEffectObject::CheckCollision(CCollidableObject& other) {
    if (!m_CollisionObject.TestCollision(other.m_CollisionObject, 1.0f)) return false;
    // If the other side refuses the damage, its own Collide is not called.
    if (!Collide(other)) return false;
    return other.Collide(*this);
}

bool CPhysicEffectObject::Collide(CCollidableObject& other) {
    DamageInfo info;
    info.Clear();
    info.m_u8AttackerSlot = DAMAGE_ATTACKER_NONE;
    info.m_s32WeaponId = WEAPON_ID_COLLISION_BLACK_HOLE;
    info.m_s32DamageType = DAMAGE_TYPE_COLLISION;
    info.m_pSource = this;
    info.m_fHullDamage = info.m_fShieldDamage = PHYSIC_EFFECT_CONTACT_DAMAGE;
    const plat::Vec3* pOther = other.GetCollisionData();
    // Coincident centres give no direction, and so no impulse.
    const plat::Vec3 n = pOther ? plat::Vec3Normalize(*pOther - m_VecPosition) : plat::Vec3{0.0f, 0.0f, 0.0f};
    // A negative dot means the other object is closing in: -5 along n gives an impulse of -5 n,
    // while moving away gives zero.
    info.m_VecImpulse = n * std::min(plat::Vec3Dot(other.m_Physics.m_VecVelocity, n), 0.0f);
    info.m_VecStrikerVelocity = m_Physics.m_VecVelocity;
    return other.TakeDamage(info);
}

bool CPhysicEffectObject::TakeDamage(DamageInfo& info) {
    if (!IsActive()) return false;
    // A planet accepts the hit but keeps its velocity, place and spin.
    if (m_Physics.m_s32MassType == MASS_TYPE_PLANET) return true;
    const float dt = FrameSeconds();
    plat::Vec3& velocity = m_Physics.m_VecVelocity;
    const float m = m_Physics.m_fMass;
    // Without a source both terms are zero and the average below keeps the velocity. Equal masses
    // at speeds 10 and 0 give 5.
    const float ms = info.m_pSource ? info.m_pSource->m_Physics.m_fMass : 0.0f;
    const plat::Vec3 vs = info.m_pSource ? info.m_pSource->m_Physics.m_VecVelocity : plat::Vec3{0.0f, 0.0f, 0.0f};
    // Two massless bodies share no momentum.
    if (ms + m != 0.0f) velocity = (vs * ms + velocity * m) / (ms + m);
    // The hit shifts the object instead of speeding it up.
    const plat::Vec3 position = m_VecPosition - info.m_VecImpulse * dt;
    SetPosition(&position);
    ApplyHitSpin(info, dt);
    return true;
}
