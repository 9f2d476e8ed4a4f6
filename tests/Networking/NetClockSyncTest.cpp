// A client's game clock kept on its host's: the bounds of the host's answers
// (CNetClockSync), and the shipped game's client putting its clock by a
// host whose clock stands elsewhere, however long its frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Timer.h"
#include "NetShippedGameFixture.h"
#include "Networking/NetClockSync.h"

namespace {

// The host's clock reading in message 11's seconds.
float Seconds(int64_t s64Ms) { return static_cast<float>(static_cast<double>(s64Ms) / 1000.0); }

TEST(NetClockSync, AnAnswerPutsTheClockInTheMiddleOfWhatItTells) {
    CNetClockSync sync;
    sync.ClockSet();
    // The host, 1080 ms ahead, read its clock at 1010 by the client's, half
    // way between the echo (1000) and the answer read (1020).
    sync.EchoSent(1000);
    EXPECT_EQ(sync.HostClock(Seconds(1010 + 1080), 1020), 1080);
    ASSERT_TRUE(sync.IsKnown());
    EXPECT_LE(sync.Low(), 0);
    EXPECT_GE(sync.High(), 0);
    EXPECT_LE(sync.High() - sync.Low(), 24);
}

TEST(NetClockSync, AnswersTogetherNarrowWhatIsKnown) {
    CNetClockSync sync;
    sync.ClockSet();
    int64_t s64Clock = 0;  // the client's corrections so far
    const int64_t s64Lead = 500;
    // A fast host answers at once (it read its clock as the echo arrived),
    // a slow one just before the answer is read: the first bound tells the
    // upper end, the second the lower one.
    for (int i = 0; i < 6; ++i) {
        const uint32_t u32Echo = 10000 + i * 2000;
        const int64_t s64HostReadAt = i % 2 ? u32Echo + 33 : u32Echo + 1;
        sync.EchoSent(u32Echo);
        s64Clock += sync.HostClock(Seconds(s64HostReadAt + s64Lead - s64Clock), u32Echo + 34);
    }
    EXPECT_LE(std::llabs(s64Clock - s64Lead), 4);
    EXPECT_LE(sync.High() - sync.Low(), 12);
}

TEST(NetClockSync, AWideAnswerMovesTheClockOnlyAsFarAsItMust) {
    CNetClockSync sync;
    sync.ClockSet();
    // A second's frame between the echo and the answer: the clock, 80 ms
    // behind, fits what that tells and stays.
    sync.EchoSent(1000);
    EXPECT_EQ(sync.HostClock(Seconds(1000 + 80), 2000), 0);
    // 300 ms behind it does not: it goes as far as the answer's edge.
    CNetClockSync late;
    late.ClockSet();
    late.EchoSent(1000);
    EXPECT_EQ(late.HostClock(Seconds(2000 + 300), 2000), 300 - 2);
}

TEST(NetClockSync, AnswersToEchoesOfAnOlderClockArePassedOver) {
    CNetClockSync sync;
    sync.EchoSent(1000);
    sync.EchoSent(1500);
    sync.ClockSet();
    sync.EchoSent(3000);
    EXPECT_EQ(sync.HostClock(Seconds(999999), 3010), 0);
    EXPECT_EQ(sync.HostClock(Seconds(999999), 3010), 0);
    EXPECT_FALSE(sync.IsKnown());
    EXPECT_EQ(sync.HostClock(Seconds(3005 + 200), 3010), 200);
    EXPECT_EQ(sync.HostClock(Seconds(5000), 3020), 0) << "an answer to no echo";
}

TEST(NetClockSync, AHostClockThatJumpedStartsWhatIsKnownAfresh) {
    CNetClockSync sync;
    sync.ClockSet();
    sync.EchoSent(1000);
    EXPECT_EQ(sync.HostClock(Seconds(1005), 1010), 0);
    sync.EchoSent(3000);
    EXPECT_EQ(sync.HostClock(Seconds(3005 + 5000), 3010), 5000);
    EXPECT_EQ(sync.Answers(), 2u);
}

// A reading in seconds that no game clock holds (past 32 bits of
// milliseconds), or no reading at all, tells nothing: it answers its echo
// and leaves what is known as it was; the largest a clock holds still
// counts.
TEST(NetClockSync, AHostClockNoClockHoldsIsPassedOver) {
    CNetClockSync sync;
    sync.ClockSet();
    sync.EchoSent(1000);
    EXPECT_EQ(sync.HostClock(Seconds(1010 + 40), 1020), 40);
    const int64_t s64Low = sync.Low(), s64High = sync.High();
    const float hostile[] = {1e17f, 1e7f, 4294967.5f, INFINITY, -INFINITY, NAN, -1.0f};
    for (const float fHostSeconds : hostile) {
        sync.EchoSent(2000);
        EXPECT_EQ(sync.HostClock(fHostSeconds, 2010), 0) << fHostSeconds << " s moved the client's clock";
        EXPECT_EQ(sync.Low(), s64Low) << fHostSeconds << " s changed what is known of the host's clock";
        EXPECT_EQ(sync.High(), s64High) << fHostSeconds << " s changed what is known of the host's clock";
    }
    EXPECT_EQ(sync.Answers(), 1u);
    sync.EchoSent(3000);
    EXPECT_EQ(sync.HostClock(Seconds(3010 + 50), 3020), 50) << "an honest answer after them";
    CNetClockSync largest;
    largest.ClockSet();
    largest.EchoSent(1000);
    EXPECT_GT(largest.HostClock(4294967.0f, 1010), 4294900000) << "the largest clock a host may have";
}

TEST(NetClockSync, APingIsDueOnEnteringTheMapAndEveryTwoSeconds) {
    CNetClockSync sync;
    sync.ClockSet();
    EXPECT_TRUE(sync.IsPingDue(100));
    sync.PingSent(100);
    EXPECT_FALSE(sync.IsPingDue(2099));
    EXPECT_TRUE(sync.IsPingDue(2100));
}

// The shipped game joined the test's host, whose clock stands some way from
// the one its settings gave (they were read late): the host answers the
// client's pings as the game's host does, sometimes at once and sometimes a
// frame later, and the client's frames vary in length.
class NetClientClockTest : public NetShippedGameTest {
protected:
    // The host's clock: the system clock and its own constant.
    uint32_t HostMs() { return m_Clock.NowMs() + m_u32HostLead; }
    void Answer(Inbox& inbox, bool bLate) {
        if (bLate && m_bAnswerWaiting) {
            Send(m_Host, Cat({{NET_MSG_TIME_SYNC, 0x10, 0, 0}, F(Seconds(HostMs()))}));
            m_bAnswerWaiting = false;
        }
        for (const Bytes& message : inbox.Take()) {
            if (message[0] == NET_MSG_PING) Send(m_Host, {NET_MSG_PONG, message[1]});
            if (message[0] != NET_MSG_PONG) continue;
            if (bLate) {
                m_bAnswerWaiting = true;
            } else {
                Send(m_Host, Cat({{NET_MSG_TIME_SYNC, 0x10, 0, 0}, F(Seconds(HostMs()))}));
            }
        }
    }
    // Plays the frames; the client's clock less the host's at the end. The
    // client's clock never goes back.
    int64_t Play(uint32_t u32Ms) {
        Inbox inbox(m_Host);
        const uint32_t lengths[] = {16, 33, 7, 16, 50, 16, 3, 33};
        uint32_t u32Last = g_Timer.GetElapsedMs();
        for (uint32_t u32Played = 0, i = 0; u32Played < u32Ms; ++i) {
            const uint32_t u32Frame = lengths[i % 8];
            Frame(u32Frame);
            u32Played += u32Frame;
            EXPECT_GE(g_Timer.GetElapsedMs(), u32Last) << "the client's clock went back at frame " << i;
            u32Last = g_Timer.GetElapsedMs();
            Answer(inbox, i % 3 == 1);
            // Keep the line alive as the host's snapshots do.
            if (i % 10 == 0) Send(m_Host, {NET_MSG_SHIP_STATES, 0x10, 0});
        }
        return static_cast<int64_t>(g_Timer.GetElapsedMs()) - static_cast<int64_t>(HostMs());
    }

