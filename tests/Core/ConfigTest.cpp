/*
 * Runs CConfig against real files in a temporary working directory, covering reading, clamping,
 * skipped values, writing and the flags that let a load or save through. Settings live both in the
 * CConfig object and in globals such as g_GameSettings and g_bShowFPS. Tests therefore load a
 * file, copy the result into the setup record, change one side and save, then compare the file
 * text or a second load. Once a file has been read, another load is refused until the flags are
 * cleared or the object is released or reset.
 */
#include "Core/Config.h"

#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Display/Display.h"
#include "Sound/SoundSystem.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

// What the first run writes: no file at start, full screen, nothing changed.
constexpr const char* DEFAULT_FILE = R"([Game_Settings]
Player_Name: "Player"
Last_IP: "0.0.0.0"

[Startup_Mode]
Start_Full_Screen: 1
ShowFPS: 0
ShowDebugInfo: 0
Use_AI: 1

[Display_Full]
VSync: 0
Width: 800
Height: 600
Bits_Per_Pixel: 32
Refresh_Rate: 0

[Display_Windowed]
VSync: 0
Width: 640
Height: 480
Bits_Per_Pixel: 32
Refresh_Rate: 0

[Music_Volume]
Volume: 0.65

[Sound_Volume]
Volume: 1

[General_Settings]
Difficulty: 0.5
Mouse_Sensitivity: 0.0015
Gamma: 0.5

[Input]
FIRE: MOUSE_BUTTON_1
EXTRA: LSHIFT
SPECIAL: SPACE
WEAPON_FIRE_1: q
WEAPON_FIRE_2: w
WEAPON_FIRE_3: e
WEAPON_FIRE_MISSILE: a
WEAPON_FIRE_BOMB: s
WGROUP_SELECT_1: 1
WGROUP_SELECT_2: 2
WGROUP_SELECT_3: 3
THROTTLE_ACCELERATE: r
THROTTLE_DECELERATE: f
THROTTLE_MAX: z
THROTTLE_ZERO: x
THROTTLE_MATCH_TARGET: c
TARGET_NEXT: t
TARGET_PREV: g
TARGET_SELECTED: MOUSE_BUTTON_2
MESSAGE_BROADCAST: b
MESSAGE_TEAM: n
SCORES_SHOW: TAB
MENU_SHOW: ESCAPE
)";

// GoogleTest builds a new fixture for each test, so no test sees another's config.ini. Tests that
// loop over several files share one fixture and have to call ResetGlobals themselves.
class ConfigTest : public ::testing::Test {
protected:
    // The globals outlive the fixture, so they are reset on both sides: before, for a known start,
    // and after, so that nothing leaks into other suites in the same program.
    ConfigTest() { ResetGlobals(); }
    ~ConfigTest() override { ResetGlobals(); }

    // g_bUseAI starts at 0 although the file's default is 1. A test that finds 1 after a load
    // therefore knows that the load set it.
    static void ResetGlobals() {
        g_GameSettings = GameSettings();
        g_bShowFPS = 0;
        g_bShowDebugInfo = 0;
        g_bUseAI = 0;
    }

    // A configuration loaded from the text, as the start-up loads it, with
    // the setup record filled from it; a fatal error fails the test.
    void LoadFrom(CConfig& config, const std::string& strText) {
        // The tests load by the bare name "config.ini"; that finds this file because m_Cwd has
        // made m_Dir the working directory.
        m_Dir.Write("config.ini", strText);
        LoadInto(config);
    }
    // Also serves when there is no file, since Load then succeeds with the defaults. The copy into
    // g_GameSettings matters for later saves, which take the player name, server address and
    // difficulty from that record rather than from the configuration.
    void LoadInto(CConfig& config) {
        EXPECT_EQ(CatchFatalError([&] { EXPECT_TRUE(config.Load("config.ini")); }), kNoFatalError);
        config.CopyToGameSettings(g_GameSettings);
    }
    // Save, then clear the flags and read the file again, as the game does
    // after every save but the last.
    void SaveAndReload(CConfig& config) {
        // ASSERT_TRUE leaves only this helper, not the calling test. After a failed save the
        // caller goes on with the values it had before the reload.
        ASSERT_TRUE(config.Save());
        // Load returns false on a configuration that has already read a file, so the flags must be
        // cleared first. The other members keep their values until the load replaces them.
        config.m_bCreated = 0;
        config.m_bReady = 0;
        LoadInto(config);
    }

