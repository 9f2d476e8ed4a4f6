/*
 * Checks how level objects read their script, strike each other, lose hull, move, copy themselves
 * and are drawn. Most tests spawn live copies on the cube mesh with a frame of 0.1 s, write
 * velocities or forces straight into the physics state, run a step and read the result back. A
 * contact goes from Collide, which fills a DamageInfo, to the partner's TakeDamage, which changes
 * hull, velocity and spin; Update then turns that state into a new position and matrix. Frame
 * time, random table and view matrices are global, so the tests that depend on them set their own
 * values.
 */
#include "World/LevelObject.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "Core/DataBuffer.h"
#include "Core/Random.h"
#include "Display/RenderStates.h"
#include "Ships/DamageInfo.h"
#include "World/LevelObjectFixture.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The hull of 1000 outlasts the hits these tests deal. A test that needs another mass type appends
// a second MassType, as the last valid one read wins.
const char* kRock = "Level_Object Rock Asset_Type Level Mesh Cube HullMax 1000 MassType Small";

// Clear comes first, so fields a test does not set hold defaults and not stack contents. The
// source may be null, for a hit that comes from no object.
DamageInfo HullHit(float damage, CCollidableObject* source) {
    DamageInfo info;
    info.Clear();
    info.m_fHullDamage = damage;
    info.m_pSource = source;
    return info;
}

TEST_F(LevelObjectTest, ScriptKeywordsFillTheObjectAndABadMassTypeStaysUnread) {
    // The lower-case "planet" is accepted, and the "Huge" at the end must leave it standing.
    CLevelObject* object = Load<CLevelObject>(
        "Level_Object Big Asset_Type Level Mesh Cube Scale 2 HullMax 50 CurSpeed 3 Yaw 0.1 Pitch -0.2 "
        "Mass 7.5 MassType planet OuterCollisionRadius 9 InnerCollisionRadius 4 MassType Huge");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->m_fHullMax, 50.0f);
    // HullMax fills the current hull as well, so an object starts undamaged.
    EXPECT_EQ(object->m_fHull, 50.0f);
    EXPECT_EQ(object->m_fCurSpeed, 3.0f);
    EXPECT_EQ(object->m_fYaw, 0.1f);
    EXPECT_EQ(object->m_fPitch, -0.2f);
    EXPECT_EQ(object->m_fRoll, 0.0f);
    EXPECT_EQ(object->m_fScale, 2.0f);
    EXPECT_EQ(object->m_Physics.m_fMass, 7.5f);
    EXPECT_EQ(object->m_Physics.m_s32MassType, MASS_TYPE_PLANET);
    // The script's radii win over the mesh's sphere.
    EXPECT_EQ(object->m_CollisionObject.m_Shape.m_fOuterRadius, 9.0f);
    // The square is kept beside the radius, 9 * 9 = 81; code that changes one has to change the
    // other.
    EXPECT_EQ(object->m_CollisionObject.m_Shape.m_fOuterRadiusSq, 81.0f);
    EXPECT_EQ(object->m_CollisionObject.m_Shape.m_fInnerRadius, 4.0f);
    // An asset is only a pattern: it stays inactive until a copy of it is spawned.
    EXPECT_EQ(object->m_u8Flags, LEVEL_OBJECT_INACTIVE);
    EXPECT_EQ(object->m_u8CollisionKind, COLLIDE_LEVEL_OBJECT);
    EXPECT_EQ(object->m_u8CollidesWith, COLLIDE_ALL);

    // Read through Init directly, so that the buffer can be examined afterwards.
    m_Dir.Write("again.txt", "Level_Object X Asset_Type Level Mesh Cube MassType Huge");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("again.txt", ":,\t "));
    CLevelObject other;
    EXPECT_TRUE(other.Init(buffer));
    // The unknown word is still the next token, left for the caller to deal with, while Init
    // itself succeeds and the mass type keeps its default.
    EXPECT_STREQ(buffer.GetToken(), "Huge");
    EXPECT_EQ(other.m_Physics.m_s32MassType, MASS_TYPE_MEDIUM);
}

