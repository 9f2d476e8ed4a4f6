/*
 * Takes one network pilot through binding, remote and local reading, sending and release, in that
 * order, since each stage checks against what the one before left behind.
 */
#include <gtest/gtest.h>

#include "Display/Cursor.h"
#include "Input/Input.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/Ship.h"

namespace {

TEST(NetworkPilotTest, ARemotePilotFliesByWhatLastArrivedTheLocalOneByThisMachine) {
    CShip ship;
    CNetworkPilot pilot;
    EXPECT_EQ(pilot.m_u8Kind, PILOT_KIND_NETWORK);
    ASSERT_TRUE(pilot.AttachToShip(&ship));
    EXPECT_FALSE(pilot.AttachToShip(&ship)) << "bound already";
    EXPECT_EQ(pilot.GetShip(), &ship);
    EXPECT_FLOAT_EQ(pilot.GetSteerX(), 0.5f);
    pilot.m_fSentSteerX = 0.2f;
    pilot.m_u8Controls[GAME_ACTION_FIRE] = 0x11;
    EXPECT_FLOAT_EQ(pilot.GetSteerX(), 0.2f);
    EXPECT_FLOAT_EQ(pilot.GetSteerY(), 0.5f);
    EXPECT_EQ(pilot.GetControls()[GAME_ACTION_FIRE], 0x11);

    // The same getters now read this machine's input and cursor, so the stored 0x11 and 0.2 no
    // longer show.
    pilot.m_bLocal = 1;
    EXPECT_EQ(pilot.GetControls(), g_Input.m_u8Actions);
    EXPECT_FLOAT_EQ(pilot.GetSteerX(), g_Cursor.m_fX);

    pilot.m_fPendingSteerY = 0.9f;
    pilot.m_u8Changed[GAME_ACTION_EXTRA] = 1;
    EXPECT_TRUE(pilot.IsControlChanged(GAME_ACTION_EXTRA));
    EXPECT_FALSE(pilot.IsControlChanged(GAME_ACTION_COUNT));
    // Makes the pending steering the sent one, 0.9 here, and clears the change flags.
    pilot.MarkSent();
    EXPECT_FALSE(pilot.IsControlChanged(GAME_ACTION_EXTRA));
    EXPECT_FLOAT_EQ(pilot.GetSentSteerY(), 0.9f);

    // Release also drops the local flag, so the next binding starts as a remote pilot.
    EXPECT_TRUE(pilot.Release());
    EXPECT_EQ(pilot.GetShip(), nullptr);
    EXPECT_FALSE(pilot.m_bLocal);
    EXPECT_TRUE(pilot.AttachToShip(&ship)) << "free again";
}

}  // namespace
