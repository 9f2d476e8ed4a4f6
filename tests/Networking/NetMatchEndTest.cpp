// The end of a network match on the shipped game, host and client, free for
// all and teams: every copy that read the match result ends on its end
// screen with the score list, whoever closes the connection first, and
// players who joined under one name are told apart by number on every copy.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "HUD/HUDConstants.h"
#include "NetShippedGameFixture.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

using NetMatchEndTest = NetShippedGameTest;

// The names in the player-info messages of a stream.
std::vector<std::string> PlayerInfoNames(const std::vector<Bytes>& messages) {
    std::vector<std::string> names;
    for (const Bytes& message : messages) {
        if (message[0] == NET_MSG_PLAYER_INFO) names.emplace_back(message.begin() + 5, message.end() - 1);
    }
    return names;
}

// Everything the peer is sent until the game closes the connection; false
// when it stays open.
bool ReadToTheEnd(int fd, Bytes& received) {
    uint8_t buffer[8192];
    for (int i = 0; i < 1000; ++i) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0) return true;
        if (got > 0) received.insert(received.end(), buffer, buffer + got);
        if (got < 0) std::this_thread::yield();
    }
    return false;
}

std::vector<uint8_t> MessageTypes(const Bytes& stream) {
    std::vector<uint8_t> types;
    for (size_t offset = 0; offset < stream.size();) {
        const long length = NetMessageLength(stream.data() + offset, stream.size() - offset);
        if (length <= 0) break;
        types.push_back(stream[offset]);
        offset += static_cast<size_t>(length);
    }
    return types;
}

struct ClientEnding {
    const char* pszName;
    uint8_t u8Mode;
    // What the host sends after the match result, or how it goes.
    void (*pfnEnd)(int host);
};

void PrintTo(const ClientEnding& c, std::ostream* os) { *os << c.pszName; }

class NetClientMatchEndTest : public NetMatchEndTest, public ::testing::WithParamInterface<ClientEnding> {};

// The host decides the match, then leaves before this copy's own end: the
// client ends on its end screen with the result, never the lost
// connection's screen.
TEST_P(NetClientMatchEndTest, AClientThatReadTheResultEndsOnTheEndScreenWithTheScores) {
    JoinScriptedHost(GetParam().u8Mode, "Client", {"Host"});
    ASSERT_NE(LevelGetShip(1), nullptr);
    // Host 2 kills, the client 5: the client wins.
    Send(m_Host, {NET_MSG_SCORES, 0, 2, 2, 0, 5, 1});
    Frame(16);
    Send(m_Host, {NET_MSG_MATCH_RESULT, 0, 1, 2, 0, 0});
    Frame(16);
    ASSERT_TRUE(g_Game.m_bNetMatchOver) << m_Dir.Read("log.txt");
    EXPECT_EQ(g_MenuSystem.m_pCurrentMenu->m_strName, "match_over");
    GetParam().pfnEnd(m_Host);
    for (int i = 0; i < 100 && g_Game.m_pStateFunction == &CGame::ClientState; ++i) Frame(16);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(MenuShownAfterFade(), "client_over");
    EXPECT_FALSE(LogHas("HUD: Disconnected from server"));
    EXPECT_EQ(ScoreListNames(), (std::vector<std::string>{"Client", "Host"})) << "the winner on top";
    const std::vector<std::string> drawn = TextsDrawnInAFrame();
    EXPECT_TRUE(Has(drawn, "Client") && Has(drawn, "Host")) << "the end screen shows the score list";
    EXPECT_TRUE(Has(drawn, "The match has ended."));
    EXPECT_FALSE(Has(drawn, HUD_LEVEL_END_TEXT)) << "the client won";
}

// Equal scores stand in the order of the players' ids, as on the host, not
// with this copy's own ship first; a free-for-all level at the top says so
// on the end screen.
TEST_P(NetClientMatchEndTest, EqualScoresListInTheHostsOrderAndALevelEndSaysSo) {
    JoinScriptedHost(GetParam().u8Mode, "Client", {"Ann", "Bob", "Cid"});
    // By player id: Ann and Cid 2, Bob and this copy -1.
    Send(m_Host, {NET_MSG_SCORES, 0, 4, 1, 0, 0, 1, 1, 0, 0, 1});
    Frame(16);
    EXPECT_EQ(ScoreListNames(), (std::vector<std::string>{"Ann", "Cid", "Bob", "Client"}));
    Send(m_Host, {NET_MSG_MATCH_RESULT, 0, 255, 4, 0, 0, 0, 0});
    Frame(16);
    GetParam().pfnEnd(m_Host);
    for (int i = 0; i < 100 && g_Game.m_pStateFunction == &CGame::ClientState; ++i) Frame(16);
    EXPECT_EQ(MenuShownAfterFade(), "client_over");
    EXPECT_EQ(ScoreListNames(), (std::vector<std::string>{"Ann", "Cid", "Bob", "Client"}));
    // In teams Ann and Cid make the red team's lead.
    EXPECT_EQ(Has(TextsDrawnInAFrame(), HUD_LEVEL_END_TEXT), GetParam().u8Mode == 5);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, NetClientMatchEndTest,
    ::testing::Values(
        ClientEnding{"HostsNoticeFreeForAll", 5, [](int host) { Send(host, {NET_MSG_DISCONNECT, 0x00}); }},
        ClientEnding{"HostsNoticeTeams", 8, [](int host) { Send(host, {NET_MSG_DISCONNECT, 0x00}); }},
        ClientEnding{"HostClosesFreeForAll", 5, [](int host) { ::shutdown(host, SHUT_RDWR); }},
        ClientEnding{"HostClosesTeams", 8, [](int host) { ::shutdown(host, SHUT_RDWR); }}),
    [](const ::testing::TestParamInfo<ClientEnding>& info) { return std::string(info.param.pszName); });

