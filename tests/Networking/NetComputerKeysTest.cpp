// A LAN match of the shipped game, host or client, whose player has handed
// the ship to the computer with the console's SET AIINPUT: the keys that
// are the player's and not the ship's still do what they do, and the peer
// hears how the computer flies.
#include <algorithm>
#include <string>
#include <vector>

#include "Application/Console.h"
#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Core/AssetStore.h"
#include "Display/Cursor.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextTableComponent.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "NetShippedGameFixture.h"
#include "Networking/NetMatch.h"
#include "Pilots/Pilot.h"
#include "PlayerKeys.h"
#include "Platform/Window.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

constexpr uint8_t SCAN_ESC = 0x01;
constexpr uint8_t SCAN_TAB = 0x0F;

class NetComputerKeysTest : public NetShippedGameTest {
protected:
    // Hosting, with a raw client in slot 1 that keeps the line alive.
    void HostWithAClient() {
        const uint16_t u16Port = Host(5, "Host", 0);
        m_Peer = JoinAs(u16Port, 1, "Ann", 0);
        m_Inbox = Inbox(m_Peer);
        m_bHosting = true;
        Play();
    }
    // Joined to the test's host, which keeps the line alive and echoes the
    // client's own input as a host does.
    void JoinTheTestsHost() {
        JoinScriptedHost(5, "Me", {"Host"});
        m_Peer = m_Host;
        m_Inbox = Inbox(m_Peer);
        Play();
    }
    // The menus' way into a match, then the computer at the controls
    // through the console, closed again, unless the player is to fly.
    void Play() {
        CMenu* pPlaying = nullptr;
        g_Assets.GetAsset("playing", pPlaying);
        g_MenuSystem.ChangeMenu(pPlaying, true);
        if (m_bPlayerFlies) return;
        m_Keys.ToggleConsole();
        m_Keys.TypeLine("set aiinput");
        m_Keys.ToggleConsole();
        ASSERT_FALSE(g_Console.m_bOpen);
        m_bSteeredAlone = false;
    }

    // 16 ms unless a test says otherwise, a frame of a 60 Hz display: the
    // level steps once in each.
    void Frame() {
        m_Clock.Advance(m_u32FrameMs);
        g_Game.RunFrame();
        for (const Bytes& message : m_Inbox.Take()) {
            if (message[0] != NET_MSG_SHIP_INPUT) continue;
            m_InputHeard.push_back(message);
            if (!m_bHosting) Send(m_Peer, message);
        }
        const Bytes alive = m_bHosting ? Bytes{NET_MSG_PING, 0x1F} : Bytes{NET_MSG_SHIP_STATES, 0x10, 0};
        Send(m_Peer, alive);
        const CPilot& pilot = *LevelGetShip(0)->m_pPilot;
        m_bSteeredAlone = m_bSteeredAlone || pilot.GetSteerX() != g_Cursor.m_fX || pilot.GetSteerY() != g_Cursor.m_fY;
    }

    static std::string CurrentMenu() { return g_MenuSystem.m_pCurrentMenu->m_strName; }
    static bool ScoresShown() { return g_Game.m_pHUD->m_pScoreList->m_bVisible != 0; }
    void PressF1() {
        plat::WindowEvent f1;
        f1.type = plat::WindowEventType::KeyDown;
        f1.scanCode = plat::SCAN_F1;
        HandleWindowEvent(f1);
        m_Keys.Frames(6);
    }

    // Each key and its second press, the computer flying all along; the
    // console's key last, which gives the player the ship back.
    void ExpectThePlayersKeysWork() {
        m_Keys.Tap(SCAN_ESC);
        EXPECT_EQ(CurrentMenu(), "pause") << "Esc opens the pause menu";
        m_Keys.Tap(SCAN_ESC);
        EXPECT_EQ(CurrentMenu(), "playing") << "Esc again closes it";
        const bool bScores = ScoresShown();
        m_Keys.Tap(SCAN_TAB);
        EXPECT_NE(ScoresShown(), bScores) << "Tab shows the score list";
        m_Keys.Tap(SCAN_TAB);
        EXPECT_EQ(ScoresShown(), bScores) << "Tab again hides it";
        m_Keys.Tap(PlayerKeys::ScanOf('b'));
        EXPECT_TRUE(g_Game.m_pNetMatch->IsChatOpen()) << "the chat key opens the chat line";
        m_Keys.Tap(SCAN_ENTER);
        EXPECT_FALSE(g_Game.m_pNetMatch->IsChatOpen()) << "Enter on the empty chat line";
        PressF1();
        EXPECT_TRUE(g_bHelpScreen[0] && g_Game.IsPaused()) << "F1 shows the help screen";
        PressF1();
        EXPECT_FALSE(g_bHelpScreen[0] || g_Game.IsPaused()) << "F1 again hides it";
        EXPECT_TRUE(m_bSteeredAlone) << "the computer flew the ship";

        m_Keys.ToggleConsole();
        EXPECT_TRUE(g_Console.m_bOpen) << "the console's key opens the console";
        m_Keys.TypeLine("set playerinput");
        m_Keys.ToggleConsole();
        EXPECT_FALSE(g_Console.m_bOpen);
        m_bSteeredAlone = false;
        m_Keys.Frames(30);
        EXPECT_FALSE(m_bSteeredAlone) << "SET PLAYERINPUT gave the player the ship back";
    }

