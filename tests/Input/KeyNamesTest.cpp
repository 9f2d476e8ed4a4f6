// Words that name keys by their actions read with the keys as bound.
#include <gtest/gtest.h>

#include <string>

#include "Input/KeyNames.h"

namespace {

TEST(KeyNamesTest, ActionsInBracketsReadAsTheirKeysAndAnythingElseAsWritten) {
    KeyBindings bindings{};
    bindings[GAME_ACTION_FIRE] = 0x200;         // mouse button 1
    bindings[GAME_ACTION_WEAPON_FIRE_1] = 0x125;  // k
    bindings[GAME_ACTION_SCORES_SHOW] = 0x10F;  // tab
    bindings[GAME_ACTION_MENU_SHOW] = 0x101;    // escape
    bindings[GAME_ACTION_EXTRA] = 0x100;        // the keyboard's "no key"
    const struct {
        const char *pszWritten, *pszRead;
    } cases[] = {
        {"[WEAPON_FIRE_1] options   [MENU_SHOW] quit", "K options   ESCAPE quit"},
        {"[SCORES_SHOW]/[FIRE] score", "TAB/Mouse Button 1 score"},
        {"[EXTRA] and [SPECIAL]", "UNSET and UNSET"},
        {"[sic] [weapon_fire_1] [WEAPON_FIRE_1", "[sic] [weapon_fire_1] [WEAPON_FIRE_1"},
        {"[[MENU_SHOW]]", "[ESCAPE]"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithBoundKeys(c.pszWritten, bindings), c.pszRead) << c.pszWritten;
        EXPECT_EQ(NamesBoundKeys(c.pszWritten), std::string(c.pszWritten) != c.pszRead) << c.pszWritten;
    }
}

}  // namespace
