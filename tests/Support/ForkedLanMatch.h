#pragma once
// Two copies of the shipped game in a LAN fight on the real protocol over
// loopback, each in a process of its own and on its own fake clock: this
// process hosts, a fork of it joins. They take frames of one length in
// turn, the client first, so that neither clock runs ahead of the other and
// what one sends in a frame has arrived by the other's next. After each of
// its frames the client tells what it shows of every ship.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Platform/Clock.h"
#include "Ships/Ship.h"
#include "Support/FreePort.h"
#include "World/Level.h"

// One ship as a copy of the game shows it after a frame.
struct LanShipView {
    uint8_t bAlive = 0;  // in a slot and not destroyed
    uint8_t bPlaced = 0;  // where the host has it (a client's ship it just added is not)
    float fHull = 0.0f;
    float fSpeed = 0.0f;
    plat::Vec3 position;  // where the level has it
    plat::Vec3 drawn;     // where the frame drew it, between the last two steps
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
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) drawn[g] = pLevel->m_ShipSlots[g].m_Ship.m_VecPosition;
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
    }
    return view;
}

class ForkedLanMatch {
public:
    ForkedLanMatch(plat::FakeClock& clock, uint32_t u32FrameMs) : m_Clock(clock), m_u32FrameMs(u32FrameMs) {}
    ~ForkedLanMatch() {
        if (m_Client > 0) {
            ::kill(m_Client, SIGKILL);
            ::waitpid(m_Client, nullptr, 0);
        }
        if (m_ToClient >= 0) ::close(m_ToClient);
        if (m_FromClient >= 0) ::close(m_FromClient);
        unsetenv("QUORVEX_NET_PORT");
    }
    ForkedLanMatch(const ForkedLanMatch&) = delete;
    ForkedLanMatch& operator=(const ForkedLanMatch&) = delete;

    // Forks the client, hosts a free-for-all on "End of Space" with the
    // computer ships given (skills; their ships drawn at random), and plays
    // until the client has entered the map. Empty, or what went wrong.
    std::string Start(std::initializer_list<int32_t> computerSkills) {
        int toClient[2], fromClient[2];
        if (::pipe(toClient) != 0 || ::pipe(fromClient) != 0) return "no pipes";
        m_Client = ::fork();
        if (m_Client < 0) return "no fork";
        if (m_Client == 0) {
            ::close(toClient[1]);
            ::close(fromClient[0]);
            PlayTheClient(toClient[0], fromClient[1]);
        }
        ::close(toClient[0]);
        ::close(fromClient[1]);
        m_ToClient = toClient[1];
        m_FromClient = fromClient[0];

        const uint16_t u16Port = FreePort();
        setenv("QUORVEX_NET_PORT", std::to_string(u16Port).c_str(), 1);
        g_GameSettings.m_s32GameMode = 5;
        g_GameSettings.m_strPlayerName = "Host";
        g_GameSettings.m_strPlayerShip = "Beth";
        g_GameSettings.m_strLevel = "End of Space";
        g_GameSettings.m_s32KillLimit = 0;
        g_GameSettings.m_s32RoundLength = 0;
        g_GameSettings.m_s32RespawnTime = 3000;
        g_GameSettings.m_fStrengthCoefficient.fill(1.0f);
        size_t i = 0;
        for (std::string& strShip : g_GameSettings.m_strOpponentShips) strShip = "NONE";
        for (int32_t s32Skill : computerSkills) {
            g_GameSettings.m_strOpponentShips[i] = "RANDOM";
            g_GameSettings.m_s32AISkill[i++] = s32Skill;
        }
        g_Game.StartGame();
        if (g_Game.m_pStateFunction != &CGame::HostState) return "the host did not start";
        if (::write(m_ToClient, &u16Port, sizeof u16Port) != static_cast<ssize_t>(sizeof u16Port)) return "no client";
        // The client waits in its join for the host's first message, sent by
        // the host's frame that takes the connection. Until it is back the
        // host runs no further frame, which would move its clock on towards
        // dropping a silent client.
        const NetHostSlot& slot = g_Game.m_NetSocket.m_Slots[1];
        for (int n = 0; n < 100000 && !slot.m_bConnected; ++n) HostFrame();
        if (!slot.m_bConnected) return "the client's connection never came";
        LanView view;
        if (!ReadView(view)) return "the client ended in its join";
        for (int n = 0; n < 1000 && !view.bPlaying; ++n) view = BothFrames();
        return view.bPlaying ? "" : "the client never entered the map";
    }

    // The client's frame, then the host's; what the client showed.
    LanView BothFrames() {
        const char command = 'f';
        LanView view;
        if (::write(m_ToClient, &command, 1) != 1 || !ReadView(view)) m_bClientLost = true;
        HostFrame();
        return view;
    }
    // The client's clock jumps a second ahead of the host's and its spawn
    // ring's cursor three points on, as a real client's may stand after a
    // slow load or another match; what it then shows.
    LanView SetClientApart() {
        const char command = 'a';
        LanView view;
        if (::write(m_ToClient, &command, 1) != 1 || !ReadView(view)) m_bClientLost = true;
        return view;
    }
    void HostFrame() {
        m_Clock.Advance(m_u32FrameMs);
        g_Game.RunFrame();
    }
    bool ClientLost() const { return m_bClientLost; }

private:
    bool ReadView(LanView& view) {
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(&view);
        while (got < sizeof view) {
            const ssize_t n = ::read(m_FromClient, bytes + got, sizeof view - got);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }

    // The forked copy: it joins on the port the host names, then plays a
    // frame whenever told, until its pipe closes. It never returns.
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
        for (char command = 0;;) {
            const LanView view = ViewOfThisCopy(true);
            if (::write(out, &view, sizeof view) != static_cast<ssize_t>(sizeof view)) ::_exit(4);
            if (::read(in, &command, 1) != 1) ::_exit(0);
            if (command == 'a') {
                m_Clock.Advance(1000);
                for (int i = 0; i < 3 && g_Game.m_pLevel; ++i) g_Game.m_pLevel->NextSpawnPoint();
                continue;
            }
            m_Clock.Advance(m_u32FrameMs);
            g_Game.RunFrame();
        }
    }

    plat::FakeClock& m_Clock;
    uint32_t m_u32FrameMs;
    pid_t m_Client = -1;
    int m_ToClient = -1;
    int m_FromClient = -1;
    bool m_bClientLost = false;
};