TEST_F(LevelObjectTest, ContactDamageScalesByTheStrikersMassTypeWithAHalfSecondGrace) {
    const char* types[] = {"Small", "Medium", "Large", "Planet"};
    const float factors[] = {9.0f, 12.0f, 24.0f, 36.0f};
    for (int i = 0; i < 4; ++i) {
        // The striker's type is varied and the target stays Small, so the factor can come only
        // from the striker.
        auto striker = Spawn(std::string(kRock) + " MassType " + types[i], {0, 0, 0});
        auto target = Spawn(kRock, {0, 0, 1});
        striker->m_Physics.m_VecVelocity = {0, 0, 2};
        target->m_Physics.m_VecVelocity = {0, 0, -5};  // closing head on
        EXPECT_TRUE(striker->Collide(*target));
        // The loss is 3 times the factor: a Small striker takes 27 and leaves 973, a Planet takes
        // 108 and leaves 892.
        EXPECT_FLOAT_EQ(target->m_fHull, 1000.0f - 3.0f * factors[i]) << types[i];
        EXPECT_TRUE(striker->IsRecentContact(target.get()));

        // Within the grace period the contact only pushes.
        const float hull = target->m_fHull;
        // The first contact changed the target's velocity, so it is set again to make the second
        // one comparable.
        target->m_Physics.m_VecVelocity = {0, 0, -5};
        striker->Collide(*target);
        EXPECT_EQ(target->m_fHull, hull);
        EXPECT_NE(target->m_Physics.m_VecVelocity.z, -5.0f);

        // Four frames make 0.4 s, still inside the grace; two more bring 0.6 s, past it whichever
        // way the sum rounds.
        for (int frame = 0; frame < 4; ++frame) striker->Update();
        EXPECT_TRUE(striker->IsRecentContact(target.get()));
        // Five frames of 0.1 s sum to a hair above 0.5 in floats.
        for (int frame = 0; frame < 2; ++frame) striker->Update();
        EXPECT_FALSE(striker->IsRecentContact(target.get()));
        target->m_Physics.m_VecVelocity = {0, 0, -5};
        striker->Collide(*target);
        // The contact has been forgotten, so the same pair costs hull again.
        EXPECT_LT(target->m_fHull, hull);
    }
}

TEST_F(LevelObjectTest, ContactImpulseAndStrikerVelocity) {
    // A partner moving away is pushed out along -n; one closing in loses
    // its closing speed.
    struct Case {
        plat::Vec3 otherVelocity, impulse;
    };
    // The direction n from self to partner is (0, 0, 1). In the second case the velocity along n
    // is -4, so the impulse is -4 * n = (0, 0, -4), and the sideways 3 plays no part.
    const Case cases[] = {{{0, 0, 4}, {0, 0, -1}}, {{3, 0, -4}, {0, 0, -4}}};
    for (const Case& c : cases) {
        auto self = Spawn(kRock, {0, 0, 0});
        auto other = Spawn(std::string(kRock) + " MassType Planet", {0, 0, 1});
        other->m_Physics.m_VecVelocity = c.otherVelocity;
        self->m_Physics.m_VecVelocity = {1, 0, 0};
        // Stands in for the partner and keeps the DamageInfo without applying it, so the test sees
        // exactly what Collide hands over.
        struct Recorder : CLevelObject {
            bool TakeDamage(DamageInfo& info) override {
                last = info;
                return true;
            }
            // A copy, because the reference passed in need not outlive the call.
            DamageInfo last{};
        } recorder;
        recorder.m_Physics.m_VecVelocity = c.otherVelocity;
        const plat::Vec3 where{0, 0, 1};
        recorder.SetPosition(&where);
        self->Collide(recorder);
        EXPECT_EQ(recorder.last.m_VecImpulse, c.impulse);
        EXPECT_EQ(recorder.last.m_VecStrikerVelocity, (plat::Vec3{1, 0, 0}));
        EXPECT_EQ(recorder.last.m_s32WeaponId, WEAPON_ID_COLLISION_GENERIC);
        EXPECT_EQ(recorder.last.m_s32DamageType, DAMAGE_TYPE_COLLISION);
        // A level object fills no ship slot, so no attacker is named, though the source still
        // points to it.
        EXPECT_EQ(recorder.last.m_u8AttackerSlot, DAMAGE_ATTACKER_NONE);
        EXPECT_EQ(recorder.last.m_pSource, self.get());
    }
    // Coincident centres give no direction and no NaN.
    auto a = Spawn(kRock, {0, 0, 0});
    auto b = Spawn(kRock, {0, 0, 0});
    a->Collide(*b);
    // A NaN equals nothing, itself included, so this comparison would also catch one that came
    // from normalising a zero vector.
    EXPECT_EQ(b->m_Physics.m_VecVelocity, (plat::Vec3{0, 0, 0}));
}

