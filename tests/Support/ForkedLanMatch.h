#pragma once
// Copies of the shipped game in a LAN fight on the real protocol over
// loopback, each in a process of its own and on its own fake clock: this
// process hosts, forks of it join, through the tests' relay. They take
// frames of one length in turn, the clients side by side first, so that no
// clock runs ahead of another and what one sends in a frame has arrived by
// the other's next when the links add no delay. After each of its frames a
// client tells what it shows of every ship.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "Application/ConsolePilots.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Input/Input.h"
#include "Platform/Clock.h"
#include "Platform/InputNull.h"
#include "Ships/Ship.h"
#include "Support/LanHost.h"
#include "Support/LanRelay.h"
#include "World/Level.h"

// One ship as a copy of the game shows it after a frame.
struct LanShipView {
    uint8_t bAlive = 0;  // in a slot and not destroyed
    uint8_t bPlaced = 0;  // where the host has it (a client's ship it just added is not)
    float fHull = 0.0f;
    float fSpeed = 0.0f;
    uint32_t u32Placements = 0;  // outright placements on a client
    plat::Vec3 forward;  // the drawn nose
    plat::Vec3 position;  // where the level has it
    plat::Vec3 drawn;     // where the frame drew it, between the last two steps
    uint8_t u8Abilities = 0;  // bit 0: its extra runs, bit 1: its special
};

// A copy's ships after a frame, by the host's slot (a player's id), and
// the copy's clock.
struct LanView {
    uint32_t u32ClockMs = 0;
    uint8_t bPlaying = 0;  // a client that has entered the map and has its id
    std::array<LanShipView, LEVEL_SHIP_SLOTS> ships{};
};

// What this copy shows; a client finds the host's slots through its map.
inline LanView ViewOfThisCopy(bool bClient) {
    LanView view;
    view.u32ClockMs = g_Timer.GetElapsedMs();
    view.bPlaying = g_Game.m_bClientReady && g_Game.m_NetSocket.m_u8PlayerId < LEVEL_SHIP_SLOTS;
    CLevel* pLevel = g_Game.m_pLevel;
    if (!pLevel || !pLevel->m_bReady) return view;
    pLevel->BeginDrawBlend(g_Game.DrawBlend());
    std::array<plat::Vec3, LEVEL_SHIP_SLOTS> drawn{};
    std::array<plat::Vec3, LEVEL_SHIP_SLOTS> nose{};
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        drawn[g] = pLevel->m_ShipSlots[g].m_Ship.m_VecPosition;
        nose[g] = pLevel->m_ShipSlots[g].m_Ship.GetDirection();
    }
    pLevel->EndDrawBlend();
    for (uint32_t id = 0; id < LEVEL_SHIP_SLOTS; ++id) {
        const uint32_t g = bClient ? g_Game.m_u8RemotePlayerMap[id] : id;
        if (g >= LEVEL_SHIP_SLOTS || pLevel->m_ShipSlots[g].m_bFree) continue;
        CShip& ship = pLevel->m_ShipSlots[g].m_Ship;
        LanShipView& shown = view.ships[id];
        shown.bAlive = ship.IsActive();
        shown.bPlaced = !bClient || g_Game.m_PlayerRecords[g].m_bPlaced;
        shown.fHull = ship.m_fHull;
        shown.fSpeed = ship.m_fCurSpeed;
        shown.position = ship.m_VecPosition;
        shown.drawn = drawn[g];
        shown.forward = nose[g];
        shown.u32Placements = bClient ? g_Game.m_PlayerRecords[g].m_u32Placements : 0;
        shown.u8Abilities = static_cast<uint8_t>((ship.IsExtraRunning() ? 1 : 0) | (ship.IsSpecialRunning() ? 2 : 0));
    }
    return view;
}

