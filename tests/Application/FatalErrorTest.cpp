/*
 * Lets FatalError end a forked child and checks what it leaves behind: exit code 255, the order in
 * which the hooks ran, and the last line of the log. The child's memory is lost with it, so its
 * hooks append to files that the parent reads after the exit. Where only the message matters,
 * CatchFatalError and EXPECT_FATAL take it in the test's own process, and the test goes on.
 */
#include "Application/FatalError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Core/Log.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

namespace {

// A file that cannot be opened reads as an empty string, so a hook that never wrote shows up as a
// failed comparison.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the line is in the file before the
// child exits.
void AppendLine(const std::filesystem::path& path, const std::string& line) {
    std::ofstream(path, std::ios::app) << line << "\n";
}

// Trailing newlines are skipped first: in "a\nb\n" end is 2 and start is 1, which gives "b". Text
// that is empty or all newlines gives "".
std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The death tests fork, so the child writes into the parent's folder.
class FatalErrorTest : public ::testing::Test {
protected:
    TempDir m_Dir;
};

TEST_F(FatalErrorTest, LogsShutsDownShowsAndExitsWith255InThatOrder) {
    const auto log = m_Dir.Path() / "log.txt";
    const auto steps = m_Dir.Path() / "steps.txt";
    EXPECT_EXIT(
        {
            g_Log.Open(log.string());
            g_Log.Write("before");
            SetFatalErrorLeaveFullScreen([&] { AppendLine(steps, "leave full screen"); });
            SetFatalErrorShutdown([&] { AppendLine(steps, "shutdown"); });
            SetFatalErrorPresenter([&](const std::string& message) { AppendLine(steps, "show " + message); });
            FatalError("Unable to find asset \"%s\" of type <%s>", "Hawk", "class CShip");
        },
        ::testing::ExitedWithCode(255), "");
    // Comparing the whole file also shows that each hook ran just once.
    EXPECT_EQ(ReadFile(steps), "leave full screen\nshutdown\nshow Unable to find asset \"Hawk\" of type <class CShip>\n");
    const std::string lastLine = LastLine(ReadFile(log));
    EXPECT_TRUE(lastLine.ends_with("] Unable to find asset \"Hawk\" of type <class CShip>")) << lastLine;
    EXPECT_EQ(lastLine[0], '[') << "the usual time stamp";
}

TEST_F(FatalErrorTest, TheMessageStaysTheLastLogLineWhenTheShutdownLogs) {
    const auto log = m_Dir.Path() / "log.txt";
    EXPECT_EXIT(
        {
            g_Log.Open(log.string());
            SetFatalErrorShutdown([] { g_Log.Write("Reset and restore complete"); });
            FatalError("Failed to load %s", "Scripts\\Ships.txt");
        },
        ::testing::ExitedWithCode(255), "");
    const std::string text = ReadFile(log);
    EXPECT_TRUE(LastLine(text).ends_with("] Failed to load Scripts\\Ships.txt")) << text;
    // Without this line the test would also pass if the shutdown had logged nothing.
    EXPECT_NE(text.find("Reset and restore complete"), std::string::npos);
}

TEST_F(FatalErrorTest, WithoutAPresenterTheMessageGoesToStandardError) {
    // The anchors hold standard error to the message and one newline, with nothing around them.
    EXPECT_EXIT(FatalError("Failed to initialize timer"), ::testing::ExitedWithCode(255),
                "^Failed to initialize timer\n$");
}

TEST_F(FatalErrorTest, AFatalErrorDuringTheShutdownDoesNotShutDownAgain) {
    const auto steps = m_Dir.Path() / "steps.txt";
    EXPECT_EXIT(
        {
            SetFatalErrorShutdown([&] {
                AppendLine(steps, "shutdown");
                // This inner call does not return, so "first" is never shown.
                FatalError("second %d", 2);
            });
            SetFatalErrorPresenter([&](const std::string& message) { AppendLine(steps, "show " + message); });
            FatalError("first");
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_EQ(ReadFile(steps), "shutdown\nshow second 2\n");
}

TEST_F(FatalErrorTest, LongMessagesAreCutToTheBuffer) {
    const std::string longName(2000, 'x');
    const std::string message = CatchFatalError([&] { FatalError("No assets of type <%s> are currently stored", longName.c_str()); });
    EXPECT_EQ(message.size(), 511u);
    // The prefix takes 19 characters, so 492 of the 2000 x's fit and the text after the name is
    // lost.
    EXPECT_EQ(message, ("No assets of type <" + longName).substr(0, 511));
}

TEST_F(FatalErrorTest, TheHookReceivesTheExactMessageAndNothingElseRuns) {
    bool shutDown = false;
    SetFatalErrorShutdown([&] { shutDown = true; });
    EXPECT_FATAL(FatalError("Buffer Overrun <%s>", "Ship"), "Buffer Overrun <Ship>");
    // A percent sign in an argument is plain text and must not be formatted again.
    EXPECT_FATAL(FatalError("%s", "100% sure"), "100% sure");
    EXPECT_EQ(CatchFatalError([] {}), kNoFatalError);
    EXPECT_FALSE(shutDown);
    // The hook outlives the test and refers to its local shutDown, so it is cleared before that
    // goes out of scope.
    SetFatalErrorShutdown(nullptr);
}

TEST_F(FatalErrorTest, AHandlerThatReturnsStillEndsTheProcess) {
    EXPECT_EXIT(
        {
            SetFatalErrorHandler([](const std::string&) {});
            FatalError("still fatal");
        },
        ::testing::ExitedWithCode(255), "still fatal");
}

}  // namespace
