/*
 * Runs menu actions directly through DoAction and checks the global state they change, such as the
 * game settings, cursor speed, pending display mode and level state. An action has two operands, a
 * 32-bit number and a text, and each action reads them in its own way. The fixture first starts
 * the headless game on a tiny menu file, because the actions work on the live globals. The checks
 * read those globals straight after the call, and several depend on what an earlier action in the
 * same test left behind.
 */
#include <cstring>
#include <functional>

#include "Application/GameSetup.h"
#include "Core/Config.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "MenuFixture.h"
#include "MenuSystem/InvisibleObjects.h"
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"

namespace {

// Copies the bit pattern instead of converting the value, because float operands travel in the
// same 32-bit field as integers: 0.75f becomes 0x3F400000, where a cast would give 0.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

class MenuActionsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Two empty menus are enough: the intro leads to a, and b gives the menu changes somewhere
        // to go. A fatal error here ends the test before its body runs.
        ASSERT_EQ(StartWith("menu a\nmenu b\nspecial_menu intro a\n"), kNoFatalError);
    }
    // A plain object with this action and operands, run as a click.
    static void Run(int32_t s32Action, uint32_t u32Data, const std::string& strData, bool bSettingsOnly = false) {
        CMenuObject object;
        object.m_s32Action = s32Action;
        object.m_u32Data = u32Data;
        object.m_strData = strData;
        object.DoAction(bSettingsOnly);
    }
};

