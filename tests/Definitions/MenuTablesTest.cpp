/*
 * Pins the tables that turn words in menu definitions into numbers: button actions, special menus
 * and special texts. Button actions have numbers unrelated to their row, so every pair is listed;
 * in the other two tables the number is the row. Lookups match exactly and give 0 for an unknown
 * word, which is no button action but is a real row in the other two tables.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Definitions/MenuTables.h"

namespace {

TEST(ButtonActions, EveryRowInOrder) {
    struct Row {
        const char* name;
        int32_t number;
    };
    const Row rows[] = {
        {"CHANGE_MENU", 1},       {"GO_BACK", 2},
        {"PICK_PLAYER", 18},      {"PICK_LEVEL", 20},
        {"START_GAME", 8},        {"LOAD_LEVEL", 9},
        {"SET_DIFFICULTY", 21},   {"PICK_AI_PLAYER", 19},
        {"SET_NOTIFICATION", 7},  {"SET_SERVER_IP", 31},
        {"SET_PLAYER_NAME", 32},  {"SET_AI_RANK", 29},
        {"SET_TEAM", 30},         {"ACTIVATE", 6},
        {"NONE", 17},             {"ROLLOVER", 3},
        {"NEXT_IN_LIST", 4},      {"PREV_IN_LIST", 5},
        {"SET_GAME_LENGTH", 22},  {"SET_GAME_MODE", 24},
        {"SET_AI_PLAYERS", 28},   {"SET_NUM_KILLS", 25},
        {"SET_NUM_RESPAWNS", 26}, {"SET_RESPAWN_TIME", 27},
        {"QUIT_GAME", 10},        {"END_GAME", 11},
        {"TOGGLE_GAME_INPUT", 14}, {"SET_KEY", 33},
        {"SET_DEFUALT_INPUT", 13}, {"ROLL_OVER", 3},
        {"APPLY_DISPLAY_MODE", 15}, {"CONTINUE_GAME", 12},
        {"SET_DISP_VSYNC", 37},   {"SET_DISP_BBP", 36},
        {"SET_DISP_RESOLUTION", 35}, {"SET_DISP_FULL", 38},
        {"SET_MUSIC_VOLUME", 39}, {"SET_SFX_VOLUME", 40},
        {"SET_USE_3D_SOUND", 41}, {"SET_MOUSE_SENSITIVITY", 34},
    };
    // The size is asserted first, since the loop indexes BUTTON_ACTIONS by the rows listed here.
    ASSERT_EQ(BUTTON_ACTIONS.size(), std::size(rows));
    // Collects the distinct numbers, so that an accidental duplicate shows up as a smaller set.
    std::set<int32_t> numbers;
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_STREQ(BUTTON_ACTIONS[i].name, rows[i].name) << "row " << i;
        EXPECT_EQ(BUTTON_ACTIONS[i].value, rows[i].number) << rows[i].name;
        numbers.insert(BUTTON_ACTIONS[i].value);
    }
    // There are 40 rows and one shared number, which leaves 39. They run from 1 to 41 without 16
    // and 23.
    EXPECT_EQ(numbers.size(), 39u);  // ROLLOVER and ROLL_OVER share 3
    // No action may use 0, because a lookup returns it for an unknown name.
    EXPECT_EQ(numbers.count(0), 0u);
    EXPECT_EQ(numbers.count(16), 0u);
    EXPECT_EQ(numbers.count(23), 0u);
}

TEST(ButtonActions, LookupAsTheMenuReaderDoesIt) {
    struct Case {
        const char* name;
        int32_t number;
    };
    // Both spellings of the rollover action must lead to the same constant, so either can be used
    // in a menu.
    const Case cases[] = {
        {"ROLL_OVER", BUTTON_ACTION_ROLL_OVER},
        {"ROLLOVER", BUTTON_ACTION_ROLL_OVER},
        {"SET_DEFUALT_INPUT", BUTTON_ACTION_SET_DEFUALT_INPUT},
        {"SET_DEFAULT_INPUT", 0},  // only the historical spelling is known
        {"DUMMY", 0},              // a name from another table
        {"change_menu", 0},        // the reader upper-cases first
        {"NONE", BUTTON_ACTION_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupNameValue(c.name, BUTTON_ACTIONS), c.number) << c.name;
    }
    // NONE is a real action with the number 17, so a button that names it differs from one whose
    // action was not recognised, which gets 0.
    EXPECT_EQ(BUTTON_ACTION_NONE, 17);
    EXPECT_EQ(BUTTON_ACTION_SET_USE_3D_SOUND, 41);
}

TEST(SpecialMenus, NumberIsTheRowAndNamesMatchExactly) {
    const char* const names[] = {
        "intro",           "main",           "credits",
        "camp_intro",      "camp_trans",     "camp_lose",
        "death_free_over", "death_team_over", "score_free_over",
        "score_team_over", "network_unavailable", "network_disconnect",
        "client_over",     "server_death_free_over", "server_death_team_over",
        "server_score_free_over", "server_score_team_over", "match_over",
    };
    // Menus are identified by their position, so a new name belongs at the end; inserted earlier,
    // it would renumber the menus behind it.
    ASSERT_EQ(SPECIAL_MENUS.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_STREQ(SPECIAL_MENUS[i].name, names[i]);
        EXPECT_EQ(SPECIAL_MENUS[i].value, static_cast<int32_t>(i));
    }
    EXPECT_EQ(LookupNameValue("camp_trans", SPECIAL_MENUS), SPECIAL_MENU_CAMP_TRANS);
    EXPECT_EQ(SPECIAL_MENU_CAMP_TRANS, 4);
    EXPECT_EQ(SPECIAL_MENU_MATCH_OVER, 17);
    // The result 0 is also the number of "intro", so a misspelt menu name can't be told from that
    // menu by the number alone.
    EXPECT_EQ(LookupNameValue("Match_Over", SPECIAL_MENUS), 0);
}

TEST(SpecialTexts, NumberIsTheRow) {
    const char* const names[] = {"player_name", "opponent_name", "level_name", "campaign_name",
                                 "stage",       "quote",         "author",    "stage_win",
                                 "stage_lose",  "stage_ships"};
    // As with the menus, the order is part of the contract: "author" is the seventh name and so
    // must be 6.
    ASSERT_EQ(SPECIAL_TEXTS.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_STREQ(SPECIAL_TEXTS[i].name, names[i]);
        EXPECT_EQ(SPECIAL_TEXTS[i].value, static_cast<int32_t>(i));
    }
    EXPECT_EQ(SPECIAL_TEXT_AUTHOR, 6);
    // Here 0 is also the row of "player_name", so a wrong letter case reads as that text.
    EXPECT_EQ(LookupNameValue("Author", SPECIAL_TEXTS), 0);
}

}  // namespace
