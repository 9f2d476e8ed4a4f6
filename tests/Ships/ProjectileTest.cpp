/*
 * Builds projectiles from script text, launches them and steps them by hand, then checks their
 * flight, stage changes and damage. The loader fills the stages, a launched shot starts in stage
 * 0, and range, delay, effect end, hits and destruction each run their own flag list to move on or
 * end the shot. Tests call Collide to look at damage alone and CheckCollision where the list of
 * ships already hit, reflection or a spent shot matters. The expected numbers count on frames of a
 * tenth of a second and on script lengths being divided by 12.
 */
#include "Ships/Projectile.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "Application/LoadAssetFile.h"
#include "Ships/DamageInfo.h"
#include "Ships/ShipsFixture.h"
#include "Support/FatalErrorHook.h"

namespace {

constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
// Once loaded this flies 10 units a second (120 / 12) for 100 units (1200 / 12), and both a hit
// and the end of its range delete it.
const std::string kBolt =
    "Projectile Bolt Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 HullDamage 10 "
    "ShieldDamage 20 TopSpeed 120 Range 1200 RangeFlags DELETE_SELF HitFlags DELETE_SELF";

const char* kRockScript = "Level_Object Rock Asset_Type Level Mesh Cube HullMax 1000 MassType Small";

// The angle between the flight (against the third row) and the way to p.
float OffCourse(const CProjectile& shot, const plat::Vec3& p) {
    // A shot moves against m_VecDirection, so the vector is negated to get the way it really
    // travels.
    const plat::Vec3 flight = plat::Vec3Normalize(-shot.m_VecDirection);
    const plat::Vec3 to = plat::Vec3Normalize(p - shot.m_VecPosition);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN.
    return std::acos(std::clamp(plat::Vec3Dot(flight, to), -1.0f, 1.0f));
}

// Stage picks which stage the following keywords fill, and the stages may come in any order: here
// stage 1 is written before stage 0.
TEST_F(ShipsTest, StageKeywordsLandScaledInTheirStage) {
    CProjectile* p = Load<CProjectile>(
        "Projectile Missile Asset_Type Level NumStages 2 ProjectileType MISSILE "
        "Stage 1 DamageType EXPLOSION SpecialDamageType emp HullDamage 5 ShieldDamage 6 SpecialDamage 7 "
        "HullDamageDec 0.5 ShieldDamageDec 0.25 SpecialDamageDec 2 HullMax 9 SpreadType SPHERICAL "
        "MovementType IR Range 120 Radius 24 TopSpeed 600 TurnSpeed 90 Duration 300 Delay 200 "
        "ClearCollisions True DamageProperties NO_REFLECT DAMAGE_SELF "
        "Stage 0 RangeFlags NEXT_STAGE");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_u8CollisionKind, COLLIDE_ORDNANCE);
    EXPECT_EQ(p->m_u8CollidesWith, 0x13);
    const ProjectileStage& s = p->m_Stages[1];
    EXPECT_EQ(s.m_s32DamageType, 3);
    EXPECT_EQ(s.m_s32SpecialDamageType, 0);  // names match in their own case only
    EXPECT_EQ(s.m_fHullDamage, 5.0f);
    EXPECT_EQ(s.m_fShieldDamage, 6.0f);
    EXPECT_EQ(s.m_fSpecialDamage, 7.0f);
    EXPECT_EQ(s.m_fSpecialDamageDec, 2.0f);
    EXPECT_EQ(s.m_fHullMax, 9.0f);
    EXPECT_EQ(s.m_u8SpreadType, SPREAD_SPHERICAL);
    EXPECT_EQ(s.m_s32MovementType, MOVEMENT_IR);
    // Lengths and speeds are divided by 12 on loading: 120 becomes 10, 24 becomes 2 and 600
    // becomes 50. TurnSpeed goes from degrees to radians, while Duration and Delay keep their
    // script values.
    EXPECT_FLOAT_EQ(s.m_fRange, 10.0f);
    EXPECT_FLOAT_EQ(s.m_fRadius, 2.0f);
    EXPECT_FLOAT_EQ(s.m_fSpeed, 50.0f);
    EXPECT_FLOAT_EQ(s.m_fTurnRate, 90.0f * 0.017453292f);
    EXPECT_EQ(s.m_u32Duration, 300u);
    EXPECT_EQ(s.m_u32Delay, 200u);
    EXPECT_EQ(s.m_bClearCollisions, 1);
    // The listed properties are combined as bits: NO_REFLECT is 1 and DAMAGE_SELF is 4.
    EXPECT_EQ(s.m_u8DamageProperties, 5);
    EXPECT_EQ(p->m_Stages[0].m_u8RangeFlags, STAGE_FLAG_NEXT_STAGE);
    EXPECT_EQ(p->m_Stages[0].m_fRadius, 1.0f);  // unscaled default
}

