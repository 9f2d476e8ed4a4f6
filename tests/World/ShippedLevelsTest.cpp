// The arenas of the default content pack, as the build lays them out, build
// and run headless without a fatal message.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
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
    pLevel->Release();
}

}  // namespace
