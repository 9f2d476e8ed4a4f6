// Names that are not plain files, and files reached through links: reading
// never waits on a FIFO, writing goes through a link and never locks the
// owner out.
#include "Platform/Files.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class FileKindsTest : public ::testing::Test {
protected:
    TempDir m_Dir;
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

mode_t ModeOf(const char* path) {
    struct stat st {};
    ::stat(path, &st);
    return st.st_mode & 07777;
}

enum class Kind { Fifo, LinkToFifo, Folder, LinkToFolder };
struct KindCase {
    const char* pszName;
    Kind kind;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.pszName; }

class NotAFileTest : public FileKindsTest, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override {
        switch (GetParam().kind) {
            case Kind::Fifo: ASSERT_EQ(::mkfifo("f.txt", 0644), 0); break;
            case Kind::LinkToFifo:
                ASSERT_EQ(::mkfifo("real", 0644), 0);
                fs::create_symlink("real", "f.txt");
                break;
            case Kind::Folder: fs::create_directory("f.txt"); break;
            case Kind::LinkToFolder:
                fs::create_directory("real");
                fs::create_symlink("real", "f.txt");
                break;
        }
    }
};

// Without a writer, an open for reading that waited would never return.
TEST_P(NotAFileTest, IsRefusedWithoutWaitingAndLeftAlone) {
    std::string text;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(plat::ReadTextFile("F.TXT", 1000, text), plat::ReadResult::NotAFile);
    EXPECT_EQ(plat::ReadWholeFile("f.txt", 1000, bytes), plat::ReadResult::NotAFile);

    std::string error;
    EXPECT_EQ(plat::OpenForAppending("f.txt", &error), nullptr);
    EXPECT_EQ(error, "it is not a plain file");

    EXPECT_FALSE(plat::WriteFileAtomic("f.txt", "new", &error));
    EXPECT_EQ(error, "it is not a plain file");
    EXPECT_FALSE(plat::IsFreeForAFile("f.txt"));
    EXPECT_FALSE(plat::KeepFileAside("f.txt", ".bad"));
    EXPECT_FALSE(fs::exists(fs::symlink_status("f.txt.bad")));
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status("f.txt")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFileTest,
                         ::testing::Values(KindCase{"Fifo", Kind::Fifo}, KindCase{"LinkToFifo", Kind::LinkToFifo},
                                           KindCase{"Folder", Kind::Folder},
                                           KindCase{"LinkToFolder", Kind::LinkToFolder}),
                         [](const auto& info) { return std::string(info.param.pszName); });

// A FIFO something reads from opens at once for writing; it is refused all
// the same, so the log never writes into a pipe.
TEST_F(FileKindsTest, AFifoWithAReaderIsNotAppendedTo) {
    ASSERT_EQ(::mkfifo("log.txt", 0644), 0);
    const int reader = ::open("log.txt", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_EQ(plat::OpenForAppending("log.txt", &error), nullptr);
    EXPECT_EQ(error, "it is not a plain file");
    ::close(reader);
}

TEST_F(FileKindsTest, AppendingCreatesAndExtendsAPlainFile) {
    m_Dir.Write("log.txt", "old\n");
    std::string error;
    for (const char* pszName : {"log.txt", "new.txt"}) {
        std::FILE* file = plat::OpenForAppending(pszName, &error);
        ASSERT_NE(file, nullptr) << error;
        std::fputs("line\n", file);
        std::fclose(file);
    }
    EXPECT_EQ(m_Dir.Read("log.txt"), "old\nline\n");
    EXPECT_EQ(m_Dir.Read("new.txt"), "line\n");
    EXPECT_EQ(plat::OpenForAppending("no-such-folder/log.txt", &error), nullptr);
    EXPECT_EQ(error, "it cannot be opened: No such file or directory");
}

// The link stays a link and the file it leads to, in its own folder, is
// replaced whole; keeping the file aside keeps its data, not the link.
TEST_F(FileKindsTest, WritingGoesThroughLinks) {
    m_Dir.Write("store/settings.ini", "old");
    fs::create_directory("game");
    fs::create_symlink("../store/settings.ini", "game/config.ini");
    // A link to a link, absolute this time.
    fs::create_symlink(m_Dir.Path() / "game/config.ini", "game/other.ini");
    struct stat before {};
    ASSERT_EQ(::stat("store/settings.ini", &before), 0);

    ASSERT_TRUE(plat::KeepFileAside("game/config.ini", ".bad"));
    ASSERT_TRUE(plat::WriteFileAtomic("game\\config.ini", "new"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("game/config.ini")));
    EXPECT_EQ(m_Dir.Read("store/settings.ini"), "new");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status("game/config.ini.bad")));
    EXPECT_EQ(m_Dir.Read("game/config.ini.bad"), "old");
    struct stat after {};
    ASSERT_EQ(::stat("store/settings.ini", &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written over";

    ASSERT_TRUE(plat::WriteFileAtomic("game/other.ini", "newer"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("game/other.ini")));
    EXPECT_EQ(m_Dir.Read("store/settings.ini"), "newer");

    // A link to nothing yet makes the file it names.
    fs::create_symlink("../store/progress.dat", "game/Quorvex.dat");
    ASSERT_TRUE(plat::WriteFileAtomic("game/Quorvex.dat", "1 "));
    EXPECT_EQ(m_Dir.Read("store/progress.dat"), "1 ");
    for (const auto& entry : fs::directory_iterator("store")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }

    // Links that go round are refused.
    fs::create_symlink("loop2", "game/loop1");
    fs::create_symlink("loop1", "game/loop2");
    std::string error;
    EXPECT_FALSE(plat::WriteFileAtomic("game/loop1", "x", &error));
    EXPECT_EQ(error, "its symbolic links go round in a loop");
}

// Whatever the old file's permissions, the game can read back what it wrote;
// the rest of them are kept.
TEST_F(FileKindsTest, AReplacementIsReadableAndWritableByItsOwner) {
    const struct {
        mode_t before, after;
    } cases[] = {{0000, 0600}, {0400, 0600}, {0640, 0640}, {0604, 0604}, {04755, 0755}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        m_Dir.Write("config.ini", "old");
        ASSERT_EQ(::chmod("config.ini", c.before), 0);
        ASSERT_TRUE(plat::WriteFileAtomic("config.ini", "new"));
        EXPECT_EQ(ModeOf("config.ini"), c.after);
        fs::remove("config.ini");
    }
    // A new file under a umask that would lock its owner out.
    const mode_t previous = ::umask(0277);
    const bool written = plat::WriteFileAtomic("fresh.ini", "new");
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf("fresh.ini"), 0600u);
}

