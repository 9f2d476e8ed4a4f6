#include "World/LevelMultiSubObject.h"

#include <algorithm>

#include "Application/Game.h"
#include "Ships/DamageInfo.h"

CLevelMultiSubObject::CLevelMultiSubObject() : m_VecPosition{0.0f, 0.0f, 0.0f}, m_VecOffset{0.0f, 0.0f, 0.0f} {}

void CLevelMultiSubObject::AttachTo(const plat::Matrix* pWorld, const plat::Matrix* pFinal, const float* pfScale) {
    m_CollisionObject.m_pObjectMatrix = pWorld;
    m_CollisionObject.m_pFinalMatrix = pFinal ? pFinal : pWorld;
    m_CollisionObject.m_pfScale = pfScale;
}

bool CLevelMultiSubObject::CheckCollision(CCollidableObject& other) {
    if (!TestPair(other)) return false;
    if (!Collide(other)) return false;
    return other.Collide(*this);
}

bool CLevelMultiSubObject::TestPair(CCollidableObject& other) {
    if (!m_CollisionObject.m_pObjectMatrix) return false;
    // The pair test of a whole object, run on a stand-in that sits at this
    // box's position: its sphere is about the box, and the sweep places the
    // leaf with the owner's final matrix as usual. The stand-in takes the
    // hit point and face code, and the other's face code is put back, so a
    // sub-object's test leaves no trace.
    plat::Matrix placed = *m_CollisionObject.m_pObjectMatrix;
    placed.m[3][0] = m_VecPosition.x;
    placed.m[3][1] = m_VecPosition.y;
    placed.m[3][2] = m_VecPosition.z;
    CCollisionObject standIn = m_CollisionObject;
    standIn.m_pObjectMatrix = &placed;
    const int32_t s32OtherFace = other.m_CollisionObject.m_s32FaceCode;
    const bool bContact = standIn.TestCollision(other.m_CollisionObject, g_Game.m_fFrameSeconds);
    other.m_CollisionObject.m_s32FaceCode = s32OtherFace;
    return bContact;
}

bool CLevelMultiSubObject::Collide(CCollidableObject& other) {
    DamageInfo info;
    info.Clear();
    info.m_u8AttackerSlot = DAMAGE_ATTACKER_NONE;
    info.m_s32WeaponId = 0;
    info.m_s32DamageType = DAMAGE_TYPE_COLLISION;
    info.m_pSource = this;
    const plat::Vec3* pOther = other.GetCollisionData();
    const plat::Vec3 n = pOther ? plat::Vec3Normalize(*pOther - m_VecPosition) : plat::Vec3{0.0f, 0.0f, 0.0f};
    const float a = std::min(plat::Vec3Dot(other.m_Physics.m_VecVelocity, n), 0.0f);
    info.m_VecImpulse = n * a;
    info.m_VecStrikerVelocity = m_Physics.m_VecVelocity;
    return other.TakeDamage(info);
}
