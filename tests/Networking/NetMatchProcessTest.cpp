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

// Whether something listens on the loopback port (the host is ready).
bool Listening(uint16_t u16Port) {
    std::ifstream table("/proc/net/tcp");
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", u16Port);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local.size() > 5 && local.substr(local.size() - 5) == wanted && state == "0A") return true;
    }
    return false;
}

TEST(NetMatchProcess, AHostAndAClientPlayAMatchAndBothExitCleanly) {
    TempDir host, client;
    for (TempDir* pDir : {&host, &client}) {
        std::filesystem::copy(QUORVEX_GAME_DIR, pDir->Path(), std::filesystem::copy_options::recursive);
    }
    const uint16_t u16Port = FreePort();
    const std::string port = "QUORVEX_NET_PORT=" + std::to_string(u16Port);
    // Headless frames run unpaced: the host is given enough of them to
    // outlast a client that starts slowly on a busy machine.
    const pid_t hostPid =
        RunGame(host.Path(), {port, "QUORVEX_NET_HOST=1", "QUORVEX_START_MATCH=End of Space",
                              "QUORVEX_EXIT_AFTER_FRAMES=20000"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!Listening(u16Port) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(Listening(u16Port));
    const pid_t clientPid = RunGame(client.Path(), {port, "QUORVEX_NET_JOIN=127.0.0.1", "QUORVEX_EXIT_AFTER_FRAMES=3000"});
    EXPECT_EQ(WaitFor(clientPid, std::chrono::seconds(900)), 0);
    EXPECT_EQ(WaitFor(hostPid, std::chrono::seconds(900)), 0);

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
