/*
 * Follows the menu manager through its switches: at once or through a fade, forward, back and to
 * special menus, and what each leaves in the history. The tests call the global manager directly
 * and read its current menu, next menu and history. A faded switch only names the next menu at
 * first; the current one is checked after the clock and updates have carried the fade to its end.
 * The last tests cover a program without menus, a shutdown during a fade and the timing of menu
 * sounds.
 */
#include "MenuFixture.h"
#include "MenuSystem/InvisibleObjects.h"

namespace {

// Four plain menus, a the intro; b and c bound as special menus 1 and 2
// (1 twice: the first binding counts).
constexpr const char* FOUR_MENUS =
    "menu a\nmenu b\nmenu c\nmenu d\n"
    "special_menu intro a\nspecial_menu main b\nspecial_menu main d\nspecial_menu credits c\n";

// Runs frames until the fade is over.
class MenuSwitchingTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_EQ(StartWith(FOUR_MENUS), kNoFatalError);
    }
    // Updates the manager alone, without whole game frames. The limit of 100 rounds, 1600 ms of
    // test time, keeps a fade that never finishes from hanging the test; the checks after it then
    // fail.
    void FadeOut() {
        for (int i = 0; i < 100 && g_MenuSystem.IsFading(); ++i) g_MenuSystem.Update(), m_Clock.Advance(16);
    }
    // Names of the menus left behind, oldest first.
    static std::vector<std::string> History() {
        std::vector<std::string> names;
        for (CMenu* pMenu : g_MenuSystem.m_History) names.push_back(pMenu->m_strName);
        return names;
    }
};

TEST_F(MenuSwitchingTest, RequestsDuringAFade) {
    EXPECT_EQ(Current(), "a");
    // The second argument chooses the manner of the switch: false fades, true switches at once.
    g_MenuSystem.ChangeMenu(Menu("b"), false);
    ASSERT_TRUE(g_MenuSystem.IsFading());
    g_MenuSystem.ChangeMenu(Menu("c"), false);  // ignored
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CREDITS, false);  // ignored
    EXPECT_EQ(g_MenuSystem.m_pNextMenu, Menu("b"));
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CREDITS, true);  // only changes what the fade reveals
    EXPECT_EQ(g_MenuSystem.m_pNextMenu, Menu("c"));
    FadeOut();
    EXPECT_EQ(Current(), "c");
    // Only a was ever shown and left. The replaced target b must not appear here, or going back
    // would lead to a menu the player has not seen.
    EXPECT_EQ(History(), std::vector<std::string>{"a"});
    EXPECT_TRUE(g_MenuSystem.m_History.capacity() >= 1);
}

TEST_F(MenuSwitchingTest, GoingBackAndTheHistory) {
    g_MenuSystem.GoBack(true);  // empty history: nothing
    EXPECT_EQ(Current(), "a");
    g_MenuSystem.ChangeMenu(Menu("b"), true);
    g_MenuSystem.ChangeMenu(Menu("c"), true);
    EXPECT_EQ(History(), (std::vector<std::string>{"a", "b"}));
    g_MenuSystem.ChangeMenu(Menu("d"), false);
    // Brings the fade towards d part of the way, so that GoBack arrives in the middle of it.
    m_Clock.Advance(100);
    g_MenuSystem.Update();
    g_MenuSystem.GoBack(false);  // carried out during the fade, which starts over
    EXPECT_EQ(g_MenuSystem.m_pNextMenu, Menu("b"));
    EXPECT_FALSE(g_MenuSystem.m_bForwardSwitch);
    FadeOut();
    EXPECT_EQ(Current(), "b");
    // Going back takes b off the history, and neither c, which was left, nor d, which was never
    // reached, is added.
    EXPECT_EQ(History(), std::vector<std::string>{"a"});
}

TEST_F(MenuSwitchingTest, SpecialMenusForgetTheHistory) {
    g_MenuSystem.ChangeMenu(Menu("c"), true);
    // Menu a was on the history by now, and this switch leaves it empty, without c either.
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_MAIN, true);
    EXPECT_EQ(Current(), "b") << "the first binding of an id counts";
    EXPECT_TRUE(History().empty());
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CREDITS, false);
    FadeOut();
    EXPECT_EQ(Current(), "c");
    // After the faded switch the history holds the menu just left, and nothing older.
    EXPECT_EQ(History(), std::vector<std::string>{"b"});
}

TEST_F(MenuSwitchingTest, AnUnboundIdKeepsTheCurrentMenuAndIsLoggedOnce) {
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_MATCH_OVER, true);
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_MATCH_OVER, false);
    EXPECT_EQ(Current(), "a");
    EXPECT_FALSE(g_MenuSystem.IsFading());
    // The log is released before its file is read back.
    g_Log.Release();
    const std::string strLog = m_Dir.Read("log.txt");
    const std::string strLine = "bind no menu to special menu 17";
    const size_t uFirst = strLog.find(strLine);
    // Asserted because the next search starts at uFirst + 1: with npos that sum wraps to 0 and the
    // search would run from the front.
    ASSERT_NE(uFirst, std::string::npos);
    EXPECT_EQ(strLog.find(strLine, uFirst + 1), std::string::npos);
}

