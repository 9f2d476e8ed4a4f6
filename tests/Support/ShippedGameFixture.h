#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Core/Log.h"
#include "Platform/Clock.h"
#include "Support/FatalErrorHook.h"
#include "Support/GameGlobals.h"
#include "Support/TempDir.h"

// The whole game started headless on a fake clock, in a copy of the game
// folder the build lays out, so tests may write into it. The tear-down puts
// back the set-up and the test hooks a test chose.
class ShippedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUORVEX_VIDEO", "null", 1);
        setenv("QUORVEX_AUDIO", "null", 1);
        std::filesystem::copy(QUORVEX_GAME_DIR, m_Dir.Path(), std::filesystem::copy_options::recursive);
        PrepareFolder(m_Dir.Path());
        m_Cwd = std::make_unique<ScopedWorkingDir>(m_Dir.Path());
        plat::InstallClock(&m_Clock);
        g_Log.Open("log.txt");
        ASSERT_TRUE(CreateMainWindow());
        ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
    }
    // A test may edit its copy of the game folder here, before the game
    // starts on it.
    virtual void PrepareFolder(const std::filesystem::path&) {}

    void TearDown() override {
        ShutDownGameAndSettings();
        DestroyMainWindow();
        g_Log.Release();
        plat::InstallClock(nullptr);
        m_Cwd.reset();
    }

    ScopedHookEnvironment m_Hooks;
    TempDir m_Dir;
    std::unique_ptr<ScopedWorkingDir> m_Cwd;
    plat::FakeClock m_Clock{100000};
};
