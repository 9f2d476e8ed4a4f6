/*
 * Clicks menu images at chosen points and reads the notification number to tell which image took
 * the click, then checks the colour fade arithmetic alone, without a game.
 */
#include "MenuFixture.h"
#include "MenuSystem/MenuImage.h"

namespace {

// Images on the harness's 4 x 4 "Cursor" picture, stretched to 40 x 20.
class MenuImageTest : public MenuPointerTest {
protected:
    void SetUp() override {
        MenuPointerTest::SetUp();
        // Images based on plain inherit its picture, size and action. The mirrored one overrides
        // the number with 4, so a 3 or a 4 tells which was hit.
        StartMenus("menu a\n"
                            " Image plain\n Display_Object2D Cursor dim 40 20\n Pos 100 100\n"
                            "   action SET_NOTIFICATION data 3\n"
                            " Image mirrored\n base plain\n Flip_X\n Pos 300 100\n data 4\n"
                            " Image locked\n base plain\n Pos 100 300\n unlock_type 1 unlock_value 1\n"
                            "   Display_Object2D_Alt Cursor\n"
                            "special_menu intro a\n");
    }
};

TEST_F(MenuImageTest, HoverAndClickInsideTheStretchedPicture) {
    auto* pPlain = Object<CMenuImage>("plain");
    EXPECT_FLOAT_EQ(pPlain->m_fScaleX, 10.0f);
    EXPECT_FLOAT_EQ(pPlain->m_fScaleY, 5.0f);
    ClickAt(150, 130);  // outside: past the 40 units
    EXPECT_EQ(g_MenuSystem.m_Notification, 0);
    // Inside 100..140 by 100..120, yet outside the unstretched 4 x 4 picture.
    ClickAt(135, 115);
    EXPECT_EQ(g_MenuSystem.m_Notification, 3);
    EXPECT_TRUE(pPlain->IsActivated());
}

TEST_F(MenuImageTest, AMirroredPictureLiesLeftOfItsPosition) {
    // Flipped at x 300, the picture covers 260..300, so 310 would hit only without the flip.
    ClickAt(310, 110);
    EXPECT_EQ(g_MenuSystem.m_Notification, 0);
    ClickAt(280, 110);
    EXPECT_EQ(g_MenuSystem.m_Notification, 4);
}

TEST_F(MenuImageTest, ALockedImageIgnoresThePointer) {
    auto* pLocked = Object<CMenuImage>("locked");
    EXPECT_TRUE(pLocked->IsLocked());
    ClickAt(110, 310);
    EXPECT_EQ(g_MenuSystem.m_Notification, 0);
    EXPECT_FALSE(pLocked->IsActivated());
}

// Alpha moves by its range over the step count, 1 / 4 = 0.25, while red and green move a tenth of
// their range whatever the count: red goes to 0.1, 0.2, then back to 0.1.
TEST(MenuColorFade, StepsTowardTheTargetAndZeroStepsCountAsOne) {
    const MenuColor dim{0.0f, 0.0f, 0.0f, 0.0f};
    const MenuColor bright{1.0f, 0.5f, 1.0f, 1.0f};
    MenuColor color = dim;
    MenuColorFadeStep(color, bright, dim, 4);
    EXPECT_FLOAT_EQ(color.a, 0.25f);
    EXPECT_FLOAT_EQ(color.r, 0.1f);
    EXPECT_FLOAT_EQ(color.g, 0.05f);
    MenuColorFadeStep(color, bright, dim, 0);
    EXPECT_FLOAT_EQ(color.a, 1.0f) << "clamped at the target";
    MenuColorFadeStep(color, dim, bright, 1);
    EXPECT_FLOAT_EQ(color.a, 0.0f);
    EXPECT_FLOAT_EQ(color.r, 0.1f);
    const MenuColor flash = MenuClickFlash(bright);
    EXPECT_FLOAT_EQ(flash.r, 1.0f);
    EXPECT_FLOAT_EQ(flash.g, 0.4f);
}

}  // namespace