TEST_F(LevelObjectTest, ARestingPairNeverCollidesButAMovingOneHurtsBoth) {
    auto a = Spawn(kRock, {0, 0, 0});
    auto b = Spawn(kRock, {0, 0, 1});
    // Update works out the squared speed from the velocity, and a test that skips it would check a
    // stale value.
    a->Update();
    b->Update();
    ASSERT_EQ(a->m_Physics.m_fSpeedSq, 0.0f);
    // The cubes are 2 wide and 1 apart, so they do overlap; it is their lack of motion that rules
    // the contact out.
    EXPECT_FALSE(a->CheckCollision(*b));
    EXPECT_EQ(b->m_fHull, 1000.0f);

    b->m_Physics.m_VecVelocity = {0, 0, -1};
    // Brings the squared speed up to date after the velocity was written. It also moves the rock
    // by 0.1, to z = 0.9, where the cubes still overlap.
    b->Update();
    // One call on one of the pair settles both sides, so a caller that also checked the pair in
    // reverse would count it twice.
    EXPECT_TRUE(a->CheckCollision(*b));
    EXPECT_LT(a->m_fHull, 1000.0f);
    EXPECT_LT(b->m_fHull, 1000.0f);
}

TEST_F(LevelObjectTest, APlanetKeepsItsCourseWhileLosingHull) {
    auto planet = Spawn("Level_Object P Asset_Type Level Mesh Cube HullMax 100 MassType Planet", {0, 0, 0});
    auto rock = Spawn(kRock, {3, 0, 0});
    planet->m_Physics.m_VecVelocity = {1, 0, 0};
    rock->m_Physics.m_VecVelocity = {-50, 0, 0};
    // The hit carries an impulse and a striker's velocity besides its 30 damage; only the damage
    // may have an effect on a planet.
    DamageInfo info = HullHit(30.0f, rock.get());
    info.m_VecImpulse = {5, 5, 5};
    info.m_VecStrikerVelocity = {-50, 0, 0};
    EXPECT_TRUE(planet->TakeDamage(info));
    EXPECT_EQ(planet->m_fHull, 70.0f);
    // Force and push are set as well, so all the ways to divert an object are tried in one update.
    planet->m_Physics.m_VecForce = {100, 0, 0};
    planet->m_Physics.m_fPushDuration = 1.0f;
    planet->m_Physics.m_VecPushVelocity = {0, 9, 0};
    planet->Update();
    EXPECT_EQ(planet->m_Physics.m_VecVelocity, (plat::Vec3{1, 0, 0}));
    // Its own velocity still moves it: 1 * 0.1 s = 0.1. The push of 9 along y adds nothing.
    EXPECT_FLOAT_EQ(planet->m_VecPosition.x, 0.1f);
    EXPECT_EQ(planet->m_VecPosition.y, 0.0f);
    // The force is cleared though it was not used; otherwise it would pile up from frame to frame.
    EXPECT_EQ(planet->m_Physics.m_VecForce, (plat::Vec3{0, 0, 0}));
    EXPECT_EQ(planet->m_Physics.m_SpinQuat, plat::QuatIdentity());
    // Exactly the hull that is left: reaching 0 is enough to destroy, it need not go below.
    DamageInfo finalHit = HullHit(70.0f, rock.get());
    EXPECT_TRUE(planet->TakeDamage(finalHit));
    EXPECT_FALSE(planet->IsActive());
}

