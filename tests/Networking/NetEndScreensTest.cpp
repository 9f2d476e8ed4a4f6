// The shipped game on the network as a player meets it: the pings its score
// list shows, and how a network game ends, on the shipped menus: a client
// that loses its server sees the lost connection's screen, a client that
// finds the match full is told so while the match goes on, and a join that
// finds no server shows why. The text hook logs every line of the message
// box, the announcer's included.
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/TestHooks.h"
#include "Core/Timer.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "MenuSystem/MenuText.h"
#include "NetShippedGameFixture.h"
#include "Networking/NetMatch.h"
#include "Ships/LevelLookups.h"
#include "Support/FreePort.h"

namespace {

constexpr const char* LEVEL = NET_TEST_LEVEL;

class NetEndScreensTest : public NetShippedGameTest {
protected:
    // The shipped game joined the test's host, which gave it its id, the
    // settings of the shipped level and its own player: the client plays.
    void JoinScriptedHost() {
        NetShippedGameTest::JoinScriptedHost(5, "Client", {"Host"});
        ASSERT_NE(LevelGetShip(1), nullptr);
    }

    // The score list's ping cell in the row of a local slot; "" without one.
    static std::string PingOfSlot(uint8_t u8Slot) {
        const CHUDTextTableComponent& list = *g_Game.m_pHUD->m_pScoreList;
        for (uint32_t row = 1; row < CHUD::SCORE_ROWS; ++row)
            if (list.m_Cells[row][1] == std::to_string(u8Slot)) return list.m_Cells[row][6];
        return "";
    }
};

// The client times its own keep-alive against the host's answer: 16 ms
// there and back show as 8 ms on its own row.
TEST_F(NetEndScreensTest, AClientsScoreListShowsItsPingOnceTheHostAnswers) {
    JoinScriptedHost();
    EXPECT_EQ(PingOfSlot(0), "0 ms");
    Inbox inbox(m_Host);
    // The ping for the host's clock on entering the map goes unanswered.
    ASSERT_EQ(inbox.Count(NET_MSG_PING), 1u);
    size_t uPings = 0;
    for (int i = 0; i < 30 && uPings == 0; ++i) {
        Frame(100);
        uPings = inbox.Count(NET_MSG_PING);
    }
    ASSERT_EQ(uPings, 1u) << "the keep-alive";
    Send(m_Host, {NET_MSG_PONG, 0x10});
    Frame(16);
    EXPECT_EQ(PingOfSlot(0), "8 ms");
    EXPECT_EQ(PingOfSlot(1), "0 ms") << "the host's row: a client measures no other";
}

// The host times a client's echo of its answer and shows it on that
// client's row.
TEST_F(NetEndScreensTest, AHostsScoreListShowsEachClientsPing) {
    UsePort(FreePort());
    const uint16_t u16Port = static_cast<uint16_t>(std::stoi(std::getenv("QUORVEX_NET_PORT")));
    g_GameSettings.m_s32GameMode = 5;
    g_GameSettings.m_strPlayerName = "Host";
    g_GameSettings.m_strPlayerShip = "Beth";
    g_GameSettings.m_strLevel = LEVEL;
    for (std::string& strShip : g_GameSettings.m_strOpponentShips) strShip = "NONE";
    g_Game.StartGame();
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    const int client = Connect(u16Port);
    m_Fds.push_back(client);
    Frame(16);
    Send(client, Cat({{NET_MSG_CLIENT_READY, 0x1F}, {NET_MSG_PLAYER_INFO, 0x1F, 1, 0, 4}, Text("Ann")}));
    Frame(16);
    ASSERT_NE(LevelGetShip(1), nullptr);
    Inbox inbox(client);
    inbox.Take();
    EXPECT_EQ(PingOfSlot(1), "0 ms");
    Send(client, {NET_MSG_PING, 0x11});
    Frame(16);
    ASSERT_EQ(inbox.Count(NET_MSG_PONG), 1u);
    Send(client, {NET_MSG_PONG, 0x11});
    Frame(16);
    EXPECT_EQ(PingOfSlot(1), "8 ms");
    EXPECT_EQ(PingOfSlot(0), "0 ms") << "the host's own row";
}

// The host's kill of this copy's ship: the announcer's lines join the
// network's own in the message box, and the log has every one of them.
TEST_F(NetEndScreensTest, TheTextHookLogsEveryLineOfTheMessageBox) {
    JoinScriptedHost();
    const CHUDTextBoxComponent& box = *g_Game.m_pHUD->m_pMessageBox;
    const uint32_t u32Before = box.m_u32RowsInUse;
    Send(m_Host, Cat({{NET_MSG_KILL, 1, 0, 1, 1, 1, 0, 0}, F(0.0f), F(0.0f), F(1.0f)}));
    Frame(16);
    ASSERT_GT(box.m_u32RowsInUse, u32Before) << "the announcer spoke";
    const std::string strLog = m_Dir.Read("log.txt");
    for (uint32_t i = 0; i < box.m_u32RowsInUse; ++i) {
        const uint32_t u32Row = (box.m_u32Head + i) % box.m_u32NumRows;
        // A wrapped message is logged whole, its first row after the prefix.
        const std::string strWanted = (box.m_RowStartsMessage[u32Row] ? "HUD: " : "") + box.m_Rows[u32Row];
        EXPECT_NE(strLog.find(strWanted), std::string::npos) << strWanted;
    }
}

// Every text of the menu on screen, one after the other.
std::string ScreenText() {
    std::string strText;
    if (const CMenu* pMenu = g_MenuSystem.m_pCurrentMenu)
        for (const CMenuObject* pObject : pMenu->m_Objects)
            if (const auto* pText = dynamic_cast<const CMenuText*>(pObject)) strText += pText->m_strText + "\n";
    return strText;
}

struct LossCase {
    const char* pszName;
    // What the host does to the playing client.
    void (*pfnLose)(NetEndScreensTest& test, int host);
    // What the screen must say of it.
    const char* pszSaid;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.pszName; }

class NetLostConnectionTest : public NetEndScreensTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(NetLostConnectionTest, ShowsTheDisconnectedScreenInsteadOfTheEndMenu) {
    JoinScriptedHost();
    GetParam().pfnLose(*this, m_Host);
    for (int i = 0; i < 100 && g_Game.m_pStateFunction == &CGame::ClientState; ++i) Frame(100);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_TRUE(LogHas("HUD: Disconnected from server"));
    EXPECT_EQ(MenuShownAfterFade(), "network_disconnect");
    EXPECT_NE(ScreenText().find(GetParam().pszSaid), std::string::npos)
        << "the screen does not say \"" << GetParam().pszSaid << "\" of what happened:\n" << ScreenText();
}

INSTANTIATE_TEST_SUITE_P(
    Losses, NetLostConnectionTest,
    ::testing::Values(
        // The host says nothing more: the client's time-out.
        LossCase{"ServerTimeout", [](NetEndScreensTest&, int) {}, "stopped answering"},
        // As when the host ends the match, quits or has no place for it.
        LossCase{"HostQuits", [](NetEndScreensTest&, int host) { Send(host, {NET_MSG_DISCONNECT, 0x00}); },
                 "closes it when its match ends, when it quits"},
        LossCase{"ConnectionClosed", [](NetEndScreensTest&, int host) { ::shutdown(host, SHUT_RDWR); },
                 "closed the connection"},
        LossCase{"BadMessage", [](NetEndScreensTest&, int host) { Send(host, {NET_MSG_ASSIGN_PLAYER_ID, 0x0F}); },
                 "sent what cannot be read"}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.pszName); });

