// The real game, started headless in a copy of the shipped folder, on names
// in that folder that are not the plain, whole files they seem: a FIFO (or a
// link to one) or a folder is reported and left alone without the start
// waiting on it,
// a file cut inside its last line is reported and kept, an unreadable one
// is kept and replaced by one the game can read back, a link is saved
// through, and what cannot be written to the log reaches standard error.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/GameProcess.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;

// The words that run the game as an unprivileged user: none when the tests
// already run as one, setpriv to nobody when they run as root (who reads and
// writes whatever the permissions say); nothing when neither can be had.
std::optional<std::vector<std::string>> Unprivileged() {
    if (::geteuid() != 0) return std::vector<std::string>{};
    if (::access("/usr/bin/setpriv", X_OK) != 0) return std::nullopt;
    return std::vector<std::string>{"/usr/bin/setpriv", "--reuid=" + std::to_string(NOBODY),
                                    "--regid=" + std::to_string(NOBODY), "--clear-groups", "--"};
}

bool IsFifo(const fs::path& path) { return fs::is_fifo(fs::symlink_status(path)); }
bool IsLink(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }
bool Exists(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// The names of a folder that look like a save's temporary file.
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}

class UnusualFilesTest : public ::testing::Test {
protected:
    // The shipped folder as a first run finds it, whatever earlier runs in
    // the build's copy left.
    void SetUp() override {
        fs::copy(QUORVEX_GAME_DIR, Game(), fs::copy_options::recursive);
        for (const char* pszName : {"log.txt", "config.ini", "Quorvex.dat", "config.ini.bad", "Quorvex.dat.bad"}) {
            fs::remove(Game() / pszName);
        }
    }

    fs::path Game() const { return m_Dir.Path() / "game"; }
    // Where links lead, beside the game's folder.
    fs::path Elsewhere() const { return m_Dir.Path() / "elsewhere"; }
    fs::path ErrorFile() const { return m_Dir.Path() / "stderr.txt"; }

