/*
 * Runs path lookup, whole-file and text reads, atomic writes and folder listing against real files
 * in a temporary directory. The fixture makes that directory the working one, so game paths are
 * given relative to it, while m_Dir writes and reads the same files by their exact names as an
 * independent check. The path safety test needs no files, because it judges the name alone.
 */
#include "Platform/Files.h"

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FilesTest : public ::testing::Test {
protected:
    TempDir m_Dir;
    // Must stay below m_Dir: members are built in declaration order, so the folder exists before
    // it is entered, and it is left before m_Dir is destroyed.
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

// Copies by iterator range, so zero bytes survive into the string and the comparison.
std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(FilesTest, GamePathsFindFilesWhateverTheSeparatorAndCase) {
    m_Dir.Write("Scripts/Levels/Arena.txt", "arena");
    struct Case {
        const char* m_szGamePath;
        const char* m_szExpected;
    };
    // The result carries the spelling on disk, not the one asked for. Doubled separators and "."
    // parts drop out, and a trailing separator is accepted after a folder.
    const Case cases[] = {
        {"Scripts\\Levels\\Arena.txt", "Scripts/Levels/Arena.txt"},
        {"scripts/levels/ARENA.TXT", "Scripts/Levels/Arena.txt"},
        {".\\SCRIPTS\\Levels\\arena.txt", "Scripts/Levels/Arena.txt"},
        {"Scripts\\\\Levels/./Arena.txt", "Scripts/Levels/Arena.txt"},
        {".\\Scripts\\", "Scripts"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> host = plat::ResolvePath(c.m_szGamePath);
        ASSERT_TRUE(host.has_value()) << c.m_szGamePath;
        EXPECT_EQ(*host, c.m_szExpected) << c.m_szGamePath;
    }
    EXPECT_FALSE(plat::ResolvePath("Scripts\\Levels\\Missing.txt"));
    EXPECT_FALSE(plat::ResolvePath("Scripts\\Levels\\Arena.txt\\"));  // a file is no folder
    EXPECT_FALSE(plat::ResolvePath("Scripts\\Levels\\Arena.txt\\x"));
    // Length 9 covers "Scripts", the zero byte and "x". A lookup that stopped at the zero would
    // find the Scripts folder and succeed.
    EXPECT_FALSE(plat::ResolvePath(std::string("Scripts\0x", 9)));
}

TEST_F(FilesTest, AnExactMatchWinsOverOneThatDiffersInCase) {
    m_Dir.Write("Music/song.mp3", "lower");
    m_Dir.Write("Music/Song.mp3", "upper");
    m_Dir.Write("Music/SONG.MP3", "caps");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile("music\\Song.mp3", bytes));
    EXPECT_EQ(AsString(bytes), "upper");
    // 'O' (0x4F) sorts before 'o' (0x6F) and 'S' before 's', so the order is SONG.MP3, Song.mp3,
    // song.mp3.
    ASSERT_TRUE(plat::ReadWholeFile("music\\sOnG.mp3", bytes));
    EXPECT_EQ(AsString(bytes), "caps");  // no exact match: first in byte order
}

TEST(FilesSafety, NamesFromOutsideAreRefusedWhenTheyCouldLeaveTheGameFolder) {
    struct Case {
        std::string m_Path;
        bool m_bSafe;
    };
    // Dots inside a name are fine; a part that is exactly ".." is refused even where the path
    // would not climb out, as in "Textures\..". The last case is 10 bytes long so that the text
    // after the zero byte is part of the name.
    const Case cases[] = {
        {"Textures\\Ship.bmp", true},
        {".\\Music\\a.mp3", true},
        {"a..b\\c...txt", true},
        {"/etc/passwd", false},
        {"\\Windows\\x", false},
        {"\\\\server\\share\\x", false},
        {"C:\\x.txt", false},
        {"c:x.txt", false},
        {"..\\x.txt", false},
        {"Textures/../../x", false},
        {"Textures\\..", false},
        {std::string("a.bmp\0/etc", 10), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::IsSafeContentPath(c.m_Path), c.m_bSafe) << c.m_Path;
    }
}

TEST_F(FilesTest, ReadsKeepBinaryBytesAndTextReadsDropOnlyTheCrOfCrLf) {
    // 13 bytes with two CR LF pairs. Text reading drops one CR from each, leaving 11: the CR
    // before 'c', the first of the doubled CR and the one at the very end stay, as no LF follows
    // them directly.
    const std::string raw("a\r\nb\rc\n\r\r\n\0z\r", 13);
    m_Dir.Write("Data.bin", raw);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile("data.bin", bytes));
    EXPECT_EQ(AsString(bytes), raw);
    std::string text;
    ASSERT_TRUE(plat::ReadTextFile("DATA.BIN", text));
    EXPECT_EQ(text, std::string("a\nb\rc\n\r\n\0z\r", 11));

    m_Dir.Write("Empty.txt", "");
    // text still holds the previous result, so this also shows that a successful read of an empty
    // file clears it.
    ASSERT_TRUE(plat::ReadTextFile("empty.txt", text));
    EXPECT_EQ(text, "");

    // The mark an editor puts at a UTF-8 file's start goes; the same bytes
    // further on stay.
    m_Dir.Write("Marked.txt", "\xEF\xBB\xBF[A]\r\nb \xEF\xBB\xBF");
    ASSERT_TRUE(plat::ReadTextFile("marked.txt", text));
    EXPECT_EQ(text, "[A]\nb \xEF\xBB\xBF");
}

