/*
 * Drives the game in its hosting role with hand-built messages and checks three results of each:
 * the game's own state, the lines shown, and the exact bytes that reach every peer. Deliver writes
 * to a peer's end and polls once, so the replies can be read right after it. Reading drains a
 * peer, so each later check sees just what was sent since the last one. One test goes through a
 * real TCP connection instead of socket pairs, and the last two cover who decides that a ship is
 * destroyed.
 */
#include "Core/Timer.h"
#include "Ships/DamageInfo.h"
#include "Networking/NetGameFixture.h"

namespace {

// Hosting, with two clients connected: host 1 and host 2.
class NetGameServerTest : public NetGameTest {
protected:
    // Both clients are connected but have no ship and no entry in the player map; a test that
    // needs a complete player adds one with PlayerPeer, usually in slot 3.
    NetGameServerTest() {
        BeServer();
        m_Client1 = Peer(1);
        m_Client2 = Peer(2);
    }
    int m_Client1;
    int m_Client2;
};

// The header byte holds the sending host in its high nibble and the player in its low one. The
// server gives the first free ship slot, 1, tells the sender with {2, 1}, and passes the info on
// with 0x1F rewritten to 0x11.
TEST_F(NetGameServerTest, APlayerInfoAddsTheShipAnswersWithItsSlotAndTellsTheOthers) {
    // Its ready comes before its player (nibble 15): no record yet.
    Deliver(m_Client1, Cat({{9, 0x1F}, {7, 0x1F, 2, 1, 4}, Text("Ann")}));
    // Stops the test here if no ship was added, because ShipIn dereferences the slot unchecked.
    ASSERT_NE(LevelGetShip(1), nullptr);
    EXPECT_EQ(ShipIn(1).m_strDisplayName, "Ann");
    EXPECT_EQ(ShipIn(1).m_u8NetworkId, 1);
    EXPECT_EQ(g_Game.m_u8RemotePlayerMap[1], 1);
    EXPECT_EQ(g_Game.m_NetSocket.m_Slots[1].m_u8ShipSlot, 1);
    EXPECT_FALSE(g_Game.m_PlayerRecords[1].m_bReady);
    EXPECT_EQ(g_s32NetPlayerCount, 1);
    EXPECT_TRUE(HasLine("2 Ann: Ann joined the game as Chief (Remote player ID 1  Local player ID 1)"));
    EXPECT_EQ(Received(m_Client1), (Bytes{2, 1}));
    EXPECT_EQ(Received(m_Client2), Cat({{7, 0x11, 2, 1, 4}, Text("Ann")}));

    // The nibble is still 15, yet the ready now counts: the server finds the record by the
    // connection, not by the header.
    Deliver(m_Client1, {9, 0x1F});
    EXPECT_TRUE(g_Game.m_PlayerRecords[1].m_bReady);
}

TEST_F(NetGameServerTest, InputIsAppliedToTheSendersShipAndEchoedToEveryClient) {
    AddPlayer(1, "Chief", "Ann", 1);
    g_Game.m_u8RemotePlayerMap[1] = 1;
    AddPlayer(3, "Beth", "Bob", 0);
    g_Game.m_u8RemotePlayerMap[3] = 2;
    // With the throttle at zero, the 40 expected below, the top speed AddPlayer gives, can come
    // from this input alone.
    ShipIn(1).SetThrottle(0.0f);
    // An action byte is the action shifted left by two, over two state bits. So 13 << 2 | 2 is a
    // fresh THROTTLE_MAX, and 0x02 is action 0, fire, in the same state, kept by the pilot as
    // 0x10.
    const Bytes input = Cat({{13, 0x33, 0xC4}, F(0.25f), F(7.0f), {0x02, 13 << 2 | 2, 72, 3}});
    Deliver(m_Client1, input);
    CNetworkPilot& pilot = PilotIn(1);
    EXPECT_FLOAT_EQ(pilot.GetSteerX(), 0.25f);
    EXPECT_FLOAT_EQ(pilot.GetSteerY(), 1.0f) << "clamped";
    EXPECT_EQ(pilot.m_u8Controls[GAME_ACTION_FIRE], 0x10);
    EXPECT_FLOAT_EQ(ShipIn(1).m_fThrottle, 40.0f) << "a fresh THROTTLE_MAX";
    EXPECT_EQ(ShipIn(1).m_u8TargetSlot, 3);
    EXPECT_FLOAT_EQ(PilotIn(3).GetSteerX(), 0.5f) << "the id byte is not believed";
    EXPECT_EQ(m_iStarted, 1);
    // The echo differs from the input in its header alone, which now names player 1; the steering
    // value 7.0 goes out as it came, not clamped. The sender gets the echo too.
    Bytes echo = input;
    echo[1] = 1;
    EXPECT_EQ(Received(m_Client1), echo);
    EXPECT_EQ(Received(m_Client2), echo);
}

TEST_F(NetGameServerTest, PingPongAndTimeSyncCarryTheSendersOwnId) {
    PlayerPeer(3);
    const int client = m_PeerEnds.back();
    m_Clock.Advance(1000);
    Deliver(client, {3, 0x00});
    EXPECT_EQ(Received(client), (Bytes{4, 0x33}));
    m_Clock.Advance(100);
    Deliver(client, {4, 0x33});
    // Half of the 100 ms since the server's answer gives 0.05 s; the 1,000 ms before it do not
    // count. The pong is also what makes the server send its clock.
    EXPECT_NEAR(g_Game.m_PlayerRecords[3].m_fLatency, 0.05f, 1e-5f);
    // The host's clock as it reads it now, by which the client puts its own
    // (CNetClockSync).
    EXPECT_EQ(Received(client), Cat({{11, 0x33, 0, 0}, F(g_Timer.GetElapsedSeconds())}));
}

// The false header 0x77 goes out as 0x33, and the name shown is that of the sender's own ship. The
// 3 is the length of "hi" with its terminator.
TEST_F(NetGameServerTest, ChatIsShownAndRelayedToTheOthersOnly) {
    const int client = PlayerPeer(3);
    Deliver(client, Cat({{12, 0x77, 0, 3}, Text("hi")}));
    EXPECT_TRUE(HasLine("2 Ann: hi"));
    EXPECT_EQ(Received(m_Client1), Cat({{12, 0x33, 0, 3}, Text("hi")}));
    EXPECT_TRUE(Received(client).empty());
}

TEST_F(NetGameServerTest, ALeavingClientIsClosedAndTheOthersAreTold) {
    const int client = PlayerPeer(3);
    Deliver(client, {5, 0x33});
    EXPECT_TRUE(HasLine("Client initiated a disconnect"));
    EXPECT_TRUE(HasLine("2 Ann: Ann has left the game (Remote PlayerID 3)"));
    EXPECT_FALSE(Connected(3));
    EXPECT_EQ(LevelGetShip(3), nullptr);
    EXPECT_EQ(g_Game.m_u8RemotePlayerMap[3], NET_NO_ID);
    EXPECT_EQ(Received(m_Client1), (Bytes{5, 0x33}));
    EXPECT_EQ(Received(m_Client2), (Bytes{5, 0x33}));
}

TEST_F(NetGameServerTest, AClientThatClosesOrFallsSilentLosesItsPlayer) {
    const int closing = PlayerPeer(3);
    PlayerPeer(4, "Beth", "Bob");
    ::shutdown(closing, SHUT_WR);
    // The shut-down end reads as end of stream, and the server treats that like a disconnect
    // message: the ship goes and the others get the same notice.
    g_Game.m_NetSocket.Poll(false);
    EXPECT_FALSE(Connected(3));
    EXPECT_EQ(LevelGetShip(3), nullptr);
    EXPECT_EQ(Received(m_Client1), (Bytes{5, 0x33}));

    // Everyone else keeps talking; host 4 says nothing for 5,000 ms.
    m_Clock.Advance(5000);
    // Must come after the clock's advance and before DropSilentHosts, since receiving is what
    // renews a host's time.
    for (int peer : {m_Client1, m_Client2}) Deliver(peer, {9, 0x00});
    g_Game.m_NetSocket.DropSilentHosts();
    EXPECT_TRUE(HasLine("Client timeout"));
    EXPECT_FALSE(Connected(4));
    EXPECT_EQ(LevelGetShip(4), nullptr);
    // This peer was not read before, so both notices are still waiting, in the order the players
    // left.
    EXPECT_EQ(Received(m_Client2), (Bytes{5, 0x33, 5, 0x44}));
    EXPECT_TRUE(Connected(1) && Connected(2));
}

// A player who can get no ship is told it is disconnected and let go.
TEST_F(NetGameServerTest, NoFreeSlotDisconnectsThePlayer) {
    // Fills slots 1 to 7, all that AddNetworkShip searches; slot 0 is the host's own ship.
    for (uint8_t slot = 1; slot < 8; ++slot) AddPlayer(slot, "Beth", "Bot", 0);
    Deliver(m_Client1, Cat({{7, 0x1F, 2, 1, 4}, Text("Ann")}));
    EXPECT_TRUE(HasLine("Error: Unable to add ship for player"));
    EXPECT_FALSE(Connected(1));
    EXPECT_EQ(g_Game.m_u8RemotePlayerMap[1], NET_NO_ID);
    // The notice has to be written before the connection is closed; what is already in the pair
    // can still be read from this end.
    EXPECT_EQ(Received(m_Client1), (Bytes{NET_MSG_DISCONNECT, 0}));
}

TEST_F(NetGameTest, AClientAcceptedOverTcpGetsItsIdTheSettingsThePlayersAndTheScores) {
    // Port 0 lets the system choose a free port, which LocalPort reads back for the client.
    ASSERT_EQ(g_Game.m_NetSocket.StartServer(0), 0);
    AddPlayer(0, "Beth", "Host", 0).m_bLocal = 1;
    const plat::Socket client =
        plat::ConnectTcp("127.0.0.1", plat::LocalPort(g_Game.m_NetSocket.m_ListenSocket), 2000, nullptr);
    ASSERT_NE(client, plat::kNoSocket);
    // Without this wait, Poll could run before the connection is there to accept.
    plat::WaitReadable(g_Game.m_NetSocket.m_ListenSocket, 2000);
    g_Game.m_NetSocket.Poll(true);
    // The order matters: a client skips players that arrive before the settings. The clock's bytes
    // match only while g_Timer stands still between the poll and this line.
    const Bytes expected = Cat({{1, 0x10}, {8, 0, 0, 0}, F(g_Timer.GetElapsedSeconds()), U32(0), U32(0), U32(0),
                                {0, 0, 0, 0, 0, 8, 0, 0}, Text("Arena01"), {7, 0, 1, 0, 5}, Text("Host"),
                                {15, 0, 1, 0, 0}});
    EXPECT_EQ(ReceiveWaiting(client, expected.size()), expected);
    EXPECT_TRUE(HasLine("Connection accepted from 127.0.0.1 (Host 1)"));

    // Its ready and player info, answered with its player id.
    const Bytes join = Cat({{9, 0x1F}, {7, 0x1F, 2, 1, 4}, Text("Ann")});
    ASSERT_EQ(plat::SendSome(client, join.data(), join.size()), static_cast<long>(join.size()));
    plat::WaitReadable(g_Game.m_NetSocket.m_Slots[1].m_Socket, 2000);
    g_Game.m_NetSocket.Poll(true);
    EXPECT_EQ(ReceiveWaiting(client, 2), (Bytes{2, 1}));
    EXPECT_EQ(ShipIn(1).m_strDisplayName, "Ann");
    // The fixture closes just the ends in m_PeerEnds, and this socket is not among them.
    plat::CloseSocket(client);
}

}  // namespace

