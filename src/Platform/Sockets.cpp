#include "Platform/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/PlatformLog.h"
#include "Platform/StopSignals.h"

namespace plat {

namespace {

bool MakeNonBlocking(Socket s) {
    const int flags = fcntl(s, F_GETFL, 0);
    return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Game messages are small and each one matters now: no send delay.
void DisableSendDelay(Socket s) {
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

SocketAddress FromSockaddr(const sockaddr_in& in) {
    return SocketAddress{ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)};
}

// poll() for one socket, sitting out signals, but for one that asks the
// game to end: that ends the wait as a time-out would, so a join left
// waiting for a silent host does not hold up the shutdown.
int PollOne(Socket s, short events, int iTimeoutMs, short* pRevents) {
    pollfd entry{s, events, 0};
    int result;
    do {
        result = poll(&entry, 1, iTimeoutMs);
    } while (result < 0 && errno == EINTR && StopSignal() == 0);
    if (result < 0 && errno == EINTR) result = 0;
    *pRevents = entry.revents;
    return result;
}

}  // namespace

Socket OpenTcpSocket() {
    const Socket s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return s < 0 ? kNoSocket : s;
}

bool BindAnyAddress(Socket s, uint16_t u16Port) {
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(u16Port);
    in.sin_addr.s_addr = htonl(INADDR_ANY);
    return bind(s, reinterpret_cast<const sockaddr*>(&in), sizeof(in)) == 0;
}

bool ListenOn(Socket s, int iBacklog) { return listen(s, iBacklog) == 0 && MakeNonBlocking(s); }

Socket AcceptClient(Socket listener, SocketAddress* pPeer) {
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    const Socket s = accept4(listener, reinterpret_cast<sockaddr*>(&in), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0) return kNoSocket;
    DisableSendDelay(s);
    if (pPeer) *pPeer = FromSockaddr(in);
    return s;
}

Socket ConnectTcp(const std::string& strAddress, uint16_t u16Port, uint32_t u32TimeoutMs,
                  SocketAddress* pPeer) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(u16Port);
    if (inet_pton(AF_INET, strAddress.c_str(), &in.sin_addr) != 1) {
        LogLine("Not an IPv4 address: " + strAddress);
        return kNoSocket;
    }
    const Socket s = OpenTcpSocket();
    if (s == kNoSocket) return kNoSocket;
    if (!MakeNonBlocking(s)) {
        close(s);
        return kNoSocket;
    }
    if (connect(s, reinterpret_cast<const sockaddr*>(&in), sizeof(in)) != 0) {
        if (errno != EINPROGRESS) {
            close(s);
            return kNoSocket;
        }
        short revents = 0;
        int error = 0;
        socklen_t length = sizeof(error);
        const int ready = PollOne(s, POLLOUT, static_cast<int>(u32TimeoutMs), &revents);
        if (ready <= 0 || getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            close(s);
            return kNoSocket;
        }
    }
    DisableSendDelay(s);
    if (pPeer) *pPeer = FromSockaddr(in);
    return s;
}

long SendSome(Socket s, const void* pData, size_t uLength) {
    if (uLength == 0) return 0;
    ssize_t sent;
    do {
        sent = send(s, pData, uLength, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0) return static_cast<long>(sent);
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : kSocketError;
}

long ReceiveSome(Socket s, void* pBuffer, size_t uCapacity) {
    ssize_t got;
    do {
        got = recv(s, pBuffer, uCapacity, 0);
    } while (got < 0 && errno == EINTR);
    if (got >= 0) return static_cast<long>(got);
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? kSocketWouldBlock : kSocketError;
}

int WaitReadable(Socket s, int iTimeoutMs) {
    short revents = 0;
    const int ready = PollOne(s, POLLIN, iTimeoutMs, &revents);
    if (ready < 0 || (revents & POLLNVAL)) return -1;
    return ready > 0 ? 1 : 0;
}

void CloseSocket(Socket s) {
    if (s == kNoSocket) return;
    // Unread data would turn the close into a reset, which can cost the peer
    // the last message we sent it (a disconnect notice).
    // A peer that keeps sending cannot hold the close up: the drain is bounded.
    char scratch[4096];
    for (int i = 0; i < 64 && recv(s, scratch, sizeof(scratch), MSG_DONTWAIT) > 0; ++i) {
    }
    close(s);
}

uint16_t LocalPort(Socket s) {
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    if (getsockname(s, reinterpret_cast<sockaddr*>(&in), &length) != 0) return 0;
    return ntohs(in.sin_port);
}

std::string AddressText(const SocketAddress& address) {
    in_addr in{};
    in.s_addr = htonl(address.u32Ip);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof(text));
    return text;
}

}  // namespace plat
