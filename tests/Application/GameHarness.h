/*
 * Starts the whole game headless in a temp folder holding the least data the start-up accepts, and
 * takes it down again. SetUp writes the files, enters the folder and makes the window; a test may
 * then replace scripts before StartGame runs Init and adds a bare arena. Frame moves the fake
 * clock and runs the game one step at a time. The game lives in globals such as g_Game and
 * g_GameSettings, so tests share them and rely on TearDown.
 */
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
#include "Support/EmptyEffect.h"
#include "Support/GameGlobals.h"
#include "Support/TempDir.h"
#include "World/Level.h"
#include "World/LevelObjectFixture.h"

// Every script the start-up opens, as the game names it.
inline const std::vector<std::string>& StartupScripts() {
    // Shared by SetUp, which writes a file for each name, and MissingScriptTest, which removes one
    // name per run. A script added here gets both a blank file and a test that it is required.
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
        "Scripts/Emcee.txt",            "Scripts/Dialog.txt",    "Scripts/Campaigns.txt",
        "Scripts/Menus/Main.txt",
        "Scripts/HUD.txt",
    };
    return scripts;
}

// The smallest HUD the start-up accepts: every element it requires, all
// drawn with one 13-frame image, and a silent lock-on sound.
inline constexpr const char* HARNESS_HUD_ANIM =
    "DisplayAnim HarnessHUD\n ImageFilename \"HarnessHUD.bmp\"\n NumFrames 13\n ColorKey False\n";
// Tests that replace the display scripts append this text or HARNESS_HUD_ANIM, so that the HUD
// images stay defined and only the asset under test is missing.
inline constexpr const char* HARNESS_HUD_OBJECT = "DisplayObject2D HarnessHUD\n NumAnims 1\n Anim HarnessHUD\n";

// A whole game started headless: null video and audio, a fake clock, and a
// temp folder as working directory holding an empty script of every name
// the start-up opens. The tear-down puts back what the game and the test
// changed, so the tests of a program also pass run in one process.
class GameHarness : public ::testing::Test {
protected:
    void SetUp() override {
        // Both values must be set before CreateMainWindow; the last argument, 1, overwrites a
        // value the shell already holds.
        setenv("QUORVEX_VIDEO", "null", 1);
        setenv("QUORVEX_AUDIO", "null", 1);
        plat::InstallClock(&m_Clock);
        // WriteCursorAndReticle must follow this loop: it overwrites some of these files with real
        // content, which the loop would blank again.
        for (const std::string& script : StartupScripts()) m_Dir.Write(script, "; nothing yet\n");
        WriteCursorAndReticle();
        // The log is opened by relative path, so the folder has to be current first; otherwise
        // log.txt would land in the starting directory.
        m_Cwd.emplace(m_Dir.Path());
        g_Log.Open("log.txt");
        ASSERT_TRUE(CreateMainWindow());
    }

    // Undoes SetUp in reverse order, with the game going before its window. The clock comes last,
    // so that no installed pointer to m_Clock remains once the fixture is destroyed.
    void TearDown() override {
        ShutDownGameAndSettings();
        DestroyMainWindow();
        g_Log.Release();
        m_Cwd.reset();
        plat::InstallClock(nullptr);
    }

    // When Init fails, ASSERT_TRUE returns from this helper and the arena is not loaded. The
    // calling test's body still goes on, so its own checks run too.
    void StartGame() {
        ASSERT_TRUE(g_Game.Init());
        AddBareArena();
    }

