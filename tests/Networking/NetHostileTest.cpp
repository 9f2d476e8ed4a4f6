#include <cmath>
#include <limits>
#include <string>

#include "Networking/NetGameFixture.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// What a dishonest peer sends, and the type the log must name.
struct HostileCase {
    const char* pszName;
    Bytes bytes;
    uint8_t u8Type;
    // Server rows: whether the offender's player info came already. Client
    // rows: whether this copy has entered the map.
    bool bFlag = true;
};

Bytes HostileSettings(float fClock = 1.0f, uint8_t u8Mode = 5) {
    return Cat({{8, 0, 0, 0}, F(fClock), U32(0), U32(0), U32(0), {0, 0, u8Mode, 0, 0, 8, 0, 0}, Text("Arena01")});
}

Bytes State(float fHull, uint8_t u8Target) {
    return Cat({F(0), F(0), F(0), F(0), F(0), F(0), F(1), F(0), F(0), F(fHull), F(0), F(0), {0, u8Target, 0, 0}});
}

// Hosting: the honest client is host 1 with player "Ann" in slot 1, the
// offender host 2 (with player "Bob" in slot 2 when the row says so).
class NetHostileClientTest : public NetGameTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(NetHostileClientTest, IsDroppedAndTheMatchGoesOn) {
    const HostileCase& row = GetParam();
    BeServer();
    const int honest = PlayerPeer(1);
    ShipIn(1).m_s32Kills = 4;
    const int offender = row.bFlag ? PlayerPeer(2, "Beth", "Bob") : Peer(2);
    Deliver(offender, row.bytes);
    EXPECT_NE(Log().find("Dropped network host 2: bad message " + std::to_string(row.u8Type)), std::string::npos)
        << Log();
    if (row.u8Type == NET_MSG_ASSIGN_PLAYER_ID) {
        EXPECT_TRUE(HasLine("Somebody tried to set the server player ID remotely"));
    }
    EXPECT_FALSE(Connected(2));
    EXPECT_EQ(LevelGetShip(2), nullptr);
    ASSERT_TRUE(Connected(1));
    ASSERT_NE(LevelGetShip(1), nullptr);
    EXPECT_EQ(ShipIn(1).m_strDisplayName, "Ann");
    EXPECT_EQ(ShipIn(1).m_s32Kills, 4);
    // The honest client still gets its snapshots.
    Received(honest);
    g_Game.SendShipStates(1);
    EXPECT_EQ(Received(honest).size(), 3 + 2 * NET_SHIP_STATE_BYTES);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NetHostileClientTest,
    ::testing::ValuesIn(std::vector<HostileCase>{
        {"TypeZero", {0, 0}, 0},
        {"TypeSix", {6, 0}, 6},
        {"TypeEighteen", {18, 0}, 18},
        {"LocalId", {1, 0x20}, 1},
        {"AssignPlayerId", {2, 0x01}, 2},
        {"GameSettings", HostileSettings(), 8},
        {"MatchResult", {10, 0, 0, 0}, 10},
        {"TimeSync", Cat({{11, 0, 0, 0}, F(1)}), 11},
        {"ShipStates", {14, 0, 0}, 14},
        {"Scores", {15, 0, 0}, 15},
        {"Kill", Cat({{16, 0, 0, 0, 0, 0, 0, 0}, F(0), F(0), F(0)}), 16},
        {"SpeedInfo", Cat({{17, 0, 0, 0}, F(0), F(0)}), 17},
        {"SecondPlayerInfo", Cat({{7, 0x22, 1, 0, 2}, Text("x")}), 7},
        {"CharacterPastTheTable", Cat({{7, 0x2F, 17, 0, 2}, Text("x")}), 7, false},
        {"CharacterWithoutAShip", Cat({{7, 0x2F, 5, 0, 2}, Text("x")}), 7, false},
        {"TeamTwo", Cat({{7, 0x2F, 1, 2, 2}, Text("x")}), 7, false},
        {"EmptyName", {7, 0x2F, 1, 0, 0}, 7, false},
        {"NameWithoutItsZero", {7, 0x2F, 1, 0, 2, 'x', 'y'}, 7, false},
        {"ChatWithoutItsZero", {12, 0x22, 0, 2, 'h', 'i'}, 12},
        {"ActionPastTargeting", {13, 0x22, 0x01, 19 << 2}, 13},
        {"TargetPairCutShort", {13, 0x22, 0x01, 72}, 13},
        {"TargetPastTheSlots", {13, 0x22, 0x02, 72, 9}, 13},
        {"SteeringNotANumber", Cat({{13, 0x22, 0x80}, F(kNaN)}), 13},
    }),
    [](const auto& info) { return std::string(info.param.pszName); });

