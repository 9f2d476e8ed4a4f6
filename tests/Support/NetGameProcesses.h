#pragma once
// The real game as separate processes on the loopback: a host and its
// clients, each headless in a copy of the shipped folder, and what their
// logs tell of them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Support/FreePort.h"
#include "Support/GameProcess.h"
#include "Support/ProcessSockets.h"
#include "Support/TempDir.h"

// The real game in a copy of the shipped folder, headless, with the hooks
// given; its pid.
inline pid_t RunGame(const std::filesystem::path& dir, const std::vector<std::string>& hooks) {
    std::vector<std::string> all = {"QUORVEX_LOG_HUD_TEXT=1"};
    all.insert(all.end(), hooks.begin(), hooks.end());
    const pid_t pid = SpawnGame(dir, all);
    EXPECT_NE(pid, -1);
    return pid;
}

// The exit code, or -1 when the game had to be killed after the limit. The
// limit only guards against a hang, so it is far beyond what a busy
// two-core machine needs.
inline int WaitFor(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the game as a session's end does (SIGTERM: saved and closed in
// order, as the README says); its exit code.
inline int StopGame(pid_t pid, std::chrono::seconds limit) {
    kill(pid, SIGTERM);
    return WaitFor(pid, limit);
}

// Whether the process itself listens on the port.
inline bool ListensOn(pid_t pid, uint16_t u16Port) { return HoldsSocket(pid, u16Port, false, "0A"); }

// A host started in dir on a port found free, once it listens there
// itself. The port can be taken between the finding and the host's bind
// (the host then ends, "Unable to create server"), so a host that ends
// before it listens is started again on another port. No pid when none
// came up.
struct HostProcess {
    pid_t pid = -1;
    uint16_t u16Port = 0;
    std::string PortHook() const { return "QUORVEX_NET_PORT=" + std::to_string(u16Port); }
};

inline HostProcess StartHost(const TempDir& dir, const std::vector<std::string>& hooks) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::filesystem::remove(dir.Path() / "log.txt");
        HostProcess host;
        host.u16Port = FreePort();
        std::vector<std::string> all = hooks;
        all.push_back(host.PortHook());
        host.pid = RunGame(dir.Path(), all);
        if (host.pid < 0) return {};
        int status = 0;
        while (waitpid(host.pid, &status, WNOHANG) == 0) {
            if (ListensOn(host.pid, host.u16Port)) return host;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(host.pid, SIGKILL);
                waitpid(host.pid, &status, 0);
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return {};
}

// Waits until the predicate holds or the limit passes (a guard against a
// hang only); whether it held.
template <class Predicate>
bool WaitUntil(Predicate holds, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// One "Clock:" line of QUORVEX_LOG_CLOCK_MS: the game clock and the system
// clock read together, at the line's place in the log.
struct ClockSample {
    uint32_t u32Game = 0;
    uint32_t u32System = 0;
    std::string strState;
    bool bHelp = false;
    size_t uOffset = 0;
    // The game clock less the system clock: the copy's own constant while
    // its clock runs, whenever it was written.
    int64_t Offset() const { return static_cast<int64_t>(u32Game) - static_cast<int64_t>(u32System); }
};

inline std::vector<ClockSample> ClockSamples(const std::string& log) {
    std::vector<ClockSample> samples;
    for (size_t at = log.find("Clock: game "); at != std::string::npos; at = log.find("Clock: game ", at + 1)) {
        ClockSample sample;
        char state[32] = {};
        int help = 0;
        if (std::sscanf(log.c_str() + at, "Clock: game %u system %u state %31s help %d", &sample.u32Game,
                        &sample.u32System, state, &help) != 4)
            continue;
        sample.strState = state;
        sample.bHelp = help != 0;
        sample.uOffset = at;
        samples.push_back(sample);
    }
    return samples;
}

// One "Ship N:" line of QUORVEX_LOG_CLOCK_MS.
struct ShipSample {
    unsigned uSlot = 0;
    float fX = 0, fY = 0, fZ = 0, fHull = 0;
    int kills = 0, deaths = 0;
    uint32_t u32LastShot = 0;
    int active = 0, pilot = 0;
};

// The ships written right after the clock sample at the offset given.
inline std::vector<ShipSample> ShipsAfter(const std::string& log, size_t uOffset) {
    std::vector<ShipSample> ships;
    std::istringstream lines(log.substr(uOffset));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const size_t at = line.find("Ship ");
        if (at == std::string::npos) break;
        ShipSample ship;
        if (std::sscanf(line.c_str() + at, "Ship %u: pos %f %f %f hull %f kills %d deaths %d shot %u active %d pilot %d",
                        &ship.uSlot, &ship.fX, &ship.fY, &ship.fZ, &ship.fHull, &ship.kills, &ship.deaths,
                        &ship.u32LastShot, &ship.active, &ship.pilot) != 10)
            break;
        ships.push_back(ship);
    }
    return ships;
}

// The ship of that slot among the sample's ships.
inline std::optional<ShipSample> ShipOf(const std::vector<ShipSample>& ships, unsigned uSlot) {
    for (const ShipSample& ship : ships)
        if (ship.uSlot == uSlot) return ship;
    return std::nullopt;
}