    // The order of these two matters: members are built in order of declaration and destroyed in
    // reverse, so the directory exists before m_Cwd enters it and m_Cwd is gone before the
    // directory is.
    TempDir m_Dir;
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

// Floats are compared with a small tolerance because they pass through decimal text. Gamma and the
// global flags are not compared here; a test that depends on them has to check them itself.
void ExpectSameSettings(const CConfig& a, const CConfig& b) {
    EXPECT_EQ(a.m_FullScreenMode, b.m_FullScreenMode);
    EXPECT_EQ(a.m_WindowedMode, b.m_WindowedMode);
    EXPECT_EQ(a.m_bStartWindowed, b.m_bStartWindowed);
    EXPECT_EQ(a.m_KeyBindings, b.m_KeyBindings);
    EXPECT_FLOAT_EQ(a.m_fSoundVolume, b.m_fSoundVolume);
    EXPECT_FLOAT_EQ(a.m_fMusicVolume, b.m_fMusicVolume);
    EXPECT_EQ(a.m_strPlayerName, b.m_strPlayerName);
    EXPECT_EQ(a.m_strServerAddress, b.m_strServerAddress);
    EXPECT_FLOAT_EQ(a.m_fMouseSensitivity, b.m_fMouseSensitivity);
    EXPECT_FLOAT_EQ(a.m_fDifficulty, b.m_fDifficulty);
}

TEST_F(ConfigTest, TheFirstRunWritesTheDocumentedFileAndReadsItBackUnchanged) {
    CConfig config;
    LoadInto(config);  // no file yet
    // A missing file leaves the object ready but not created. That is enough for Save, which then
    // writes the file under the name given to Load.
    EXPECT_TRUE(config.m_bReady);
    EXPECT_FALSE(config.m_bCreated);
    EXPECT_EQ(g_bUseAI, 1);
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(m_Dir.Read("config.ini"), DEFAULT_FILE);

    // Starts the second object from wrong values, so that the comparison below can pass only if
    // the load replaced them; the constructor's defaults would otherwise hide a key that was never
    // read.
    CConfig reread;
    reread.m_FullScreenMode.m_u16Width = 1;  // loading must put back every value
    reread.m_KeyBindings.fill(0);
    reread.m_fMusicVolume = 0.2f;
    g_bUseAI = 0;
    LoadInto(reread);
    EXPECT_TRUE(reread.m_bCreated);
    ExpectSameSettings(reread, CConfig());
    EXPECT_EQ(g_bUseAI, 1);
    // The record's third field is 1 for full screen and the fourth is VSync, followed by bits per
    // pixel and refresh rate.
    EXPECT_EQ(reread.GetDisplayMode(1, true), (DisplayModeRecord{800, 600, 1, 0, 32, 0}));
    EXPECT_EQ(reread.GetDisplayMode(0, false), (DisplayModeRecord{640, 480, 0, 0, 32, 0}));

    // Saving what was just read must give the same bytes. This also covers values held on another
    // scale in memory, such as the mouse sensitivity, which is 0.0015 in the file and 0.5 in the
    // member.
    ASSERT_TRUE(reread.Save());
    EXPECT_EQ(m_Dir.Read("config.ini"), DEFAULT_FILE);
}

// A save killed between writing its temporary file and the rename leaves
// the temporary behind; the next start removes it, and nothing else.
TEST_F(ConfigTest, LoadingRemovesLeftoverTemporariesOfDeadSaves) {
    m_Dir.Write("config.ini", DEFAULT_FILE);
    const std::string self = std::to_string(getpid());
    // The names follow the pattern file name, ".tmp", process id, "_", counter. The second differs
    // in case, so the match has to ignore case. The id 999999999 is above the range Linux hands
    // out, so no running process has it.
    const char* leftovers[] = {"config.ini.tmp999999999_0", "Config.ini.tmp999999999_12"};
    const std::string ours = "config.ini.tmp" + self + "_3";  // this process starts, so no save of it runs
    // Not of the game's making, or another file's.
    const char* kept[] = {"config.ini.tmp", "config.ini.tmpx_1", "config.ini.tmp12", "config.ini.tmp1_2_3",
                          "other.ini.tmp999999999_0", "config.ini.bak"};
    for (const char* name : leftovers) m_Dir.Write(name, "half");
    m_Dir.Write(ours, "half");
    // Near misses of the pattern: no process id, a letter in its place, no counter, one group too
    // many, another file's name, another ending.
    for (const char* name : kept) m_Dir.Write(name, "mine");
    // A temporary of a process that still runs may be in the middle of its
    // save (pid 1 always runs).
    m_Dir.Write("config.ini.tmp1_0", "busy");

    CConfig config;
    LoadInto(config);
    EXPECT_TRUE(config.m_bCreated);
    for (const char* name : leftovers) EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / ours));
    for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / "config.ini.tmp1_0"));
    EXPECT_EQ(m_Dir.Read("config.ini"), DEFAULT_FILE);
}