// Joined as host 3, player 2, with the server's player 0 in slot 1 (unless
// the row is about the settings, which come before the map).
class NetHostileServerTest : public NetGameTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(NetHostileServerTest, IsLeft) {
    const HostileCase& row = GetParam();
    const int server = row.bFlag ? BeReadyClient(3, 2) : BeClient(3);
    if (row.bFlag) {
        AddPlayer(1, "Beth", "Host", 0);
        g_Game.m_u8RemotePlayerMap[0] = 1;
    }
    Deliver(server, row.bytes);
    EXPECT_NE(Log().find("Dropped network host 0: bad message " + std::to_string(row.u8Type)), std::string::npos)
        << Log();
    EXPECT_FALSE(g_Game.m_NetSocket.m_bActive);
    EXPECT_EQ(m_Menus, std::vector<int32_t>{11});
    EXPECT_EQ(Received(server), (Bytes{5, static_cast<uint8_t>(0x30 | (row.bFlag ? 2 : 15))}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NetHostileServerTest,
    ::testing::ValuesIn(std::vector<HostileCase>{
        {"SecondLocalId", {1, 0x30}, 1},
        {"Ping", {3, 0x00}, 3},
        {"ClientReady", {9, 0x00}, 9},
        {"SettingsAfterEnteringTheMap", HostileSettings(), 8},
        {"SettingsOfModeSix", HostileSettings(1.0f, 6), 8, false},
        {"SettingsClockNotANumber", HostileSettings(kNaN), 8, false},
        {"ClockNotANumber", Cat({{11, 0, 0, 0}, F(kNaN)}), 11},
        {"ClockInfinite", Cat({{11, 0, 0, 0}, F(INFINITY)}), 11},
        {"PlayerIdZero", {2, 0x00}, 2},
        {"PlayerIdEight", {2, 0x08}, 2},
        {"PlayerInfoTwice", Cat({{7, 0x00, 1, 0, 2}, Text("x")}), 7},
        {"SnapshotHullNotANumber", Cat({{14, 3, 0x01}, State(kNaN, 255)}), 14},
        {"SnapshotTargetPastTheSlots", Cat({{14, 3, 0x01}, State(1, 9)}), 14},
        {"ResultOfNinePlayers", Cat({{10, 0, 0, 9}, Bytes(9, 0)}), 10},
        {"ScoresOfNinePlayers", Cat({{15, 0, 9}, Bytes(18, 0)}), 15},
        {"KillerPastTheSlots", Cat({{16, 0x00, 9, 0, 0, 0, 0, 0}, F(0), F(0), F(0)}), 16},
        {"VictimPastTheSlots", Cat({{16, 0x09, 0, 0, 0, 0, 0, 0}, F(0), F(0), F(0)}), 16},
        {"DisconnectOfPlayerNine", {5, 0x19}, 5},
        {"ChatOfPlayerNine", {12, 0x09, 0, 1, 0}, 12},
        {"InputOfPlayerNine", {13, 0x09, 0x00}, 13},
        {"SpeedOfPlayerNine", Cat({{17, 0x09, 0, 0}, F(0), F(0)}), 17},
    }),
    [](const auto& info) { return std::string(info.param.pszName); });

// A host's clock (message 11) that no game clock can hold: the joined client passes over it, its clock as it was and running
// on at its own pace, and stays; an honest answer after it still counts.
class NetHostileClockTest : public NetGameTest, public ::testing::WithParamInterface<float> {
protected:
    // The server's pong, which the client echoes, and then its clock.
    void AnswerWith(int server, float fHostSeconds) {
        Deliver(server, {NET_MSG_PONG, 0x30});
        Deliver(server, Cat({{NET_MSG_TIME_SYNC, 0, 0, 0}, F(fHostSeconds)}));
    }
};

TEST_P(NetHostileClockTest, LeavesTheClientsClockAsItWas) {
    const int server = BeReadyClient(3, 2);
    g_Game.m_ClockSync = CNetClockSync{};
    g_Game.m_ClockSync.ClockSet();
    const uint32_t u32Before = g_Timer.GetElapsedMs();
    AnswerWith(server, GetParam());
    EXPECT_EQ(g_Timer.GetElapsedMs(), u32Before) << "the host's clock of " << GetParam() << " s moved the client's";
    m_Clock.Advance(18000);
    EXPECT_EQ(g_Timer.GetElapsedMs(), u32Before + 18000) << "the client's clock left its pace";
    EXPECT_TRUE(g_Game.m_NetSocket.m_bActive);
    EXPECT_EQ(Log().find("Dropped network host"), std::string::npos) << Log();
    AnswerWith(server, static_cast<float>(g_Timer.GetElapsedMs() + 500) / 1000.0f);
    EXPECT_NEAR(static_cast<double>(g_Timer.GetElapsedMs()), u32Before + 18000 + 500.0, 4.0)
        << "an honest host's clock after it";
}

// A clock that is no number is a bad message (the server table).
const float HOSTILE_CLOCKS[] = {1e17f, 1e7f, 4294967.5f, -1.0f};
const char* const HOSTILE_CLOCK_NAMES[] = {"Year3Billion", "FourMonths", "PastTheLargest", "Negative"};

INSTANTIATE_TEST_SUITE_P(Table, NetHostileClockTest, ::testing::ValuesIn(HOSTILE_CLOCKS),
                         [](const auto& info) { return std::string(HOSTILE_CLOCK_NAMES[info.index]); });

}  // namespace
