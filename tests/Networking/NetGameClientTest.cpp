#include <cmath>
#include <memory>

#include "Core/Timer.h"
#include "Networking/NetAbilityFollow.h"
#include "Networking/NetGameFixture.h"
#include "Ships/Extras.h"
#include "Ships/Specials.h"

namespace {

// The settings of a free-for-all host on "Arena01", its clock at 61.5 s.
Bytes Settings(const std::string& strLevel = "Arena01", uint8_t u8Mode = 5) {
    return Cat({{8, 0, 0, 0}, F(61.5f), U32(60000), U32(300000), U32(3000),
                {0x10, 0, u8Mode, 10, 2, static_cast<uint8_t>(strLevel.size() + 1), 0, 0}, Text(strLevel)});
}

// A ship's record of a state message, taken at the host's clock given.
Bytes State(const plat::Vec3& p, const plat::Quat& q, float fSpeed, float fHull, uint8_t u8Status, uint8_t u8Target,
            uint32_t u32HostMs = 0) {
    return Cat({F(p.x), F(p.y), F(p.z), F(q.x), F(q.y), F(q.z), F(q.w), F(fSpeed), F(fSpeed), F(fHull), F(50.0f),
                F(3.0f),
                {u8Status, u8Target, static_cast<uint8_t>(u32HostMs), static_cast<uint8_t>(u32HostMs >> 8)}});
}

class NetGameClientTest : public NetGameTest {
protected:
    // Joined as host 3, nothing received yet after the host id.
    NetGameClientTest() : m_Server(BeClient(3)) {}
    // The join as the server sends it: settings, the server's player and
    // another, the scores; then this client's player id 2.
    void Join() {
        Deliver(m_Server, Cat({Settings(), {7, 0x00, 1, 0, 5}, Text("Host"), {7, 0x13, 2, 1, 4}, Text("Ann"),
                               {15, 0, 2, 1, 0, 0, 4}}));
        Deliver(m_Server, {2, 0x02});
    }
    int m_Server;
};

TEST_F(NetGameClientTest, TheSettingsStartTheLevelAndTheClientAnswers) {
    g_GameSettings.m_strPlayerName = "Me";
    Deliver(m_Server, Settings());
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 6);
    EXPECT_EQ(g_GameSettings.m_s32RoundLength, 300000);
    EXPECT_EQ(g_GameSettings.m_s32KillLimit, 10);
    EXPECT_FALSE(m_bTeamScores);
    EXPECT_EQ(g_Timer.GetElapsedMs(), 61500u);
    EXPECT_EQ(m_u32LevelStartMs, 60000u);
    EXPECT_EQ(m_s32LevelState, 0);
    EXPECT_TRUE(HasLine("Entering map Arena01"));
    EXPECT_TRUE(g_Game.m_bClientReady);
    EXPECT_EQ(Received(m_Server), Cat({{9, 0x3F}, {7, 0x3F, 3, 0, 3}, Text("Me")}));
}

TEST_F(NetGameClientTest, ATeamHostsModeEightBecomesNine) {
    Deliver(m_Server, Settings("Arena01", 8));
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 9);
    EXPECT_TRUE(m_bTeamScores);
}

TEST_F(NetGameClientTest, ALevelThisCopyLacksEndsTheJoin) {
    Deliver(m_Server, Settings("Nowhere"));
    EXPECT_TRUE(HasLine("Level not found: Nowhere"));
    EXPECT_FALSE(g_Game.m_NetSocket.m_bActive);
    EXPECT_EQ(m_iEnded, 1);
    EXPECT_EQ(m_Menus, std::vector<int32_t>{11});
    EXPECT_EQ(Received(m_Server), (Bytes{5, 0x3F})) << "the notice to the server";
}

TEST_F(NetGameClientTest, PlayersBeforeTheSettingsAreSkipped) {
    Deliver(m_Server, Cat({{7, 0x13, 2, 1, 4}, Text("Ann")}));
    EXPECT_TRUE(HasLine("Player info received before client was ready"));
    EXPECT_TRUE(g_Game.m_NetSocket.m_bActive);
}

