// The default content pack, as the build lays it out in the game folder,
// must start the whole game headless without a single fatal message.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Display/DisplayMesh.h"
#include "Display/DisplayObject2D.h"
#include "Platform/Clock.h"
#include "Ships/Ship.h"
#include "Sound/Sound.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"
#include "World/LevelObject.h"

namespace {

TEST(ContentPack, StartsTheGameHeadlessAndLoadsEveryAsset) {
    // The third argument makes setenv replace a value already in the environment. Both variables
    // are set before the window is created and the game initialised, so both of those run with
    // them in place.
    setenv("QUORVEX_VIDEO", "null", 1);
    setenv("QUORVEX_AUDIO", "null", 1);
    TempDir dir;
    std::filesystem::copy(QUORVEX_GAME_DIR, dir.Path(), std::filesystem::copy_options::recursive);
    ScopedWorkingDir cwd(dir.Path());
    // Time moves only when the test advances it: from 100000 ms, ten frames of 16 bring it to
    // 100160.
    plat::FakeClock clock{100000};
    plat::InstallClock(&clock);
    g_Log.Open("log.txt");
    ASSERT_TRUE(CreateMainWindow());

    // An ASSERT inside the lambda leaves only the lambda, so a false Init is recorded as a failure
    // there, while the outer comparison decides whether the test goes on.
    ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    // A few of each kind the pack ships, found by the names its scripts give.
    CDisplayMesh* pMesh = nullptr;
    g_Assets.GetAsset<CDisplayMesh>("Fighter", pMesh, false);
    EXPECT_NE(pMesh, nullptr);
    CDisplayObject2D* pCursor = nullptr;
    g_Assets.GetAsset<CDisplayObject2D>("Cursor", pCursor, false);
    EXPECT_NE(pCursor, nullptr);
    CSound3D* pSound = nullptr;
    g_Assets.GetAsset<CSound3D>("Explosion", pSound, false);
    EXPECT_NE(pSound, nullptr);
    CLevelObject* pPlanet = nullptr;
    g_Assets.GetAsset<CLevelObject>("Planet", pPlanet, false);
    EXPECT_NE(pPlanet, nullptr);
    for (const char* name : {"Beth", "Razor", "TargetDrone"}) {
        CShip* pShip = nullptr;
        g_Assets.GetAsset<CShip>(name, pShip, false);
        EXPECT_NE(pShip, nullptr) << name;
    }

    // Shutdown runs inside the same catch as the frames, so a fatal error while closing fails the
    // test too.
    EXPECT_EQ(CatchFatalError([&] {
                  for (int i = 0; i < 10; ++i) {
                      clock.Advance(16);
                      g_Game.RunFrame();
                  }
                  g_Game.Shutdown();
              }),
              kNoFatalError);
    DestroyMainWindow();
    g_Log.Release();
    // The clock is a local of this test, so the global pointer to it is cleared before it goes out
    // of scope.
    plat::InstallClock(nullptr);
    EXPECT_EQ(dir.Read("log.txt").find("Error in"), std::string::npos) << dir.Read("log.txt");
}

}  // namespace
