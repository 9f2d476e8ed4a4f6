// The real game, started headless in a copy of the shipped folder, on the
// two files it keeps between runs: a damaged one is named in the log, the
// game starts on the defaults, the save at the end keeps the damaged file
// as <name>.bad, and the other file is left as it was.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/GameProcess.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the game in dir for a few frames and waits until it has closed; its
// exit status, or -1 when it did not exit by itself.
int RunGame(const fs::path& dir) {
    const pid_t pid = SpawnGame(dir, {"QUORVEX_EXIT_AFTER_FRAMES=5"});
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines this run wrote that report a saved file it could not read.
std::vector<std::string> DamageLines(const std::string& log) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find("Couldn't read the ") != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

class SavedFilesTest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy(QUORVEX_GAME_DIR, m_Dir.Path(), fs::copy_options::recursive); }

    // config.ini as a first run writes it, from a run of its own.
    std::string FirstRunSettings() {
        TempDir first;
        fs::copy(QUORVEX_GAME_DIR, first.Path(), fs::copy_options::recursive);
        EXPECT_EQ(RunGame(first.Path()), 0);
        return first.Read("config.ini");
    }

    bool Exists(const std::string& name) const { return fs::exists(m_Dir.Path() / name); }

    TempDir m_Dir;
};

// Settings a player changed: a name, a quieter music, a rebound fire key.
std::string PlayerSettings(std::string text) {
    auto change = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    change("Player_Name: \"Player\"", "Player_Name: \"Ace of Spades\"");
    change("Volume: 0.65", "Volume: 0.3");
    change("FIRE: MOUSE_BUTTON_1", "FIRE: k");
    return text;
}

enum class Form { Empty, Garbage, CutShort, Oversized };

struct DamageCase {
    const char* pszName;
    const char* pszFile;  // the damaged one; the other is planted whole
    Form form;
    const char* pszReason;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.pszName; }

class DamagedSavedFileTest : public SavedFilesTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSavedFileTest, IsNamedInTheLogKeptAsBadAndReplacedByDefaults) {
    const DamageCase& c = GetParam();
    const bool bSettings = std::string(c.pszFile) == "config.ini";
    const std::string defaults = FirstRunSettings();
    const std::string settings = PlayerSettings(defaults);
    ASSERT_NE(settings, defaults);
    const std::string whole = bSettings ? settings : PROGRESS;
    const char* pszOther = bSettings ? "Quorvex.dat" : "config.ini";
    const std::string other = bSettings ? PROGRESS : settings;
    m_Dir.Write(pszOther, other);

    // The cut falls inside the second section's header of config.ini (the
    // player's name stays, the music volume and the key go back to their
    // defaults) and after the first four values of the progress.
    std::string damaged;
    switch (c.form) {
        case Form::Empty: break;
        case Form::Garbage:
            for (uint32_t i = 0, x = 12345; i < 4096; ++i) {
                x = x * 1103515245u + 12345u;
                damaged += static_cast<char>(x >> 24);
            }
            break;
        case Form::CutShort:
            damaged = whole.substr(0, bSettings ? whole.find("[Startup_Mode]") + 8 : 8);
            break;
        case Form::Oversized: damaged = whole; break;
    }
    const fs::path planted = m_Dir.Write(c.pszFile, damaged);
    // A whole file followed by 1.1 GB of zero bytes, which the reader would
    // take for blanks: only the size tells it from a sound one. Sparse, so
    // it costs no disk.
    const uintmax_t u64Size = c.form == Form::Oversized ? uintmax_t{1100} << 20 : damaged.size();
    fs::resize_file(planted, u64Size);

    ASSERT_EQ(RunGame(m_Dir.Path()), 0);

    const std::string kind = bSettings ? "settings file " : "progress file ";
    const std::vector<std::string> lines = DamageLines(m_Dir.Read("log.txt"));
    ASSERT_EQ(lines.size(), 1u) << m_Dir.Read("log.txt");
    EXPECT_NE(lines[0].find("Couldn't read the " + kind + c.pszFile + ": " + c.pszReason), std::string::npos)
        << lines[0];
    const std::string ending =
        std::string("; defaults are used for what could not be read, and the file will be kept as ") + c.pszFile +
        ".bad";
    EXPECT_TRUE(lines[0].ends_with(ending)) << lines[0];

    // The damaged file, kept beside the new one.
    const std::string kept = std::string(c.pszFile) + ".bad";
    ASSERT_TRUE(Exists(kept));
    EXPECT_EQ(fs::file_size(m_Dir.Path() / kept), u64Size);
    if (c.form != Form::Oversized) {
        EXPECT_EQ(m_Dir.Read(kept), damaged);
    }