TEST_F(LevelObjectTest, HullZeroDestroysOnlyWithAMaximumAboveZero) {
    struct Case {
        const char* hullMax;
        float damage;
        bool destroyed;
        float hull;
    };
    // The hull is held between 0 and the maximum: 100 - 250 stops at 0, and 100 + 50 stays 100.
    // With a maximum of 0 the hull is 0 from the start, and the object still takes hits without
    // being destroyed.
    const Case cases[] = {
        {"100", 100.0f, true, 0.0f},
        {"100", 250.0f, true, 0.0f},
        {"100", 99.0f, false, 1.0f},
        {"100", -50.0f, false, 100.0f},  // healing stops at the maximum
        {"0", 10.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        auto object = Spawn(std::string("Level_Object H Asset_Type Level Mesh Cube HullMax ") + c.hullMax, {0, 0, 0});
        DamageInfo info = HullHit(c.damage, nullptr);
        EXPECT_TRUE(object->TakeDamage(info));
        EXPECT_EQ(object->m_fHull, c.hull);
        EXPECT_EQ(!object->IsActive(), c.destroyed) << c.hullMax << " " << c.damage;
        // A destroyed object takes no more hits and is removed next update,
        // its destroy effect not playing.
        if (c.destroyed) {
            EXPECT_FALSE(object->TakeDamage(info));
            object->Update();
            EXPECT_TRUE(object->m_bRemoved);
        }
    }
}

// The spin has to stay bounded over twenty hits in a row, and the cases without a usable axis must
// not bring in a NaN.
TEST_F(LevelObjectTest, AHitSpinsAtMostTheFrameTimeTimesHalfPiAndNeverScales) {
    g_RandomTable.Fill(7);
    struct Case {
        plat::Vec3 sourcePosition, strikerVelocity;
        float frameSeconds;
    };
    const Case cases[] = {
        {{3, 0, 0}, {0, 0, 500}, 0.1f},
        {{3, 0, 0}, {0, 0, 500}, 0.0f},
        {{3, 0, 0}, {-50, 0, 0}, 0.1f},  // through the centre: no axis
        {{0, 0, 0}, {0, 0, 0}, 0.1f},    // coincident centres
    };
    for (const Case& c : cases) {
        // Changed freely here, as the fixture's destructor sets the frame time back to 0.
        g_Game.m_fFrameSeconds = c.frameSeconds;
        auto object = Spawn(kRock, {0, 0, 0});
        auto source = Spawn(kRock, c.sourcePosition);
        for (int hit = 0; hit < 20; ++hit) {
            DamageInfo info = HullHit(0.0f, source.get());
            info.m_VecStrikerVelocity = c.strikerVelocity;
            object->TakeDamage(info);
        }
        const plat::Quat& q = object->m_Physics.m_SpinQuat;
        ASSERT_FALSE(std::isnan(q.w));
        // A unit quaternion turns by 2 * acos(|w|); |w| is used because q and -q are the same
        // rotation, and the cap at 1 keeps a rounding error from making acos return NaN. At 0.1 s
        // the limit is 0.1 * pi / 2, about 0.157 radians, and at 0 s it is no spin at all.
        EXPECT_LE(2.0f * std::acos(std::min(std::fabs(q.w), 1.0f)), c.frameSeconds * kPi / 2 + 1e-4f);
        const plat::Matrix& spin = object->m_Physics.m_SpinMatrix;
        // Rows of length 1 mean a pure rotation; a drift here would grow or shrink the object a
        // little with each update.
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(plat::Vec3Length({spin.m[row][0], spin.m[row][1], spin.m[row][2]}), 1.0f, 1e-5f);
        }
    }
}