// The host keeps one slot for its computer ship; six clients fill the rest.
// The seventh is accepted, finds no ship and is told it is disconnected;
// the host and the six others play on.
TEST_F(NetEndScreensTest, AClientWithoutAShipIsToldSoAndTheMatchGoesOn) {
    const uint16_t u16Port = FreePort();
    UsePort(u16Port);
    g_GameSettings.m_s32GameMode = 5;
    g_GameSettings.m_strPlayerName = "Host";
    g_GameSettings.m_strPlayerShip = "Beth";
    g_GameSettings.m_strLevel = LEVEL;
    for (std::string& strShip : g_GameSettings.m_strOpponentShips) strShip = "NONE";
    g_GameSettings.m_strOpponentShips[0] = "RANDOM";
    g_GameSettings.m_s32AISkill[0] = 50;
    g_Game.StartGame();
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    ASSERT_NE(LevelGetShip(1), nullptr) << "the computer ship";

    std::vector<int> clients;
    for (uint8_t u8Host = 1; u8Host <= 7; ++u8Host) {
        const int fd = Connect(u16Port);
        m_Fds.push_back(fd);
        clients.push_back(fd);
        Frame(16);
        ASSERT_TRUE(g_Game.m_NetSocket.m_Slots[u8Host].m_bConnected) << int(u8Host);
        Inbox(fd).Take();
        const std::string strName = "P" + std::to_string(u8Host);
        Send(fd, Cat({{NET_MSG_CLIENT_READY, static_cast<uint8_t>(u8Host << 4 | 0x0F)},
                      {NET_MSG_PLAYER_INFO, static_cast<uint8_t>(u8Host << 4 | 0x0F), 1, 0,
                       static_cast<uint8_t>(strName.size() + 1)},
                      Text(strName)}));
        Frame(16);
    }
    EXPECT_TRUE(LogHas("HUD: Error: Unable to add ship for player"));

    // The last one reads the notice, then the end of its connection.
    Bytes received;
    uint8_t buffer[8192];
    ssize_t got = 0;
    while ((got = ::recv(clients.back(), buffer, sizeof buffer, 0)) > 0) received.insert(received.end(), buffer, buffer + got);
    EXPECT_EQ(got, 0) << "the host closed the connection";
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(Bytes(received.end() - 2, received.end()), (Bytes{NET_MSG_DISCONNECT, 0x00}));
    EXPECT_FALSE(g_Game.m_NetSocket.m_Slots[7].m_bConnected);

    EXPECT_EQ(g_Game.m_NetSocket.m_u8ClientCount, 6);
    for (uint8_t u8Slot = 0; u8Slot < 8; ++u8Slot) EXPECT_NE(LevelGetShip(u8Slot), nullptr) << int(u8Slot);
    for (size_t i = 0; i + 1 < clients.size(); ++i) Send(clients[i], {NET_MSG_PING, 0});
    Frame(16);
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    for (uint8_t u8Host = 1; u8Host <= 6; ++u8Host) EXPECT_TRUE(g_Game.m_NetSocket.m_Slots[u8Host].m_bConnected);
    for (size_t i = 0; i + 1 < clients.size(); ++i) EXPECT_EQ(Inbox(clients[i]).Count(NET_MSG_DISCONNECT), 0u) << i;
}

