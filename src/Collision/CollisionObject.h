#pragma once
#include <cstdint>

#include "Collision/CollisionShape.h"
#include "Platform/Math.h"

// Faces of a root box as the pair test reports them, named by the box's
// model axes. A contact without boxes reports 0 as well.
enum CollisionFace : int32_t {
    COLLISION_FACE_MIN_Z = 0,
    COLLISION_FACE_MAX_Z = 1,
    COLLISION_FACE_MAX_Y = 2,
    COLLISION_FACE_MIN_Y = 3,
    COLLISION_FACE_MIN_X = 4,
    COLLISION_FACE_MAX_X = 5,
};

// A root box placed in the world: its corners transformed as points and its
// three edges as directions by the owner's final matrix.
struct OrientedBox {
    plat::Vec3 min, max;
    plat::Vec3 e1, e2, e3;
};
OrientedBox MakeOrientedBox(const CollisionBoxNode& box, const plat::Matrix& final);

// Strictly inside: a point on a face is outside.
bool PointInOrientedBox(const plat::Vec3& p, const OrientedBox& box);
// The face of the box that a contact at p moving along dir came through, or 0.
int32_t FindHitFace(const plat::Vec3& p, const plat::Vec3& dir, const OrientedBox& box);

// Whether the ray from origin along dir (any length) passes strictly within
// the radius of the centre; t is the ray parameter of the nearest approach
// (not below 0) and distSq the squared distance there.
// Inline: every ship runs it on every object of the level each frame.
inline bool RaySphereTest(const plat::Vec3& origin, const plat::Vec3& dir, const plat::Vec3& centre, float radius,
                          float* t = nullptr, float* distSq = nullptr) {
    const plat::Vec3 toCentre = centre - origin;
    const float dd = plat::Vec3Dot(dir, dir);
    // A ray without length tests its origin alone.
    float along = dd > 0.0f ? plat::Vec3Dot(toCentre, dir) / dd : 0.0f;
    if (along < 0.0f) along = 0.0f;
    const plat::Vec3 q = toCentre - dir * along;
    const float s = plat::Vec3Dot(q, q);
    if (!(s < radius * radius)) return false;
    if (t) *t = along;
    if (distSq) *distSq = s;
    return true;
}

// Sweeps of very long frames are walked in coarser steps, so one pair test
// never runs more than this many sweep steps.
constexpr uint32_t COLLISION_MAX_SWEEP_STEPS = 1000;

// The collision state of one collidable object: a copy of its mesh's shape
// and pointers to the owner's matrices, scale and speed.
class CCollisionObject {
public:
    CCollisionObject() { Reset(); }

    void Reset();
    // finalMatrix may be null: the object matrix then places the box.
    void Setup(const CollisionShape& shape, const plat::Matrix* objectMatrix, int32_t kind, const float* scale,
               const float* speed, const plat::Matrix* finalMatrix);
    float GetScaledRadius() const { return m_pfScale ? m_Shape.m_fOuterRadius * *m_pfScale : m_Shape.m_fOuterRadius; }
    // Whether this object and the other touch during a step of dt seconds.
    // A contact sets this object's face code and hit point and the other's
    // face code (always 0). With a ray on either side the test is the ray
    // against the other's scaled sphere, and the ray keeps the distance
    // along itself to the nearest approach.
    bool TestCollision(CCollisionObject& other, float dt);

    int32_t m_s32FaceCode;
    int32_t m_s32Kind;
    const float* m_pfScale;  // null: scale 1
    const float* m_pfSpeed;  // null: no speed
    CollisionShape m_Shape;
    const plat::Matrix* m_pObjectMatrix;
    const plat::Matrix* m_pFinalMatrix;
    plat::Vec3 m_VecHitPoint;
    // A scan ray: from the object's position along its flight direction, the
    // negative third row of its object matrix, with no end.
    uint8_t m_bRay;
    float m_fHitDistance;  // of a ray's last contact

private:
    static bool RayTest(CCollisionObject& ray, CCollisionObject& target);
    // This object's box against points of the other's; the contact point
    // and the direction it moved in when one is inside.
    bool SweepBoxTest(const CCollisionObject& other, float dt, plat::Vec3& point, plat::Vec3& dir) const;
};
