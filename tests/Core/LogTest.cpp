/*
 * Exercises CLog through its whole life: opening, stamped lines, error lines, closing and release,
 * and the move to standard error when the file cannot be used. A test writes through the log and
 * then compares the text on disk or the captured standard error with a regular expression, since
 * the times differ from run to run. Two flags decide what a call may do: m_bCreated blocks a
 * second open until Release, and m_bReady tells whether the open succeeded.
 */
#include "Core/Log.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "Support/TempDir.h"

namespace {

// Matches the date and time in brackets, with the space after it, that stand before a log line.
const std::string kStamp = R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\] )";

class LogTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (m_Dir.Path() / name).string(); }
    TempDir m_Dir;
};

TEST_F(LogTest, OpeningAppendsAfterAnEmptyLineAndStampsEveryLine) {
    m_Dir.Write("log.txt", "earlier run\n");
    CLog log;
    ASSERT_TRUE(log.Open(PathOf("log.txt")));
    EXPECT_TRUE(log.Write("Reset and restore complete"));
    EXPECT_TRUE(log.Write(std::string("a name\0from the network", 23)));  // ends its line at the zero
    // The result code is printed in decimal: 0x8876086C comes out as 2289436780.
    EXPECT_TRUE(log.WriteError("src/Display/Display.cpp", 212, "device.Reset(params)", 0x8876086Cu));
    // A timestamp is written without a line end, which is why the expected text stops right after
    // a bare stamp.
    EXPECT_TRUE(log.WriteTimestamp());
    const std::regex expected("earlier run\n\n- Logging started \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\n" + kStamp +
                              "Reset and restore complete\n" + kStamp + "a name\n" + kStamp +
                              "Error in src/Display/Display.cpp #212 - device.Reset\\(params\\) hr=2289436780\n" +
                              kStamp);
    // The whole file has to match, not a part of it. The log is still open here, so its lines must
    // reach the disk without waiting for a close.
    EXPECT_TRUE(std::regex_match(m_Dir.Read("log.txt"), expected)) << m_Dir.Read("log.txt");
}

TEST_F(LogTest, ResultCodesPrintUnsigned) {
    CLog log;
    ASSERT_TRUE(log.Open(PathOf("log.txt")));
    // The values lie on both sides of the sign bit. Printed as signed, 2147483648 would turn
    // negative and 4294967295 would read -1. The source line number, by contrast, is signed and
    // prints as #-1.
    for (uint32_t code : {0u, 2147483647u, 2147483648u, 4294967295u}) {
        ASSERT_TRUE(log.WriteError("f.cpp", -1, "call()", code));
    }
    const std::string text = m_Dir.Read("log.txt");
    for (const char* line : {"#-1 - call() hr=0\n", "hr=2147483647\n", "hr=2147483648\n", "hr=4294967295\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(text.find("hr=-"), std::string::npos);
}

TEST_F(LogTest, SecondOpenFailsAndLeavesTheFileAlone) {
    CLog log;
    ASSERT_TRUE(log.Open(PathOf("log.txt")));
    const std::string before = m_Dir.Read("log.txt");
    EXPECT_FALSE(log.Open(PathOf("log.txt")));
    EXPECT_FALSE(log.Open(PathOf("other.txt")));
    EXPECT_EQ(m_Dir.Read("log.txt"), before);
    // The refused open must not leave an empty file behind under the new name.
    EXPECT_FALSE(std::filesystem::exists(PathOf("other.txt")));
    EXPECT_TRUE(log.Write("still open"));
}

TEST_F(LogTest, ALogNeverOpenedOrNotOpenableIgnoresWrites) {
    CLog never;
    EXPECT_FALSE(never.Write("x"));
    EXPECT_FALSE(never.WriteError("f", 1, "c", 2));
    EXPECT_FALSE(never.WriteTimestamp());
    EXPECT_FALSE(never.Close());
    EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path()));

    CLog broken;
    EXPECT_FALSE(broken.Open(PathOf("no-such-folder/log.txt")));
    // A failed open still marks the log as created, so it needs a Release before it can be opened
    // again, just like one that worked.
    EXPECT_TRUE(broken.m_bCreated);
    EXPECT_FALSE(broken.m_bReady);
    EXPECT_FALSE(broken.Write("x"));
    EXPECT_FALSE(broken.Open(PathOf("log.txt"))) << "still created";
    broken.Release();
    EXPECT_TRUE(broken.Open(PathOf("log.txt"))) << "a release allows a new open";
}

