/*
 * Checks how WordWrap breaks text at blanks and appends the lines to a list. Most tests pass a
 * measuring function with made-up widths, so the expected breaks can be worked out by hand; the
 * last one passes a FontSpec and measures with a real font. In both, a word joins the line only
 * while the sum stays below the maximum.
 */
#include "Core/WordWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Display/FontSpec.h"
#include "Display/FontTestDisplay.h"

namespace {

// Ten pixels a character.
float Width(const std::string& text) { return 10.0f * static_cast<float>(text.size()); }

using Lines = std::vector<std::string>;

TEST(WordWrapTest, CutsAtBlanks) {
    struct Case {
        const char* what;
        std::string text;
        float maxWidth;
        Lines expected;
    };
    // At ten pixels a character "abcd efgh" is 90 wide and wraps at 90, since a line must be
    // narrower than the maximum. "one two" is 70 and fits below 80, but " three" would bring it to
    // 130.
    const std::vector<Case> cases = {
        {"narrower than the maximum", "short text", 200, {"short text"}},
        {"exactly the maximum wraps", "abcd efgh", 90, {"abcd", "efgh"}},
        {"third word to the next line", "one two three", 80, {"one two", "three"}},
        {"a long word stands alone", "a enormousword b", 50, {"a", "enormousword", "b"}},
        {"several lines", "aa bb cc dd ee", 60, {"aa bb", "cc dd", "ee"}},
        {"leading blank keeps the rest", " lead word here", 100, {"lead word", "here"}},
        {"two blanks at a break keep the rest", "abcd  efgh ij", 50, {"abcd", "efgh", "ij"}},
        {"two blanks inside a line stay", "ab  cd xxxxxxx", 80, {"ab  cd", "xxxxxxx"}},
        {"empty text", "", 50, {""}},
    };
    for (const Case& c : cases) {
        Lines lines;
        WordWrap(c.text, Width, c.maxWidth, lines);
        EXPECT_EQ(lines, c.expected) << c.what;
    }
}

TEST(WordWrapTest, AppendsToWhatTheListHolds) {
    Lines lines{"kept"};
    // "one" is 30 and " two" 40, together 70, so the text splits at 40 and both parts go behind
    // the entry already there.
    WordWrap("one two", Width, 40, lines);
    EXPECT_EQ(lines, (Lines{"kept", "one", "two"}));
}

TEST(WordWrapTest, MeasuresLineAndPieceSeparately) {
    // A measure with a fixed cost per call shows that the line and the
    // piece are measured apart and added.
    const auto measure = [](const std::string& text) { return 5.0f + 10.0f * static_cast<float>(text.size()); };
    Lines lines;
    // "ab" 25 + " cd" 35 = 60 does not fit below 58, though "ab cd" is 55.
    WordWrap("ab cd ef", measure, 58, lines);
    // "cd" starts the second line at 25, and " ef" adds 35, again 60 and too wide for 58.
    EXPECT_EQ(lines, (Lines{"ab", "cd", "ef"}));
    lines.clear();
    // Now 60 is below 61 and "cd" joins; the line "ab cd" measures 55, and 35 more for " ef" is
    // too wide.
    WordWrap("ab cd ef", measure, 61, lines);
    EXPECT_EQ(lines, (Lines{"ab cd", "ef"}));
}

}  // namespace

namespace {

class WordWrapFontTest : public FontTestDisplay {
protected:
    void SetUp() override { ASSERT_TRUE(g_TextMaster.Create()); }
};

TEST_F(WordWrapFontTest, MeasuresWithTheTextMastersFontForTheSpec) {
    FontSpec spec;
    spec.m_u32PointSize = 20;
    const CFont2D* font = g_TextMaster.GetFont(spec);
    ASSERT_NE(font, nullptr);
    const float twoWords = static_cast<float>(font->GetTextWidth("one two"));
    ASSERT_GT(twoWords, 0.0f);
    Lines lines;
    // The extra pixel is needed because a line exactly as wide as the maximum wraps.
    WordWrap("one two three", spec, twoWords + 1.0f, lines);
    EXPECT_EQ(lines, (Lines{"one two", "three"}));
    lines.clear();
    // The same width holds a little more in a smaller font.
    spec.m_u32PointSize = 10;
    WordWrap("one two three", spec, twoWords + 1.0f, lines);
    EXPECT_EQ(lines, (Lines{"one two three"}));
}

}  // namespace
