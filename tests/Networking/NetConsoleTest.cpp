// The console in a LAN match of the shipped game, typed into as a player
// types: its keys go to the console alone. The own ship's controls, what
// the peers are told of them and the chat line stay as they were, while a
// client plays on and so keeps the host's ship taking its controls. The
// key that opens the chat line, and a key held as the console opens, are
// not typed into them.
#include <cstdlib>
#include <string>
#include <vector>

#include "Application/Console.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextInputComponent.h"
#include "Input/Input.h"
#include "NetTestPeers.h"
#include "PlayerKeys.h"
#include "Networking/NetMatch.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Support/LanHost.h"
#include "Support/ShippedGameFixture.h"

namespace {

class NetConsoleTest : public ShippedGameTest {
protected:
    void TearDown() override {
        for (int fd : m_Fds) ::close(fd);
        unsetenv("QUORVEX_NET_PORT");
        ShippedGameTest::TearDown();
        g_GameSettings = m_SavedSettings;
        g_Console.m_History = ConsoleHistory{};
    }

    // Hosts the shipped level with no computer pilots; one client joins
    // and gets the ship in slot 1.
    void HostWithAClient() {
        const uint16_t u16Port = HostLanMatch(5, "Host", 0);
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
        m_Client = Connect(u16Port);
        m_Fds.push_back(m_Client);
        Frame();
        Send(m_Client, Cat({{NET_MSG_CLIENT_READY, 0x1F}, {NET_MSG_PLAYER_INFO, 0x1F, 1, 0, 4}, Text("Ann")}));
        Frame();
        ASSERT_NE(LevelGetShip(1), nullptr);
    }

    // One frame, by default of 25 ms, long enough that the host reads its
    // input in every one; the client sends an empty batch of controls each
    // time, as a playing client does, so the host's ships take their
    // controls.
    void Frame() {
        if (m_Client >= 0 && LevelGetShip(1)) Send(m_Client, {NET_MSG_SHIP_INPUT, 0x11, 0});
        m_Clock.Advance(m_u32FrameMs);
        g_Game.RunFrame();
        m_bChatOpened = m_bChatOpened || g_Game.m_pNetMatch->IsChatOpen();
        for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) m_u8ActionsSeen[i] |= g_Input.m_u8Actions[i];
    }
    // The chat key (B) pressed for a few frames, then the line's grace
    // after opening waited out.
    void OpenChatLine() {
        PlayerKeys::Keys().SetKey(PlayerKeys::ScanOf('b'), true);
        m_Keys.Frames(4);
        PlayerKeys::Keys().SetKey(PlayerKeys::ScanOf('b'), false);
        m_Keys.Frames(10);
    }
    static bool HistoryHas(const std::string& strLine) {
        for (const std::string& line : g_Console.m_History.m_Lines)
            if (line == strLine) return true;
        return false;
    }

    // Keys each down and up again between two frames, then one frame.
    void QuickTaps(const std::string& strKeys) {
        for (char c : strKeys) {
            const uint8_t u8Scan = c == '\n' ? SCAN_ENTER : c == '\b' ? SCAN_BACKSPACE : PlayerKeys::ScanOf(c);
            PlayerKeys::Keys().SetKey(u8Scan, true);
            PlayerKeys::Keys().SetKey(u8Scan, false);
        }
        Frame();
    }

    static constexpr uint8_t SCAN_BACKSPACE = 0x0E;
    uint32_t m_u32FrameMs = 25;
    PlayerKeys m_Keys{[this] { Frame(); }, 1};
    GameSettings m_SavedSettings = g_GameSettings;
    std::vector<int> m_Fds;
    int m_Client = -1;
    bool m_bChatOpened = false;
    uint8_t m_u8ActionsSeen[GAME_ACTION_COUNT] = {};
};

