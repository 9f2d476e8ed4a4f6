/*
 * Checks lookups from name to number and back on small constant tables, then pins the entries of
 * the shared asset type table and a set of shared constants. The two directions report a miss
 * differently: by name the answer is 0, by value it is a null pointer. The tests share no changing
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "Definitions/AssetTypes.h"
#include "Definitions/NameValue.h"

namespace {

// A small table with a repeated name and a zero row away from the front, so
// the first-row rule and the no-match answer can be told apart.
constexpr std::array<NameValueEntry<uint8_t>, 5> kRows{{
    {"ALPHA", 7},
    {"Beta", 9},
    {"ALPHA", 11},
    {"ZERO", 0},
    {"LAST", 255},
}};

// A miss answers 0, which is also what the row "ZERO" holds, so a caller cannot tell the two apart
// from the result alone.
TEST(LookupNameValue, MatchesExactlyAndTakesTheFirstRow) {
    struct Case {
        const char* name;
        uint8_t expected;
    };
    const Case cases[] = {
        {"ALPHA", 7},  // first of the two ALPHA rows
        {"Beta", 9},   {"LAST", 255}, {"ZERO", 0},
        {"alpha", 0},  // letter case matters
        {"BETA", 0},   {"ALPH", 0},   // a prefix is no match
        {"ALPHA ", 0},                // nor a longer text
        {"", 0},       {"Missing", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupNameValue(c.name, kRows), c.expected) << c.name;
    }
}

TEST(LookupNameValue, TakesStringsWithTheirOwnLength) {
    // The explicit length of 6 keeps the embedded NUL and the "x". The lookup must compare all six
    // characters; stopping at the NUL would match "Beta" and give 9.
    const std::string withNul("Beta\0x", 6);
    EXPECT_EQ(LookupNameValue(withNul, kRows), 0);
    EXPECT_EQ(LookupNameValue(std::string("Beta"), kRows), 9);
}

TEST(LookupNameValue, KeepsTheTableWidth) {
    constexpr std::array<NameValueEntry<int32_t>, 2> wide{{{"NEG", -5}, {"BIG", 0x7FFFFFFF}}};
    constexpr std::array<NameValueEntry<uint16_t>, 1> word{{{"W", 0xFFFF}}};
    // The lookup has to stay usable in a constant expression, and the negative value must survive
    // in the table's own signed type.
    static_assert(LookupNameValue("NEG", wide) == -5);
    EXPECT_EQ(LookupNameValue("BIG", wide), 0x7FFFFFFF);
    EXPECT_EQ(LookupNameValue("W", word), 0xFFFF);
}

TEST(LookupNameByValue, GivesTheFirstRowOrNothing) {
    EXPECT_STREQ(LookupNameByValue<uint8_t>(7, kRows), "ALPHA");
    // Going back and forth is not symmetric: 11 gives "ALPHA", but "ALPHA" gives 7.
    EXPECT_STREQ(LookupNameByValue<uint8_t>(11, kRows), "ALPHA");
    EXPECT_STREQ(LookupNameByValue<uint8_t>(0, kRows), "ZERO");
    EXPECT_EQ(LookupNameByValue<uint8_t>(8, kRows), nullptr);
}

TEST(AssetTypes, RowsAndEndMarker) {
    ASSERT_EQ(ASSET_TYPES.size(), 4u);
    EXPECT_STREQ(ASSET_TYPES[0].name, "Game");
    EXPECT_EQ(ASSET_TYPES[0].value, 4);
    EXPECT_STREQ(ASSET_TYPES[1].name, "Level");
    EXPECT_EQ(ASSET_TYPES[1].value, 1);
    EXPECT_STREQ(ASSET_TYPES[2].name, "Menu");
    EXPECT_EQ(ASSET_TYPES[2].value, 2);
    EXPECT_STREQ(ASSET_TYPES[3].name, "NULL");
    EXPECT_EQ(ASSET_TYPES[3].value, 0);
    // The lower-case name misses, and the 0 it gets equals the value of the closing "NULL" row.
    EXPECT_EQ(LookupNameValue("level", ASSET_TYPES), 0);
}

TEST(SharedConstants, ScaleAndTexts) {
    EXPECT_EQ(SCRIPT_UNIT_SCALE, 0.083333336f);
    EXPECT_EQ(12.0f * SCRIPT_UNIT_SCALE, 1.0f);
    EXPECT_STREQ(KEYWORD_DISPLAY_OBJECT_2D, "DisplayObject2D");
    EXPECT_STREQ(KEYWORD_DISPLAY_OBJECT_3D, "Display_Object3D");
    EXPECT_STREQ(EXTRAS_LIST_SCRIPT, "Scripts\\Extras.txt");
    EXPECT_STREQ(SPECIALS_LIST_SCRIPT, "Scripts\\Specials.txt");
    EXPECT_STREQ(DEFAULT_SERVER_ADDRESS, "0.0.0.0");
    EXPECT_STREQ(DEFAULT_AI_TEMPLATE_NAME, "default");
    ASSERT_EQ(MUSIC_FILE_EXTENSIONS.size(), 2u);
    EXPECT_STREQ(MUSIC_FILE_EXTENSIONS[0], "mp3");
    EXPECT_STREQ(MUSIC_FILE_EXTENSIONS[1], "wma");
}

}  // namespace