// The ship stands still at the point given, its nose the way given unless
// that is none.
inline void StandStill(CShip& ship, const plat::Vec3& at, const plat::Vec3& facing = {}) {
    ship.SetPosition(&at);
    if (plat::Vec3Dot(facing, facing) > 0.0f) {
        const plat::Vec3 up{0.0f, 1.0f, 0.0f};
        ship.SetDirection(&facing, &up);
    }
    ship.UpdateMatrix();
    ship.m_fCurSpeed = ship.m_fThrottle = 0.0f;
    ship.m_Physics.m_VecVelocity = ship.m_VecEngineVelocity = {0.0f, 0.0f, 0.0f};
}

class ForkedLanMatch {
public:
    ForkedLanMatch(plat::FakeClock& clock, uint32_t u32FrameMs, size_t uClients = 1)
        : m_Clock(clock), m_u32FrameMs(u32FrameMs), m_Clients(uClients) {}
    ~ForkedLanMatch() {
        for (Client& client : m_Clients) {
            if (client.pid > 0) {
                ::kill(client.pid, SIGKILL);
                ::waitpid(client.pid, nullptr, 0);
            }
            if (client.toClient >= 0) ::close(client.toClient);
            if (client.fromClient >= 0) ::close(client.fromClient);
        }
        unsetenv("QUORVEX_NET_PORT");
    }
    ForkedLanMatch(const ForkedLanMatch&) = delete;
    ForkedLanMatch& operator=(const ForkedLanMatch&) = delete;

    // Forks the clients, hosts a free-for-all on "End of Space" with the
    // computer ships given (skills; their ships drawn at random), and plays
    // until every client has entered the map, one after the other. With
    // bComputersFly every player's ship is flown by a computer pilot too
    // (the console's AIINPUT). Empty, or what went wrong.
    std::string Start(std::initializer_list<int32_t> computerSkills, bool bComputersFly = false) {
        m_bComputersFly = bComputersFly;
        for (size_t c = 0; c < m_Clients.size(); ++c) {
            int toClient[2], fromClient[2];
            if (::pipe(toClient) != 0 || ::pipe(fromClient) != 0) return "no pipes";
            const pid_t pid = ::fork();
            if (pid < 0) return "no fork";
            if (pid == 0) {
                ::close(toClient[1]);
                ::close(fromClient[0]);
                PlayTheClient(toClient[0], fromClient[1]);
            }
            ::close(toClient[0]);
            ::close(fromClient[1]);
            m_Clients[c] = {pid, toClient[1], fromClient[0]};
        }

        g_GameSettings.m_s32RespawnTime = 3000;
        g_GameSettings.m_fStrengthCoefficient.fill(1.0f);
        const uint16_t u16Port = HostLanMatch(5, "Host", 0, computerSkills);
        if (g_Game.m_pStateFunction != &CGame::HostState) return "the host did not start";
        if (m_bComputersFly) GivePlayerShipToComputer();
        const uint16_t u16RelayPort = m_Relay.Listen(u16Port, 1);
        if (u16RelayPort == 0) return "no relay";
        for (size_t c = 0; c < m_Clients.size(); ++c) {
            Client& client = m_Clients[c];
            if (::write(client.toClient, &u16RelayPort, sizeof u16RelayPort) != static_cast<ssize_t>(sizeof u16RelayPort))
                return "no client";
            // The client waits in its join for the host's first message, sent
            // by the host's frame that takes the connection. Until it is back
            // the host runs no further frame, which would move its clock on
            // towards dropping a silent client; the clients that play go on
            // with the host.
            const NetHostSlot& slot = g_Game.m_NetSocket.m_Slots[c + 1];
            for (int n = 0; n < 100000 && !slot.m_bConnected; ++n) Frames();
            if (!slot.m_bConnected) return "the client's connection never came";
            if (!ReadView(client)) return "the client ended in its join";
            // The clients that play already go on meanwhile.
            for (int n = 0; n < 1000 && !client.view.bPlaying; ++n) {
                Tell(client, 'f', m_u32FrameMs);
                Frames();
                if (!ReadView(client)) return "the client ended in its join";
            }
            if (!client.view.bPlaying) return "the client never entered the map";
            ++m_uPlaying;
        }
        return "";
    }