// Two commands whose letters are bound to the throttle, the special, the
// bomb, the targeting and the chat line: the console answers both, and
// the host's ship neither moved its controls nor told the client of any.
TEST_F(NetConsoleTest, ACommandTypedOnAHostChangesNoShipControlAndOpensNoChat) {
    HostWithAClient();
    CShip& own = *LevelGetShip(0);
    for (int i = 0; i < 10; ++i) Frame();
    const float fThrottle = own.m_fThrottle;
    const uint8_t u8Target = own.m_u8TargetSlot;
    const uint32_t u32Groups = own.m_u32WeaponGroups;
    Inbox inbox(m_Client);
    inbox.Take();
    for (uint8_t& u8Seen : m_u8ActionsSeen) u8Seen = 0;

    m_Keys.ToggleConsole();
    ASSERT_TRUE(g_Console.m_bOpen);
    struct Command {
        const char* pszTyped;
        const char* pszReply;
    };
    for (const Command& command : {Command{"set test", "TEST set successfully"},
                                   Command{"script brake", "Cannot find file"}}) {
        m_Keys.TypeLine(command.pszTyped);
        EXPECT_TRUE(HistoryHas(command.pszTyped)) << "the console took the keys";
        EXPECT_TRUE(HistoryHas(command.pszReply)) << command.pszTyped;
    }
    m_Keys.ToggleConsole();
    ASSERT_FALSE(g_Console.m_bOpen);
    for (int i = 0; i < 10; ++i) Frame();

    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) EXPECT_EQ(m_u8ActionsSeen[i], 0) << GAME_ACTION_IDS[i];
    EXPECT_FALSE(m_bChatOpened);
    EXPECT_EQ(own.m_fThrottle, fThrottle);
    EXPECT_EQ(own.m_u8TargetSlot, u8Target);
    EXPECT_EQ(own.m_u32WeaponGroups, u32Groups);
    size_t uOwnControls = 0, uChats = 0;
    for (const Bytes& message : inbox.Take()) {
        uOwnControls += message[0] == NET_MSG_SHIP_INPUT && message[1] == 0x00;
        uChats += message[0] == NET_MSG_CHAT;
    }
    EXPECT_EQ(uOwnControls, 0u) << "the client was told of the host's controls";
    EXPECT_EQ(uChats, 0u);
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
}

// The chat key (B) held as it opens the line, and a throttle key (W) held
// while the console's key opens it, each past the 0.5 s after which a key
// repeats: neither line gets the held letter; a fresh press after its
// release is typed.
TEST_F(NetConsoleTest, AKeyHeldAsALineOpensIsNotTypedIntoIt) {
    HostWithAClient();
    for (int i = 0; i < 30; ++i) Frame();
    const std::string& strChat = g_Game.m_pHUD->m_pChatLine->m_strText;
    PlayerKeys::Keys().SetKey(PlayerKeys::ScanOf('b'), true);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(g_Game.m_pNetMatch->IsChatOpen());
    PlayerKeys::Keys().SetKey(PlayerKeys::ScanOf('b'), false);
    Frame();
    EXPECT_EQ(strChat, "");
    m_Keys.Tap(PlayerKeys::ScanOf('b'));
    EXPECT_EQ(strChat, "b");
    m_Keys.Tap(SCAN_ENTER);
    ASSERT_FALSE(g_Game.m_pNetMatch->IsChatOpen());

    for (int i = 0; i < 30; ++i) Frame();
    const std::string& strCommand = g_Console.m_History.Current();
    PlayerKeys::Keys().SetKey(PlayerKeys::ScanOf('w'), true);
    Frame();
    m_Keys.Tap(SCAN_GRAVE);
    ASSERT_TRUE(g_Console.m_bOpen);
    for (int i = 0; i < 30; ++i) Frame();
    PlayerKeys::Keys().SetKey(PlayerKeys::ScanOf('w'), false);
    Frame();
    EXPECT_EQ(strCommand, "");
    m_Keys.Tap(PlayerKeys::ScanOf('w'));
    EXPECT_EQ(strCommand, "w");
}