// The join hook, with nothing listening there, leaves the screen that says
// so, as the menus' own join does.
TEST_F(NetEndScreensTest, TheJoinHookShowsTheUnavailableScreenWhenNoServerAnswers) {
    UsePort(FreePort());
    setenv("QUORVEX_NET_JOIN", "127.0.0.1", 1);
    setenv("QUORVEX_LOG_HUD_TEXT", "1", 1);
    StartMatchFromHook();
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_TRUE(LogHas("HUD: Unable to connect to server"));
    EXPECT_EQ(MenuShownAfterFade(), "network_unavailable");
    EXPECT_NE(ScreenText().find("No server answered there"), std::string::npos) << ScreenText();
}

// An address that is none is not told as a server that did not answer.
TEST_F(NetEndScreensTest, AJoinAtAMalformedAddressIsNotToldNoServerAnswered) {
    UsePort(FreePort());
    g_GameSettings.m_s32GameMode = 6;
    g_GameSettings.m_strServerAddress = "0.0.0.127.0.0.1";
    g_Game.StartGame();
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(MenuShownAfterFade(), "network_unavailable");
    EXPECT_NE(ScreenText().find("the address is not four numbers"), std::string::npos)
        << "a malformed address is told only that no server answered:\n" << ScreenText();
}

}  // namespace
