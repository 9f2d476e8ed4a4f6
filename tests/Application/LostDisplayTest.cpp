// The real GL game on an X server of the test's own, which the test stops
// as a desktop session's end does: at the moments a display can go (the
// window or the GL context being made, the shutdown's saves done, the
// window going), the game ends in its own words with status 1, and what the
// player earned and set is all there at the next start. And the guard that
// takes the GL library's crash on a dead connection for a lost display,
// seen on its own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Core/Config.h"
#include "Platform/DisplayLoss.h"
#include "Support/BuildKind.h"
#include "Support/GameProcess.h"
#include "Support/OwnDisplay.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Settings of every kind the options pages change, away from a first
// start's, as the game writes them.
std::string ChangedSettings() {
    CConfig config;
    config.m_bStartWindowed = 1;
    config.m_KeyBindings[0] = KeyBinding{0x100 | 0x25};  // k
    ConfigLiveValues live;
    live.m_CurrentMode = DisplayModeRecord{800, 600, 0, 0, 32, 0};
    live.m_fMusicVolume = 0.3f;
    live.m_fSoundVolume = 0.4f;
    live.m_fCursorSpeed = 0.003f;
    live.m_fDifficulty = 0.5f;
    live.m_strPlayerName = "Ace of Spades";
    live.m_strServerAddress = config.m_strServerAddress;
    return config.BuildFileText(live);
}