TEST_F(NetGameClientTest, TheJoinMapsTheServersPlayersToLocalSlots) {
    Join();
    EXPECT_EQ(g_Game.m_u8RemotePlayerMap[0], 1);
    EXPECT_EQ(g_Game.m_u8RemotePlayerMap[3], 2);
    EXPECT_EQ(g_Game.m_u8RemotePlayerMap[2], 0);
    EXPECT_EQ(ShipIn(2).m_strDisplayName, "Ann");
    EXPECT_EQ(ShipIn(2).m_u8NetworkId, 3);
    EXPECT_TRUE(HasLine("2 Ann: Ann joined the game as Chief (Remote player ID 3  Local player ID 2)"));
    // Scores in the server's slot order: its slots 0 and 3.
    EXPECT_EQ(ShipIn(1).m_s32Kills, 1);
    EXPECT_EQ(ShipIn(2).m_s32Deaths, 4);
    EXPECT_EQ(g_Game.m_NetSocket.m_u8PlayerId, 2);
    EXPECT_EQ(ShipIn(0).m_u8NetworkId, 2);
    EXPECT_FLOAT_EQ(ShipIn(0).m_fThrottle, 20.0f);
    EXPECT_TRUE(g_Game.m_bResendControls);
    EXPECT_TRUE(PilotIn(0).MaySendExtra());
}

// The score list's Remote ID column shows these ids on a client; a ship
// that dies and comes back is still flown by the same player.
TEST_F(NetGameClientTest, RespawnedShipsKeepTheirRemotePlayerIds) {
    Join();
    Deliver(m_Server, Cat({{16, 0x03, 0, 4, 9, 8, 0, 0}, F(1.0f), F(2.0f), F(3.0f)}));
    ASSERT_FALSE(ShipIn(2).IsActive());
    for (uint8_t u8Slot : {0, 1, 2}) ShipIn(u8Slot).Spawn();  // what the level's respawn does
    EXPECT_EQ(ShipIn(0).m_u8NetworkId, 2);
    EXPECT_EQ(ShipIn(1).m_u8NetworkId, 0);
    EXPECT_EQ(ShipIn(2).m_u8NetworkId, 3);
}

TEST_F(NetGameClientTest, ScoresAndResultsFollowTheServersSlotOrderAcrossHoles) {
    Join();
    // Server slots 0, 2 (this client) and 3 are occupied.
    Deliver(m_Server, {15, 0, 3, 5, 0, 6, 0, 7, 0});
    EXPECT_EQ(ShipIn(1).m_s32Kills, 5);
    EXPECT_EQ(ShipIn(0).m_s32Kills, 6);
    EXPECT_EQ(ShipIn(2).m_s32Kills, 7);
    Deliver(m_Server, {10, 0, 3, 3, 1, 2, 3});
    EXPECT_EQ(m_u8Winner, 2);
    EXPECT_EQ(m_SlotValues, (std::map<uint8_t, uint8_t>{{1, 1}, {0, 2}, {2, 3}}));
    EXPECT_TRUE(g_Game.m_bNetMatchOver);
    EXPECT_EQ(m_Menus, std::vector<int32_t>{17});
}

TEST_F(NetGameClientTest, InputForTheOwnShipIsTheServersEchoAndMovesNoSteering) {
    Join();
    g_Game.m_bResendControls = 0;
    PilotIn(0).AllowExtraSend(false);
    Deliver(m_Server, Cat({{13, 0x02, 0x82}, F(0.9f), {0x03, 1 << 2 | 2}}));
    EXPECT_FLOAT_EQ(PilotIn(0).m_fSentSteerX, 0.5f);
    EXPECT_EQ(PilotIn(0).m_u8Controls[GAME_ACTION_FIRE], 0x11);
    EXPECT_TRUE(g_Game.m_bResendControls);
    EXPECT_TRUE(PilotIn(0).MaySendExtra()) << "the echo of a fresh EXTRA";

    Deliver(m_Server, Cat({{13, 0x03, 0x80}, F(0.9f)}));
    EXPECT_FLOAT_EQ(PilotIn(2).GetSteerX(), 0.9f);
    Deliver(m_Server, {13, 0x05, 0x01, 0x02});
    EXPECT_TRUE(HasLine("Input received for invalid ship"));
}