TEST_F(ShipsTest, FlagListsClearOnNoneInAnyCaseAndLeaveAnUnknownWordForTheNextKeyword) {
    // The words of a flag list act from left to right. HitFlags sets DELETE_SELF, drops it again
    // at none, then sets NEXT_STAGE, so just the last one is left.
    m_Dir.Write("p.txt",
                "Projectile P Asset_Type Level NumStages 1 Stage 0 HitFlags DELETE_SELF none NEXT_STAGE "
                "DestroyFlags NEXT_STAGE DELETE_SELF delete_self Weapon");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("p.txt", ":,\t "));
    CProjectile p;
    ASSERT_TRUE(p.Init(buffer));
    EXPECT_EQ(p.m_Stages[0].m_u8HitFlags, STAGE_FLAG_NEXT_STAGE);
    EXPECT_EQ(p.m_Stages[0].m_u8DestroyFlags, STAGE_FLAG_NEXT_STAGE | STAGE_FLAG_DELETE_SELF);
    // The lower-case word matches no flag, so it ends the list without being consumed and is the
    // next token the buffer hands out.
    EXPECT_STREQ(buffer.GetToken(), "delete_self");
}

TEST_F(ShipsTest, ABadStageOrStageCountIsTheLoadersFatalMessage) {
    // Stage counts of 4 and 0 are both refused. With NumStages 1 the sole valid index is 0, so
    // Stage 1 is out of range.
    for (const char* script : {"Projectile P Asset_Type Game NumStages 4",
                               "Projectile P Asset_Type Game NumStages 0",
                               "Projectile P Asset_Type Game NumStages 1 Stage 1 HullDamage 3"}) {
        m_Dir.Write("Scripts/Projectiles.txt", script);
        EXPECT_FATAL(LoadAssetFile<CProjectile>("Scripts\\Projectiles.txt"),
                     "Unable to intialize object from: Scripts\\Projectiles.txt of type class CProjectile")
            << script;
    }
}

// goesOn is what ApplyStageFlags should return, alive is whether the shot is active afterwards,
// and stageAfter is the stage it is then in.
struct FlagCase {
    const char* name;
    uint8_t numStages, stage, flags;
    bool goesOn, alive;
    uint8_t stageAfter;
};

TEST_F(ShipsTest, StageFlagsMoveOnEndOrKeepTheFlight) {
    // NEXT_STAGE wins over DELETE_SELF while there is a stage to go to. From stage 1 of 2 there is
    // none, so the shot ends and its stage number stays at 1. A false return means the flight was
    // interrupted, not that the shot is dead.
    const FlagCase cases[] = {
        {"none", 3, 0, 0, true, true, 0},
        {"next beats delete", 3, 0, STAGE_FLAG_NEXT_STAGE | STAGE_FLAG_DELETE_SELF, false, true, 1},
        {"delete", 3, 1, STAGE_FLAG_DELETE_SELF, false, false, 1},
        {"next from the last stage ends it", 2, 1, STAGE_FLAG_NEXT_STAGE, false, false, 1},
        {"an unknown bit", 3, 0, 8, true, true, 0},
    };
    for (const FlagCase& c : cases) {
        CProjectile p;
        p.m_u8NumStages = c.numStages;
        // Launch has to come before SetStage, because a launched shot begins in stage 0.
        p.Launch(At({0, 0, 0}), nullptr, 255);
        p.SetStage(c.stage);
        EXPECT_EQ(p.ApplyStageFlags(c.flags), c.goesOn) << c.name;
        EXPECT_EQ(p.IsActive(), c.alive) << c.name;
        EXPECT_EQ(p.m_u8CurrentStage, c.stageAfter) << c.name;
    }
}

