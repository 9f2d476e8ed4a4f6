/*
 * Types a player name through a menu and checks where it ends up. A click on the label opens the
 * box, and the typed letters must then reach the box, the game settings, a second box on another
 * menu and config.ini. SetUp builds both menus from one script, and both boxes carry
 * SET_PLAYER_NAME.
 */
#include <fstream>
#include <sstream>

#include "Application/GameSetup.h"
#include "MenuFixture.h"
#include "MenuSystem/MenuText.h"
#include "MenuSystem/MenuTextInput.h"

namespace {

// A label that opens the name box beside it, and a box on another menu
// that shows the same setting.
class MenuTextInputTest : public MenuPointerTest {
protected:
    void SetUp() override {
        MenuPointerTest::SetUp();
        StartMenus("menu a\n Text_Input_Link {\n"
                            "  Text label string Name Height 20 Pos 100 100 action ROLLOVER\n"
                            "  Text_Box box define HUD_TextInput NameBox Asset_Type Menu Pos 300 200 Font Verdana 12 Max_Chars 20\n"
                            "   action SET_PLAYER_NAME }\n"
                            "menu b\n Text_Box other Src NameBox action SET_PLAYER_NAME\n"
                            "special_menu intro a\n");
    }
};

TEST_F(MenuTextInputTest, AClickOnTheLabelOpensTheBoxAndTypingSetsTheNameEverywhere) {
    auto* pBox = Object<CMenuTextInput>("box");
    ClickAt(20, 20);
    EXPECT_FALSE(pBox->IsActivated());
    ClickAt(105, 105);
    ASSERT_TRUE(pBox->IsActivated());
    Frames(12);  // past the box's opening grace
    // A copy, not a reference: the checks below compare the changing text with what the box held
    // before typing.
    const std::string strBefore = pBox->m_Component.m_strText;
    Tap(0x2D);  // x
    Tap(0x15);  // y
    EXPECT_EQ(pBox->m_Component.m_strText, strBefore + "xy");
    EXPECT_EQ(g_GameSettings.m_strPlayerName, strBefore + "xy");
    EXPECT_EQ(Object<CMenuTextInput>("other")->m_Component.m_strText, strBefore + "xy");
    // Read while the box is still open, so the name must be saved as it is typed, not on closing.
    std::ifstream file("config.ini");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find(strBefore + "xy"), std::string::npos);
    ClickAt(20, 20);
    EXPECT_FALSE(pBox->IsActivated()) << "a click elsewhere closes it";
    Tap(0x2D);
    EXPECT_EQ(pBox->m_Component.m_strText, strBefore + "xy");
}

}  // namespace
