/*
 * Decides whether two objects touch, trying cheap tests before costly ones. TestCollision hands
 * rays to RayTest; other pairs must first overlap as scaled spheres, which settles the matter when
 * either side lacks a root box. Otherwise SweepBoxTest moves points of the other object along its
 * flight direction until one lies inside this object's box, and FindHitFace turns that point and
 * direction into a face code. Matrices, scale and speed are read through pointers at test time, so
 * Setup need not be repeated when their values change.
 */
#include "Collision/CollisionObject.h"

#include <algorithm>

namespace {

plat::Vec3 Row(const plat::Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

}  // namespace

// The coordinate transform applies the matrix's translation and the normal transform leaves it
// out, so corners and edges need different calls. A box from (0,0,0) to (2,1,1) moved by 10 in x
// gives min (10,0,0), max (12,1,1) and e1 (2,0,0).
OrientedBox MakeOrientedBox(const CollisionBoxNode& box, const plat::Matrix& final) {
    const plat::Vec3 size = box.m_VecMax - box.m_VecMin;
    return {plat::Vec3TransformCoord(box.m_VecMin, final), plat::Vec3TransformCoord(box.m_VecMax, final),
            plat::Vec3TransformNormal({size.x, 0.0f, 0.0f}, final),
            plat::Vec3TransformNormal({0.0f, size.y, 0.0f}, final),
            plat::Vec3TransformNormal({0.0f, 0.0f, size.z}, final)};
}

// Only the signs matter, so the edges need no unit length. With min x 10, max x 12 and e1 (2,0,0),
// a point at x = 11 gives -2 against both corners and passes, while x = 12 gives 0 against max and
// fails. A zero edge makes its products 0, so a flat box contains nothing.
bool PointInOrientedBox(const plat::Vec3& p, const OrientedBox& box) {
    const plat::Vec3 fromMax = p - box.max;
    const plat::Vec3 fromMin = p - box.min;
    return plat::Vec3Dot(fromMax, box.e1) < 0.0f && plat::Vec3Dot(fromMax, box.e2) < 0.0f &&
           plat::Vec3Dot(fromMax, box.e3) < 0.0f && plat::Vec3Dot(fromMin, -box.e1) < 0.0f &&
           plat::Vec3Dot(fromMin, -box.e2) < 0.0f && plat::Vec3Dot(fromMin, -box.e3) < 0.0f;
}

int32_t FindHitFace(const plat::Vec3& p, const plat::Vec3& dir, const OrientedBox& box) {
    struct Face {
        plat::Vec3 normal;
        bool throughMax;
        plat::Vec3 edgeU, edgeV;
        int32_t code;
    };
    // The order settles ties: when the line meets an edge shared by two faces, the one listed
    // first is reported.
    const Face faces[] = {
        {box.e2, true, box.e1, box.e3, COLLISION_FACE_MAX_Y},
        {box.e1, true, box.e2, box.e3, COLLISION_FACE_MAX_X},
        {box.e3, true, box.e1, box.e2, COLLISION_FACE_MAX_Z},
        {-box.e2, false, box.e1, box.e3, COLLISION_FACE_MIN_Y},
        {-box.e1, false, box.e2, box.e3, COLLISION_FACE_MIN_X},
        {-box.e3, false, box.e1, box.e2, COLLISION_FACE_MIN_Z},
    };
    for (const Face& face : faces) {
        const float nd = plat::Vec3Dot(face.normal, dir);
        if (nd == 0.0f) continue;
        const plat::Vec3& corner = face.throughMax ? box.max : box.min;
        const float t = plat::Vec3Dot(p - corner, face.normal) / nd;
        if (!(t <= 0.0f)) continue;
        // The point where the line through p along dir meets the plane of this face.
        const plat::Vec3 q = p - dir * t;
        auto within = [&](const plat::Vec3& e) {
            const float ee = plat::Vec3Dot(e, e);
            if (ee == 0.0f) return false;
            // The position of q along the edge as a fraction of its length, counted from the
            // face's corner. From max the edges run backwards, hence the sign.
            const float s = plat::Vec3Dot(q - corner, face.throughMax ? -e : e) / ee;
            return s >= 0.0f && s <= 1.0f;
        };
        if (within(face.edgeU) && within(face.edgeV)) return face.code;
    }
    // The same 0 as a real hit on the MIN_Z face, so a caller cannot tell the two apart.
    return COLLISION_FACE_MIN_Z;
}

void CCollisionObject::Reset() {
    m_s32FaceCode = 0;
    m_s32Kind = 0;
    m_pfScale = nullptr;
    m_pfSpeed = nullptr;
    m_Shape = CollisionShape{};
    m_pObjectMatrix = nullptr;
    m_pFinalMatrix = nullptr;
    m_VecHitPoint = {0.0f, 0.0f, 0.0f};
    m_bRay = 0;
    m_fHitDistance = 0.0f;
}

// Stores the pointers themselves, so their targets must live as long as this object is tested. The
// ray flag and the results of the last contact are left as they were.
void CCollisionObject::Setup(const CollisionShape& shape, const plat::Matrix* objectMatrix, int32_t kind,
                             const float* scale, const float* speed, const plat::Matrix* finalMatrix) {
    m_Shape = shape;
    m_pObjectMatrix = objectMatrix;
    m_s32Kind = kind;
    m_pfScale = scale;
    m_pfSpeed = speed;
    m_pFinalMatrix = finalMatrix ? finalMatrix : objectMatrix;
}

bool CCollisionObject::TestCollision(CCollisionObject& other, float dt) {
    // An object that was never set up has no place in the world.
    if (!m_pObjectMatrix || !other.m_pObjectMatrix) return false;
    // Rays come first because they need neither a root box nor overlapping spheres. If both
    // objects are rays, this one acts as the ray and the other as a sphere.
    if (m_bRay) return RayTest(*this, other);
    if (other.m_bRay) return RayTest(other, *this);
    const plat::Vec3 between = Row(*m_pObjectMatrix, 3) - Row(*other.m_pObjectMatrix, 3);
    const float reach = GetScaledRadius() + other.GetScaledRadius();
    // Radii of 3 and 2 reach 5, so a squared distance of 24 goes on and 25 is a miss. The negated
    // form also rejects NaN.
    if (!(plat::Vec3LengthSq(between) < reach * reach)) return false;

    // A contact decided by the spheres leaves m_VecHitPoint unchanged.
    if (!m_Shape.m_pRoot || !other.m_Shape.m_pRoot) {
        m_s32FaceCode = 0;
        other.m_s32FaceCode = 0;
        return true;
    }
    plat::Vec3 point, dir;
    if (!SweepBoxTest(other, dt, point, dir)) return false;
    m_VecHitPoint = point;
    m_s32FaceCode = FindHitFace(point, dir, MakeOrientedBox(*m_Shape.m_pRoot, *m_pFinalMatrix));
    other.m_s32FaceCode = 0;
    return true;
}

bool CCollisionObject::RayTest(CCollisionObject& ray, CCollisionObject& target) {
    // Unit length makes the t stored below a distance in world units.
    const plat::Vec3 along = plat::Vec3Normalize(-Row(*ray.m_pObjectMatrix, 2));
    float t = 0.0f;
    if (!RaySphereTest(Row(*ray.m_pObjectMatrix, 3), along, Row(*target.m_pObjectMatrix, 3),
                       target.GetScaledRadius(), &t)) {
        return false;
    }
    ray.m_fHitDistance = t;
    ray.m_s32FaceCode = 0;
    target.m_s32FaceCode = 0;
    return true;
}

// Dereferences both roots and matrices unchecked, relying on the tests in TestCollision and on
// Setup pairing an object matrix with a final one.
bool CCollisionObject::SweepBoxTest(const CCollisionObject& other, float dt, plat::Vec3& point,
                                    plat::Vec3& dir) const {
    const OrientedBox box = MakeOrientedBox(*m_Shape.m_pRoot, *m_pFinalMatrix);
    const plat::Vec3 p = Row(*other.m_pObjectMatrix, 3);
    const plat::Vec3 z = Row(*other.m_pObjectMatrix, 2);
    const plat::Vec3 n = plat::Vec3Normalize(z);
    dir = -z;

    // Tries the other's position first, then points up to 0.4 behind it, then ahead, since n
    // points against the flight direction. The first one inside becomes the contact point.
    for (float offset : {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, -0.1f, -0.2f, -0.3f, -0.4f}) {
        const plat::Vec3 candidate = p + n * offset;
        if (PointInOrientedBox(candidate, box)) {
            point = candidate;
            return true;
        }
    }

    // An object without a speed is swept over a fixed 10; a sweep of 0.04 or less adds nothing to
    // the offsets above.
    const float length = m_pfSpeed ? dt * *m_pfSpeed : 10.0f;
    if (!(length > 0.04f)) return false;

    const plat::Vec3 bMin = plat::Vec3TransformCoord(other.m_Shape.m_pRoot->m_VecMin, *other.m_pFinalMatrix);
    const plat::Vec3 bMax = plat::Vec3TransformCoord(other.m_Shape.m_pRoot->m_VecMax, *other.m_pFinalMatrix);
    // These points span the world-aligned box between the two transformed corners.
    const plat::Vec3 corners[8] = {
        {bMax.x, bMax.y, bMax.z}, {bMax.x, bMax.y, bMin.z}, {bMax.x, bMin.y, bMax.z}, {bMax.x, bMin.y, bMin.z},
        {bMin.x, bMax.y, bMax.z}, {bMin.x, bMax.y, bMin.z}, {bMin.x, bMin.y, bMax.z}, {bMin.x, bMin.y, bMin.z},
    };
    // Steps of 0.01 from 0.04, widened when a long frame would need more
    // than the cap, so the whole sweep is still covered.
    const float step = std::max(0.01f, (length - 0.04f) / float(COLLISION_MAX_SWEEP_STEPS));
    // A length of 1 keeps the step of 0.01. A length of 20.04 gives 20 / 1000 = 0.02, and the last
    // step lies at 0.04 + 0.02 * 999 = 20.02.
    for (uint32_t k = 0; k < COLLISION_MAX_SWEEP_STEPS; ++k) {
        const float t = 0.04f + step * float(k);
        if (!(t < length)) break;
        // Flight runs along -z, so subtracting this moves a point forward. z keeps its own length
        // here, so a scaled matrix stretches the steps.
        const plat::Vec3 back = z * t;
        if (PointInOrientedBox(p - back, box)) {
            point = p - back;
            return true;
        }
        for (const plat::Vec3& corner : corners) {
            if (PointInOrientedBox(corner - back, box)) {
                point = corner - back;
                return true;
            }
        }
    }
    return false;
}
