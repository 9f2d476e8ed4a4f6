/*
 * Checks CPackedFile, which serves named files from an uncompressed zip archive or from a loose
 * folder beside it. Open indexes the archive's entries by lower-cased name and ends the program on
 * a malformed one; GetFile and GetFileSize then look for a loose copy first and fall back to the
 * index. The tests build small archives in a temporary working directory, since archive and loose
 * names are relative, and turn fatal errors into strings that can be compared. A missing file has
 * size 0, but asking for its data is fatal.
 */
#include "Core/PackedFile.h"

#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class PackedFileTest : public ::testing::Test {
protected:
    // Opens the archive under the game's name for it, with a fatal error
    // turned into the message it would show.
    std::string OpenArchive(const std::string& strBytes) {
        m_Dir.Write("Graphics.zip", strBytes);
        return CatchFatalError([&] { m_Pack.Open("Graphics.zip"); });
    }

    TempDir m_Dir;
    // Declared after m_Dir because it needs that path. Members are destroyed in reverse order, so
    // this one goes before the directory it points to.
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
    CPackedFile m_Pack;
};

TEST_F(PackedFileTest, IndexesEveryEntryAndServesItByItsLowerCasedName) {
    // The entries cover a folder, mixed case, an extra field that has to be skipped to reach the
    // data, two names that differ only in case, and a name that ends at its zero byte.
    ASSERT_EQ(OpenArchive(MakeZip({
                  ZipTestEntry("Textures/"),
                  ZipTestEntry("Textures/Ship.BMP", "ship pixels"),
                  ZipTestEntry("sky.bmp", "first").Extra("xtra"),
                  ZipTestEntry("SKY.bmp", "second copy"),
                  ZipTestEntry(std::string("cut\0hidden", 10), "cut short"),
              })),
              kNoFatalError);
    EXPECT_TRUE(m_Pack.m_bOpen);
    std::vector<std::string> names;
    // The directory is walked in the order of its names and not in that of the archive, and the
    // expected list below relies on this.
    for (const auto& [name, entry] : m_Pack.m_Directory) {
        names.push_back(name);
    }
    // Nothing of the central directory after the last entry is indexed.
    EXPECT_EQ(names, (std::vector<std::string>{"cut", "sky.bmp", "textures/", "textures/ship.bmp"}));

    EXPECT_EQ(AsString(m_Pack.GetFile("textures/ship.bmp")), "ship pixels");
    EXPECT_EQ(m_Pack.GetFileSize("TEXTURES/SHIP.bmp"), 11u);
    EXPECT_EQ(AsString(m_Pack.GetFile("Sky.bmp")), "first");  // the first of two alike stays
    EXPECT_EQ(m_Pack.GetFileSize("sky.bmp"), 5u);
    EXPECT_EQ(AsString(m_Pack.GetFile("cut")), "cut short");
    // Archived names keep "/" between folders; "\" finds only loose files.
    EXPECT_EQ(m_Pack.GetFileSize("textures\\ship.bmp"), 0u);
    EXPECT_FATAL(m_Pack.GetFile("textures\\ship.bmp"), "CPackedFile::GetFile: failed to open file <textures\\ship.bmp>");
}

TEST_F(PackedFileTest, ALooseFileInTheArchivesFolderWinsOverTheArchivedCopy) {
    ASSERT_EQ(OpenArchive(MakeZip({ZipTestEntry("a.bmp", "archived"),
                                   ZipTestEntry("textures/b.bmp", "archived b")})),
              kNoFatalError);
    // The loose files appear only after the open, so they have to be looked for at each request.
    // Their lengths of 10 and 7 differ from those of the archived data, which shows where a size
    // came from.
    m_Dir.Write("Graphics/a.bmp", "loose copy");
    m_Dir.Write("Graphics/Textures/B.BMP", "loose b");
    EXPECT_EQ(AsString(m_Pack.GetFile("a.bmp")), "loose copy");
    EXPECT_EQ(m_Pack.GetFileSize("a.bmp"), 10u);
    EXPECT_EQ(AsString(m_Pack.GetFile("textures/b.bmp")), "loose b");
    // With a backslash the name would miss the archive index, but it finds the loose file.
    EXPECT_EQ(m_Pack.GetFileSize("textures\\b.bmp"), 7u);
}

