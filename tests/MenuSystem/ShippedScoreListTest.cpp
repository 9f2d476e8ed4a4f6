// The score list's key (Tab, which toggles it) across matches of the
// shipped game played by keys: a list left up at a match's end never covers
// the next match, and the results say when a match ended level.
#include <algorithm>
#include <string>

#include "Display/TextMaster.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDTextTableComponent.h"
#include "ShippedMenusFixture.h"
#include "Support/FreePort.h"
#include "World/Level.h"

namespace {

using ShippedScoreListTest = ShippedMenusTest;

bool ScoreListShown() { return g_Game.m_pHUD->m_pScoreList->m_bVisible != 0; }

bool TextDrawn(const std::string& strText) {
    const auto& drawn = g_TextMaster.m_StringCache;
    return std::any_of(drawn.begin(), drawn.end(), [&](const CachedText& text) { return text.m_strText == strText; });
}

TEST_F(ShippedScoreListTest, TabTogglesTheListAndTheNextFastActionMatchStartsWithoutIt) {
    Frames(2);
    Tap(SCAN_ESC);
    for (int match = 0; match < 2; ++match) {
        SCOPED_TRACE(testing::Message() << "match " << match);
        Tap(SCAN_1);
        ASSERT_EQ(Current(), "fast_action");
        Tap(SCAN_1);
        ASSERT_EQ(Current(), "playing");
        EXPECT_FALSE(ScoreListShown());
        Tap(SCAN_TAB);
        EXPECT_TRUE(ScoreListShown()) << "a press shows it";
        Frames(10);
        EXPECT_TRUE(ScoreListShown()) << "and it stays";
        if (match == 1) {
            Tap(SCAN_TAB);
            EXPECT_FALSE(ScoreListShown()) << "the next press hides it";
            Tap(SCAN_TAB);
        }
        // The player wins, the first time level with a rival: the match is
        // decided, its results show the list and say whether it ended level.
        g_Game.m_pLevel->m_ShipSlots[0].m_Ship.m_s32Kills = g_GameSettings.m_s32KillLimit;
        if (match == 0) g_Game.m_pLevel->m_ShipSlots[1].m_Ship.m_s32Kills = g_GameSettings.m_s32KillLimit;
        for (int frame = 0; frame < 600 && Current() != "death_free_over"; ++frame) Frame(16);
        ASSERT_EQ(Current(), "death_free_over");
        Frames(45);
        EXPECT_TRUE(ScoreListShown());
        g_TextMaster.Clear(TEXT_CLEAR_STRINGS);
        Frame(16);
        EXPECT_EQ(TextDrawn(HUD_LEVEL_END_TEXT), match == 0);
        Tap(SCAN_ESC);
        ASSERT_EQ(Current(), "main");
    }
}

TEST_F(ShippedScoreListTest, TheNextLanMatchStartsWithoutTheList) {
    setenv("QUORVEX_NET_PORT", std::to_string(FreePort()).c_str(), 1);
    Frames(2);
    Tap(SCAN_ESC);
    for (int match = 0; match < 2; ++match) {
        SCOPED_TRACE(testing::Message() << "match " << match);
        MenuTest::Tap(SCAN_W);
        Frames(45);
        ASSERT_EQ(Current(), "lan_host");
        ClickOn(*Object<CMenuText>("HostStartText"));
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
        Frames(20);
        EXPECT_FALSE(ScoreListShown());
        Tap(SCAN_TAB);
        Frames(20);
        EXPECT_TRUE(ScoreListShown());
        g_Game.EndGame();
        Frames(45);
        Tap(SCAN_ESC);
    }
    unsetenv("QUORVEX_NET_PORT");
}

}  // namespace
