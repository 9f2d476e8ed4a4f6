// The real game, headless in a copy of the shipped folder, wins a campaign
// and is killed the moment it reports the unlock: what it had won is on disk
// all the same, as a crash or a power cut would find it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Support/GameProcess.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Puts text after the first line that is exactly `line` in the file.
void InsertAfterLine(TempDir& dir, const std::string& name, const std::string& line, const std::string& text) {
    std::string script = dir.Read(name);
    const size_t at = script.find(line + "\n");
    ASSERT_NE(at, std::string::npos) << name << " has no line " << line;
    script.insert(at + line.size() + 1, text);
    dir.Write(name, script);
}

// A timer that takes the menu it stands in to another after a moment.
std::string TimerTo(const std::string& menu) {
    return "    timer Test" + menu + "Timer\n        time_limit 300\n        action CHANGE_MENU\n"
           "        data_string " + menu + "\n        data 1\n";
}

class UnlockSavedTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(QUORVEX_GAME_DIR, m_Dir.Path(), fs::copy_options::recursive);
        // Nobody at the keys: the title starts Jessica's campaign by itself,
        // and her stage screens fly the stage, again after a loss.
        m_Dir.Write("Scripts/Menus/Intro.txt",
                    "menu intro\n"
                    "    Setting TestMode\n        action SET_GAME_MODE\n        data 0\n"
                    "    Setting TestPilot\n        action PICK_PLAYER\n        data_string Jessica\n"
                    "    timer TestStart\n        time_limit 300\n        action START_GAME\n");
        ASSERT_NO_FATAL_FAILURE(InsertAfterLine(m_Dir, "Scripts/Menus/Campaign.txt", "menu camp_intro", TimerTo("camp_fly")));
        ASSERT_NO_FATAL_FAILURE(InsertAfterLine(m_Dir, "Scripts/Menus/Campaign.txt", "menu camp_lose", TimerTo("camp_fly")));
        // One stage without dialogs, whose rival starts in the well's core
        // and is gone before a shot is fired.
        m_Dir.Write("Scripts/Campaigns.txt",
                    "Campaign Jessica\n    Asset_Type Game\n    Title \"Test Run\"\n"
                    "    Stage \"The Well\"\n        Level \"Well\"\n        Player Jessica\n        Enemy 0 Razor\n");
        m_Dir.Write("Scripts/Levels.txt",
                    m_Dir.Read("Scripts/Levels.txt") + "\nlevel \"Well\"\n    Asset_Type Game\n    Src \"Scripts\\Levels\\Well.txt\"\n");
        m_Dir.Write("Scripts/Levels/Well.txt",
                    "radius 9600\nintro_camera 0 120 620, 0 0 0, 0 1 0\n"
                    "SpawnPoint 0 0 6000 6000\nSpawnPoint 1 0 0 0\nPhysicObject BlackHole\n");
    }

    TempDir m_Dir;
};

TEST_F(UnlockSavedTest, TheUnlockOfAWonCampaignIsOnDiskWhenTheGameIsKilledRightAfterTheWin) {
    ASSERT_FALSE(fs::exists(m_Dir.Path() / "Quorvex.dat"));
    const pid_t pid = SpawnGame(m_Dir.Path(), {"QUORVEX_SEED=7"});
    ASSERT_GT(pid, 0);
    // The game's own report of the win; the guard only ends a hung run.
    bool bReported = false;
    bool bExited = false;
    for (int i = 0; i < 6000 && !bReported && !bExited; ++i) {
        bReported = m_Dir.Read("log.txt").find("New Character Unlocked: Chief Six Strings") != std::string::npos;
        bExited = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!bReported && !bExited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!bExited) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the game was killed, not closed";
    }
    ASSERT_TRUE(bReported) << m_Dir.Read("log.txt");
    EXPECT_EQ(m_Dir.Read("Quorvex.dat"), "1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ");
    // Nothing half-written is left beside it.
    for (const auto& entry : fs::directory_iterator(m_Dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("Quorvex.dat.", 0), std::string::npos) << entry.path();
    }
}

}  // namespace
