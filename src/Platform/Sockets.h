#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// TCP over IPv4 for the network game. Every socket this layer hands out is
// non-blocking: a frame asks what is there and never waits, except the
// bounded waits a caller asks for (connecting, readiness).
namespace plat {

using Socket = int;
inline constexpr Socket kNoSocket = -1;

// A peer's IPv4 address and port, both in host byte order.
struct SocketAddress {
    uint32_t u32Ip = 0;
    uint16_t u16Port = 0;
};

// Receive results below zero.
inline constexpr long kSocketError = -1;
inline constexpr long kSocketWouldBlock = -2;

// A new TCP socket, kNoSocket on failure.
Socket OpenTcpSocket();
// Binds to every local address on the port, with address reuse so a server
// can start again at once after the last one closed; a port another program
// is listening on still fails.
bool BindAnyAddress(Socket s, uint16_t u16Port);
// Starts listening and makes the socket non-blocking.
bool ListenOn(Socket s, int iBacklog);
// The next waiting connection (non-blocking, no send delay) or kNoSocket when
// none waits. The peer's address goes to pPeer when given.
Socket AcceptClient(Socket listener, SocketAddress* pPeer);

// Connects to a dotted IPv4 address, waiting at most u32TimeoutMs. Text that
// is not a dotted IPv4 address fails at once. The socket comes back
// non-blocking with no send delay, or kNoSocket.
Socket ConnectTcp(const std::string& strAddress, uint16_t u16Port, uint32_t u32TimeoutMs,
                  SocketAddress* pPeer);

// Sends what the socket takes now: the number of bytes that went out (0 when
// its buffer is full), kSocketError when the connection failed. A peer that
// went away never raises a signal.
long SendSome(Socket s, const void* pData, size_t uLength);
// Bytes received (at most uCapacity), 0 when the peer closed the connection,
// kSocketWouldBlock when nothing waits, kSocketError on failure.
long ReceiveSome(Socket s, void* pBuffer, size_t uCapacity);
// 1 when a receive would not wait (data, a closed connection or an error
// waits), 0 when nothing came within iTimeoutMs, -1 on failure.
int WaitReadable(Socket s, int iTimeoutMs);

// Reads and discards what is pending, then closes, so the peer sees an
// orderly end and keeps what was sent to it. kNoSocket is ignored.
void CloseSocket(Socket s);

// The local port a socket is bound to, 0 when it is not bound. Binding port
// 0 lets the system choose one.
uint16_t LocalPort(Socket s);

// "a.b.c.d".
std::string AddressText(const SocketAddress& address);

}  // namespace plat