TEST_F(NetGameClientTest, ASnapshotPlacesAShipFirstThenLeavesItsErrorToTheSteps) {
    Join();
    const plat::Quat turned = plat::QuatRotationAxis({0, 1, 0}, 1.0f);
    // Player 0 (slot 1, at 100,0,0) and player 3 (slot 2, at 200,0,0): the
    // first snapshot of each puts it there, facing the received way whole.
    Deliver(m_Server, Cat({{14, 3, 0x09}, State({150, 0, 0}, turned, 0, 60, 0x13, 2),
                           State({300, 0, 0}, {0, 0, 0, 0}, 0, 70, 0, 255)}));
    EXPECT_FLOAT_EQ(ShipIn(1).m_VecPosition.x, 150.0f);
    EXPECT_FALSE(g_Game.m_PlayerRecords[1].m_bInterpolating);
    EXPECT_FLOAT_EQ(ShipIn(1).m_fHull, 60.0f);
    EXPECT_FLOAT_EQ(ShipIn(1).m_fEmpLevel, 3.0f);
    EXPECT_EQ(ShipIn(1).m_u16Status, 0x13);
    EXPECT_EQ(ShipIn(1).m_u8TargetSlot, 0) << "server player 2 is this client";
    const plat::Quat facing = plat::QuatRotationMatrix(ShipIn(1).m_WorldMatrix);
    EXPECT_NEAR(std::fabs(facing.y), std::sin(0.5f), 1e-4f);
    EXPECT_FLOAT_EQ(ShipIn(2).m_VecPosition.x, 300.0f);
    EXPECT_EQ(plat::QuatRotationMatrix(ShipIn(2).m_WorldMatrix), plat::QuatIdentity()) << "a zero quaternion";

    // Placed ships are neither moved nor turned by a snapshot, near or
    // far: the steps measure it against the ship and correct the error.
    Deliver(m_Server, Cat({{14, 3, 0x09}, State({151, 0, 0}, {0, 0, 0, 1}, 0, 60, 0, 255),
                           State({6000, 0, 0}, {0, 0, 0, 1}, 0, 70, 0, 255)}));
    EXPECT_FLOAT_EQ(ShipIn(1).m_VecPosition.x, 150.0f);
    EXPECT_NEAR(std::fabs(plat::QuatRotationMatrix(ShipIn(1).m_WorldMatrix).y), std::sin(0.5f), 1e-4f);
    EXPECT_TRUE(g_Game.m_PlayerRecords[1].m_bSnapshotWaiting);
    EXPECT_FLOAT_EQ(g_Game.m_PlayerRecords[1].m_VecTargetPosition.x, 151.0f);
    EXPECT_FLOAT_EQ(ShipIn(2).m_VecPosition.x, 300.0f);
    EXPECT_TRUE(g_Game.m_PlayerRecords[2].m_bSnapshotWaiting);
}

// The server's word on a ship's life: a snapshot with no hull kills a
// live copy, leaves a dead one dead where it is, and one with hull brings
// a dead copy back there.
TEST_F(NetGameClientTest, SnapshotsKillAndBringBackShipsAsTheServerHasThem) {
    Join();
    Deliver(m_Server, Cat({{14, 3, 0x01}, State({150, 0, 0}, {0, 0, 0, 1}, 0, 60, 0, 255)}));
    Deliver(m_Server, Cat({{14, 3, 0x01}, State({160, 0, 0}, {0, 0, 0, 1}, 0, 0, 0, 255)}));
    EXPECT_FALSE(ShipIn(1).IsActive()) << "alive with no hull";
    EXPECT_FALSE(g_Game.m_PlayerRecords[1].m_bInterpolating);
    Deliver(m_Server, Cat({{14, 3, 0x01}, State({170, 0, 0}, {0, 0, 0, 1}, 0, 0, 0, 255)}));
    EXPECT_FALSE(ShipIn(1).IsActive());
    EXPECT_FLOAT_EQ(ShipIn(1).m_VecPosition.x, 150.0f) << "a dead ship follows no snapshot";
    Deliver(m_Server, Cat({{14, 3, 0x01}, State({-500, 0, 0}, {0, 0, 0, 1}, 0, 80, 0, 255)}));
    EXPECT_TRUE(ShipIn(1).IsActive());
    EXPECT_FLOAT_EQ(ShipIn(1).m_fHull, 80.0f);
    EXPECT_FLOAT_EQ(ShipIn(1).m_VecPosition.x, -500.0f) << "back where the server brought it back";
    EXPECT_FALSE(g_Game.m_PlayerRecords[1].m_bInterpolating);
}