// The rows share one game and their order matters. Opponent 0 must leave the Wasp stored earlier
// in entry 0, and opponent 9 the Moth in entry 7. The two menu rows carry 1 to switch at once,
// since a running fade would drop the actions after them.
TEST_F(MenuActionsTest, EachActionAndWhatItChanges) {
    struct Case {
        const char* what;
        int32_t action;
        uint32_t data;
        const char* text;
        std::function<bool()> changed;
    };
    GameSettings& s = g_GameSettings;
    // Picking opponent 8 writes entry 7, while skill and team slots count from 0. Skill 0x4002 is
    // slot 2 in the low byte with 0x40 above it; a resolution is height in the high half, width in
    // the low. Bits per pixel keep the low byte, so 0x120 gives 0x20. Number texts stop at the
    // first stray character ("12x" is 12); minutes are multiplied by 60000 and seconds by 1000,
    // held at the 32-bit limits. Mouse speed is the factor times 0.003, kept within 0.00075 and
    // 0.00645.
    const Case cases[] = {
        {"change menu at once", BUTTON_ACTION_CHANGE_MENU, 1, "b", [] { return Current() == "b"; }},
        {"go back at once", BUTTON_ACTION_GO_BACK, 1, "", [] { return Current() == "a"; }},
        {"notification", BUTTON_ACTION_SET_NOTIFICATION, 4, "", [] { return g_MenuSystem.m_Notification == 4; }},
        {"player ship", BUTTON_ACTION_PICK_PLAYER, 0, "Hornet", [&] { return s.m_strPlayerShip == "Hornet"; }},
        {"opponent 1 takes entry 0", BUTTON_ACTION_PICK_AI_PLAYER, 1, "Wasp", [&] { return s.m_strOpponentShips[0] == "Wasp"; }},
        {"opponent 8", BUTTON_ACTION_PICK_AI_PLAYER, 8, "Moth", [&] { return s.m_strOpponentShips[7] == "Moth"; }},
        {"opponent 0 is no slot", BUTTON_ACTION_PICK_AI_PLAYER, 0, "X", [&] { return s.m_strOpponentShips[0] == "Wasp"; }},
        {"opponent 9 is no slot", BUTTON_ACTION_PICK_AI_PLAYER, 9, "X", [&] { return s.m_strOpponentShips[7] == "Moth"; }},
        {"level", BUTTON_ACTION_PICK_LEVEL, 0, "Arena", [&] { return s.m_strLevel == "Arena"; }},
        {"difficulty as a float", BUTTON_ACTION_SET_DIFFICULTY, FloatBits(0.75f), "", [&] { return s.m_fDifficulty == 0.75f; }},
        {"5 minutes", BUTTON_ACTION_SET_GAME_LENGTH, 0, " 5", [&] { return s.m_s32RoundLength == 300000; }},
        {"minutes past 32 bits saturate", BUTTON_ACTION_SET_GAME_LENGTH, 0, "99999999999",
         [&] { return s.m_s32RoundLength == INT32_MAX; }},
        {"game mode", BUTTON_ACTION_SET_GAME_MODE, 2, "", [&] { return s.m_s32GameMode == 2; }},
        {"kills", BUTTON_ACTION_SET_NUM_KILLS, 0, "12x", [&] { return s.m_s32KillLimit == 12; }},
        {"respawns", BUTTON_ACTION_SET_NUM_RESPAWNS, 0, "-3", [&] { return s.m_s32RespawnLimit == -3; }},
        {"respawn seconds", BUTTON_ACTION_SET_RESPAWN_TIME, 0, "4", [&] { return s.m_s32RespawnTime == 4000; }},
        {"negative seconds saturate", BUTTON_ACTION_SET_RESPAWN_TIME, 0, "-9999999",
         [&] { return s.m_s32RespawnTime == INT32_MIN; }},
        {"computer pilots", BUTTON_ACTION_SET_AI_PLAYERS, 0, "3", [&] { return s.m_s32NumAIPlayers == 3; }},
        {"skill of opponent 2", BUTTON_ACTION_SET_AI_RANK, 0x4002, "", [&] { return s.m_s32AISkill[2] == 0x40; }},
        {"skill of opponent 8 is no slot", BUTTON_ACTION_SET_AI_RANK, 0x5008, "",
         [&] { return s.m_s32AISkill[0] == 0 && s.m_s32AISkill[7] == 0; }},
        {"BLUE team", BUTTON_ACTION_SET_TEAM, 3, "BLUE", [&] { return s.m_u8Team[3] == 1; }},
        {"blue is not BLUE", BUTTON_ACTION_SET_TEAM, 3, "blue", [&] { return s.m_u8Team[3] == 0; }},
        {"team 8 is no slot", BUTTON_ACTION_SET_TEAM, 8, "BLUE", [&] { return s.m_u8Team[7] == 0; }},
        {"server address", BUTTON_ACTION_SET_SERVER_IP, 0, "10.1.2.3", [&] { return s.m_strServerAddress == "10.1.2.3"; }},
        {"an address config.ini cannot hold", BUTTON_ACTION_SET_SERVER_IP, 0, "1\"2",
         [&] { return s.m_strServerAddress == "10.1.2.3"; }},
        {"mouse speed", BUTTON_ACTION_SET_MOUSE_SENSITIVITY, FloatBits(1.0f), "", [] { return g_Cursor.m_fSpeed == 0.003f; }},
        {"mouse speed clamped high", BUTTON_ACTION_SET_MOUSE_SENSITIVITY, FloatBits(50.0f), "",
         [] { return g_Cursor.m_fSpeed == 0.00645f; }},
        {"mouse speed clamped low", BUTTON_ACTION_SET_MOUSE_SENSITIVITY, 0, "", [] { return g_Cursor.m_fSpeed == 0.00075f; }},
        {"resolution halves", BUTTON_ACTION_SET_DISP_RESOLUTION, (480u << 16) | 640u, "",
         [] { return g_PendingDisplayMode.m_u16Width == 640 && g_PendingDisplayMode.m_u16Height == 480; }},
        {"bits", BUTTON_ACTION_SET_DISP_BBP, 0x120, "", [] { return g_PendingDisplayMode.m_u8BitsPerPixel == 0x20; }},
        {"vsync", BUTTON_ACTION_SET_DISP_VSYNC, 5, "", [] { return g_PendingDisplayMode.m_bVSync == 1; }},
        {"full screen", BUTTON_ACTION_SET_DISP_FULL, 0, "", [] { return g_PendingDisplayMode.m_bFullScreen == 0; }},
        {"music volume", BUTTON_ACTION_SET_MUSIC_VOLUME, FloatBits(0.25f), "",
         [] { return g_Music.m_fVolume == 0.25f; }},
        {"effects volume", BUTTON_ACTION_SET_SFX_VOLUME, FloatBits(0.5f), "", [] { return g_Sound.m_fMasterVolume == 0.5f; }},
        {"set key off a key text", BUTTON_ACTION_SET_KEY, 0x01020000, "",
         [] { return g_Config.m_KeyBindings == g_Config.m_DefaultKeyBindings; }},
        {"quit", BUTTON_ACTION_QUIT_GAME, 0, "", [this] {
             // Quitting shows as a Quit event in the window's queue. Events ahead of it are
             // discarded, and a queue that empties without one fails the row.
             plat::WindowEvent event;
             while (Window().PollEvent(event))
                 if (event.type == plat::WindowEventType::Quit) return true;
             return false;
         }},
    };
    // Each check runs before a later row can overwrite the same field.
    for (const Case& c : cases) {
        Run(c.action, c.data, c.text);
        EXPECT_TRUE(c.changed()) << c.what;
    }
}