// Each case is a small file and a check of what it gives. Keys a file leaves out keep their
// defaults, so a case needs to name only the settings it is about.
TEST_F(ConfigTest, ReadingFollowsTheSectionsKeysAndClamps) {
    struct Case {
        const char* m_szWhat;
        const char* m_szFile;
        std::function<void(const CConfig&)> m_Check;
    };
    // Taken from an untouched object, for the cases which expect that an action was not rebound.
    const KeyBindings defaults = CConfig().m_KeyBindings;
    const Case cases[] = {
        {"a volume above 1 is clamped, nothing else changes", "[Sound_Volume]\nVolume: 2\n",
         [&](const CConfig& c) {
             // Changing one field of a default object makes the comparison cover the other
             // settings too: 2 must become 1 and disturb nothing else.
             CConfig expected;
             expected.m_fSoundVolume = 1.0f;
             ExpectSameSettings(c, expected);
         }},
        {"a volume of 0 reads as the lowest volume", "[Music_Volume]\nVolume: 0\n",
         [](const CConfig& c) { EXPECT_FLOAT_EQ(c.m_fMusicVolume, 0.001f); }},
        {"mouse sensitivity 1 is clamped to the top of the slider", "[General_Settings]\nMouse_Sensitivity: 1\n",
         [](const CConfig& c) { EXPECT_NEAR(c.m_fMouseSensitivity, 2.15f, 1e-5f); }},
        {"mouse sensitivity 0 is clamped to the bottom of the slider", "[General_Settings]\nMouse_Sensitivity: 0\n",
         [](const CConfig& c) { EXPECT_NEAR(c.m_fMouseSensitivity, 0.25f, 1e-5f); }},
        {"difficulty is not clamped", "[General_Settings]\nDifficulty: 3.5\n",
         [](const CConfig& c) { EXPECT_FLOAT_EQ(c.m_fDifficulty, 3.5f); }},
        {"starting windowed selects the configured windowed mode",
         "[startup_mode]\nStart_Full_Screen: False\n[DISPLAY_WINDOWED]\nWidth: 1024\nheight: 768\nVSync: true\n"
         "Bits_Per_Pixel: 16\nRefresh_Rate: 60\nBits_Per_Pixel: 0x20\n",
         [](const CConfig& c) {
             // Section names, keys and truth words match in any case. Bits_Per_Pixel is given
             // twice and the later one wins: first 16, then 0x20, which is 32.
             EXPECT_EQ(c.m_bStartWindowed, 1);
             // With a windowed start, the second argument decides here: false gives the windowed
             // mode, true still gives the full screen one.
             EXPECT_EQ(c.GetDisplayMode(1, false), (DisplayModeRecord{1024, 768, 0, 1, 32, 60}));
             EXPECT_EQ(c.GetDisplayMode(1, true), (DisplayModeRecord{800, 600, 1, 0, 32, 0}));
         }},
        {"a header in lower case reads like the one written", "[display_full]\nWidth: 1280\nHeight: 1024\n",
         [](const CConfig& c) { EXPECT_EQ(c.GetDisplayMode(1, true), (DisplayModeRecord{1280, 1024, 1, 0, 32, 0})); }},
        {"an unknown key ends its section but not the next",
         "[General_Settings]\nDifficulty: 0.25\nBrightness: 3\nGamma: 2\nMouse_Sensitivity: 0.003\n"
         "[Sound_Volume]\nVolume: 0.5\n",
         [](const CConfig& c) {
             // Difficulty stands before the unknown key and is kept. Gamma and Mouse_Sensitivity
             // stand after it and are not read, so both show their default of 0.5. The next header
             // starts reading again.
             EXPECT_FLOAT_EQ(c.m_fDifficulty, 0.25f);
             EXPECT_FLOAT_EQ(c.m_fGamma, 0.5f);
             EXPECT_FLOAT_EQ(c.m_fMouseSensitivity, 0.5f);
             EXPECT_FLOAT_EQ(c.m_fSoundVolume, 0.5f);
         }},
        {"an action in lower case binds the wheel; keys match in any case",
         "[Input]\nfire: MOUSE_WHEEL_UP\nExtra: rshift\nSPECIAL: Mouse_Wheel_Down\n",
         [&](const CConfig& c) {
             // A binding holds the device in its high byte, 1 for the keyboard and 2 for the
             // mouse, and the input in its low byte. 0x208 is thus mouse input 8, the wheel turned
             // up, and 0x136 is keyboard scan code 0x36.
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_FIRE], 0x208);
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_EXTRA], 0x136);
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_SPECIAL], 0x209);
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_WEAPON_FIRE_1], defaults[GAME_ACTION_WEAPON_FIRE_1]);
         }},
        {"a key in neither table ends the section", "[Input]\nFIRE: F1\nEXTRA: HYPER\nSPECIAL: F2\n[Sound_Volume]\nVolume: 0.5\n",
         [&](const CConfig& c) {
             // FIRE was read before the unknown key name and keeps F1. SPECIAL comes after it, so
             // its valid F2 is lost with the rest of the section.
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_FIRE], 0x13B);
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_EXTRA], defaults[GAME_ACTION_EXTRA]);
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_SPECIAL], defaults[GAME_ACTION_SPECIAL]);
             EXPECT_FLOAT_EQ(c.m_fSoundVolume, 0.5f);
         }},
        {"an action without its key keeps its binding", "[Input]\nFIRE:\nEXTRA: F3\nSPECIAL: UNSET\n",
         [&](const CConfig& c) {
             // The reader must not take EXTRA on the next line as the key for FIRE. A missing key
             // leaves the default binding, whereas the word UNSET stores 0x100, the keyboard with
             // no key.
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_FIRE], defaults[GAME_ACTION_FIRE]);
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_EXTRA], 0x13D);
             EXPECT_EQ(c.m_KeyBindings[GAME_ACTION_SPECIAL], 0x100);
         }},
        {"quoted texts keep blanks and commas", "[Game_Settings]\nPlayer_Name: \"Red Moon, Jr.\"\nLast_IP: 10.0.0.7\n",
         [](const CConfig& c) {
             EXPECT_EQ(c.m_strPlayerName, "Red Moon, Jr.");
             EXPECT_EQ(c.m_strServerAddress, "10.0.0.7");
         }},
        {"lines may end in CR LF", "[Startup_Mode]\r\nShowFPS: 1\r\n[Sound_Volume]\r\nVolume: 0.25\r\n",
         [](const CConfig& c) {
             // Load writes this flag straight to the global, not to a member of the configuration,
             // so the check looks there.
             EXPECT_EQ(g_bShowFPS, 1);
             EXPECT_FLOAT_EQ(c.m_fSoundVolume, 0.25f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_szWhat);
        // Without this and the new CConfig, a value read by one case would still be there for the
        // next and could make it pass or fail wrongly.
        ResetGlobals();
        CConfig config;
        LoadFrom(config, c.m_szFile);
        c.m_Check(config);
    }
}

