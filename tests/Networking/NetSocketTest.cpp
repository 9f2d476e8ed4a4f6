/*
 * Drives the network transport, CNetSocket, over real loopback TCP connections while a fake clock
 * stands in for time, so silence limits and pauses can be checked to the millisecond. One fixture
 * runs it as a server against raw sockets that write protocol bytes by hand; the other runs it as
 * a client against a scripted server on a thread. Both plug in a recording protocol, and the tests
 * compare what it was handed with the bytes sent and with the slots' state. The server tests share
 * a rhythm: connect, wait until the data is readable, poll once, then look at the records. The
 * waiting matters because bytes sent on loopback need not be readable at once.
 */
#include "Networking/NetSocket.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/Log.h"
#include "Core/Timer.h"
#include "Networking/NetMessageReader.h"
#include "NetTestPeers.h"
#include "Platform/Clock.h"
#include "Support/TempDir.h"

namespace {

// Records what the transport hands up; a test may judge messages itself.
class RecordingProtocol : public INetProtocol {
public:
    // The bytes are copied before the judge runs, so a message the judge refuses is still
    // recorded. Returning false tells the transport that the message is bad, and it then drops the
    // sender with NetHostLoss::BadMessage.
    bool HandleMessage(uint8_t u8HostId, CNetMessageReader& message) override {
        messages.emplace_back(u8HostId, Bytes(message.Data(), message.Data() + message.Length()));
        return judge ? judge(message) : true;
    }
    void ClientAccepted(uint8_t u8HostId) override { accepted.push_back(u8HostId); }
    void HostLost(uint8_t u8HostId, NetHostLoss loss) override { lost.emplace_back(u8HostId, loss); }
    void InfoLine(const std::string& strLine) override { lines.push_back(strLine); }
    void ClearPlayerIdMap() override { ++mapClears; }

