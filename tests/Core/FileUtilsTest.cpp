/*
 * Checks that the file helpers find game paths whatever their case or slashes, and that a read
 * delivers a file's bytes unchanged or fails without touching the caller's string.
 */
#include "Core/FileUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "Support/TempDir.h"

namespace {

TEST(FileUtilsTest, FileExistsOnlyForReadableFiles) {
    TempDir dir;
    dir.Write("Scripts/Particles/Spark.txt", "x");
    ScopedWorkingDir cwd(dir.Path());
    EXPECT_TRUE(FileExists("Scripts\\Particles\\Spark.txt"));
    EXPECT_TRUE(FileExists("scripts/particles/SPARK.TXT"));
    // A folder exists on disk but does not count as a file.
    EXPECT_FALSE(FileExists("Scripts\\Particles"));
    EXPECT_FALSE(FileExists("Scripts\\Particles\\Missing.txt"));
    EXPECT_FALSE(FileExists(""));
}

TEST(FileUtilsTest, ReadFileToStringKeepsEveryByte) {
    TempDir dir;
    // The 15 counts the zero byte, which would otherwise end the text.
    const std::string bytes = std::string("line\r\nnext\0zero", 15) + std::string(5000, 'z');
    dir.Write("effect.txt", bytes);
    ScopedWorkingDir cwd(dir.Path());
    std::string text = "old";
    ASSERT_TRUE(ReadFileToString("Effect.txt", text));
    EXPECT_EQ(text, bytes);

    dir.Write("empty.txt", "");
    ASSERT_TRUE(ReadFileToString("empty.txt", text));
    EXPECT_EQ(text, "");

    text = "untouched";
    EXPECT_FALSE(ReadFileToString("missing.txt", text));
    EXPECT_EQ(text, "untouched");
}

}  // namespace