TEST_F(PackedFileTest, SizeAndDataComeFromTheSameSourceWhenTheLooseCopyCannotBeRead) {
    ASSERT_EQ(OpenArchive(MakeZip({ZipTestEntry("a.bmp", "archived")})), kNoFatalError);
    std::filesystem::create_directories(m_Dir.Path() / "Graphics" / "a.bmp");  // there, but no file
    // The size is 8, the length of "archived". A folder that bears the file's name must not stand
    // in for it, or size and data would disagree.
    EXPECT_EQ(m_Pack.GetFileSize("a.bmp"), 8u);
    EXPECT_EQ(AsString(m_Pack.GetFile("a.bmp")), "archived");
}

TEST_F(PackedFileTest, NamesThatClimbOutOfTheArchivesFolderAreNeverReadFromDisk) {
    ASSERT_EQ(OpenArchive(MakeZip({ZipTestEntry("a.bmp", "archived")})), kNoFatalError);
    m_Dir.Write("Graphics/other.bmp", "loose");  // so that Graphics\.. leads somewhere
    m_Dir.Write("secret.txt", "not for content");
    // Neither the size nor the data is taken from a file above the loose folder, whichever slash
    // the name uses.
    EXPECT_EQ(m_Pack.GetFileSize("../secret.txt"), 0u);
    EXPECT_FATAL(m_Pack.GetFile("..\\secret.txt"), "CPackedFile::GetFile: failed to open file <..\\secret.txt>");
}

TEST_F(PackedFileTest, WithoutTheArchiveOnlyLooseFilesAreServed) {
    // A missing archive is no error: Open returns true and keeps the path, from which the loose
    // folder is derived, while m_bOpen stays false.
    EXPECT_TRUE(m_Pack.Open("Meshes.zip"));
    EXPECT_FALSE(m_Pack.m_bOpen);
    EXPECT_EQ(m_Pack.m_strPath, "Meshes.zip");
    m_Dir.Write("Meshes/ship.x", "xof 0303txt");
    EXPECT_EQ(AsString(m_Pack.GetFile("ship.x")), "xof 0303txt");
    EXPECT_EQ(m_Pack.GetFileSize("rock.x"), 0u);
    EXPECT_FATAL(m_Pack.GetFile("rock.x"), "CPackedFile::GetFile: failed to open file <rock.x>");
}

TEST_F(PackedFileTest, ReopeningForgetsTheEarlierArchive) {
    ASSERT_EQ(OpenArchive(MakeZip({ZipTestEntry("a.bmp", "archived")})), kNoFatalError);
    m_Dir.Write("Sounds.zip", MakeZip({ZipTestEntry("boom.wav", "RIFF")}));
    // Opening again without a Close replaces the index, so names from the first archive are no
    // longer found.
    ASSERT_TRUE(m_Pack.Open("sounds.zip"));  // found whatever the case on disk
    EXPECT_EQ(m_Pack.GetFileSize("a.bmp"), 0u);
    EXPECT_EQ(AsString(m_Pack.GetFile("boom.wav")), "RIFF");
    m_Pack.Close();
    EXPECT_FALSE(m_Pack.m_bOpen);
    EXPECT_TRUE(m_Pack.m_Directory.empty());
    EXPECT_EQ(m_Pack.m_strPath, "");
}

TEST_F(PackedFileTest, AnArchiveThatShrankAfterIndexingGivesNoHalfFile) {
    ASSERT_EQ(OpenArchive(MakeZip({ZipTestEntry("a.bmp", std::string(1000, 'x'))})), kNoFatalError);
    // The index still points into the old archive, which now holds two bytes. Data is read at the
    // time of the request, so the read has to notice this and give nothing rather than a short
    // file.
    m_Dir.Write("Graphics.zip", "PK");
    EXPECT_EQ(m_Pack.ReadArchivedFile("a.bmp"), std::nullopt);
    EXPECT_FATAL(m_Pack.GetFile("a.bmp"), "CPackedFile::GetFile: failed to open file <a.bmp>");
}

