/*
 * Runs built levels frame by frame and checks what moves, what collides, what is removed and what
 * is drawn. BuildFromScript has to come before Update, and Update before a Render whose draws are
 * compared with the objects' matrices. The clock is not advanced here: each Update counts as a
 * tenth of a second. Drawing is judged from the calls the null device records after
 * StartRecording, seen through the global chase camera.
 */
#include <cmath>

#include "Display/ChaseCamera.h"
#include "Platform/NullGraphics.h"
#include "World/LevelDebugView.h"
#include "World/LevelFixture.h"

namespace {

// The camera 10 units behind the origin, looking along +z.
plat::Matrix LookAlongZ(plat::NullGraphicsDevice& device) {
    const plat::Matrix projection = plat::MatrixPerspectiveFovLH(1.5f, 1.0f, 1.0f, 1000.0f);
    // The projection is set on the device and also returned, so that a caller can work out the
    // combined matrix it expects.
    device.SetTransform(plat::TransformType::Projection, projection);
    g_ChaseCamera.m_ViewMatrix = plat::MatrixTranslation(0, 0, 10);
    return projection;
}

std::vector<plat::Matrix> DrawnWorlds(const plat::NullGraphicsDevice& device) {
    std::vector<plat::Matrix> worlds;
    for (const plat::NullCall& call : device.CallsOf(plat::NullCallKind::Draw)) worlds.push_back(call.world);
    return worlds;
}

TEST_F(LevelTest, AHeldLevelIsDrawnButDoesNotMove) {
    auto level = MakeLevel("Level_Object Rock Pos 0 0 30");
    level->BuildFromScript();
    CLevelObject& rock = *Objects(*level)[0];
    rock.m_bNearFade = 0;
    rock.m_Physics.m_VecVelocity = {0, 10, 0};

    level->m_s32State = LEVEL_STATE_HELD;
    level->Update();
    // A velocity of 10 would have moved the rock by 1 in this frame, as it does below once the
    // level is running.
    EXPECT_EQ(rock.m_VecPosition.y, 0.0f);
    LookAlongZ(Device());
    Device().StartRecording();
    level->Render();
    // Holding stops the update but not the picture.
    EXPECT_FALSE(DrawnWorlds(Device()).empty());

    level->m_s32State = LEVEL_STATE_RUNNING;
    level->Update();
    EXPECT_FLOAT_EQ(rock.m_VecPosition.y, 1.0f);
}

TEST_F(LevelTest, RenderDrawsTheLevelObjectsThenTheWellsUnderTheView) {
    auto level = MakeLevel("Level_Object Rock Pos 0 0 30 Level_Object Rock Pos 5 0 30 PhysicObject Well Pos -5 0 30");
    level->BuildFromScript();
    level->Update();
    std::vector<CLevelObject*> order = Objects(*level);
    order.push_back(level->m_PhysicObjects[0]);
    for (CLevelObject* object : order) object->m_bNearFade = 0;
    // A destroyed object whose effect has ended is no longer drawn.
    CLevelObject& gone = *Objects(*level)[1];
    gone.Destroy();
    level->Update();
    // Keeps the expected list in step with what should be drawn: the first rock, then the well,
    // with one draw each.
    order.erase(order.begin() + 1);

    const plat::Matrix projection = LookAlongZ(Device());
    Device().StartRecording();
    level->Render();
    EXPECT_EQ(Device().Transform(plat::TransformType::View).m[3][2], 10.0f);  // no sky box needed
    // View comes first in the product, as row vectors require.
    const plat::Matrix expectedViewProj = g_ChaseCamera.m_ViewMatrix * projection;
    EXPECT_EQ(g_LevelViewProjMatrix.m[3][2], expectedViewProj.m[3][2]);
    const std::vector<plat::Matrix> worlds = DrawnWorlds(Device());
    ASSERT_EQ(worlds.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(worlds[i].m[3][0], order[i]->m_FinalMatrix.m[3][0]) << i;
}

// The rock and the planet both start 20 units from the well at the origin, so distance is not what
// keeps the planet still. The rock lies on the z axis and must gain no sideways speed.
TEST_F(LevelTest, WellsPullTheSceneryAndWearDownWhatTouchesThem) {
    auto level = MakeLevel("PhysicObject Well Level_Object Rock Pos 0 0 20 Level_Object Planet Pos 0 20 0");
    level->BuildFromScript();
    CLevelObject& rock = *Objects(*level)[0];
    CLevelObject& planet = *Objects(*level)[1];
    level->Update();  // forces come after the moves: they show in the next frame
    level->Update();
    EXPECT_LT(rock.m_Physics.m_VecVelocity.z, 0.0f);
    EXPECT_EQ(rock.m_Physics.m_VecVelocity.x, 0.0f);
    EXPECT_EQ(planet.m_Physics.m_VecVelocity, (plat::Vec3{0, 0, 0}));

    // Into the well's box: a thousand a frame, with no grace, until it breaks up.
    const plat::Vec3 touching{0, 0, 1.2f};
    rock.SetPosition(&touching);
    // Speed and leftover pull are cleared so that the loss of hull comes from the well and not
    // from an impact.
    rock.m_Physics.m_VecVelocity = {0, 0, 0};
    rock.m_Physics.m_VecForce = {0, 0, 0};
    level->Update();
    EXPECT_FALSE(rock.IsActive());  // 1000 of 1000
    // The rock is dead but still listed with the planet and the well; the next update takes it
    // out, leaving 2.
    EXPECT_EQ(level->m_Collidables.size(), 3u);
    level->Update();
    EXPECT_TRUE(rock.m_bRemoved);
    EXPECT_EQ(level->m_Collidables.size(), 2u);
    EXPECT_TRUE(level->m_PhysicObjects[0]->IsActive());
}

// The second row closes only the first object's mask and the third only the other's, so a test of
// one side alone would fail one of them.
TEST_F(LevelTest, PairsAreTestedOnlyWhenEachKindIsInTheOthersMask) {
    struct Case {
        uint8_t kindA, maskA, kindB, maskB;
        bool hit;
    };
    const Case cases[] = {
        {COLLIDE_LEVEL_OBJECT, COLLIDE_ALL, COLLIDE_LEVEL_OBJECT, COLLIDE_ALL, true},
        {COLLIDE_LEVEL_OBJECT, COLLIDE_SHIP, COLLIDE_LEVEL_OBJECT, COLLIDE_ALL, false},
        {COLLIDE_LEVEL_OBJECT, COLLIDE_ALL, COLLIDE_LEVEL_OBJECT, COLLIDE_SHIELD, false},
        {COLLIDE_ORDNANCE, COLLIDE_ALL, COLLIDE_LEVEL_OBJECT, 0xF7, false},
        {COLLIDE_ORDNANCE, COLLIDE_LEVEL_OBJECT, COLLIDE_LEVEL_OBJECT, COLLIDE_ORDNANCE, true},
    };
    for (const Case& c : cases) {
        // The rocks are one unit apart and already overlap, so whether they hurt each other
        // depends on the masks alone.
        auto level = MakeLevel("Level_Object Rock Pos 0 0 0 Level_Object Rock Pos 0 0 1");
        level->BuildFromScript();
        CLevelObject& a = *Objects(*level)[0];
        CLevelObject& b = *Objects(*level)[1];
        a.m_u8CollisionKind = c.kindA;
        a.m_u8CollidesWith = c.maskA;
        b.m_u8CollisionKind = c.kindB;
        b.m_u8CollidesWith = c.maskB;
        b.m_Physics.m_VecVelocity = {0, 0, -3};  // a rests: only speed differences hurt
        level->Update();
        // A hull below its full 1000 is the sign of a hit. The casts to int are needed because a
        // uint8_t would print as a character.
        EXPECT_EQ(b.m_fHull < 1000.0f, c.hit) << int(c.kindA) << " " << int(c.maskA) << " " << int(c.kindB) << " "
                                              << int(c.maskB);
    }
}

TEST_F(LevelTest, TheSpawnRingGoesOnAcrossMatchesAndOffsetsStayInTheArena) {
    std::string script = "radius 1200";
    // Point i is written as 12 * i, which becomes i units, so the x of a returned point is also
    // its index.
    for (int i = 0; i < 8; ++i) script += " SpawnPoint " + std::to_string(i) + " " + std::to_string(12 * i) + " 0 0";
    auto level = MakeLevel(script);
    level->BuildFromScript();
    // The ring carries over from earlier use, so the first point can be any of the eight and the
    // rest are counted from it. Starting at 6 gives 7 and 0, and after the release it goes on with
    // 1.
    const int first = static_cast<int>(level->NextSpawnPoint().x);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(level->NextSpawnPoint().x, float((first + i) % 8));
    level->Release();
    level->BuildFromScript();
    for (int i = 3; i < 12; ++i) EXPECT_EQ(level->NextSpawnPoint().x, float((first + i) % 8));

    // The arena radius is 1200 / 12 = 100 units; offsets stay within 89 of the centre.
    for (int i = 0; i < 200; ++i) EXPECT_LE(plat::Vec3Length(level->RandomSpawnOffset()), 89.0f + 1e-3f);
    level->Release();
    // The release has set the radius to 0, which leaves no room for an offset.
    EXPECT_EQ(level->RandomSpawnOffset(), (plat::Vec3{0, 0, 0}));
}

TEST_F(LevelTest, ReleaseDeletesTheSceneryAndKeepsTheLoadedAsset) {
    auto level = MakeLevel("radius 60 PhysicObject Well Level_Object Rock Pos 0 0 1.5 Generate Field 10 Rock 1 2");
    level->BuildFromScript();
    // Held on purpose, so that the return to the running state after the release can be seen.
    level->m_s32State = LEVEL_STATE_HELD;
    level->Update();
    ASSERT_EQ(Objects(*level).size(), 11u);
    level->Release();
    EXPECT_TRUE(Objects(*level).empty());
    EXPECT_TRUE(level->m_PhysicObjects.empty());
    EXPECT_TRUE(level->m_Collidables.empty());
    EXPECT_EQ(level->m_fRadius, 0.0f);
    EXPECT_EQ(level->m_s32State, LEVEL_STATE_RUNNING);
    EXPECT_EQ(level->m_u32AssetType, 4u);
    EXPECT_FALSE(level->m_bCreated);
    // The level can be built again although m_bCreated is now clear, because the release keeps
    // what was loaded.
    level->BuildFromScript();
    EXPECT_EQ(Objects(*level).size(), 11u);
}

}  // namespace

namespace {

TEST_F(LevelTest, TheCollisionViewDrawsEveryLeafBoxInWhiteLinesOnlyWhenSwitchedOn) {
    // Its own mesh: splitting rebuilds the tree every user of a mesh shares.
    Load<CDisplayMesh>("Mesh Box Asset_Type Level Src cube.x");
    Load<CLevelObject>("Level_Object Split Asset_Type Level Mesh Box ComplexCollisionsDiv 2");
    auto level = MakeLevel("Level_Object Rock Pos 0 0 30 Level_Object Split Pos 4 0 30");
    level->BuildFromScript();
    level->Update();
    CLevelObject& split = *Objects(*level)[1];
    // With a single box the split object would look like the plain rock, and the line counts below
    // would prove nothing.
    ASSERT_GT(split.m_SubObjects.size(), 1u);

    Device().StartRecording();
    level->Render();
    for (const plat::NullCall& call : Device().CallsOf(plat::NullCallKind::Draw)) {
        EXPECT_NE(call.primitive, plat::PrimitiveType::LineList);
    }

    g_bShowCollisionBoxes = true;
    Device().StartRecording();
    level->Render();
    // The switch is global, so it is turned off before any check that could leave the test early.
    g_bShowCollisionBoxes = false;
    std::vector<plat::NullCall> lines;
    for (const plat::NullCall& call : Device().CallsOf(plat::NullCallKind::Draw)) {
        if (call.primitive == plat::PrimitiveType::LineList) lines.push_back(call);
    }
    // One draw for each object, not for each box: the split object puts 12 lines for each of its
    // boxes into a single call.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].primitiveCount, 12u);  // one box: two outlines of four and four joins
    EXPECT_EQ(lines[1].primitiveCount, 12u * split.m_SubObjects.size());
    EXPECT_EQ(lines[1].world.m[3][0], split.m_FinalMatrix.m[3][0]);
    const plat::DeviceStates& states = lines[0].states;
    EXPECT_EQ(states.render[uint32_t(plat::RenderState::Lighting)], 0u);
    // Without the depth test the boxes stay visible through the objects they enclose.
    EXPECT_EQ(states.render[uint32_t(plat::RenderState::ZEnable)], 0u);
    EXPECT_EQ(states.render[uint32_t(plat::RenderState::CullMode)], uint32_t(plat::CullMode::None));
    EXPECT_EQ(states.vertexFormat, D3DFVF_XYZ_DIFFUSE);
    // With no texture and no lighting, the lines show the colour stored in their vertices.
    EXPECT_EQ(lines[0].texture, nullptr);
}

}  // namespace
