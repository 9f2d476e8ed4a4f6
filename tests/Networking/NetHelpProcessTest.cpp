// The help screen in a LAN match of real processes: F1 on the host for 30 s
// of its game clock, then on the client, and nobody is dropped, the match
// goes on under it, and every clock agrees with the host's afterwards.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Support/NetGameProcesses.h"
#include "Support/TempDir.h"

namespace {

constexpr auto GUARD = std::chrono::seconds(600);

// The window of a copy gets a key pressed and let go (QUORVEX_KEY_FILE).
void PressKey(const TempDir& dir, const std::string& strKey) {
    std::ofstream(dir.Path() / "keys.txt", std::ios::app) << strKey << "\n";
}

std::string KeyFileHook(const TempDir& dir) { return "QUORVEX_KEY_FILE=" + (dir.Path() / "keys.txt").string(); }

std::vector<ClockSample> SamplesOf(const TempDir& dir) { return ClockSamples(dir.Read("log.txt")); }

// No time-out, no lost host, nobody left, in either copy's log.
void ExpectNobodyDropped(const std::string& hostLog, const std::string& clientLog) {
    for (const std::string* pLog : {&hostLog, &clientLog}) {
        for (const char* pszLine : {"timeout", "Dropped network host", "Disconnected from server", "has left the game"})
            EXPECT_EQ(pLog->find(pszLine), std::string::npos) << pszLine << "\n" << *pLog;
    }
}

// The first sample from the index on whose help flag is as given; none
// when there is none yet.
std::optional<size_t> FirstWithHelp(const std::vector<ClockSample>& samples, size_t uFrom, bool bHelp) {
    for (size_t i = uFrom; i < samples.size(); ++i)
        if (samples[i].bHelp == bHelp) return i;
    return std::nullopt;
}

// F1 on the copy, held for u32GameMs of its own game clock, then F1 again.
// The samples that show the help screen: [first, last].
struct HelpSpan {
    size_t uFirst = 0, uLast = 0;
};
HelpSpan OpenHelpFor(const TempDir& dir, uint32_t u32GameMs) {
    HelpSpan span;
    const size_t uBefore = SamplesOf(dir).size();
    PressKey(dir, "F1");
    std::optional<size_t> first;
    EXPECT_TRUE(WaitUntil([&] { return (first = FirstWithHelp(SamplesOf(dir), uBefore, true)).has_value(); }, GUARD))
        << "the help screen never showed";
    if (!first) return span;
    span.uFirst = *first;
    const ClockSample opened = SamplesOf(dir)[span.uFirst];
    // A game clock that stands under the help screen is told by the
    // system clock going on without it.
    uint32_t u32GameGone = 0;
    uint32_t u32SystemGone = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const ClockSample last = SamplesOf(dir).back();
            u32GameGone = last.u32Game - opened.u32Game;
            u32SystemGone = last.u32System - opened.u32System;
            return u32GameGone >= u32GameMs || u32SystemGone >= 2 * u32GameMs + 10000;
        },
        GUARD));
    EXPECT_GE(u32GameGone, u32GameMs) << "the copy's game clock stood still under the help screen: " << u32GameGone
                                      << " ms of it in " << u32SystemGone << " ms";
    PressKey(dir, "F1");
    std::optional<size_t> closed;
    EXPECT_TRUE(WaitUntil([&] { return (closed = FirstWithHelp(SamplesOf(dir), span.uFirst, false)).has_value(); },
                          GUARD))
        << "the help screen never closed";
    span.uLast = closed ? *closed - 1 : span.uFirst;
    return span;
}

// The index of the sample written nearest the system time given.
size_t NearestInSystemTime(const std::vector<ClockSample>& samples, uint32_t u32System) {
    size_t uBest = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (std::llabs(static_cast<int64_t>(samples[i].u32System) - u32System) <
            std::llabs(static_cast<int64_t>(samples[uBest].u32System) - u32System))
            uBest = i;
    }
    return uBest;
}

// The host's clock less the client's at each of the client's samples from
// the index on: the host's offset is read from its sample nearest in system
// time (both copies run on one system clock).
std::vector<int64_t> ClientLeads(const std::vector<ClockSample>& host, const std::vector<ClockSample>& client,
                                 size_t uFrom) {
    std::vector<int64_t> leads;
    for (size_t i = uFrom; i < client.size(); ++i) {
        if (client[i].strState != "client") continue;
        leads.push_back(client[i].Offset() - host[NearestInSystemTime(host, client[i].u32System)].Offset());
    }
    return leads;
}

float Distance(const ShipSample& a, const ShipSample& b) {
    return std::sqrt((a.fX - b.fX) * (a.fX - b.fX) + (a.fY - b.fY) * (a.fY - b.fY) + (a.fZ - b.fZ) * (a.fZ - b.fZ));
}

