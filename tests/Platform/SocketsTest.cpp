/*
 * Runs the TCP functions against real loopback connections inside one thread. Each Listener opens,
 * binds and listens; ConnectTcp then makes the client end and AcceptWaiting takes the server end.
 * Accepting, receiving and sending return at once, so the helpers call WaitReadable first where
 * data or a connection may still be on its way. The tests close the connected sockets themselves,
 * while a Listener closes its own.
 */
#include "Platform/Sockets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A listener on a port the system picked, so parallel tests never collide.
struct Listener {
    Listener() : socket(plat::OpenTcpSocket()) {
        // Port 0 asks the system for a free port, which can only be read back once the bind has
        // been done.
        EXPECT_TRUE(plat::BindAnyAddress(socket, 0));
        EXPECT_TRUE(plat::ListenOn(socket, 10));
        port = plat::LocalPort(socket);
    }
    ~Listener() { plat::CloseSocket(socket); }
    plat::Socket socket;
    uint16_t port = 0;
};

// The connection a listener takes, waiting for it briefly.
plat::Socket AcceptWaiting(plat::Socket listener, plat::SocketAddress* pPeer = nullptr) {
    // Only 1 means ready. A timeout gives kNoSocket, so a missing connection fails the test
    // instead of hanging it.
    if (plat::WaitReadable(listener, 2000) != 1) return plat::kNoSocket;
    return plat::AcceptClient(listener, pPeer);
}

std::string ReceiveWaiting(plat::Socket s, size_t uCount) {
    std::string bytes;
    char buffer[256];
    // TCP may deliver the bytes in pieces, so this collects until uCount is reached, the peer
    // closes or nothing arrives for two seconds. The read is capped at what is still wanted,
    // leaving later bytes in the socket.
    while (bytes.size() < uCount && plat::WaitReadable(s, 2000) == 1) {
        const long got = plat::ReceiveSome(s, buffer, std::min(sizeof(buffer), uCount - bytes.size()));
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

TEST(SocketsTest, ConnectedPairCarriesBytesBothWaysAndSeesTheOrderlyEnd) {
    Listener listener;
    ASSERT_NE(listener.port, 0);
    EXPECT_EQ(plat::AcceptClient(listener.socket, nullptr), plat::kNoSocket) << "nobody waits yet";

    plat::SocketAddress serverAddress;
    const plat::Socket client = plat::ConnectTcp("127.0.0.1", listener.port, 10000, &serverAddress);
    ASSERT_NE(client, plat::kNoSocket);
    EXPECT_EQ(plat::AddressText(serverAddress), "127.0.0.1");
    EXPECT_EQ(serverAddress.u16Port, listener.port);

    plat::SocketAddress peer;
    const plat::Socket server = AcceptWaiting(listener.socket, &peer);
    ASSERT_NE(server, plat::kNoSocket);
    EXPECT_EQ(plat::AddressText(peer), "127.0.0.1");

    char byte = 0;
    EXPECT_EQ(plat::WaitReadable(server, 0), 0);
    EXPECT_EQ(plat::ReceiveSome(server, &byte, 1), plat::kSocketWouldBlock) << "never waits";

    EXPECT_EQ(plat::SendSome(client, "hello", 5), 5);
    EXPECT_EQ(ReceiveWaiting(server, 5), "hello");
    EXPECT_EQ(plat::SendSome(server, "back", 4), 4);
    EXPECT_EQ(ReceiveWaiting(client, 4), "back");

    plat::CloseSocket(client);
    // An orderly close also counts as readable; the receive that follows tells it from data by
    // returning 0.
    EXPECT_EQ(plat::WaitReadable(server, 2000), 1);
    EXPECT_EQ(plat::ReceiveSome(server, &byte, 1), 0) << "the peer closed";
    plat::CloseSocket(server);
}

TEST(SocketsTest, ConnectFailsAtOnceOnTextThatIsNoAddressAndOnAClosedPort) {
    // Only complete dotted IPv4 text is accepted: names are not looked up, and a part above 255,
    // an IPv6 form or a trailing space is refused.
    for (const char* text : {"localhost", "1.2.3", "", "300.1.1.1", "::1", "127.0.0.1 "}) {
        EXPECT_EQ(plat::ConnectTcp(text, 7007, 10000, nullptr), plat::kNoSocket) << text;
    }
    uint16_t closedPort;
    {
        Listener gone;
        // The port is noted before the block ends and the listener closes, so afterwards nothing
        // listens there.
        closedPort = gone.port;
    }
    EXPECT_EQ(plat::ConnectTcp("127.0.0.1", closedPort, 10000, nullptr), plat::kNoSocket);
}

TEST(SocketsTest, APortAnotherSocketListensOnCannotBeBound) {
    Listener first;
    const plat::Socket second = plat::OpenTcpSocket();
    EXPECT_FALSE(plat::BindAnyAddress(second, first.port));
    plat::CloseSocket(second);
}

TEST(SocketsTest, SendsReportWhatWentOutAndAGonePeerRaisesNoSignal) {
    Listener listener;
    const plat::Socket client = plat::ConnectTcp("127.0.0.1", listener.port, 10000, nullptr);
    const plat::Socket server = AcceptWaiting(listener.socket);
    ASSERT_NE(server, plat::kNoSocket);

    // Nobody reads: the buffers fill and a send takes less than offered,
    // then nothing, without ever waiting.
    const std::vector<char> chunk(64 * 1024, 'x');
    // Starts as a full chunk so that the loop is entered; the first shorter send ends it. The
    // limit of 10000 rounds keeps the test finite.
    long sent = static_cast<long>(chunk.size());
    for (int i = 0; i < 10000 && sent == static_cast<long>(chunk.size()); ++i) {
        sent = plat::SendSome(client, chunk.data(), chunk.size());
    }
    // A full buffer is reported as 0 or a partial count, not as a negative result. The loop below
    // relies on this to keep trying.
    EXPECT_GE(sent, 0);
    EXPECT_LT(sent, static_cast<long>(chunk.size()));

    plat::CloseSocket(server);
    long result = 0;
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = plat::SendSome(client, chunk.data(), chunk.size());
        // Serves as a short pause, because the reset from the closed peer may take several sends
        // to show.
        plat::WaitReadable(client, 10);
    }
    EXPECT_EQ(result, plat::kSocketError) << "the reset shows as an error, not a signal";
    plat::CloseSocket(client);
}

}  // namespace
