#include "World/PhysicEffectObject.h"

#include <cmath>
#include <memory>

#include "Core/DataBuffer.h"
#include "Ships/DamageInfo.h"
#include "World/LevelObjectFixture.h"

namespace {

// A well whose sphere is 5 units across the centre, pulling with G = 2.
const char* kWell = "PhysicEffect_Object Well Asset_Type Level Mesh Cube OuterCollisionRadius 5 GravityConstant 2";
const char* kPhysicsRock = "Level_Object Rock Asset_Type Level Mesh Cube HullMax 5000 Mass 3";

// Whatever a contact hands over, kept for the test to read.
class RecordingTarget : public CCollidableObject {
public:
    bool CheckCollision(CCollidableObject&) override { return false; }
    bool TakeDamage(DamageInfo& info) override {
        m_Received.push_back(info);
        return true;
    }
    bool Collide(CCollidableObject&) override { return true; }
    bool IsActive() override { return true; }
    const plat::Vec3* GetCollisionData() override { return &m_VecPosition; }

    plat::Vec3 m_VecPosition{0.0f, 0.0f, 0.0f};
    std::vector<DamageInfo> m_Received;
};

class PhysicEffectObjectTest : public LevelObjectTest {
protected:
    std::unique_ptr<CPhysicEffectObject> SpawnWell(const std::string& script, const plat::Vec3& position) {
        CPhysicEffectObject* asset = Load<CPhysicEffectObject>(script);
        EXPECT_TRUE(asset);
        if (!asset) return nullptr;
        auto well = std::make_unique<CPhysicEffectObject>(*asset);
        well->SetPosition(&position);
        well->UpdateMatrix();
        well->Spawn();
        return well;
    }
};

TEST_F(PhysicEffectObjectTest, ScriptReadsTheGravityConstantOverLevelObjectDefaults) {
    CPhysicEffectObject defaults;
    EXPECT_EQ(defaults.m_Physics.m_fMass, 60.0f);
    EXPECT_EQ(defaults.m_fGravityConstant, 2.0f);

    m_Dir.Write("wells.txt", "PhysicEffect_Object Hole Asset_Type Level Mesh Cube GravityConstant 7.5 Mass 80 Nebula");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("wells.txt", ":,\t "));
    CPhysicEffectObject well;
    ASSERT_TRUE(well.Init(buffer));
    EXPECT_EQ(well.m_strName, "Hole");
    EXPECT_EQ(well.m_fGravityConstant, 7.5f);
    EXPECT_EQ(well.m_Physics.m_fMass, 80.0f);
    EXPECT_STREQ(buffer.GetToken(), "Nebula");  // left for whoever reads on
    EXPECT_TRUE(well.m_bCreated && well.m_bReady);
    EXPECT_EQ(well.m_CollisionObject.m_pObjectMatrix, &well.m_WorldMatrix);

    CPhysicEffectObject copy(well);
    EXPECT_EQ(copy.m_fGravityConstant, 7.5f);
    EXPECT_EQ(copy.m_CollisionObject.m_pObjectMatrix, &copy.m_WorldMatrix);

    CDataBuffer other;
    m_Dir.Write("rock.txt", kPhysicsRock);
    ASSERT_TRUE(other.Open("rock.txt", ":,\t "));
    CPhysicEffectObject refused;
    EXPECT_FALSE(refused.Init(other));
}

TEST_F(PhysicEffectObjectTest, PullFallsWithTheSquareOfTheDistanceAndStopsAtTheSphere) {
    auto well = SpawnWell(kWell, {0, 0, 0});
    struct Case {
        float distance;
        float force;  // G * 3 * 60 / d^2, 0 for none
    };
    const Case cases[] = {
        {0.0f, 0.0f},                      // at the centre: nothing, and no division by zero
        {4.0f, 0.0f},                      // inside the sphere
        {5.0f, 0.0f},                      // on it
        {5.01f, 2.0f * 3 * 60 / (5.01f * 5.01f)},  // just outside: the strongest pull
        {10.0f, 2.0f * 3 * 60 / 100.0f},
        {100.0f, 2.0f * 3 * 60 / 10000.0f},
    };
    for (const Case& c : cases) {
        auto rock = Spawn(kPhysicsRock, {c.distance, 0, 0});
        well->ApplyForce(*rock);
        EXPECT_NEAR(-rock->m_Physics.m_VecForce.x, c.force, c.force * 1e-5f) << c.distance;
        EXPECT_EQ(rock->m_Physics.m_VecForce.y, 0.0f);
        EXPECT_EQ(rock->m_Physics.m_VecForce.z, 0.0f);
    }

    // A bigger well pulls from a bigger sphere.
    well->SetScale(3.0f);
    auto inside = Spawn(kPhysicsRock, {14, 0, 0});
    well->ApplyForce(*inside);
    EXPECT_EQ(inside->m_Physics.m_VecForce.x, 0.0f);

    // The pull becomes velocity for ordinary objects; planets keep their course.
    well->SetScale(1.0f);
    auto rock = Spawn(kPhysicsRock, {0, 10, 0});
    auto planet = Spawn(std::string(kPhysicsRock) + " MassType Planet", {0, 10, 0});
    well->ApplyForce(*rock);
    well->ApplyForce(*planet);
    rock->Update();
    planet->Update();
    EXPECT_LT(rock->m_Physics.m_VecVelocity.y, 0.0f);
    EXPECT_EQ(planet->m_Physics.m_VecVelocity.y, 0.0f);
    EXPECT_EQ(planet->m_Physics.m_VecForce.y, 0.0f);
}