TEST_F(ShipsTest, RangeDelayAndEffectEndRunTheirFlagsAndASpentShotFinishesOnceItsEffectsStop) {
    // Range: 100 units at 10 per second.
    CProjectile& bolt = Launch(kBolt, At({0, 0, 0}));
    // Each frame covers 10 x 0.1 = 1 unit, so after 99 frames the bolt is one unit short of its
    // range. The two updates further down carry it over the limit without fixing the exact frame
    // on which it ends.
    for (int i = 0; i < 99; ++i) bolt.Update();
    EXPECT_TRUE(bolt.IsActive());
    EXPECT_NEAR(bolt.m_VecPosition.z, -99.0f, 0.01f);
    bolt.Update();
    bolt.Update();
    EXPECT_FALSE(bolt.IsActive());

    // The delay runs out whether or not the range was reached.
    CProjectile& timed =
        Launch("Projectile T Asset_Type Level NumStages 2 Stage 0 Range 12000 TopSpeed 12 Delay 250 "
               "DelayFlags NEXT_STAGE",
               At({0, 0, 0}));
    timed.Update();
    timed.Update();
    EXPECT_EQ(timed.m_u8CurrentStage, 0);
    timed.Update();
    EXPECT_EQ(timed.m_u8CurrentStage, 1);

    // The stage ends when its effect does, and the spent shot is finished
    // only when the effect has stopped.
    CProjectile& glowing = Launch(
        "Projectile G Asset_Type Level NumStages 1 Stage 0 Effect Glow EffectEndFlags DELETE_SELF", At({0, 0, 0}));
    glowing.Update();
    EXPECT_TRUE(glowing.IsActive());
    glowing.m_Stages[0].m_Effect.Reset();  // the effect ran out
    glowing.Update();
    EXPECT_FALSE(glowing.IsActive());
    EXPECT_EQ(glowing.m_bFinished, 0);
    // Puts the effect back in a stopping state. The first update after Stop still leaves the shot
    // unfinished, and the second one sets m_bFinished. Being inactive and being finished are
    // therefore separate steps, and an owner must wait for the second.
    glowing.m_Stages[0].m_Effect.Activate();
    glowing.m_Stages[0].m_Effect.Stop();
    glowing.Update();
    EXPECT_EQ(glowing.m_bFinished, 0);
    glowing.Update();
    EXPECT_EQ(glowing.m_bFinished, 1);
}

TEST_F(ShipsTest, HomingMeetsATargetWithoutOvershootAndTurnsAtTheFullRateWhenFarOff) {
    // With TopSpeed 0 the shot stays at the origin, so a change in the angle comes from turning
    // alone.
    const std::string missile =
        "Projectile M Asset_Type Level NumStages 1 ProjectileType MISSILE Stage 0 MovementType IR "
        "TurnSpeed 90 TopSpeed 0";
    CShip& owner = AddShip(0, {0, 500, 0});
    for (float offDegrees : {30.0f, 170.0f}) {
        // Places the target 50 units out, turned off the -Z flight line by the given angle: 30
        // degrees is well ahead, 170 is almost straight behind.
        CShip& target = AddShip(1, {std::sin(offDegrees * kDeg) * 50.0f, 0, -std::cos(offDegrees * kDeg) * 50.0f});
        CProjectile& shot = Launch(missile, At({0, 0, 0}), &owner, 1);
        float before = OffCourse(shot, target.m_VecPosition);
        EXPECT_NEAR(before, offDegrees * kDeg, 1e-4f);
        shot.Update();
        // At 30 degrees the first step is 30 x 0.1 = 3 degrees. At 170 the rate caps it to 90 x
        // 0.1 = 9.
        float after = OffCourse(shot, target.m_VecPosition);
        // min(angle, rate) x dt towards the target.
        EXPECT_NEAR(before - after, std::min(before, 90.0f * kDeg) * 0.1f, 1e-3f) << offDegrees;
        // Below 90 degrees each frame takes off a tenth of what is left, so the angle shrinks
        // towards zero without crossing it. From 170 degrees about nine capped frames come first,
        // and 200 frames leave ample room for both.
        for (int i = 0; i < 200; ++i) {
            before = after;
            shot.Update();
            after = OffCourse(shot, target.m_VecPosition);
            ASSERT_TRUE(std::isfinite(after));
            // acos of floats near 1 is only good to about 1e-3.
            ASSERT_LE(after, before + 1e-3f) << offDegrees;
        }
        EXPECT_LT(after, 0.01f);
        // On course it stays on course.
        const plat::Vec3 direction = shot.m_VecDirection;
        // With almost no angle left to turn, the direction must neither jitter nor become invalid.
        shot.Update();
        EXPECT_NEAR(plat::Vec3Dot(direction, shot.m_VecDirection), 1.0f, 1e-5f);
    }
}