// Polls a file the game writes until it holds the words; false when the
// game ended first or the guard ran out (a hung game).
bool AwaitWords(const TempDir& dir, const char* pszFile, const std::string& words, pid_t pid) {
    for (int i = 0; i < 6000; ++i) {
        if (dir.Read(pszFile).find(words) != std::string::npos) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct LossCase {
    const char* pszPoint;
    int signal;  // how the X server is stopped
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.pszPoint << ", " << strsignal(c.signal); }

class LostDisplayTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(LostDisplayTest, EndsInItsOwnWordsAndKeepsEveryPilotAndSetting) {
    const LossCase& loss = GetParam();
    OwnDisplay display;
    if (!display.Ready()) GTEST_SKIP() << "no Xvfb to stop";
    TempDir dir;
    fs::copy(QUORVEX_GAME_DIR, dir.Path(), fs::copy_options::recursive);
    fs::remove(dir.Path() / "log.txt");
    const std::string settings = ChangedSettings();
    dir.Write("config.ini", settings);
    dir.Write("Quorvex.dat", PROGRESS);

    SpawnOptions options;
    options.stderrFile = dir.Path() / "stderr.txt";
    const pid_t pid = SpawnGame(dir.Path(),
                                {"QUORVEX_VIDEO=gl", "DISPLAY=" + display.Name(), "QUORVEX_EXIT_AFTER_FRAMES=10",
                                 std::string("QUORVEX_LOSE_DISPLAY_AT=") + loss.pszPoint},
                                options);
    ASSERT_GT(pid, 0);
    const bool bReached =
        AwaitWords(dir, "stderr.txt", std::string("Waiting at ") + loss.pszPoint + " for the display to go", pid);
    display.Stop(loss.signal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(bReached) << "the game never came to " << loss.pszPoint << ":\n" << dir.Read("stderr.txt");

    ASSERT_FALSE(WIFSIGNALED(status)) << "the game died of signal " << WTERMSIG(status) << ":\n"
                                      << dir.Read("stderr.txt");
    EXPECT_EQ(WEXITSTATUS(status), plat::DISPLAY_LOST_EXIT_STATUS);
    const std::string said = dir.Read("stderr.txt") + dir.Read("log.txt");
    EXPECT_NE(said.find("The display " + display.Name() + " was lost"), std::string::npos)
        << "the game did not say its display was lost:\n" << said;
    EXPECT_EQ(dir.Read("Quorvex.dat"), PROGRESS) << "the unlocked pilots were lost";
    EXPECT_EQ(dir.Read("config.ini"), settings) << "the settings were lost";

    // The next start reads both as they stand.
    const pid_t next = SpawnGame(dir.Path(), {"QUORVEX_EXIT_AFTER_FRAMES=5"});
    ASSERT_GT(next, 0);
    waitpid(next, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dir.Read("log.txt").find("Couldn't"), std::string::npos) << dir.Read("log.txt");
    for (const char* name : {"config.ini.bad", "Quorvex.dat.bad"}) EXPECT_FALSE(fs::exists(dir.Path() / name)) << name;
    EXPECT_EQ(dir.Read("Quorvex.dat"), PROGRESS) << "the next start lost the unlocked pilots";
    EXPECT_EQ(dir.Read("config.ini"), settings) << "the next start lost the settings";
}

INSTANTIATE_TEST_SUITE_P(Points, LostDisplayTest,
                         ::testing::Values(LossCase{"window", SIGTERM}, LossCase{"context", SIGKILL},
                                           LossCase{"saved", SIGTERM}, LossCase{"saved", SIGKILL},
                                           LossCase{"destroy", SIGTERM}, LossCase{"destroy", SIGKILL}),
                         [](const auto& info) {
                             return std::string(info.param.pszPoint) +
                                    (info.param.signal == SIGKILL ? "_Killed" : "_Terminated");
                         });

// A display lost while SDL's video opens it, before any window: the
// game's own words, not the X library's, and none of the static
// destructors the X library's exit() would run. tools/x_cut_proxy.py
// stands in for the server and drops the connection at its first request.
TEST(LostDisplayAtStartTest, IsSaidInTheGamesOwnWords) {
    OwnDisplay display;
    if (!display.Ready()) GTEST_SKIP() << "no Xvfb to stop";
    int cut = std::stoi(display.Name().substr(1)) + 1;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(cut)) || fs::exists("/tmp/.X" + std::to_string(cut) + "-lock"))
        ++cut;
    const std::string cutSocket = "/tmp/.X11-unix/X" + std::to_string(cut);
    TempDir dir;
    fs::copy(QUORVEX_GAME_DIR, dir.Path(), fs::copy_options::recursive);
    const std::string proxyOut = (dir.Path() / "proxy.txt").string();
    const std::string tool = std::string(QUORVEX_TESTS_DIR) + "/../tools/x_cut_proxy.py";
    const std::string serverSocket = "/tmp/.X11-unix/X" + display.Name().substr(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, proxyOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* argv[] = {"python3", tool.c_str(), cutSocket.c_str(), serverSocket.c_str(), "first", nullptr};
    pid_t proxy = -1;
    ASSERT_EQ(posix_spawnp(&proxy, "python3", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const bool bListening = AwaitWords(dir, "proxy.txt", "ready", proxy);

    SpawnOptions options;
    options.stderrFile = dir.Path() / "stderr.txt";
    const pid_t pid = bListening ? SpawnGame(dir.Path(), {"QUORVEX_VIDEO=gl", "DISPLAY=:" + std::to_string(cut)}, options)
                                 : -1;
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    kill(proxy, SIGKILL);
    waitpid(proxy, nullptr, 0);
    fs::remove(cutSocket);
    ASSERT_TRUE(bListening) << "the cutting proxy did not start";
    ASSERT_GT(pid, 0);

    const std::string said = dir.Read("stderr.txt");
    EXPECT_NE(dir.Read("proxy.txt").find("cut at the first request"), std::string::npos) << "the game never asked";
    ASSERT_FALSE(WIFSIGNALED(status)) << "the game died of signal " << WTERMSIG(status) << ":\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), plat::DISPLAY_LOST_EXIT_STATUS) << said;
    EXPECT_NE(said.find("The display :" + std::to_string(cut) + " was lost"), std::string::npos)
        << "the game did not say its display was lost:\n" << said;
    EXPECT_EQ(said.find("X connection to"), std::string::npos) << "the X library ended the game:\n" << said;
}

// The guard on its own, in a child holding an X connection: a fault while
// it is armed is a lost display only when the server has closed that
// connection; otherwise the crash stays a crash.
struct ChildEnd {
    bool bSaidLost = false;  // the lost-display handler ran
    int status = 0;
};

ChildEnd FaultWhileGuarded(OwnDisplay& display, bool bStopServer) {
    int ready[2], go[2], said[2];
    EXPECT_EQ(pipe(ready) | pipe(go) | pipe(said), 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        ::close(said[0]);
        setenv("DISPLAY", display.Name().c_str(), 1);
        if (!XOpenDisplay(display.Name().c_str())) _exit(3);
        static int s_said;
        s_said = said[1];
        plat::SetDisplayLostHandler([](const std::string&) { (void)!::write(s_said, "lost", 4); });
        (void)!::write(ready[1], "r", 1);
        // Until the parent has stopped the server, or chosen not to.
        char c = 0;
        while (::read(go[0], &c, 1) > 0) {
        }
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        const plat::DisplayCrashGuard guard;
        *static_cast<volatile int*>(page) = 1;
        _exit(4);
    }
    ::close(ready[1]);
    ::close(go[0]);
    ::close(said[1]);
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1) << "the child could not reach the display";
    if (bStopServer) display.Stop(SIGKILL);
    ::close(go[1]);
    ChildEnd end;
    char words[8] = {};
    end.bSaidLost = ::read(said[0], words, sizeof words) == 4;
    ::close(ready[0]);
    ::close(said[0]);
    waitpid(child, &end.status, 0);
    return end;
}

TEST(CrashGuardTest, AFaultOnADeadConnectionIsALostDisplay) {
    OwnDisplay display;
    if (!display.Ready()) GTEST_SKIP() << "no Xvfb to stop";
    const ChildEnd end = FaultWhileGuarded(display, true);
    EXPECT_TRUE(end.bSaidLost) << "the crash on a dead display was not taken for a lost display";
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == plat::DISPLAY_LOST_EXIT_STATUS)
        << "status " << end.status;
}

TEST(CrashGuardTest, AFaultWithTheDisplayThereStaysACrash) {
    OwnDisplay display;
    if (!display.Ready()) GTEST_SKIP() << "no Xvfb";
    const ChildEnd end = FaultWhileGuarded(display, false);
    EXPECT_FALSE(end.bSaidLost) << "a crash with the display there was called a lost display";
    // The sanitizer reports the fault itself and ends the child its way.
    if (!kSanitizedBuild) {
        EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGSEGV) << "status " << end.status;
    } else {
        EXPECT_FALSE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 4) << "the fault went unnoticed";
    }
}

}  // namespace
