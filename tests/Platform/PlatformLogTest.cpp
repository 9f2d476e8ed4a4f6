/*
 * Checks that a logged line arrives once and unchanged, and removes the sink before its captured
 * vector is destroyed.
 */
#include "Platform/PlatformLog.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PlatformLog, LinesReachTheInstalledSink) {
    std::vector<std::string> lines;
    plat::SetLogSink([&](const std::string& line) { lines.push_back(line); });
    plat::LogLine("audio device missing");
    plat::SetLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "audio device missing");
}
