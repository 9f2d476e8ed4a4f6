/*
 * Checks three text helpers against known inputs: replacing a pattern in place, comparing text
 * with only ASCII letters folded, and decoding UTF-8 to wide characters. Bytes that are not
 * well-formed UTF-8 must come through one for one, so no input is dropped.
 */
#include "Core/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringUtilsTest, ReplaceAll) {
    struct Case {
        std::string text, pattern, replacement, expected;
    };
    const Case cases[] = {
        {"Graphics/Ships/Hawk.bmp", "/", "\\", "Graphics\\Ships\\Hawk.bmp"},
        {"a%NAME%b%NAME%", "%NAME%", "Vex", "aVexbVex"},
        {"aa", "a", "aa", "aaaa"},  // each search continues after the insert
        {"abc", "", "x", "abc"},    // an empty pattern does nothing
        {"", "a", "b", ""},
        {"xxxx", "xx", "", ""},
    };
    for (const Case& c : cases) {
        // ReplaceAll edits its argument, so a copy keeps c.text whole for the failure message.
        std::string text = c.text;
        ReplaceAll(text, c.pattern, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.pattern;
    }
}

TEST(StringUtilsTest, EqualsNoCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsNoCase("Asset_Type", "ASSET_TYPE"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    EXPECT_FALSE(EqualsNoCase("Name", "Names"));
    EXPECT_FALSE(EqualsNoCase("[", "{"));  // '[' is 'Z' + 1, never a letter
    // The two bytes differ by 0x20, just as 'A' and 'a' do, but lie outside ASCII and must stay
    // unequal.
    EXPECT_FALSE(EqualsNoCase("\xC9", "\xE9"));
}

TEST(StringUtilsTest, ToWideStringDecodesUtf8AndKeepsStrayBytes) {
    EXPECT_EQ(ToWideString("Song 1.mp3"), L"Song 1.mp3");
    EXPECT_EQ(ToWideString("Caf\xC3\xA9"), L"Caf\u00E9");
    EXPECT_EQ(ToWideString("\xE2\x82\xAC"), L"\u20AC");
    EXPECT_EQ(ToWideString("\xF0\x9F\x8E\xB5"), std::wstring(1, static_cast<wchar_t>(0x1F3B5)));
    // Latin-1 bytes, a cut sequence and an over-long form each stand for themselves.
    EXPECT_EQ(ToWideString("Caf\xE9"), L"Caf\u00E9");
    EXPECT_EQ(ToWideString("\xE2\x82"), std::wstring(L"\u00E2\u0082"));
    // Decoded loosely, C0 AF would give 0x2F, a slash.
    EXPECT_EQ(ToWideString("\xC0\xAF"), std::wstring(L"\u00C0\u00AF"));
}

}  // namespace