TEST_F(LevelObjectTest, UpdateTurnsMovesPushesAndSpinsInItsOrder) {
    auto object = Spawn(kRock + std::string(" Yaw 0.25 Scale 2"), {10, 0, 0});
    PhysicsState& physics = object->m_Physics;
    physics.m_VecForce = {0, 0, 10};        // +1 of velocity at 0.1 s
    physics.m_VecVelocity = {0, 0, 1};
    // Half a frame of push is left, yet it acts for the whole frame: 20 * 0.1 = 2 along y, not 1.
    physics.m_fPushDuration = 0.05f;
    physics.m_VecPushVelocity = {0, 20, 0};
    physics.m_SpinQuat = plat::QuatRotationAxis({1, 0, 0}, 0.5f);
    // Quaternion and matrix are stored separately, so both are set to describe the same spin.
    physics.m_SpinMatrix = plat::MatrixRotationQuaternion(physics.m_SpinQuat);
    object->Update();
    EXPECT_EQ(physics.m_VecVelocity, (plat::Vec3{0, 0, 2}));
    EXPECT_FLOAT_EQ(physics.m_fSpeedSq, 4.0f);
    // The force is applied before the move: the velocity has become 2, and 2 * 0.1 = 0.2. Moving
    // first would give 0.1.
    EXPECT_FLOAT_EQ(object->m_VecPosition.z, 0.2f);
    EXPECT_FLOAT_EQ(object->m_VecPosition.y, 2.0f);  // pushed for a whole frame
    EXPECT_FLOAT_EQ(object->m_VecPosition.x, 10.0f);
    // Yaw about the object's own origin, then the spin, the position kept.
    const plat::Matrix expected = physics.m_SpinMatrix * plat::MatrixRotationYawPitchRoll(0.25f, 0, 0);
    // Only the rotation part is compared; the position is checked on its own.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(object->m_WorldMatrix.m[r][c], expected.m[r][c], 1e-5f);
    // The final matrix carries the scale; the position copy is refreshed.
    EXPECT_NEAR(object->m_FinalMatrix.m[0][0], 2.0f * expected.m[0][0], 1e-5f);
    EXPECT_EQ(object->m_VecPosition.z, object->m_WorldMatrix.m[3][2]);

    // The push has run out: it is cleared on the next update and moves
    // nothing; the yaw turns by the same angle whatever the frame time.
    g_Game.m_fFrameSeconds = 0.5f;
    object->Update();
    EXPECT_EQ(physics.m_VecPushVelocity, (plat::Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(object->m_VecPosition.y, 2.0f);
    // Half a second at speed 2 adds 1.0 to the 0.2. It also shows that the force was used up: had
    // the 10 stayed, the speed would be 7 and z would be 3.7.
    EXPECT_FLOAT_EQ(object->m_VecPosition.z, 1.2f);
}

// The turn is kept between updates: new angles, set directly or brought by
// an assignment from an object that turns otherwise, are the ones the next
// update turns by.
TEST_F(LevelObjectTest, NewAnglesAreTheTurnOfTheNextUpdate) {
    auto object = Spawn(kRock + std::string(" Yaw 0.25"), {3, 0, 0});
    auto other = Spawn(kRock, {3, 0, 0});
    other->m_fYaw = -0.5f;
    other->m_fPitch = 0.125f;
    other->m_fRoll = 1.0f;
    object->Update();
    // The cases run in order on one object, each starting from the angles the last one left. So
    // "pitch set" still has the script's yaw of 0.25, and "all cleared" has to undo the three
    // assigned angles.
    const struct {
        const char* what;
        std::function<void()> change;
        float yaw, pitch, roll;
    } cases[] = {
        {"unchanged", [] {}, 0.25f, 0.0f, 0.0f},
        {"pitch set", [&] { object->m_fPitch = 0.3f; }, 0.25f, 0.3f, 0.0f},
        {"assigned", [&] { *object = *other; }, -0.5f, 0.125f, 1.0f},
        {"all cleared", [&] { object->m_fYaw = object->m_fPitch = object->m_fRoll = 0.0f; }, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Read after the change, since an assignment may bring another matrix along with the
        // angles.
        const plat::Matrix before = object->m_WorldMatrix;
        object->Update();
        // The turn stands on the left of the old matrix, so it is made about the object's own axes
        // and not the world's.
        const plat::Matrix expected = plat::MatrixRotationYawPitchRoll(c.yaw, c.pitch, c.roll) * before;
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) EXPECT_NEAR(object->m_WorldMatrix.m[r][col], expected.m[r][col], 1e-5f);
    }
}

TEST_F(LevelObjectTest, ACopyIsPlacedByItsOwnMatrices) {
    // The division gives the object sub-objects, whose pointers have to be moved over to the copy
    // too.
    auto original = Spawn(std::string(kRock) + " ComplexCollisionsDiv 2", {0, 0, 0});
    ASSERT_FALSE(original->m_SubObjects.empty());
    CLevelObject copy(*original);
    // The collision object points at its owner's fields. Copied as they are, the pointers would
    // place the copy at the original, and would dangle once the original is gone.
    EXPECT_EQ(copy.m_CollisionObject.m_pObjectMatrix, &copy.m_WorldMatrix);
    EXPECT_EQ(copy.m_CollisionObject.m_pFinalMatrix, &copy.m_FinalMatrix);
    EXPECT_EQ(copy.m_CollisionObject.m_pfScale, &copy.m_fScale);
    EXPECT_EQ(copy.m_CollisionObject.m_pfSpeed, &copy.m_fCurSpeed);
    for (const CLevelMultiSubObject& sub : copy.m_SubObjects) {
        EXPECT_EQ(sub.m_CollisionObject.m_pObjectMatrix, &copy.m_WorldMatrix);
        EXPECT_EQ(sub.m_CollisionObject.m_pFinalMatrix, &copy.m_FinalMatrix);
        EXPECT_EQ(sub.m_CollisionObject.m_pfScale, &copy.m_fScale);
    }
    EXPECT_EQ(copy.m_EffectTravel.GetOwnerMatrix(), &copy.m_FinalMatrix);
    EXPECT_EQ(copy.m_EffectDestroy.GetOwnerMatrix(), &copy.m_FinalMatrix);
    // The copy moves on its own.
    const plat::Vec3 elsewhere{50, 0, 0};
    copy.SetPosition(&elsewhere);
    copy.UpdateMatrix();
    EXPECT_EQ(copy.m_CollisionObject.m_pObjectMatrix->m[3][0], 50.0f);
    EXPECT_EQ(original->m_CollisionObject.m_pObjectMatrix->m[3][0], 0.0f);
}

TEST_F(LevelObjectTest, RecentContactsForgetObjectsThatGoAway) {
    auto striker = Spawn(kRock, {0, 0, 0});
    auto partner = Spawn(kRock, {0, 0, 1});
    partner->m_Physics.m_VecVelocity = {0, 0, 1};
    striker->Collide(*partner);
    // Copied while the contact is fresh, so two lists now hold the same partner.
    auto copy = std::make_unique<CLevelObject>(*striker);
    ASSERT_TRUE(copy->IsRecentContact(partner.get()));
    // The partner has to leave both lists, the copied one included, or a later lookup would hold a
    // pointer to freed memory.
    partner.reset();
    EXPECT_TRUE(striker->m_RecentContacts.empty());
    EXPECT_TRUE(copy->m_RecentContacts.empty());

    // A holder going away first leaves its partner safe to delete.
    auto other = Spawn(kRock, {0, 0, 1});
    other->m_Physics.m_VecVelocity = {0, 0, 1};
    striker->Collide(*other);
    striker.reset();
    other.reset();
}

TEST_F(LevelObjectTest, ComplexCollisionSplitsIntoLeafBoxesThatPushWithoutHurting) {
    CLevelObject* asset = Load<CLevelObject>(std::string(kRock) + " ComplexCollisionsDiv 3 Scale 2");
    ASSERT_TRUE(asset);
    ASSERT_FALSE(asset->m_SubObjects.empty());
    for (const CLevelMultiSubObject& sub : asset->m_SubObjects) {
        const CollisionBoxNode& leaf = *sub.m_CollisionObject.m_Shape.m_pRoot;
        EXPECT_FALSE(leaf.m_pChildA || leaf.m_pChildB);
        // The offset is the centre of the leaf's box in mesh units, without the object's scale.
        EXPECT_EQ(sub.m_VecOffset, (leaf.m_VecMin + leaf.m_VecMax) * 0.5f);
        // Half the box's diagonal, the smallest sphere about its centre that holds it: a box of 1
        // x 1 x 1 would get about 0.87.
        EXPECT_FLOAT_EQ(sub.m_CollisionObject.m_Shape.m_fOuterRadius,
                        plat::Vec3Length(leaf.m_VecMax - leaf.m_VecMin) * 0.5f);
        EXPECT_EQ(sub.m_u8CollisionKind, 0);
        EXPECT_EQ(sub.m_u8CollidesWith, 0);
    }
    auto object = std::make_unique<CLevelObject>(*asset);
    object->Spawn();
    // Update is what places the sub-objects; their positions are read only after it.
    object->Update();
    const CLevelMultiSubObject& first = object->m_SubObjects.front();
    // The scale of 2 enters here. The object has no turn, so the offset is merely stretched and
    // added.
    EXPECT_EQ(first.m_VecPosition, object->m_VecPosition + first.m_VecOffset * 2.0f);

    // A rock flying into the complex object: only the sub-objects answer,
    // so neither is hurt, and the rock is slowed.
    auto rock = Spawn(kRock, {0, 0, 3});
    rock->m_Physics.m_VecVelocity = {0, 0, -20};
    // Moves the rock by -20 * 0.1 = -2, from z = 3 to z = 1, inside the scaled cube that reaches
    // to 2, and sets the speed the check needs.
    rock->Update();
    EXPECT_TRUE(object->CheckCollision(*rock));
    EXPECT_EQ(object->m_fHull, 1000.0f);
    EXPECT_GT(rock->m_Physics.m_VecVelocity.z, -20.0f);
}

}  // namespace

namespace {

// Counts the draws among the calls the null device recorded; each comparison adds 0 or 1.
size_t DrawCalls(const plat::NullGraphicsDevice& device) {
    size_t count = 0;
    for (const plat::NullCall& call : device.Calls()) count += call.kind == plat::NullCallKind::Draw;
    return count;
}

TEST_F(LevelObjectTest, RenderCullsObjectsWhoseSphereMissesTheView) {
    // Camera at the origin looking along +z, near plane at 1.
    const plat::Matrix projection = plat::MatrixPerspectiveFovLH(kPi / 2, 1.0f, 1.0f, 1000.0f);
    // The camera sits at the origin without a turn, so its view matrix is the identity and the
    // projection alone serves as the combined matrix.
    g_ProjectionMat = projection;
    g_LevelViewProjMatrix = projection;
    struct Case {
        plat::Vec3 position;
        bool drawn;
    };
    // With a field of 90 degrees the view is as wide to each side as it is deep: at z = 50 it ends
    // at 50. The cube's sphere has a radius of about 1.73, so x = 200 and y = -80 lie well
    // outside.
    const Case cases[] = {
        {{0, 0, 50}, true},
        {{200, 0, 50}, false},    // far to the right
        {{0, 0, -50}, true},      // behind the eye: left to the depth test
        {{0, 0, 1.5f}, true},     // straddles the near plane
        {{0, -80, 50}, false},    // below
        {{0, 0, 2000}, false},    // past the far plane
    };
    for (const Case& c : cases) {
        auto object = Spawn(kRock, c.position);
        // Switched off so that the nearness of an object has no say in whether it is drawn.
        object->m_bNearFade = 0;
        Device().StartRecording();
        object->Render();
        EXPECT_EQ(DrawCalls(Device()) > 0, c.drawn) << c.position.x << " " << c.position.y << " " << c.position.z;
    }
    // Placed where the first case was drawn, so the missing draw can only come from Destroy.
    auto inactive = Spawn(kRock, {0, 0, 50});
    inactive->Destroy();
    Device().StartRecording();
    inactive->Render();
    EXPECT_EQ(DrawCalls(Device()), 0u);
    // These matrices are global and would otherwise reach the tests that run later.
    g_ProjectionMat = g_LevelViewProjMatrix = plat::MatrixIdentity();
}

}  // namespace