TEST_F(PhysicEffectObjectTest, EveryContactCostsAThousandHullAndShieldWithoutGrace) {
    auto well = SpawnWell(kWell, {0, 0, 0});
    well->m_Physics.m_VecVelocity = {0, 1, 0};
    RecordingTarget target;
    target.m_VecPosition = {0, 0, 4};
    target.m_Physics.m_VecVelocity = {0, 0, -3};  // falling in
    for (int contact = 0; contact < 3; ++contact) EXPECT_TRUE(well->Collide(target));
    ASSERT_EQ(target.m_Received.size(), 3u);
    for (const DamageInfo& info : target.m_Received) {
        EXPECT_EQ(info.m_fHullDamage, 1000.0f);
        EXPECT_EQ(info.m_fShieldDamage, 1000.0f);
        EXPECT_EQ(info.m_s32WeaponId, 32);
        EXPECT_EQ(info.m_s32DamageType, DAMAGE_TYPE_COLLISION);
        EXPECT_EQ(info.m_u8AttackerSlot, 255);
        EXPECT_EQ(info.m_pSource, well.get());
        EXPECT_EQ(info.m_VecImpulse, (plat::Vec3{0, 0, -3}));
        EXPECT_EQ(info.m_VecStrikerVelocity, (plat::Vec3{0, 1, 0}));
    }
    // Moving away, nothing is pushed back.
    target.m_Physics.m_VecVelocity = {0, 0, 3};
    well->Collide(target);
    EXPECT_EQ(target.m_Received.back().m_VecImpulse, (plat::Vec3{0, 0, 0}));

    // A rock that touches it loses a thousand each time.
    auto rock = Spawn(kPhysicsRock, {0, 0, 1.2f});  // its centre reaches into the box
    rock->m_Physics.m_VecVelocity = {0, 0, -1};
    EXPECT_TRUE(well->CheckCollision(*rock));
    EXPECT_TRUE(well->CheckCollision(*rock));
    EXPECT_EQ(rock->m_fHull, 3000.0f);
}

TEST_F(PhysicEffectObjectTest, DamageNeverDestroysItAndAHitShiftsRatherThanSpeedsIt) {
    auto well = SpawnWell(kWell, {0, 0, 0});
    auto rock = Spawn(kPhysicsRock, {0, 0, 6});
    rock->m_Physics.m_VecVelocity = {0, 0, -9};
    DamageInfo info;
    info.Clear();
    info.m_fHullDamage = 1e9f;
    info.m_pSource = rock.get();
    info.m_VecImpulse = {0, 0, -10};
    info.m_VecStrikerVelocity = {1, 0, 0};
    EXPECT_TRUE(well->TakeDamage(info));
    EXPECT_TRUE(well->IsActive());
    // Momentum shared: (3 * -9 + 60 * 0) / 63.
    EXPECT_FLOAT_EQ(well->m_Physics.m_VecVelocity.z, -27.0f / 63.0f);
    // The impulse moves the position by one frame's worth.
    EXPECT_FLOAT_EQ(well->m_VecPosition.z, 1.0f);
    EXPECT_NE(well->m_Physics.m_SpinQuat, plat::QuatIdentity());

    // No source and no mass share nothing, and give no NaN.
    well->m_Physics.m_fMass = 0.0f;
    info.m_pSource = nullptr;
    EXPECT_TRUE(well->TakeDamage(info));
    EXPECT_FALSE(std::isnan(well->m_Physics.m_VecVelocity.z));

    // Real hits through the level object's own contact as well.
    rock->Update();
    well->m_Physics.m_fMass = 60.0f;
    for (int hit = 0; hit < 5; ++hit) rock->Collide(*well);
    EXPECT_TRUE(well->IsActive());
}

TEST_F(PhysicEffectObjectTest, UpdateTurnsByTheSpawnFramesSpinAndIgnoresForces) {
    auto well = SpawnWell(kWell, {0, 0, 0});  // spawned in a frame of 0.1 s
    well->m_Physics.m_VecVelocity = {1, 0, 0};
    well->m_Physics.m_VecForce = {0, 100, 0};
    well->m_Physics.m_fPushDuration = 0.15f;
    well->m_Physics.m_VecPushVelocity = {0, 0, 10};
    well->Update();
    well->Update();
    EXPECT_NEAR(well->m_VecPosition.x, 0.2f, 1e-6f);
    EXPECT_NEAR(well->m_VecPosition.y, 0.0f, 1e-6f);
    EXPECT_NEAR(well->m_VecPosition.z, 2.0f, 1e-6f);  // pushed in both frames
    EXPECT_LT(well->m_Physics.m_fPushDuration, 0.0f);
    EXPECT_EQ(well->m_Physics.m_VecPushVelocity.z, 10.0f);  // kept for later
    // Two turns of 0.1 * 0.3925 about the vertical.
    const float angle = 2 * 0.1f * 0.3925f;
    EXPECT_NEAR(well->m_WorldMatrix.m[0][0], std::cos(angle), 1e-5f);
    EXPECT_NEAR(std::fabs(well->m_WorldMatrix.m[0][2]), std::sin(angle), 1e-5f);
    EXPECT_NEAR(well->m_WorldMatrix.m[1][1], 1.0f, 1e-6f);
}

}  // namespace
