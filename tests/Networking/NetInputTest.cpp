#include <cstring>
#include <deque>

#include "Display/Cursor.h"
#include "Input/Input.h"
#include "NetShippedGameFixture.h"
#include "Networking/NetGameFixture.h"
#include "Platform/InputNull.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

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
        // As a frame polls: the keys of an open text line, then the controls
        // (a client reads its keys first, in every frame).
        g_Game.PollTextLine();
        if (bServer) {
            g_Game.PollServerInput();
        } else {
            g_Game.ReadClientInput();
            g_Game.PollClientInput();
        }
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

// A target key goes out only as a fresh choice (the target pair); held on,
// it is no change of the client's to wait for an echo of, which the host
// would never send: the next change goes out at the next poll.
TEST_F(NetInputTest, AClientHoldingATargetKeySendsItsNextChangeAtOnce) {
    constexpr uint8_t KEY_T = 20;
    const int server = BeReadyClient(3, 2);
    g_Input.m_KeyBindings[GAME_ACTION_TARGET_NEXT] = static_cast<KeyBinding>(0x100 | KEY_T);
    g_Game.m_bResendControls = 1;
    m_pKeys->SetKey(KEY_T, true);
    PollWith(false, false, false);
    EXPECT_EQ(Received(server), (Bytes{13, 2, 0x02, NET_TARGET_PAIR_BYTE, 255})) << "the choice of no target";
    Deliver(server, {13, 0x02, 0x02, NET_TARGET_PAIR_BYTE, 255});
    ASSERT_TRUE(g_Game.m_bResendControls);
    PollWith(false, false, false);
    EXPECT_TRUE(Received(server).empty());
    PollWith(true, false, false);
    EXPECT_EQ(Received(server), (Bytes{13, 2, 0x01, 0x02})) << "FIRE waited for an echo of the held target key";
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

// The shipped game joined the test's host, which echoes each batch of the
// client's changes a round trip after it came, as the game's host relays a
// client's input back. The mouse moves in every frame, and space (FIRE)
// goes down and up every 13 frames: the cursor follows the mouse in every
// frame, a batch goes out only once the one before was echoed, and each
// carries the cursor and the key as the frame that sent it read them.
class NetClientCursorTest : public NetShippedGameTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    // What one message 13 of the client says.
    struct Batch {
        int iActions = 0;
        bool bHasX = false;
        float fX = 0.0f;
        int iFire = -1;  // the FIRE byte's down bit, -1 when not in it
    };
    static Batch Read(const Bytes& message) {
        Batch batch;
        const uint8_t u8Flags = message[2];
        size_t uAt = 3;
        batch.bHasX = (u8Flags & 0x80) != 0;
        if (batch.bHasX) std::memcpy(&batch.fX, &message[uAt], 4), uAt += 4;
        if (u8Flags & 0x40) uAt += 4;
        batch.iActions = u8Flags & 0x3F;
        for (int i = 0; i < batch.iActions; ++i, ++uAt) {
            if (message[uAt] >> 2 == GAME_ACTION_FIRE) batch.iFire = (message[uAt] & 0x02) ? 1 : 0;
        }
        return batch;
    }
};

