// The host's network work in a full match: seven loopback clients whose
// ships steer every 21 ms, the host's own ship too, snapshots to each client
// every 200 ms. One iteration is one 16 ms frame of the host (its poll,
// relays, own input and snapshots); the clients' sending and reading is not
// timed. "client_Bps" is what each client receives per second of game time.
// The same frame with no client connected is the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Application/Game.h"
#include "Core/Timer.h"
#include "Networking/NetMessageWriter.h"
#include "Pilots/NetworkPilot.h"
#include "Platform/Clock.h"
#include "Platform/Sockets.h"
#include "Ships/StandInArena.h"

namespace {

constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t INPUT_MS = 21;
constexpr uint32_t SNAPSHOT_MS = 200;

// Owns both ends of the match in one process: the host side lives in the global g_Game and
// g_Timer, the clients are bare sockets. Since those globals outlast the object, the destructor
// has to undo what the constructor set up before another match is built.
class HostedMatch {
public:
    explicit HostedMatch(uint8_t u8Clients) {
        plat::InstallClock(&m_Clock);
        g_Timer.Start();
        g_Game.m_NetSocket.Init();
        g_Game.m_NetSocket.StartServer(0);
        // StartServer(0) leaves the choice of port to the system, so the clients must ask the
        // listening socket which one it got.
        const uint16_t u16Port = plat::LocalPort(g_Game.m_NetSocket.m_ListenSocket);
        for (uint8_t u8Slot = 0; u8Slot <= u8Clients; ++u8Slot) AddShip(u8Slot);
        AsNetworkPilot(m_Arena.m_pSlots[0]->m_pPilot)->m_bLocal = 0;
        // Clients join one at a time, with a poll after each connection, because the two
        // assignments below take the newest client to sit in host slot u8Id and give it the ship
        // of the same number.
        for (uint8_t u8Id = 1; u8Id <= u8Clients; ++u8Id) {
            m_Clients.push_back(plat::ConnectTcp("127.0.0.1", u16Port, 2000, nullptr));
            plat::WaitReadable(g_Game.m_NetSocket.m_ListenSocket, 2000);
            g_Game.m_NetSocket.Poll(true);
            g_Game.m_NetSocket.m_Slots[u8Id].m_u8ShipSlot = u8Id;
            g_Game.m_u8RemotePlayerMap[u8Id] = u8Id;
        }
        // Whatever the host sent while the clients joined is read and dropped from the count, so
        // client_Bps covers only the frames played.
        DrainClients();
        m_u64Received = 0;
    }
    ~HostedMatch() {
        for (plat::Socket s : m_Clients) plat::CloseSocket(s);
        g_Game.m_NetSocket.Release();
        g_Game.ClearPlayerIdMap();
        g_Timer.Release();
        // The installed clock is a member of this object, so it is taken out before it is
        // destroyed.
        plat::InstallClock(nullptr);
    }

    // The clients' part of a frame: new steering when due.
    void ClientsSend() {
        // Time moves in 16 ms steps, so the 21 ms interval is met on every second frame: sends
        // fall at 1016, 1048 and 1080 ms.
        if (m_Clock.NowMs() - m_u32LastClientInput < INPUT_MS) return;
        m_u32LastClientInput = m_Clock.NowMs();
        // Flips between 0.25 and 0.75, even with no clients, so the host's own ship, which reads
        // the same value, also gets changing input in the baseline.
        m_fSteer = 1.0f - m_fSteer;
        for (plat::Socket s : m_Clients) {
            // Three single bytes and two four-byte floats fill the buffer exactly; a further field
            // needs a larger array.
            uint8_t bytes[11];
            CNetMessageWriter message(bytes);
            message.PutU8(NET_MSG_SHIP_INPUT);
            message.PutU8(0);
            message.PutU8(0xC0);
            message.PutFloat(m_fSteer);
            message.PutFloat(m_fSteer);
            plat::SendSome(s, message.Data(), message.Length());
        }
    }

