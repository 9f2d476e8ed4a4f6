/*
 * Checks what callers get from a pilot through the common interface, first the defaults a kind
 * leaves alone, then the local pilot's own answers. The local pilot hands out pointers into the
 * global input and camera and reads the global cursor, so its test scripts a key, a button and a
 * mouse movement and runs them through the input and then the cursor before asking. The last test
 * takes a pilot of its own through Init and Release.
 */
#include "Pilots/LocalPilot.h"

#include <gtest/gtest.h>

#include "Definitions/InputTables.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Input/Input.h"
#include "Platform/InputNull.h"

namespace {

// The least a pilot kind must say; everything else is the interface's
// default answer.
class BarePilot : public CPilot {
public:
    bool Release() override { return true; }
    bool Init() override { return true; }
    void Update() override {}
    float GetSteerX() const override { return 0.5f; }
    float GetSteerY() const override { return 0.5f; }
    const uint8_t* GetControls() const override { return nullptr; }
    const plat::Matrix* GetViewMatrix() const override { return nullptr; }
};

TEST(PilotTest, EachKindAnswersTheNetworkAndShipQuestionsWithTheDefaults) {
    BarePilot bare;
    CLocalPilot local;
    CPilot* pilots[] = {&bare, &local};
    EXPECT_EQ(bare.m_u8Kind, PILOT_KIND_BASE);
    EXPECT_EQ(local.m_u8Kind, PILOT_KIND_LOCAL);
    for (CPilot* pilot : pilots) {
        for (uint32_t action = 0; action < GAME_ACTION_COUNT; ++action) {
            EXPECT_FALSE(pilot->IsActionHeld(action));
            EXPECT_FALSE(pilot->IsControlChanged(action));
        }
        EXPECT_EQ(pilot->GetSentSteerX(), 0.0f);
        EXPECT_EQ(pilot->GetSentSteerY(), 0.0f);
        EXPECT_EQ(pilot->GetPendingSteerX(), 0.0f);
        EXPECT_EQ(pilot->GetPendingSteerY(), 0.0f);
        EXPECT_EQ(pilot->GetShip(), nullptr);
    }
}

TEST(PilotTest, LocalPilotHandsOverTheInputBytesTheCursorAndTheGameCamera) {
    // The scripted devices: tests have no SDL window.
    ASSERT_TRUE(g_Input.Create());
    auto* script = dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface());
    ASSERT_NE(script, nullptr);
    constexpr uint8_t KEY_SPACE = 57;
    // The upper part of a binding picks the device and the low byte the key or button: 0x100 is
    // the keyboard, 0x200 the mouse.
    g_Input.m_KeyBindings[GAME_ACTION_FIRE] = static_cast<KeyBinding>(0x100 | KEY_SPACE);
    g_Input.m_KeyBindings[GAME_ACTION_MENU_SHOW] = static_cast<KeyBinding>(0x200 | 0);  // left button
    ASSERT_TRUE(g_Cursor.Create(CURSOR_MODE_TOP_LEFT, nullptr));
    g_Cursor.m_fSpeed = 0.01f;

    script->SetKey(KEY_SPACE, true);
    script->SetButton(0, true);
    script->MoveMouse(-25, 10);
    ASSERT_TRUE(g_Input.Update());
    g_Cursor.Update();
    ASSERT_TRUE(g_Input.Update());  // held over a second frame, no movement
    g_Cursor.Update();

    EXPECT_EQ(g_LocalPilot.GetControls(), g_Input.m_u8Actions);
    EXPECT_EQ(g_LocalPilot.GetControls()[GAME_ACTION_FIRE], 0x11);
    EXPECT_EQ(g_LocalPilot.GetControls()[GAME_ACTION_MENU_SHOW], 0x11);
    EXPECT_EQ(g_LocalPilot.GetControls()[GAME_ACTION_EXTRA], 0x00);
    // From the centre at 0.5, a move of -25 at speed 0.01 gives 0.5 - 0.25 = 0.25, and 10 gives
    // 0.5 + 0.1 = 0.6; the second frame adds nothing.
    EXPECT_FLOAT_EQ(g_LocalPilot.GetSteerX(), 0.25f);
    EXPECT_FLOAT_EQ(g_LocalPilot.GetSteerY(), 0.6f);
    // A hidden cursor keeps steering from where it was left.
    g_Cursor.HideSystemCursor();
    EXPECT_FLOAT_EQ(g_LocalPilot.GetSteerX(), 0.25f);
    EXPECT_EQ(g_LocalPilot.GetViewMatrix(), &g_ChaseCamera.m_ViewMatrix);

    // The input and cursor are globals that outlive this test.
    g_Cursor.Release();
    g_Input.Release();
    g_Input.Reset();
}

TEST(PilotTest, LocalPilotInitsOnceAndReleaseAnswersFalse) {
    CLocalPilot pilot;
    EXPECT_TRUE(pilot.Init());
    EXPECT_TRUE(pilot.m_bCreated && pilot.m_bReady);
    EXPECT_FALSE(pilot.Init());
    // False does not mean that nothing happened: both flags are cleared, which lets the next Init
    // succeed.
    EXPECT_FALSE(pilot.Release());
    EXPECT_FALSE(pilot.m_bCreated || pilot.m_bReady);
    EXPECT_TRUE(pilot.Init());
}

}  // namespace
