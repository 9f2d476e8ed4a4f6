// The real game, headless in a copy of the shipped folder, ended from
// outside as a session ending or a user at its terminal ends it: SIGTERM,
// SIGINT or SIGHUP, in a match, in the menus, in a LAN game and while a
// join waits for a host that does not answer. Each must end it promptly
// and in order, as closing its window does: settings and progress saved,
// also when a second signal follows the first at once.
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

#include "Platform/StopSignals.h"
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
    // Sent in this order, 1 ms apart, as a session's end sends them.
    std::vector<int> signals;
    std::vector<std::string> hooks;
    // The game has reached the state the signals are sent in, by what it
    // reports (its log, its screenshot) or shows (its sockets).
    std::function<bool(const TempDir&, pid_t)> reached;
    // What the log says after the signal's name where the game took it.
    std::string said = " received: the game ends as if its window were closed";
};

const char* StopSignalsName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

std::string StopSignalsList(const std::vector<int>& signals) {
    std::string list;
    for (int signal : signals) list += std::string(list.empty() ? "" : " and ") + StopSignalsName(signal);
    return list;
}

// The game saves a screenshot after this many frames of the state its
// hooks start it in.
const std::string kShotHook = "QUORVEX_SCREENSHOT_AT_FRAME=30";
const std::string kStopMatchHook = "QUORVEX_START_MATCH=End of Space";

bool ShotSaved(const TempDir& dir, pid_t) { return fs::exists(dir.Path() / "shot000.bmp"); }

bool StopSignalsLogSays(const TempDir& dir, const std::string& words) {
    return dir.Read("log.txt").find(words) != std::string::npos;
}

std::string StopSignalsReceivedLine(int signal, const std::string& said = StopCase{}.said) {
    return std::string(StopSignalsName(signal)) + said;
}

