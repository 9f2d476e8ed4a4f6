#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "Definitions/InputTables.h"
#include "Input/Input.h"
#include "Platform/InputNull.h"
#include "Platform/ScanCodes.h"
#include "Support/TempDir.h"

namespace {

constexpr uint8_t KEY_A = 30;
constexpr uint8_t KEY_SPACE = 57;
constexpr KeyBinding Key(uint8_t code) { return static_cast<KeyBinding>(0x100 | code); }
constexpr KeyBinding Mouse(uint8_t code) { return static_cast<KeyBinding>(0x200 | code); }

// g_Input on the scripted devices (tests have no SDL window).
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_Input.Create());
        m_pScript = dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface());
        ASSERT_NE(m_pScript, nullptr);
    }
    void TearDown() override {
        g_Input.Release();
        g_Input.Reset();
    }
    // Runs updates with the key down for the first `downFor` of them.
    std::vector<uint8_t> KeyHistoryOver(int updates, int downFor, uint8_t code) {
        std::vector<uint8_t> seen;
        for (int i = 0; i < updates; ++i) {
            m_pScript->SetKey(code, i < downFor);
            EXPECT_TRUE(g_Input.Update());
            seen.push_back(g_Input.m_Keyboard.m_u8KeyHistory[code]);
        }
        return seen;
    }
    plat::NullInputSystem* m_pScript = nullptr;
};

TEST_F(InputTest, HistoryBytesOfHeldAndTappedKeys) {
    struct Case {
        const char* what;
        int updates;
        int downFor;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"held over three updates, then released", 4, 3, {0x10, 0x11, 0x11, 0x00}},
        {"tapped for one update", 3, 1, {0x10, 0x00, 0x00}},
        {"never pressed", 2, 0, {0x00, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyHistoryOver(c.updates, c.downFor, KEY_A), c.expected) << c.what;
    }
}

// Presses between two updates, as the window's events bring them on a slow
// frame: each reads as just pressed at the next update, however short, and
// the keyboard logs every one in order with the Shift it was made with.
TEST_F(InputTest, PressesBetweenUpdatesCountEvenWhenLetGoBeforeTheUpdate) {
    constexpr uint8_t KEY_B = 0x30;
    constexpr uint8_t KEY_SHIFT = 0x2A;
    ASSERT_TRUE(g_Input.Update());
    const uint32_t u32Before = g_Input.m_Keyboard.m_u32PressCount;
    m_pScript->SetKey(KEY_A, true);
    m_pScript->SetKey(KEY_A, false);
    m_pScript->SetKey(KEY_SHIFT, true);
    m_pScript->SetKey(KEY_B, true);
    m_pScript->SetKey(KEY_B, false);
    m_pScript->SetKey(KEY_SHIFT, false);
    m_pScript->SetKey(KEY_A, true);
    m_pScript->SetKey(KEY_A, false);
    m_pScript->SetButton(0, true);
    m_pScript->SetButton(0, false);
    m_pScript->SetButton(0, true);
    m_pScript->SetButton(0, false);
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_Keyboard.m_u8KeyHistory[KEY_A], 0x10) << "a tap shorter than the frame reads as just pressed";
    EXPECT_EQ(g_Input.m_Keyboard.m_u8KeyHistory[KEY_B], 0x10);
    EXPECT_EQ(g_Input.m_Mouse.m_u8History[0], 0x10) << "a click shorter than the frame reads as just pressed";
    EXPECT_EQ(g_Input.m_Mouse.m_u8Presses[0], 2) << "two clicks within one frame";
    ASSERT_EQ(g_Input.m_Keyboard.m_u32PressCount - u32Before, 4u);
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {{KEY_A, 0}, {KEY_SHIFT, 1}, {KEY_B, 1}, {KEY_A, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        const KeyPress& press = g_Input.m_Keyboard.Press(u32Before + i);
        EXPECT_EQ(std::make_pair(press.u8Code, press.bShift), expected[i]) << "press " << i << " in the order made";
    }
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_Keyboard.m_u8KeyHistory[KEY_A], 0x00);
    EXPECT_EQ(g_Input.m_Mouse.m_u8History[0], 0x00);
    EXPECT_EQ(g_Input.m_Mouse.m_u8Presses[0], 0);

    // Held, let go and pressed again within one frame: a fresh press.
    m_pScript->SetKey(KEY_A, true);
    ASSERT_TRUE(g_Input.Update());
    ASSERT_TRUE(g_Input.Update());
    ASSERT_EQ(g_Input.m_Keyboard.m_u8KeyHistory[KEY_A], 0x11);
    m_pScript->SetKey(KEY_A, false);
    m_pScript->SetKey(KEY_A, true);
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_Keyboard.m_u8KeyHistory[KEY_A], 0x10) << "pressed again within the frame";
}