// A player who set a name in a text editor that saves as UTF-8 with a mark
// at the start and CR LF line ends keeps every setting, and the file is
// not kept aside as damaged.
TEST_F(ConfigTest, AFileSavedByAnEditorWithAUtf8MarkReadsWhole) {
    // The three bytes of the mark stand directly before the first header. If they were read as
    // part of it, the [Game_Settings] section would not be recognised.
    std::string strText = "\xEF\xBB\xBF";
    for (const char* p = DEFAULT_FILE; *p; ++p) {
        if (*p == '\n') strText += '\r';
        strText += *p;
    }
    // The 8 is the length of "Player" with its two quotes, and the quotes keep the search from
    // stopping at Player_Name. The name has to change because a lost section would otherwise still
    // give the default "Player".
    strText.replace(strText.find("\"Player\""), 8, "\"Zed\"");
    CConfig config;
    LoadFrom(config, strText);
    EXPECT_EQ(config.m_strPlayerName, "Zed") << "the name in the file's first section was lost";
    // A damaged file is put aside by the save, not by the load, so looking for the .bad file means
    // something only after Save.
    ASSERT_TRUE(config.Save());
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "config.ini.bad")) << "the file was taken for damaged";
}

// A bad value costs only its own key, unlike an unknown key, which ends the section. Good values
// are therefore placed after bad ones, such as VSync after Refresh_Rate, to show that reading went
// on.
TEST_F(ConfigTest, BadValuesAreSkippedAndNeverEndTheProgram) {
    CConfig config;
    LoadFrom(config,
             "[Startup_Mode]\nShowFPS: maybe\nUse_AI: 0\nStart_Full_Screen: yes\nShowDebugInfo: 1\n"
             "[Display_Full]\nWidth: 70000\nHeight: -1\nBits_Per_Pixel: 300\nRefresh_Rate: fast\nVSync: 1\n"
             "[Display_Windowed]\nWidth: 0x10000\nHeight: b1111\n"
             "[Music_Volume]\nVolume: nan\n"
             "[Sound_Volume]\nVolume: inf\n"
             "[General_Settings]\nDifficulty: -nan\nMouse_Sensitivity: 1e999\nGamma: loud\nDifficulty: .\n"
             "[Game_Settings]\nPlayer_Name: \"Line`nBreak\"\nLast_IP: 192.168.1.2\n");
    EXPECT_EQ(g_bShowFPS, 0);
    // The default after a load is 1, so this 0 must come from the file, from the line after the
    // bad ShowFPS value.
    EXPECT_EQ(g_bUseAI, 0);
    EXPECT_EQ(g_bShowDebugInfo, 1);
    EXPECT_EQ(config.m_bStartWindowed, 0);
    // Numbers that do not fit are skipped, not cut down: 70000 is above the 65535 a 16-bit width
    // can hold, and -1 is below 0. Only VSync is taken from this section.
    EXPECT_EQ(config.m_FullScreenMode, (DisplayModeRecord{800, 600, 1, 1, 32, 0}));
    // The width 0x10000 is 65536, one too many, so 640 stays. The height b1111 is a binary number,
    // 15, and is accepted, as no lower limit applies to it.
    EXPECT_EQ(config.m_WindowedMode, (DisplayModeRecord{640, 15, 0, 0, 32, 0}));
    // Values that are not finite are skipped before any clamp. Mouse_Sensitivity 1e999 shows the
    // difference: it overflows and leaves 0.5, while a plain 1 would be clamped to 2.15.
    EXPECT_FLOAT_EQ(config.m_fMusicVolume, 0.65f);
    EXPECT_FLOAT_EQ(config.m_fSoundVolume, 1.0f);
    EXPECT_FLOAT_EQ(config.m_fDifficulty, 0.5f);
    EXPECT_FLOAT_EQ(config.m_fMouseSensitivity, 0.5f);
    EXPECT_FLOAT_EQ(config.m_fGamma, 0.5f);
    EXPECT_EQ(config.m_strPlayerName, "Player");  // a text the file could not write back
    EXPECT_EQ(config.m_strServerAddress, "192.168.1.2");
}

