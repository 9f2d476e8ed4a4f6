/*
 * Drives menu texts with a scripted pointer, button and frame time and checks which of them light,
 * fire, wrap or stay blank. The fixture starts one menu holding all the texts; PointAt and Press
 * each change the input and then run a frame so that the menu takes it in. A firing text advances
 * the list, whose index Clicks reads.
 */
#include "Application/GameSetup.h"
#include "Display/Cursor.h"
#include "MenuFixture.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuText.h"

namespace {

// Texts at known places; clicking "go" steps the ten-item list "count", so
// the list's index counts the clicks.
class MenuTextTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::string strItems;
        for (int i = 0; i < 10; ++i) strItems += " Setting i" + std::to_string(i) + "\n";
        ASSERT_EQ(StartWith("menu a\n"
                            " List_Link count {\n" + strItems + " }\n"
                            " Text go\n string Go Height 20 Pos 100 100 action NEXT_IN_LIST data_list_link count\n"
                            " Text empty\n Height 20 Pos 100 200 action NEXT_IN_LIST data_list_link count\n"
                            " Text none\n string None Height 20 Pos 200 200\n"
                            " Text clear\n string Clear Height 20 Pos 300 200 color 0x00FFFFFF"
                            " action NEXT_IN_LIST data_list_link count\n"
                            " Text wrapped\n string \"one two three four five\" wrap true wrap_ext 60 Pos 10 400\n"
                            " Special_Text rival\n string opponent_name Pos 10 10\n"
                            " Special_Text level\n string level_name Pos 10 30\n"
                            "special_menu intro a\n"),
                  kNoFatalError);
        Frames(2);
    }
    static uint32_t Clicks() { return Object<CListLink>("count")->m_u32Index; }
    // Takes places on the 640 by 480 menu screen; the cursor holds fractions of it, so x 105
    // becomes about 0.164.
    void PointAt(float fX, float fY) {
        g_Cursor.SetPos(fX / 640.0f, fY / 480.0f);
        Frame(16);
    }
    void Press(bool bDown, uint32_t u32Ms) {
        Keys().SetButton(0, bDown);
        Frame(u32Ms);
    }
};

TEST_F(MenuTextTest, HoverLightsTheTextAndAClickFiresIt) {
    auto* pGo = Object<CMenuText>("go");
    EXPECT_GT(pGo->ScaledWidth(), 10);
    // Five units left of the text's start at 100 must not light it; five to the right must.
    PointAt(95, 105);
    EXPECT_FALSE(pGo->IsActivated());
    PointAt(105, 105);
    EXPECT_TRUE(pGo->IsActivated());
    Press(true, 16);
    Press(false, 16);
    EXPECT_EQ(Clicks(), 1u);
}

TEST_F(MenuTextTest, AHeldButtonRepeatsOnlyInsideTheWindowAfterTheLastFiring) {
    // Each row: the time the next frame comes after the previous one, and
    // the clicks counted after it.
    struct Step {
        uint32_t ms;
        uint32_t clicks;
    };
    // The time since the last firing decides: 200 ms is too soon, 200 + 120 = 320 fires, 310 fires
    // again, 520 is too late, and the last 310 makes 830, so the held button stays silent.
    const Step steps[] = {{16, 1}, {200, 1}, {120, 2}, {310, 3}, {520, 3}, {310, 3}};
    PointAt(105, 105);
    Keys().SetButton(0, true);
    for (const Step& s : steps) {
        Frame(s.ms);
        EXPECT_EQ(Clicks(), s.clicks) << "after " << s.ms << " ms";
    }
}

TEST_F(MenuTextTest, EmptyTextsTextsWithoutActionAndClearTextsNeverLight) {
    // Each x lies five units past the text's start, so the place is not what keeps it unlit: one
    // has no string, one no action, one zero alpha.
    for (auto [name, x] : {std::pair{"empty", 105.0f}, {"none", 205.0f}, {"clear", 305.0f}}) {
        PointAt(x, 205);
        Press(true, 16);
        Press(false, 16);
        EXPECT_FALSE(Object<CMenuText>(name)->IsActivated()) << name;
    }
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(MenuTextTest, AWrappedTextShowsAsOneCopyPerLineBelowEachOther) {
    std::vector<CMenuText*> lines;
    // The special texts also start at x 10, but at y 10 and 30, so the y limit keeps them out.
    for (CMenuObject* pObject : Menu("a")->m_Objects)
        if (auto* pText = dynamic_cast<CMenuText*>(pObject); pText && pText->m_fStartX == 10.0f && pText->m_fStartY >= 400.0f)
            lines.push_back(pText);
    ASSERT_GT(lines.size(), 1u);
    std::string strJoined;
    for (size_t i = 0; i < lines.size(); ++i) {
        strJoined += (i ? " " : "") + lines[i]->m_strText;
        if (i > 0) {
            EXPECT_GT(lines[i]->m_fStartY, lines[i - 1]->m_fStartY);
        }
    }
    EXPECT_EQ(strJoined, "one two three four five");
    EXPECT_EQ(std::count(Menu("a")->m_Objects.begin(), Menu("a")->m_Objects.end(), Object<CMenuText>("wrapped")), 0);
}

TEST_F(MenuTextTest, SpecialTextsWithoutALevelOrAStoredRivalShowNothing) {
    g_GameSettings.m_strOpponentShips[1] = "RANDOM";
    Frames(2);
    EXPECT_EQ(Object<CSpecialMenuText>("rival")->CurrentText(), "");
    EXPECT_EQ(Object<CSpecialMenuText>("level")->CurrentText(), "");
    // No frame runs after this, so CurrentText must ask for the level name when called; it adds
    // the quotes.
    g_MenuSeams.RunningLevelName = [] { return std::string("Arena"); };
    EXPECT_EQ(Object<CSpecialMenuText>("level")->CurrentText(), "\"Arena\"");
}

}  // namespace
