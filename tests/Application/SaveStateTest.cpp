/*
 * Checks the player's progress as a row of 17 numbers that is loaded from a file, changed by wins
 * and written back. Most tests use a save object of their own inside a temporary working folder
 * and compare the row as text, in memory and on disk. A table of file contents shows what loading
 * makes of short, long and malformed rows. The last test goes through the global save instead,
 * from game start to shutdown.
 */
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Application/GameSetup.h"
#include "Application/SaveState.h"
#include "Core/Log.h"
#include "GameHarness.h"
#include "Support/GameProcess.h"
#include "Support/TempDir.h"

namespace {

class SaveStateTest : public ::testing::Test {
protected:
    // The folder is entered before the log opens, because log.txt and Quorvex.dat are relative
    // names. TearDown goes the other way round.
    void SetUp() override {
        m_Cwd.emplace(m_Dir.Path());
        g_Log.Open("log.txt");
        m_Save.Reset();
    }
    void TearDown() override {
        g_Log.Release();
        m_Cwd.reset();
    }

    // Puts a blank after each value, the last one too, as the saved file does, so both compare
    // with the same literals.
    std::string Values() const {
        std::string text;
        for (int32_t v : m_Save.m_s32Values) text += std::to_string(v) + " ";
        return text;
    }

    TempDir m_Dir;
    std::optional<ScopedWorkingDir> m_Cwd;
    CSaveState m_Save;
};

TEST_F(SaveStateTest, FirstRunUnlocksOnlyTheFirstCharacterAndSavesTheRow) {
    EXPECT_TRUE(m_Save.Load("Quorvex.dat"));
    EXPECT_TRUE(m_Save.m_bReady);
    EXPECT_TRUE(m_Save.IsUnlocked(UNLOCK_CHARACTER, 0));
    for (uint32_t i = 1; i < SAVE_STATE_VALUES; ++i) EXPECT_FALSE(m_Save.IsUnlocked(UNLOCK_CHARACTER, i)) << i;
    // A kind other than UNLOCK_CHARACTER, the first index past the row (17) and the largest
    // unsigned index all read as locked.
    EXPECT_FALSE(m_Save.IsUnlocked(0, 0));
    EXPECT_FALSE(m_Save.IsUnlocked(UNLOCK_CHARACTER, 17));
    EXPECT_FALSE(m_Save.IsUnlocked(UNLOCK_CHARACTER, 0xFFFFFFFFu));
    EXPECT_TRUE(m_Save.Save());
    EXPECT_EQ(m_Dir.Read("Quorvex.dat"), "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ");
}

// A row that was never read (a save before Load, or after the shutdown's
// Reset) would take back every unlocked pilot: nothing is written.
TEST_F(SaveStateTest, OnlyARowThatWasReadIsWritten) {
    m_Dir.Write("Quorvex.dat", PROGRESS);
    EXPECT_FALSE(m_Save.Save()) << "a save before any Load wrote a row";
    ASSERT_TRUE(m_Save.Load("Quorvex.dat"));
    ASSERT_TRUE(m_Save.Save());
    m_Save.Reset();
    EXPECT_FALSE(m_Save.Save()) << "a save after Reset wrote the reset row";
    g_GameSettings.m_strPlayerShip = "Jessica";
    // Unlocking on a reset row must not reach the file either, which the last check compares with
    // the row loaded earlier.
    m_Save.UnlockCharacter();
    g_GameSettings = GameSettings();
    EXPECT_EQ(m_Dir.Read("Quorvex.dat"), PROGRESS) << "the unlocked pilots were written over";
}

TEST_F(SaveStateTest, WinningUnlocksTheNextCharacterOfTheOrder) {
    // The ship names are the characters' keywords, in unlock order.
    const char* ships[] = {"Jessica", "Chief", "Beth", "Maelcum", "Miranda", "Jazz",
                           "Laura",   "Razor", "Jake", "Dread",   "TheMan"};
    const char* next[] = {"Chief Six Strings", "Beth Morgan", "Maelcum Ranx", "Miranda Rights",
                          "Jimmy Jazz",        "Laura DeDidivar", "Razor",     "Jake",
                          "Jimmy Dread",       "The Man",     nullptr};
    // Ship i unlocks value i + 1: Jessica (0) sets value 1 and announces Chief Six Strings. TheMan
    // (10) still sets value 11, but has no name to announce, so the result stays empty. With value
    // 0 set from the start, twelve ones remain at the end.
    for (size_t i = 0; i < std::size(ships); ++i) {
        g_GameSettings.m_strPlayerShip = ships[i];
        std::string result;
        m_Save.UnlockCharacter(&result);
        EXPECT_EQ(m_Save.m_s32Values[i + 1], 1) << ships[i];
        EXPECT_EQ(result, next[i] ? std::string("New Character Unlocked: ") + next[i] : "") << ships[i];
        // A second win with the same pilot changes nothing.
        result.clear();
        m_Save.UnlockCharacter(&result);
        EXPECT_EQ(result, "") << ships[i];
    }
    EXPECT_EQ(Values(), "1 1 1 1 1 1 1 1 1 1 1 1 0 0 0 0 0 ");
}

TEST_F(SaveStateTest, APilotOutsideTheOrderUnlocksNothing) {
    // The lower-case "jessica" shows that the match is case-sensitive.
    for (const char* ship : {"Fighter", "jessica", "Ray", "NONE", ""}) {
        g_GameSettings.m_strPlayerShip = ship;
        m_Save.UnlockCharacter();
        EXPECT_EQ(Values(), "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ") << ship;
    }
}

struct FileCase {
    const char* pszName;
    std::string contents;
    std::string expected;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.pszName; }

class SaveStateFileTest : public SaveStateTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SaveStateFileTest, LoadTakesWhatItCan) {
    m_Dir.Write("Quorvex.dat", GetParam().contents);
    EXPECT_TRUE(m_Save.Load("Quorvex.dat"));
    EXPECT_EQ(Values(), GetParam().expected);
    // Even an empty or malformed file leaves the save ready, so a later Save is not refused for
    // want of a read row.
    EXPECT_TRUE(m_Save.m_bReady);
}