    // What the peer heard of the own ship's input while the computer flew:
    // the steering, and keys besides.
    void ExpectThePeerHeardTheComputer(uint8_t u8OwnId) {
        size_t uSteered = 0, uKeyed = 0;
        for (const Bytes& message : m_InputHeard) {
            if ((message[1] & 0x0F) != u8OwnId) continue;
            uSteered += (message[2] & 0xC0) != 0;
            uKeyed += (message[2] & 0x3F) != 0;
        }
        EXPECT_GT(uSteered, 10u) << "the peer heard how the computer steered";
        EXPECT_GT(uKeyed, 0u) << "the peer heard what the computer pressed";
    }

    // Down for six frames and up for six, as a player's key is down for
    // about a tenth of a second.
    PlayerKeys m_Keys{[this] { Frame(); }, 6};
    int m_Peer = -1;
    bool m_bHosting = false;
    bool m_bPlayerFlies = false;
    uint32_t m_u32FrameMs = 16;
    // The ship steered other than the player's cursor does.
    bool m_bSteeredAlone = false;
    Inbox m_Inbox{-1};
    std::vector<Bytes> m_InputHeard;
};

TEST_F(NetComputerKeysTest, OnAHostThePlayersKeysStayThePlayersWhileTheComputerFlies) {
    HostWithAClient();
    ASSERT_FALSE(HasFatalFailure());
    ExpectThePlayersKeysWork();
    ExpectThePeerHeardTheComputer(0);
}

TEST_F(NetComputerKeysTest, OnAClientThePlayersKeysStayThePlayersWhileTheComputerFlies) {
    JoinTheTestsHost();
    ASSERT_FALSE(HasFatalFailure());
    ExpectThePlayersKeysWork();
    ExpectThePeerHeardTheComputer(g_Game.m_NetSocket.m_u8PlayerId);
}

// The level steps every 16 ms of the clock and the polls read the keys on
// those steps; the menus look once a frame. Esc, held for about a tenth of
// a second as a player presses it, opens and closes the pause menu at every
// frame length a display may give, on a host and on a client.
class NetEscFrameLengthTest : public NetComputerKeysTest {
protected:
    void ExpectEscWorksAtEveryFrameLength() {
        for (uint32_t u32Ms : {16u, 20u, 25u, 33u, 40u, 50u, 7u, 2u, 1u}) {
            m_u32FrameMs = u32Ms;
            PlayerKeys keys{[this] { Frame(); }, static_cast<int>(std::max(2u, 100u / u32Ms))};
            keys.Tap(SCAN_ESC);
            EXPECT_EQ(CurrentMenu(), "pause") << "Esc did not open the pause menu at " << u32Ms << " ms frames";
            keys.Tap(SCAN_ESC);
            EXPECT_EQ(CurrentMenu(), "playing") << "Esc did not close the pause menu at " << u32Ms << " ms frames";
        }
    }
};

TEST_F(NetEscFrameLengthTest, OnAHostEscOpensThePauseMenuAtEveryFrameLength) {
    m_bPlayerFlies = true;
    HostWithAClient();
    ASSERT_FALSE(HasFatalFailure());
    ExpectEscWorksAtEveryFrameLength();
}

TEST_F(NetEscFrameLengthTest, OnAClientEscOpensThePauseMenuAtEveryFrameLength) {
    m_bPlayerFlies = true;
    JoinTheTestsHost();
    ASSERT_FALSE(HasFatalFailure());
    ExpectEscWorksAtEveryFrameLength();
}

}  // namespace