// A key the window took for a chord (Alt+S) is nobody else's, however short
// its press; what came while the window was in the background is dropped.
TEST_F(InputTest, ChordKeysAndPressesMadeAwayDoNotCount) {
    constexpr uint8_t KEY_S = 0x1F;
    ASSERT_TRUE(g_Input.Update());
    const uint32_t u32Before = g_Input.m_Keyboard.m_u32PressCount;
    m_pScript->SetKey(KEY_S, true);
    m_pScript->SetKey(KEY_S, false);
    g_Input.m_Keyboard.HoldBackUntilReleased(KEY_S);
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_Keyboard.m_u8KeyHistory[KEY_S], 0x00);
    EXPECT_EQ(g_Input.m_Keyboard.m_u32PressCount, u32Before);

    m_pScript->SetKey(KEY_A, true);
    m_pScript->SetKey(KEY_A, false);
    m_pScript->SetFocused(false);
    EXPECT_FALSE(g_Input.Update());
    m_pScript->SetKey(KEY_A, true);
    m_pScript->SetKey(KEY_A, false);
    m_pScript->SetFocused(true);
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_Keyboard.m_u8KeyHistory[KEY_A], 0x00) << "pressed before and while the window was away";
    EXPECT_EQ(g_Input.m_Keyboard.m_u32PressCount, u32Before);
}

TEST_F(InputTest, WheelAndButtonHistory) {
    std::vector<uint8_t> up, down, button;
    for (int i = 0; i < 3; ++i) {
        m_pScript->MoveMouse(0, 0, i < 2 ? plat::kWheelNotch : 0);
        m_pScript->SetButton(2, i == 1);
        ASSERT_TRUE(g_Input.Update());
        up.push_back(g_Input.m_Mouse.m_u8History[MOUSE_WHEEL_UP]);
        down.push_back(g_Input.m_Mouse.m_u8History[MOUSE_WHEEL_DOWN]);
        button.push_back(g_Input.m_Mouse.m_u8History[2]);
    }
    EXPECT_EQ(up, (std::vector<uint8_t>{0x10, 0x11, 0x00}));
    EXPECT_EQ(down, (std::vector<uint8_t>{0x00, 0x00, 0x00}));
    EXPECT_EQ(button, (std::vector<uint8_t>{0x00, 0x10, 0x00}));

    m_pScript->MoveMouse(7, -3, -plat::kWheelNotch);
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_Mouse.m_s32MoveX, 7);
    EXPECT_EQ(g_Input.m_Mouse.m_s32MoveY, -3);
    EXPECT_EQ(g_Input.m_Mouse.m_u8History[MOUSE_WHEEL_DOWN], 0x10);
}

TEST_F(InputTest, ActionsFollowKeyboardAndMouseBindingsAndUnboundActionsKeepTheirByte) {
    g_Input.m_KeyBindings[GAME_ACTION_FIRE] = Mouse(0);
    g_Input.m_KeyBindings[GAME_ACTION_SPECIAL] = Key(KEY_SPACE);
    g_Input.m_KeyBindings[GAME_ACTION_WEAPON_FIRE_BOMB] = Mouse(MOUSE_WHEEL_DOWN);
    g_Input.m_KeyBindings[GAME_ACTION_EXTRA] = 0x0000;         // unbound
    g_Input.m_KeyBindings[GAME_ACTION_TARGET_NEXT] = 0x0314;   // unknown device
    g_Input.m_KeyBindings[GAME_ACTION_TARGET_PREV] = Mouse(10); // no such mouse input
    g_Input.m_u8Actions[GAME_ACTION_EXTRA] = 0x11;
    g_Input.m_u8Actions[GAME_ACTION_TARGET_NEXT] = 0x10;
    g_Input.m_u8Actions[GAME_ACTION_TARGET_PREV] = 0x11;

    m_pScript->SetButton(0, true);
    m_pScript->SetKey(KEY_SPACE, true);
    m_pScript->MoveMouse(0, 0, -plat::kWheelNotch);
    ASSERT_TRUE(g_Input.Update());
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_FIRE], 0x11);
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_SPECIAL], 0x11);
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_WEAPON_FIRE_BOMB], 0x00);  // turned once, one update ago
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_EXTRA], 0x11);
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_TARGET_NEXT], 0x10);
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_TARGET_PREV], 0x11);
}

TEST_F(InputTest, WaitFlagHoldsEveryActionUntilABoundActionIsPressedAfresh) {
    g_Input.m_KeyBindings[GAME_ACTION_FIRE] = Key(KEY_SPACE);
    g_Input.m_KeyBindings[GAME_ACTION_EXTRA] = Key(KEY_A);
    m_pScript->SetKey(KEY_SPACE, true);
    ASSERT_TRUE(g_Input.Update());
    g_Input.m_bWaitForNewPress = 1;  // fire held since before the screen change
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(g_Input.Update());
        EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_FIRE], 0x00);
        EXPECT_EQ(g_Input.m_bWaitForNewPress, 1);
    }
    // An unbound key does not end the wait.
    m_pScript->SetKey(16, true);
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_bWaitForNewPress, 1);

    m_pScript->SetKey(KEY_A, true);
    ASSERT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_bWaitForNewPress, 0);
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_EXTRA], 0x10);
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_FIRE], 0x11);
}