TEST_F(ConfigTest, SavingWritesTheLiveValuesOfTheSetupRecord) {
    CConfig config;
    LoadInto(config);
    // Changes only the setup record, not the configuration. The new name can reach the file only
    // if Save gathers it from there; the tab and the trailing blank must survive inside the
    // quotes.
    g_GameSettings.m_strPlayerName = "Ace, of \tSpades ";
    g_GameSettings.m_strServerAddress = "";
    g_GameSettings.m_fDifficulty = 0.75f;
    g_bShowFPS = 1;
    config.m_fSoundVolume = 0.0f;  // the menus can go below the file's lowest value
    // The reload replaces the members, so the volume goes through both rules: written as 0, then
    // read back as 0.001.
    SaveAndReload(config);
    const std::string strFile = m_Dir.Read("config.ini");
    EXPECT_NE(strFile.find("Player_Name: \"Ace, of \tSpades \"\nLast_IP: \"0.0.0.0\"\n"), std::string::npos);
    EXPECT_NE(strFile.find("[Sound_Volume]\nVolume: 0\n"), std::string::npos);
    EXPECT_EQ(config.m_strPlayerName, "Ace, of \tSpades ");
    EXPECT_EQ(config.m_strServerAddress, "0.0.0.0");
    EXPECT_FLOAT_EQ(config.m_fDifficulty, 0.75f);
    EXPECT_FLOAT_EQ(config.m_fSoundVolume, 0.001f);
    EXPECT_EQ(g_bShowFPS, 1);
}