    uint32_t m_u32HostLead = 0;
    bool m_bAnswerWaiting = false;
};

TEST_F(NetClientClockTest, AClientBehindItsHostCatchesUpAtOnceAndStaysOnIt) {
    JoinScriptedHost(5, "Me", {"Host"});
    // The settings said the host's clock; the host is 1080 ms on by now.
    m_u32HostLead = g_Timer.GetElapsedMs() - m_Clock.NowMs() + 1080;
    const int64_t s64Soon = Play(500);
    EXPECT_LE(std::llabs(s64Soon), 60) << "half a second after entering the map";
    const int64_t s64Later = Play(20000);
    EXPECT_LE(std::llabs(s64Later), 8);
    EXPECT_FALSE(LogHas("Server timeout"));
}

TEST_F(NetClientClockTest, AClientAheadOfItsHostSlowsDownToItWithoutGoingBack) {
    JoinScriptedHost(5, "Me", {"Host"});
    // Two seconds in, so the host's clock, 300 ms behind, is past 0.
    for (int i = 0; i < 125; ++i) {
        Frame(16);
        if (i % 10 == 0) Send(m_Host, {NET_MSG_SHIP_STATES, 0x10, 0});
    }
    Inbox(m_Host).Take();
    m_u32HostLead = g_Timer.GetElapsedMs() - m_Clock.NowMs() - 300;
    const int64_t s64Later = Play(20000);
    EXPECT_LE(std::llabs(s64Later), 8);
}

class NetHostClockTest : public NetShippedGameTest {};

// The host answers a client's echo of its pong with its own clock as it
// reads it then.
TEST_F(NetHostClockTest, TheHostAnswersAnEchoWithItsClock) {
    const uint16_t u16Port = Host(5, "Host", 0);
    const int client = JoinAs(u16Port, 1, "Ann", 0);
    Inbox inbox(client);
    Frame(16);
    inbox.Take();
    Send(client, {NET_MSG_PING, 0x11});
    Frame(16);
    Send(client, {NET_MSG_PONG, 0x11});
    Frame(16);
    const float fHostSeconds = g_Timer.GetElapsedSeconds();
    bool bAnswered = false;
    for (const Bytes& message : inbox.Take()) {
        if (message[0] != NET_MSG_TIME_SYNC) continue;
        float fSent = 0.0f;
        std::memcpy(&fSent, message.data() + 4, 4);
        EXPECT_FLOAT_EQ(fSent, fHostSeconds);
        bAnswered = true;
    }
    EXPECT_TRUE(bAnswered);
}

}  // namespace
