/*
 * Checks the tables behind the control bindings: key names with their scan codes, game actions,
 * and mouse inputs. The expected keys are written as one text, which ParseKeyList turns into rows
 * to compare with KEY_NAMES in order. Actions and mouse inputs each have an id and a display name
 * in two parallel tables, and both must follow the same numbering. Bindings are looked up in both
 * directions, from name to code and from code to name.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Definitions/InputTables.h"

namespace {

// The key list as the binding documentation writes it: name, then the scan
// code in decimal, rows separated by "; ".
constexpr const char* kKeyList =
    R"KEYS("UNSET" 0; "~" 41; "1" 2; "2" 3; "3" 4; "4" 5; "5" 6; "6" 7; "7" 8; "8" 9; )KEYS"
    R"KEYS("9" 10; "0" 11; "-" 12; "=" 13; "TAB" 15; "q" 16; "w" 17; "e" 18; "r" 19; "t" 20; )KEYS"
    R"KEYS("y" 21; "u" 22; "i" 23; "o" 24; "p" 25; "[" 26; "]" 27; "\" 43; "a" 30; "s" 31; )KEYS"
    R"KEYS("d" 32; "f" 33; "g" 34; "h" 35; "j" 36; "k" 37; "l" 38; ";" 39; "'" 40; "ENTER" 28; )KEYS"
    R"KEYS("LSHIFT" 42; "z" 44; "x" 45; "c" 46; "v" 47; "b" 48; "n" 49; "m" 50; "," 51; "." 52; )KEYS"
    R"KEYS("/" 53; "RSHIFT" 54; "LCONTROL" 29; "LALT" 56; "SPACE" 57; "RCONTROL" 157; "RALT" 184; "ESCAPE" 1; "INSERT" 210; "DELETE" 211; )KEYS"
    R"KEYS("HOME" 199; "END" 207; "PGUP" 201; "PGDN" 209; "UP" 200; "DOWN" 208; "LEFT" 203; "RIGHT" 205; "KP_0" 82; "KP_1" 79; )KEYS"
    R"KEYS("KP_2" 80; "KP_3" 81; "KP_4" 75; "KP_5" 76; "KP_6" 77; "KP_7" 71; "KP_8" 72; "KP_9" 73; "KP_DECIMAL" 83; "KP_MINUS" 74; )KEYS"
    R"KEYS("KP_PLUS" 78; "KP_DIVIDE" 181; "KP_MULTIPLY" 55; "KP_ENTER" 156; "F1" 59; "F2" 60; "F3" 61; "F4" 62; "F5" 63; "F6" 64; )KEYS"
    R"KEYS("F7" 65; "F8" 66; "F9" 67; "F10" 68; "F11" 87; "F12" 88; "F13" 100; "F14" 101; "F15" 102)KEYS";

struct KeyRow {
    std::string name;
    int code;
};

// Walks the text row by row: find the quoted name, read the number behind it, then jump to the
// next separator. For "~" 41; it stores the name ~ and the code 41. Text that can't be read as a
// row ends the walk, so a damaged list comes back short and fails the size check in the test.
std::vector<KeyRow> ParseKeyList() {
    std::vector<KeyRow> rows;
    std::string text(kKeyList);
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('"', pos);
        const size_t close = text.find('"', open + 1);
        // Both results need checking: if no opening quote is found, open + 1 wraps round to 0 and
        // the second search starts again from the beginning of the text.
        if (open == std::string::npos || close == std::string::npos) {
            break;
        }
        KeyRow row;
        row.name = text.substr(open + 1, close - open - 1);
        // stoi skips the blank before the number and stops at the semicolon, so the rest of the
        // text can stay attached. It throws if no number follows the name.
        row.code = std::stoi(text.substr(close + 1));
        rows.push_back(row);
        // The search starts at the closing quote, not at the opening one, because the semicolon is
        // itself a key name; in ";" 39; it would otherwise be taken for the end of the row.
        pos = text.find(';', close);
        // The last row has no separator behind it and is already stored.
        if (pos == std::string::npos) {
            break;
        }
    }
    return rows;
}

TEST(KeyNames, EveryRowInOrder) {
    const std::vector<KeyRow> expected = ParseKeyList();
    // A fixed count guards against a parser that stops early; without it, a short list would only
    // be seen as a mismatch with KEY_NAMES.
    ASSERT_EQ(expected.size(), 99u);
    ASSERT_EQ(KEY_NAMES.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The right side is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(KEY_NAMES[i].name, expected[i].name) << "row " << i;
        EXPECT_EQ(KEY_NAMES[i].value, expected[i].code) << "row " << i << " " << expected[i].name;
    }
}

TEST(KeyNames, CodesAreUniqueAndLettersLowerCase) {
    // Two keys with the same code could not be told apart when a binding is written back as a
    // name.
    std::set<int> codes;
    for (const auto& row : KEY_NAMES) {
        // insert reports false in second when the code is already in the set.
        EXPECT_TRUE(codes.insert(row.value).second) << row.name;
        const size_t len = std::strlen(row.name);
        ASSERT_GT(len, 0u);
        for (size_t i = 0; i < len; ++i) {
            const unsigned char c = static_cast<unsigned char>(row.name[i]);
            if (len == 1) {
                // Single characters are checked for not being upper case, rather than for being
                // lower case, because digits and punctuation are among them. Longer names such as
                // KP_0 follow the opposite rule.
                EXPECT_FALSE(std::isupper(c)) << row.name;
            } else {
                EXPECT_FALSE(std::islower(c)) << row.name;
            }
        }
    }
    EXPECT_STREQ(KEY_NAMES[0].name, "UNSET");
    EXPECT_EQ(KEY_NAMES[0].value, 0);
}

// Goes from code to name, the direction needed to write a binding. UNSET is a real row with code
// 0, so an unbound key has a name too, while a code without a row gives a null pointer that the
// caller must handle.
TEST(KeyNames, WritingABindingNamesItsFirstRow) {
    EXPECT_STREQ(LookupNameByValue<uint8_t>(0, KEY_NAMES), "UNSET");
    EXPECT_STREQ(LookupNameByValue<uint8_t>(57, KEY_NAMES), "SPACE");
    EXPECT_STREQ(LookupNameByValue<uint8_t>(16, KEY_NAMES), "q");
    EXPECT_STREQ(LookupNameByValue<uint8_t>(82, KEY_NAMES), "KP_0");
    // The raw strings of the key list hold this name as one backslash; here it has to be escaped.
    EXPECT_STREQ(LookupNameByValue<uint8_t>(43, KEY_NAMES), "\\");
    EXPECT_EQ(LookupNameByValue<uint8_t>(0x45, KEY_NAMES), nullptr);  // no row for it
}

TEST(GameActions, IdsAndNamesInActionOrder) {
    struct Row {
        GameAction action;
        const char* id;
        const char* name;
    };
    const Row rows[] = {
        {GAME_ACTION_FIRE, "FIRE", "Fire"},
        {GAME_ACTION_EXTRA, "EXTRA", "Extra"},
        {GAME_ACTION_SPECIAL, "SPECIAL", "Special"},
        {GAME_ACTION_WEAPON_FIRE_1, "WEAPON_FIRE_1", "Fire Weapon 1"},
        {GAME_ACTION_WEAPON_FIRE_2, "WEAPON_FIRE_2", "Fire Weapon 2"},
        {GAME_ACTION_WEAPON_FIRE_3, "WEAPON_FIRE_3", "Fire Weapon 3"},
        {GAME_ACTION_WEAPON_FIRE_MISSILE, "WEAPON_FIRE_MISSILE", "Fire Missile"},
        {GAME_ACTION_WEAPON_FIRE_BOMB, "WEAPON_FIRE_BOMB", "Fire Bomb"},
        {GAME_ACTION_WGROUP_SELECT_1, "WGROUP_SELECT_1", "Toggle Weapon Group 1"},
        {GAME_ACTION_WGROUP_SELECT_2, "WGROUP_SELECT_2", "Toggle Weapon Group 2"},
        {GAME_ACTION_WGROUP_SELECT_3, "WGROUP_SELECT_3", "Toggle Weapon Group 3"},
        {GAME_ACTION_THROTTLE_ACCELERATE, "THROTTLE_ACCELERATE", "Accelerate"},
        {GAME_ACTION_THROTTLE_DECELERATE, "THROTTLE_DECELERATE", "Decelerate"},
        {GAME_ACTION_THROTTLE_MAX, "THROTTLE_MAX", "Set Max Speed"},
        {GAME_ACTION_THROTTLE_ZERO, "THROTTLE_ZERO", "Set Zero Speed"},
        {GAME_ACTION_THROTTLE_MATCH_TARGET, "THROTTLE_MATCH_TARGET", "Match Target Speed"},
        {GAME_ACTION_TARGET_NEXT, "TARGET_NEXT", "Target Next"},
        {GAME_ACTION_TARGET_PREV, "TARGET_PREV", "Target Previous"},
        {GAME_ACTION_TARGET_SELECTED, "TARGET_SELECTED", "Target Selected"},
        {GAME_ACTION_MESSAGE_BROADCAST, "MESSAGE_BROADCAST", "Message Broadcast"},
        {GAME_ACTION_MESSAGE_TEAM, "MESSAGE_TEAM", "Message Team"},
        {GAME_ACTION_SCORES_SHOW, "SCORES_SHOW", "Show Scores"},
        {GAME_ACTION_MENU_SHOW, "MENU_SHOW", "Show Menus"},
    };
    // The rows must cover all the actions, so adding an action without extending this list fails
    // here.
    ASSERT_EQ(std::size(rows), GAME_ACTION_COUNT);
    for (size_t i = 0; i < std::size(rows); ++i) {
        // An action's value is its index into both tables, so the enumeration and the tables have
        // to be reordered together.
        EXPECT_EQ(static_cast<size_t>(rows[i].action), i) << rows[i].id;
        EXPECT_STREQ(GAME_ACTION_IDS[i], rows[i].id);
        EXPECT_STREQ(GAME_ACTION_NAMES[i], rows[i].name);
    }
    // Both tables hold one more entry than there are actions, an empty string at index
    // GAME_ACTION_COUNT.
    ASSERT_EQ(GAME_ACTION_IDS.size(), GAME_ACTION_COUNT + 1);
    EXPECT_STREQ(GAME_ACTION_IDS[GAME_ACTION_COUNT], "");
    EXPECT_STREQ(GAME_ACTION_NAMES[GAME_ACTION_COUNT], "");
}

TEST(MouseInputs, IdsAndNamesByCode) {
    ASSERT_EQ(MOUSE_INPUT_IDS.size(), 10u);
    ASSERT_EQ(MOUSE_INPUT_NAMES.size(), 10u);
    // Buttons are numbered from 1 in the names but from 0 in the codes, so code 0 is
    // MOUSE_BUTTON_1 and code 7 is MOUSE_BUTTON_8. The wheel directions take the codes 8 and 9
    // after them.
    for (uint8_t code = 0; code < 8; ++code) {
        const std::string n = std::to_string(code + 1);
        EXPECT_EQ(MOUSE_INPUT_IDS[code].name, "MOUSE_BUTTON_" + n);
        EXPECT_EQ(MOUSE_INPUT_NAMES[code].name, "Mouse Button " + n);
    }
    EXPECT_STREQ(MOUSE_INPUT_IDS[8].name, "MOUSE_WHEEL_UP");
    EXPECT_STREQ(MOUSE_INPUT_IDS[9].name, "MOUSE_WHEEL_DOWN");
    EXPECT_STREQ(MOUSE_INPUT_NAMES[8].name, "Mouse Wheel Up");
    EXPECT_STREQ(MOUSE_INPUT_NAMES[9].name, "Mouse Wheel Down");
    // Each row carries its own index as its value, so indexing by code and looking up by name lead
    // to the same input.
    for (uint8_t code = 0; code < 10; ++code) {
        EXPECT_EQ(MOUSE_INPUT_IDS[code].value, code);
        EXPECT_EQ(MOUSE_INPUT_NAMES[code].value, code);
    }
    EXPECT_EQ(LookupNameValue("MOUSE_WHEEL_DOWN", MOUSE_INPUT_IDS), 9);
}

}  // namespace