TEST_F(ConfigTest, TextsTheFileCannotHoldAreRefusedAndNeverBreakTheFile) {
    CConfig config;
    LoadInto(config);
    // Each text holds something the file format gives a meaning: a quote ends the text, a
    // semicolon starts a comment, and CR or LF ends the line. A backquote directly before n or N
    // is refused too, while the accepted text further down has a blank between them.
    for (const char* szText : {"Say \"hi\"", "semi;colon", "two\nlines", "back`Nquote", "cr\r"}) {
        EXPECT_FALSE(CConfig::IsStorableText(szText)) << szText;
        EXPECT_FALSE(config.SetPlayerName(szText)) << szText;
        EXPECT_FALSE(config.SetServerAddress(szText)) << szText;
    }
    // The length is given because a string built from the bare literal would stop at the zero byte
    // and hold only "z", which can be stored.
    EXPECT_FALSE(CConfig::IsStorableText(std::string("z\0", 2)));
    EXPECT_TRUE(CConfig::IsStorableText("`quote` n, 'tick' & [brackets]"));
    EXPECT_EQ(config.m_strPlayerName, "Player");

    // Puts a good name into the configuration itself, since that is what the save falls back on
    // when the record's text is refused.
    ASSERT_TRUE(config.SetPlayerName("Nova"));
    config.CopyToGameSettings(g_GameSettings);
    // Something wrote an unstorable name into the setup record after all:
    // the save keeps the last good one, and the sections after it survive.
    g_GameSettings.m_strPlayerName = "Evil\"; [Input]";
    // No other address was set before, so the fallback here is the default 0.0.0.0.
    g_GameSettings.m_strServerAddress = "host;name";
    // [Input] is the last section in the file. Reading this binding back shows that the quote and
    // semicolon in the name did not cut off what follows it.
    config.m_KeyBindings[GAME_ACTION_FIRE] = 0x13B;
    SaveAndReload(config);
    EXPECT_EQ(config.m_strPlayerName, "Nova");
    EXPECT_EQ(config.m_strServerAddress, "0.0.0.0");
    EXPECT_EQ(config.m_KeyBindings[GAME_ACTION_FIRE], 0x13B);
}

