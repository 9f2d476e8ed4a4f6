#include "Pilots/LocalPilot.h"

#include <gtest/gtest.h>

#include "Definitions/InputTables.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Input/Input.h"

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
    g_Input.m_u8Actions[0] = 0x10;   // FIRE just pressed
    g_Input.m_u8Actions[22] = 0x11;  // MENU_SHOW held
    g_Cursor.m_fX = 0.25f;
    g_Cursor.m_fY = 0.75f;
    // A hidden cursor keeps steering from where it was left.
    g_Cursor.m_bSystemCursorShown = 1;
    EXPECT_EQ(g_LocalPilot.GetControls(), g_Input.m_u8Actions);
    EXPECT_EQ(g_LocalPilot.GetControls()[0], 0x10);
    EXPECT_EQ(g_LocalPilot.GetControls()[22], 0x11);
    EXPECT_EQ(g_LocalPilot.GetSteerX(), 0.25f);
    EXPECT_EQ(g_LocalPilot.GetSteerY(), 0.75f);
    EXPECT_EQ(g_LocalPilot.GetViewMatrix(), &g_ChaseCamera.m_ViewMatrix);
}

TEST(PilotTest, LocalPilotInitsOnceAndReleaseAnswersFalse) {
    CLocalPilot pilot;
    EXPECT_TRUE(pilot.Init());
    EXPECT_TRUE(pilot.m_bCreated && pilot.m_bReady);
    EXPECT_FALSE(pilot.Init());
    EXPECT_FALSE(pilot.Release());
    EXPECT_FALSE(pilot.m_bCreated || pilot.m_bReady);
    EXPECT_TRUE(pilot.Init());
}

}  // namespace
