#include "World/BroadPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "World/CollidableObject.h"

// The broad phase against the question it answers, on fields laid out to
// catch a grid's faults: spheres that meet across cell edges on both sides
// of the origin, and crowded clouds with a few spheres far larger than the
// rest and a scan ray. No pair whose spheres touch may be lost, and the
// pairs come once each, in the all-pairs order.
namespace {

// A sphere at a place, of a kind; nothing moves it.
class Ball : public CCollidableObject {
public:
    Ball(const plat::Vec3& centre, float fRadius, uint8_t u8Kind, uint8_t u8CollidesWith, bool bRay) {
        m_Matrix = plat::MatrixTranslation(centre.x, centre.y, centre.z);
        m_VecPosition = centre;
        CollisionShape shape;
        shape.m_fOuterRadius = fRadius;
        shape.m_fOuterRadiusSq = fRadius * fRadius;
        m_CollisionObject.Setup(shape, &m_Matrix, 0, nullptr, nullptr, nullptr);
        m_CollisionObject.m_bRay = bRay ? 1 : 0;
        m_u8CollisionKind = u8Kind;
        m_u8CollidesWith = u8CollidesWith;
    }
    bool CheckCollision(CCollidableObject&) override { return false; }
    bool TakeDamage(DamageInfo&) override { return false; }
    bool Collide(CCollidableObject&) override { return false; }
    bool IsActive() override { return true; }
    const plat::Vec3* GetCollisionData() override { return &m_VecPosition; }

    plat::Matrix m_Matrix;
    plat::Vec3 m_VecPosition;
};

struct Field {
    std::string name;
    std::deque<Ball> balls;  // a deque: the balls' matrices never move
    std::vector<CCollidableObject*> objects;
    void Add(const plat::Vec3& centre, float fRadius, uint8_t u8Kind = COLLIDE_LEVEL_OBJECT,
             uint8_t u8CollidesWith = COLLIDE_ALL, bool bRay = false) {
        objects.push_back(&balls.emplace_back(centre, fRadius, u8Kind, u8CollidesWith, bRay));
    }
};

// Unit spheres on a lattice of pitch 2 round the origin, so every
// neighbour touches (within rounding) and many centres and edges fall on
// cell edges; every third one a little larger.
void Lattice(Field& field) {
    for (int x = -6; x <= 6; ++x)
        for (int y = -3; y <= 3; ++y)
            for (int z = -3; z <= 3; ++z)
                field.Add({2.0f * x, 2.0f * y, 2.0f * z}, (x + y + z) % 3 == 0 ? 1.01f : 1.0f);
}

// A seeded cloud: small spheres, a few the size of planets, one scan ray,
// and shots that meet only ships.
void Cloud(Field& field, float fSpread, int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-fSpread, fSpread);
    std::uniform_real_distribution<float> size(0.2f, 3.0f);
    for (int i = 0; i < count; ++i) {
        const plat::Vec3 centre{place(random), place(random), place(random)};
        if (i % 97 == 0) {
            field.Add(centre, 40.0f * size(random));
        } else if (i % 11 == 0) {
            field.Add(centre, size(random), COLLIDE_PROJECTILE, COLLIDE_SHIP);
        } else if (i % 13 == 0) {
            field.Add(centre, size(random), COLLIDE_SHIP, COLLIDE_ALL);
        } else {
            field.Add(centre, size(random));
        }
    }
    field.Add({0.0f, 0.0f, 0.0f}, 0.0f, COLLIDE_PROJECTILE, COLLIDE_LEVEL_OBJECT, true);
}

TEST(BroadPhaseTest, NoTouchingPairIsLostAndEachComesOnceInTheAllPairsOrder) {
    std::vector<Field> fields(3);
    fields[0].name = "lattice across the origin";
    Lattice(fields[0]);
    fields[1].name = "crowded cloud";
    Cloud(fields[1], 30.0f, 1500);
    fields[2].name = "sparse cloud";
    Cloud(fields[2], 400.0f, 1500);
    for (Field& field : fields) {
        for (plat::Vec3 shift : {plat::Vec3{0.0f, 0.0f, 0.0f}, plat::Vec3{-5000.0f, 123.25f, 7000.5f}}) {
            SCOPED_TRACE(field.name + (shift.x != 0.0f ? ", shifted" : ""));
            for (Ball& ball : field.balls) {
                ball.m_Matrix.m[3][0] += shift.x;
                ball.m_Matrix.m[3][1] += shift.y;
                ball.m_Matrix.m[3][2] += shift.z;
            }
            CBroadPhase broadPhase;
            const std::vector<CBroadPhase::Pair> pairs = broadPhase.FindPairs(field.objects, 1.0f / 60.0f);
            for (size_t n = 1; n < pairs.size(); ++n) ASSERT_LT(pairs[n - 1], pairs[n]);
            const std::set<CBroadPhase::Pair> found(pairs.begin(), pairs.end());
            size_t uTouching = 0;
            for (uint32_t i = 0; i < field.objects.size(); ++i) {
                for (uint32_t j = i + 1; j < field.objects.size(); ++j) {
                    const Ball& one = field.balls[i];
                    const Ball& two = field.balls[j];
                    const bool bKinds = KindsCollide(one, two);
                    if (found.count({i, j})) {
                        EXPECT_TRUE(bKinds) << i << ", " << j;
                    }
                    const auto centre = [](const Ball& ball) {
                        return plat::Vec3{ball.m_Matrix.m[3][0], ball.m_Matrix.m[3][1], ball.m_Matrix.m[3][2]};
                    };
                    const plat::Vec3 between = centre(one) - centre(two);
                    const float fReach =
                        one.m_CollisionObject.GetScaledRadius() + two.m_CollisionObject.GetScaledRadius();
                    const bool bRay = one.m_CollisionObject.m_bRay || two.m_CollisionObject.m_bRay;
                    if (!bKinds || !(bRay || plat::Vec3LengthSq(between) < fReach * fReach)) continue;
                    ++uTouching;
                    EXPECT_TRUE(found.count({i, j})) << "lost: " << i << ", " << j;
                }
            }
            // The fields are crowded enough to mean something.
            EXPECT_GT(uTouching, field.objects.size() / 2);
        }
    }
}

}  // namespace