TEST_F(ShipsTest, AMissileWhoseTargetDiesFliesStraightOn) {
    CShip& owner = AddShip(0, {0, 500, 0});
    CShip& target = AddShip(1, {30, 0, -30});
    CProjectile& shot = Launch(
        "Projectile M Asset_Type Level NumStages 1 ProjectileType MISSILE Stage 0 MovementType IR TurnSpeed 90 "
        "TopSpeed 120",
        At({0, 0, 0}), &owner, 1);
    shot.Update();
    // The next update must drop the pointer to the dead ship. After that no steering is applied,
    // so the direction can be compared exactly.
    target.Destroy();
    shot.Update();
    EXPECT_EQ(shot.m_pTarget, nullptr);
    const plat::Vec3 direction = shot.m_VecDirection;
    for (int i = 0; i < 10; ++i) shot.Update();
    EXPECT_EQ(shot.m_VecDirection, direction);
}

TEST_F(ShipsTest, ABlastGrowsToItsRangeAndHitsByDistanceMissingWhatIsOutsideOnAnyAxis) {
    const std::string blast =
        "Projectile B Asset_Type Level NumStages 1 Stage 0 DamageType EXPLOSION SpreadType SPHERICAL "
        "HullDamage 30 ShieldDamage 30 HullDamageDec 2 ShieldDamageDec 2 TopSpeed 600 Range 120";
    // A spherical shot stays where it was launched and grows instead: 50 units a second gives 5 a
    // frame, so it reaches its range of 10 in two frames and the other three must not push it
    // further.
    CProjectile& shot = Launch(blast, At({0, 0, 0}));
    // The blast carries no collision shape of its own, though the shared projectile template has
    // one. Clearing it must not touch the template.
    EXPECT_EQ(shot.m_CollisionObject.m_Shape.m_pRoot, nullptr);
    EXPECT_NE(g_ProjectileCollisionTemplate.m_Shape.m_pRoot, nullptr);
    for (int i = 0; i < 5; ++i) shot.Update();
    EXPECT_FLOAT_EQ(shot.m_fRadius, 10.0f);
    EXPECT_EQ(shot.m_VecPosition, (plat::Vec3{0, 0, 0}));

    CShip& near = AddShip(1, {3, 4, 0});  // 5 away
    EXPECT_TRUE(shot.Collide(near.m_Shield));
    EXPECT_FLOAT_EQ(near.m_Shield.m_fEnergy, 100.0f - (30.0f - 2.0f * 5.0f));
    // 9.9 away in all, but 9.5 on y alone is within; 10.5 on x alone is not.
    CShip& diagonal = AddShip(2, {0, 9.5f, 2.0f});
    CShip& outside = AddShip(3, {10.5f, 0, 0});
    EXPECT_TRUE(shot.Collide(diagonal.m_Shield));
    // The axis test only decides whether the blast hits. The falloff uses the straight-line
    // distance over both axes.
    EXPECT_NEAR(diagonal.m_Shield.m_fEnergy, 100.0f - (30.0f - 2.0f * std::sqrt(9.5f * 9.5f + 4.0f)), 1e-4f);
    EXPECT_FALSE(shot.Collide(outside.m_Shield));
    EXPECT_EQ(outside.m_Shield.m_fEnergy, 100.0f);
}

