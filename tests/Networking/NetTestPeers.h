#pragma once
// The bytes of the game's messages as tests write them, and raw loopback
// peers for tests of a whole game on the network: the test's own sockets
// stand in for a host or for clients, and read what the game sends as whole
// messages.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Networking/NetMessages.h"
#include "Platform/Sockets.h"

using Bytes = std::vector<uint8_t>;

// Reads up to uCount bytes, waiting at most two seconds for each piece.
inline Bytes ReceiveWaiting(plat::Socket s, size_t uCount) {
    Bytes bytes;
    uint8_t buffer[4096];
    while (bytes.size() < uCount && plat::WaitReadable(s, 2000) == 1) {
        const long got = plat::ReceiveSome(s, buffer, std::min(sizeof(buffer), uCount - bytes.size()));
        if (got <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

inline Bytes F(float fValue) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &fValue, 4);
    return bytes;
}

inline Bytes Text(const std::string& strText) {
    Bytes bytes(strText.begin(), strText.end());
    bytes.push_back(0);
    return bytes;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A loopback listener on a port the system picks.
inline int Listen(uint16_t& u16Port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::listen(fd, 8), 0);
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    u16Port = ntohs(address.sin_port);
    return fd;
}

// A raw client of the game's server; the connection waits in the listen
// queue until the game's poll accepts it.
inline int Connect(uint16_t u16Port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(u16Port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// The test's peer sends each message at once: the frames run on a fake
// clock, so a small send held back for an acknowledgement would arrive
// only frames later.
inline void NoSendDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

inline void Send(int fd, const Bytes& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// A peer's stream, split into the game's messages as they arrive.
class Inbox {
public:
    explicit Inbox(int fd) : m_Fd(fd) {}
    // Every whole message received since the last call.
    std::vector<Bytes> Take() {
        uint8_t buffer[8192];
        for (ssize_t got; (got = ::recv(m_Fd, buffer, sizeof(buffer), 0)) > 0;) {
            m_Pending.insert(m_Pending.end(), buffer, buffer + got);
        }
        std::vector<Bytes> messages;
        for (long length; !m_Pending.empty() && (length = NetMessageLength(m_Pending.data(), m_Pending.size())) > 0 &&
                          static_cast<size_t>(length) <= m_Pending.size();) {
            messages.emplace_back(m_Pending.begin(), m_Pending.begin() + length);
            m_Pending.erase(m_Pending.begin(), m_Pending.begin() + length);
        }
        return messages;
    }
    size_t Count(uint8_t u8Type) {
        size_t uCount = 0;
        for (const Bytes& message : Take()) uCount += message[0] == u8Type;
        return uCount;
    }

private:
    int m_Fd;
    Bytes m_Pending;
};