TEST_F(ConfigTest, BindingsWithoutANameAreWrittenAsUnset) {
    CConfig config;
    LoadInto(config);
    config.m_KeyBindings[GAME_ACTION_FIRE] = 0x0000;     // unbound
    config.m_KeyBindings[GAME_ACTION_EXTRA] = 0x0310;    // no such device
    config.m_KeyBindings[GAME_ACTION_SPECIAL] = 0x020C;  // mouse input past the wheel
    config.m_KeyBindings[GAME_ACTION_WEAPON_FIRE_1] = 0x01FF;  // scan code without a name
    config.m_KeyBindings[GAME_ACTION_WEAPON_FIRE_2] = 0x0100;  // the keyboard's own "no key"
    // This one and MENU_SHOW below do have names and must come back unchanged. Mouse buttons count
    // from 0 in the code and from 1 in the file, so 0x0207 is MOUSE_BUTTON_8.
    config.m_KeyBindings[GAME_ACTION_WEAPON_FIRE_3] = 0x0152;
    config.m_KeyBindings[GAME_ACTION_MENU_SHOW] = 0x0207;
    SaveAndReload(config);
    const std::string strFile = m_Dir.Read("config.ini");
    EXPECT_NE(strFile.find("[Input]\nFIRE: UNSET\nEXTRA: UNSET\nSPECIAL: UNSET\nWEAPON_FIRE_1: UNSET\n"
                           "WEAPON_FIRE_2: UNSET\nWEAPON_FIRE_3: KP_0\n"),
              std::string::npos);
    EXPECT_NE(strFile.find("MENU_SHOW: MOUSE_BUTTON_8\n"), std::string::npos);
    // The nameless codes do not survive the round trip: whatever they were, UNSET reads back as
    // 0x0100.
    for (GameAction action : {GAME_ACTION_FIRE, GAME_ACTION_EXTRA, GAME_ACTION_SPECIAL, GAME_ACTION_WEAPON_FIRE_1,
                              GAME_ACTION_WEAPON_FIRE_2}) {
        EXPECT_EQ(config.m_KeyBindings[action], 0x0100) << GAME_ACTION_IDS[action];
    }
    EXPECT_EQ(config.m_KeyBindings[GAME_ACTION_WEAPON_FIRE_3], 0x0152);
    EXPECT_EQ(config.m_KeyBindings[GAME_ACTION_MENU_SHOW], 0x0207);
    // Neither the changed bindings nor the reload may touch the stored defaults.
    EXPECT_EQ(config.m_DefaultKeyBindings, CConfig().m_KeyBindings);
}