TEST(NetHelpProcess, F1OnTheHostThenOnTheClientDropsNobodyAndEveryClockAgreesAfterwards) {
    TempDir host, client;
    for (TempDir* pDir : {&host, &client}) {
        std::filesystem::copy(QUORVEX_GAME_DIR, pDir->Path(), std::filesystem::copy_options::recursive);
    }
    // The copies run until the test ends them; the frame count only ends a
    // run the test lost.
    const std::string frames = "QUORVEX_EXIT_AFTER_FRAMES=4000000000";
    const std::string clocks = "QUORVEX_LOG_CLOCK_MS=100";
    const HostProcess hosting = StartHost(
        host, {frames, clocks, KeyFileHook(host), "QUORVEX_NET_HOST=1", "QUORVEX_START_MATCH=End of Space"});
    ASSERT_GT(hosting.pid, 0) << "no host came up";
    const pid_t clientPid =
        RunGame(client.Path(), {hosting.PortHook(), frames, clocks, KeyFileHook(client), "QUORVEX_NET_JOIN=127.0.0.1"});
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<ClockSample> samples = SamplesOf(client);
            return host.Read("log.txt").find(" joined the game as ") != std::string::npos && !samples.empty() &&
                   samples.back().strState == "client" && client.Read("log.txt").find("Entering map") != std::string::npos;
        },
        GUARD))
        << client.Read("log.txt");

    // Both copies' ships as the host had them when its help screen opened
    // and just before it closed.
    const HelpSpan hostHelp = OpenHelpFor(host, 30000);
    const HelpSpan clientHelp = OpenHelpFor(client, 10000);
    // A little play after both.
    const uint32_t u32ClientClosed = SamplesOf(client)[clientHelp.uLast].u32Game;
    EXPECT_TRUE(WaitUntil([&] { return SamplesOf(client).back().u32Game - u32ClientClosed >= 5000; }, GUARD));
    const std::string hostLogBeforeStop = host.Read("log.txt");
    const std::string clientLogBeforeStop = client.Read("log.txt");
    EXPECT_EQ(StopGame(clientPid, GUARD), 0);
    EXPECT_EQ(StopGame(hosting.pid, GUARD), 0);

    // Nobody was dropped.
    ExpectNobodyDropped(hostLogBeforeStop, clientLogBeforeStop);
    const std::vector<ClockSample> hostSamples = ClockSamples(hostLogBeforeStop);
    const std::vector<ClockSample> clientSamples = ClockSamples(clientLogBeforeStop);
    ASSERT_FALSE(hostSamples.empty());
    ASSERT_FALSE(clientSamples.empty());
    EXPECT_EQ(hostSamples.back().strState, "host");
    EXPECT_EQ(clientSamples.back().strState, "client");
    EXPECT_EQ(ShipsAfter(hostLogBeforeStop, hostSamples.back().uOffset).size(), 3u)
        << "the host, its computer pilot and the client";

    // The host's help screen showed for 30 s of its clock, and its clock
    // lost nothing under it: the host's game clock less the system clock
    // is one constant all run long.
    const ClockSample& opened = hostSamples[hostHelp.uFirst];
    const ClockSample& closing = hostSamples[hostHelp.uLast];
    EXPECT_GE(closing.u32Game - opened.u32Game, 29000u);
    int64_t s64HostLow = hostSamples.front().Offset(), s64HostHigh = s64HostLow;
    for (const ClockSample& sample : hostSamples) {
        s64HostLow = std::min(s64HostLow, sample.Offset());
        s64HostHigh = std::max(s64HostHigh, sample.Offset());
    }
    EXPECT_LE(s64HostHigh - s64HostLow, 2) << "the host's clock stood still or jumped";

    // The match went on under the host's help screen: its computer pilot
    // (slot 1) flew and fired, on the host and on the client that the host
    // kept informed.
    const std::vector<ShipSample> atOpen = ShipsAfter(hostLogBeforeStop, opened.uOffset);
    const std::vector<ShipSample> atClose = ShipsAfter(hostLogBeforeStop, closing.uOffset);
    const std::optional<ShipSample> computerAtOpen = ShipOf(atOpen, 1), computerAtClose = ShipOf(atClose, 1);
    ASSERT_TRUE(computerAtOpen && computerAtClose);
    EXPECT_GT(Distance(*computerAtOpen, *computerAtClose), 100.0f) << "the computer pilot did not fly";
    uint32_t u32ShotsUnderHelp = 0;
    uint32_t u32LastShot = computerAtOpen->u32LastShot;
    for (size_t i = hostHelp.uFirst; i <= hostHelp.uLast; ++i) {
        const std::optional<ShipSample> computer = ShipOf(ShipsAfter(hostLogBeforeStop, hostSamples[i].uOffset), 1);
        if (!computer || computer->u32LastShot == u32LastShot) continue;
        ++u32ShotsUnderHelp;
        u32LastShot = computer->u32LastShot;
    }
    EXPECT_GT(u32ShotsUnderHelp, 0u) << "the computer pilot did not fire under the host's help screen";

    // The client saw it: its copies of the others' ships moved on with the
    // host's snapshots while the host's help screen showed.
    const size_t uClientAtOpen = NearestInSystemTime(clientSamples, opened.u32System);
    const size_t uClientAtClose = NearestInSystemTime(clientSamples, closing.u32System);
    float fFurthest = 0.0f;
    const std::vector<ShipSample> seenAtOpen = ShipsAfter(clientLogBeforeStop, clientSamples[uClientAtOpen].uOffset);
    const std::vector<ShipSample> seenAtClose = ShipsAfter(clientLogBeforeStop, clientSamples[uClientAtClose].uOffset);
    for (const ShipSample& ship : seenAtOpen) {
        const std::optional<ShipSample> later = ShipOf(seenAtClose, ship.uSlot);
        if (ship.uSlot != 0 && later) fFurthest = std::max(fFurthest, Distance(ship, *later));
    }
    EXPECT_GT(fFurthest, 100.0f) << "the client's copy of the match stood still";

    // Every clock within 100 ms of the host's once both help screens closed.
    const std::vector<int64_t> leads = ClientLeads(hostSamples, clientSamples, clientHelp.uLast + 1);
    ASSERT_FALSE(leads.empty());
    int64_t s64Worst = 0;
    for (int64_t s64Lead : leads) s64Worst = std::max<int64_t>(s64Worst, std::llabs(s64Lead));
    EXPECT_LE(s64Worst, 100) << "the client's clock strayed from the host's";
    std::printf("host clock spread %lld ms; under the host's help the computer flew %.0f units and fired %u times "
                "(samples); the client's copies moved up to %.0f units; client against host after the help screens: "
                "worst %lld ms over %zu samples\n",
                static_cast<long long>(s64HostHigh - s64HostLow), Distance(*computerAtOpen, *computerAtClose),
                u32ShotsUnderHelp, fFurthest, static_cast<long long>(s64Worst), leads.size());
}

}  // namespace

