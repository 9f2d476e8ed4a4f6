#include "Collision/CollisionObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using plat::Matrix;
using plat::Vec3;

CollisionShape BoxShape(Vec3 min, Vec3 max, float radius) {
    CollisionShape shape;
    shape.m_pRoot = std::make_shared<CollisionBoxNode>();
    shape.m_pRoot->m_VecMin = min;
    shape.m_pRoot->m_VecMax = max;
    shape.m_fOuterRadius = radius;
    shape.m_fOuterRadiusSq = radius * radius;
    return shape;
}

// An object whose z axis (third row) is `travelAxis`: it flies along the
// negative of it.
Matrix Placed(Vec3 position, Vec3 travelAxis = {0, 0, 1}) {
    Matrix m = plat::MatrixIdentity();
    if (!(travelAxis == Vec3{0, 0, 1})) {
        const Vec3 z = plat::Vec3Normalize(travelAxis);
        const Vec3 up = std::fabs(z.y) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 x = plat::Vec3Normalize(plat::Vec3Cross(up, z));
        const Vec3 y = plat::Vec3Cross(z, x);
        m = {{{x.x, x.y, x.z, 0}, {y.x, y.y, y.z, 0}, {travelAxis.x, travelAxis.y, travelAxis.z, 0}, {0, 0, 0, 1}}};
    }
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    return m;
}

TEST(CollisionSphere, CentresExactlyTheSumOfRadiiApartDoNotTouch) {
    CollisionShape sphereOnly;
    sphereOnly.m_fOuterRadius = 1.0f;
    const float scaleA = 2.0f;
    struct Case {
        float distance;
        bool contact;
    };
    // rA = 1 x 2, rB = 1.
    for (const Case c : {Case{3.0f, false}, Case{2.999f, true}, Case{0.0f, true}, Case{3.5f, false}}) {
        SCOPED_TRACE(c.distance);
        Matrix ma = Placed({0, 0, 0}), mb = Placed({0, c.distance, 0});
        CCollisionObject a, b;
        a.Setup(sphereOnly, &ma, 2, &scaleA, nullptr, nullptr);
        b.Setup(sphereOnly, &mb, 8, nullptr, nullptr, nullptr);
        a.m_s32FaceCode = b.m_s32FaceCode = 5;
        EXPECT_EQ(a.TestCollision(b, 0.016f), c.contact);
        if (c.contact) {
            // Without boxes the spheres decide and both face codes are 0.
            EXPECT_EQ(a.m_s32FaceCode, 0);
            EXPECT_EQ(b.m_s32FaceCode, 0);
        }
    }
    CCollisionObject a;
    Matrix m = Placed({0, 0, 0});
    a.Setup(sphereOnly, &m, 2, &scaleA, nullptr, nullptr);
    EXPECT_EQ(a.GetScaledRadius(), 2.0f);
    a.Setup(sphereOnly, &m, 2, nullptr, nullptr, nullptr);
    EXPECT_EQ(a.GetScaledRadius(), 1.0f);
    EXPECT_EQ(a.m_pFinalMatrix, &m);
}

TEST(CollisionObject, ResetObjectsNeverTouch) {
    CCollisionObject a, b;
    EXPECT_FALSE(a.TestCollision(b, 1.0f));
}

TEST(PointInOrientedBox, StrictInsideUnderAScaledTurnedMatrix) {
    CollisionBoxNode box;
    box.m_VecMin = {-1, -1, -1};
    box.m_VecMax = {1, 1, 1};
    // Scale 2, turned 90 degrees about y, moved to (10, 0, 0): the box covers
    // x 8..12, y -2..2, z -2..2.
    const Matrix turn = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
    const Matrix final = plat::MatrixScaling(2, 2, 2) * turn * plat::MatrixTranslation(10, 0, 0);
    const OrientedBox placed = MakeOrientedBox(box, final);
    struct Case {
        Vec3 p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 0, 0}, true}, {{11.9f, 1.9f, -1.9f}, true}, {{12, 0, 0}, false}, {{10, 2, 0}, false},
        {{10, 0, -2.0f}, false}, {{7.9f, 0, 0}, false}, {{0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
        EXPECT_EQ(PointInOrientedBox(c.p, placed), c.inside);
    }
}