// A snapshot's status byte tells which of a remote ship's abilities the
// host's copy ran at the snapshot's moment: one this copy did not run then
// starts, whatever its meter holds; one it ran alone ends; one it started
// about then or later (a press reaches a client after its host) runs on,
// and one it ended since is not started again. The bits are no status of
// the ship's, and a dash keeps its own speed.
TEST_F(NetGameClientTest, ASnapshotStartsAndEndsARemoteShipsAbilitiesAsTheHostsCopyRunsThem) {
    Join();
    CShip& ship = ShipIn(1);
    NetPlayerRecord& record = g_Game.m_PlayerRecords[1];
    ship.m_pExtra = std::make_unique<CAfterburner>();
    ship.m_pExtra->SetShip(ship);
    ship.m_pExtra->m_fMin = 20.0f;
    ship.m_fExtraEnergy = 5.0f;
    auto razor = std::make_unique<CSteppinRazor>();
    razor->m_u16Flags = EXTRA_FLAG_CONTROLS_SPEED;
    razor->m_fMin = 60.0f;
    ship.m_pSpecial = std::move(razor);
    ship.m_pSpecial->SetShip(ship);
    ship.m_fSpecialMeter = 0.0f;
    const auto snapshot = [&](uint8_t u8Status, uint32_t u32HostMs) {
        Deliver(m_Server, Cat({{14, 3, 0x01}, State({150, 0, 0}, {0, 0, 0, 1}, 40.0f, 60, u8Status, 255, u32HostMs)}));
    };
    const uint32_t u32Start = g_Timer.GetElapsedMs();

    snapshot(0x01 | NET_STATUS_EXTRA_RUNNING | NET_STATUS_SPECIAL_RUNNING, u32Start);
    EXPECT_TRUE(ship.IsExtraRunning()) << "the host's copy ran the extra, this one never did";
    EXPECT_TRUE(ship.IsSpecialRunning()) << "the host's copy ran the special, this one never did";
    EXPECT_EQ(ship.m_u16Status, 0x01);
    EXPECT_GT(ship.m_fCurSpeed, 100.0f) << "the dash took the speed the host's had before it started";
    NetTrackAbilities(record, ship, u32Start);

    m_Clock.Advance(300);
    snapshot(0x01, u32Start + 200);
    EXPECT_FALSE(ship.IsExtraRunning()) << "this copy ran the extra alone";
    EXPECT_FALSE(ship.IsSpecialRunning()) << "this copy ran the special alone";
    NetTrackAbilities(record, ship, u32Start + 300);

    // A press started the extra here after the host's snapshot was taken.
    ship.m_fExtraEnergy = 100.0f;
    ship.UseExtra();
    NetTrackAbilities(record, ship, u32Start + 300);
    snapshot(0x01, u32Start + 270);
    EXPECT_TRUE(ship.IsExtraRunning()) << "the press came after the snapshot's moment";

    // It ran out here, after the host's last snapshot of it running.
    m_Clock.Advance(100);
    ship.m_pExtra->Deactivate(false);
    NetTrackAbilities(record, ship, u32Start + 400);
    snapshot(0x01 | NET_STATUS_EXTRA_RUNNING, u32Start + 380);
    EXPECT_FALSE(ship.IsExtraRunning()) << "an extra that ran out here since the snapshot's moment started again";
}