// A log whose file will not open (a FIFO here: refused at once, never
// waited on) can send its lines to standard error; one that opened cannot.
TEST_F(LogTest, ALogThatDidNotOpenCanWriteToStandardError) {
    ASSERT_EQ(::mkfifo(PathOf("log.txt").c_str(), 0644), 0);
    CLog log;
    EXPECT_FALSE(log.Open(PathOf("log.txt")));
    ::testing::internal::CaptureStderr();
    const bool used = log.UseStandardError();
    const bool written = log.Write("a line");
    const bool errorWritten = log.WriteError("f.cpp", 7, "Call()", 0x80000000u);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(used);
    EXPECT_TRUE(written);
    EXPECT_TRUE(errorWritten);
    // Standard error first gets the reason, then the opening line that the file never received,
    // then the stamped lines.
    EXPECT_TRUE(std::regex_search(
        err, std::regex("^Couldn't open the log " + PathOf("log.txt") +
                        R"(: it is not a plain file; its lines follow here\n- Logging started \d\d/\d\d/\d\d )"
                        R"(\d\d:\d\d:\d\d\n)" +
                        kStamp + R"(a line\n)" + kStamp + R"(Error in f.cpp #7 - Call\(\) hr=2147483648\n$)")))
        << err;
    EXPECT_FALSE(log.UseStandardError()) << "already there";
    EXPECT_TRUE(log.Release());
    // Release has to let go of the stream without closing it, because the rest of the process
    // still writes there.
    EXPECT_GE(std::fputs("", stderr), 0) << "standard error stays open";
    EXPECT_TRUE(std::filesystem::is_fifo(PathOf("log.txt")));

    CLog opened;
    ASSERT_TRUE(opened.Open(PathOf("other.txt")));
    EXPECT_FALSE(opened.UseStandardError());
    CLog never;
    EXPECT_FALSE(never.UseStandardError());
}

// Files written by this process may grow to the limit and no further: a
// write past it fails as one to a full disk does, rather than ending the
// process.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit stays as it was, since an unprivileged
    // process could not raise it again afterwards.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_Before);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails
        // with the error "File too large", which the log then reports.
        m_pBefore = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_Before.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first, so that no write can meet the low limit with the signal's old
    // action in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_Before);
        std::signal(SIGXFSZ, m_pBefore);
    }
    // A copy would put the saved limit and handler back a second time, at the wrong moment.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Before{};
    void (*m_pBefore)(int);
};

// The file keeps what it took; standard error is told why once and gets
// the rest, from the line the file would not take whole.
TEST_F(LogTest, ALogThatStopsTakingLinesSendsThemToStandardError) {
    // Earlier runs fill more than the captured standard error will, which
    // the limit also holds to.
    const std::string earlier(4096, '.');
    const std::string opening = R"(\n- Logging started \d\d/\d\d/\d\d \d\d:\d\d:\d\d\n)";
    const struct {
        size_t room;  // what the file may still take once opened
        // The opening text takes 37 bytes: a line feed, 18 characters of wording, 17 of date and
        // time, and a line feed. With room for 40 it fits, and 3 bytes of the next line follow
        // before the file is full. That line is then sent whole to standard error, so nothing of
        // the opening is expected there.
        std::string refused;
    } cases[] = {
        {0, opening},
        {40, ""},  // the opening line and the start of the next
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        m_Dir.Write("log.txt", earlier);
        CLog log;
        ::testing::internal::CaptureStderr();
        bool opened, written, errorWritten, laterWritten;
        {
            // The limit lives in a block of its own, so it is lifted before the captured text is
            // read and the results are checked.
            FileSizeLimit limit(earlier.size() + c.room);
            opened = log.Open(PathOf("log.txt"));
            written = log.Write("a line");
            errorWritten = log.WriteError("f.cpp", 7, "Call()", 0x80000000u);
            laterWritten = log.Write("a later line");
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Each call reports success although the file is full, because standard error took the
        // line.
        EXPECT_TRUE(opened && written && errorWritten && laterWritten);
        EXPECT_TRUE(std::regex_match(err, std::regex("Couldn't write the log " + PathOf("log.txt") +
                                                     ": File too large; its lines follow here\n" + c.refused +
                                                     kStamp + "a line\n" + kStamp +
                                                     R"(Error in f.cpp #7 - Call\(\) hr=2147483648\n)" + kStamp +
                                                     "a later line\n")))
            << err;
        // The part of a line that still fitted stays in the file, which therefore ends exactly at
        // the limit.
        EXPECT_EQ(m_Dir.Read("log.txt").size(), earlier.size() + c.room);
        EXPECT_TRUE(log.Release());
    }
}

TEST_F(LogTest, CloseAndReleaseStopWriting) {
    CLog log;
    ASSERT_TRUE(log.Open(PathOf("log.txt")));
    EXPECT_TRUE(log.Close());
    EXPECT_FALSE(log.Close());
    EXPECT_FALSE(log.Write("after close"));
    EXPECT_FALSE(log.Release()) << "Release reports the close, which already happened";
    // Release makes the log ready for a new open even when it returns false.
    EXPECT_FALSE(log.m_bCreated);
    EXPECT_EQ(m_Dir.Read("log.txt").find("after close"), std::string::npos);
}

}  // namespace
