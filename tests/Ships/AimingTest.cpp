#include <cmath>
#include <numbers>

#include "Display/RenderStates.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/ShipsFixture.h"

namespace {

// Ships in slots, the one in slot 0 with a pilot whose camera sits at the
// origin looking down +Z (the ship itself faces that way too).
class AimingTest : public ShipsTest {
protected:
    AimingTest() {
        m_SavedProjection = g_ProjectionMat;
        g_ProjectionMat = plat::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4.0f, 4.0f / 3.0f, 1.0f, 5000.0f);
        pilot.LookFrom({0, 0, 0}, {0, 0, 1});
        CShip& me = AddShip(0, {0, 0, 0});
        me.m_pPilot = &pilot;
        me.UpdateAimRay();
    }
    ~AimingTest() override { g_ProjectionMat = m_SavedProjection; }

    ScriptedPilot pilot;
    plat::Matrix m_SavedProjection;
};

TEST_F(AimingTest, TheAimRayRunsThroughTheSteeringPointAndTheNearestObjectOnItWins) {
    CShip& me = *m_Arena.m_pSlots[0];
    EXPECT_EQ(me.m_VecAimOrigin, (plat::Vec3{0, 0, 0}));
    EXPECT_NEAR(me.m_VecAimDirection.z, 1.0f, 1e-6f);
    auto far = Spawn("Level_Object Far Asset_Type Level Mesh Cube", {0, 0, 50});
    auto near = Spawn("Level_Object Near Asset_Type Level Mesh Cube", {0.5f, 0, 20});
    auto behind = Spawn("Level_Object Behind Asset_Type Level Mesh Cube", {0, 0, -10});
    me.UpdateAimTarget(*behind);
    EXPECT_EQ(me.m_pAimedObject, nullptr);
    me.UpdateAimTarget(*far);
    me.UpdateAimTarget(*near);
    me.UpdateAimTarget(*far);
    EXPECT_EQ(me.m_pAimedObject, near.get());
    EXPECT_NEAR(me.m_fAimedDistance, std::sqrt(0.25f + 400.0f), 1e-4f);
    EXPECT_EQ(me.m_u8AimedShipSlot, 255);

    // Off the centre the ray is longer than a unit; the aim point still lies
    // at the object's distance.
    pilot.m_fX = 0.6f;
    me.UpdateAimRay();
    EXPECT_GT(plat::Vec3Length(me.m_VecAimDirection), 1.0f);
    me.m_pAimedObject = nullptr;
    auto aside = Spawn("Level_Object Aside Asset_Type Level Mesh Cube", me.m_VecAimDirection * 30.0f);
    me.UpdateAimTarget(*aside);
    ASSERT_EQ(me.m_pAimedObject, aside.get());
    EXPECT_NEAR(plat::Vec3Length(me.m_VecAimPoint), me.m_fAimedDistance, 1e-3f);

    CShip& other = AddShip(3, {0, 0, 40});
    me.m_pAimedObject = nullptr;
    pilot.m_fX = 0.5f;
    me.UpdateAimRay();
    me.UpdateAimTarget(other);
    EXPECT_EQ(me.m_u8AimedShipSlot, 3);
    me.TargetAimed();
    EXPECT_EQ(me.m_u8TargetSlot, 3);

    // A pilot whose view has no inverse keeps the last ray.
    const plat::Vec3 kept = me.m_VecAimDirection;
    pilot.m_View = plat::Matrix{};
    pilot.m_fX = 0.9f;
    me.UpdateAimRay();
    EXPECT_EQ(me.m_VecAimDirection, kept);
}

TEST_F(AimingTest, LockBuildsWithinReachInItsTimeAndAnAbsenceCostsTime) {
    CShip& me = *m_Arena.m_pSlots[0];
    CShip& target = AddShip(1, {0, 0, 100});
    // Radius 2: the lock reaches (100 x 0.01 + 1.5) x 2 = 5 units off the ray.
    target.m_fScale = 2.0f / target.m_CollisionObject.m_Shape.m_fOuterRadius;
    ASSERT_TRUE(me.SetTarget(1));
    me.m_VecAimDirection = plat::Vec3Normalize({5.1f, 0, 100});
    me.UpdateLockOn();
    EXPECT_EQ(me.m_fLockProgress, 0.0f);
    me.m_VecAimDirection = plat::Vec3Normalize({4.9f, 0, 100});
    for (int i = 0; i < 22; ++i) me.UpdateLockOn();
    EXPECT_LT(me.m_fLockProgress, 1.0f);
    me.UpdateLockOn();
    EXPECT_EQ(me.m_fLockProgress, 1.0f);

    me.m_fLockProgress = 0.0f;
    me.m_u32Abilities = ABILITY_ATS;
    for (int i = 0; i < 17; ++i) me.UpdateLockOn();
    EXPECT_LT(me.m_fLockProgress, 1.0f);
    me.UpdateLockOn();
    EXPECT_EQ(me.m_fLockProgress, 1.0f);

    // Four seconds behind the camera.
    me.m_u32Abilities = 0;
    me.m_fLockProgress = 0.0f;
    pilot.LookFrom({0, 0, 0}, {0, 0, -1});
    for (int i = 0; i < 40; ++i) me.UpdateLockOn();
    EXPECT_NEAR(me.m_fLockProgress, -1.5f, 1e-4f);
    pilot.LookFrom({0, 0, 0}, {0, 0, 1});
    for (int i = 0; i < 33; ++i) me.UpdateLockOn();
    EXPECT_LT(me.m_fLockProgress, 0.0f);
    for (int i = 0; i < 23; ++i) me.UpdateLockOn();
    EXPECT_EQ(me.m_fLockProgress, 1.0f);

    // An untargetable target drops the lock.
    target.m_u16Status = SHIP_STATUS_UNTARGETABLE;
    me.UpdateLockOn();
    EXPECT_EQ(me.m_fLockProgress, 0.0f);
}

TEST_F(AimingTest, TargetCyclingSkipsSlotZeroWrapsAndRefusesWhatItMayNotTarget) {
    CShip& me = *m_Arena.m_pSlots[0];
    for (uint8_t u8Slot = 1; u8Slot < 8; ++u8Slot) AddShip(u8Slot, {float(u8Slot) * 10, 0, 50});
    struct Case {
        uint8_t from;
        bool next;
        uint8_t to;
    } cases[] = {{255, true, 1}, {255, false, 6}, {1, true, 2}, {1, false, 7}, {7, true, 1}, {7, false, 6}};
    for (const Case& c : cases) {
        me.m_u8TargetSlot = c.from;
        c.next ? me.TargetNext() : me.TargetPrevious();
        EXPECT_EQ(me.m_u8TargetSlot, c.to) << int(c.from) << (c.next ? " next" : " previous");
    }
    // A ship in slot 3 cycling in a free-for-all never picks itself; nor a
    // cloaked ship, nor a team mate in a team game.
    CShip& three = *m_Arena.m_pSlots[3];
    three.m_u8TargetSlot = 2;
    m_Arena.m_pSlots[4]->m_u16Status = SHIP_STATUS_UNTARGETABLE;
    m_Arena.m_bTeamGame = true;
    three.m_u8Team = 1;
    m_Arena.m_pSlots[5]->m_u8Team = 1;
    three.TargetNext();
    EXPECT_EQ(three.m_u8TargetSlot, 6);
    EXPECT_FALSE(three.SetTarget(3));
    EXPECT_FALSE(three.SetTarget(6));  // already the target
    EXPECT_TRUE(three.SetTarget(7));
    EXPECT_EQ(three.m_fLockProgress, 0.0f);
}

}  // namespace
