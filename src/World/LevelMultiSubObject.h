#pragma once
#include "World/CollidableObject.h"

// One leaf box of a complex level object's collision tree, tested on its
// own through its owner. It pushes what it touches out without hurting it,
// and nothing hurts it.
class CLevelMultiSubObject : public CCollidableObject {
public:
    CLevelMultiSubObject();

    bool CheckCollision(CCollidableObject& other) override;
    bool TakeDamage(DamageInfo& /*info*/) override { return true; }
    bool Collide(CCollidableObject& other) override;
    bool IsActive() override { return true; }
    const plat::Vec3* GetCollisionData() override { return &m_VecPosition; }

    // Places the box with the owner's matrices and scale.
    void AttachTo(const plat::Matrix* pWorld, const plat::Matrix* pFinal, const float* pfScale);

    plat::Vec3 m_VecPosition;
    plat::Vec3 m_VecOffset;  // the leaf box centre in model space

private:
    // The sphere test about this box's own position, then the box sweep of
    // this leaf against the other's root box.
    bool TestPair(CCollidableObject& other);
};