TEST_F(ShipsTest, AbilitiesOfTheOwnerSetTheFactorsAtLaunch) {
    CShip& owner = AddShip(0, {0, 0, 50});
    owner.m_fHull = 50.0f;
    owner.m_u32HitCounter = 40;
    owner.m_u32Abilities = ABILITY_RESOLVE | ABILITY_FINESSE | ABILITY_SNIPER;
    CProjectile& bolt = Launch(kBolt, At({0, 0, 0}), &owner);
    // Damage bonuses multiply, here to 1.5, while the falloff factor is kept apart and halved.
    EXPECT_FLOAT_EQ(bolt.m_fDamageFactor, 1.25f * 1.2f);
    EXPECT_FLOAT_EQ(bolt.m_fFalloffFactor, 0.5f);
    // RESOLVE of a ship without HullMax leaves the factor alone.
    owner.m_fHullMax = 0.0f;
    owner.m_u32Abilities = ABILITY_RESOLVE;
    EXPECT_FLOAT_EQ(Launch(kBolt, At({0, 0, 0}), &owner).m_fDamageFactor, 1.0f);

    owner.m_u32Abilities = ABILITY_PIRATELUCK;
    for (unsigned seed = 1; seed < 40; ++seed) {
        std::srand(seed);
        // The draws 0 to 4 out of 100 are lucky and double the damage. Seeding again with the same
        // value makes Launch draw the number the test just saw, which holds only while this is the
        // first rand call Launch makes.
        const bool bLucky = std::rand() % 100 <= 4;
        std::srand(seed);
        EXPECT_EQ(Launch(kBolt, At({0, 0, 0}), &owner).m_fDamageFactor, bLucky ? 2.0f : 1.0f) << seed;
    }
}

TEST_F(ShipsTest, HitsAreCappedNeedDamageAndPushWithForce) {
    CShip& target = AddShip(1, {0, 0, -3}, 5000.0f);
    target.m_fHullMax = target.m_fHull = 5000.0f;
    // One hit takes at most 1000 from the shield, so 5000 of damage leaves 4000 of 5000.
    CProjectile& huge = Launch(
        "Projectile H Asset_Type Level NumStages 1 Stage 0 HullDamage 5000 ShieldDamage 5000", At({0, 0, 0}));
    EXPECT_TRUE(huge.Collide(target.m_Shield));
    EXPECT_EQ(target.m_Shield.m_fEnergy, 4000.0f);

    // Special damage alone, with neither hull nor shield damage, does not count as a hit, and
    // neither does a stage left at its defaults.
    CProjectile& blank = Launch("Projectile Z Asset_Type Level NumStages 1 Stage 0 SpecialDamage 3", At({0, 0, 0}));
    EXPECT_FALSE(blank.Collide(target.m_Shield));
    CProjectile& nothing = Launch("Projectile N Asset_Type Level NumStages 1", At({0, 0, 0}));
    EXPECT_FALSE(nothing.Collide(target.m_Shield));

    CProjectile& force = Launch(
        "Projectile F Asset_Type Level NumStages 1 Stage 0 ShieldDamage 1 SpecialDamageType FORCE SpecialDamage 4",
        At({0, 0, 0}));
    EXPECT_TRUE(force.Collide(target.m_Shield));
    // FORCE turns the special damage into a push of 4 along the flight direction, lasting one
    // second.
    EXPECT_EQ(target.m_Physics.m_VecPushVelocity, (plat::Vec3{0, 0, -4}));
    EXPECT_EQ(target.m_Physics.m_fPushDuration, 1.0f);
}

TEST_F(ShipsTest, FalloffGrowsWithTheDistanceFlown) {
    CShip& target = AddShip(1, {0, 0, -200});
    CProjectile& bolt = Launch(
        "Projectile D Asset_Type Level NumStages 1 Stage 0 ShieldDamage 20 ShieldDamageDec 0.5 TopSpeed 120",
        At({0, 0, 0}));
    // Collide is called directly, so the ship can stand 200 units out. The falloff counts the 20
    // units flown and not the 180 still to go: 20 - 0.5 x 20 = 10 lost.
    for (int i = 0; i < 20; ++i) bolt.Update();  // 20 units
    EXPECT_TRUE(bolt.Collide(target.m_Shield));
    EXPECT_NEAR(target.m_Shield.m_fEnergy, 100.0f - (20.0f - 0.5f * 20.0f), 1e-3f);
}