namespace {

// A client that stalls in mid-match (stopped, as a slow machine or a long
// frame stalls it) and has F1 pressed twice meanwhile: the help's resume
// must not drop the stall from its clock, which stays on the host's.
TEST(NetHelpProcess, AClientThatStallsAndResumesKeepsItsClockOnTheHosts) {
    TempDir host, client;
    for (TempDir* pDir : {&host, &client}) {
        std::filesystem::copy(QUORVEX_GAME_DIR, pDir->Path(), std::filesystem::copy_options::recursive);
    }
    const std::string frames = "QUORVEX_EXIT_AFTER_FRAMES=4000000000";
    const std::string clocks = "QUORVEX_LOG_CLOCK_MS=100";
    const HostProcess hosting =
        StartHost(host, {frames, clocks, "QUORVEX_NET_HOST=1", "QUORVEX_START_MATCH=End of Space"});
    ASSERT_GT(hosting.pid, 0) << "no host came up";
    const pid_t clientPid =
        RunGame(client.Path(), {hosting.PortHook(), frames, clocks, KeyFileHook(client), "QUORVEX_NET_JOIN=127.0.0.1"});
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<ClockSample> samples = SamplesOf(client);
            return samples.size() > 20 && samples.back().strState == "client";
        },
        GUARD))
        << client.Read("log.txt");
    kill(clientPid, SIGSTOP);
    PressKey(client, "F1");
    PressKey(client, "F1");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const size_t uStalledAt = SamplesOf(client).size();
    kill(clientPid, SIGCONT);
    EXPECT_TRUE(WaitUntil([&] { return SamplesOf(client).size() > uStalledAt + 50; }, GUARD));
    const std::string hostLog = host.Read("log.txt");
    const std::string clientLog = client.Read("log.txt");
    EXPECT_EQ(StopGame(clientPid, GUARD), 0);
    EXPECT_EQ(StopGame(hosting.pid, GUARD), 0);

    ExpectNobodyDropped(hostLog, clientLog);
    const std::vector<ClockSample> clientSamples = ClockSamples(clientLog);
    EXPECT_FALSE(clientSamples.back().bHelp) << "F1 twice: the help screen shown and closed";
    const std::vector<int64_t> leads = ClientLeads(ClockSamples(hostLog), clientSamples, uStalledAt);
    ASSERT_FALSE(leads.empty());
    int64_t s64Worst = 0;
    for (int64_t s64Lead : leads) s64Worst = std::max<int64_t>(s64Worst, std::llabs(s64Lead));
    EXPECT_LE(s64Worst, 100) << "the stall was dropped from the client's clock";
    std::printf("a client stalled 1.5 s with F1 twice: afterwards within %lld ms of its host over %zu samples\n",
                static_cast<long long>(s64Worst), leads.size());
}

}  // namespace