// The special, which holds back the extra, started first here, and the
// host's copy runs both (its extra's press came first there): this copy
// runs both too.
TEST_F(NetGameClientTest, ARemoteShipRunsBothAbilitiesItsHostsRunsWhicheverStartedFirstHere) {
    Join();
    CShip& ship = ShipIn(1);
    ship.m_pExtra = std::make_unique<CAfterburner>();
    ship.m_pExtra->SetShip(ship);
    ship.m_pSpecial = std::make_unique<CSteppinRazor>();
    ship.m_pSpecial->m_u16Flags = EXTRA_FLAG_PREVENTS_TECHNIQUES;
    ship.m_pSpecial->SetShip(ship);
    const uint32_t u32Start = g_Timer.GetElapsedMs();
    const auto snapshot = [&](uint8_t u8Status) {
        Deliver(m_Server, Cat({{14, 3, 0x01}, State({150, 0, 0}, {0, 0, 0, 1}, 40.0f, 60, u8Status, 255, u32Start)}));
    };
    snapshot(0x01 | NET_STATUS_SPECIAL_RUNNING);
    ASSERT_TRUE(ship.IsSpecialRunning());
    snapshot(0x01 | NET_STATUS_EXTRA_RUNNING | NET_STATUS_SPECIAL_RUNNING);
    EXPECT_TRUE(ship.IsExtraRunning()) << "this copy's special held back the extra its host's copy runs";
    EXPECT_TRUE(ship.IsSpecialRunning());
}

TEST_F(NetGameClientTest, AKillDestroysTheVictimAndSetsTheScores) {
    Join();
    g_Game.m_PlayerRecords[2].m_bInterpolating = 1;
    Deliver(m_Server, Cat({{16, 0x03, 0, 4, 9, 8, 0, 0}, F(1.0f), F(2.0f), F(3.0f)}));
    EXPECT_FALSE(ShipIn(2).IsActive());
    EXPECT_EQ(ShipIn(1).m_s32Kills, 9);
    EXPECT_EQ(ShipIn(2).m_s32Deaths, 8);
    EXPECT_FLOAT_EQ(ShipIn(2).m_VecDeath.y, 2.0f);
    EXPECT_FALSE(g_Game.m_PlayerRecords[2].m_bInterpolating);
}

TEST_F(NetGameClientTest, SpeedInfoAndDisconnects) {
    Join();
    Deliver(m_Server, Cat({{17, 0x03, 0, 0}, F(10.0f), F(12.0f)}));
    EXPECT_FLOAT_EQ(ShipIn(2).m_fThrottle, 10.0f);
    EXPECT_FLOAT_EQ(ShipIn(2).m_fCurSpeed, 12.0f);
    Deliver(m_Server, Cat({{17, 0x05, 0, 0}, F(10.0f), F(12.0f)}));
    EXPECT_TRUE(HasLine("Speed info received for invalid ship"));

    Deliver(m_Server, {5, 0x13});
    EXPECT_EQ(LevelGetShip(2), nullptr);
    EXPECT_EQ(g_Game.m_u8RemotePlayerMap[3], NET_NO_ID);
    EXPECT_TRUE(g_Game.m_NetSocket.m_bActive);
    Deliver(m_Server, {5, 0x00});
    EXPECT_FALSE(g_Game.m_NetSocket.m_bActive);
    EXPECT_TRUE(HasLine("Disconnected from server"));
    EXPECT_EQ(m_Menus, std::vector<int32_t>{11});
}

TEST_F(NetGameClientTest, AServerSilentTooLongIsLeft) {
    Join();
    m_Clock.Advance(5000);
    g_Game.m_NetSocket.DropSilentHosts();
    EXPECT_TRUE(HasLine("Server timeout"));
    EXPECT_FALSE(g_Game.m_NetSocket.m_bActive);
    EXPECT_EQ(m_Menus, std::vector<int32_t>{11});
}

TEST_F(NetGameClientTest, TheJoinReadsTheSameOneBytePerReceive) {
    g_GameSettings.m_strPlayerName = "Me";
    const Bytes join = Cat({Settings(), {7, 0x00, 1, 0, 5}, Text("Host"), {7, 0x13, 2, 1, 4}, Text("Ann"),
                            {15, 0, 2, 1, 0, 0, 4}, {2, 0x02}});
    for (uint8_t byte : join) Deliver(m_Server, {byte});
    EXPECT_EQ(g_Game.m_u8RemotePlayerMap[3], 2);
    EXPECT_EQ(ShipIn(2).m_s32Deaths, 4);
    EXPECT_EQ(g_Game.m_NetSocket.m_u8PlayerId, 2);
}

}  // namespace