// A chat line half typed when the match ends is gone in the next match:
// there the chat key opens an empty line, and only what is typed then goes
// to the peers.
TEST_F(NetConsoleTest, AChatLineNotSentIsGoneWhenItsMatchEnds) {
    HostWithAClient();
    for (int i = 0; i < 30; ++i) Frame();
    OpenChatLine();
    ASSERT_TRUE(g_Game.m_pNetMatch->IsChatOpen());
    m_Keys.Type("hello");
    ASSERT_EQ(g_Game.m_pHUD->m_pChatLine->m_strText, "hello");
    g_Game.EndGame();
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_FALSE(g_Game.m_pNetMatch->IsChatOpen()) << "the chat line stayed open after its match ended";

    HostWithAClient();
    for (int i = 0; i < 30; ++i) Frame();
    Inbox inbox(m_Client);
    inbox.Take();
    OpenChatLine();
    ASSERT_TRUE(g_Game.m_pNetMatch->IsChatOpen()) << "the chat key does not open the chat line";
    m_Keys.TypeLine("hi");
    std::vector<std::string> sent;
    for (const Bytes& message : inbox.Take())
        if (message[0] == NET_MSG_CHAT && message.size() > 4)
            sent.emplace_back(reinterpret_cast<const char*>(message.data() + 4));
    EXPECT_EQ(sent, std::vector<std::string>{"hi"}) << "the chat line of the match before came back";
}

// Keys pressed while the Pause key holds the own ship are not the match's:
// when the pause ends, none of them acts.
TEST_F(NetConsoleTest, KeysPressedWhilePausedDoNotActWhenThePauseEnds) {
    HostWithAClient();
    for (int i = 0; i < 30; ++i) Frame();
    g_Game.TogglePause(PAUSE_KEY);
    ASSERT_TRUE(g_Game.IsPaused());
    for (int i = 0; i < 5; ++i) QuickTaps("b");
    g_Game.TogglePause(PAUSE_KEY);
    ASSERT_FALSE(g_Game.IsPaused());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(g_Game.m_pNetMatch->IsChatOpen()) << "the chat key pressed during the pause opened the line after it";
}

// A quick player on a slow machine and on a quick one: the chat key, the
// letters, Backspace and Enter each down and up again between two frames,
// several within one frame. Each press counts once, in the order made.
TEST_F(NetConsoleTest, TheChatLineTakesEveryQuickTapInOrder) {
    HostWithAClient();
    Inbox inbox(m_Client);
    const std::string& strChat = g_Game.m_pHUD->m_pChatLine->m_strText;
    for (uint32_t u32FrameMs : {16u, 100u}) {
        SCOPED_TRACE("frames of " + std::to_string(u32FrameMs) + " ms");
        m_u32FrameMs = u32FrameMs;
        for (int i = 0; i < 30; ++i) Frame();
        QuickTaps("b");
        ASSERT_TRUE(g_Game.m_pNetMatch->IsChatOpen()) << "a quick tap of the chat key opens the line";
        for (int i = 0; i < 10; ++i) Frame();
        for (const char* pszKeys : {"h", "i", " ", "thx", "\b\b", "h", "e", "re"}) QuickTaps(pszKeys);
        // The line is typed into on the host's input polls, which a frame
        // of 16 ms may fall between.
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(strChat, "hi there") << "every quick tap types or erases once, in the order tapped";
        inbox.Take();
        QuickTaps("\n");
        for (int i = 0; i < 3 && g_Game.m_pNetMatch->IsChatOpen(); ++i) Frame();
        EXPECT_FALSE(g_Game.m_pNetMatch->IsChatOpen()) << "a quick Enter sends the line";
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(inbox.Count(NET_MSG_CHAT), 1u);
    }
}

}  // namespace