TEST_F(ShipsTest, ABeamBurnsEveryFrameByTheFrameTimeAndCreditsContinuousHits) {
    CShip& owner = AddShip(0, {0, 0, 40});
    CShip& target = AddShip(1, {0, 0, 0});
    CProjectile& beam = Launch(
        "Projectile Beam Asset_Type Level NumStages 1 Stage 0 DamageType DAMAGEOVERTIME ShieldDamage 50",
        At({0, 0, 0.5f}), &owner);
    // Each contact burns 50 x 0.1 = 5, so ten frames cost 50.
    for (int i = 0; i < 10; ++i) {
        m_Clock.Advance(100);
        EXPECT_TRUE(beam.Collide(target.m_Shield));
    }
    EXPECT_NEAR(target.m_Shield.m_fEnergy, 50.0f, 1e-3f);
    // A beam must not record its target, or the next frame's contact would be refused and the
    // burning would stop.
    EXPECT_TRUE(beam.m_AlreadyHit.empty());
    EXPECT_TRUE(beam.IsActive());
    // One second of contact: twenty hits.
    EXPECT_EQ(owner.m_u32HitCounter, 20u);
    EXPECT_FLOAT_EQ(owner.m_fHitStreakSeconds, 1.0f);
}

TEST_F(ShipsTest, AHitShipIsNotHitAgainUnlessALaterStageClearsTheList) {
    CShip& target = AddShip(1, {0, 0, -2});
    CProjectile& shot = Launch(
        "Projectile Twice Asset_Type Level NumStages 2 Stage 0 ShieldDamage 10 Stage 1 ShieldDamage 10 "
        "ClearCollisions True",
        At({0, 0, -1.5f}));
    EXPECT_TRUE(shot.CheckCollision(target.m_Shield));
    EXPECT_FALSE(shot.CheckCollision(target.m_Shield));
    EXPECT_EQ(target.m_Shield.m_fEnergy, 90.0f);
    // Entering a stage with ClearCollisions empties the list of ships already hit, so the same
    // ship can lose another 10.
    shot.SetStage(1);
    EXPECT_TRUE(shot.CheckCollision(target.m_Shield));
    EXPECT_EQ(target.m_Shield.m_fEnergy, 80.0f);
}

TEST_F(ShipsTest, AScanRayHitsOnlyTheNearerShipAndReportsWhereOrNothing) {
    CShip& owner = AddShip(0, {0, 0, 0});
    CShip& nearShip = AddShip(1, {0, 0, -30});
    CShip& farShip = AddShip(2, {0.5f, 0, -60});
    CShip& aside = AddShip(3, {20, 0, -10});
    CProjectile& ray = Launch(
        "Projectile Ray Asset_Type Level NumStages 1 ProjectileType SCANLINE Stage 0 ShieldDamage 10 "
        "HitFlags DELETE_SELF",
        At({0, 0, 0}), &owner);
    // The far ship joins the pass first.
    std::vector<CCollidableObject*> others{&farShip.m_Shield, &aside.m_Shield, &owner.m_Shield, &nearShip.m_Shield};
    // A scan ray works in three steps: Update, then a check against each candidate, then
    // ResolveScanLineHit. The checks only note the nearest ship and the last step deals the
    // damage. If a check did so itself, the far ship, which comes first here, would be hurt.
    ray.Update();
    for (CCollidableObject* pOther : others) pOther->CheckCollision(ray);
    EXPECT_TRUE(ray.ResolveScanLineHit());
    EXPECT_NEAR(ray.m_fScanLineHitDistance, 30.0f, 1e-4f);
    EXPECT_EQ(nearShip.m_Shield.m_fEnergy, 90.0f);
    EXPECT_EQ(farShip.m_Shield.m_fEnergy, 100.0f);
    EXPECT_EQ(owner.m_Shield.m_fEnergy, 100.0f);
    EXPECT_FALSE(ray.IsActive());

    // Half a turn about Y sends this ray towards +Z, away from the other ships. These checks also
    // start from the ray's side, where the first pass started from the ships'.
    CProjectile& miss = Launch(
        "Projectile Miss Asset_Type Level NumStages 1 ProjectileType SCANLINE Stage 0 ShieldDamage 10",
        plat::MatrixRotationY(std::numbers::pi_v<float>) * At({0, 0, 0}), &owner);
    miss.Update();
    for (CCollidableObject* pOther : others) miss.CheckCollision(*pOther);
    EXPECT_FALSE(miss.ResolveScanLineHit());
    // After a miss the distance holds this large number and not 0, so callers should go by the
    // return value.
    EXPECT_EQ(miss.m_fScanLineHitDistance, 123456792.0f);
}

