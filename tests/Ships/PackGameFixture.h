#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Core/Log.h"
#include "Platform/Clock.h"
#include "Ships/Ship.h"
#include "Ships/StandInArena.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

// The shipped pack in the whole game, headless, in a copy of the game folder,
// on a fake clock; ships fly in a stand-in arena.
class PackGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUORVEX_VIDEO", "null", 1);
        setenv("QUORVEX_AUDIO", "null", 1);
        std::filesystem::copy(QUORVEX_GAME_DIR, m_Dir.Path(), std::filesystem::copy_options::recursive);
        m_Cwd = std::make_unique<ScopedWorkingDir>(m_Dir.Path());
        plat::InstallClock(&m_Clock);
        g_Log.Open("log.txt");
        ASSERT_TRUE(CreateMainWindow());
        ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
    }
    void TearDown() override {
        // Ships first: a ship's hammer lets go of its beam in the pool.
        m_Ships.clear();
        m_Arena.reset();
        g_Game.Shutdown();
        DestroyMainWindow();
        g_Log.Release();
        plat::InstallClock(nullptr);
        m_Cwd.reset();
    }

    TempDir m_Dir;
    std::unique_ptr<ScopedWorkingDir> m_Cwd;
    plat::FakeClock m_Clock{100000};
    std::unique_ptr<StandInArena> m_Arena = std::make_unique<StandInArena>();
    std::vector<std::unique_ptr<CShip>> m_Ships;
};
