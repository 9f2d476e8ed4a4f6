// The reader measures a file before it reads it: a script past what its
// token offsets can address, or a file past its own kind's limit, is refused
// without a byte of it being read.
#include "Core/DataBuffer.h"

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Bytes this process has read from files so far.
uint64_t BytesRead() {
    std::ifstream in("/proc/self/io");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("rchar:", 0) == 0) return std::stoull(line.substr(6));
    }
    return 0;
}

class DataBufferLimitTest : public ::testing::Test {
protected:
    TempDir m_Dir;
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

TEST_F(DataBufferLimitTest, AScriptTooLargeToAddressIsRefusedUnread) {
    // 2 GB that cost no disk, after a valid first line.
    std::filesystem::resize_file(m_Dir.Write("Scripts/Huge.txt", "Ship Beth\n"), uint64_t{2} << 30);
    CDataBuffer buffer;
    const uint64_t u64Before = BytesRead();
    EXPECT_FALSE(buffer.Open("Scripts\\Huge.txt", ":,\t "));
    EXPECT_LT(BytesRead() - u64Before, 4096u);
    EXPECT_FALSE(buffer.m_bCreated);
}

TEST_F(DataBufferLimitTest, OpenWithALimitTellsWhyItDidNotOpen) {
    m_Dir.Write("small.dat", "1 1 1 ");
    m_Dir.Write("large.dat", std::string(101, ' '));
    CDataBuffer missing, large, folder;
    std::filesystem::create_directories(m_Dir.Path() / "Folder");
    EXPECT_EQ(missing.OpenWithLimit("none.dat", " ", 100), plat::ReadResult::Missing);
    EXPECT_EQ(missing.OpenWithLimit("", " ", 100), plat::ReadResult::Missing);
    EXPECT_EQ(large.OpenWithLimit("large.dat", " ", 100), plat::ReadResult::TooLarge);
    EXPECT_EQ(folder.OpenWithLimit("Folder", " ", 100), plat::ReadResult::NotAFile);
    for (CDataBuffer* pBuffer : {&missing, &large, &folder}) EXPECT_FALSE(pBuffer->m_bCreated);

    CDataBuffer small;
    ASSERT_EQ(small.OpenWithLimit("small.dat", " ", 100), plat::ReadResult::Read);
    EXPECT_STREQ(small.GetToken(), "1");
    // A second open of an open reader fails as Open does.
    EXPECT_EQ(small.OpenWithLimit("small.dat", " ", 100), plat::ReadResult::Failed);
}

}  // namespace
