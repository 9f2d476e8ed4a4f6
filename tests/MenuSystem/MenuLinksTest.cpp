/*
 * Exercises menu objects that hold other menu objects: lists that step through items, links that
 * place and light their parts, and the controls screen built from a button file. The first test
 * steps a bare list with no script. The others load a small script through StartWith, run frames
 * so that layout and pointer state settle, then look the objects up by name and read their fields.
 * Positions in the scripts and expectations are units of a 640 by 480 screen, while the global
 * cursor takes fractions of it.
 */
#include <array>

#include "Core/Config.h"
#include "Display/Cursor.h"
#include "MenuFixture.h"
#include "MenuSystem/ConfigurationLink.h"
#include "MenuSystem/InvisibleObjects.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "MenuSystem/MenuText.h"

namespace {

// Each row sets the index directly, makes one step and reads the index back. Locked items are
// passed over while the list loops, but a list without loop can come to rest on a locked item at
// its end: from 1 with item 2 locked, Next gives 2.
TEST(ListLinkStep, StepsWrapsStopsAndSkipsLockedItems) {
    struct Case {
        const char* what;
        bool loop;
        uint32_t count;
        uint32_t lockedMask;  // bit i: item i is locked
        uint32_t start;
        bool forward;
        uint32_t expected;
    };
    // With a loop and mask 0b110, Next from 0 finds 1 and 2 locked, comes round and stays at 0.
    // With 0b111 even the starting item is locked, and the index still returns to 1, so the search
    // has to end after one round.
    const Case cases[] = {
        {"next", true, 3, 0, 0, true, 1},
        {"next wraps", true, 3, 0, 2, true, 0},
        {"prev wraps", true, 3, 0, 0, false, 2},
        {"no loop stops at the end", false, 3, 0, 2, true, 2},
        {"no loop stops at the start", false, 3, 0, 0, false, 0},
        {"a locked item is skipped", true, 3, 0b010, 0, true, 2},
        {"backwards too", true, 3, 0b010, 2, false, 0},
        {"no loop ends on a locked last item", false, 3, 0b100, 1, true, 2},
        {"all others locked: one round, back where it was", true, 3, 0b110, 0, true, 0},
        {"every item locked", true, 3, 0b111, 1, true, 1},
        {"an empty list", true, 0, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each case so that no lock or index carries over. The list stores pointers
        // into this array, which is declared first and so outlives it; its size of 3 is the upper
        // limit for count.
        std::array<CMenuObject, 3> items;
        CListLink list;
        list.m_bLoop = c.loop ? 1 : 0;
        for (uint32_t i = 0; i < c.count; ++i) {
            // Turns bit i into a type of 1 or 0: mask 0b010 gives 0, 1, 0 for the three items.
            // Only a nonzero type makes the value below count as a lock.
            items[i].m_u32UnlockType = (c.lockedMask >> i) & 1u;
            items[i].m_u32UnlockValue = 5;  // never unlocked on a first run
            list.m_SubObjects.push_back(&items[i]);
        }
        // Set after the items are in, so the step starts from the case's index whatever filling
        // the list did.
        list.m_u32Index = c.start;
        c.forward ? list.Next() : list.Prev();
        EXPECT_EQ(list.m_u32Index, c.expected) << c.what;
    }
}

class MenuLinksTest : public MenuTest {
protected:
    // Takes menu units and divides them into the cursor's fractions, so x 160 becomes 0.25. The
    // frame is part of the helper because activation changes only when the menu is updated with
    // the new pointer position.
    void PointAt(float fX, float fY) {
        g_Cursor.SetPos(fX / 640.0f, fY / 480.0f);
        Frame(16);
    }
};

TEST_F(MenuLinksTest, PlainAllActiveAndSingleActiveGroups) {
    // Two texts side by side in each link; the pointer over the first.
    const std::string strPair = " { Text {0}1 string AAAA Pos 0 0 action ROLLOVER\n"
                                "   Text {0}2 string BBBB Pos 100 0 action ROLLOVER }\n";
    // Works on a copy, so the pattern can be reused for each link. The search restarts at the
    // front after each replacement and ends only because no prefix contains {0} itself.
    auto pair = [&](const std::string& strPrefix) {
        std::string s = strPair;
        for (size_t u = s.find("{0}"); u != std::string::npos; u = s.find("{0}")) s.replace(u, 3, strPrefix);
        return s;
    };
    // Each link stands at x 100 with texts at 0 and 100 inside it, so the texts begin at x 100 and
    // 200. The rows are 100 units apart, which keeps the pointer over one link at a time.
    ASSERT_EQ(StartWith("menu a\n"
                        " Simple_Link Pos 100 100" + pair("plain") +
                        " All_Active_Link Pos 100 200" + pair("all") +
                        " Single_Active_Link Pos 100 300" + pair("single") +
                        "special_menu intro a\n"),
              kNoFatalError);
    Frames(2);
    EXPECT_FLOAT_EQ(Object<CMenuText>("all2")->m_fX, 200.0f) << "parts are placed relative to their link";
    // Passes over the first text of all three links before anything is checked, so the
    // expectations below also cover links that the pointer has already visited and left.
    for (float fY : {105.0f, 205.0f, 305.0f}) PointAt(105, fY);
    PointAt(105, 105);
    EXPECT_TRUE(Object<CMenuText>("plain1")->IsActivated());
    EXPECT_FALSE(Object<CMenuText>("plain2")->IsActivated());
    PointAt(105, 205);
    EXPECT_TRUE(Object<CMenuText>("all2")->IsActivated()) << "the whole group lights";
    // x 205 is 5 units into the second text. The pointer was over single1 during the loop above,
    // so the next check also fails if that text stays lit.
    PointAt(205, 305);
    EXPECT_FALSE(Object<CMenuText>("single1")->IsActivated());
    EXPECT_TRUE(Object<CMenuText>("single2")->IsActivated());
}

// t3 has no string and acts as the line break: t1 and t2 share the first line, and t4 returns to
// the link's x one line further down.
TEST_F(MenuLinksTest, ATextLineLaysItsTextsOutAndBreaksAtAnEmptyOne) {
    ASSERT_EQ(StartWith("menu a\n Text_Line_Link Pos 50 60 {\n"
                        "  Text t1 string Press\n  Text t2 string Esc\n  Text t3\n  Text t4 string back }\n"
                        "special_menu intro a\n"),
              kNoFatalError);
    Frames(2);
    auto* p1 = Object<CMenuText>("t1");
    auto* p2 = Object<CMenuText>("t2");
    auto* p4 = Object<CMenuText>("t4");
    EXPECT_FLOAT_EQ(p1->m_fX, 50.0f);
    // A text begins exactly where the one before it ends, with no gap added, so t1's scaled width
    // is the whole offset.
    EXPECT_FLOAT_EQ(p2->m_fX, 50.0f + static_cast<float>(p1->ScaledWidth()));
    EXPECT_FLOAT_EQ(p2->m_fY, 60.0f);
    EXPECT_FLOAT_EQ(p4->m_fX, 50.0f);
    // The drop to the next line is the height of the empty text, not of the texts on either side
    // of it.
    EXPECT_FLOAT_EQ(p4->m_fY, 60.0f + static_cast<float>(Object<CMenuText>("t3")->ScaledLineHeight()));
}

TEST_F(MenuLinksTest, ListsShowOneItemFollowTheSettingAndListAssets) {
    // What a start without config.ini configures.
    const CConfig defaults;
    const DisplayModeRecord mode = defaults.GetDisplayMode(1, !defaults.m_bStartWindowed);
    // Packs a mode into one number, height in the upper 16 bits and width in the lower: 640 by 480
    // gives 480 * 65536 + 640 = 31457920. The cast to uint32_t comes before the shift because a
    // uint16_t would otherwise be promoted to signed int.
    const std::string strMode = std::to_string((static_cast<uint32_t>(mode.m_u16Height) << 16) | mode.m_u16Width);
    // In res the configured mode is the second item, so an index of 1 can't be mistaken for the
    // starting value. In other neither item carries that mode.
    ASSERT_EQ(StartWith("menu m1\nmenu m2\nmenu m3\n"
                        "menu a\n"
                        " List_Link res {\n"
                        "  Setting r1 action SET_DISP_RESOLUTION data 1\n"
                        "  Setting r2 action SET_DISP_RESOLUTION data " + strMode + " }\n"
                        " List_Link other loop false {\n  Setting o1 action SET_DISP_RESOLUTION data 7\n  Setting o2 }\n"
                        " Text pattern\n string x visible false\n"
                        " auto_text_list menus template pattern typename \"class CMenu\"\n"
                        " auto_text_list nothing template pattern typename \"class CNothing\"\n"
                        "special_menu intro a\n"),
              kNoFatalError);
    auto* pRes = Object<CListLink>("res");
    EXPECT_EQ(pRes->m_u32Index, 1u) << "the configured mode";
    EXPECT_EQ(Object<CListLink>("other")->m_u32Index, 0u) << "no such item: the index stays";
    auto* pMenus = Object<CAutoTextList>("menus");
    // The list holds m1, m2 and m3, declared ahead of menu a, but not a itself, whose body
    // contains the list. The size is asserted because the next lines index into it.
    ASSERT_EQ(pMenus->m_SubObjects.size(), 3u);
    EXPECT_EQ(static_cast<CMenuText*>(pMenus->m_SubObjects[0])->m_strText, "m3") << "newest first";
    EXPECT_EQ(static_cast<CMenuText*>(pMenus->m_SubObjects[2])->m_strData, "m1");
    auto* pNothing = Object<CAutoTextList>("nothing");
    EXPECT_TRUE(pNothing->m_SubObjects.empty());
    // Stepping and acting on an empty list must return without reaching for a current item;
    // getting past these two calls is the check.
    pNothing->Next();
    pNothing->DoAction(false);
    auto* pOther = Object<CListLink>("other");
    // Moves the list off item 0, so that the 0 expected after the menu is left and entered again
    // shows a real reset.
    pOther->Next();
    Frames(2);
    g_MenuSystem.ChangeMenu(Menu("m1"), true);
    Frames(2);
    g_MenuSystem.ChangeMenu(Menu("a"), true);
    Frames(2);
    EXPECT_EQ(pOther->m_u32Index, 0u) << "a list without loop starts over on entry";
    EXPECT_EQ(pRes->m_u32Index, 1u) << "a looping list keeps its item";
}

// The controls screen: a button per game action from one button file.
class ConfigurationLinkTest : public MenuLinksTest {
protected:
    // strLink is spliced in among the link's own keywords, so each test can choose the range and
    // the rows shown. The button file has to be on disk before StartWith, since the script names
    // it as the template.
    void Start(const std::string& strLink) {
        m_Dir.Write("Scripts/Menus/KeyButton.txt",
                    "All_Active_Link {\n Text label Pos 0 0\n Input_Config key Pos 200 0 action SET_KEY }\n");
        ASSERT_EQ(StartWith("menu a\n Input_Config_Link keys Pos 100 50 " + strLink +
                            " button_template Scripts\\Menus\\KeyButton.txt\n"
                            " Setting defaults action SET_DEFUALT_INPUT Reset false\n"
                            "special_menu intro a\n"),
                  kNoFatalError);
        Frames(2);
    }
    // The casts are unchecked and lean on the button file: its outermost object is an
    // All_Active_Link whose part 0 is the label and part 1 the key text. The index must be below
    // the number of buttons built.
    static CMenuInputConfigText* Key(uint32_t u32Button) {
        auto* pButton = static_cast<CAllActiveLink*>(Object<CConfigurationLink>("keys")->m_SubObjects[u32Button]);
        return static_cast<CMenuInputConfigText*>(pButton->m_SubObjects[1]);
    }
};

TEST_F(ConfigurationLinkTest, EveryActionGetsAButtonAndTheWindowScrollsWithinThem) {
    Start("show 10");
    auto* pLink = Object<CConfigurationLink>("keys");
    ASSERT_EQ(pLink->m_SubObjects.size(), GAME_ACTION_COUNT);
    auto* pButton = static_cast<CAllActiveLink*>(pLink->m_SubObjects[0]);
    EXPECT_EQ(static_cast<CMenuText*>(pButton->m_SubObjects[0])->m_strText, GAME_ACTION_NAMES[0]);
    EXPECT_EQ(Key(0)->m_s32ActionIndex, 0);
    // Rows are 20 units apart from the link's y of 50, so button 2 is at 90. Its x is the link's
    // 100 plus the 200 given in the button file.
    EXPECT_FLOAT_EQ(Key(2)->m_fY, 50.0f + 2 * 20.0f);
    EXPECT_FLOAT_EQ(Key(2)->m_fX, 300.0f);
    // Twenty steps are more than the window can take, so the index must stop at 13 by itself.
    // Scrolling moves the buttons: number 13 then has the y of the first row.
    for (int i = 0; i < 20; ++i) pLink->Next();
    EXPECT_EQ(pLink->m_u32Index, 13u);
    EXPECT_FLOAT_EQ(Key(13)->m_fY, 50.0f);
    // More steps back than there are rows above; the unsigned index has to stop at 0 and not wrap
    // round.
    for (int i = 0; i < 20; ++i) pLink->Prev();
    EXPECT_EQ(pLink->m_u32Index, 0u);
}

TEST_F(ConfigurationLinkTest, AShortLinkShowsOnlyTheButtonsItBuilt) {
    Start("button_start EXTRA button_finish WEAPON_FIRE_1 show 10");
    auto* pLink = Object<CConfigurationLink>("keys");
    EXPECT_EQ(pLink->m_SubObjects.size(), 3u);
    // Three buttons are fewer than the ten rows asked for, and 3 - 10 in unsigned arithmetic would
    // be a huge last index. The step must therefore leave the window at 0.
    pLink->Next();
    EXPECT_EQ(pLink->m_u32Index, 0u);
    Frames(2);
}

TEST_F(ConfigurationLinkTest, AClickedKeyTextCapturesTheNextKeyAndBindsIt) {
    Start("");
    CMenuInputConfigText* pKey = Key(0);
    // Copied before the capture rebinds the action, to compare with after the reset.
    const KeyBinding defaultKey = g_Config.m_DefaultKeyBindings[0];
    EXPECT_NE(pKey->m_strText, "");
    g_Cursor.SetPos((pKey->m_fX + 2.0f) / 640.0f, (pKey->m_fY + 2.0f) / 480.0f);
    Frame(16);
    // Press and release each get a frame of their own, so the menu sees both states; capturing is
    // checked after the release.
    Keys().SetButton(0, true);
    Frame(16);
    Keys().SetButton(0, false);
    Frame(16);
    EXPECT_TRUE(pKey->m_bCapturing);
    EXPECT_EQ(pKey->m_strText, "");
    Tap(0x2D);  // X
    EXPECT_FALSE(pKey->m_bCapturing);
    EXPECT_EQ(pKey->m_strText, "x");
    // The binding is the key code 0x2D with 0x100 added. It must reach both the configuration and
    // the live input bindings.
    EXPECT_EQ(g_Config.m_KeyBindings[0], 0x12D);
    EXPECT_EQ(g_Input.m_KeyBindings[0], 0x12D);
    // Back to the defaults, which the bindings then follow.
    Object<CSetSetting>("defaults")->DoAction(false);
    Frame(16);
    EXPECT_EQ(g_Config.m_KeyBindings[0], defaultKey);
    // The data is set by hand to reach two branches of UpdateKeyText: 1 in the top byte with no
    // lower bits shows UNSET, while 4 in that byte is fatal.
    pKey->m_u32Data = 0x01000000u;
    pKey->UpdateKeyText();
    EXPECT_EQ(pKey->m_strText, "UNSET");
    pKey->m_u32Data = 0x04000000u;
    EXPECT_EQ(CatchFatalError([pKey] { pKey->UpdateKeyText(); }), "CMenuInputConfigText::Update - Unknown Device Specifed");
}

}  // namespace
