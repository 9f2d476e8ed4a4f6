// The real game, headless in a copy of the shipped folder, ended from
// outside as a session ending or a user at its terminal ends it: SIGTERM,
// SIGINT or SIGHUP, in a match, in the menus, in a LAN game and while a
// join waits for a host that does not answer. Each must end it promptly
// and in order, as closing its window does: settings and progress saved.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Support/BuildKind.h"
#include "Support/FreePort.h"
#include "Support/GameProcess.h"
#include "Support/ProcessSockets.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a player waits at most for the game to go; the sanitizer build runs
// the same shutdown several times slower.
const auto kEndLimit = std::chrono::seconds(kSanitizedBuild ? 20 : 5);

// A listener whose queue is full, so the next connection's first step is
// never answered: a host that has gone silent.
class SilentHost {
public:
    SilentHost() {
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_Listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_u16Port = ntohs(address.sin_port);
        // Connections nobody accepts fill a queue of one; the second one
        // already waits, so neither may block here. The game started later
        // must not inherit them.
        for (int& fd : m_Queued) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~SilentHost() {
        for (int fd : m_Queued) ::close(fd);
        ::close(m_Listener);
    }
    uint16_t Port() const { return m_u16Port; }

private:
    int m_Listener = -1;
    int m_Queued[2] = {-1, -1};
    uint16_t m_u16Port = 0;
};

struct StopCase {
    const char* name;
    int signal;
    const char* signalName;
    std::vector<std::string> hooks;
    // The game has reached the state the signal is sent in, by what it
    // reports (its log, its screenshot) or shows (its sockets).
    std::function<bool(const TempDir&, pid_t)> reached;
};

// The game saves a screenshot after this many frames of the state its
// hooks start it in.
const std::string kShotHook = "QUORVEX_SCREENSHOT_AT_FRAME=30";

bool ShotSaved(const TempDir& dir, pid_t) { return fs::exists(dir.Path() / "shot000.bmp"); }

class StopSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(QUORVEX_GAME_DIR, m_Dir.Path(), fs::copy_options::recursive);
        for (const char* name : {"config.ini", "Quorvex.dat", "log.txt"}) fs::remove(m_Dir.Path() / name);
    }

    // Starts the game, waits for the state, sends the signal and checks
    // that the game ended in order within the limit.
    void EndBySignal(const StopCase& stop) {
        SCOPED_TRACE(stop.name);
        const pid_t pid = SpawnGame(m_Dir.Path(), stop.hooks);
        ASSERT_GT(pid, 0);
        int status = 0;
        bool bReached = false;
        // The guard only ends a hung start; the state is what is waited for.
        for (int i = 0; i < 12000 && !bReached; ++i) {
            ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game ended before " << stop.name << ":\n"
                                                         << m_Dir.Read("log.txt");
            bReached = stop.reached(m_Dir, pid);
            if (!bReached) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!bReached) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the game never reached the state " << stop.name;
        }

        kill(pid, stop.signal);
        const auto sent = Clock::now();
        bool bEnded = false;
        while (!bEnded && Clock::now() - sent < kEndLimit) {
            bEnded = waitpid(pid, &status, WNOHANG) == pid;
            if (!bEnded) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!bEnded) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the game was still running " << kEndLimit.count() << " s after " << stop.signalName;
        }
        ASSERT_FALSE(WIFSIGNALED(status)) << stop.signalName << " killed the game (signal " << WTERMSIG(status)
                                          << ") before it saved anything";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "it did not end as closing its window does";
        const std::string log = m_Dir.Read("log.txt");
        EXPECT_NE(log.find(std::string(stop.signalName) + " received: the game ends as if its window were closed"),
                  std::string::npos)
            << log;
        EXPECT_NE(m_Dir.Read("config.ini").find("[Input]"), std::string::npos) << "config.ini was not saved whole";
        EXPECT_EQ(m_Dir.Read("Quorvex.dat").rfind("1 ", 0), 0u) << "the progress file was not saved";
    }

    TempDir m_Dir;
};

TEST_F(StopSignalsTest, EachStopSignalEndsTheGameSavedWhereverItIs) {
    const StopCase cases[] = {
        {"in a match", SIGTERM, "SIGTERM", {"QUORVEX_START_MATCH=End of Space", kShotHook}, ShotSaved},
        {"in the menus", SIGINT, "SIGINT", {kShotHook}, ShotSaved},
    };
    for (const StopCase& stop : cases) {
        ASSERT_NO_FATAL_FAILURE(EndBySignal(stop));
        for (const char* name : {"config.ini", "Quorvex.dat", "log.txt", "shot000.bmp"}) fs::remove(m_Dir.Path() / name);
    }
}

TEST_F(StopSignalsTest, SighupEndsAHostedLanGameSaved) {
    const std::string port = "QUORVEX_NET_PORT=" + std::to_string(FreePort());
    EndBySignal({"hosting a LAN match", SIGHUP, "SIGHUP",
                 {"QUORVEX_NET_HOST=1", "QUORVEX_START_MATCH=End of Space", port, kShotHook}, ShotSaved});
}

TEST_F(StopSignalsTest, SigtermEndsAJoinThatWaitsForASilentHost) {
    SilentHost host;
    const uint16_t u16Port = host.Port();
    EndBySignal({"joining a silent host", SIGTERM, "SIGTERM",
                 {"QUORVEX_NET_JOIN=127.0.0.1", "QUORVEX_NET_PORT=" + std::to_string(u16Port)},
                 [u16Port](const TempDir&, pid_t pid) { return HoldsSocket(pid, u16Port, true, "02"); }});
}

}  // namespace
