// The real GL game of the sanitizer build, played for a couple of seconds of
// frames on the test's display and closed by its own frame count, as a
// player's run ends: the leak checker finds nothing lost at that exit.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Support/BuildKind.h"
#include "Support/GameProcess.h"
#include "Support/NetGameProcesses.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The test's own environment without a variable while it lives.
class WithoutVariable {
public:
    explicit WithoutVariable(const char* name) : m_Name(name) {
        if (const char* value = std::getenv(name)) m_Value = value;
        unsetenv(name);
    }
    ~WithoutVariable() {
        if (m_Value) setenv(m_Name, m_Value->c_str(), 1);
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Value;
};

TEST(GlRunLeaks, AGlRunWithoutASessionBusEndsWithNoLeakReport) {
    if (!kSanitizedBuild) GTEST_SKIP() << "the leak checker is in the sanitizer build";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    TempDir dir;
    fs::copy(QUORVEX_GAME_DIR, dir.Path(), fs::copy_options::recursive);
    // Without a session bus (as under xvfb-run or over a remote shell) the
    // desktop bus library's failed attempt to start one is what was reported.
    const WithoutVariable noBus("DBUS_SESSION_BUS_ADDRESS");
    SpawnOptions options;
    options.stderrFile = dir.Path() / "stderr.txt";
    const pid_t pid = SpawnGame(
        dir.Path(), {"QUORVEX_VIDEO=gl", "QUORVEX_EXIT_AFTER_FRAMES=120", "ASAN_OPTIONS=detect_leaks=1"}, options);
    ASSERT_NE(pid, -1);
    const int status = WaitFor(pid, std::chrono::seconds(300));
    const std::string said = dir.Read("stderr.txt");
    EXPECT_EQ(said.find("LeakSanitizer"), std::string::npos)
        << "the memory checker reported leaks at the GL game's exit:\n" << said;
    EXPECT_EQ(status, 0) << said << dir.Read("log.txt");
}

}  // namespace