TEST_F(InputTest, FirstPressedPrefersTheKeyboardAndTheLowestCode) {
    EXPECT_EQ(g_Input.GetFirstPressed(true), 0);
    m_pScript->SetKey(KEY_SPACE, true);
    m_pScript->SetKey(KEY_A, true);
    m_pScript->SetButton(0, true);
    EXPECT_EQ(g_Input.GetFirstPressed(true), 0x11E);
    // Held now: neither counts again.
    EXPECT_EQ(g_Input.GetFirstPressed(true), 0);
    m_pScript->SetButton(0, false);
    ASSERT_TRUE(g_Input.Update());
    m_pScript->SetButton(0, true);
    EXPECT_EQ(g_Input.GetFirstPressed(true), 0x200);
    EXPECT_EQ(g_Input.GetFirstPressed(false), 0x200);  // no poll: the same bytes
}

TEST_F(InputTest, LostDevicesKeepEveryByteAndRecoverWhenBackInFront) {
    TempDir dir;
    ASSERT_TRUE(g_Log.Open((dir.Path() / "log.txt").string()));
    g_Input.m_KeyBindings[GAME_ACTION_FIRE] = Key(KEY_A);
    m_pScript->SetKey(KEY_A, true);
    m_pScript->SetButton(1, true);
    ASSERT_TRUE(g_Input.Update());
    m_pScript->MoveMouse(5, 5);
    ASSERT_TRUE(g_Input.Update());

    m_pScript->SetFocused(false);
    m_pScript->SetKey(KEY_A, false);
    m_pScript->SetButton(1, false);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(g_Input.Update());
        EXPECT_EQ(g_Input.GetFirstPressed(true), 0);
        EXPECT_FALSE(g_Input.m_Mouse.Update());
    }
    EXPECT_EQ(g_Input.m_Keyboard.m_u8KeyHistory[KEY_A], 0x11);
    EXPECT_EQ(g_Input.m_Mouse.m_u8History[1], 0x11);
    EXPECT_EQ(g_Input.m_Mouse.m_s32MoveX, 5);
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_FIRE], 0x11);

    m_pScript->SetFocused(true);
    EXPECT_TRUE(g_Input.Update());
    EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_FIRE], 0x00);
    EXPECT_EQ(g_Input.m_Mouse.m_u8History[1], 0x00);
    m_pScript->SetFocused(false);
    EXPECT_FALSE(g_Input.m_Mouse.Update());
    EXPECT_FALSE(g_Input.m_Mouse.Update());

    // The keyboard's failed re-acquire is silent; the mouse's is logged
    // once for each time in the background.
    g_Log.Close();
    const std::string log = dir.Read("log.txt");
    size_t count = 0;
    for (size_t at = log.find("m_pDID->Acquire( )"); at != std::string::npos;
         at = log.find("m_pDID->Acquire( )", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 2u) << log;
    EXPECT_EQ(log.find("GetDeviceState"), std::string::npos) << log;
    g_Log.Release();
}

TEST(InputKeyMapTest, EveryNamedKeyCanBeReportedBySdl) {
    std::set<int> reported;
    for (int sdl = 0; sdl < 512; ++sdl) {
        reported.insert(plat::KeyCodeOfSdlScancode(sdl));
    }
    for (const auto& row : KEY_NAMES) {
        if (row.value != 0) {
            EXPECT_TRUE(reported.count(row.value)) << row.name;
        }
    }
}

}  // namespace

namespace {

// The level's steps read the actions on their own rhythm: frames between
// them (a fast display) and steps within one frame (a slow one) must not
// lose a press or make one press act twice.
TEST_F(InputTest, StepsSeeEveryPressOnceAndAHeldKeyAsHeld) {
    g_Input.m_KeyBindings[GAME_ACTION_SPECIAL] = Key(KEY_SPACE);
    g_Input.SyncStepActions();
    struct Frame {
        bool bDown;
        int steps;                     // the level steps this frame runs
        std::vector<uint8_t> seen;     // the byte each step reads
    };
    const Frame frames[] = {
        {true, 0, {}}, {false, 0, {}}, {false, 1, {0x10}},  // tapped between two steps: fresh once
        {false, 1, {0x00}},
        {true, 2, {0x10, 0x11}},  // pressed in a frame of two steps: fresh, then held
        {true, 0, {}}, {true, 1, {0x11}},                   // still down: held
        {false, 0, {}}, {true, 1, {0x10}},                  // let go and pressed again: fresh
    };
    int frame = 0;
    for (const Frame& f : frames) {
        m_pScript->SetKey(KEY_SPACE, f.bDown);
        ASSERT_TRUE(g_Input.Update());
        const uint8_t u8FrameByte = g_Input.m_u8Actions[GAME_ACTION_SPECIAL];
        for (int s = 0; s < f.steps; ++s) {
            g_Input.BeginStepActions();
            EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_SPECIAL], f.seen[static_cast<size_t>(s)])
                << "frame " << frame << ", step " << s;
            g_Input.EndStepActions();
        }
        EXPECT_EQ(g_Input.m_u8Actions[GAME_ACTION_SPECIAL], u8FrameByte) << "the frame's own byte, frame " << frame;
        ++frame;
    }
}

}  // namespace