TEST_P(NetClientCursorTest, TheCursorMovesInEveryFrameAndABatchWaitsForTheEcho) {
    const uint32_t u32RoundTripMs = GetParam();
    JoinScriptedHost(5, "Me", {"Host"});
    auto& input = *dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface());
    g_Input.m_KeyBindings[GAME_ACTION_FIRE] = static_cast<KeyBinding>(0x100 | KEY_SPACE);
    Inbox inbox(m_Host);
    inbox.Take();
    std::deque<std::pair<uint32_t, Bytes>> echoes;  // due time, message
    bool bDown = false;
    int iBatches = 0, iFireSent = 0;
    float fSentX = 0.5f;
    int iLastFire = -1;
    std::vector<int> stillFrames;
    const int FRAMES = 400, TOGGLING = 340;
    for (int i = 0; i < FRAMES; ++i) {
        const int32_t s32Move = (i / 30) % 2 ? -3 : 3;
        input.MoveMouse(s32Move, s32Move);
        if (i < TOGGLING && i % 13 == 0) input.SetKey(KEY_SPACE, bDown = !bDown);
        const float fX = g_Cursor.m_fX, fY = g_Cursor.m_fY;
        Frame(16);
        if (g_Cursor.m_fX == fX || g_Cursor.m_fY == fY) stillFrames.push_back(i);
        for (const Bytes& message : inbox.Take()) {
            if (message[0] != NET_MSG_SHIP_INPUT) continue;
            const Batch batch = Read(message);
            // Steering alone is no batch: the host echoes no change of keys.
            if (batch.iActions == 0) continue;
            ++iBatches;
            EXPECT_TRUE(echoes.empty()) << "frame " << i << ": a batch went out before the last one's echo";
            if (batch.bHasX) fSentX = batch.fX;
            EXPECT_EQ(fSentX, g_Cursor.m_fX) << "frame " << i << ": the batch's steering is not the cursor's";
            if (batch.iFire >= 0) {
                ++iFireSent;
                EXPECT_EQ(batch.iFire, bDown ? 1 : 0) << "frame " << i << ": the batch's FIRE is not the key's";
                iLastFire = batch.iFire;
            }
            echoes.emplace_back(m_Clock.NowMs() + u32RoundTripMs, message);
        }
        while (!echoes.empty() && echoes.front().first <= m_Clock.NowMs()) {
            Send(m_Host, echoes.front().second);
            echoes.pop_front();
        }
        if (i % 10 == 0) Send(m_Host, {NET_MSG_SHIP_STATES, 0x10, 0});
    }
    EXPECT_TRUE(stillFrames.empty()) << stillFrames.size() << " frames of " << FRAMES
                                     << " in which the mouse moved and the cursor stood still, the first "
                                     << (stillFrames.empty() ? -1 : stillFrames[0]);
    // Each toggle of the key, but those that came and went within one echo,
    // reached the host, the last one too.
    const int iToggles = (TOGGLING + 12) / 13;
    EXPECT_GE(iFireSent, iToggles * 2 / 3) << iBatches << " batches";
    EXPECT_EQ(iLastFire, bDown ? 1 : 0) << "the host was left with the key as it was some time ago";
}

// A tap of T (TARGET_NEXT) on the shipped client chooses the next target
// once: the own ship holds the target whose choice went to the host, not a
// second one its own controls took from the same press.
TEST_F(NetClientCursorTest, ATargetKeyChoosesTheTargetItSendsOnce) {
    constexpr uint8_t KEY_T = 20;
    JoinScriptedHost(5, "Me", {"Host", "Ann", "Bob"});
    auto& input = *dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface());
    g_Input.m_KeyBindings[GAME_ACTION_TARGET_NEXT] = static_cast<KeyBinding>(0x100 | KEY_T);
    Inbox inbox(m_Host);
    CShip& own = *LevelGetShip(0);
    int iChoices = 0;
    for (int i = 0; i < 240; ++i) {
        // Taps on odd and even frames alike, so some fall on a poll.
        if (i % 17 == 0) input.SetKey(KEY_T, true);
        if (i % 17 == 2) input.SetKey(KEY_T, false);
        Frame(16);
        for (const Bytes& message : inbox.Take()) {
            if (message[0] != NET_MSG_SHIP_INPUT || (message[2] & 0x3F) == 0) continue;
            const Bytes& pair = message;
            const size_t uAt = 3 + ((pair[2] & 0x80) ? 4 : 0) + ((pair[2] & 0x40) ? 4 : 0);
            if (pair[uAt] != NET_TARGET_PAIR_BYTE) continue;
            ++iChoices;
            const CShip* pTarget = LevelGetShip(own.m_u8TargetSlot);
            EXPECT_EQ(pTarget ? pTarget->m_u8NetworkId : 255, pair[uAt + 1])
                << "frame " << i << ": the own ship chose another target than the one it sent";
            Send(m_Host, message);
        }
        if (i % 10 == 0) Send(m_Host, {NET_MSG_SHIP_STATES, 0x10, 0});
    }
    EXPECT_EQ(iChoices, 15) << "one choice sent per tap";
}

INSTANTIATE_TEST_SUITE_P(RoundTrips, NetClientCursorTest, ::testing::Values(0u, 100u, 200u),
                         [](const auto& info) { return std::to_string(info.param) + "Ms"; });

}  // namespace