    // What a match start needs, at its least: the level "Arena" with no
    // script (nothing in it, spawn points at the origin) and the player's
    // ship "Beth" on the cube mesh, alone in it, with an empty space dust.
    void AddBareArena() {
        AddEmptyEffect("SpaceDust");
        m_Dir.Write("Meshes/cube.x", CubeMeshText());
        m_Dir.Write("arena/meshes.txt", "Mesh Cube Asset_Type Game Src cube.x");
        m_Dir.Write("arena/shields.txt", "Shield Bubble Asset_Type Game Mesh Cube");
        m_Dir.Write("arena/ships.txt", "Ship Beth Asset_Type Game Mesh Cube HullMax 100 Shield Bubble ShieldMax 50");
        m_Dir.Write("arena/levels.txt", "level Arena Asset_Type Game");
        // Loaded in order of reference: Shield Bubble names Mesh Cube, and Ship Beth names both.
        LoadAssetFile<CDisplayMesh>("arena/meshes.txt");
        LoadAssetFile<CShield>("arena/shields.txt");
        LoadAssetFile<CShip>("arena/ships.txt");
        LoadAssetFile<CLevel>("arena/levels.txt");
        g_GameSettings.m_strLevel = "Arena";
        g_GameSettings.m_strPlayerShip = "Beth";
        for (std::string& name : g_GameSettings.m_strOpponentShips) name = "NONE";
    }

    // The cast is unchecked and depends on g_hWnd pointing to a ScriptedWindow, so call this
    // between SetUp and TearDown.
    plat::ScriptedWindow& Window() { return static_cast<plat::ScriptedWindow&>(*g_hWnd); }

    // Advances the fake clock, then runs one frame.
    void Frame(uint32_t u32Ms) {
        // The clock moves first so that the frame sees the new time: after Frame(16), m_u32FrameMs
        // is 16.
        m_Clock.Advance(u32Ms);
        g_Game.RunFrame();
    }

    // The two display assets the start-up requires, their images loose in
    // the archive's override folder.
    void WriteCursorAndReticle() {
        // The cursor, reticle and HUD entries share one file, so they are joined and written in
        // one call.
        m_Dir.Write("Scripts/DisplayAnims.txt",
                    std::string("DisplayAnim Cursor\n ImageFilename \"Cursor.bmp\"\n NumFrames 1\n ColorKey False\n"
                                "DisplayAnim Reticle\n ImageFilename \"Reticle.bmp\"\n NumFrames 1\n ColorKey False\n") +
                        HARNESS_HUD_ANIM);
        m_Dir.Write("Scripts/DisplayObject2Ds.txt",
                    std::string("DisplayObject2D Cursor\n NumAnims 1\n Anim Cursor\n") + HARNESS_HUD_OBJECT);
        // One buffer of 4 * 4 * 13 = 208 pixels serves all three images: the two 4 by 4 ones need
        // 16 pixels, the HUD image needs them all. The 16 passed to WriteBmp equals a row of 4
        // pixels at 4 bytes each.
        const uint32_t pixels[4 * 4 * 13] = {0xFFFFFFFF};
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        for (const char* name : {"Graphics/Cursor.bmp", "Graphics/Reticle.bmp"})
            ASSERT_TRUE(plat::WriteBmp((m_Dir.Path() / name).string(), 4, 4, pixels, 16));
        // The height 4 * 13 = 52 leaves one 4 by 4 cell for each of the 13 frames HARNESS_HUD_ANIM
        // declares, so the two must change together.
        ASSERT_TRUE(plat::WriteBmp((m_Dir.Path() / "Graphics/HarnessHUD.bmp").string(), 4, 4 * 13, pixels, 16));
        WriteHUD();
    }

