/*
 * Checks the script language from text to values: the tokenizer splits text, upper-cases words and
 * has a classifier name each token's kind, then the value readers take numbers, ranges, vectors,
 * matrices and times from the tokens. The readers share one iterator and each moves it past what
 * it read, so the calls must follow the order of the script text. Particle and effect scripts have
 * separate classifiers that can disagree on a word: Size gets a different kind from each. The last
 * tests cover drawing from a range, stripping quotes and saturating a float to an int.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Random.h"
#include "Effects/ScriptLanguage.h"

namespace {

// One row of the table. The lists tokens and kinds run in parallel, so both need an entry for each
// expected token.
struct TokenCase {
    const char* text;
    std::vector<std::string> tokens;
    std::vector<ScriptTokenKind> kinds;
};

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, SplitsAndClassifiesParticleWords) {
    const TokenCase& c = GetParam();
    const ScriptTokens tokens = ScriptTokenizer::Tokenize(c.text, ClassifyParticleToken);
    // Stops the test on a mismatch, since the loop indexes both expected lists by the number of
    // tokens found.
    ASSERT_EQ(tokens.size(), c.tokens.size()) << c.text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].m_strText, c.tokens[i]) << c.text;
        EXPECT_EQ(tokens[i].m_Kind, c.kinds[i]) << c.text << " token " << i;
    }
}

// Words are expected in upper case, while strings keep their case and their quotes. Some keywords
// match inside a longer word, others only whole: MyTexture is a texture and Size=1 a size, but hat
// is not AT and SO2 is not SO.
INSTANTIATE_TEST_SUITE_P(
    Table, TokenizerTest,
    ::testing::Values(
        // A comment right after a number ends the number.
        TokenCase{"1//x\n2", {"1", "2"}, {TOKEN_NUMBER, TOKEN_NUMBER}},
        // An equals sign inside a word is part of the word.
        TokenCase{"Size=1", {"SIZE=1"}, {TOKEN_PARTICLE_SIZE}},
        TokenCase{"Size = 1", {"SIZE", "=", "1"}, {TOKEN_PARTICLE_SIZE, TOKEN_EQUALS, TOKEN_NUMBER}},
        // Numbers start with a digit or a minus sign.
        TokenCase{".5 5abc -", {".5", "5abc", "-"}, {TOKEN_UNKNOWN, TOKEN_NUMBER, TOKEN_NUMBER}},
        TokenCase{"MyTexture", {"MYTEXTURE"}, {TOKEN_TEXTURE}},
        TokenCase{"so at SO2 hat", {"SO", "AT", "SO2", "HAT"}, {TOKEN_SO, TOKEN_AT, TOKEN_UNKNOWN, TOKEN_UNKNOWN}},
        TokenCase{"Random(1,2)",
                  {"RANDOM", "(", "1", ",", "2", ")"},
                  {TOKEN_RANDOM, TOKEN_OPEN_PAREN, TOKEN_NUMBER, TOKEN_COMMA, TOKEN_NUMBER, TOKEN_CLOSE_PAREN}},
        // Strings keep everything to the next quote; an open one runs on.
        TokenCase{"\"a // b\"x \"open", {"\"a // b\"", "X", "\"open"}, {TOKEN_STRING, TOKEN_UNKNOWN, TOKEN_STRING}},
        TokenCase{"a/b{}", {"A", "/", "B", "{", "}"},
                  {TOKEN_UNKNOWN, TOKEN_UNKNOWN, TOKEN_UNKNOWN, TOKEN_OPEN_BRACE, TOKEN_CLOSE_BRACE}},
        TokenCase{"MatrixOrientation Mat Matrix", {"MATRIXORIENTATION", "MAT", "MATRIX"},
                  {TOKEN_MATRIX_ORIENTATION, TOKEN_UNKNOWN, TOKEN_MATRIX}},
        // Bytes above 127 are word characters of no keyword.
        TokenCase{"\xC3\xA9t\xC3\xA9", {"\xC3\xA9T\xC3\xA9"}, {TOKEN_UNKNOWN}},
        TokenCase{"", {}, {}}));

// Several keywords contain a shorter one, so the longer has to win: MeshNum must not end as Mesh,
// nor NoWrite as Write.
TEST(EffectClassifier, LongerKeywordsWin) {
    struct Case {
        std::string word;
        ScriptTokenKind kind;
    };
    const Case cases[] = {{"MeshNum", TOKEN_MESH_NUM},   {"Mesh", TOKEN_MESH},         {"NoWrite", TOKEN_NOWRITE},
                          {"Write", TOKEN_WRITE},        {"StartSVel", TOKEN_STARTS_VEL}, {"Start", TOKEN_START},
                          {"Size", TOKEN_EFFECT_SIZE},   {"MatrixType", TOKEN_MATRIX_TYPE},
                          {"EffectSystem", TOKEN_EFFECT_SYSTEM}, {"Effect", TOKEN_EFFECT},
                          {"TextureSet", TOKEN_TEXTURE_SET}, {"EventTimer", TOKEN_EFFECT_EVENT_TIMER},
                          {"Texture", TOKEN_UNKNOWN},    {"Loops", TOKEN_NUMERIC_PROPERTY}};
    for (const Case& c : cases) {
        std::string word = c.word;
        EXPECT_EQ(ClassifyEffectToken(word), c.kind) << c.word;
    }
}

// Iterators taken from the result point into it, so a caller keeps it in a variable while reading.
ScriptTokens Tokens(const char* text) { return ScriptTokenizer::Tokenize(text, ClassifyParticleToken); }

TEST(ValueReaders, ReadRangesVectorsColoursAndMatrices) {
    ScriptTokens tokens = Tokens("Random(2, 1) XYZ(1, Random(2,3), -4) RGBA(1,0,0,0.5) 5abc");
    TokenIter cur = tokens.begin();
    const FloatRange range = ReadRandomRange(cur, tokens.end());
    EXPECT_EQ(range.min, 2.0f);  // written order, no swap
    EXPECT_EQ(range.max, 1.0f);
    // A plain number inside XYZ sets both ends of its range: x is 1 to 1 and z is -4 to -4, while
    // y runs from 2 to 3.
    const Vec3Range v = ReadXYZ(cur, tokens.end());
    EXPECT_EQ(v.min, (plat::Vec3{1, 2, -4}));
    EXPECT_EQ(v.max, (plat::Vec3{1, 3, -4}));
    const ColorRange c = ReadRGBA(cur, tokens.end());
    EXPECT_EQ(c.max.a, 0.5f);
    // The token counts as a number because it starts with a digit; its value is the leading 5, and
    // the letters are passed over with it.
    EXPECT_EQ(ReadNumber(cur, tokens.end()), 5.0f);
    EXPECT_TRUE(cur == tokens.end());

    tokens = Tokens("Matrix(1,2,3,4, 5,6,7,8, 9,10,11,12, 13,14,15,16)");
    // Assigning new tokens invalidates the old iterator, so reading starts again from the new
    // list.
    cur = tokens.begin();
    // Values fill the matrix row by row: the second lands in row 0, column 1 and the thirteenth in
    // row 3, column 0.
    const plat::Matrix m = ReadMatrix(cur, tokens.end());
    EXPECT_EQ(m.m[0][1], 2.0f);
    EXPECT_EQ(m.m[3][0], 13.0f);
}

TEST(ValueReaders, NonFiniteNumbersAreNoNumbers) {
    // The text starts with a digit, so it is a number to the tokenizer, but its value overflows to
    // infinity. The reader has to refuse it before it can spread through later arithmetic.
    const ScriptTokens tokens = Tokens("1e999");
    TokenIter cur = tokens.begin();
    try {
        ReadNumber(cur, tokens.end());
        FAIL() << "read a non-finite number";
    } catch (const ScriptError& error) {
        EXPECT_STREQ(error.what(), "Expecting a number value.");
    }
}

// The last two arguments are the times that initial and final stand for, here 0 and 7. The
// optional "fade so" comes first and sets bFade; initial and final each give a single time instead
// of a written range.
TEST(ValueReaders, TimeSpecifiers) {
    ScriptTokens tokens = Tokens("fade so at Random(1, 2) initial fade so final");
    TokenIter cur = tokens.begin();
    TimeSpec spec = ReadTimeSpec(cur, tokens.end(), 0.0f, 7.0f);
    EXPECT_TRUE(spec.bFade);
    EXPECT_EQ(spec.range.min, 1.0f);
    EXPECT_EQ(spec.range.max, 2.0f);
    spec = ReadTimeSpec(cur, tokens.end(), 0.0f, 7.0f);
    EXPECT_FALSE(spec.bFade);
    EXPECT_EQ(spec.range.max, 0.0f);
    spec = ReadTimeSpec(cur, tokens.end(), 0.0f, 7.0f);
    EXPECT_TRUE(spec.bFade);
    EXPECT_EQ(spec.range.min, 7.0f);
}

// These ranges return min and take no number from the table, so they do not shift the numbers that
// later draws get.
TEST(RangeDraw, AnEmptyOrReversedRangeLeavesTheTableAlone) {
    g_RandomTable.Fill(99);
    const int32_t s32Before = g_RandomTable.m_s32Cursor;
    EXPECT_EQ(DrawRange(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(DrawRange(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(g_RandomTable.m_s32Cursor, s32Before);

    // The cursor moves before the value is read, so the next draw uses the entry after the old
    // cursor.
    const int32_t s32Next = g_RandomTable.m_Values[static_cast<size_t>(s32Before + 1)];
    EXPECT_FLOAT_EQ(DrawRange(0.0f, 10.0f), 10.0f * static_cast<float>(s32Next) * 3.0518509e-05f);
    EXPECT_EQ(g_RandomTable.m_s32Cursor, s32Before + 1);
}

TEST(StripQuotes, RemovesEveryQuote) { EXPECT_EQ(StripQuotes("\"a\"b\""), "ab"); }

// The fraction is cut toward zero, so -3.9 gives -3. Values out of range end at the nearest limit,
// where a plain cast would be undefined in C++.
TEST(SaturatingInt, HoldsTheInt32Range) {
    EXPECT_EQ(SaturatingInt(3.9f), 3);
    EXPECT_EQ(SaturatingInt(-3.9f), -3);
    EXPECT_EQ(SaturatingInt(1e20f), INT32_MAX);
    EXPECT_EQ(SaturatingInt(-1e20f), INT32_MIN);
}

}  // namespace