// The gathered speed is the scaled one, 2.0 * 0.003 = 0.006, not the factor the menu passed in.
TEST_F(MenuActionsTest, ASaveWritesTheVolumeAndMouseSpeedTheMenusSet) {
    Run(BUTTON_ACTION_SET_MUSIC_VOLUME, FloatBits(0.25f), "");
    Run(BUTTON_ACTION_SET_MOUSE_SENSITIVITY, FloatBits(2.0f), "");
    const ConfigLiveValues live = g_Config.GatherLiveValues();
    EXPECT_EQ(live.m_fMusicVolume, 0.25f);
    EXPECT_EQ(live.m_fCursorSpeed, 0.006f);
}

// The notification number is the probe for both gates: it starts at 0, so a value still at 0 shows
// that the action was dropped.
TEST_F(MenuActionsTest, Gates) {
    // Settings only: the actions below 16 are dropped.
    Run(BUTTON_ACTION_SET_NOTIFICATION, 3, "", true);
    EXPECT_EQ(g_MenuSystem.m_Notification, 0);
    Run(BUTTON_ACTION_PICK_LEVEL, 0, "L", true);
    EXPECT_EQ(g_GameSettings.m_strLevel, "L");
    // While the fade runs only ACTIVATE, timers and set-settings act.
    g_MenuSystem.ChangeMenu(Menu("b"), false);
    // Passing false to ChangeMenu starts a fade instead of switching at once. Without a running
    // fade the checks below would prove nothing.
    ASSERT_TRUE(g_MenuSystem.IsFading());
    Run(BUTTON_ACTION_SET_NOTIFICATION, 3, "");
    EXPECT_EQ(g_MenuSystem.m_Notification, 0);
    CMenuObject button;
    button.m_s32Action = BUTTON_ACTION_ACTIVATE;
    button.DoAction(false);
    EXPECT_TRUE(button.IsActivated());
    // The object's type opens the gate here, not its action: the same SET_NOTIFICATION from a
    // plain object was dropped just above.
    CSetSetting setting;
    setting.m_s32Action = BUTTON_ACTION_SET_NOTIFICATION;
    setting.m_u32Data = 5;
    setting.DoAction(false);
    EXPECT_EQ(g_MenuSystem.m_Notification, 5);
}

TEST_F(MenuActionsTest, APlayerNameIsSavedOnceWhenItChanges) {
    const std::filesystem::path config = m_Dir.Path() / "config.ini";
    // With the file deleted, its existence afterwards shows whether the action saved.
    std::filesystem::remove(config);
    Run(BUTTON_ACTION_SET_PLAYER_NAME, 0, g_GameSettings.m_strPlayerName);
    EXPECT_FALSE(std::filesystem::exists(config)) << "the same name saves nothing";
    Run(BUTTON_ACTION_SET_PLAYER_NAME, 0, "Ace");
    EXPECT_NE(m_Dir.Read("config.ini").find("\"Ace\""), std::string::npos);
    EXPECT_EQ(g_Config.m_strPlayerName, "Ace") << "read back";
    // With Ace stored, neither the same name nor one holding a double quote may write the file
    // again. The quoted name is refused, so Ace stays.
    std::filesystem::remove(config);
    Run(BUTTON_ACTION_SET_PLAYER_NAME, 0, "Ace");
    Run(BUTTON_ACTION_SET_PLAYER_NAME, 0, "A\"ce");
    EXPECT_FALSE(std::filesystem::exists(config));
    EXPECT_EQ(g_GameSettings.m_strPlayerName, "Ace");
}

// Built on the plain fixture because it needs its own menu file. Entering the display menu fills
// the pending mode, and the apply object then hands that mode to the display and saves it.
TEST_F(MenuTest, ApplyDisplayModeAppliesWhatEnteringTheMenuWrote) {
    ASSERT_EQ(StartWith("menu a\nmenu display\n"
                        " Click_Through res\n key WGROUP_SELECT_2\n action SET_DISP_RESOLUTION\n u16_data 0 1024 u16_data 1 768\n"
                        " Click_Through bits\n key WGROUP_SELECT_2\n action SET_DISP_BBP\n data 32\n"
                        " Click_Through full\n key WGROUP_SELECT_2\n action SET_DISP_FULL\n data 1\n"
                        " Click_Through apply\n key WGROUP_SELECT_1\n action APPLY_DISPLAY_MODE\n"
                        "special_menu intro a\n"),
              kNoFatalError);
    // Cleared so that the 1024 below can come only from entering the menu.
    g_PendingDisplayMode = DisplayModeRecord{};
    g_MenuSystem.ChangeMenu(Menu("display"), true);
    EXPECT_EQ(g_PendingDisplayMode.m_u16Width, 1024);
    Object<CClickThrough>("apply")->DoAction(false);
    EXPECT_EQ(g_Display.GetDisplayMode().m_u16Width, 1024);
    EXPECT_NE(m_Dir.Read("config.ini").find("1024"), std::string::npos);
}