TEST_F(MenuSwitchingTest, OnlyForwardSwitchesWaitForANewPress) {
    // Cleared by hand before each forward step and before going back, so a set flag can only come
    // from the call that follows.
    g_Input.m_bWaitForNewPress = 0;
    g_MenuSystem.ChangeMenu(Menu("b"), true);
    EXPECT_TRUE(g_Input.m_bWaitForNewPress);
    g_Input.m_bWaitForNewPress = 0;
    g_MenuSystem.GoBack(true);
    EXPECT_FALSE(g_Input.m_bWaitForNewPress);
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_CREDITS, true);
    EXPECT_TRUE(g_Input.m_bWaitForNewPress);
}

TEST_F(MenuTest, WithoutAnyMenuTheManagerDoesNothing) {
    // The script holds only a comment, so there is no current menu. Showing a special menu,
    // playing a sound and running frames must all cope with the null pointer.
    ASSERT_EQ(StartWith("; no menus\n"), kNoFatalError);
    EXPECT_EQ(g_MenuSystem.m_pCurrentMenu, nullptr);
    g_MenuSystem.ShowSpecialMenu(SPECIAL_MENU_MAIN, false);
    g_MenuSystem.PlaySound(MENU_SOUND_CLICK);
    Frames(3);
    EXPECT_EQ(g_MenuSystem.m_pCurrentMenu, nullptr);
}

// A set-up menu that switches at once from its covered frame: the menu it
// switches to is not pushed onto its own history.
TEST_F(MenuTest, AnAtOnceSwitchInTheCoveredFrame) {
    // The setting acts by itself when b is set up: data_string names the target c, and data 1 asks
    // for a switch at once.
    ASSERT_EQ(StartWith("menu a\nmenu b\n Setting jump\n action CHANGE_MENU\n data_string c\n data 1\nmenu c\n"
                        "special_menu intro a\n"),
              kNoFatalError);
    g_MenuSystem.ChangeMenu(Menu("b"), false);
    // Whole frames are run here, not just manager updates as in FadeOut.
    for (int i = 0; i < 100 && g_MenuSystem.IsFading(); ++i) Frame(16);
    Frames(2);
    EXPECT_EQ(Current(), "c");
    for (CMenu* pMenu : g_MenuSystem.m_History) EXPECT_NE(pMenu, Menu("c"));
}

TEST_F(MenuTest, ShutdownInTheMiddleOfAFade) {
    ASSERT_EQ(StartWith("menu a\nmenu b\nspecial_menu intro a\n"), kNoFatalError);
    g_MenuSystem.ChangeMenu(Menu("b"), false);
    Frames(3);
    // Makes sure that the shutdown really falls inside the fade; otherwise the checks below would
    // prove nothing about it.
    ASSERT_TRUE(g_MenuSystem.IsFading());
    EXPECT_EQ(CatchFatalError([] { g_Game.Shutdown(); }), kNoFatalError);
    EXPECT_EQ(g_MenuSystem.m_pCurrentMenu, nullptr);
    EXPECT_EQ(g_MenuSystem.m_Fade.m_pVB, nullptr);
    EXPECT_TRUE(g_MenuSystem.m_History.empty());
}

TEST_F(MenuTest, MenuSoundsWithin50MsAreDropped) {
    ASSERT_EQ(StartWith("menu a\nmenu quiet\n use_sounds False\nspecial_menu intro a\n"), kNoFatalError);
    // Moves the clock well away from 0, which is also the stamp of a sound that has not been
    // played.
    m_Clock.Advance(1000);
    g_MenuSystem.PlaySound(MENU_SOUND_ACTIVATE);
    const uint32_t u32First = g_MenuSystem.m_ActivateSound.m_u32LastPlayed;
    EXPECT_NE(u32First, 0u);
    m_Clock.Advance(30);
    g_MenuSystem.PlaySound(MENU_SOUND_ACTIVATE);
    EXPECT_EQ(g_MenuSystem.m_ActivateSound.m_u32LastPlayed, u32First);
    m_Clock.Advance(30);
    g_MenuSystem.PlaySound(MENU_SOUND_ACTIVATE);
    // The request at 30 ms was dropped and left the stamp alone, so this one is measured from the
    // first: 60 ms is past the limit. Had the dropped request restarted the wait, only 30 ms would
    // have passed.
    EXPECT_EQ(g_MenuSystem.m_ActivateSound.m_u32LastPlayed, u32First + 60);
    g_MenuSystem.ChangeMenu(Menu("quiet"), true);
    // Far more than 50 ms, so the click is silent because of the menu's use_sounds False and not
    // because of the time limit.
    m_Clock.Advance(100);
    g_MenuSystem.PlaySound(MENU_SOUND_CLICK);
    EXPECT_EQ(g_MenuSystem.m_ClickSound.m_u32LastPlayed, 0u);
}

}  // namespace
