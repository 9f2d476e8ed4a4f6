/*
 * Feeds short scripts to CDataBuffer and checks the tokens it cuts and the numbers, floats,
 * booleans, symbols and strings it makes of them. The fixture writes the bytes to a file in a
 * temporary directory and opens a reader on it, and a test then pulls tokens in order. Getters
 * work on a current token that they share with Advance, StepBack and the keyword tests, so a check
 * depends on how far the calls before it moved the reader. The later tests cover the two ends of
 * the token list, copies, and opening again after a release.
 */
#include "Core/DataBuffer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

namespace {

// Line ends are not listed here, yet the cases below show LF and CR LF ending tokens too, so the
// reader splits on them whatever separators it is given.
constexpr const char* kAssetSeparators = ":,\t ";

class DataBufferTest : public ::testing::Test {
protected:
    // Opens a reader on a file holding the bytes.
    bool Open(CDataBuffer& buffer, const std::string& bytes, const std::string& separators = kAssetSeparators,
              const std::string& singles = "") {
        // The name is fixed, so a second call in the same test replaces the bytes written by the
        // first.
        const std::string path = (m_Dir.Path() / "script.txt").string();
        m_Dir.Write("script.txt", bytes);
        // The single characters are registered before the open, so they are in force whenever the
        // reader splits the text.
        buffer.AddSingleCharTokens(singles);
        return buffer.Open(path, separators);
    }

    // Collects the tokens by looking with GetToken, which stays put, and taking with GetString,
    // which copies the token and moves on. Without that move the loop would not end.
    std::vector<std::string> Tokens(const std::string& bytes, const std::string& separators = kAssetSeparators,
                                    const std::string& singles = "") {
        CDataBuffer buffer;
        // A gtest ASSERT returns without a value, so a helper that returns a list has to use
        // EXPECT.
        EXPECT_TRUE(Open(buffer, bytes, separators, singles));
        std::vector<std::string> tokens;
        // There are no empty tokens, so an empty one means the end.
        while (*buffer.GetToken() != '\0') tokens.push_back(buffer.GetString());
        return tokens;
    }

    TempDir m_Dir;
};

using TokenList = std::vector<std::string>;

TEST_F(DataBufferTest, TokenisesByTheScriptGrammar) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string separators;
        std::string singles;
        TokenList expected;
    };
    // Quotes drop out of the token and only suspend the separators, so ab"c d"ef becomes the one
    // token "abc def". They do not protect a semicolon: "a;b" stops at a and the rest of the line
    // is skipped. A line feed cuts a quoted token but leaves the quote open, which is why "closed
    // x" keeps its space. The zero byte row passes the length 5, since a string made from the bare
    // literal would stop after ab.
    const std::vector<Case> cases = {
        {"separators and blank lines", "Name: Red Moon\n\n\t,Next", kAssetSeparators, "", {"Name", "Red", "Moon", "Next"}},
        {"quoted separators", "Name: \"Red Moon\"", kAssetSeparators, "", {"Name", "Red Moon"}},
        {"comment ends a token", "Speed;fast ship\nMass", kAssetSeparators, "", {"Speed", "Mass"}},
        {"comment inside quotes", "\"a;b\"\nc", kAssetSeparators, "", {"a", "c"}},
        {"empty quotes give nothing", "Name \"\"\nNext", kAssetSeparators, "", {"Name", "Next"}},
        {"quotes inside a word", "ab\"c d\"ef", kAssetSeparators, "", {"abc def"}},
        {"line feed ends a quoted token", "\"open\nclosed x\"", kAssetSeparators, "", {"open", "closed x"}},
        {"backquote n is a line feed", "one`ntwo three", kAssetSeparators, "", {"one\ntwo", "three"}},
        {"backquote N too", "one`Ntwo", kAssetSeparators, "", {"one\ntwo"}},
        {"other backquotes stay", "a`b `", kAssetSeparators, "", {"a`b", "`"}},
        {"single-character tokens", "Menu{ a b }", " ,\t:", "{}", {"Menu", "{", "a", "b", "}"}},
        {"quoted single characters", "\"{x}\"", " ,\t:", "{}", {"{x}"}},
        {"separator wins over single", "a:b", ":", ":", {"a", "b"}},
        {"CR LF lines", "Name: A\r\nType: B\r\n", kAssetSeparators, "", {"Name", "A", "Type", "B"}},
        {"zero byte separates", std::string("ab\0cd", 5), kAssetSeparators, "", {"ab", "cd"}},
        {"comment at the end without line feed", "x ; tail", kAssetSeparators, "", {"x"}},
        {"only separators", " \t,:\n\n", kAssetSeparators, "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.bytes, c.separators, c.singles), c.expected) << c.what;
    }
}