// A pending record of zeros asks for nothing, and a full-screen size the adapter lacks is refused.
// In both cases the mode in use before must survive.
TEST_F(MenuActionsTest, ADisplayModeOfNothingOrOneRefusedChangesNothing) {
    const DisplayModeRecord before = g_Display.GetDisplayMode();
    g_PendingDisplayMode = DisplayModeRecord{};
    Run(BUTTON_ACTION_APPLY_DISPLAY_MODE, 0, "");
    EXPECT_EQ(g_Display.GetDisplayMode().m_u16Width, before.m_u16Width);
    // No such full-screen mode on the adapter.
    g_PendingDisplayMode = DisplayModeRecord{1234, 555, 1, 0, 32, 0};
    Run(BUTTON_ACTION_APPLY_DISPLAY_MODE, 0, "");
    EXPECT_EQ(g_Display.GetDisplayMode().m_u16Width, before.m_u16Width);
    EXPECT_EQ(g_Display.GetDisplayMode().m_bFullScreen, before.m_bFullScreen);
    g_Log.Release();
    EXPECT_NE(m_Dir.Read("log.txt").find("asked for no mode"), std::string::npos);
}

// A stand-in level for the input hand-over.
struct FakeLevel {
    // Static members, so the seam lambdas below can reach them without captures. In the state
    // values used here, 2 is a held level and 0 a running one.
    static inline bool bReady = false;
    static inline uint32_t u32State = 0;
    static inline uint32_t u32Saved = 0;
};

// Both operand bytes are 0 for the menu, 1 for the game, or 2 to swap back to the mode before.
// Written as state/saved from 0/0, 0x0000 gives 2/0 and 0x0101 gives 0/2; 0x0202 then moves the
// state to 2, and a second one returns it to 0.
TEST_F(MenuActionsTest, ToggleGameInputHandsTheInputOver) {
    // These replace global seams, which the fixture's TearDown sets back to the defaults.
    g_MenuSeams.GetLevelState = [](uint32_t& s, uint32_t& saved) {
        s = FakeLevel::u32State;
        saved = FakeLevel::u32Saved;
        return FakeLevel::bReady;
    };
    g_MenuSeams.SetLevelState = [](uint32_t s, uint32_t saved) {
        FakeLevel::u32State = s;
        FakeLevel::u32Saved = saved;
    };
    static bool s_bFocusShown = false;
    g_MenuSeams.SetFocusInfoVisible = [](bool b) { s_bFocusShown = b; };
    FakeLevel::bReady = true;
    g_GameSettings.m_s32GameMode = 2;

    Run(BUTTON_ACTION_TOGGLE_GAME_INPUT, 0x0000, "");  // menu input, menu cursor
    EXPECT_EQ(FakeLevel::u32State, 2u);
    EXPECT_EQ(FakeLevel::u32Saved, 0u);
    EXPECT_TRUE(g_ChaseCamera.m_bFixedSteering);
    EXPECT_FALSE(s_bFocusShown);
    Run(BUTTON_ACTION_TOGGLE_GAME_INPUT, 0x0101, "");  // game input, play cursor
    EXPECT_EQ(FakeLevel::u32State, 0u);
    EXPECT_EQ(FakeLevel::u32Saved, 2u);
    EXPECT_FALSE(g_ChaseCamera.m_bFixedSteering);
    EXPECT_TRUE(s_bFocusShown);
    Run(BUTTON_ACTION_TOGGLE_GAME_INPUT, 0x0202, "");  // back to the mode before: held
    EXPECT_EQ(FakeLevel::u32State, 2u);
    Run(BUTTON_ACTION_TOGGLE_GAME_INPUT, 0x0202, "");  // and back to running
    EXPECT_EQ(FakeLevel::u32State, 0u);

    // The same 0x0000 that held the level in mode 2 must leave it running in these modes, with
    // steering not fixed.
    for (int32_t s32Mode : {5, 6, 8, 9}) {
        g_GameSettings.m_s32GameMode = s32Mode;
        Run(BUTTON_ACTION_TOGGLE_GAME_INPUT, 0x0000, "");
        EXPECT_EQ(FakeLevel::u32State, 0u) << "network mode " << s32Mode;
        EXPECT_FALSE(g_ChaseCamera.m_bFixedSteering) << "network mode " << s32Mode;
    }
    g_GameSettings.m_s32GameMode = 2;
    // Without a ready level the toggle must not touch the camera, so steering keeps the false the
    // loop left.
    FakeLevel::bReady = false;
    Run(BUTTON_ACTION_TOGGLE_GAME_INPUT, 0x0202, "");  // mode 2 with no level: nothing
    EXPECT_FALSE(g_ChaseCamera.m_bFixedSteering);
}

}  // namespace
