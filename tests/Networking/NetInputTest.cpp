#include "Input/Input.h"
#include "Networking/NetGameFixture.h"
#include "Platform/InputNull.h"

namespace {

constexpr uint8_t KEY_SPACE = 57;
constexpr uint8_t KEY_E = 18;

// The local player's keys on the scripted devices: space fires, E is the
// extra.
class NetInputTest : public NetGameTest {
protected:
    NetInputTest() {
        EXPECT_TRUE(g_Input.Create());
        m_pKeys = dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface());
        g_Input.m_KeyBindings[GAME_ACTION_FIRE] = static_cast<KeyBinding>(0x100 | KEY_SPACE);
        g_Input.m_KeyBindings[GAME_ACTION_EXTRA] = static_cast<KeyBinding>(0x100 | KEY_E);
    }
    ~NetInputTest() override {
        g_Input.Release();
        g_Input.Reset();
    }
    // One poll 21 ms after the last, with the keys as given.
    void PollWith(bool bFire, bool bExtra, bool bServer) {
        m_pKeys->SetKey(KEY_SPACE, bFire);
        m_pKeys->SetKey(KEY_E, bExtra);
        m_Clock.Advance(21);
        // As a frame polls: the keys of an open text line, then the controls.
        g_Game.PollTextLine();
        bServer ? g_Game.PollServerInput() : g_Game.PollClientInput();
    }
    plat::NullInputSystem* m_pKeys = nullptr;
};

TEST_F(NetInputTest, TheHostSendsEachChangeOnceAtMostEvery21Ms) {
    BeServer();
    const int client = Peer(1);
    PollWith(true, false, true);
    EXPECT_EQ(Received(client), (Bytes{13, 0, 0x01, 0x02}));
    EXPECT_EQ(PilotIn(0).m_u8Controls[GAME_ACTION_FIRE], 0x10) << "the state last reported";
    EXPECT_EQ(m_iStarted, 1);
    // Too soon: nothing read, nothing sent.
    m_Clock.Advance(5);
    g_Game.PollServerInput();
    EXPECT_TRUE(Received(client).empty());
    PollWith(true, false, true);
    EXPECT_EQ(Received(client), (Bytes{13, 0, 0x01, 0x03})) << "now held";
    PollWith(true, false, true);
    EXPECT_TRUE(Received(client).empty()) << "no change";
}

TEST_F(NetInputTest, AClientSendsOneBatchPerEchoOfItsOwnInput) {
    const int server = BeReadyClient(3, 2);
    g_Game.m_bResendControls = 1;
    PollWith(true, false, false);
    EXPECT_EQ(Received(server), (Bytes{13, 2, 0x01, 0x02}));
    EXPECT_FALSE(g_Game.m_bResendControls);
    PollWith(false, false, false);
    EXPECT_TRUE(Received(server).empty()) << "waits for the echo";
    Deliver(server, {13, 0x02, 0x01, 0x02});
    EXPECT_EQ(PilotIn(0).m_u8Controls[GAME_ACTION_FIRE], 0x10);
    PollWith(false, false, false);
    EXPECT_EQ(Received(server), (Bytes{13, 2, 0x01, 0x00})) << "the release, against the echoed state";
}

TEST_F(NetInputTest, AClientsExtraGoesOutOncePerPermission) {
    const int server = BeReadyClient(3, 2);
    g_Game.m_bResendControls = 1;
    PilotIn(0).AllowExtraSend(true);
    PollWith(false, true, false);
    EXPECT_EQ(Received(server), (Bytes{13, 2, 0x01, 1 << 2 | 2}));
    g_Game.m_bResendControls = 1;
    PollWith(false, false, false);
    EXPECT_TRUE(Received(server).empty()) << "the release of EXTRA waits for a new permission";
}

TEST_F(NetInputTest, AClientWithoutAPlayerIdSendsNothing) {
    const int server = BeClient(3);
    AddPlayer(0, "Jessica", "Me", 0).m_bLocal = 1;
    g_Game.m_bResendControls = 1;
    PollWith(true, false, false);
    EXPECT_TRUE(Received(server).empty());
}

TEST_F(NetInputTest, AChatLineEndedWithTextGoesToThePeersAndTheTextBox) {
    BeServer();
    const int client = Peer(1);
    m_bChatOpen = true;
    m_strChatLine = "gg";
    m_s32ChatResult = 1;
    PollWith(true, false, true);
    EXPECT_EQ(Received(client), Cat({{12, 0, 0, 3}, Text("gg")})) << "no controls while the line is open";
    EXPECT_TRUE(HasLine("1 Host: gg"));
    EXPECT_FALSE(m_bChatOpen);
}

}  // namespace
