#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Support/FreePort.h"
#include "Support/GameProcess.h"
#include "Support/ProcessSockets.h"
#include "Support/TempDir.h"

namespace {

// The real game in a copy of the shipped folder, headless, with the hooks
// given; its pid.
pid_t RunGame(const std::filesystem::path& dir, const std::vector<std::string>& hooks) {
    std::vector<std::string> all = {"QUORVEX_LOG_HUD_TEXT=1"};
    all.insert(all.end(), hooks.begin(), hooks.end());
    const pid_t pid = SpawnGame(dir, all);
    EXPECT_NE(pid, -1);
    return pid;
}

// The exit code, or -1 when the game had to be killed after the limit. The
// games end by their own frame counts; the limit only guards against a
// hang, so it is far beyond what a busy two-core machine needs.
int WaitFor(pid_t pid, std::chrono::seconds limit) {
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

// Whether the process itself listens on the port.
bool ListensOn(pid_t pid, uint16_t u16Port) { return HoldsSocket(pid, u16Port, false, "0A"); }

// A host started in dir on a port found free, once it listens there
// itself. The port can be taken between the finding and the host's bind
// (the host then ends, "Unable to create server"), so a host that ends
// before it listens is started again on another port. No pid when none
// came up.
struct Host {
    pid_t pid = -1;
    uint16_t u16Port = 0;
    std::string PortHook() const { return "QUORVEX_NET_PORT=" + std::to_string(u16Port); }
};

Host StartHost(const TempDir& dir, const std::vector<std::string>& hooks) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::filesystem::remove(dir.Path() / "log.txt");
        Host host;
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

TEST(NetMatchProcess, AHostAndAClientPlayAMatchAndBothExitCleanly) {
    TempDir host, client;
    for (TempDir* pDir : {&host, &client}) {
        std::filesystem::copy(QUORVEX_GAME_DIR, pDir->Path(), std::filesystem::copy_options::recursive);
    }
    // Headless frames run unpaced: the host is given enough of them to
    // outlast a client that starts slowly on a busy machine.
    const Host hosting = StartHost(host, {"QUORVEX_NET_HOST=1", "QUORVEX_START_MATCH=End of Space",
                                          "QUORVEX_EXIT_AFTER_FRAMES=20000"});
    ASSERT_GT(hosting.pid, 0) << "no host came up";
    const pid_t clientPid =
        RunGame(client.Path(), {hosting.PortHook(), "QUORVEX_NET_JOIN=127.0.0.1", "QUORVEX_EXIT_AFTER_FRAMES=3000"});
    EXPECT_EQ(WaitFor(clientPid, std::chrono::seconds(900)), 0);
    EXPECT_EQ(WaitFor(hosting.pid, std::chrono::seconds(900)), 0);

    const std::string hostLog = host.Read("log.txt");
    const std::string clientLog = client.Read("log.txt");
    EXPECT_NE(hostLog.find("Connection accepted from 127.0.0.1 (Host 1)"), std::string::npos) << hostLog;
    EXPECT_NE(clientLog.find("Successfully connected to 127.0.0.1 (You are network host 1)"), std::string::npos)
        << clientLog;
    EXPECT_NE(clientLog.find("Entering map End of Space"), std::string::npos) << clientLog;
    for (const std::string* pLog : {&hostLog, &clientLog}) {
        EXPECT_EQ(pLog->find("Dropped network host"), std::string::npos) << *pLog;
        EXPECT_EQ(pLog->find("Unable"), std::string::npos) << *pLog;
        EXPECT_EQ(pLog->find("timeout"), std::string::npos) << *pLog;
    }
}

}  // namespace

namespace {

// Whether the run's log holds every one of the lines yet.
bool LogsHold(const std::vector<TempDir*>& dirs, const std::string& strLine) {
    for (const TempDir* pDir : dirs) {
        if (pDir->Read("log.txt").find(strLine) == std::string::npos) return false;
    }
    return true;
}

// A host and three clients play a timed round to its end: every client
// reads the result and ends on the end screen, none on the lost
// connection's, however the host's closing and the clients' own end of the
// match fall.
TEST(NetMatchProcess, EveryClientOfATimedMatchEndsOnTheResultNotALostConnection) {
    TempDir host, client1, client2, client3;
    const std::vector<TempDir*> clients = {&client1, &client2, &client3};
    for (TempDir* pDir : {&host, &client1, &client2, &client3}) {
        std::filesystem::copy(QUORVEX_GAME_DIR, pDir->Path(), std::filesystem::copy_options::recursive);
    }
    // The copies run until the test has read how each game ended; the frame
    // counts only end a run the test lost.
    const std::string frames = "QUORVEX_EXIT_AFTER_FRAMES=100000000";
    const Host hosting =
        StartHost(host, {frames, "QUORVEX_NET_HOST=1", "QUORVEX_START_MATCH=End of Space", "QUORVEX_ROUND_SECONDS=40"});
    ASSERT_GT(hosting.pid, 0) << "no host came up";
    std::vector<pid_t> pids = {hosting.pid};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    for (TempDir* pDir : clients)
        pids.push_back(RunGame(pDir->Path(), {hosting.PortHook(), frames, "QUORVEX_NET_JOIN=127.0.0.1"}));
    std::vector<TempDir*> all = clients;
    all.push_back(&host);
    while (!LogsHold(all, "Network game over") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (pid_t pid : pids) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(LogsHold(all, "Network game over"));
    const std::string hostLog = host.Read("log.txt");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NE(hostLog.find("(Host " + std::to_string(i) + ")"), std::string::npos) << hostLog;
    }
    // The three joined under the host's own name (the default one); the
    // computer pilot has slot 1.
    for (const char* pszName : {"Player 2 joined", "Player 3 joined", "Player 4 joined"}) {
        EXPECT_NE(hostLog.find(pszName), std::string::npos) << pszName << "\n" << hostLog;
    }
    for (const TempDir* pDir : clients) {
        const std::string log = pDir->Read("log.txt");
        EXPECT_NE(log.find("Entering map End of Space"), std::string::npos) << log;
        EXPECT_EQ(log.find("Disconnected from server"), std::string::npos) << log;
        EXPECT_EQ(log.find("Dropped network host"), std::string::npos) << log;
    }
}

}  // namespace
