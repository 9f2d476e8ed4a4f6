/*
 * Checks that the character tables agree with each other: full names, short names, keywords and
 * portrait slots are all indexed by the character's number. The short names serve as the reference
 * from which the expected keywords and slot names are built. Lookups by keyword are exact in
 * letter case and blanks, and give 0 for a word that has no row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "Definitions/Characters.h"
#include "Definitions/HUDNames.h"

namespace {

std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) {
        // toupper is undefined for negative values, which a plain char can hold, so the character
        // goes through unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

TEST(CharacterTables, NamesByNumber) {
    struct Case {
        int number;
        const char* full;
        const char* shortName;
    };
    const Case cases[] = {
        {0, "Invalid", "Invalid"},        {1, "Beth Morgan", "Beth"},
        {2, "Chief Six Strings", "Chief"}, {4, "Jimmy Jazz", "Jazz"},
        {5, "Laura DeDidivar", "Laura"},  {10, "The Man", "The Man"},
        {13, "Jimmy Dread", "Dread"},     {15, "Cap'n Flint", "Flint"},
        {16, "None", "None"},
    };
    // The sizes are asserted because the checks below index the tables directly, up to 16.
    ASSERT_EQ(CHARACTER_NAMES.size(), 17u);
    ASSERT_EQ(CHARACTER_SHORT_NAMES.size(), 17u);
    for (const Case& c : cases) {
        EXPECT_STREQ(CHARACTER_NAMES[c.number], c.full);
        EXPECT_STREQ(CHARACTER_SHORT_NAMES[c.number], c.shortName);
    }
    EXPECT_STREQ(CHARACTER_NAMES[CHARACTER_NONE], "None");
    EXPECT_STREQ(CHARACTER_NAMES[CHARACTER_INVALID], "Invalid");
}

// Each keyword is the short name written as one word, and names its number;
// each portrait slot is that word in capitals. A row moved or mistyped in
// one table shows up against the others.
TEST(CharacterTables, KeywordsAndPortraitsFollowTheShortNames) {
    ASSERT_EQ(CHARACTER_KEYWORDS.size(), 16u);
    ASSERT_EQ(HUD_PORTRAIT_NAMES.size(), 16u);
    EXPECT_STREQ(HUD_PORTRAIT_NAMES[0], "HUD_PORTRAIT");
    // Row 0 is left out because it breaks the pattern: its slot is plain HUD_PORTRAIT, with no
    // name behind it.
    for (int number = 1; number <= 15; ++number) {
        const std::string word = WithoutBlanks(CHARACTER_SHORT_NAMES[number]);
        EXPECT_STREQ(CHARACTER_KEYWORDS[number].name, word.c_str());
        EXPECT_EQ(CHARACTER_KEYWORDS[number].value, number);
        // Number 10 has the short name "The Man", so its keyword is "TheMan" and its slot
        // "HUD_PORTRAIT_THEMAN".
        EXPECT_EQ(HUD_PORTRAIT_NAMES[number], "HUD_PORTRAIT_" + Upper(word));
    }
    EXPECT_EQ(FindNameIndex("HUD_PORTRAIT_THEMAN", HUD_PORTRAIT_NAMES), 10);
}

TEST(CharacterTables, KeywordLookup) {
    struct Case {
        const char* word;
        int32_t number;
    };
    const Case cases[] = {
        {"NONE", 16}, {"none", 0}, {"TheMan", 10}, {"The Man", 0},
        {"Jazz", 4},  {"jazz", 0}, {"Invalid", 0}, {"Flint", 15},
    };
    // A result of 0 is also the number of the Invalid character, so a misspelt keyword ends up
    // there, whereas NONE has the number 16 of its own.
    for (const Case& c : cases) {
        EXPECT_EQ(LookupNameValue(c.word, CHARACTER_KEYWORDS), c.number) << c.word;
    }
}

}  // namespace
