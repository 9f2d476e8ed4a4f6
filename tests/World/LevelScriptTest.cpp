/*
 * Feeds script text to a level and checks the objects, arena values, error messages and files that
 * come out. Creating a level reads only its own entry and leaves it not ready; BuildFromScript
 * then reads the script and places the copies. Generated layouts draw on the shared g_RandomTable,
 * so tests that need repeatable places fill it with a fixed seed first. Building also writes
 * generated objects to LevelDump.txt, which one test feeds back in as a script. Files and the log
 * live in the fixture's folder.
 */
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Core/Log.h"
#include "Ships/DamageInfo.h"
#include "Support/FatalErrorHook.h"
#include "World/LevelFixture.h"

namespace {

// Leaves z out, because the plane it is used for has its normal along z and z is checked
// separately.
float Distance2D(const plat::Vec3& a, const plat::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The script mixes scaled and unscaled values: radius and spawn points are divided by 12, while
// object positions and the intro camera are taken as written.
TEST_F(LevelTest, EntriesCopyTheirAssetsAndSetUpTheArena) {
    auto level = MakeLevel(R"(
        radius 1200
        intro_camera 0 10 -50, 0 0 0, 0 2 0
        SpawnPoint 0 12 24 36
        SpawnPoint 9 120 0 0     ; past the last point: the last
        SpawnPoint 265 0 120 0   ; 265 as a byte is 9
        Level_Object Rock Pos 1 2 3 Scale 2 HullMax 77
        PhysicObject Well Pos 0 0 40 GravityConstant 9
        level_object rock
    )");
    EXPECT_EQ(level->m_strName, "Test");
    EXPECT_TRUE(level->m_bCreated);
    EXPECT_FALSE(level->m_bReady);
    level->BuildFromScript();

    EXPECT_FLOAT_EQ(level->m_fRadius, 100.0f);
    EXPECT_EQ(level->m_VecIntroEye, (plat::Vec3{0, 10, -50}));
    // The up vector 0 2 0 comes out with length 1.
    EXPECT_EQ(level->m_VecIntroUp, (plat::Vec3{0, 1, 0}));
    EXPECT_FLOAT_EQ(level->m_VecSpawnPoints[0].z, 3.0f);
    // Indexes 9 and 265 both end at point 7. The later entry replaces the earlier one whole, which
    // is why y is 120 / 12 = 10 and x is back at 0.
    EXPECT_FLOAT_EQ(level->m_VecSpawnPoints[7].y, 10.0f);
    EXPECT_EQ(level->m_VecSpawnPoints[7].x, 0.0f);

    const std::vector<CLevelObject*> objects = Objects(*level);
    // Keywords and asset names are matched without regard to case, so the lower-case entry makes
    // the second rock.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->m_VecPosition, (plat::Vec3{1, 2, 3}));
    EXPECT_EQ(objects[0]->m_fScale, 2.0f);
    EXPECT_EQ(objects[0]->m_fHull, 77.0f);
    EXPECT_EQ(objects[1]->m_fHull, 1000.0f);  // the asset itself was not changed
    for (CLevelObject* object : objects) EXPECT_TRUE(object->IsActive());

    ASSERT_EQ(level->m_PhysicObjects.size(), 1u);
    CPhysicEffectObject& well = *level->m_PhysicObjects[0];
    EXPECT_EQ(well.m_fGravityConstant, 9.0f);
    EXPECT_EQ(well.m_VecPosition.z, 40.0f);
    EXPECT_TRUE(well.IsActive());
    // The copy has to point at its own matrix; a pointer carried over from the asset would leave
    // the collision box at the asset's place.
    EXPECT_EQ(well.m_CollisionObject.m_pObjectMatrix, &well.m_WorldMatrix);

    // Anything but a level block is refused without being read.
    m_Dir.Write("other.txt", "Level_Object Rock");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("other.txt", ":,\t "));
    CLevel refused;
    EXPECT_FALSE(refused.Init(buffer));
    // The first word is still there to be read, so a caller can offer the same buffer to another
    // reader.
    EXPECT_STREQ(buffer.GetToken(), "Level_Object");
}

// Each case builds a fresh level from one faulty script and expects the exact fatal message. The
// words of a generator have a fixed order and are checked even for a count of 0. Negative counts
// and very large ones are refused, and assets are looked up by name and type together: Rock
// exists, but not as a CPhysicEffectObject.
TEST_F(LevelTest, ScriptFaultsEndTheGameNamingTheScriptAndTheWord) {
    const std::string path = "Levels\\Test.txt";
    struct Case {
        const char* script;
        std::string message;
    };
    const Case cases[] = {
        {"radius 100 Mountain 3", "Unknown keyword in " + path + ": <Mountain>"},
        {"Generate Nebula 3", "Unknown keyword in " + path + ": <Nebula>"},
        {"Level_Object Rock MassType Huge", "Unknown keyword in " + path + ": <Huge>"},
        {"Generate Plane 0 Rock NormalVector 0 0 1 CenterVector 0 0 0 MaxRadius 9",
         "Invalid level file in in " + path + ": <MaxRadius>"},
        {"Generate Plane 2 Rock NormalVector 0 0 1 Centre 0 0 0", "Invalid level file in in " + path + ": <Centre>"},
        {"Generate Field -1 Rock 1 2", "Invalid level file in in " + path + ": <-1>"},
        {"Generate ComplexField 10001 Rock 1 2 0 1 0 1", "Invalid level file in in " + path + ": <10001>"},
        {"Generate ProjectileField 99999 Mine 0 0 -5 5", "Invalid level file in in " + path + ": <99999>"},
        {"Generate Field 3 Boulder 1 2", "Unable to find asset \"Boulder\" of type <class CLevelObject>"},
        {"PhysicObject Rock", "Unable to find asset \"Rock\" of type <class CPhysicEffectObject>"},
    };
    for (const Case& c : cases) {
        auto level = MakeLevel(c.script);
        EXPECT_FATAL(level->BuildFromScript(), c.message) << c.script;
    }
    // Count 0 with every word places nothing and is no fault.
    auto level = MakeLevel("Generate Plane 0 Rock NormalVector 0 0 1 CenterVector 0 0 0 MinRadius 1 MaxRadius 9");
    // The same plane as in the faulty case with count 0, now with MinRadius in its place, so the
    // missing word alone made the difference.
    EXPECT_FATAL(level->BuildFromScript(), kNoFatalError);
    EXPECT_TRUE(Objects(*level).empty());
}

TEST_F(LevelTest, GeneratorsPlaceEveryCopyWithinItsBounds) {
    // A fixed seed makes a failure repeatable; the checks themselves only use bounds, not exact
    // places.
    g_RandomTable.Fill(1234);
    auto level = MakeLevel(R"(
        radius 120
        Generate Plane 40 Rock NormalVector 0 0 1 CenterVector 5 6 7 MinRadius 20 MaxRadius 30
        Generate Field 40 Rock 0.5 3
        Generate ComplexField 40 Rock 1 2 -50 50 -4 4
    )");
    level->BuildFromScript();
    const std::vector<CLevelObject*> objects = Objects(*level);
    // Copies are listed in script order, so 0 to 39 belong to the plane, 40 to 79 to the field and
    // 80 to 119 to the complex field.
    ASSERT_EQ(objects.size(), 120u);
    for (size_t i = 0; i < 40; ++i) {
        CLevelObject& o = *objects[i];
        const float r = Distance2D(o.m_VecPosition, {5, 6, 7});
        EXPECT_TRUE(r >= 20.0f - 1e-3f && r <= 30.0f + 1e-3f) << i;
        EXPECT_FLOAT_EQ(o.m_VecPosition.z, 7.0f);
        EXPECT_TRUE(o.m_fScale >= 0.8f && o.m_fScale <= 1.2f) << i;
        EXPECT_TRUE(o.IsActive());
    }
    for (size_t i = 40; i < 80; ++i) {
        const CLevelObject& o = *objects[i];
        // The script radius of 120 is 10 units, and a field may reach a fifth beyond it, to 12.
        EXPECT_LE(plat::Vec3Length(o.m_VecPosition), 12.0f + 1e-3f) << i;
        EXPECT_TRUE(o.m_fScale >= 0.5f && o.m_fScale <= 3.0f) << i;
    }
    bool bSpinning = false, bStill = false;
    for (size_t i = 80; i < 120; ++i) {
        const CLevelObject& o = *objects[i];
        // The three pairs of values are the ranges for scale, for position on each axis and for
        // velocity on each axis. The position range is not divided by 12 here.
        for (float c : {o.m_VecPosition.x, o.m_VecPosition.y, o.m_VecPosition.z}) EXPECT_LE(std::fabs(c), 50.0f);
        EXPECT_TRUE(o.m_fScale >= 1.0f && o.m_fScale <= 2.0f) << i;
        const plat::Vec3& v = o.m_Physics.m_VecVelocity;
        for (float c : {v.x, v.y, v.z}) EXPECT_LE(std::fabs(c), 4.0f);
        plat::Vec3 axis;
        float fAngle = 0.0f;
        plat::QuatToAxisAngle(o.m_Physics.m_SpinQuat, axis, fAngle);
        // The quaternion holds the turn of one frame, so the limit is divided by 60, with a little
        // slack for rounding.
        EXPECT_LE(std::fabs(fAngle), 0.049087387f / 60.0f + 1e-6f) << i;
        (o.m_Physics.m_SpinQuat == plat::QuatIdentity() ? bStill : bSpinning) = true;
    }
    // Some copies must spin and some must not; a generator that treated all 40 alike would fail
    // here.
    EXPECT_TRUE(bSpinning && bStill);

    // Mines: live, ownerless ordnance that other ordnance passes through,
    // within the bounds; the field reads all its values, so the next entry
    // is read as usual.
    Load<CProjectile>("Projectile Mine Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 Range 1000");
    auto mines = MakeLevel("Generate ProjectileField 50 Mine 1 2 -60 60 radius 24");
    mines->BuildFromScript();
    EXPECT_FLOAT_EQ(mines->m_fRadius, 2.0f);
    ASSERT_EQ(mines->m_LiveProjectiles.size(), 50u);
    bSpinning = bStill = false;
    for (CProjectile* pMine : mines->m_LiveProjectiles) {
        for (float c : {pMine->m_VecPosition.x, pMine->m_VecPosition.y, pMine->m_VecPosition.z}) {
            // Unlike the complex field, this one scales its position range: -60 to 60 becomes -5
            // to 5 units.
            EXPECT_LE(std::fabs(c), 5.0f);
        }
        EXPECT_EQ(pMine->m_u8CollisionKind, COLLIDE_ORDNANCE);
        // Every bit but 0x08, the ordnance bit.
        EXPECT_EQ(pMine->m_u8CollidesWith, 0xF7);
        EXPECT_EQ(pMine->m_u8OwnerSlot, DAMAGE_ATTACKER_NONE);
        (pMine->m_Physics.m_SpinQuat == plat::QuatIdentity() ? bStill : bSpinning) = true;
    }
    EXPECT_TRUE(bSpinning && bStill);
}

TEST_F(LevelTest, DumpRecordsReadBackBuildTheSameObjects) {
    g_RandomTable.Fill(99);
    auto level = MakeLevel(R"(
        radius 240
        Generate Plane 6 Rock NormalVector 0 0 1 CenterVector 1 2 3 MinRadius 5 MaxRadius 9
        Generate Field 6 Planet 1 4
        Generate ComplexField 3 Rock 1 2 -5 5 0 1
    )");
    level->BuildFromScript();
    const std::string dump = m_Dir.Read("LevelDump.txt");
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // file begins.
    EXPECT_EQ(dump.rfind("level_object: Rock\n\tname: \" \"\n\torientation: ", 0), 0u) << dump;

    std::filesystem::copy_file(m_Dir.Path() / "LevelDump.txt", m_Dir.Path() / "Levels" / "Dumped.txt");
    auto copy = MakeLevel(m_Dir.Read("LevelDump.txt"), "Dumped.txt");
    copy->BuildFromScript();
    const std::vector<CLevelObject*> generated = Objects(*level);
    const std::vector<CLevelObject*> readBack = Objects(*copy);
    // Six from the plane and six from the field. The complex field comes last in the script, so
    // leaving out its three objects does not shift the indexes compared below.
    ASSERT_EQ(readBack.size(), 12u);  // the complex field writes none
    for (size_t i = 0; i < readBack.size(); ++i) {
        EXPECT_EQ(readBack[i]->m_pMesh, generated[i]->m_pMesh);
        EXPECT_EQ(readBack[i]->m_fHullMax, generated[i]->m_fHullMax);
        EXPECT_NEAR(readBack[i]->m_fScale, generated[i]->m_fScale, 1e-5f);
        for (int row = 0; row < 4; ++row) {
            // The fourth column carries no placement, so three columns cover rotation, scale and
            // position. The tolerance allows for digits lost in the text.
            for (int col = 0; col < 3; ++col) {
                EXPECT_NEAR(readBack[i]->m_WorldMatrix.m[row][col], generated[i]->m_WorldMatrix.m[row][col], 1e-4f)
                    << i << " " << row << " " << col;
            }
        }
    }

    // Records that cannot be written cost one log line, not the objects; a
    // FIFO nothing reads from is refused at once, not waited on.
    const auto dumpPath = m_Dir.Path() / "LevelDump.txt";
    for (const bool bFifo : {false, true}) {
        SCOPED_TRACE(bFifo ? "FIFO" : "folder");
        // Clears whatever stands at the path: the plain dump of the build above on the first pass,
        // the folder on the second.
        std::filesystem::remove_all(dumpPath);
        if (bFifo) {
            ASSERT_EQ(::mkfifo(dumpPath.c_str(), 0644), 0);
        } else {
            std::filesystem::create_directory(dumpPath);
        }
        // Each pass starts with a new log, so a line from the folder pass cannot satisfy the FIFO
        // pass.
        std::filesystem::remove(m_Dir.Path() / "log.txt");
        ASSERT_TRUE(g_Log.Open("log.txt"));
        auto blocked = MakeLevel("Generate Field 4 Rock 1 2");
        blocked->BuildFromScript();
        // The log is closed before it is read, so that its lines are in the file.
        g_Log.Release();
        EXPECT_EQ(Objects(*blocked).size(), 4u);
        EXPECT_NE(m_Dir.Read("log.txt").find("Unable to open LevelDump.txt (it is not a plain file); its records "
                                             "are skipped"),
                  std::string::npos)
            << m_Dir.Read("log.txt");
    }
}

TEST_F(LevelTest, EveryStartBuildsTheSameLevelFromItsFirstWord) {
    auto level = MakeLevel("radius 600 Level_Object Rock Pos 0 0 9 Generate Field 5 Rock 1 2 SpawnPoint 2 12 0 0");
    std::vector<plat::Vec3> first;
    for (int start = 0; start < 2; ++start) {
        // Refilled on each pass, since the first build uses up random values and the field would
        // otherwise land elsewhere.
        g_RandomTable.Fill(7);
        level->Release();
        level->BuildFromScript();
        std::vector<plat::Vec3> positions;
        for (CLevelObject* object : Objects(*level)) positions.push_back(object->m_VecPosition);
        // One placed rock and five from the field. Objects kept from the first start would make
        // 12, and a script not rewound would give none.
        ASSERT_EQ(positions.size(), 6u);
        if (start == 0) {
            first = positions;
        } else {
            EXPECT_EQ(positions, first);
        }
        EXPECT_FLOAT_EQ(level->m_fRadius, 50.0f);
        EXPECT_FLOAT_EQ(level->m_VecSpawnPoints[2].x, 1.0f);
    }
    // The release keeps the name and the script.
    EXPECT_EQ(level->m_strName, "Test");
    EXPECT_EQ(level->m_strScriptPath, "Levels\\Test.txt");
}

TEST_F(LevelTest, AScriptThatCannotBeOpenedGivesAnEmptyLevelAndALogLine) {
    ASSERT_TRUE(g_Log.Open("log.txt"));
    m_Dir.Write("level.txt", "level Lost Asset_Type Level Src Levels\\Missing.txt");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("level.txt", ":,\t "));
    CLevel level;
    // A missing script does not make the entry invalid: Init still succeeds, and the path in the
    // log is the sign of the fault.
    EXPECT_TRUE(level.Init(buffer));
    g_Log.Release();
    EXPECT_NE(m_Dir.Read("log.txt").find("Levels\\Missing.txt"), std::string::npos);
    level.BuildFromScript();
    EXPECT_TRUE(Objects(level).empty());
    EXPECT_EQ(level.m_fRadius, 0.0f);
    EXPECT_EQ(level.m_VecSpawnPoints[4], (plat::Vec3{0, 0, 0}));
}

}  // namespace
