// Reads with a size limit: a file over it is refused by its size before any
// of it is read, and what is read is held once.
#include "Platform/Files.h"

#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileLimitsTest : public ::testing::Test {
protected:
    TempDir m_Dir;
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

// A number from /proc/self/status or /proc/self/io, by its label.
uint64_t ProcValue(const char* pszFile, const std::string& label) {
    std::ifstream in(pszFile);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(label, 0) == 0) return std::stoull(line.substr(label.size()));
    }
    return 0;
}

// Bytes this process has read from files so far.
uint64_t BytesRead() { return ProcValue("/proc/self/io", "rchar:"); }

struct LimitCase {
    const char* pszName;
    uint64_t u64Size;  // of the file "f.txt"; 0 with bFolder: a folder
    bool bFolder;
    uint64_t u64Limit;
    plat::ReadResult expected;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.pszName; }

class FileLimitCaseTest : public FileLimitsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FileLimitCaseTest, BothReadsTellWhatTheyFound) {
    const LimitCase& c = GetParam();
    if (c.bFolder) {
        fs::create_directories(m_Dir.Path() / "f.txt");
    } else if (c.u64Size > 0 || c.expected != plat::ReadResult::Missing) {
        m_Dir.Write("f.txt", std::string(c.u64Size, 'x'));
    }
    std::vector<uint8_t> bytes{7};
    std::string text = "kept";
    EXPECT_EQ(plat::ReadWholeFile("F.TXT", c.u64Limit, bytes), c.expected);
    EXPECT_EQ(plat::ReadTextFile("f.txt", c.u64Limit, text), c.expected);
    if (c.expected == plat::ReadResult::Read) {
        EXPECT_EQ(bytes.size(), c.u64Size);
        EXPECT_EQ(text, std::string(c.u64Size, 'x'));
    } else {
        EXPECT_EQ(bytes, std::vector<uint8_t>{7});
        EXPECT_EQ(text, "kept");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileLimitCaseTest,
    ::testing::Values(LimitCase{"Missing", 0, false, 100, plat::ReadResult::Missing},
                      LimitCase{"Folder", 0, true, 100, plat::ReadResult::NotAFile},
                      LimitCase{"Empty", 0, false, 0, plat::ReadResult::Read},
                      LimitCase{"AtTheLimit", 100, false, 100, plat::ReadResult::Read},
                      LimitCase{"OneByteOver", 101, false, 100, plat::ReadResult::TooLarge}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(FileLimitsTest, AFileOverTheLimitIsRefusedWithoutReadingIt) {
    // 3 GB that cost no disk: reading them would take seconds and more
    // memory than a small machine has.
    const fs::path path = m_Dir.Write("Quorvex.dat", "1 1 1 ");
    fs::resize_file(path, uint64_t{3} << 30);
    std::string text = "kept";
    std::vector<uint8_t> bytes;
    const uint64_t u64Before = BytesRead();
    EXPECT_EQ(plat::ReadTextFile("Quorvex.dat", 64 * 1024, text), plat::ReadResult::TooLarge);
    EXPECT_EQ(plat::ReadWholeFile("Quorvex.dat", 64 * 1024, bytes), plat::ReadResult::TooLarge);
    // Only this process's own look at /proc.
    EXPECT_LT(BytesRead() - u64Before, 4096u);
    EXPECT_EQ(text, "kept");
}

TEST_F(FileLimitsTest, ATextFileIsHeldInOneBufferWhileItIsRead) {
    constexpr size_t kSize = 64u << 20;
    {
        std::string content;
        for (size_t i = 0; content.size() < kSize; ++i) content += "token\r\n";
        m_Dir.Write("big.txt", content);
    }
    // Resets the peak memory mark, so the read alone raises it.
    {
        std::ofstream refs("/proc/self/clear_refs");
        refs << "5";
        if (!refs.flush()) GTEST_SKIP() << "the peak memory mark cannot be reset here";
    }
    const uint64_t u64PeakBefore = ProcValue("/proc/self/status", "VmHWM:");
    std::string text;
    ASSERT_EQ(plat::ReadTextFile("big.txt", kSize * 2, text), plat::ReadResult::Read);
    const uint64_t u64PeakRise = (ProcValue("/proc/self/status", "VmHWM:") - u64PeakBefore) * 1024;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.substr(0, 12), "token\ntoken\n");
    // One buffer of the file's size; a second copy would double it.
    EXPECT_LT(u64PeakRise, kSize * 3 / 2);
}

TEST_F(FileLimitsTest, AFileKeptAsideHoldsItsBytesThroughTheNextSave) {
    m_Dir.Write("Config.ini", "damaged once");
    m_Dir.Write("Config.ini.bad", "an older damaged one");
    ASSERT_TRUE(plat::KeepFileAside("config.ini", ".bad"));
    EXPECT_EQ(m_Dir.Read("Config.ini.bad"), "damaged once");
    ASSERT_TRUE(plat::WriteFileAtomic("config.ini", "whole again"));
    EXPECT_EQ(m_Dir.Read("Config.ini"), "whole again");
    EXPECT_EQ(m_Dir.Read("Config.ini.bad"), "damaged once");

    // Nothing to keep: no file, or a folder.
    fs::create_directories(m_Dir.Path() / "Folder");
    EXPECT_FALSE(plat::KeepFileAside("missing.dat", ".bad"));
    EXPECT_FALSE(plat::KeepFileAside("Folder", ".bad"));
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "missing.dat.bad"));
    EXPECT_FALSE(fs::exists(m_Dir.Path() / "Folder.bad"));
}

}  // namespace
