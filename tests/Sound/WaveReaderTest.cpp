/*
 * These tests check WAV parsing at two levels. ParseWave gets byte images made in memory and must
 * return either a layout or an exact error text. CSoundFile is then driven through files in a
 * temporary folder: a text block is read by Init first, and LoadData afterwards fetches the
 * samples it names. Errors in the block give false, while a bad or absent sound file raises a
 * fatal error, caught here as text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/DataBuffer.h"
#include "Core/PackedFile.h"
#include "Sound/SoundFile.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"
#include "WaveBuilder.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(WaveReaderTest, ChunkWalkTable) {
    const std::string samples = "abcdef";
    // Offsets in the table follow from this layout: 12 bytes of RIFF header, 8 + 16 of fmt chunk,
    // so the data chunk starts at 36 and its samples at 44. The whole file is 50 bytes, which the
    // truncated rows cut to 48 and 40.
    const std::string good = WaveBuilder().Fmt(1, 22050, 16).Data(samples).Build();
    struct Case {
        const char* what;
        std::string file;
        std::string error;        // empty: the file reads
        uint32_t dataOffset = 0;  // checked when it reads
        uint32_t dataSize = 0;
    };
    // The odd LIST chunk takes 8 + 3 + 1 bytes from 36, moving the samples to 48 + 8 = 56; a
    // reader that forgot the pad byte would look for the next header at 47. In the row near 4 GiB,
    // 44 + 0xFFFFFFF8 wraps to 36 in 32 bits, so an end computed that way would seem to lie inside
    // the file.
    const Case cases[] = {
        {"plain PCM file", good, "", 44, 6},
        {"odd chunk and its pad byte before data",
         WaveBuilder().Fmt(1, 22050, 8).Chunk("LIST", "xyz").Data(samples).Build(), "", 56, 6},
        {"odd data chunk at the end without its pad byte",
         WaveBuilder().Fmt(1, 22050, 8).Chunk("data", "abc", false).Build(), "", 44, 3},
        {"the last data chunk wins",
         WaveBuilder().Fmt(1, 22050, 8).Data("zz").Data(samples).Build(), "", 54, 6},
        {"no fmt chunk", WaveBuilder().Data(samples).Build(), "it has no \"fmt \" chunk"},
        {"no data chunk", WaveBuilder().Fmt(1, 22050, 16).Build(), "it has no \"data\" chunk"},
        {"not RIFF", "RIFX" + good.substr(4), "not a RIFF WAVE file"},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12), "not a RIFF WAVE file"},
        {"shorter than a RIFF header", "RIFF\x04", "not a RIFF WAVE file"},
        {"truncated in the data", good.substr(0, good.size() - 2),
         "the chunk at offset 36 runs past the end of the file"},
        {"truncated in a chunk header", good.substr(0, 40), "a chunk header is cut off at offset 36"},
        {"size field near 4 GiB", WaveBuilder().Fmt(1, 22050, 8).Raw("data" + WaveBuilder::U32(0xFFFFFFF8u)).Build(),
         "the chunk at offset 36 runs past the end of the file"},
        {"fmt chunk too short for a format", WaveBuilder().Chunk("fmt ", "12345678").Data(samples).Build(),
         "its \"fmt \" chunk is too short"},
    };
    for (const Case& c : cases) {
        const WaveLayout layout = ParseWave(Bytes(c.file));
        EXPECT_EQ(layout.m_strError, c.error) << c.what;
        if (c.error.empty()) {
            EXPECT_EQ(layout.m_u32DataOffset, c.dataOffset) << c.what;
            EXPECT_EQ(layout.m_u32DataSize, c.dataSize) << c.what;
        }
    }
}

TEST(WaveReaderTest, FormatFieldsAreReadLittleEndian) {
    const WaveLayout layout = ParseWave(Bytes(WaveBuilder().Fmt(2, 44100, 16).Data("abcd").Build()));
    ASSERT_EQ(layout.m_strError, "");
    EXPECT_EQ(layout.m_Format.m_u16FormatTag, SOUND_FORMAT_PCM);
    EXPECT_EQ(layout.m_Format.m_u16Channels, 2);
    EXPECT_EQ(layout.m_Format.m_u32SamplesPerSec, 44100u);
    // 44100 samples a second times a block of 2 * 16 / 8 = 4 bytes.
    EXPECT_EQ(layout.m_Format.m_u32AvgBytesPerSec, 176400u);
    EXPECT_EQ(layout.m_Format.m_u16BlockAlign, 4);
    EXPECT_EQ(layout.m_Format.m_u16BitsPerSample, 16);
    EXPECT_EQ(layout.m_Format.m_u16ExtraSize, 0);
}

class SoundFileTest : public ::testing::Test {
protected:
    void SetUp() override { g_SoundsPack.Open("Sounds.zip"); }  // none: loose files only
    void TearDown() override { g_SoundsPack.Close(); }

    bool ReadBlock(CSoundFile& file, const std::string& script) {
        m_Dir.Write("file.txt", script);
        CDataBuffer buffer;
        // ASSERT_TRUE cannot stand here, since it returns without a value and this function
        // returns bool.
        EXPECT_TRUE(buffer.Open("file.txt", ":,\t "));
        return file.Init(buffer);
    }

    // Declared before m_Cwd, whose initializer needs its path, and therefore destroyed after it.
    TempDir m_Dir;
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

TEST_F(SoundFileTest, LoadsSamplesAndFreesThem) {
    m_Dir.Write("Sounds/fx/click.wav", WaveBuilder().Fmt(1, 11025, 8).Data("\x80\x90\xA0").Build());
    CSoundFile file;
    ASSERT_TRUE(ReadBlock(file, "SoundFile Click Asset_Type Game Filename fx/click.wav"));
    EXPECT_EQ(file.m_strName, "Click");
    // Reading the block leaves the samples unloaded; only LoadData brings them in.
    EXPECT_EQ(file.m_bReady, 0);
    EXPECT_EQ(file.GetSampleDataSize(), 0u);
    ASSERT_TRUE(file.LoadData());
    // Three samples are an odd body, so the file holds a pad byte that must not be counted.
    EXPECT_EQ(file.GetSampleDataSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.m_pSampleData), 3), "\x80\x90\xA0");
    EXPECT_EQ(file.m_Format.m_u32SamplesPerSec, 11025u);
    file.FreeData();
    EXPECT_EQ(file.m_bReady, 0);
    EXPECT_EQ(file.GetSampleDataSize(), 0u);
    EXPECT_EQ(file.m_pSampleData, nullptr);
}

TEST_F(SoundFileTest, BlockNeedsAFileNameAndLoadingNeedsTheBlock) {
    CSoundFile file;
    EXPECT_FALSE(file.LoadData());
    EXPECT_FALSE(ReadBlock(file, "SoundFile Click Asset_Type Game"));
    // A fresh object keeps the failed block above from influencing this result, which turns on the
    // leading keyword alone.
    CSoundFile other;
    EXPECT_FALSE(ReadBlock(other, "Sound2D Click Asset_Type Game Filename a.wav"));
}

TEST_F(SoundFileTest, AMalformedFileEndsTheProgramNamingIt) {
    m_Dir.Write("Sounds/bad.wav", WaveBuilder().Fmt(1, 22050, 16).Build());
    CSoundFile file;
    // The block itself is valid, so Init succeeds and the missing data chunk shows only in
    // LoadData.
    ASSERT_TRUE(ReadBlock(file, "SoundFile Bad Asset_Type Game Filename bad.wav"));
    EXPECT_FATAL(file.LoadData(), "Unable to read sound file <bad.wav>: it has no \"data\" chunk");
    // The object is declared inside the statement, so it lives within the lambda and is destroyed
    // as the exception unwinds.
    EXPECT_FATAL(CSoundFile missing; ReadBlock(missing, "SoundFile M Asset_Type Game Filename gone.wav");
                 missing.LoadData(), "CPackedFile::GetFile: failed to open file <gone.wav>");
}

}  // namespace