TEST(RaySphereTest, StrictRadiusAndClampedParameter) {
    float t = -1, s = -1;
    EXPECT_TRUE(RaySphereTest({0, 0, 0}, {0, 0, 2}, {0, 1, 10}, 1.5f, &t, &s));
    EXPECT_FLOAT_EQ(t, 5.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FALSE(RaySphereTest({0, 0, 0}, {0, 0, 1}, {0, 1, 10}, 1.0f));  // just touching
    // Behind the origin the nearest point is the origin itself.
    EXPECT_TRUE(RaySphereTest({0, 0, 0}, {0, 0, 1}, {0, 0.5f, -10}, 11.0f, &t, &s));
    EXPECT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(s, 100.25f);
    EXPECT_FALSE(RaySphereTest({0, 0, 0}, {0, 0, 1}, {0, 0, -10}, 5.0f));
    // A ray without direction tests its origin alone, never NaN.
    EXPECT_TRUE(RaySphereTest({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 2.0f, &t, &s));
    EXPECT_EQ(t, 0.0f);
    EXPECT_FALSE(RaySphereTest({0, 0, 0}, {0, 0, 0}, {0, 0, 3}, 2.0f));
}

// A is a 2 x 2 x 2 box at the origin; B a tiny box approaching it.
struct Pair {
    Matrix ma = Placed({0, 0, 0});
    Matrix mb;
    float speedA = 0.0f;
    CCollisionObject a, b;

    Pair(Vec3 bPosition, Vec3 bAxis, const float* speed, float radiusA = 5.0f) : mb(Placed(bPosition, bAxis)) {
        a.Setup(BoxShape({-1, -1, -1}, {1, 1, 1}, radiusA), &ma, 2, nullptr, speed ? &speedA : nullptr, nullptr);
        b.Setup(BoxShape({-0.01f, -0.01f, -0.01f}, {0.01f, 0.01f, 0.01f}, 0.1f), &mb, 8, nullptr, nullptr,
                nullptr);
        if (speed) speedA = *speed;
    }
};

TEST(CollisionSweep, FixedPointsThenTheSweepAlongTheTravelAxis) {
    const float zero = 0.0f, one = 1.0f;
    struct Case {
        const char* what;
        float bx;
        const float* speed;
        bool contact;
    };
    const Case cases[] = {
        {"0.4 along the axis reaches the box with no sweep", 1.3f, &zero, true},
        {"speed 0 tests only the nine fixed points", 1.5f, &zero, false},
        {"a sweep of 1 reaches it", 1.5f, &one, true},
        {"a sweep of 1 falls short", 2.5f, &one, false},
        {"no speed source sweeps 10", 9.0f, nullptr, true},
        {"no speed source sweeps no further than 10", 11.2f, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // B flies along -x towards A.
        Pair pair({c.bx, 0, 0}, {1, 0, 0}, c.speed, 20.0f);
        EXPECT_EQ(pair.a.TestCollision(pair.b, 1.0f), c.contact);
        if (c.contact) {
            EXPECT_LT(pair.a.m_VecHitPoint.x, 1.0f);
        }
    }
}

TEST(CollisionSweep, LongFramesStayBoundedAndStillCoverTheSweep) {
    // A sweep of 2000 at the fine step would be 200000 steps; it is walked
    // in coarser steps and still meets a box 500 away.
    const float fast = 2000.0f;
    Pair far({500, 0, 0}, {1, 0, 0}, &fast, 1000.0f);
    EXPECT_TRUE(far.a.TestCollision(far.b, 1.0f));
    for (float speed : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        Pair pair({50, 0, 0}, {1, 0, 0}, &speed, 100.0f);
        EXPECT_FALSE(pair.a.TestCollision(pair.b, 1.0f));  // and returns at all
    }
}

TEST(CollisionHitFace, ContactsReportTheFaceAlongTheTravelDirection) {
    const float speed = 5.0f;
    struct Case {
        const char* what;
        Vec3 position, axis;
        int32_t face;
    };
    // B travels along -axis; the face is the one met going on from the
    // contact point in that direction.
    const Case cases[] = {
        {"moving -x", {3, 0, 0}, {1, 0, 0}, COLLISION_FACE_MIN_X},
        {"moving +x", {-3, 0, 0}, {-1, 0, 0}, COLLISION_FACE_MAX_X},
        {"moving -y", {0, 3, 0}, {0, 1, 0}, COLLISION_FACE_MIN_Y},
        {"moving +y", {0, -3, 0}, {0, -1, 0}, COLLISION_FACE_MAX_Y},
        {"moving -z", {0, 0, 3}, {0, 0, 1}, COLLISION_FACE_MIN_Z},
        {"moving +z", {0, 0, -3}, {0, 0, -1}, COLLISION_FACE_MAX_Z},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair(c.position, c.axis, &speed);
        pair.b.m_s32FaceCode = 3;
        ASSERT_TRUE(pair.a.TestCollision(pair.b, 1.0f));
        EXPECT_EQ(pair.a.m_s32FaceCode, c.face);
        EXPECT_EQ(pair.b.m_s32FaceCode, 0);
        // The hit point is just inside the face B came through.
        const Vec3 hit = pair.a.m_VecHitPoint;
        EXPECT_NEAR(plat::Vec3Dot(hit, c.axis), 0.99f, 0.006f);
    }
}

TEST(FindHitFace, NoFaceAlongTheDirectionGivesZero) {
    CollisionBoxNode box;
    box.m_VecMin = {-1, -1, -1};
    box.m_VecMax = {1, 1, 1};
    const OrientedBox placed = MakeOrientedBox(box, plat::MatrixIdentity());
    // Outside and moving away: no face lies ahead.
    EXPECT_EQ(FindHitFace({5, 5, 5}, {1, 0, 0}, placed), 0);
    EXPECT_EQ(FindHitFace({0, 0, 0}, {0, 0, 0}, placed), 0);
    EXPECT_EQ(FindHitFace({0, 0.5f, 0}, {0, 1, 0}, placed), COLLISION_FACE_MAX_Y);
}

}  // namespace