    // Every link from now on; the relay's clock starts where the match is.
    void SetLinks(const LanLink& link) { m_Relay.SetLink(link); }

    // The client's frame, then the host's; what the client showed.
    LanView BothFrames() { return Frames()[0]; }
    // Every client's frame side by side, then the host's; what the clients
    // showed. A stalled copy takes no frame: a stalled client shows what
    // it showed last.
    std::vector<LanView> Frames() {
        m_u64WorldMs += m_u32FrameMs;
        const auto playing = [this] { return std::span<Client>(m_Clients.data(), m_uPlaying); };
        for (Client& client : playing()) {
            if (client.u32StallMs > 0) continue;
            Tell(client, 'f', client.u32BehindMs + m_u32FrameMs);
            client.u32BehindMs = 0;
        }
        std::vector<LanView> views;
        for (Client& client : playing()) {
            if (client.u32StallMs == 0 && !ReadView(client)) m_bClientLost = true;
            views.push_back(client.view);
        }
        for (Client& client : playing()) {
            if (client.u32StallMs == 0) continue;
            client.u32StallMs = client.u32StallMs > m_u32FrameMs ? client.u32StallMs - m_u32FrameMs : 0;
            client.u32BehindMs += m_u32FrameMs;
        }
        Pump();
        if (m_u32HostStallMs > 0) {
            m_u32HostStallMs = m_u32HostStallMs > m_u32FrameMs ? m_u32HostStallMs - m_u32FrameMs : 0;
            m_u32HostBehindMs += m_u32FrameMs;
        } else {
            m_Clock.Advance(m_u32HostBehindMs);
            m_u32HostBehindMs = 0;
            HostFrame();
            Pump();
        }
        return views;
    }
    // The copy stops (client c, or the host for -1) for that long, as a
    // stopped process does: it takes no frame, and then one frame over the
    // whole time.
    void Stall(int copy, uint32_t u32Ms) {
        if (copy < 0) {
            m_u32HostStallMs = u32Ms;
        } else {
            m_Clients[static_cast<size_t>(copy)].u32StallMs = u32Ms;
        }
    }
    bool Stalled() const {
        if (m_u32HostStallMs > 0 || m_u32HostBehindMs > 0) return true;
        for (const Client& client : m_Clients)
            if (client.u32StallMs > 0 || client.u32BehindMs > 0) return true;
        return false;
    }
    // The client's clock jumps a second ahead of the host's and its spawn
    // ring's cursor three points on, as a real client's may stand after a
    // slow load or another match; what it then shows.
    LanView SetClientApart() {
        Client& client = m_Clients[0];
        Tell(client, 'a');
        if (!ReadView(client)) m_bClientLost = true;
        return client.view;
    }
    // The client's own ship stands still at the point given, as StandStill
    // has it, on the client: its player stopped it there. What the client
    // then shows.
    LanView StopClientShipAt(const plat::Vec3& at, const plat::Vec3& facing = {}) {
        Client& client = m_Clients[0];
        Tell(client, 'm');
        const plat::Vec3 place[2] = {at, facing};
        if (::write(client.toClient, place, sizeof place) != static_cast<ssize_t>(sizeof place)) m_bClientLost = true;
        if (!ReadView(client)) m_bClientLost = true;
        return client.view;
    }
    // A key of the client's keyboard goes down or up, between its frames.
    void SetClientKey(uint8_t u8Scan, bool bDown) {
        Client& client = m_Clients[0];
        Tell(client, bDown ? 'd' : 'u', u8Scan);
        if (!ReadView(client)) m_bClientLost = true;
    }
    // The client's copy told to end, as its pipe closing tells it; its
    // exit code, or -1 when it did not exit.
    int QuitClient() {
        Client& client = m_Clients[0];
        ::close(client.toClient);
        client.toClient = -1;
        int status = 0;
        ::waitpid(client.pid, &status, 0);
        client.pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void HostFrame() {
        m_Clock.Advance(m_u32FrameMs);
        g_Game.RunFrame();
    }
    bool ClientLost() const { return m_bClientLost; }
    // The host's slot of client c's player.
    uint8_t ClientSlot(size_t c) const { return g_Game.m_NetSocket.m_Slots[c + 1].m_u8ShipSlot; }

private:
    struct Client {
        pid_t pid = -1;
        int toClient = -1;
        int fromClient = -1;
        LanView view;
        uint32_t u32StallMs = 0;
        uint32_t u32BehindMs = 0;
    };

    void Pump() { m_Relay.Pump(m_u64WorldMs); }

    void Tell(Client& client, char command, uint32_t u32Ms = 0) {
        char bytes[5] = {command};
        std::memcpy(bytes + 1, &u32Ms, sizeof u32Ms);
        if (::write(client.toClient, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) m_bClientLost = true;
    }

    bool ReadView(Client& client) {
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(&client.view);
        while (got < sizeof client.view) {
            const ssize_t n = ::read(client.fromClient, bytes + got, sizeof client.view - got);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }

    // The forked copy: it joins on the port the host names, then plays a
    // frame of the length given whenever told, until its pipe closes. It
    // never returns.
    [[noreturn]] void PlayTheClient(int in, int out) {
        g_Log.Release();
        g_Log.Open("client-log.txt");
        uint16_t u16Port = 0;
        if (::read(in, &u16Port, sizeof u16Port) != static_cast<ssize_t>(sizeof u16Port)) ::_exit(2);
        setenv("QUORVEX_NET_PORT", std::to_string(u16Port).c_str(), 1);
        g_GameSettings.m_s32GameMode = 6;
        g_GameSettings.m_strServerAddress = "127.0.0.1";
        g_GameSettings.m_strPlayerName = "Client";
        g_GameSettings.m_strPlayerShip = "Beth";
        g_Game.StartGame();
        if (g_Game.m_pStateFunction != &CGame::ClientState) ::_exit(3);
        bool bFlying = false;
        for (;;) {
            const LanView view = ViewOfThisCopy(true);
            if (::write(out, &view, sizeof view) != static_cast<ssize_t>(sizeof view)) ::_exit(4);
            char bytes[5];
            if (::read(in, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) ::_exit(0);
            uint32_t u32Ms = 0;
            std::memcpy(&u32Ms, bytes + 1, sizeof u32Ms);
            if (bytes[0] == 'm') {
                plat::Vec3 place[2];
                if (::read(in, place, sizeof place) != static_cast<ssize_t>(sizeof place)) ::_exit(4);
                if (CShip* pOwn = g_Game.m_pLevel ? g_Game.m_pLevel->GetShip(0) : nullptr)
                    StandStill(*pOwn, place[0], place[1]);
                continue;
            }
            if (bytes[0] == 'd' || bytes[0] == 'u') {
                // The key's scan code comes where a frame's length would.
                auto& keys = dynamic_cast<plat::NullInputSystem&>(*g_Input.GetInterface());
                keys.SetKey(static_cast<uint8_t>(u32Ms), bytes[0] == 'd');
                continue;
            }
            if (bytes[0] == 'a') {
                m_Clock.Advance(1000);
                for (int i = 0; i < 3 && g_Game.m_pLevel; ++i) g_Game.m_pLevel->NextSpawnPoint();
                continue;
            }
            m_Clock.Advance(u32Ms);
            g_Game.RunFrame();
            if (m_bComputersFly && !bFlying && view.bPlaying) {
                GivePlayerShipToComputer();
                bFlying = true;
            }
        }
    }

    plat::FakeClock& m_Clock;
    uint32_t m_u32FrameMs;
    std::vector<Client> m_Clients;
    LanRelay m_Relay;
    size_t m_uPlaying = 0;
    uint64_t m_u64WorldMs = 0;
    uint32_t m_u32HostStallMs = 0;
    uint32_t m_u32HostBehindMs = 0;
    bool m_bComputersFly = false;
    bool m_bClientLost = false;
};