    // The host's network work of one frame.
    void HostFrame() {
        CNetSocket& socket = g_Game.m_NetSocket;
        socket.Poll(true);
        const uint32_t u32Now = CNetSocket::NowMs();
        if (u32Now - m_u32LastHostInput >= INPUT_MS) {
            m_u32LastHostInput = u32Now;
            CNetworkPilot& own = *AsNetworkPilot(m_Arena.m_pSlots[0]->m_pPilot);
            own.m_fPendingSteerX = own.m_fPendingSteerY = m_fSteer;
            g_Game.SendControls(own, 0, own.m_u8Controls, true);
            own.MarkSent();
        }
        for (uint8_t u8Id = 1; u8Id < NET_MAX_HOSTS; ++u8Id) {
            NetHostSlot& slot = socket.m_Slots[u8Id];
            // A gap of 199 ms is skipped and 200 is sent; in 16 ms frames that is the 13th frame,
            // 208 ms after the last snapshot.
            if (!slot.m_bConnected || u32Now - slot.m_u32LastShipStateSendMs <= SNAPSHOT_MS - 1) continue;
            g_Game.SendShipStates(u8Id);
            slot.m_u32LastShipStateSendMs = u32Now;
        }
    }

    void DrainClients() {
        uint8_t buffer[16384];
        for (plat::Socket s : m_Clients) {
            // Reads until nothing more is returned, so a backlog above 16384 bytes takes several
            // passes and does not pile up into later frames.
            for (long got; (got = plat::ReceiveSome(s, buffer, sizeof(buffer))) > 0;) m_u64Received += got;
        }
    }

    plat::FakeClock m_Clock{1000};
    uint64_t m_u64Received = 0;
    size_t ClientCount() const { return m_Clients.size(); }

private:
    // The ships and pilots are held by unique_ptr, so the raw pointers kept in the arena and the
    // ship stay valid as the vectors grow.
    void AddShip(uint8_t u8Slot) {
        m_Ships.push_back(std::make_unique<CShip>());
        CShip& ship = *m_Ships.back();
        ship.SetSlotIndex(u8Slot);
        m_Pilots.push_back(std::make_unique<CNetworkPilot>());
        m_Pilots.back()->AttachToShip(&ship);
        ship.m_pPilot = m_Pilots.back().get();
        m_Arena.m_pSlots[u8Slot] = &ship;
    }

    StandInArena m_Arena;
    std::vector<std::unique_ptr<CShip>> m_Ships;
    std::vector<std::unique_ptr<CNetworkPilot>> m_Pilots;
    std::vector<plat::Socket> m_Clients;
    uint32_t m_u32LastClientInput = 0;
    uint32_t m_u32LastHostInput = 0;
    float m_fSteer = 0.25f;
};

void RunMatch(benchmark::State& state, uint8_t u8Clients) {
    HostedMatch match(u8Clients);
    uint64_t u64Frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        match.m_Clock.Advance(FRAME_MS);
        match.ClientsSend();
        state.ResumeTiming();
        match.HostFrame();
        state.PauseTiming();
        match.DrainClients();
        ++u64Frames;
        state.ResumeTiming();
    }
    // Game time comes from the frame count, not from the wall clock: 1000 frames are 16 s, so
    // 1,120,000 bytes over seven clients give 10,000 per second.
    const double fGameSeconds = static_cast<double>(u64Frames * FRAME_MS) / 1000.0;
    if (match.ClientCount() > 0 && fGameSeconds > 0) {
        state.counters["client_Bps"] =
            static_cast<double>(match.m_u64Received) / static_cast<double>(match.ClientCount()) / fGameSeconds;
    }
}

void BM_HostFrameSevenClients(benchmark::State& state) { RunMatch(state, 7); }
void BM_HostFrameNoClients(benchmark::State& state) { RunMatch(state, 0); }

BENCHMARK(BM_HostFrameSevenClients);
BENCHMARK(BM_HostFrameNoClients);

}  // namespace