namespace {

// Clear comes first so that the fields set after it keep their values.
DamageInfo Lethal(uint8_t u8Attacker) {
    DamageInfo info;
    info.Clear();
    info.m_u8AttackerSlot = u8Attacker;
    info.m_fHullDamage = 1000.0f;
    info.m_s32WeaponId = 7;
    return info;
}

// The message names victim 3, killer 0 and weapon 7, then the killer's 1 kill and the victim's 1
// death. Eight bytes and three floats for the place of death make 20.
TEST_F(NetGameServerTest, AShipDestroyedOnTheHostIsSentToTheClients) {
    PlayerPeer(3);
    DamageInfo hit = Lethal(0);
    ShipIn(3).TakeDamage(hit);
    const Bytes sent = Received(m_Client1);
    ASSERT_EQ(sent.size(), 20u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 8), (Bytes{16, 3, 0, 7, 1, 1, 0, 0}));
}

// The same hit that kills on the host leaves the ship alive here and scores nothing; a client's
// ships die by the server's kill message or by a snapshot without hull.
TEST_F(NetGameTest, AClientLeavesDeathsToTheHost) {
    BeReadyClient(3, 2);
    AddPlayer(1, "Beth", "Host", 0);
    DamageInfo hit = Lethal(1);
    ShipIn(0).TakeDamage(hit);
    EXPECT_TRUE(ShipIn(0).IsActive());
    EXPECT_EQ(ShipIn(1).m_s32Kills, 0);
}

}  // namespace