// The prefix picks the base: 0x for hexadecimal, b or B for binary, a leading 0 for octal,
// otherwise decimal. Reading stops at the first character that is no digit of that base, and a
// token without a usable digit gives 0.
TEST_F(DataBufferTest, ReadsUnsignedNumbersAsThe32BitLibraryDid) {
    struct Case {
        const char* token;
        uint32_t value;
    };
    // 017 is 8 + 7 = 15, while 09 stops at the 9, which is not octal, and leaves 0. A minus sign
    // wraps, so -2 becomes 4294967296 - 2 = 4294967294. Values too large for 32 bits clamp to
    // 4294967295 instead of wrapping, which is why 4294967296 does not give 0.
    const std::vector<Case> cases = {
        {"0x1F", 31},          {"b101", 5},           {"B11", 3},           {"017", 15},
        {"12abc", 12},         {"-1", 4294967295u},  {"-2", 4294967294u}, {"4294967295", 4294967295u},
        {"4294967296", 4294967295u}, {"99999999999999999999999", 4294967295u}, {"0xFFFFFFFFF", 4294967295u},
        {"abc", 0},            {"0x", 0},             {"0", 0},             {"b", 0},
        {"+7", 7},             {"09", 0},             {"b1111111111111111111111111111111111", 4294967295u},
    };
    for (const Case& c : cases) {
        CDataBuffer buffer;
        ASSERT_TRUE(Open(buffer, c.token));
        EXPECT_EQ(buffer.GetInt(), c.value) << c.token;
        // The getter moves on even when the token held no number, as with abc, so a bad value
        // cannot stall a reading loop.
        EXPECT_TRUE(buffer.IsEnd()) << c.token;
    }
}

// 65537 is 0x10001, whose low 16 bits are 1, and 0x1FF keeps 0xFF in its low byte. The -1 is all
// ones in 32 bits and so gives 0xFFFF, and b100000001 is 257, which leaves 1.
TEST_F(DataBufferTest, NarrowGettersKeepTheLowBits) {
    CDataBuffer buffer;
    ASSERT_TRUE(Open(buffer, "65537 0x1FF -1 b100000001"));
    EXPECT_EQ(buffer.GetWord(), 1);
    EXPECT_EQ(buffer.GetByte(), 0xFF);
    EXPECT_EQ(buffer.GetWord(), 0xFFFF);
    EXPECT_EQ(buffer.GetByte(), 1);
}

// Unlike the unsigned getter, this one clamps at both ends of the signed range.
TEST_F(DataBufferTest, ReadsSignedNumbers) {
    CDataBuffer buffer;
    ASSERT_TRUE(Open(buffer, "-1 +5 12abc x 99999999999 -99999999999 -2147483648 2147483647"));
    // The lowest value is written as a subtraction because 2147483648 does not fit an int, and a
    // literal of a wider type would leave the braced list without one common type.
    for (int32_t expected : {-1, 5, 12, 0, 2147483647, -2147483647 - 1, -2147483647 - 1, 2147483647}) {
        EXPECT_EQ(buffer.GetSignedInt(), expected);
    }
    EXPECT_TRUE(buffer.IsEnd());
}

