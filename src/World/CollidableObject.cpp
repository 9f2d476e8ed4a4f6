#include "World/CollidableObject.h"

#include "World/LevelObject.h"

PhysicsState::PhysicsState()
    : m_s32MassType(MASS_TYPE_MEDIUM),
      m_VecVelocity{0.0f, 0.0f, 0.0f},
      m_fSpeedSq(1.0f),
      m_SpinMatrix(plat::MatrixIdentity()),
      m_SpinQuat(plat::QuatIdentity()),
      m_fPushDuration(0.0f),
      m_VecPushVelocity{0.0f, 0.0f, 0.0f},
      m_fMass(1.0f),
      m_VecForce{0.0f, 0.0f, 0.0f} {}

CCollidableObject::CCollidableObject() : m_u8CollisionKind(0), m_u8CollidesWith(0) {}

CCollidableObject::CCollidableObject(const CCollidableObject& other)
    : m_CollisionObject(other.m_CollisionObject),
      m_u8CollisionKind(other.m_u8CollisionKind),
      m_u8CollidesWith(other.m_u8CollidesWith),
      m_Physics(other.m_Physics) {}

CCollidableObject& CCollidableObject::operator=(const CCollidableObject& other) {
    m_CollisionObject = other.m_CollisionObject;
    m_u8CollisionKind = other.m_u8CollisionKind;
    m_u8CollidesWith = other.m_u8CollidesWith;
    m_Physics = other.m_Physics;
    return *this;
}

CCollidableObject::~CCollidableObject() {
    // Each holder drops this object from its list and from ours, so walk a
    // copy.
    const std::vector<CLevelObject*> holders = m_pContactHolders;
    for (CLevelObject* pHolder : holders) pHolder->ForgetContact(this);
}
