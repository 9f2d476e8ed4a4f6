#pragma once
// The shipped game on the network against the test's own raw peers: a
// scripted host it joins, or raw clients of the match it hosts.
#include <sys/socket.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "Display/TextMaster.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "NetTestPeers.h"
#include "Networking/NetGameProtocol.h"
#include "Networking/NetMatch.h"
#include "Support/LanHost.h"
#include "Support/ShippedGameFixture.h"

class NetShippedGameTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        CHUDTextBoxComponent::m_bLogLines = true;
    }
    void TearDown() override {
        for (int fd : m_Fds) ::close(fd);
        CHUDTextBoxComponent::m_bLogLines = false;
        // The players a match counted outlive it until the next one starts.
        g_s32NetPlayerCount = 0;
        unsetenv("QUORVEX_NET_PORT");
        ShippedGameTest::TearDown();
    }
    void UsePort(uint16_t u16Port) { setenv("QUORVEX_NET_PORT", std::to_string(u16Port).c_str(), 1); }
    bool LogHas(const std::string& strText) const { return m_Dir.Read("log.txt").find(strText) != std::string::npos; }
    void Frame(uint32_t u32Ms) {
        m_Clock.Advance(u32Ms);
        g_Game.RunFrame();
    }
    std::string MenuShownAfterFade() {
        for (int i = 0; i < 100 && g_MenuSystem.IsFading(); ++i) Frame(16);
        return g_MenuSystem.m_pCurrentMenu ? g_MenuSystem.m_pCurrentMenu->m_strName : "";
    }
    // The names in the score list, top row first.
    static std::vector<std::string> ScoreListNames() {
        std::vector<std::string> names;
        const CHUDTextTableComponent& list = *g_Game.m_pHUD->m_pScoreList;
        for (uint32_t row = 1; row < CHUD::SCORE_ROWS; ++row)
            if (!list.m_Cells[row][2].empty()) names.push_back(list.m_Cells[row][2]);
        return names;
    }
    // The texts one frame of the screen draws.
    std::vector<std::string> TextsDrawnInAFrame() {
        g_TextMaster.Clear(TEXT_CLEAR_STRINGS);
        Frame(16);
        std::vector<std::string> texts;
        for (const CachedText& text : g_TextMaster.m_StringCache) texts.push_back(text.m_strText);
        return texts;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& strText) {
        return std::find(texts.begin(), texts.end(), strText) != texts.end();
    }

    // The shipped game joined the test's host, which named its players
    // (player id 0 first) and then gave the game its player id.
    void JoinScriptedHost(uint8_t u8Mode, const std::string& strName, const std::vector<std::string>& players) {
        uint16_t u16Port = 0;
        const int listener = Listen(u16Port);
        m_Fds.push_back(listener);
        UsePort(u16Port);
        std::thread host([&] {
            m_Host = ::accept(listener, nullptr, nullptr);
            const uint8_t id[2] = {NET_MSG_LOCAL_ID, 0x10};
            ::send(m_Host, id, 2, MSG_NOSIGNAL);
        });
        g_GameSettings.m_s32GameMode = u8Mode + 1;
        g_GameSettings.m_strServerAddress = "127.0.0.1";
        g_GameSettings.m_strPlayerName = strName;
        g_GameSettings.m_strPlayerShip = "Beth";
        g_Game.StartGame();
        host.join();
        m_Fds.push_back(m_Host);
        ::fcntl(m_Host, F_SETFL, O_NONBLOCK);
        NoSendDelay(m_Host);
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::ClientState);
        const std::string strLevel = NET_TEST_LEVEL;
        Bytes welcome = Cat({{NET_MSG_GAME_SETTINGS, 0, 0, 0}, F(g_Timer.GetElapsedSeconds()), Bytes(12, 0),
                             {0, 0, u8Mode, 10, 0, static_cast<uint8_t>(strLevel.size() + 1), 0, 0}, Text(strLevel)});
        for (size_t i = 0; i < players.size(); ++i) {
            const Bytes info = Cat({{NET_MSG_PLAYER_INFO, static_cast<uint8_t>(i), 1, static_cast<uint8_t>(i % 2),
                                     static_cast<uint8_t>(players[i].size() + 1)},
                                    Text(players[i])});
            welcome.insert(welcome.end(), info.begin(), info.end());
        }
        const Bytes assign = {NET_MSG_ASSIGN_PLAYER_ID, static_cast<uint8_t>(players.size())};
        welcome.insert(welcome.end(), assign.begin(), assign.end());
        Send(m_Host, welcome);
        Frame(16);
        ASSERT_TRUE(g_Game.m_bClientReady);
    }

    // The shipped game hosts the mode with no computer ship, a round of the
    // length given, under the player name.
    uint16_t Host(int32_t s32Mode, const std::string& strName, int32_t s32RoundMs) {
        const uint16_t u16Port = HostLanMatch(s32Mode, strName, s32RoundMs);
        EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
        return u16Port;
    }
    // A raw client that joins the game's match under the name.
    int JoinAs(uint16_t u16Port, uint8_t u8Host, const std::string& strName, uint8_t u8Team) {
        const int fd = Connect(u16Port);
        m_Fds.push_back(fd);
        NoSendDelay(fd);
        Frame(16);
        EXPECT_TRUE(g_Game.m_NetSocket.m_Slots[u8Host].m_bConnected) << int(u8Host);
        const uint8_t u8Id = static_cast<uint8_t>(u8Host << 4 | 0x0F);
        Send(fd, Cat({{NET_MSG_CLIENT_READY, u8Id},
                      {NET_MSG_PLAYER_INFO, u8Id, 1, u8Team, static_cast<uint8_t>(strName.size() + 1)},
                      Text(strName)}));
        Frame(16);
        return fd;
    }

    std::vector<int> m_Fds;
    int m_Host = -1;
};