    // What the game started with, as its shutdown wrote it back.
    std::string expected = bSettings ? defaults : FIRST_RUN_PROGRESS;
    if (c.form == Form::CutShort) {
        expected = bSettings ? PlayerSettings(defaults) : "1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
        if (bSettings) {
            const size_t at = expected.find("[Startup_Mode]");
            expected = expected.substr(0, at) + defaults.substr(defaults.find("[Startup_Mode]"));
        }
    }
    EXPECT_EQ(m_Dir.Read(c.pszFile), expected);

    EXPECT_EQ(m_Dir.Read(pszOther), other);
    EXPECT_FALSE(Exists(std::string(pszOther) + ".bad"));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DamagedSavedFileTest,
    ::testing::Values(
        DamageCase{"SettingsEmpty", "config.ini", Form::Empty, "it holds no settings"},
        DamageCase{"SettingsGarbage", "config.ini", Form::Garbage, "none of its settings could be read ("},
        DamageCase{"SettingsCutShort", "config.ini", Form::CutShort, "its last line is cut short"},
        DamageCase{"SettingsOversized", "config.ini", Form::Oversized,
                   "it is larger than the 65536 bytes such a file can be"},
        DamageCase{"ProgressEmpty", "Quorvex.dat", Form::Empty, "it holds no values"},
        DamageCase{"ProgressGarbage", "Quorvex.dat", Form::Garbage, "none of its 17 values could be read ("},
        DamageCase{"ProgressCutShort", "Quorvex.dat", Form::CutShort, "only 4 of its 17 values could be read"},
        DamageCase{"ProgressOversized", "Quorvex.dat", Form::Oversized,
                   "it is larger than the 65536 bytes such a file can be"}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(SavedFilesTest, MissingFilesAreAFirstRunNotDamage) {
    ASSERT_EQ(RunGame(m_Dir.Path()), 0);
    EXPECT_TRUE(DamageLines(m_Dir.Read("log.txt")).empty()) << m_Dir.Read("log.txt");
    EXPECT_EQ(m_Dir.Read("Quorvex.dat"), FIRST_RUN_PROGRESS);
    EXPECT_TRUE(Exists("config.ini"));
    EXPECT_FALSE(Exists("config.ini.bad"));
    EXPECT_FALSE(Exists("Quorvex.dat.bad"));

    // What the game wrote reads back whole on the next start.
    ASSERT_EQ(RunGame(m_Dir.Path()), 0);
    EXPECT_TRUE(DamageLines(m_Dir.Read("log.txt")).empty()) << m_Dir.Read("log.txt");
    EXPECT_FALSE(Exists("config.ini.bad"));
    EXPECT_FALSE(Exists("Quorvex.dat.bad"));
}

TEST_F(SavedFilesTest, EachDamagedStartReplacesTheKeptCopy) {
    m_Dir.Write("Quorvex.dat", "first damage");
    ASSERT_EQ(RunGame(m_Dir.Path()), 0);
    EXPECT_EQ(m_Dir.Read("Quorvex.dat.bad"), "first damage");
    m_Dir.Write("Quorvex.dat", "1 1 second");
    ASSERT_EQ(RunGame(m_Dir.Path()), 0);
    EXPECT_EQ(m_Dir.Read("Quorvex.dat.bad"), "1 1 second");
    EXPECT_EQ(m_Dir.Read("Quorvex.dat"), "1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(DamageLines(m_Dir.Read("log.txt")).size(), 2u);
}

TEST_F(SavedFilesTest, TemporariesOfKilledSavesAreRemovedAtTheNextStart) {
    // The pid of a process that has ended, as a save killed mid-write left it.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    const std::string mark = ".tmp" + std::to_string(dead) + "_0";
    m_Dir.Write("Quorvex.dat", PROGRESS);
    m_Dir.Write("Quorvex.dat" + mark, "1 1 1 1 1 1");
    m_Dir.Write("config.ini" + mark, "[Game_");

    ASSERT_EQ(RunGame(m_Dir.Path()), 0);

    EXPECT_FALSE(Exists("Quorvex.dat" + mark));
    EXPECT_FALSE(Exists("config.ini" + mark));
    EXPECT_EQ(m_Dir.Read("Quorvex.dat"), PROGRESS);
    EXPECT_TRUE(DamageLines(m_Dir.Read("log.txt")).empty()) << m_Dir.Read("log.txt");
}

}  // namespace