TEST_F(DataBufferTest, ReadsDecimalFloatsOnly) {
    struct Case {
        const char* token;
        float value;
    };
    // The longest decimal prefix counts: 2e and 2e+ lack exponent digits and stay 2, and 1.5f
    // drops its letter. Hexadecimal forms stop at the x and give 0, and nan and inf are treated
    // like any other word.
    const Case cases[] = {
        {"1.5", 1.5f},    {"-2.5e2", -250.0f}, {".25", 0.25f}, {"+3.", 3.0f},  {"1.5f", 1.5f},
        {"2e", 2.0f},     {"2e+", 2.0f},       {"1E-2", 0.01f}, {"junk", 0.0f}, {".", 0.0f},
        {"-", 0.0f},      {"nan", 0.0f},       {"inf", 0.0f},   {"-infinity", 0.0f},
        {"0x10", 0.0f},   {"0x1p3", 0.0f},     {"007.5", 7.5f},
    };
    for (const Case& c : cases) {
        CDataBuffer buffer;
        ASSERT_TRUE(Open(buffer, c.token));
        EXPECT_FLOAT_EQ(buffer.GetFloat(), c.value) << c.token;
    }
    CDataBuffer buffer;
    // The comma is a separator in asset scripts, so "3,5" is two tokens.
    ASSERT_TRUE(Open(buffer, "3,5"));
    EXPECT_FLOAT_EQ(buffer.GetFloat(), 3.0f);
    EXPECT_FLOAT_EQ(buffer.GetFloat(), 5.0f);
}

TEST_F(DataBufferTest, FloatsIgnoreTheLocale) {
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        // setlocale returns null for a locale that is not installed, so the first name that works
        // is kept and the test is skipped if none does.
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
    CDataBuffer buffer;
    const bool opened = Open(buffer, "1.75");
    const float value = buffer.GetFloat();
    // The numeric locale belongs to the whole process, so it is put back before the assertions. A
    // failing ASSERT returns at once and would otherwise leave the decimal comma on for later
    // tests.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(opened);
    EXPECT_FLOAT_EQ(value, 1.75f);
}

TEST_F(DataBufferTest, BooleansAndTheirFatalMessage) {
    CDataBuffer buffer;
    ASSERT_TRUE(Open(buffer, "TRUE true 1 10 False 0 FALSE maybe"));
    for (bool expected : {true, true, true, true, false, false, false}) {
        EXPECT_EQ(buffer.GetBool(), expected) << buffer.GetToken();
        EXPECT_EQ(buffer.GetBool(), expected) << "GetBool must not move";
        buffer.Advance();
    }
    // The fatal error leaves the reader on the token it could not interpret, although a successful
    // ReadBool moves past its token.
    EXPECT_FATAL(buffer.ReadBool(), "CDataBuffer::GetBool, could not interpret script file: <maybe>");
    EXPECT_STREQ(buffer.GetToken(), "maybe");
}

TEST_F(DataBufferTest, ReadBoolMovesOn) {
    CDataBuffer buffer;
    ASSERT_TRUE(Open(buffer, "true next"));
    EXPECT_TRUE(buffer.ReadBool());
    EXPECT_STREQ(buffer.GetToken(), "next");
}

// Both tests step over the word when it matches and stay put when it does not; they differ only in
// the sense of the result. "Nam" and "Names" show that the whole token has to match, not a prefix
// in either direction.
TEST_F(DataBufferTest, KeywordTestsIgnoreCaseAndMoveOnlyOnMatch) {
    CDataBuffer buffer;
    ASSERT_TRUE(Open(buffer, "Name value"));
    EXPECT_FALSE(buffer.IsKeyword("Nam"));
    EXPECT_TRUE(buffer.NotKeyword("Names"));
    EXPECT_STREQ(buffer.GetToken(), "Name");
    EXPECT_TRUE(buffer.IsKeyword("NAME"));
    EXPECT_STREQ(buffer.GetToken(), "value");
    EXPECT_FALSE(buffer.NotKeyword("Value"));
    EXPECT_TRUE(buffer.IsEnd());
}

TEST_F(DataBufferTest, EmptyFileIsSafeToRead) {
    for (const char* bytes : {"", "; only a comment\n", "\r\n\r\n"}) {
        CDataBuffer buffer;
        ASSERT_TRUE(Open(buffer, bytes)) << bytes;
        EXPECT_STREQ(buffer.GetToken(), "");
        // A loop that tests only IsEnd therefore runs its body once on a file without tokens, and
        // sees an empty token there.
        EXPECT_FALSE(buffer.IsEnd()) << "the end is only reached by advancing";
        EXPECT_EQ(buffer.GetInt(), 0u);
        EXPECT_TRUE(buffer.IsEnd());
        EXPECT_FLOAT_EQ(buffer.GetFloat(), 0.0f);
        EXPECT_EQ(buffer.GetString(), "");
        EXPECT_EQ(buffer.GetChar(), '\0');
    }
}