    // Left empty, every message is accepted. A test that sets it can refuse a message by returning
    // false, or read past the message's end to see the transport notice that.
    std::function<bool(CNetMessageReader&)> judge;
    std::vector<std::pair<uint8_t, Bytes>> messages;
    std::vector<uint8_t> accepted;
    std::vector<std::pair<uint8_t, NetHostLoss>> lost;
    std::vector<std::string> lines;
    int mapClears = 0;
};

// Copies the float's bytes as they lie in memory, so the tests write floats in the machine's own
// byte order.
Bytes Float(float value) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One honest message of every type a peer sends, as the protocol lays them out.
std::vector<Bytes> HonestMessages() {
    // The text's closing zero counts towards its length: this name gives 8 in the length byte of
    // message type 8, as "Ann" gives 4 in type 7. A length byte that left the zero out would make
    // the transport cut the message one byte short and take the zero for the type of the next.
    const Bytes name = {'A', 'r', 'e', 'n', 'a', '0', '1', 0};
    return {
        {2, 0x03},
        {3, 0x10},
        {4, 0x10},
        {5, 0x13},
        Join({{7, 0x10, 2, 1, 4}, {'A', 'n', 'n', 0}}),
        Join({{8, 0, 0, 0}, Float(61.5f), Bytes(16, 1), {5, 10, 3, static_cast<uint8_t>(name.size()), 0, 0}, name}),
        {9, 0x10},
        {10, 0, 1, 3, 4, 5, 6},
        Join({{11, 0x10, 0, 0}, Float(2.0f)}),
        {12, 0x10, 0, 3, 'h', 'i', 0},
        Join({{13, 0x01, 0xC2}, Float(0.25f), Float(0.75f), {0x06, 0x4B}}),
        Join({{14, 1, 0x05}, Bytes(2 * NET_SHIP_STATE_BYTES, 0x11)}),
        {15, 0, 2, 1, 0, 0, 1},
        Join({{16, 0x02, 0x01, 3, 4, 5, 0, 0}, Float(1.0f), Float(0.0f), Float(-1.0f)}),
        Join({{17, 0x01, 0, 0}, Float(10.0f), Float(12.0f)}),
    };
}

// True when the peer closed the connection (what it sent before is read
// and thrown away).
bool ClosedByPeer(plat::Socket s) {
    // A return of 0 is an orderly close and an error covers a reset; both count as closed. Two
    // seconds with nothing to read counts as still open.
    uint8_t buffer[4096];
    while (plat::WaitReadable(s, 2000) == 1) {
        const long got = plat::ReceiveSome(s, buffer, sizeof(buffer));
        if (got == 0 || got == plat::kSocketError) return true;
        if (got == plat::kSocketWouldBlock) return false;
    }
    return false;
}

// Expects the system to take all the bytes in one call, which suits the short messages sent here.
// A failed ASSERT leaves only this helper, and the calling test runs on.
void SendAll(plat::Socket s, const Bytes& bytes) {
    ASSERT_EQ(plat::SendSome(s, bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
}

// A server on a port the system picked, driven on the fake clock, with
// raw-socket clients speaking the bytes.
class NetSocketTest : public ::testing::Test {
protected:
    // The fake clock goes in first, so that the timer and the server start on its time. Port 0
    // lets the system choose a free port, which has to be read back from the listening socket
    // before any client can connect.
    void SetUp() override {
        plat::InstallClock(&m_Clock);
        g_Timer.Start();
        g_Log.Open((m_Dir.Path() / "log.txt").string());
        m_Server.SetProtocol(&m_Protocol);
        ASSERT_TRUE(m_Server.Init());
        ASSERT_EQ(m_Server.StartServer(0), 0);
        m_u16Port = plat::LocalPort(m_Server.m_ListenSocket);
    }
    // The clock is uninstalled last, since the steps before it may still ask for the time, and it
    // must be gone before the fixture that owns it is destroyed. A test that closes a client
    // itself takes it out of m_Clients first, or it would be closed twice here.
    void TearDown() override {
        for (plat::Socket s : m_Clients) plat::CloseSocket(s);
        m_Server.Release();
        g_Log.Release();
        g_Timer.Release();
        plat::InstallClock(nullptr);
    }

    plat::Socket Connect() {
        const plat::Socket s = plat::ConnectTcp("127.0.0.1", m_u16Port, 10000, nullptr);
        EXPECT_NE(s, plat::kNoSocket);
        m_Clients.push_back(s);
        return s;
    }
    // A raw client the server has accepted, its host id message read.
    plat::Socket Joined() {
        // Reading the two-byte id message here leaves the client's stream empty, so whatever a
        // test reads next is what the server sent afterwards. The connection has to be waiting
        // before the poll, or the poll would find nobody to accept.
        const plat::Socket s = Connect();
        plat::WaitReadable(m_Server.m_ListenSocket, 2000);
        m_Server.Poll(true);
        EXPECT_EQ(ReceiveWaiting(s, 2).size(), 2u);
        return s;
    }
    // One poll once what the host sent has arrived.
    void PollWhenArrived(uint8_t u8HostId) {
        // Waits on the server's own end of the connection, not on the client's, and for up to two
        // seconds. A close by the client also makes that socket readable, so this serves for
        // seeing a peer leave as well.
        plat::WaitReadable(m_Server.m_Slots[u8HostId].m_Socket, 2000);
        m_Server.Poll(false);
    }
    std::string Log() const { return m_Dir.Read("log.txt"); }

    plat::FakeClock m_Clock{1000};
    TempDir m_Dir;
    RecordingProtocol m_Protocol;
    CNetSocket m_Server;
    uint16_t m_u16Port = 0;
    std::vector<plat::Socket> m_Clients;
};

TEST_F(NetSocketTest, AcceptGivesEachClientTheLowestFreeIdThenTheGameItsTurn) {
    EXPECT_TRUE(m_Server.m_bActive);
    EXPECT_EQ(m_Server.m_u8LocalId, 0);
    EXPECT_EQ(m_Server.m_u8PlayerId, 0);
    const plat::Socket first = Connect();
    const plat::Socket second = Connect();
    // Host ids travel in the high four bits of the id byte, so host 1 reads 0x10 and host 2 reads
    // 0x20. Id 0 is the server's own.
    for (int i = 0; i < 2; ++i) {
        plat::WaitReadable(m_Server.m_ListenSocket, 2000);
        m_Server.Poll(true);
    }
    EXPECT_EQ(ReceiveWaiting(first, 2), (Bytes{1, 0x10}));
    EXPECT_EQ(ReceiveWaiting(second, 2), (Bytes{1, 0x20}));
    EXPECT_EQ(m_Server.m_u8ClientCount, 2);
    EXPECT_EQ(m_Protocol.accepted, (std::vector<uint8_t>{1, 2}));
    ASSERT_EQ(m_Protocol.lines.size(), 4u);
    EXPECT_EQ(m_Protocol.lines[0], "Trying to accept connection");
    EXPECT_EQ(m_Protocol.lines[1], "Connection accepted from 127.0.0.1 (Host 1)");
    EXPECT_EQ(m_Protocol.lines[3], "Connection accepted from 127.0.0.1 (Host 2)");
    // The silence count starts at the moment of joining, so a client that has sent nothing yet is
    // not taken for one that has long been silent.
    EXPECT_EQ(m_Server.m_Slots[2].m_u32LastReceiveMs, CNetSocket::NowMs());

    // Not accepting: a third waits in the listen queue.
    const plat::Socket third = Connect();
    // The connect itself succeeds, because the system completes the handshake for a listening
    // socket. Only the missing id message shows that the server has not accepted the client.
    m_Server.Poll(false);
    EXPECT_EQ(plat::WaitReadable(third, 50), 0);
    EXPECT_EQ(m_Server.m_u8ClientCount, 2);
}

TEST_F(NetSocketTest, MessagesFedOneBytePerReceiveArriveWholeAndInOrder) {
    const plat::Socket client = Joined();
    const std::vector<Bytes> messages = HonestMessages();
    // Counts the messages completed so far. A poll follows every byte, so each receive brings one;
    // the record may grow only on a message's last byte. For the two-byte message {3, 0x10} the
    // count stays put after the 3 and rises by one after the 0x10.
    size_t whole = 0;
    for (const Bytes& message : messages) {
        for (size_t i = 0; i < message.size(); ++i) {
            SendAll(client, {message[i]});
            PollWhenArrived(1);
            ASSERT_EQ(m_Protocol.messages.size(), whole + (i + 1 == message.size() ? 1 : 0))
                << "type " << int(message[0]) << " after byte " << i;
        }
        EXPECT_EQ(m_Protocol.messages.back(), std::make_pair(uint8_t{1}, message));
        ++whole;
    }
    // The list holds a message of type 5, the type the server's own closing notice has. The
    // transport hands it on like the others and leaves the connection open.
    EXPECT_TRUE(m_Protocol.lost.empty());
}

TEST_F(NetSocketTest, TenMessagesInOneReceiveAreHandedOnInOrderAndAPartialTailWaits) {
    const plat::Socket client = Joined();
    const std::vector<Bytes> messages = HonestMessages();
    Bytes stream;
    for (size_t i = 0; i < 10; ++i) stream.insert(stream.end(), messages[i].begin(), messages[i].end());
    const Bytes& eleventh = messages[10];
    // The eleventh message is 13 bytes long: three bytes, two floats and two bytes more. Its first
    // 5 end in the middle of the first float, so the transport must keep them and join them to the
    // 8 sent later.
    stream.insert(stream.end(), eleventh.begin(), eleventh.begin() + 5);
    SendAll(client, stream);
    PollWhenArrived(1);
    ASSERT_EQ(m_Protocol.messages.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(m_Protocol.messages[i].second, messages[i]) << i;

    SendAll(client, Bytes(eleventh.begin() + 5, eleventh.end()));
    PollWhenArrived(1);
    ASSERT_EQ(m_Protocol.messages.size(), 11u);
    EXPECT_EQ(m_Protocol.messages[10].second, eleventh);
}

// A copy that stood still finds more waiting than one buffer holds: one
// poll hands all of it on.
TEST_F(NetSocketTest, OnePollReadsABacklogOfSeveralBuffers) {
    const plat::Socket client = Joined();
    const plat::Socket served = m_Server.m_Slots[1].m_Socket;
    // A keep-alive is two bytes long, so half as many messages as bytes fill one buffer exactly,
    // and three buffers must yield three times this count.
    const size_t perBuffer = NET_BUFFER_BYTES / 2;
    const Bytes keepAlives = [&] {
        Bytes bytes;
        for (size_t i = 0; i < perBuffer; ++i) bytes.insert(bytes.end(), {9, 0x10});
        return bytes;
    }();
    // Sends buffers of keep-alives as far as the system takes them, and
    // waits until they are all waiting at the host; the bytes sent.
    const auto backlog = [&](size_t buffers) {
        // The offset, taken modulo the buffer's length, resumes after a partial send exactly where
        // it stopped, so the stream stays a whole run of two-byte messages. Each send reaches at
        // most to the end of the pattern, so the total cannot overshoot the goal.
        size_t sent = 0;
        for (int n = 0; n < 1000 && sent < buffers * NET_BUFFER_BYTES; ++n) {
            const long got = plat::SendSome(client, keepAlives.data() + sent % NET_BUFFER_BYTES,
                                            NET_BUFFER_BYTES - sent % NET_BUFFER_BYTES);
            if (got > 0) sent += static_cast<size_t>(got);
            if (got <= 0) break;
        }
        // FIONREAD gives the bytes waiting at the server's end. The sleeps are real time, up to
        // 400 times 5 ms; polling sooner could find only part of the backlog and fail the test for
        // the wrong reason.
        int waiting = 0;
        for (int n = 0; n < 400 && (::ioctl(served, FIONREAD, &waiting) != 0 || static_cast<size_t>(waiting) < sent); ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return sent;
    };
    // All three buffers have to fit in the system's socket buffers, as nothing reads while they
    // are sent. If they did not, the message count below would mean nothing.
    ASSERT_EQ(backlog(3), 3 * NET_BUFFER_BYTES);
    m_Server.Poll(false);
    EXPECT_EQ(m_Protocol.messages.size(), 3 * perBuffer) << "a backlog was left for later frames";
    EXPECT_TRUE(m_Protocol.lost.empty());
}

// Under the sanitizer build these are the hostile inputs: each offender is
// logged and closed with a notice, the server runs on, and an honest client
// keeps being heard.
TEST_F(NetSocketTest, AHostileStreamDropsItsSenderAndSparesTheOthers) {
    // The protocol refuses chat and reads a player-info message's name by
    // its length byte, past the end when the byte lies.
    m_Protocol.judge = [](CNetMessageReader& message) {
        // Chat is refused outright. For type 7 the judge returns true even when the name runs past
        // the end, so the transport has to notice the overrun from the reader itself. In the last
        // case the length byte is 2 and the judge reads 3 characters where only 2 remain.
        const uint8_t type = message.ReadU8();
        if (type == 12) return false;
        if (type == 7) {
            message.Skip(3);
            message.ReadString(message.ReadU8() + 1u);
        }
        return true;
    };
    struct Case {
        Bytes bytes;
        uint8_t type;
    };
    const Case cases[] = {
        {{0, 0}, 0},
        {{6, 1}, 6},
        {{18, 0}, 18},
        {{255, 255, 255}, 255},
        {{3, 0x10, 6}, 6},  // a good message, then garbage
        {{12, 0x10, 0, 1, 0}, 12},
        {{7, 0x10, 2, 0, 2, 'x', 0}, 7},
    };
    const plat::Socket honest = Joined();
    for (const Case& c : cases) {
        m_Protocol.lost.clear();
        const plat::Socket hostile = Joined();
        // The honest client holds id 1 and each offender is gone before the next joins, so the
        // count of 2 is also the newcomer's id. With a gap among the ids the two would differ.
        const uint8_t id = m_Server.m_u8ClientCount;
        SendAll(hostile, c.bytes);
        PollWhenArrived(id);
        ASSERT_EQ(m_Protocol.lost.size(), 1u) << int(c.type);
        EXPECT_EQ(m_Protocol.lost[0], std::make_pair(id, NetHostLoss::BadMessage));
        EXPECT_FALSE(m_Server.m_Slots[id].m_bConnected);
        EXPECT_EQ(ReceiveWaiting(hostile, 2), (Bytes{5, 0})) << int(c.type);
        EXPECT_TRUE(ClosedByPeer(hostile));
        EXPECT_NE(Log().find("Dropped network host " + std::to_string(id) + ": bad message " +
                             std::to_string(c.type)),
                  std::string::npos);

        // Counted after the offender is gone, since the case of a good message followed by garbage
        // adds a record of its own.
        const size_t heard = m_Protocol.messages.size();
        SendAll(honest, {3, 0x10});
        PollWhenArrived(1);
        ASSERT_EQ(m_Protocol.messages.size(), heard + 1);
        EXPECT_EQ(m_Protocol.messages.back(), std::make_pair(uint8_t{1}, Bytes{3, 0x10}));
    }
    EXPECT_TRUE(m_Server.m_bActive);
    EXPECT_EQ(m_Server.m_u8ClientCount, 1);
}

TEST_F(NetSocketTest, APeerThatClosesMidMessageIsClosedAtOnceWithNothingHandedOn) {
    const plat::Socket client = Joined();
    // The name is announced as 200 bytes long and one arrives. The first poll holds the unfinished
    // message back; the second meets the close and must discard it.
    SendAll(client, {7, 0x10, 2, 0, 200, 'x'});
    PollWhenArrived(1);
    plat::CloseSocket(client);
    m_Clients.clear();
    PollWhenArrived(1);
    EXPECT_TRUE(m_Protocol.messages.empty());
    ASSERT_EQ(m_Protocol.lost.size(), 1u);
    EXPECT_EQ(m_Protocol.lost[0], std::make_pair(uint8_t{1}, NetHostLoss::Closed));
    EXPECT_FALSE(m_Server.m_Slots[1].m_bConnected);
    EXPECT_EQ(m_Server.m_u8ClientCount, 0);
    EXPECT_EQ(m_Server.FindFreeHostId(), 1);
}

// What a slow reader's socket does not take waits in order and goes first at
// the next poll.
TEST_F(NetSocketTest, AShortSendIsQueuedAndFlushedInOrder) {
    const plat::Socket client = Joined();
    NetHostSlot& slot = m_Server.m_Slots[1];
    Bytes sent;
    Bytes chunk(4000);
    // Nobody reads at the other end, so the socket soon takes less than it is offered. Each byte
    // is its place in the stream modulo 256. A chunk of 4,000 moves that on by 160, so a lost or
    // swapped chunk breaks the sequence. Send reports the full size even when part of it was only
    // queued.
    for (int i = 0; i < 10000 && slot.m_SendQueue.empty(); ++i) {
        for (size_t b = 0; b < chunk.size(); ++b) chunk[b] = static_cast<uint8_t>(sent.size() + b);
        ASSERT_EQ(m_Server.Send(1, chunk.data(), chunk.size()), static_cast<long>(chunk.size()));
        sent.insert(sent.end(), chunk.begin(), chunk.end());
    }
    ASSERT_FALSE(slot.m_SendQueue.empty()) << "the socket never took less than offered";
    ASSERT_LE(slot.m_SendQueue.size(), NET_SEND_QUEUE_LIMIT);
    // Sent while something waits: queued behind it.
    const Bytes last = {3, 0x10};
    // There may be room in the socket by now, yet these two bytes must not overtake the queue, or
    // they would land in the middle of the earlier stream.
    EXPECT_EQ(m_Server.Send(1, last.data(), last.size()), 2);
    sent.insert(sent.end(), last.begin(), last.end());

    // The client reads what has come; each poll sends what waited.
    Bytes received;
    uint8_t buffer[65536];
    // Reading makes room in the socket and the poll after it refills that from the queue, so
    // neither can finish without the other. The turns are capped so that a stuck queue fails the
    // test and does not hang it.
    for (int i = 0; i < 100000 && received.size() < sent.size(); ++i) {
        plat::WaitReadable(client, 10);
        const long got = plat::ReceiveSome(client, buffer, sizeof(buffer));
        if (got > 0) received.insert(received.end(), buffer, buffer + got);
        m_Server.Poll(false);
    }
    EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
    EXPECT_TRUE(slot.m_SendQueue.empty());
    EXPECT_TRUE(m_Protocol.lost.empty());
}

TEST_F(NetSocketTest, APeerThatStopsReadingIsDroppedOnceItsQueuePassesTheCap) {
    Joined();
    const Bytes chunk(4096, 0x44);
    long result = 0;
    // With no reader the socket fills first and the queue after it, until Send returns -1. From
    // then on the slot refuses more data but stays connected until the next poll, so a caller
    // going through the slots does not lose one halfway.
    for (int i = 0; i < 100000 && result >= 0; ++i) result = m_Server.Send(1, chunk.data(), chunk.size());
    ASSERT_EQ(result, -1);
    EXPECT_TRUE(m_Server.m_Slots[1].m_bConnected) << "dropped at the poll, not inside a send";
    EXPECT_EQ(m_Server.Send(1, chunk.data(), chunk.size()), -1);
    m_Server.Poll(false);
    ASSERT_EQ(m_Protocol.lost.size(), 1u);
    EXPECT_EQ(m_Protocol.lost[0], std::make_pair(uint8_t{1}, NetHostLoss::QueueFull));
    EXPECT_FALSE(m_Server.m_Slots[1].m_bConnected);
    EXPECT_NE(Log().find("Dropped network host 1: send queue full"), std::string::npos);
}

TEST_F(NetSocketTest, AHostSilentOverTheLimitIsDroppedWithANoticeAndNoPause) {
    const plat::Socket quiet = Joined();
    const plat::Socket talking = Joined();
    m_Clock.Advance(4000);
    SendAll(talking, {3, 0x20});
    PollWhenArrived(2);
    // The quiet client has now been silent for 4,000 + 999 = 4,999 ms and must be kept; one
    // millisecond more drops it. The talking client was heard at 4,000, so its own count is only
    // 999.
    m_Clock.Advance(999);
    m_Server.DropSilentHosts();
    EXPECT_TRUE(m_Protocol.lost.empty()) << "4,999 ms is not over the limit";

    m_Clock.Advance(1);
    const uint32_t before = plat::TimeMs();
    m_Server.DropSilentHosts();
    EXPECT_EQ(plat::TimeMs(), before) << "dropping one client never sleeps";
    ASSERT_EQ(m_Protocol.lost.size(), 1u);
    EXPECT_EQ(m_Protocol.lost[0], std::make_pair(uint8_t{1}, NetHostLoss::Silent));
    EXPECT_EQ(ReceiveWaiting(quiet, 2), (Bytes{5, 0}));
    EXPECT_TRUE(ClosedByPeer(quiet));
    EXPECT_TRUE(m_Server.m_Slots[2].m_bConnected);

    // Client 2 was heard at 4,000 and the time is now 9,000, so it too has reached 5,000 ms of
    // silence. Hearing from a client thus postpones its end and does not exempt it.
    m_Clock.Advance(4000);
    m_Server.DropSilentHosts();
    ASSERT_EQ(m_Protocol.lost.size(), 2u);
    EXPECT_EQ(m_Protocol.lost[1], std::make_pair(uint8_t{2}, NetHostLoss::Silent));
}

TEST_F(NetSocketTest, SevenSilentConnectionsHoldTheSlotsOnlyUntilTheLimit) {
    for (int i = 0; i < NET_MAX_CLIENTS; ++i) Joined();
    m_Clock.Advance(NET_SILENCE_LIMIT_MS + 1);
    m_Server.DropSilentHosts();
    EXPECT_EQ(m_Protocol.lost.size(), size_t{NET_MAX_CLIENTS});
    EXPECT_EQ(m_Server.m_u8ClientCount, 0);
    EXPECT_TRUE(m_Server.m_bActive);
    // With every slot free again, the newcomer gets the lowest id, 1.
    const plat::Socket honest = Connect();
    plat::WaitReadable(m_Server.m_ListenSocket, 2000);
    m_Server.Poll(true);
    EXPECT_EQ(ReceiveWaiting(honest, 2), (Bytes{1, 0x10}));
}

TEST_F(NetSocketTest, HostingOnABusyPortFails) {
    CNetSocket second;
    ASSERT_TRUE(second.Init());
    // The fixture's server already listens on this port. After the failure the socket must look as
    // if it had never started: inactive, with no id and no listening socket.
    EXPECT_EQ(second.StartServer(m_u16Port), -1);
    EXPECT_FALSE(second.m_bActive);
    EXPECT_EQ(second.m_u8LocalId, NET_NO_ID);
    EXPECT_EQ(second.m_ListenSocket, plat::kNoSocket);
}

TEST_F(NetSocketTest, AnEighthClientWaitsInTheListenQueueUntilAnIdIsFree) {
    std::vector<plat::Socket> clients;
    for (int i = 0; i < NET_MAX_CLIENTS; ++i) clients.push_back(Joined());
    EXPECT_EQ(m_Server.m_u8ClientCount, NET_MAX_CLIENTS);
    EXPECT_EQ(m_Server.FindFreeHostId(), NET_NO_ID);

    const plat::Socket eighth = Connect();
    for (int i = 0; i < 3; ++i) m_Server.Poll(true);
    EXPECT_EQ(plat::WaitReadable(eighth, 50), 0) << "not accepted, so no id";
    EXPECT_EQ(m_Server.m_u8ClientCount, NET_MAX_CLIENTS);

    // Index 2 is host 3, because ids are given from 1 upwards in the order of joining. Once the
    // poll has seen the close, id 3 is the lowest free one and goes to the client that has been
    // waiting, as 0x30.
    plat::CloseSocket(clients[2]);
    m_Clients.erase(m_Clients.begin() + 2);
    PollWhenArrived(3);
    ASSERT_EQ(m_Protocol.lost.size(), 1u);
    EXPECT_EQ(m_Protocol.lost[0], std::make_pair(uint8_t{3}, NetHostLoss::Closed));
    m_Server.Poll(true);
    EXPECT_EQ(ReceiveWaiting(eighth, 2), (Bytes{1, 0x30}));
}

TEST_F(NetSocketTest, ShuttingDownSevenClientsGivesEachANoticeAndItsPause) {
    std::vector<plat::Socket> clients;
    for (int i = 0; i < NET_MAX_CLIENTS; ++i) clients.push_back(Joined());
    const uint32_t before = plat::TimeMs();
    m_Server.ShutdownAll();
    // Here the pauses add up, one for each client, unlike the drop of a silent client, which must
    // not hold up the server. On the fake clock the sum is exact.
    EXPECT_EQ(plat::TimeMs() - before, 7 * NET_DISCONNECT_PAUSE_MS);
    for (plat::Socket client : clients) {
        EXPECT_EQ(ReceiveWaiting(client, 2), (Bytes{5, 0}));
        EXPECT_TRUE(ClosedByPeer(client));
    }
    EXPECT_FALSE(m_Server.m_bActive);
    EXPECT_EQ(m_Server.m_u8LocalId, NET_NO_ID);
    EXPECT_EQ(m_Server.m_ListenSocket, plat::kNoSocket);
    EXPECT_GE(m_Protocol.mapClears, 1);
    EXPECT_EQ(plat::ConnectTcp("127.0.0.1", m_u16Port, 10000, nullptr), plat::kNoSocket)
        << "nobody listens any more";
}

// A scripted server on its own thread (sockets only, no game globals): it
// takes one client and sends it the bytes given.
class ScriptedServer {
public:
    // The thread starts last, once the socket listens and the port is known, so a client may
    // connect as soon as the constructor returns. The greeting is captured by copy, since the
    // parameter is gone by the time the thread sends it.
    explicit ScriptedServer(Bytes greeting) : m_Listener(plat::OpenTcpSocket()) {
        plat::BindAnyAddress(m_Listener, 0);
        plat::ListenOn(m_Listener, 10);
        m_u16Port = plat::LocalPort(m_Listener);
        m_Thread = std::thread([this, greeting] {
            // Gives up after five seconds without a client, so that the join in Finish cannot
            // hang.
            if (plat::WaitReadable(m_Listener, 5000) != 1) return;
            m_Client = plat::AcceptClient(m_Listener, nullptr);
            plat::SendSome(m_Client, greeting.data(), greeting.size());
        });
    }
    ~ScriptedServer() {
        Finish();
        plat::CloseSocket(m_Client);
        plat::CloseSocket(m_Listener);
    }
    // The connection it took, once it is done.
    plat::Socket Finish() {
        // Joining makes the thread's write to m_Client visible here, so the connection must be
        // read through this method. A second call finds nothing to join and returns the same
        // socket, which lets the destructor call it again.
        if (m_Thread.joinable()) m_Thread.join();
        return m_Client;
    }
    uint16_t Port() const { return m_u16Port; }

private:
    plat::Socket m_Listener;
    plat::Socket m_Client = plat::kNoSocket;
    uint16_t m_u16Port = 0;
    std::thread m_Thread;
};

class NetClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::InstallClock(&m_Clock);
        g_Timer.Start();
        m_Client.SetProtocol(&m_Protocol);
        m_Client.Init();
    }
    void TearDown() override {
        m_Client.Release();
        g_Timer.Release();
        plat::InstallClock(nullptr);
    }

    plat::FakeClock m_Clock{1000};
    RecordingProtocol m_Protocol;
    CNetSocket m_Client;
};

TEST_F(NetClientTest, JoiningTakesTheIdTheServerGivesAndLeavesTheRestForThePoll) {
    const Bytes timeSync = Join({{11, 0x31, 0, 0}, Float(3.0f)});
    // The id and a time sync go out in one send, so both may reach the client in a single receive.
    // The join must take just the two bytes it needs and keep the rest, or the time sync would be
    // lost before the first poll. The server needs its own thread because ConnectToServer does not
    // return until the id has come.
    ScriptedServer server(Join({{1, 0x30}, timeSync}));
    ASSERT_EQ(m_Client.ConnectToServer("127.0.0.1", server.Port()), 0);
    const plat::Socket link = server.Finish();
    EXPECT_TRUE(m_Client.m_bActive);
    EXPECT_EQ(m_Client.m_u8LocalId, 3);
    EXPECT_EQ(m_Client.m_u8ClientCount, 1);
    EXPECT_EQ(m_Client.m_u8FreeHostId, 1);
    ASSERT_EQ(m_Protocol.lines.size(), 1u);
    EXPECT_EQ(m_Protocol.lines[0], "Successfully connected to 127.0.0.1 (You are network host 3)");
    EXPECT_EQ(plat::AddressText(m_Client.m_Slots[0].m_Address), "127.0.0.1");

    m_Client.Poll(false);
    ASSERT_EQ(m_Protocol.messages.size(), 1u);
    EXPECT_EQ(m_Protocol.messages[0], std::make_pair(uint8_t{0}, timeSync));

    const Bytes ping = {3, 0x3F};
    EXPECT_EQ(m_Client.Send(0, ping.data(), ping.size()), 2);
    // On a client the server sits in slot 0, so both the direct send and the broadcast arrive on
    // the one link.
    m_Client.Broadcast(ping.data(), ping.size(), 0);
    EXPECT_EQ(ReceiveWaiting(link, 4), Join({ping, ping})) << "a client broadcasts to the server";

    // Silence from the server: the client leaves with a notice and its pause.
    m_Clock.Advance(5000);
    const uint32_t before = plat::TimeMs();
    // A client that loses its server shuts down altogether, so it does pause, unlike a server
    // dropping one client. Its notice carries its own id: 3 in the high four bits, where the
    // server's notices have 0.
    m_Client.DropSilentHosts();
    EXPECT_EQ(plat::TimeMs() - before, NET_DISCONNECT_PAUSE_MS);
    ASSERT_EQ(m_Protocol.lost.size(), 1u);
    EXPECT_EQ(m_Protocol.lost[0], std::make_pair(uint8_t{0}, NetHostLoss::Silent));
    EXPECT_EQ(ReceiveWaiting(link, 2), (Bytes{5, 0x3F}));
    EXPECT_TRUE(ClosedByPeer(link));
    EXPECT_FALSE(m_Client.m_bActive);
    EXPECT_EQ(m_Client.m_u8LocalId, NET_NO_ID);
    EXPECT_EQ(m_Protocol.mapClears, 1);
}

TEST_F(NetClientTest, AJoinFailsOnAWrongAddressOrWithoutAnHonestId) {
    EXPECT_EQ(m_Client.ConnectToServer("localhost", 7007), -1);
    // Binding to port 0 and closing again yields a port number that nobody listens on.
    const plat::Socket gone = plat::OpenTcpSocket();
    plat::BindAnyAddress(gone, 0);
    const uint16_t closedPort = plat::LocalPort(gone);
    plat::CloseSocket(gone);
    EXPECT_EQ(m_Client.ConnectToServer("127.0.0.1", closedPort), -1);
    // The first greeting is of the wrong type, the second gives id 0, which is the server's own,
    // and the third gives id 8, one past the highest of the seven clients. The same socket is used
    // for every try, so a failed join has to leave it fit for another.
    for (const Bytes& greeting : {Bytes{3, 0x10}, Bytes{1, 0x00}, Bytes{1, 0x80}}) {
        ScriptedServer liar(greeting);
        EXPECT_EQ(m_Client.ConnectToServer("127.0.0.1", liar.Port()), -1) << int(greeting[1]);
    }
    EXPECT_FALSE(m_Client.m_bActive);
    EXPECT_EQ(m_Client.m_u8LocalId, NET_NO_ID);
    EXPECT_EQ(m_Client.m_u8ClientCount, 0);
    EXPECT_FALSE(m_Client.m_Slots[0].m_bConnected);
    EXPECT_TRUE(m_Protocol.lines.empty());
}

TEST_F(NetClientTest, AServerThatNeverGivesAnIdFailsTheJoinAfterThreeSeconds) {
    // It listens but never accepts: the connection completes in its queue.
    const plat::Socket listener = plat::OpenTcpSocket();
    plat::BindAnyAddress(listener, 0);
    plat::ListenOn(listener, 10);
    // The time is read on the fake clock, which the join's own waiting has to move on. The margin
    // of 10 ms lets the wait overshoot by a step but not run a second round.
    const uint32_t before = plat::TimeMs();
    EXPECT_EQ(m_Client.ConnectToServer("127.0.0.1", plat::LocalPort(listener)), -1);
    const uint32_t waited = plat::TimeMs() - before;
    EXPECT_GE(waited, NET_LOCAL_ID_WAIT_MS);
    EXPECT_LT(waited, NET_LOCAL_ID_WAIT_MS + 10);
    EXPECT_FALSE(m_Client.m_bActive);
    plat::CloseSocket(listener);
}

}  // namespace
