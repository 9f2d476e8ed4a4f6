/*
 * Starts one script of five menus and checks when their set-settings, timers and click-throughs
 * act: on entry, after a time or on a key press. Each test changes to the menu it needs, runs
 * frames of known length and reads the activated flags or the notification. That notification is
 * shared: a click-through sets it, and a timer can wait for it.
 */
#include "MenuFixture.h"
#include "MenuSystem/InvisibleObjects.h"

namespace {

// Menus of invisible objects; a firing set-setting or timer shows as its
// activated flag (ACTIVATE, ROLL_OVER), which the tests clear between frames.
class InvisibleObjectsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_EQ(StartWith("menu a\n"
                            "menu b\n Setting fire\n action ACTIVATE\n"
                            "menu c\n"
                            "menu t\n timer tick\n time_limit 100\n action ROLL_OVER\n"
                            " timer waits\n tween_delay -1\n time_limit 50\n action ACTIVATE\n"
                            "menu k\n Click_Through press\n key MENU_SHOW\n action SET_NOTIFICATION\n data 9\n"
                            "special_menu intro a\n"),
                  kNoFatalError);
        // Looked up after StartWith, which creates the object.
        m_pFire = Object<CSetSetting>("fire");
    }
    int FiringsOver(int nFrames) {
        int n = 0;
        for (int i = 0; i < nFrames; ++i) {
            // Cleared before the frame, so a flag left set by an earlier firing is not counted
            // again.
            m_pFire->m_bActivated = 0;
            Frame(16);
            n += m_pFire->m_bActivated;
        }
        return n;
    }
    CSetSetting* m_pFire = nullptr;
};

TEST_F(InvisibleObjectsTest, SetSettingFiresOnceAtOnceTwiceFadedNeverGoingBack) {
    g_MenuSystem.ChangeMenu(Menu("b"), true);
    EXPECT_EQ(FiringsOver(5), 1) << "an at-once entry";
    g_MenuSystem.ChangeMenu(Menu("c"), true);
    Frames(2);
    g_MenuSystem.GoBack(true);
    EXPECT_EQ(FiringsOver(5), 0) << "going back";
    // Menu b has to be left before it can be entered again, this time faded; 60 frames of 16 ms
    // give the fade 960 ms.
    g_MenuSystem.ChangeMenu(Menu("c"), true);
    Frames(2);
    g_MenuSystem.ChangeMenu(Menu("b"), false);
    EXPECT_EQ(FiringsOver(60), 2) << "a faded entry";
}

TEST_F(InvisibleObjectsTest, TimersFireEveryTimeLimitAndMinusOneWaitsForTheNotification) {
    g_MenuSystem.ChangeMenu(Menu("t"), true);
    auto* pTick = Object<CMenuTimer>("tick");
    auto* pWaits = Object<CMenuTimer>("waits");
    int nTicks = 0;
    for (int i = 0; i < 40; ++i) {  // 400 ms in 10 ms frames
        Frame(10);
        // A stopped timer alone proves no firing, since one that has yet to start reads the same,
        // so the flag is checked too.
        if (pTick->m_bActivated && pTick->m_u32TimerStart == CMenuTimer::TIMER_STOPPED) ++nTicks;
    }
    // The limit must be passed, not just reached. After the firing at 110 the timer starts again
    // at 120; at 220 exactly 100 ms have gone, so it fires at 230. The fourth would come at 470,
    // after the loop ends.
    EXPECT_EQ(nTicks, 3) << "more than 100 ms: at 110, 230 and 350 ms";
    EXPECT_FALSE(pWaits->m_bActivated) << "the notification is not 2";
    EXPECT_EQ(pWaits->m_u32TimerStart, CMenuTimer::TIMER_STOPPED);
    g_MenuSystem.m_Notification = 2;
    bool bFired = false;
    // 80 ms leave room for the 50 ms limit and the frames around it. The flag is gathered over all
    // eight frames, so it does not matter which one fires.
    for (int i = 0; i < 8; ++i) Frame(10), bFired |= pWaits->m_bActivated != 0;
    EXPECT_TRUE(bFired);
}

TEST_F(InvisibleObjectsTest, AClickThroughFiresOnANewPressAndEatsIt) {
    g_MenuSystem.ChangeMenu(Menu("k"), true);
    Frames(2);
    Keys().SetKey(SCAN_ESC, true);
    Frame(16);
    EXPECT_EQ(g_MenuSystem.m_Notification, 9);
    EXPECT_TRUE(g_Input.m_bWaitForNewPress);
    // Set back to 0 so that a second firing from the held key would show as 9.
    g_MenuSystem.m_Notification = 0;
    Frames(3);  // held: no new press
    EXPECT_EQ(g_MenuSystem.m_Notification, 0);
}

TEST_F(MenuTest, ASecondBlockForAClickThroughOrTimerIsRefused) {
    // Starting the menus gives both objects their first block, so the direct Init calls below are
    // the second.
    ASSERT_EQ(StartWith("menu a\n Click_Through c\n timer t\nspecial_menu intro a\n"), kNoFatalError);
    m_Dir.Write("again.txt", "again");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("again.txt", " "));
    EXPECT_FALSE(Object<CClickThrough>("c")->Init(buffer));
    EXPECT_FALSE(Object<CMenuTimer>("t")->Init(buffer));
}

}  // namespace
