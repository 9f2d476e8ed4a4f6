// The arenas of the default content pack, as the build lays them out, build
// and run headless without a fatal message.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Application/TestHooks.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Display/ChaseCamera.h"
#include "Platform/Clock.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"
#include "World/Level.h"
#include "World/LevelObject.h"
#include "World/PhysicEffectObject.h"

namespace {

class ShippedLevelsTest : public ::testing::Test {
protected:
    ShippedLevelsTest() : m_Cwd((std::filesystem::copy(QUORVEX_GAME_DIR, m_Dir.Path(),
                                                       std::filesystem::copy_options::recursive),
                                 m_Dir.Path())) {
        setenv("QUORVEX_VIDEO", "null", 1);
        setenv("QUORVEX_AUDIO", "null", 1);
        setenv("QUORVEX_SEED", "4242", 1);
        plat::InstallClock(&m_Clock);
        g_Log.Open("log.txt");
        EXPECT_TRUE(CreateMainWindow());
        EXPECT_EQ(CatchFatalError([] { EXPECT_TRUE(g_Game.Init()); }), kNoFatalError);
    }
    ~ShippedLevelsTest() override {
        g_Game.Shutdown();
        DestroyMainWindow();
        g_Log.Release();
        plat::InstallClock(nullptr);
    }

    // Builds the level and runs it for the frames at 60 a second.
    CLevel* BuildAndRun(const std::string& name, int frames) {
        CLevel* pLevel = nullptr;
        g_Assets.GetAsset<CLevel>(name, pLevel, false);
        EXPECT_NE(pLevel, nullptr) << name;
        if (!pLevel) return nullptr;
        g_Game.m_fFrameSeconds = 1.0f / 60.0f;
        EXPECT_EQ(CatchFatalError([&] {
                      pLevel->BuildFromScript();
                      for (int i = 0; i < frames; ++i) pLevel->Update();
                      pLevel->Render();
                  }),
                  kNoFatalError)
            << name;
        return pLevel;
    }

    TempDir m_Dir;
    ScopedWorkingDir m_Cwd;
    plat::FakeClock m_Clock{100000};
};

TEST_F(ShippedLevelsTest, EndOfSpaceHasItsWellRingFieldsAndPlanet) {
    CLevel* pLevel = BuildAndRun("End of Space", 600);
    ASSERT_NE(pLevel, nullptr);
    EXPECT_FLOAT_EQ(pLevel->m_fRadius, 400.0f);
    ASSERT_EQ(pLevel->m_PhysicObjects.size(), 1u);
    EXPECT_EQ(pLevel->m_PhysicObjects[0]->m_strName, "BlackHole");
    EXPECT_EQ(pLevel->m_PhysicObjects[0]->m_VecPosition, (plat::Vec3{0, 0, 0}));
    size_t planets = 0, debris = 0;
    for (auto it = pLevel->LevelObjectsBegin(); it != pLevel->LevelObjectsEnd(); ++it) {
        planets += (*it)->m_strName == "Planet";
        debris += (*it)->m_strName == "Debris";
    }
    EXPECT_EQ(planets, 1u);
    EXPECT_GT(debris, 0u);
    // Slot 0 faces the well from the ring.
    EXPECT_FLOAT_EQ(pLevel->m_VecSpawnPoints[0].z, 250.0f);
    pLevel->Release();
}

TEST_F(ShippedLevelsTest, BrokenMoonHasItsPlacedRocks) {
    CLevel* pLevel = BuildAndRun("Broken Moon", 600);
    ASSERT_NE(pLevel, nullptr);
    EXPECT_FLOAT_EQ(pLevel->m_fRadius, 300.0f);
    EXPECT_TRUE(pLevel->m_PhysicObjects.empty());
    EXPECT_EQ(std::distance(pLevel->LevelObjectsBegin(), pLevel->LevelObjectsEnd()), 12);
    EXPECT_EQ(pLevel->m_LiveProjectiles.size(), 24u);  // the mines hang where they were sown
    EXPECT_NE(pLevel->m_pSkyBox, nullptr);
    EXPECT_EQ(pLevel->m_LensFlares.size(), 1u);
    pLevel->Release();
}

// The start-match hook on every arena of the pack: the whole game runs the
// match headless with all eight ships until the kill limit ends it.
class StartMatchHookTest : public ShippedLevelsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartMatchHookTest, RunsAFullMatchOfEightShips) {
    setenv("QUORVEX_START_MATCH", GetParam(), 1);
    ASSERT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
    ASSERT_NE(g_Game.m_pLevel, nullptr);
    CLevel& level = *g_Game.m_pLevel;
    EXPECT_EQ(level.m_strName, GetParam());
    EXPECT_EQ(level.m_ProjectilePool.size() + level.m_LiveProjectiles.size(), level.m_ProjectileStore.size());
    EXPECT_EQ(CatchFatalError([this] {
                  for (int i = 0; i < 2000; ++i) {
                      m_Clock.Advance(16);
                      g_Game.RunFrame();
                  }
              }),
              kNoFatalError);
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) EXPECT_FALSE(level.m_ShipSlots[g].m_bFree) << g;
    EXPECT_FALSE(g_Game.m_bMatchOver);

    // The player reaches the kill limit: the match is over once, the view
    // holds its last steering.
    level.GetShip(0)->m_s32Kills = 5 + (level.GetShip(0)->m_s32Deaths + 1) / 2;
    for (int i = 0; i < 3; ++i) {
        m_Clock.Advance(16);
        g_Game.RunFrame();
        EXPECT_TRUE(g_Game.m_bMatchOver) << i;
        EXPECT_TRUE(level.m_bDecided);
        EXPECT_EQ(level.m_u8Winner, 0);
        EXPECT_TRUE(g_ChaseCamera.m_bFixedSteering);
    }
}

INSTANTIATE_TEST_SUITE_P(Arenas, StartMatchHookTest, ::testing::Values("End of Space", "Broken Moon"));

}  // namespace
