#pragma once
// A home network between a LAN host and its clients, played by the tests:
// each client connects to the relay, which connects on to the host and
// holds each direction's bytes in order for D +- J ms of the caller's clock,
// and now and then holds a burst for 200 to 400 ms more, as a lost packet's
// resend does. The caller pumps it between the copies' frames; what it
// holds and for how long follows from its seed and the bytes' moments
// alone.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <vector>

// How one link delays its bytes, each way.
struct LanLink {
    uint32_t u32DelayMs = 0;
    uint32_t u32JitterMs = 0;
    // The chance per chunk of bytes that it is held as a resend is.
    double dBurstChance = 0.0;
};

class LanRelay {
public:
    LanRelay() = default;
    ~LanRelay() {
        if (m_Listen >= 0) ::close(m_Listen);
    }
    LanRelay(const LanRelay&) = delete;
    LanRelay& operator=(const LanRelay&) = delete;

    // Listens on a port of its own for clients bound for the host's port;
    // the port, 0 when it could not listen.
    uint16_t Listen(uint16_t u16HostPort, uint32_t u32Seed) {
        m_u16HostPort = u16HostPort;
        m_Random.seed(u32Seed);
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (m_Listen < 0 || ::bind(m_Listen, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(m_Listen, 8) != 0 || ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            return 0;
        ::fcntl(m_Listen, F_SETFL, O_NONBLOCK);
        return ntohs(at.sin_port);
    }

    // Every link from now on, both ways.
    void SetLink(const LanLink& link) { m_Link = link; }

    // Takes new clients, reads what each end sent and passes on what is due
    // at the clock given (ms, never going back).
    void Pump(uint64_t u64NowMs) {
        for (int client; (client = ::accept(m_Listen, nullptr, nullptr)) >= 0;) Connect(client);
        for (auto& pair : m_Pairs) {
            for (Direction* pWay : {&pair->up, &pair->down}) {
                Read(*pWay, u64NowMs);
                Deliver(*pWay, u64NowMs);
            }
        }
    }

private:
    struct Chunk {
        uint64_t u64DueMs;
        std::vector<char> bytes;
    };
    struct Direction {
        int from = -1;
        int to = -1;
        std::deque<Chunk> held;
        uint64_t u64LastDueMs = 0;
    };
    struct Pair {
        Direction up, down;
        ~Pair() {
            for (int fd : {up.from, up.to}) if (fd >= 0) ::close(fd);
        }
    };

    void Connect(int client) {
        const int host = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(m_u16HostPort);
        if (host < 0 || ::connect(host, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(client);
            if (host >= 0) ::close(host);
            return;
        }
        for (int fd : {client, host}) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
        }
        auto pair = std::make_unique<Pair>();
        pair->up.from = pair->down.to = client;
        pair->up.to = pair->down.from = host;
        m_Pairs.push_back(std::move(pair));
    }

    void Read(Direction& way, uint64_t u64NowMs) {
        char buffer[65536];
        const ssize_t n = ::recv(way.from, buffer, sizeof buffer, 0);
        if (n <= 0) {
            // A closed end closes the other once all it sent is through.
            if (n == 0 && way.held.empty()) ::shutdown(way.to, SHUT_WR);
            return;
        }
        std::uniform_int_distribution<int64_t> jitter(-static_cast<int64_t>(m_Link.u32JitterMs), m_Link.u32JitterMs);
        int64_t s64Delay = static_cast<int64_t>(m_Link.u32DelayMs) + jitter(m_Random);
        if (std::bernoulli_distribution(m_Link.dBurstChance)(m_Random))
            s64Delay += std::uniform_int_distribution<int64_t>(200, 400)(m_Random);
        // In order: nothing overtakes what was sent before it.
        const uint64_t u64Due = std::max(way.u64LastDueMs, u64NowMs + static_cast<uint64_t>(std::max<int64_t>(s64Delay, 0)));
        way.u64LastDueMs = u64Due;
        way.held.push_back({u64Due, std::vector<char>(buffer, buffer + n)});
    }

    static void Deliver(Direction& way, uint64_t u64NowMs) {
        while (!way.held.empty() && way.held.front().u64DueMs <= u64NowMs) {
            std::vector<char>& bytes = way.held.front().bytes;
            const ssize_t n = ::send(way.to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < static_cast<ssize_t>(bytes.size())) {
                // A full socket takes the rest at the next pump.
                if (n > 0) bytes.erase(bytes.begin(), bytes.begin() + n);
                return;
            }
            way.held.pop_front();
        }
    }

    int m_Listen = -1;
    uint16_t m_u16HostPort = 0;
    LanLink m_Link;
    std::mt19937 m_Random;
    std::vector<std::unique_ptr<Pair>> m_Pairs;
};