    // Writes the sound and the components, then Scripts/HUD.txt, which ties them together by name.
    // The HarnessHUD image they use comes from WriteCursorAndReticle.
    void WriteHUD() {
        // 8-bit mono, one silent sample.
        const std::string wave("RIFF\x25\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x22\x56\0\0\x01\0\x08\0"
                               "data\x01\0\0\0\x80", 45);
        // The wave text contains zero bytes, so it is built with an explicit length, 45: a 44-byte
        // header and one byte of data. Without it the string would end at the first zero. The size
        // after RIFF, 0x25 = 37, is 45 less the first 8 bytes.
        m_Dir.Write("Sounds/HarnessLockOn.wav", wave);
        m_Dir.Write("Scripts/SoundFiles.txt", "SoundFile HarnessLockOn\n Asset_Type Game\n Filename HarnessLockOn.wav\n");
        // Three links share one name: HUD_LockOnSound names the Sound2D, which names the
        // SoundFile, which names the wave file.
        m_Dir.Write("Scripts/Sound2Ds.txt",
                    "Sound2D HarnessLockOn\n Asset_Type Game\n SoundFile HarnessLockOn\n NumBuffers 1\n");
        // Builds one asset block. The body brings its own leading space and closing newline,
        // because blocks are joined with nothing between them.
        const auto block = [](const char* keyword, const char* name, const char* body) {
            return std::string(keyword) + " " + name + "\n Asset_Type Game\n" + body;
        };
        m_Dir.Write("Scripts/HUDComponents.txt",
                    block("HUD_Component", "HUD_PORTRAIT", "") +
                        block("HUD_Component", "HUD_PAUSEMSG", " DisplayObject2D HarnessHUD\n Visible 0\n"));
        std::string bars;
        // These five names are listed again for Scripts/HUD.txt below; a meter added to one list
        // belongs in the other too.
        for (const char* name : {"HUD_METER_WEAPON", "HUD_METER_EXTRA", "HUD_METER_VOLUME", "HUD_METER_PLAYERHULL",
                                 "HUD_METER_TARGETHULL"})
            bars += block("HUD_StatusBar", name, " DisplayObject2D HarnessHUD\n Bar_Image HarnessHUD\n");
        m_Dir.Write("Scripts/HUDStatusBarComponents.txt", bars);
        m_Dir.Write("Scripts/HUDShipStatusComponents.txt",
                    block("HUD_ShipStatus", "HUD_SHIPSTATUS_SHIP", " DisplayObject2D HarnessHUD\n") +
                        block("HUD_ShipStatus", "HUD_SHIPSTATUS_TARGET", " DisplayObject2D HarnessHUD\n"));
        m_Dir.Write("Scripts/HUDTextBoxComponents.txt", block("HUD_Textbox", "HUD_INFOBOX", " Font Verdana 12\n Rows 4\n Row_Width 400\n"));
        m_Dir.Write("Scripts/HUDRadarComponents.txt",
                    block("HUD_Radar", "HUD_RADAR", " DisplayObject2D HarnessHUD\n Icons HarnessHUD\n Radius 400\n"));
        m_Dir.Write("Scripts/HUDTextTableComponents.txt",
                    block("HUD_TextTable", "HUD_WEAPONLIST", " Font Verdana 12\n Column_Width 100\n Rows 5\n Columns 3\n Icons HarnessHUD 0\n Num_Colors 8\n") +
                        block("HUD_TextTable", "HUD_SCORELIST", " Font Verdana 12\n Column_Width 100\n Rows 9\n Columns 7\n Num_Colors 7\n"));
        std::string hud = "HUD Game_HUD\n Asset_Type Game\n HUD_Portrait HUD_PORTRAIT\n HUD_Component HUD_PAUSEMSG\n";
        for (const char* name : {"HUD_METER_WEAPON", "HUD_METER_EXTRA", "HUD_METER_VOLUME", "HUD_METER_PLAYERHULL",
                                 "HUD_METER_TARGETHULL"})
            hud += std::string(" HUD_StatusBar ") + name + "\n";
        hud += " HUD_ShipStatus HUD_SHIPSTATUS_SHIP\n HUD_ShipStatus HUD_SHIPSTATUS_TARGET\n"
               " HUD_Textbox HUD_INFOBOX\n HUD_Radar HUD_RADAR\n"
               " HUD_TextTable HUD_WEAPONLIST\n HUD_TextTable HUD_SCORELIST\n"
               " HUD_LockOnCursor HarnessHUD\n HUD_LockOnSound HarnessLockOn\n"
               " HUD_MiniHullMeter HarnessHUD HarnessHUD\n HUD_MiniShieldMeter HarnessHUD HarnessHUD\n"
               " HUD_Tag HarnessHUD HarnessHUD HarnessHUD HarnessHUD 0 0 1024 768\n";
        m_Dir.Write("Scripts/HUD.txt", hud);
    }

    ScopedHookEnvironment m_Hooks;
    plat::FakeClock m_Clock{100000};
    TempDir m_Dir;
    // Optional because the folder is entered in SetUp and left in TearDown. Declared after m_Dir,
    // so it is destroyed before it.
    std::optional<ScopedWorkingDir> m_Cwd;
};
