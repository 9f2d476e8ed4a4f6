// Which progress files count as damaged: a whole row of 17 numbers, however
// it is spaced, reads without a word; anything less or more is named in the
// log, and the save keeps it as Quorvex.dat.bad.
#include "Application/SaveState.h"

#include "Core/Log.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

struct ProgressCase {
    const char* pszName;
    std::string text;
    const char* pszReason;  // nullptr: not damaged
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.pszName; }

class SaveStateDamageTest : public ::testing::TestWithParam<ProgressCase> {
protected:
    void SetUp() override { g_Log.Open("log.txt"); }
    void TearDown() override { g_Log.Release(); }

    TempDir m_Dir;
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

TEST_P(SaveStateDamageTest, OnlyARowThatIsNotWholeIsReported) {
    const ProgressCase& c = GetParam();
    m_Dir.Write("Quorvex.dat", c.text);
    CSaveState save;
    ASSERT_TRUE(save.Load("Quorvex.dat"));
    const std::string log = m_Dir.Read("log.txt");
    ASSERT_TRUE(save.Save());
    if (!c.pszReason) {
        EXPECT_EQ(log.find("Couldn't"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "Quorvex.dat.bad"));
        return;
    }
    EXPECT_NE(log.find(std::string("Couldn't read the progress file Quorvex.dat: ") + c.pszReason), std::string::npos)
        << log;
    EXPECT_EQ(m_Dir.Read("Quorvex.dat.bad"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveStateDamageTest,
    ::testing::Values(
        ProgressCase{"AsTheGameWritesIt", "1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 7 ", nullptr},
        ProgressCase{"OnLinesOfTheirOwn", "1\r\n1\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n-7\n", nullptr},
        ProgressCase{"WithTheFirstValueZero", "0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ", nullptr},
        ProgressCase{"CutShort", "1 1 1 ", "only 3 of its 17 values could be read;"},
        // The game ends every value with a blank: without it the file was
        // cut, even with all its values there.
        ProgressCase{"CutInsideAValue", "1 1 1", "only 3 of its 17 values could be read, and its last value is cut short;"},
        ProgressCase{"CutInsideTheLastValue", "1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", "its last value is cut short;"},
        ProgressCase{"WithAWord", "1 x 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ",
                     "only 16 of its 17 values could be read (1 word was not understood);"},
        ProgressCase{"LongerThanTheRow", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 ", "3 words were not understood;"},
        ProgressCase{"Empty", "", "it holds no values;"}),
    [](const auto& info) { return std::string(info.param.pszName); });

// Keeping the damaged file comes first: when it cannot be kept (here a
// folder holds its name), the file is not overwritten either.
TEST(SaveStateKeepTest, ADamagedFileThatCannotBeKeptIsNotOverwritten) {
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    g_Log.Open("log.txt");
    dir.Write("Quorvex.dat", "1 1 x");
    dir.Write("Quorvex.dat.bad/mine.txt", "a player's own file");
    CSaveState save;
    ASSERT_TRUE(save.Load("Quorvex.dat"));
    EXPECT_FALSE(save.Save());
    g_Log.Release();
    EXPECT_EQ(dir.Read("Quorvex.dat"), "1 1 x");
    EXPECT_EQ(dir.Read("Quorvex.dat.bad/mine.txt"), "a player's own file");
    const std::string log = dir.Read("log.txt");
    EXPECT_NE(log.find("Couldn't keep the damaged progress file Quorvex.dat as Quorvex.dat.bad; it is not overwritten"),
              std::string::npos)
        << log;
}

}  // namespace