TEST_F(DataBufferTest, ReadingPastTheEndStaysOnAnEmptyToken) {
    CDataBuffer buffer;
    ASSERT_TRUE(Open(buffer, "one two"));
    // Ten moves over two tokens overshoot by far, yet a single step back lands on "two", so the
    // position stops just behind the last token.
    for (int i = 0; i < 10; ++i) buffer.Advance();
    EXPECT_TRUE(buffer.IsEnd());
    EXPECT_STREQ(buffer.GetToken(), "");
    buffer.StepBack();
    EXPECT_STREQ(buffer.GetToken(), "two");
    EXPECT_TRUE(buffer.IsEnd()) << "stepping back keeps the end flag";
}

TEST_F(DataBufferTest, StepBackReturnsToThePreviousTokenAndStopsAtTheFirst) {
    CDataBuffer buffer;
    // The brace splits "second{third" into three tokens, which makes four in all, and three moves
    // reach the last.
    ASSERT_TRUE(Open(buffer, "first second{third", kAssetSeparators, "{"));
    buffer.Advance();
    buffer.Advance();
    buffer.Advance();
    EXPECT_STREQ(buffer.GetToken(), "third");
    buffer.StepBack();
    EXPECT_STREQ(buffer.GetToken(), "{");
    buffer.StepBack();
    buffer.StepBack();
    EXPECT_STREQ(buffer.GetToken(), "first");
    // At the first token a further step back is a fatal error that names the current token.
    EXPECT_FATAL(buffer.StepBack(), "Buffer Overrun <first>");
}

// A token gets the next free number when it first appears, without regard to case: x is 0, y is 1,
// X is 0 again, z is 2 and Y is 1.
TEST_F(DataBufferTest, SymbolsNumberDistinctTokensInOrder) {
    CDataBuffer buffer;
    ASSERT_TRUE(Open(buffer, "x y X z Y"));
    std::vector<int32_t> values;
    while (!buffer.IsEnd()) values.push_back(buffer.GetSymbol());
    EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 0, 2, 1}));
}

TEST_F(DataBufferTest, CopiesReadIndependently) {
    CDataBuffer original;
    ASSERT_TRUE(Open(original, "a b c"));
    original.Advance();
    CDataBuffer copy;
    // The assignment takes over the read position as well, so the copy starts at "b" and not at
    // "a".
    copy = original;
    EXPECT_STREQ(copy.GetToken(), "b");
    copy.Advance();
    copy.Advance();
    EXPECT_TRUE(copy.IsEnd());
    EXPECT_STREQ(original.GetToken(), "b");
    EXPECT_FALSE(original.IsEnd());
    // Releasing the original must not touch the copy's tokens: the copy is at its end here and can
    // still step back to "c".
    original.Release();
    EXPECT_STREQ(copy.GetToken(), "");
    copy.StepBack();
    EXPECT_STREQ(copy.GetToken(), "c");
}

TEST_F(DataBufferTest, OpenFailsWhenOpenOrMissingAndWorksAfterRelease) {
    CDataBuffer buffer;
    EXPECT_FALSE(buffer.Open((m_Dir.Path() / "missing.txt").string(), kAssetSeparators));
    EXPECT_FALSE(buffer.Open("", kAssetSeparators));
    ASSERT_TRUE(Open(buffer, "one"));
    // An open reader refuses another file and keeps its tokens and position; Release has to come
    // first.
    EXPECT_FALSE(buffer.Open((m_Dir.Path() / "script.txt").string(), kAssetSeparators));
    EXPECT_STREQ(buffer.GetToken(), "one");
    EXPECT_TRUE(buffer.Release());
    EXPECT_FALSE(buffer.m_bCreated);
    EXPECT_STREQ(buffer.GetToken(), "");
    ASSERT_TRUE(Open(buffer, "two"));
    EXPECT_STREQ(buffer.GetToken(), "two");
}

TEST_F(DataBufferTest, OpensGamePathsWithoutRegardToCase) {
    m_Dir.Write("Scripts/Levels/Arena.txt", "Level: Arena");
    // The game path below is relative, so it is looked up from the temporary directory.
    ScopedWorkingDir cwd(m_Dir.Path());
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("scripts\\LEVELS\\arena.TXT", kAssetSeparators));
    EXPECT_TRUE(buffer.IsKeyword("Level"));
    EXPECT_EQ(buffer.GetString(), "Arena");
}

}  // namespace