TEST_F(FilesTest, ReadingAFolderOrAMissingFileFailsAndLeavesTheOutputAlone) {
    m_Dir.Write("Music/a.mp3", "x");
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(plat::ReadWholeFile("Music", bytes));
    EXPECT_FALSE(plat::ReadWholeFile("Music\\b.mp3", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    std::string text = "kept";
    EXPECT_FALSE(plat::ReadTextFile("nothing.txt", text));
    EXPECT_EQ(text, "kept");
}

TEST_F(FilesTest, AtomicWriteReplacesTheFileItFindsAndLeavesNoTemporaryBehind) {
    // The old text is longer than the new, so writing over it without cutting it short would leave
    // a visible tail. The 0640 mode set next must carry over to the replacement.
    m_Dir.Write("Config.ini", "old contents that are longer");
    ::chmod((m_Dir.Path() / "Config.ini").c_str(), 0640);
    ASSERT_TRUE(plat::WriteFileAtomic("config.ini", "new"));
    EXPECT_EQ(m_Dir.Read("Config.ini"), "new");
    EXPECT_EQ(plat::ListFiles("."), (std::vector<std::string>{"Config.ini"}));
    struct stat st;
    ASSERT_EQ(::stat((m_Dir.Path() / "Config.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Written only to create the Saves folder. The save then finds that folder despite the lower
    // case, while the new file keeps the case it was given.
    m_Dir.Write("Saves/keep.txt", "");
    ASSERT_TRUE(plat::WriteFileAtomic("saves\\Progress.dat", std::string("\0\1", 2)));
    EXPECT_EQ(m_Dir.Read("Saves/Progress.dat"), std::string("\0\1", 2));
}

TEST_F(FilesTest, AtomicWriteFailsWithoutTouchingAnythingWhenItCannotWrite) {
    m_Dir.Write("Folder/inner.txt", "inner");
    EXPECT_FALSE(plat::WriteFileAtomic("Missing\\file.txt", "x"));  // no such folder
    EXPECT_FALSE(plat::WriteFileAtomic("folder", "x"));             // a folder is there
    EXPECT_FALSE(plat::WriteFileAtomic("Folder\\", "x"));
    EXPECT_FALSE(plat::WriteFileAtomic("", "x"));
    EXPECT_EQ(m_Dir.Read("Folder/inner.txt"), "inner");
    EXPECT_EQ(plat::ListFiles("Folder"), (std::vector<std::string>{"inner.txt"}));
    // Only Folder stands here and folders are not listed, so an empty list means that the failed
    // writes left no temporary.
    EXPECT_EQ(plat::ListFiles("."), std::vector<std::string>{});
}

TEST_F(FilesTest, ListFilesGivesSortedPlainFileNamesOnly) {
    m_Dir.Write("Music/b.mp3", "");
    m_Dir.Write("Music/A.wma", "");
    m_Dir.Write("Music/a.mp3", "");
    m_Dir.Write("Music/Sub/c.mp3", "");
    // Byte order puts 'A' (0x41) before 'a' (0x61), and Sub is neither listed nor entered.
    EXPECT_EQ(plat::ListFiles(".\\music\\"), (std::vector<std::string>{"A.wma", "a.mp3", "b.mp3"}));
    EXPECT_TRUE(plat::ListFiles("NoSuchFolder").empty());
    EXPECT_TRUE(plat::ListFiles("Music\\b.mp3").empty());
}

}  // namespace