TEST_F(ConfigTest, SavingAsksTheRunningDisplayAndSoundSystem) {
    CConfig config;
    LoadInto(config);
    // Stand-ins for a display that switched to a window and a sound system
    // whose volume the menus changed; put back before the globals go away.
    g_Display.m_CurrentMode = DisplayModeRecord{1280, 720, 0, 1, 32, 0};
    // These flags tell GatherLiveValues that the display and the sound system are running; with
    // them at 0 it takes the configured values. The code up to the restoring lines has no ASSERT,
    // as an early return would leave the flags set for later tests.
    g_Display.m_bReady = 1;
    g_Sound.m_bCreated = 1;
    g_Sound.m_fMasterVolume = 0.3f;
    const std::string strText = config.BuildFileText(config.GatherLiveValues());
    g_Display.m_bReady = 0;
    g_Display.m_CurrentMode = DisplayModeRecord{};
    g_Sound.m_bCreated = 0;
    g_Sound.m_fMasterVolume = 0.0f;
    // The third field of the current mode is 0, so the running window decides both the start mode
    // and the [Display_Windowed] section. The full screen section keeps its configured size.
    EXPECT_NE(strText.find("Start_Full_Screen: 0\n"), std::string::npos);
    EXPECT_NE(strText.find("[Display_Full]\nVSync: 0\nWidth: 800\nHeight: 600\n"), std::string::npos);
    EXPECT_NE(strText.find("[Display_Windowed]\nVSync: 1\nWidth: 1280\nHeight: 720\n"), std::string::npos);
    EXPECT_NE(strText.find("[Sound_Volume]\nVolume: 0.3\n"), std::string::npos);

    // Once they are down again, the configured values stand in.
    const std::string strAfter = config.BuildFileText(config.GatherLiveValues());
    // Gathering must not have copied the live values into the configuration: full screen and
    // volume 1 are still what it holds.
    EXPECT_NE(strAfter.find("Start_Full_Screen: 1\n"), std::string::npos);
    EXPECT_NE(strAfter.find("[Sound_Volume]\nVolume: 1\n"), std::string::npos);
}

TEST_F(ConfigTest, TheWindowedModeInUseIsWrittenAsTheWindowedSection) {
    CConfig config;
    LoadFrom(config, "[Startup_Mode]\nStart_Full_Screen: 0\n[Display_Windowed]\nWidth: 1024\nHeight: 768\n");
    ConfigLiveValues live = config.GatherLiveValues();
    // With no display running, the current mode is the configured start mode, here the windowed
    // one.
    EXPECT_EQ(live.m_CurrentMode, (DisplayModeRecord{1024, 768, 0, 0, 32, 0}));
    // Only the gathered copy is changed, so the new size can reach the text only through the
    // argument of BuildFileText. The cursor speed is already on the file's scale and is written as
    // it stands.
    live.m_CurrentMode.m_u16Width = 1152;
    live.m_CurrentMode.m_u16Height = 864;
    live.m_fCursorSpeed = 0.00645f;
    const std::string strText = config.BuildFileText(live);
    EXPECT_NE(strText.find("Start_Full_Screen: 0\n"), std::string::npos);
    EXPECT_NE(strText.find("[Display_Full]\nVSync: 0\nWidth: 800\nHeight: 600\n"), std::string::npos);
    EXPECT_NE(strText.find("[Display_Windowed]\nVSync: 0\nWidth: 1152\nHeight: 864\n"), std::string::npos);
    EXPECT_NE(strText.find("Mouse_Sensitivity: 0.00645\n"), std::string::npos);
}

TEST_F(ConfigTest, TheStateFlagsGuardLoadAndSave) {
    CConfig config;
    EXPECT_FALSE(config.Save());  // never loaded: no file name
    m_Dir.Write("config.ini", "[Sound_Volume]\nVolume: 0.5\n");
    LoadInto(config);
    EXPECT_TRUE(config.m_bCreated);
    EXPECT_FALSE(config.Load("config.ini"));
    // The new volume shows that the load after Release reads the disk again and does not reuse the
    // earlier 0.5.
    m_Dir.Write("config.ini", "[Sound_Volume]\nVolume: 0.25\n");
    config.Release();
    EXPECT_FALSE(config.m_bReady);
    EXPECT_FALSE(config.Save());
    LoadInto(config);
    EXPECT_FLOAT_EQ(config.m_fSoundVolume, 0.25f);

    config.Reset();
    EXPECT_FLOAT_EQ(config.m_fSoundVolume, 1.0f);
    // Reset allows a new load, and a missing file is no error for it. The failure appears only in
    // Save, which must return false and must not fall back to the config.ini loaded before.
    EXPECT_TRUE(config.Load("Missing\\config.ini"));
    EXPECT_FALSE(config.Save());  // the folder does not exist
    EXPECT_EQ(m_Dir.Read("config.ini"), "[Sound_Volume]\nVolume: 0.25\n");
}

}  // namespace