TEST_F(PackedFileTest, MalformedArchivesEndTheProgramAtOpen) {
    // This entry is 40 bytes long: a 30-byte header, 6 for the name and 4 for the data. An entry
    // appended to it starts at offset 40, the number in the messages below.
    const std::string strGood = MakeZip({ZipTestEntry("ok.bmp", "fine")}, false);
    const std::string strPastEnd = "Error reading packed file <Graphics.zip> - entry at offset 40 runs past the end of the file";
    std::string strHugeName = MakeZip({ZipTestEntry("n.bmp", "data")}, false);
    strHugeName[26] = '\xFF';  // name length 0xFF05 in a 39-byte file
    struct Case {
        const char* m_szWhat;
        std::string m_strBytes;
        std::string m_strMessage;
    };
    // In the first row with a false size, the header claims 4 bytes where 3 remain. In the
    // wrapping row the data starts at 40 + 30 + 5 = 75, and adding 0xFFFFFFF0 in 32 bits would
    // give 59, which looks like a place inside the file, so the end has to be computed in a wider
    // type or checked by subtraction.
    const Case cases[] = {
        {"deflated entry", MakeZip({ZipTestEntry("a.bmp", "z").Method(8)}),
         "Error reading packed file <Graphics.zip> - compression must be store only"},
        {"sizes after the data",
         strGood + MakeZip({ZipTestEntry("d.bmp", "abc").Flags(8).HeaderSize(0)}),
         "Error reading packed file <Graphics.zip> - entry at offset 40 keeps its sizes after the data, which is not "
         "supported"},
        // Its sizes kept as 64 bits in the extra field (ID 1), as writers
        // that stream their input or are told to use zip64 do.
        {"zip64 entry",
         strGood + MakeZip({ZipTestEntry("z.bmp", "abc")
                                .HeaderSize(0xFFFFFFFFu)
                                .Extra(std::string("\1\0\x10\0\3\0\0\0\0\0\0\0\3\0\0\0\0\0\0\0", 20))}),
         "Error reading packed file <Graphics.zip> - entry at offset 40 is stored in zip64 form, which is not supported"},
        {"size beyond the file", strGood + MakeZip({ZipTestEntry("b.bmp", "abc").HeaderSize(4)}, false),
         strPastEnd},
        {"size that would wrap 32 bits",
         strGood + MakeZip({ZipTestEntry("b.bmp", "abc").HeaderSize(0xFFFFFFF0u)}), strPastEnd},
        {"name beyond the file", strHugeName,
         "Error reading packed file <Graphics.zip> - entry at offset 0 runs past the end of the file"},
        {"header cut short", strGood + std::string("PK\3\4\0\0\0\0", 8), strPastEnd},
    };
    for (const Case& c : cases) {
        CPackedFile pack;
        m_Dir.Write("Graphics.zip", c.m_strBytes);
        EXPECT_EQ(CatchFatalError([&] { pack.Open("Graphics.zip"); }), c.m_strMessage) << c.m_szWhat;
    }
}

TEST(PackedFileLoosePath, IsTheArchiveNameUpToItsFirstDotThenTheNameWithBackslashes) {
    struct Case {
        const char* m_szArchive;
        const char* m_szName;
        const char* m_szExpected;
    };
    // The folder name is cut at the first dot, so Meshes.old.zip gives Meshes, but a dot at the
    // very start does not count, or .hidden.zip would have no name left.
    const Case cases[] = {
        {"Graphics.zip", "textures/ship.bmp", ".\\Graphics\\textures\\ship.bmp"},
        {"Sounds.zip", "boom.wav", ".\\Sounds\\boom.wav"},
        {"Meshes.old.zip", "a\\b/c.x", ".\\Meshes\\a\\b\\c.x"},
        {".hidden.zip", "a", ".\\.hidden\\a"},
    };
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    for (const Case& c : cases) {
        CPackedFile pack;
        // None of these archives exists in the empty directory. Open still records the path, and
        // that is enough to build the loose name.
        pack.Open(c.m_szArchive);
        EXPECT_EQ(pack.MakeLoosePath(c.m_szName), c.m_szExpected) << c.m_szArchive;
    }
}

}  // namespace
