#pragma once
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Application/LoadAssetFile.h"
#include "Core/Log.h"
#include "Platform/Bmp.h"
#include "Platform/Clock.h"
#include "Platform/Window.h"
#include "Ships/Shield.h"
#include "Ships/Ship.h"
#include "Support/TempDir.h"
#include "World/Level.h"
#include "World/LevelObjectFixture.h"

// Every script the start-up opens, as the game names it.
inline const std::vector<std::string>& StartupScripts() {
    static const std::vector<std::string> scripts = {
        "Scripts/DisplayAnims.txt",     "Scripts/Meshes.txt",    "Scripts/SoundFiles.txt",
        "Scripts/Sound2Ds.txt",         "Scripts/Sound3Ds.txt",  "Scripts/DisplayObject2Ds.txt",
        "Scripts/LevelObjects.txt",     "Scripts/GameConstants.txt",
        "Scripts/Skybox.txt",           "Scripts/lasers.txt",    "Scripts/LensFlares.txt",
        "Scripts/Levels.txt",           "Scripts/PhysicEffectObjects.txt",
        "Scripts/3DAnimSeqs.txt",       "Scripts/ParticleSytems.txt", "Scripts/EffectSystems.txt",
        "Scripts/HUDComponents.txt", "Scripts/HUDSimpleTextComponents.txt", "Scripts/HUDTextBoxComponents.txt",
        "Scripts/HUDTextTableComponents.txt", "Scripts/HUDTextInputComponents.txt",
        "Scripts/HUDNumberStringComponents.txt", "Scripts/HUDStatusBarComponents.txt",
        "Scripts/HUDShipStatusComponents.txt", "Scripts/HUDRadarComponents.txt",
        "Scripts/Shield.txt",           "Scripts/Projectiles.txt", "Scripts/Weapons.txt",
        "Scripts/Extras.txt",           "Scripts/Specials.txt",
        "Scripts/Ships.txt",            "Scripts/TutorialShips.txt",    "Scripts/AITemplates.txt",
    };
    return scripts;
}

// A whole game started headless: null video and audio, a fake clock, and a
// temp folder as working directory holding an empty script of every name
// the start-up opens. Each test runs in a process of its own, so the
// harness need not put every global back.
class GameHarness : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUORVEX_VIDEO", "null", 1);
        setenv("QUORVEX_AUDIO", "null", 1);
        plat::InstallClock(&m_Clock);
        for (const std::string& script : StartupScripts()) m_Dir.Write(script, "; nothing yet\n");
        WriteCursorAndReticle();
        m_Cwd.emplace(m_Dir.Path());
        g_Log.Open("log.txt");
        ASSERT_TRUE(CreateMainWindow());
    }

    void TearDown() override {
        g_Game.Shutdown();
        DestroyMainWindow();
        g_Log.Release();
        m_Cwd.reset();
        plat::InstallClock(nullptr);
    }

    void StartGame() {
        ASSERT_TRUE(g_Game.Init());
        AddBareArena();
    }

    // What a match start needs, at its least: the level "Arena" with no
    // script (nothing in it, spawn points at the origin) and the player's
    // ship "Beth" on the cube mesh, alone in it.
    void AddBareArena() {
        m_Dir.Write("Meshes/cube.x", CubeMeshText());
        m_Dir.Write("arena/meshes.txt", "Mesh Cube Asset_Type Game Src cube.x");
        m_Dir.Write("arena/shields.txt", "Shield Bubble Asset_Type Game Mesh Cube");
        m_Dir.Write("arena/ships.txt", "Ship Beth Asset_Type Game Mesh Cube HullMax 100 Shield Bubble ShieldMax 50");
        m_Dir.Write("arena/levels.txt", "level Arena Asset_Type Game");
        LoadAssetFile<CDisplayMesh>("arena/meshes.txt");
        LoadAssetFile<CShield>("arena/shields.txt");
        LoadAssetFile<CShip>("arena/ships.txt");
        LoadAssetFile<CLevel>("arena/levels.txt");
        g_GameSettings.m_strLevel = "Arena";
        g_GameSettings.m_strPlayerShip = "Beth";
        for (std::string& name : g_GameSettings.m_strOpponentShips) name = "NONE";
    }

    plat::ScriptedWindow& Window() { return static_cast<plat::ScriptedWindow&>(*g_hWnd); }

    // Advances the fake clock, then runs one frame.
    void Frame(uint32_t u32Ms) {
        m_Clock.Advance(u32Ms);
        g_Game.RunFrame();
    }

    // The two display assets the start-up requires, their images loose in
    // the archive's override folder.
    void WriteCursorAndReticle() {
        m_Dir.Write("Scripts/DisplayAnims.txt",
                    "DisplayAnim Cursor\n ImageFilename \"Cursor.bmp\"\n NumFrames 1\n ColorKey False\n"
                    "DisplayAnim Reticle\n ImageFilename \"Reticle.bmp\"\n NumFrames 1\n ColorKey False\n");
        m_Dir.Write("Scripts/DisplayObject2Ds.txt", "DisplayObject2D Cursor\n NumAnims 1\n Anim Cursor\n");
        const uint32_t pixels[4 * 4] = {0xFFFFFFFF};
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        for (const char* name : {"Graphics/Cursor.bmp", "Graphics/Reticle.bmp"})
            ASSERT_TRUE(plat::WriteBmp((m_Dir.Path() / name).string(), 4, 4, pixels, 16));
    }

    plat::FakeClock m_Clock{100000};
    TempDir m_Dir;
    std::optional<ScopedWorkingDir> m_Cwd;
};