// A token that is no number still uses up its place as 0. In BadTokens, x and 1y give 0, the
// semicolon drops the rest of its line, and the quoted "1 1" is a single bad token; the number too
// big for 32 bits and 0x1 also give 0, so -2 lands at index 6 and the final 1 at index 8. The
// first value always ends as 1, as ZeroFirst shows. Binary passes its length because the text
// holds a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveStateFileTest,
    ::testing::Values(
        FileCase{"Written", "1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 7 ", "1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 7 "},
        FileCase{"Truncated", "1 1 1", "1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "},
        FileCase{"Empty", "", "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "},
        FileCase{"ZeroFirst", "0 1 0 1", "1 1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 "},
        FileCase{"BadTokens", "1 x 1 1y ; 1\n\"1 1\" 99999999999 -2 0x1 1", "1 0 1 0 0 0 -2 0 1 0 0 0 0 0 0 0 0 "},
        FileCase{"Binary", std::string("\x01\xff\0\x80 1", 6), "1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "},
        FileCase{"LongerThanTheRow", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "},
        // A tab is no separator here: "1\t1" is one bad token.
        FileCase{"LineBreaksAndCrLf", "1\r\n1\n\n1\t1", "1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "}));

// Takes away root's power to write into folders it may not write to, so a
// read-only folder is read-only to this test's process as well; gives it
// back when it goes, for the tests after it.
class ScopedFileOverridesDropped {
public:
    ScopedFileOverridesDropped() {
        if (syscall(SYS_capget, &m_Header, m_Saved) != 0) return;
        __user_cap_data_struct data[2]{m_Saved[0], m_Saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            // Each capability is one bit in an array of 32-bit words. Only the effective set is
            // cleared; the permitted set stays, which is what lets the destructor raise them
            // again.
            data[cap / 32].effective &= ~(1u << (cap % 32));
        }
        m_bDropped = syscall(SYS_capset, &m_Header, data) == 0;
    }
    ~ScopedFileOverridesDropped() {
        if (m_bDropped) syscall(SYS_capset, &m_Header, m_Saved);
    }
    // A copy would put the capabilities back when it was destroyed, while the original still
    // counted on their absence.
    ScopedFileOverridesDropped(const ScopedFileOverridesDropped&) = delete;
    ScopedFileOverridesDropped& operator=(const ScopedFileOverridesDropped&) = delete;

    bool m_bDropped = false;

private:
    // Version 3 of the interface fills two data structs, hence the arrays of two; pid 0 means the
    // calling thread.
    __user_cap_header_struct m_Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_Saved[2]{};
};

TEST_F(SaveStateTest, AFolderThatRefusesTheWriteKeepsTheOldFileAndLogsIt) {
    m_Dir.Write("Progress/Quorvex.dat", "1 1 0 ");
    ASSERT_TRUE(m_Save.Load("Progress\\Quorvex.dat"));
    // Makes the row differ from the file, so a write that went through would show.
    m_Save.m_s32Values[5] = 1;
    const auto folder = m_Dir.Path() / "Progress";
    // Without the write permission no entry can be created, renamed or removed in the folder,
    // although the file itself stays writable.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        // The inner scope returns the capabilities before the folder's permissions are restored
        // and the results read.
        ScopedFileOverridesDropped dropped;
        ASSERT_TRUE(dropped.m_bDropped);
        EXPECT_FALSE(m_Save.Save());
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(m_Dir.Read("Progress/Quorvex.dat"), "1 1 0 ");
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "Quorvex.dat");
    EXPECT_NE(m_Dir.Read("log.txt").find("Couldn't save the progress file Progress\\Quorvex.dat"), std::string::npos);
}

using SaveStateGameTest = GameHarness;

TEST_F(SaveStateGameTest, StartUpReadsTheProgressAndShutdownWritesItBack) {
    m_Dir.Write("Quorvex.dat", "1 0 1 ");
    StartGame();
    EXPECT_TRUE(g_SaveState.IsUnlocked(UNLOCK_CHARACTER, 2));
    EXPECT_FALSE(g_SaveState.IsUnlocked(UNLOCK_CHARACTER, 1));
    g_GameSettings.m_strPlayerShip = "Jessica";
    g_SaveState.UnlockCharacter();
    // Nothing here calls Save directly: the shutdown writes the row, with value 1 from the win
    // beside value 2 from the file.
    ASSERT_TRUE(g_Game.Shutdown());
    EXPECT_EQ(m_Dir.Read("Quorvex.dat"), "1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ");
}

}  // namespace
