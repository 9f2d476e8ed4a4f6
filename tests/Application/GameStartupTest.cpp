/*
 * Checks the start-up, shutdown and loading screen of a whole game run by GameHarness. SetUp has
 * already filled the temp folder, so a test changes or removes files first and then starts the
 * game: through StartGame where that should succeed, or through g_Game.Init inside EXPECT_FATAL
 * where it should stop with a message. Results are read from the globals, from config.ini and from
 * the calls the null graphics device recorded.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Application/ParticleBuffer.h"
#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "Sound/SoundSystem.h"
#include "GameHarness.h"
#include "Platform/NullGraphics.h"
#include "Support/FatalErrorHook.h"

namespace {

using StartupTest = GameHarness;

TEST_F(StartupTest, ReachesTheMenuStateReadyWithEverySubsystemUp) {
    StartGame();
    EXPECT_TRUE(g_Game.m_bCreated);
    EXPECT_TRUE(g_Game.m_bReady);
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_TRUE(g_Display.m_bReady);
    EXPECT_TRUE(g_Timer.m_bCreated);
    ASSERT_NE(g_vbParticles, nullptr);
    EXPECT_EQ(g_vbParticles->Size(), PARTICLE_VB_NUM * sizeof(VERTEX_PARTICLE));
    EXPECT_EQ(g_vbParticles->Format(), D3DFVF_PARTICLE);
    EXPECT_EQ(g_vbParticles->GetPool(), plat::Pool::Default);
    // The set-up record takes the player's name and server from config.ini.
    EXPECT_EQ(g_GameSettings.m_strPlayerName, "Player");
    EXPECT_EQ(g_GameSettings.m_strServerAddress, "0.0.0.0");
    // The frames run and keep the menu state.
    Frame(16);
    Frame(16);
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    // Two frames of 16 ms have run: this is the length of the last one, not the total of 32.
    EXPECT_EQ(g_Game.m_u32FrameMs, 16u);
}

TEST_F(StartupTest, ASecondInitReturnsFalseAndChangesNothing) {
    StartGame();
    // Moves the time on, so that an Init which restarted the timer would change the reading
    // compared below.
    Frame(40);
    const uint32_t u32Clock = g_Timer.GetElapsedMs();
    EXPECT_FALSE(g_Game.Init());
    EXPECT_TRUE(g_Game.m_bReady);
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(g_Timer.GetElapsedMs(), u32Clock);
}

TEST_F(StartupTest, ShutdownSavesTheConfigurationOnceAndResetsTheGame) {
    StartGame();
    EXPECT_TRUE(g_Game.Shutdown());
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / "config.ini"));
    EXPECT_FALSE(g_Game.m_bCreated);
    EXPECT_FALSE(g_Game.m_bReady);
    EXPECT_TRUE(g_Game.m_pStateFunction == nullptr);
    EXPECT_EQ(g_vbParticles, nullptr);
    EXPECT_FALSE(g_Display.m_bCreated);

    // With the file gone, a second save would show by bringing it back.
    std::filesystem::remove(m_Dir.Path() / "config.ini");
    EXPECT_FALSE(g_Game.Shutdown());
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "config.ini"));
}

TEST_F(StartupTest, ShutdownSavesTheSoundVolumeThePlayerSet) {
    StartGame();
    // The volume is changed in the sound system and not in the configuration, so Shutdown has to
    // carry it over when it saves.
    g_Sound.SetMasterVolume(0.25f);
    ASSERT_TRUE(g_Game.Shutdown());
    EXPECT_NE(m_Dir.Read("config.ini").find("[Sound_Volume]\nVolume: 0.25\n"), std::string::npos);
}

TEST_F(StartupTest, AFirstStartAndQuitWritesTheDefaultConfiguration) {
    StartGame();
    ASSERT_TRUE(g_Game.Shutdown());
    // The temp folder held no config.ini, so these are the built-in defaults. The whole text is
    // compared, so a new setting, another order or another number format, such as 1.0 for 1, must
    // be changed here too.
    EXPECT_EQ(m_Dir.Read("config.ini"),
              "[Game_Settings]\n"
              "Player_Name: \"Player\"\n"
              "Last_IP: \"0.0.0.0\"\n"
              "\n"
              "[Startup_Mode]\n"
              "Start_Full_Screen: 1\n"
              "ShowFPS: 0\n"
              "ShowDebugInfo: 0\n"
              "Use_AI: 1\n"
              "\n"
              "[Display_Full]\n"
              "VSync: 0\n"
              "Width: 800\n"
              "Height: 600\n"
              "Bits_Per_Pixel: 32\n"
              "Refresh_Rate: 0\n"
              "\n"
              "[Display_Windowed]\n"
              "VSync: 0\n"
              "Width: 640\n"
              "Height: 480\n"
              "Bits_Per_Pixel: 32\n"
              "Refresh_Rate: 0\n"
              "\n"
              "[Music_Volume]\n"
              "Volume: 0.65\n"
              "\n"
              "[Sound_Volume]\n"
              "Volume: 1\n"
              "\n"
              "[General_Settings]\n"
              "Difficulty: 0.5\n"
              "Mouse_Sensitivity: 0.0015\n"
              "Gamma: 0.5\n"
              "\n"
              "[Input]\n"
              "FIRE: MOUSE_BUTTON_1\n"
              "EXTRA: LSHIFT\n"
              "SPECIAL: SPACE\n"
              "WEAPON_FIRE_1: q\n"
              "WEAPON_FIRE_2: w\n"
              "WEAPON_FIRE_3: e\n"
              "WEAPON_FIRE_MISSILE: a\n"
              "WEAPON_FIRE_BOMB: s\n"
              "WGROUP_SELECT_1: 1\n"
              "WGROUP_SELECT_2: 2\n"
              "WGROUP_SELECT_3: 3\n"
              "THROTTLE_ACCELERATE: r\n"
              "THROTTLE_DECELERATE: f\n"
              "THROTTLE_MAX: z\n"
              "THROTTLE_ZERO: x\n"
              "THROTTLE_MATCH_TARGET: c\n"
              "TARGET_NEXT: t\n"
              "TARGET_PREV: g\n"
              "TARGET_SELECTED: MOUSE_BUTTON_2\n"
              "MESSAGE_BROADCAST: b\n"
              "MESSAGE_TEAM: n\n"
              "SCORES_SHOW: TAB\n"
              "MENU_SHOW: ESCAPE\n");
}

// Every script the start-up opens is required.
class MissingScriptTest : public GameHarness, public ::testing::WithParamInterface<std::string> {};

TEST_P(MissingScriptTest, IsFatalWithTheDataBufferMessage) {
    // SetUp wrote every script, so exactly one is missing in each run. The main menu file has a
    // message of its own.
    std::filesystem::remove(m_Dir.Path() / GetParam());
    const bool bMainMenu = GetParam() == "Scripts/Menus/Main.txt";
    EXPECT_FATAL(g_Game.Init(), bMainMenu ? "Unable to find main menu file" : "Unable to initialize data buffer");
    EXPECT_FALSE(g_Game.m_bReady);
}

INSTANTIATE_TEST_SUITE_P(EveryStartupScript, MissingScriptTest, ::testing::ValuesIn(StartupScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The stem drops folder and extension: Scripts/Menus/Main.txt becomes
                             // Main. GoogleTest needs unique names, so two scripts with the same
                             // stem would clash.
                             std::string name = std::filesystem::path(info.param).stem().string();
                             // Test names may hold letters, digits and underscores. The cast is
                             // needed because std::isalnum is undefined for a negative char.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(StartupTest, AnAssetBlockThatFailsNamesTheScriptAndTheClass) {
    // An unknown keyword is fatal here, unlike in the constants script, where reading just stops.
    m_Dir.Write("Scripts/DisplayAnims.txt", "; a block keyword no class knows\nNotAnAnimation Foo\n");
    EXPECT_FATAL(g_Game.Init(), "Unable to intialize object from: Scripts\\DisplayAnims.txt of type class CDisplayAnim");
}

TEST_F(StartupTest, ScriptsOfOnlyCommentsAndBlanksLoadNothing) {
    // Three forms of a script with nothing to load: no bytes at all, blanks with comments, and an
    // empty pair of quotes.
    m_Dir.Write("Scripts/LevelObjects.txt", "");
    m_Dir.Write("Scripts/Meshes.txt", "\n\n   \t\n; just a note\n;another\n");
    m_Dir.Write("Scripts/Sound3Ds.txt", "\"\"\n");
    StartGame();
    EXPECT_TRUE(g_Game.m_bReady);
}

TEST_F(StartupTest, TheCursorAndTheReticleAreRequired) {
    // The HUD object is kept, so that Cursor is the asset found missing.
    m_Dir.Write("Scripts/DisplayObject2Ds.txt", std::string("; no cursor\n") + HARNESS_HUD_OBJECT);
    EXPECT_FATAL(g_Game.Init(), "Unable to find asset \"Cursor\" of type <class CDisplayObject2D>");
}

TEST_F(StartupTest, TheReticleAnimationIsRequired) {
    // Only Reticle is left out. The message shows it is looked up as an animation, while the
    // cursor is looked up as a display object.
    m_Dir.Write("Scripts/DisplayAnims.txt",
                std::string("DisplayAnim Cursor\n ImageFilename \"Cursor.bmp\"\n NumFrames 1\n ColorKey False\n") +
                    HARNESS_HUD_ANIM);
    EXPECT_FATAL(g_Game.Init(), "Unable to find asset \"Reticle\" of type <class CDisplayAnim>");
}

TEST_F(StartupTest, TheCursorTakesTheConfiguredSensitivity) {
    // Written before StartGame so that the start-up finds it. The value differs from the default
    // 0.0015, so a start that ignored the file would fail the check.
    m_Dir.Write("config.ini", "[General_Settings]\nMouse_Sensitivity: 0.003\n");
    StartGame();
    EXPECT_TRUE(g_Cursor.m_bReady);
    EXPECT_NEAR(g_Cursor.m_fSpeed, 0.003f, 1e-6f);
}

TEST_F(StartupTest, TipsAreTheFilesNonEmptyLines) {
    // Lines may end in CR LF or LF, and empty ones are dropped. The comma and the semicolon stay
    // in the text, unlike in the constants script, where they separate tokens and start comments.
    m_Dir.Write("Scripts/tips.txt", "First tip\r\n\r\n\nSecond tip, with a comma\n\nThird; not a comment\n");
    g_Game.LoadTips();
    EXPECT_EQ(g_Game.m_Tips,
              (std::vector<std::string>{"First tip", "Second tip, with a comma", "Third; not a comment"}));
}

TEST_F(StartupTest, AMissingTipsFileMeansNoTips) {
    // The stale entry shows that LoadTips empties the list even when there is no file to read.
    g_Game.m_Tips = {"stale"};
    g_Game.LoadTips();
    EXPECT_TRUE(g_Game.m_Tips.empty());
}

TEST_F(StartupTest, TheLoadingScreenIsDrawnAndPresentedOnceWithTheOnlyTip) {
    m_Dir.Write("Scripts/tips.txt", "The only tip\n");
    // The loading screen is drawn as the display is made: record from the start.
    plat::NullGraphicsDefaults().record = true;
    StartGame();
    // The setting is global, so it is put back for later tests. A failed ASSERT in StartGame
    // returns only from StartGame, so this line is still reached then.
    plat::NullGraphicsDefaults().record = false;
    ASSERT_EQ(g_Game.m_Tips, std::vector<std::string>{"The only tip"});
    auto* pDevice = static_cast<plat::NullGraphicsDevice*>(g_Display.GetD3DDevice());
    // No frame has run yet: the one present is the loading screen's.
    EXPECT_EQ(pDevice->PresentCount(), 1u);
    const std::vector<plat::NullCall>& calls = pDevice->Calls();
    size_t uDraws = 0;
    bool bClearedBlack = false;
    for (const plat::NullCall& call : calls) {
        // Stopping at the first present keeps the clear and the draws to those of the loading
        // screen.
        if (call.kind == plat::NullCallKind::Present) break;
        if (call.kind == plat::NullCallKind::Clear && (call.a & plat::CLEAR_TARGET) && call.b == 0xFF000000u)
            bClearedBlack = true;
        if (call.kind == plat::NullCallKind::Draw) {
            ++uDraws;
            // Glyphs show through their alpha only under the font block.
            EXPECT_EQ(call.states.render[static_cast<size_t>(plat::RenderState::AlphaBlendEnable)], 1u);
        }
    }
    // The draw count below is a lower limit, so a text may take more than one draw.
    EXPECT_TRUE(bClearedBlack);
    // "Now Loading...", "Tip of the Day" and the tip's one line.
    EXPECT_GE(uDraws, 3u);
}

TEST_F(StartupTest, AFatalErrorDuringTheShutdownDoesNotStartItAgain) {
    StartGame();
    // A match whose end is fatal: the fast-action end refuses mode 4.
    g_GameSettings.m_s32GameMode = 1;
    g_Game.StartGame();
    g_GameSettings.m_s32GameMode = 4;
    // Starts as true so that the last check also fails if the handler was not called.
    bool bInnerShutdownRan = true;
    {
        // The reporter shuts the game down, as the real one does, then
        // stops the test's code.
        SetFatalErrorHandler([&](const std::string& message) {
            // This call runs inside the outer Shutdown. It has to return false without ending the
            // match again, or the same fatal error would call this handler over and over.
            bInnerShutdownRan = g_Game.Shutdown();
            throw FatalErrorThrown(message);
        });
        EXPECT_THROW(g_Game.Shutdown(), FatalErrorThrown);
        // The handler refers to a local variable of this test, so it must be removed before that
        // variable goes out of scope and TearDown runs.
        SetFatalErrorHandler(nullptr);
    }
    EXPECT_FALSE(bInnerShutdownRan);
}

}  // namespace