TEST_F(ShipsTest, AReflectedBoltBelongsToTheReflectorButAMissileIsNotReversed) {
    CShip& shooter = AddShip(1, {0, 0, 20});
    CShip& reflector = AddShip(2, {0, 0, 0});
    reflector.m_u16Status = SHIP_STATUS_REFLECT;
    CProjectile& bolt = Launch(kBolt, At({0, 0, 0.5f}), &shooter, 2);
    // False means the shield took no hit. The bolt's direction is flipped, sending it back towards
    // +Z where the shooter stands, and its owner and target trade places, both the slots and the
    // pointers.
    EXPECT_FALSE(reflector.m_Shield.CheckCollision(bolt));
    EXPECT_EQ(bolt.m_VecDirection, (plat::Vec3{0, 0, -1}));
    EXPECT_EQ(bolt.m_u8OwnerSlot, 2);
    EXPECT_EQ(bolt.m_pOwner, &reflector);
    EXPECT_EQ(bolt.m_u8TargetSlot, 1);
    EXPECT_EQ(bolt.m_pTarget, &shooter);
    EXPECT_EQ(reflector.m_Shield.m_fEnergy, 100.0f);

    CProjectile& missile = Launch(
        "Projectile M Asset_Type Level NumStages 1 ProjectileType MISSILE Stage 0 ShieldDamage 10", At({0, 0, 0.5f}),
        &shooter, 2);
    reflector.m_Shield.CheckCollision(missile);
    EXPECT_EQ(missile.m_VecDirection, (plat::Vec3{0, 0, 1}));
    EXPECT_EQ(missile.m_u8OwnerSlot, 1);
}

TEST_F(ShipsTest, DestroyFlagsShootAMissileDownAndASpentShotHitsNothingMore) {
    CProjectile& missile = Launch(
        "Projectile M Asset_Type Level NumStages 2 ProjectileType MISSILE Stage 0 HullMax 5 ShieldDamage 10 "
        "DestroyFlags DELETE_SELF",
        At({0, 0, 0}));
    DamageInfo info;
    info.Clear();
    info.m_fHullDamage = 3.0f;
    // The stage's 5 hull drops to 2, then the second 3 takes it to 0 and not below. DestroyFlags
    // runs at that point and ends the shot, and a third hit is refused.
    EXPECT_TRUE(missile.TakeDamage(info));
    EXPECT_TRUE(missile.IsActive());
    EXPECT_TRUE(missile.TakeDamage(info));
    EXPECT_FALSE(missile.IsActive());
    EXPECT_EQ(missile.m_fStageHull, 0.0f);
    EXPECT_FALSE(missile.TakeDamage(info));
    CShip& target = AddShip(1, {0, 0, -1});
    // The refusal must hold whichever of the two objects starts the check.
    EXPECT_FALSE(missile.CheckCollision(target.m_Shield));
    EXPECT_FALSE(target.m_Shield.CheckCollision(missile));
    EXPECT_EQ(target.m_Shield.m_fEnergy, 100.0f);
}

TEST_F(ShipsTest, AProjectileHitsARestingAsteroid) {
    auto rock = Spawn(kRockScript, {0, 0, -2});
    CProjectile& bolt = Launch(kBolt, At({0, 0, 0}));
    // The rock starts with a squared speed of 1 and its first update brings it to 0. The hit has
    // to register after that, so an object at rest must not be left out of collision checks.
    ASSERT_EQ(rock->m_Physics.m_fSpeedSq, 1.0f);
    rock->Update();
    ASSERT_EQ(rock->m_Physics.m_fSpeedSq, 0.0f);
    bolt.Update();
    EXPECT_TRUE(rock->CheckCollision(bolt));
    EXPECT_FLOAT_EQ(rock->m_fHull, 990.0f);
    EXPECT_FALSE(bolt.IsActive());
}

}  // namespace