// Another user may open the temporary at any moment it stands and keep
// reading from it, so it must be no more open than the file it replaces
// from the moment it is made: the mode it is created with counts, not only
// the one it has by the first write. A traced child stops at every system
// call of the save, under a umask that takes nothing away, and the
// temporary's mode is looked at each time, from the call that made it to
// the rename.
TEST_F(FileKindsTest, ATemporaryIsNeverMoreOpenThanItsFile) {
    m_Dir.Write("config.ini", "old");
    ASSERT_EQ(::chmod("config.ini", 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(2);
        ::raise(SIGSTOP);
        ::umask(0);
        ::_exit(plat::WriteFileAtomic("config.ini", "password=hidden") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the child could not be traced: " << status;
    ASSERT_EQ(::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL), 0);
    int calls = 0;
    std::string temporary;
    std::string looser;  // the first moment it was more open than its file
    while (::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) == 0 && ::waitpid(child, &status, 0) == child &&
           WIFSTOPPED(status)) {
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        ++calls;
        for (const std::string& name : plat::ListFiles(".")) {
            if (name == "config.ini") continue;
            const bool made = temporary.empty();
            temporary = name;
            const mode_t mode = ModeOf(name.c_str());
            if (looser.empty() && (mode & 0077) != 0) {
                char text[16];
                std::snprintf(text, sizeof text, "%04o", unsigned(mode));
                looser = std::string(text) + (made ? " as it was created" : " later") + " (at system call stop " +
                         std::to_string(calls) + ")";
            }
        }
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed";
    EXPECT_FALSE(temporary.empty()) << "no temporary was seen";
    EXPECT_EQ(looser, "") << "the temporary " << temporary << " was " << looser
                          << ", more open than its file's 0600, while another user could open it";
    EXPECT_EQ(m_Dir.Read("config.ini"), "password=hidden");
    EXPECT_EQ(ModeOf("config.ini"), 0600u);
}

TEST_F(FileKindsTest, ANameIsFreeForAFileUnlessSomethingElseHoldsIt) {
    m_Dir.Write("plain.bmp", "x");
    fs::create_directory("folder.bmp");
    ASSERT_EQ(::mkfifo("fifo.bmp", 0644), 0);
    fs::create_symlink("plain.bmp", "link.bmp");
    fs::create_symlink("nothing", "dangling.bmp");
    const struct {
        const char* pszName;
        bool bFree;
    } cases[] = {{"missing.bmp", true}, {"plain.bmp", true},   {"PLAIN.BMP", true},     {"folder.bmp", false},
                 {"fifo.bmp", false},   {"link.bmp", false},   {"dangling.bmp", false}, {"no-folder/a.bmp", false}};
    for (const auto& c : cases) EXPECT_EQ(plat::IsFreeForAFile(c.pszName), c.bFree) << c.pszName;
}

}  // namespace
