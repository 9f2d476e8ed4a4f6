/*
 * Drives the networked match states over loopback TCP, with simulated frames in place of real
 * waiting. NetStatesTest makes the game the host and joins raw sockets to it as clients;
 * NetClientStateTest turns this round and plays the host by hand. Sockets that stay open go into
 * m_Fds for TearDown to close. A test starts the match, moves time with Frame, then checks game
 * state, bytes read through an Inbox and lines in log.txt. The port has to be in the environment
 * before StartGame runs.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Application/GameHarness.h"
#include "NetTestPeers.h"
#include "Core/Timer.h"
#include "HUD/HUDTextBoxComponent.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "Networking/NetMessages.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/LevelLookups.h"
#include "Support/FatalErrorHook.h"

namespace {

// A whole game started headless with a network port of its own; the test's
// raw sockets are the peers.
class NetStatesTest : public GameHarness {
protected:
    // The HUD checks search log.txt for lines starting "HUD:", so the text boxes have to log from
    // here on. The flag is static and outlives the fixture, so TearDown clears it for later tests.
    void SetUp() override {
        GameHarness::SetUp();
        StartGame();
        CHUDTextBoxComponent::m_bLogLines = true;
        g_GameSettings.m_strPlayerName = "Host";
    }
    void TearDown() override {
        for (int fd : m_Fds) ::close(fd);
        CHUDTextBoxComponent::m_bLogLines = false;
        GameHarness::TearDown();
    }
    void UsePort(uint16_t u16Port) { setenv("QUORVEX_NET_PORT", std::to_string(u16Port).c_str(), 1); }
    // Listening with port 0 lets the system pick a number, which comes back through the reference.
    // Closing at once leaves a port with no listener: Host then binds it, and the unreachable-host
    // test needs the refusal.
    uint16_t FreePort() {
        uint16_t u16Port = 0;
        ::close(Listen(u16Port));
        return u16Port;
    }
    void Host() {
        m_u16Port = FreePort();
        UsePort(m_u16Port);
        g_GameSettings.m_s32GameMode = 5;
        g_Game.StartGame();
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    }
    // A client that the host accepted, that entered the map and gave its
    // player info, so it has a ship.
    int JoinedClient(const char* pszName) {
        const int fd = Connect(m_u16Port);
        m_Fds.push_back(fd);
        // The host has to take in the connection during this frame before the client speaks as one
        // of its hosts; the second frame handles the messages.
        Frame(16);
        // The host number is the client's place in m_Fds, counted from 1, so here m_Fds may hold
        // nothing but clients in the order they joined.
        const uint8_t u8Host = static_cast<uint8_t>(m_Fds.size());
        // The high nibble carries the host number: 0x1F for the first client, 0x2F for the second.
        // The name's length byte counts the closing zero, so "Ann" is sent as 4.
        Send(fd, Cat({{NET_MSG_CLIENT_READY, static_cast<uint8_t>(u8Host << 4 | 0x0F)},
                      {NET_MSG_PLAYER_INFO, static_cast<uint8_t>(u8Host << 4 | 0x0F), 1, 0,
                       static_cast<uint8_t>(std::strlen(pszName) + 1)},
                      Text(pszName)}));
        Frame(16);
        return fd;
    }
    // Searches the whole log so far, so a line once written keeps matching; a check for absence
    // means "not yet".
    bool LogHas(const std::string& strText) const { return m_Dir.Read("log.txt").find(strText) != std::string::npos; }

    uint16_t m_u16Port = 0;
    std::vector<int> m_Fds;
};

TEST_F(NetStatesTest, TheHostSendsSnapshotsEvery200MsAndDropsAClientSilentFor5000Ms) {
    Host();
    const int quiet = JoinedClient("Ann");
    const int talker = JoinedClient("Bob");
    ASSERT_NE(LevelGetShip(1), nullptr);
    ASSERT_NE(LevelGetShip(2), nullptr);
    EXPECT_TRUE(LogHas("HUD: Connection accepted from 127.0.0.1 (Host 1)"));
    // Both inboxes are emptied first, so that traffic from the joins is not counted.
    Inbox quietInbox(quiet), talkerInbox(talker);
    quietInbox.Take();
    talkerInbox.Take();

    size_t uSnapshots = 0;
    // 20 frames of 50 ms make 1,000 ms, which holds five intervals of 200 ms.
    for (int i = 0; i < 20; ++i) {
        Frame(50);
        uSnapshots += quietInbox.Count(NET_MSG_SHIP_STATES);
    }
    EXPECT_EQ(uSnapshots, 5u);

    // The talker keeps its line alive; the quiet one has said nothing since
    // its player info, 1,000 ms ago.
    for (uint32_t u32Silent = 1000; u32Silent < 4950; u32Silent += 50) {
        Send(talker, {NET_MSG_PING, 0x22});
        Frame(50);
    }
    // The loop ran 79 frames and stopped at 4,950 ms. The two 16 ms frames of Bob's join came on
    // top, so Ann has been silent for about 4,982 ms, just under the limit; the next 50 ms frame
    // crosses it.
    EXPECT_FALSE(LogHas("Client timeout"));
    ASSERT_TRUE(g_Game.m_NetSocket.m_Slots[1].m_bConnected);
    talkerInbox.Take();
    Send(talker, {NET_MSG_PING, 0x22});
    Frame(50);
    EXPECT_TRUE(LogHas("HUD: Client timeout"));
    EXPECT_FALSE(g_Game.m_NetSocket.m_Slots[1].m_bConnected);
    EXPECT_EQ(LevelGetShip(1), nullptr);
    EXPECT_NE(LevelGetShip(2), nullptr);
    bool bToldOfLeave = false;
    // 0x11 names host 1 and player 1, Ann, in the same nibble layout as the talker's own 0x22.
    for (const Bytes& message : talkerInbox.Take()) bToldOfLeave |= message == Bytes{NET_MSG_DISCONNECT, 0x11};
    EXPECT_TRUE(bToldOfLeave);
}

TEST_F(NetStatesTest, ABusyPortIsFatal) {
    uint16_t u16Port = 0;
    // The listener stays open in m_Fds, so the port is still taken when the game tries to bind it.
    m_Fds.push_back(Listen(u16Port));
    UsePort(u16Port);
    g_GameSettings.m_s32GameMode = 5;
    ScopedFatalErrorHook hook;
    EXPECT_FATAL(g_Game.StartGame(), "Unable to create server");
}

TEST_F(NetStatesTest, EndingAHostWithSevenClientsNotifiesEachAndGoesToItsEndMenu) {
    Host();
    std::vector<Inbox> inboxes;
    for (int i = 0; i < 7; ++i) inboxes.emplace_back(JoinedClient(("P" + std::to_string(i)).c_str()));
    ASSERT_EQ(g_Game.m_NetSocket.m_u8ClientCount, 7);
    for (Inbox& inbox : inboxes) inbox.Take();
    const uint32_t u32Before = m_Clock.NowMs();
    g_Game.EndGame();
    // No frame runs here, so the clock moves inside EndGame itself: 2,800 ms for seven clients, or
    // 400 ms for each.
    EXPECT_EQ(m_Clock.NowMs() - u32Before, 2800u);
    for (Inbox& inbox : inboxes) EXPECT_EQ(inbox.Count(NET_MSG_DISCONNECT), 1u);
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(g_Game.m_pLevel, nullptr);
    EXPECT_FALSE(g_Game.m_NetSocket.m_bCreated);
    EXPECT_TRUE(LogHas("special menu 13;"));
}

TEST_F(NetStatesTest, EndingANetworkGameInAnotherModeGoesBackInTheMenuHistory) {
    Host();
    CMenu earlier;
    g_MenuSystem.m_History.push_back(&earlier);
    // The mode is changed after hosting, because EndGame chooses the menu by it: 5 leads to
    // special menu 13, while 2 takes the last entry off the history.
    g_GameSettings.m_s32GameMode = 2;
    g_Game.EndGame();
    EXPECT_TRUE(g_MenuSystem.m_History.empty());
    EXPECT_EQ(g_MenuSystem.m_pNextMenu, &earlier);
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_FALSE(LogHas("special menu 13;"));
}

// The game joined a scripted host: the test accepts it and gives it its id,
// the settings of the bare arena and the host's own player.
class NetClientStateTest : public NetStatesTest {
protected:
    void Join() {
        uint16_t u16Port = 0;
        const int listener = Listen(u16Port);
        m_Fds.push_back(listener);
        UsePort(u16Port);
        // StartGame connects on this thread, so accepting and sending the id need a second one.
        // The join below also makes m_Server readable here.
        std::thread host([&] {
            m_Server = ::accept(listener, nullptr, nullptr);
            const uint8_t id[2] = {NET_MSG_LOCAL_ID, 0x10};
            ::send(m_Server, id, 2, MSG_NOSIGNAL);
        });
        g_GameSettings.m_s32GameMode = 6;
        g_GameSettings.m_strServerAddress = "127.0.0.1";
        g_Game.StartGame();
        host.join();
        m_Fds.push_back(m_Server);
        ::fcntl(m_Server, F_SETFL, O_NONBLOCK);
        NoSendDelay(m_Server);
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::ClientState);
        // The settings carry the game's own current time, so the scripted host's clock starts
        // level with the client's. As with player names, 6 and 5 are the lengths of "Arena" and
        // "Host" with their closing zeros.
        Send(m_Server, Cat({{NET_MSG_GAME_SETTINGS, 0, 0, 0}, F(g_Timer.GetElapsedSeconds()), Bytes(12, 0),
                            {0, 0, 5, 10, 0, 6, 0, 0}, Text("Arena"), {NET_MSG_PLAYER_INFO, 0, 1, 0, 5},
                            Text("Host"), {NET_MSG_ASSIGN_PLAYER_ID, 0x01}}));
        Frame(16);
        ASSERT_TRUE(g_Game.m_bClientReady);
        ASSERT_NE(LevelGetShip(1), nullptr);
    }
    // The host's ship somewhere, still.
    Bytes Snapshot(const plat::Vec3& position) {
        Bytes state = Cat({F(position.x), F(position.y), F(position.z), F(0), F(0), F(0), F(1), F(0), F(0), F(100),
                           F(0), F(0), {0, 255, 0, 0}});
        return Cat({{NET_MSG_SHIP_STATES, 1, 0x01}, state});
    }

    int m_Server = -1;
};

// The first snapshot puts the ship where the host has it; the next one's
// error is spread over the steps that follow, at no more than the pace a
// still ship is allowed, until it is there and the correction ends.
TEST_F(NetClientStateTest, ASnapshotsErrorIsSpreadOverTheStepsUntilTheShipIsThere) {
    Join();
    CShip& host = *LevelGetShip(1);
    const plat::Vec3 target = host.m_VecPosition + plat::Vec3{300.0f, 0.0f, 0.0f};
    Send(m_Server, Snapshot(target));
    Frame(16);
    EXPECT_NEAR(host.m_VecPosition.x, target.x, 1e-3f);
    Send(m_Server, Snapshot(target + plat::Vec3{0.5f, 0.0f, 0.0f}));
    Frame(16);
    const NetPlayerRecord& record = g_Game.m_PlayerRecords[1];
    EXPECT_TRUE(record.m_bInterpolating);
    EXPECT_GT(host.m_VecPosition.x, target.x);
    EXPECT_LE(host.m_VecPosition.x, target.x + 0.02f) << "a still ship slid";
    // At the 0.02 units allowed to the first frame, an error of 0.5 would need 25 frames; 60 leave
    // ample room.
    for (int i = 0; i < 60; ++i) Frame(16);
    EXPECT_FALSE(record.m_bInterpolating);
    EXPECT_NEAR(host.m_VecPosition.x, target.x + 0.5f, 1e-3f);
}

TEST_F(NetClientStateTest, AQuietClientSendsAKeepAliveAfter2000MsAndLeavesAfter5000MsOfSilence) {
    Join();
    Inbox inbox(m_Server);
    Frame(16);
    inbox.Take();
    // Nothing changes in the player's input, so only the keep-alive goes out.
    size_t uPings = 0;
    uint32_t u32Elapsed = 0;
    for (; u32Elapsed < 1900; u32Elapsed += 100) {
        Frame(100);
        uPings += inbox.Count(NET_MSG_PING);
    }
    EXPECT_EQ(uPings, 0u);
    // Cleared by hand, so that finding it set afterwards shows that the keep-alive period set it
    // again.
    g_Game.m_bResendControls = 0;
    // Five more frames go from 1,900 to 2,400 ms, past the 2,000 ms mark once and well short of a
    // second ping.
    for (; u32Elapsed < 2400; u32Elapsed += 100) {
        Frame(100);
        uPings += inbox.Count(NET_MSG_PING);
    }
    EXPECT_EQ(uPings, 1u);
    EXPECT_TRUE(g_Game.m_bResendControls);
    EXPECT_FALSE(LogHas("Server timeout"));
    // The host has sent nothing since Join. The 6,000 ms bound ends the loop if the time-out never
    // comes, and the checks below then fail instead of the test hanging.
    while (g_Game.m_pStateFunction == &CGame::ClientState && u32Elapsed < 6000) {
        Frame(100);
        u32Elapsed += 100;
    }
    EXPECT_TRUE(LogHas("HUD: Server timeout"));
    EXPECT_TRUE(LogHas("HUD: Disconnected from server"));
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(g_Game.m_pLevel, nullptr);
    EXPECT_EQ(inbox.Count(NET_MSG_DISCONNECT), 1u);
}

TEST_F(NetClientStateTest, AnUnreachableHostEndsTheJoinWithItsMessage) {
    const uint16_t u16Port = FreePort();
    UsePort(u16Port);
    g_GameSettings.m_s32GameMode = 6;
    g_GameSettings.m_strServerAddress = "127.0.0.1";
    // The refused connection is dealt with inside StartGame, so the menu state is checked without
    // running a frame.
    g_Game.StartGame();
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_TRUE(LogHas("HUD: Unable to connect to server"));
    EXPECT_TRUE(LogHas("special menu 10;"));
    EXPECT_FALSE(g_Game.m_NetSocket.m_bCreated);
}

}  // namespace