// Waits up to the limit for the game to end; false when it is still running.
bool StopSignalsAwaitEnd(pid_t pid, int& status) {
    const auto sent = Clock::now();
    while (Clock::now() - sent < kEndLimit) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void StopSignalsKill(pid_t pid) {
    int status = 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

class StopSignalsTest : public ::testing::Test {
protected:
    // A fresh copy of the shipped folder: no settings, progress or log of
    // an earlier run.
    static void FreshGame(const TempDir& dir) {
        fs::copy(QUORVEX_GAME_DIR, dir.Path(), fs::copy_options::recursive);
        for (const char* name : {"config.ini", "Quorvex.dat", "log.txt"}) fs::remove(dir.Path() / name);
    }

    // Starts the game in dir and waits for the state; its pid, or -1 (and
    // a failure) when it never got there.
    static pid_t StartAndReach(const TempDir& dir, const StopCase& stop) {
        const pid_t pid = SpawnGame(dir.Path(), stop.hooks);
        EXPECT_GT(pid, 0);
        if (pid <= 0) return -1;
        int status = 0;
        // The guard only ends a hung start; the state is what is waited for.
        for (int i = 0; i < 12000; ++i) {
            if (waitpid(pid, &status, WNOHANG) != 0) {
                ADD_FAILURE() << "the game ended before " << stop.name << ":\n" << dir.Read("log.txt");
                return -1;
            }
            if (stop.reached(dir, pid)) return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        StopSignalsKill(pid);
        ADD_FAILURE() << "the game never reached the state " << stop.name;
        return -1;
    }

    // The next start reads what was saved as it stands: nothing reported
    // unreadable, nothing kept aside as damaged.
    static void ExpectSavedFilesReadBackClean(const TempDir& dir) {
        const size_t logBefore = dir.Read("log.txt").size();
        const pid_t pid = SpawnGame(dir.Path(), {"QUORVEX_EXIT_AFTER_FRAMES=5"});
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the next start failed on what was saved";
        const std::string nextRun = dir.Read("log.txt").substr(logBefore);
        EXPECT_EQ(nextRun.find("Couldn't"), std::string::npos) << "the next start could not read what was saved:\n"
                                                               << nextRun;
        for (const char* name : {"config.ini.bad", "Quorvex.dat.bad"})
            EXPECT_FALSE(fs::exists(dir.Path() / name)) << "the next start kept " << name << " aside as damaged";
    }

    // Starts the game, waits for the state, sends the signals and checks
    // that the game ended in order within the limit, its files whole.
    static void EndBySignal(const StopCase& stop) {
        const std::string signals = StopSignalsList(stop.signals);
        SCOPED_TRACE(std::string(stop.name) + ", " + signals);
        TempDir dir;
        FreshGame(dir);
        dir.Write("Quorvex.dat", PROGRESS);
        const pid_t pid = StartAndReach(dir, stop);
        if (pid <= 0) return;

        for (size_t i = 0; i < stop.signals.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            kill(pid, stop.signals[i]);
        }
        int status = 0;
        if (!StopSignalsAwaitEnd(pid, status)) {
            StopSignalsKill(pid);
            FAIL() << "the game was still running " << kEndLimit.count() << " s after " << signals;
        }
        ASSERT_FALSE(WIFSIGNALED(status)) << signals << " killed the game (signal " << WTERMSIG(status)
                                          << ") before it saved its settings and progress";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "it did not end as closing its window does";
        // Two signals pending at once are taken lowest number first, so
        // either may be the one the game names.
        bool bNamed = false;
        for (int signal : stop.signals)
            bNamed = bNamed || StopSignalsLogSays(dir, StopSignalsReceivedLine(signal, stop.said));
        EXPECT_TRUE(bNamed) << "the log does not say which signal ended the game " << stop.name << ":\n"
                            << dir.Read("log.txt");
        EXPECT_NE(dir.Read("config.ini").find("[Input]"), std::string::npos) << "config.ini was not saved whole";
        EXPECT_EQ(dir.Read("Quorvex.dat"), PROGRESS) << "the unlocked pilots were not kept";
        ExpectSavedFilesReadBackClean(dir);
    }
};

// Every case runs and is reported, whichever fails.
TEST_F(StopSignalsTest, EachStopSignalEndsTheGameSavedWhereverItIs) {
    const StopCase cases[] = {
        {"in a match", {SIGTERM}, {kStopMatchHook, kShotHook}, ShotSaved},
        {"in the menus", {SIGINT}, {kShotHook}, ShotSaved},
        // A session's end: the service manager's SIGHUP right after its
        // SIGTERM; an impatient Ctrl+C pressed twice.
        {"in a match", {SIGTERM, SIGHUP}, {kStopMatchHook, kShotHook}, ShotSaved},
        {"in the menus", {SIGTERM, SIGHUP}, {kShotHook}, ShotSaved},
        {"in a match", {SIGINT, SIGINT}, {kStopMatchHook, kShotHook}, ShotSaved},
        {"in the menus", {SIGINT, SIGINT}, {kShotHook}, ShotSaved},
    };
    for (const StopCase& stop : cases) EndBySignal(stop);
}

// A game stuck after its first signal: a second one within the grace is
// still absorbed, one after it ends the game at once.
TEST_F(StopSignalsTest, AStuckGameIsEndedByASignalAfterTheGrace) {
    TempDir dir;
    FreshGame(dir);
    const StopCase stuck{"in a match that hangs once told to end", {SIGTERM},
                         {kStopMatchHook, kShotHook, "QUORVEX_HANG_AFTER_STOP_SIGNAL=1"}, ShotSaved};
    const pid_t pid = StartAndReach(dir, stuck);
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    bool bTaken = false;
    for (int i = 0; i < 12000 && !bTaken; ++i) {
        bTaken = StopSignalsLogSays(dir, StopSignalsReceivedLine(SIGTERM));
        if (!bTaken) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!bTaken) {
        StopSignalsKill(pid);
        FAIL() << "the game never took SIGTERM";
    }
    kill(pid, SIGHUP);
    // The grace runs from the first signal's arrival, which came before its
    // log line: past this, it is over for the game too.
    std::this_thread::sleep_for(std::chrono::seconds(plat::STOP_SIGNAL_GRACE_SECONDS) + std::chrono::milliseconds(500));
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        FAIL() << "SIGHUP, sent within the grace of " << plat::STOP_SIGNAL_GRACE_SECONDS
               << " s, ended the game (status " << status << ") instead of being absorbed";
    }
    kill(pid, SIGINT);
    if (!StopSignalsAwaitEnd(pid, status)) {
        StopSignalsKill(pid);
        FAIL() << "the stuck game was still running " << kEndLimit.count() << " s after a SIGINT sent "
               << plat::STOP_SIGNAL_GRACE_SECONDS << " s after its first signal";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
}

TEST_F(StopSignalsTest, SighupEndsAHostedLanGameSaved) {
    const std::string port = "QUORVEX_NET_PORT=" + std::to_string(FreePort());
    EndBySignal({"hosting a LAN match", {SIGHUP}, {"QUORVEX_NET_HOST=1", kStopMatchHook, port, kShotHook}, ShotSaved});
}

// A host that took the connection but never sends this copy its id: the
// join's wait for it gives up at the signal.
TEST_F(StopSignalsTest, SigtermEndsAJoinThatWaitsForTheHostsId) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Connections complete in the queue; nobody accepts them.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t u16Port = ntohs(address.sin_port);
    StopCase stop{"waiting for the host's id", {SIGTERM},
                  {"QUORVEX_NET_JOIN=127.0.0.1", "QUORVEX_NET_PORT=" + std::to_string(u16Port)},
                  [u16Port](const TempDir&, pid_t pid) { return HoldsSocket(pid, u16Port, true, "01"); }};
    stop.said = " received while waiting for the host's id";
    EndBySignal(stop);
    ::close(listener);
}

// A loading as slow as a busy machine's: the signal ends it there, the
// settings written whole and the progress it had not read yet left as it
// was.
TEST_F(StopSignalsTest, SigtermEndsTheLoading) {
    StopCase stop{"loading", {SIGTERM}, {"QUORVEX_HOLD_LOADING=1"},
                  [](const TempDir& dir, pid_t) { return StopSignalsLogSays(dir, "Loading held until a stop signal"); }};
    stop.said = " received while the game was loading: it ends there, its settings and progress saved";
    EndBySignal(stop);
}

TEST_F(StopSignalsTest, SigtermEndsAJoinThatWaitsForASilentHost) {
    SilentHost host;
    const uint16_t u16Port = host.Port();
    EndBySignal({"joining a silent host", {SIGTERM},
                 {"QUORVEX_NET_JOIN=127.0.0.1", "QUORVEX_NET_PORT=" + std::to_string(u16Port)},
                 [u16Port](const TempDir&, pid_t pid) { return HoldsSocket(pid, u16Port, true, "02"); }});
}

}  // namespace