    // Runs the game in its folder for a few frames and waits until it has
    // closed (wrapper: the words it runs under); its exit status, or -1 when
    // it did not exit by itself. Standard error is kept in ErrorFile().
    int RunGame(const std::vector<std::string>& wrapper = {}) {
        if (!wrapper.empty()) GiveTo(NOBODY);
        SpawnOptions options;
        options.stderrFile = ErrorFile();
        options.wrapper = wrapper;
        const pid_t pid = SpawnGame(Game(), {"QUORVEX_EXIT_AFTER_FRAMES=5"}, options);
        if (pid < 0) {
            ADD_FAILURE() << "the game could not start: " << std::strerror(errno);
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ADD_FAILURE() << "the game ended by signal " << WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Everything below the test's folder, the folder too, now owned by uid.
    void GiveTo(uid_t uid) const {
        ASSERT_EQ(::lchown(m_Dir.Path().c_str(), uid, uid), 0);
        for (const auto& entry : fs::recursive_directory_iterator(m_Dir.Path())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
        }
    }

    std::string Read(const fs::path& path) const { return m_Dir.Read(fs::relative(path, m_Dir.Path()).string()); }
    void Write(const fs::path& path, const std::string& text) const {
        m_Dir.Write(fs::relative(path, m_Dir.Path()).string(), text);
    }
    std::string Log() const { return Read(Game() / "log.txt"); }

    // config.ini as a first run writes it, from a run of its own.
    std::string FirstRunSettings() {
        TempDir first;
        fs::copy(QUORVEX_GAME_DIR, first.Path(), fs::copy_options::recursive);
        const pid_t pid = SpawnGame(first.Path(), {"QUORVEX_EXIT_AFTER_FRAMES=5"});
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        return first.Read("config.ini");
    }

    TempDir m_Dir;
};

// Settings a player changed: a name of their own.
std::string PlayerNameSettings(const std::string& defaults) {
    const std::string from = "Player_Name: \"Player\"";
    const size_t at = defaults.find(from);
    return at == std::string::npos ? defaults : defaults.substr(0, at) + "Player_Name: \"Ace of Spades\"" +
                                                    defaults.substr(at + from.size());
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

enum class Plant { Fifo, LinkToFifo, Folder, CutInTheLastLine, Unreadable, Link };

struct UnusualCase {
    const char* pszName;
    const char* pszFile;  // the unusual one; the other is planted whole
    Plant plant;
};
void PrintTo(const UnusualCase& c, std::ostream* os) { *os << c.pszName; }

class UnusualSavedFileTest : public UnusualFilesTest, public ::testing::WithParamInterface<UnusualCase> {};

TEST_P(UnusualSavedFileTest, StartsReportsKeepsAndSaves) {
    const UnusualCase& c = GetParam();
    const bool bSettings = std::string(c.pszFile) == "config.ini";
    const std::string kind = std::string(bSettings ? "settings file " : "progress file ") + c.pszFile;
    const std::string defaults = FirstRunSettings();
    ASSERT_NE(defaults.find("MENU_SHOW: "), std::string::npos);
    const std::string settings = PlayerNameSettings(defaults);
    ASSERT_NE(settings, defaults);
    const std::string whole = bSettings ? settings : PROGRESS;
    const char* pszOther = bSettings ? "Quorvex.dat" : "config.ini";
    const std::string other = bSettings ? PROGRESS : settings;
    Write(Game() / pszOther, other);

    const fs::path file = Game() / c.pszFile;
    const fs::path kept = Game() / (std::string(c.pszFile) + ".bad");
    const fs::path target = Elsewhere() / "target";
    fs::create_directories(Elsewhere());
    std::vector<std::string> wrapper;
    std::string planted;
    switch (c.plant) {
        case Plant::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); break;
        case Plant::Folder: fs::create_directory(file); break;
        case Plant::LinkToFifo:
            ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
            fs::create_symlink("../elsewhere/target", file);
            break;
        case Plant::CutInTheLastLine:
            // Inside the last key's name: the letter left is a key name of
            // its own. Inside the last value of the progress: a digit.
            planted = bSettings ? whole.substr(0, whole.rfind("MENU_SHOW: ") + 12) : whole.substr(0, 11);
            Write(file, planted);
            break;
        case Plant::Unreadable: {
            Write(file, whole);
            fs::permissions(file, fs::perms::none);
            const auto unprivileged = Unprivileged();
            if (!unprivileged) GTEST_SKIP() << "running as root without setpriv: an unreadable file reads";
            wrapper = *unprivileged;
            break;
        }
        case Plant::Link:
            // Line ends the game does not write, so what the save put there
            // shows.
            Write(target, bSettings ? WithCrLf(settings) : "1 1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0\n");
            fs::create_symlink("../elsewhere/target", file);
            break;
    }

    ASSERT_EQ(RunGame(wrapper), 0) << Read(ErrorFile());
    const std::string log = Log();
    const std::string read = "Couldn't read the " + kind + ": ";
    const std::string saveFailed = "Couldn't save the " + kind + ": ";
    switch (c.plant) {
        case Plant::Fifo:
        case Plant::LinkToFifo:
        case Plant::Folder:
            EXPECT_NE(log.find(read + "it is not a plain file; defaults are used, and it is left as it is"),
                      std::string::npos)
                << log;
            // No earlier file is there to keep.
            EXPECT_NE(log.find(saveFailed + "it is not a plain file; it is left as it is"), std::string::npos)
                << log;
            EXPECT_FALSE(Exists(kept));
            if (c.plant == Plant::Folder) {
                EXPECT_TRUE(fs::is_directory(fs::symlink_status(file)));
            } else if (c.plant == Plant::Fifo) {
                EXPECT_TRUE(IsFifo(file));
            } else {
                EXPECT_TRUE(IsLink(file));
                EXPECT_TRUE(IsFifo(target));
            }
            break;
        case Plant::CutInTheLastLine:
            EXPECT_NE(log.find(read + (bSettings ? "its last line is cut short"
                                                 : "only 6 of its 17 values could be read, and its last value is cut short")),
                      std::string::npos)
                << log;
            EXPECT_EQ(Read(kept), planted);
            // The cut line is not read: the last key keeps its default. The
            // progress takes what it can, the cut number too.
            EXPECT_EQ(Read(file), bSettings ? settings : "1 1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 ");
            break;
        case Plant::Unreadable:
            EXPECT_NE(log.find(read + "it cannot be read"), std::string::npos) << log;
            EXPECT_EQ(Read(kept), whole);
            EXPECT_EQ(ModeOf(kept), 0u) << "the player's file is kept as it was";
            EXPECT_EQ(Read(file), bSettings ? defaults : FIRST_RUN_PROGRESS);
            EXPECT_EQ(ModeOf(file) & 0600, 0600u);
            break;
        case Plant::Link:
            EXPECT_EQ(log.find(read), std::string::npos) << log;
            EXPECT_EQ(log.find(saveFailed), std::string::npos) << log;
            ASSERT_TRUE(IsLink(file));
            EXPECT_EQ(fs::read_symlink(file), "../elsewhere/target");
            EXPECT_EQ(Read(target), whole);
            EXPECT_TRUE(Temporaries(Elsewhere()).empty());
            EXPECT_FALSE(Exists(kept));
            break;
    }
    EXPECT_TRUE(Temporaries(Game()).empty());
    EXPECT_EQ(Read(Game() / pszOther), other);
    EXPECT_FALSE(Exists(Game() / (std::string(pszOther) + ".bad")));

    // The next start reads what the game wrote, and keeps the kept copy.
    if (c.plant == Plant::Fifo || c.plant == Plant::LinkToFifo || c.plant == Plant::Folder) return;
    const std::string keptBefore = Exists(kept) ? Read(kept) : "";
    const size_t firstRunEnd = Log().size();
    ASSERT_EQ(RunGame(wrapper), 0) << Read(ErrorFile());
    const std::string second = Log().substr(firstRunEnd);
    EXPECT_EQ(second.find("Couldn't "), std::string::npos) << second;
    if (Exists(kept)) {
        EXPECT_EQ(Read(kept), keptBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plants, UnusualSavedFileTest,
    ::testing::Values(UnusualCase{"SettingsFifo", "config.ini", Plant::Fifo},
                      UnusualCase{"SettingsLinkToFifo", "config.ini", Plant::LinkToFifo},
                      UnusualCase{"SettingsFolder", "config.ini", Plant::Folder},
                      UnusualCase{"SettingsCutInTheLastLine", "config.ini", Plant::CutInTheLastLine},
                      UnusualCase{"SettingsUnreadable", "config.ini", Plant::Unreadable},
                      UnusualCase{"SettingsLink", "config.ini", Plant::Link},
                      UnusualCase{"ProgressFifo", "Quorvex.dat", Plant::Fifo},
                      UnusualCase{"ProgressLinkToFifo", "Quorvex.dat", Plant::LinkToFifo},
                      UnusualCase{"ProgressFolder", "Quorvex.dat", Plant::Folder},
                      UnusualCase{"ProgressCutInTheLastValue", "Quorvex.dat", Plant::CutInTheLastLine},
                      UnusualCase{"ProgressUnreadable", "Quorvex.dat", Plant::Unreadable},
                      UnusualCase{"ProgressLink", "Quorvex.dat", Plant::Link}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(UnusualFilesTest, AFifoAsTheLogSendsItsLinesToStandardError) {
    const fs::path log = Game() / "log.txt";
    fs::remove(log);
    ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
    ASSERT_EQ(RunGame(), 0);
    const std::string err = Read(ErrorFile());
    EXPECT_NE(err.find("Couldn't open the log log.txt: it is not a plain file; its lines follow here\n"
                       "- Logging started "),
              std::string::npos)
        << err;
    EXPECT_TRUE(IsFifo(log));
    EXPECT_TRUE(Exists(Game() / "config.ini"));
}

TEST_F(UnusualFilesTest, AReadOnlyFolderReportsItsFailuresOnStandardError) {
    const auto unprivileged = Unprivileged();
    if (!unprivileged) GTEST_SKIP() << "running as root without setpriv: a read-only folder takes writes";
    fs::remove(Game() / "log.txt");
    fs::remove(Game() / "config.ini");
    fs::remove(Game() / "Quorvex.dat");
    GiveTo(NOBODY);
    fs::permissions(Game(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(RunGame(*unprivileged), 0) << Read(ErrorFile());
    const std::string err = Read(ErrorFile());
    for (const char* pszLine :
         {"Couldn't open the log log.txt: it cannot be opened: Permission denied; its lines follow here",
          "Couldn't save the settings file config.ini: its temporary file cannot be created: Permission denied; "
          "there was no earlier one to keep",
          "Couldn't save the progress file Quorvex.dat: its temporary file cannot be created: Permission denied; "
          "there was no earlier one to keep"}) {
        EXPECT_NE(err.find(pszLine), std::string::npos) << pszLine << "\n" << err;
    }
    EXPECT_FALSE(Exists(Game() / "log.txt"));
    fs::permissions(Game(), fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace
