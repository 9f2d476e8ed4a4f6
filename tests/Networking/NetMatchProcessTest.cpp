#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Support/NetGameProcesses.h"
#include "Support/TempDir.h"

namespace {

using Host = HostProcess;

// The host plays on until its client has joined, played and left, as the
// game reports it, whatever the machine's speed: the client starts 10 s
// after the host, as a player who joins late does, plays 300 frames (some
// 5 s) and leaves; then the host is ended as a session's end ends it.
TEST(NetMatchProcess, AHostAndAClientPlayAMatchAndBothExitCleanly) {
    TempDir host, client;
    for (TempDir* pDir : {&host, &client}) {
        std::filesystem::copy(QUORVEX_GAME_DIR, pDir->Path(), std::filesystem::copy_options::recursive);
    }
    // The frame count only ends a run the test lost.
    const Host hosting = StartHost(host, {"QUORVEX_NET_HOST=1", "QUORVEX_START_MATCH=End of Space",
                                          "QUORVEX_EXIT_AFTER_FRAMES=4000000000"});
    ASSERT_GT(hosting.pid, 0) << "no host came up";
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const pid_t clientPid =
        RunGame(client.Path(), {hosting.PortHook(), "QUORVEX_NET_JOIN=127.0.0.1", "QUORVEX_EXIT_AFTER_FRAMES=300"});
    EXPECT_EQ(WaitFor(clientPid, std::chrono::seconds(900)), 0);
    // The client's leaving reaches the host by its notice.
    EXPECT_TRUE(WaitUntil([&] { return host.Read("log.txt").find("Client initiated a disconnect") != std::string::npos; },
                          std::chrono::seconds(300)))
        << host.Read("log.txt");
    EXPECT_EQ(StopGame(hosting.pid, std::chrono::seconds(300)), 0);

    const std::string hostLog = host.Read("log.txt");
    const std::string clientLog = client.Read("log.txt");
    EXPECT_NE(hostLog.find("Connection accepted from 127.0.0.1 (Host 1)"), std::string::npos) << hostLog;
    EXPECT_NE(hostLog.find(" joined the game as "), std::string::npos) << hostLog;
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