// A host that leaves before the match is decided is a lost connection.
TEST_F(NetMatchEndTest, AHostThatLeavesBeforeTheResultIsALostConnection) {
    JoinScriptedHost(5, "Client", {"Host"});
    Send(m_Host, {NET_MSG_DISCONNECT, 0x00});
    for (int i = 0; i < 100 && g_Game.m_pStateFunction == &CGame::ClientState; ++i) Frame(16);
    EXPECT_EQ(MenuShownAfterFade(), "network_disconnect");
}

struct HostCase {
    const char* pszName;
    int32_t s32Mode;
    const char* pszEndMenu;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.pszName; }

class NetHostMatchEndTest : public NetMatchEndTest, public ::testing::WithParamInterface<HostCase> {};

// Three players join a host under its own name and play a timed round to
// its end: the host numbers the repeats and tells every client so, every
// client reads the result before the host closes its connection, and the
// host's end screen shows the score list with every player.
TEST_P(NetHostMatchEndTest, EveryClientReadsTheResultAndTheHostsEndScreenShowsTheScores) {
    const uint16_t u16Port = Host(GetParam().s32Mode, "Player", 4000);
    std::vector<int> clients;
    std::vector<Inbox> inboxes;
    for (uint8_t u8Host = 1; u8Host <= 3; ++u8Host) {
        clients.push_back(JoinAs(u16Port, u8Host, "Player", u8Host % 2));
    }
    for (int fd : clients) inboxes.emplace_back(fd);
    const std::vector<std::string> expected = {"Player", "Player 1", "Player 2", "Player 3"};
    for (uint8_t u8Slot = 0; u8Slot < 4; ++u8Slot) {
        ASSERT_NE(LevelGetShip(u8Slot), nullptr);
        EXPECT_EQ(LevelGetShip(u8Slot)->m_strDisplayName, expected[u8Slot]);
    }
    EXPECT_TRUE(LogHas("Player 3 joined the game as"));
    // The first client heard of the two after it by their numbered names.
    const std::vector<std::string> firstHeard = PlayerInfoNames(inboxes[0].Take());
    EXPECT_TRUE(std::count(firstHeard.begin(), firstHeard.end(), "Player 2") == 1 &&
                std::count(firstHeard.begin(), firstHeard.end(), "Player 3") == 1);
    const std::vector<std::string> lastHeard = PlayerInfoNames(inboxes[2].Take());
    for (const char* pszName : {"Player", "Player 1", "Player 2"})
        EXPECT_EQ(std::count(lastHeard.begin(), lastHeard.end(), pszName), 1) << pszName;

    // The clients keep talking until the round ends.
    for (int i = 0; i < 100 && !g_Game.m_bNetMatchOver; ++i) {
        for (int fd : clients) Send(fd, {NET_MSG_PING, 0});
        Frame(100);
    }
    ASSERT_TRUE(g_Game.m_bNetMatchOver);
    for (int i = 0; i < 200 && g_Game.m_pStateFunction == &CGame::HostState; ++i) Frame(100);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState) << "the match-over screen ends the game";
    for (size_t i = 0; i < clients.size(); ++i) {
        Bytes stream;
        EXPECT_TRUE(ReadToTheEnd(clients[i], stream)) << "client " << i + 1;
        const std::vector<uint8_t> types = MessageTypes(stream);
        const auto result = std::find(types.begin(), types.end(), NET_MSG_MATCH_RESULT);
        EXPECT_TRUE(result != types.end()) << "client " << i + 1 << " got the result";
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.back(), NET_MSG_DISCONNECT) << "client " << i + 1 << ": the notice comes last";
        EXPECT_TRUE(result < types.end() - 1) << "client " << i + 1 << ": the result before the notice";
    }
    EXPECT_EQ(MenuShownAfterFade(), GetParam().pszEndMenu);
    EXPECT_EQ(ScoreListNames(), expected) << "nobody scored: the players' order, as every client lists them";
    const std::vector<std::string> drawn = TextsDrawnInAFrame();
    for (const std::string& strName : expected) EXPECT_TRUE(Has(drawn, strName)) << strName << " is on the end screen";
    EXPECT_TRUE(Has(drawn, HUD_LEVEL_END_TEXT)) << "the match ended level";
}

INSTANTIATE_TEST_SUITE_P(Modes, NetHostMatchEndTest,
                         ::testing::Values(HostCase{"FreeForAll", 5, "server_death_free_over"},
                                           HostCase{"Teams", 8, "server_death_team_over"}),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.pszName); });

// A client whose name the host numbered shows itself by that number too,
// so its rows and lines name the same player as everyone else's; a name
// nobody else has stays plain.
TEST_F(NetMatchEndTest, AClientShowsItsOwnNameAsTheHostNumberedIt) {
    JoinScriptedHost(5, "Player", {"Player", "Player 1"});
    ASSERT_NE(LevelGetShip(0), nullptr);
    EXPECT_EQ(LevelGetShip(0)->m_strDisplayName, "Player 2");
    std::vector<std::string> names = ScoreListNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Player", "Player 1", "Player 2"}));
}

TEST_F(NetMatchEndTest, AClientWithANameOfItsOwnKeepsItPlain) {
    JoinScriptedHost(5, "Ann", {"Player", "Player 1"});
    ASSERT_NE(LevelGetShip(0), nullptr);
    EXPECT_EQ(LevelGetShip(0)->m_strDisplayName, "Ann");
}

}  // namespace
