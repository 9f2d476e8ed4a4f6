// The shipped HUD in a match on the small display modes a player may pick:
// the score list's columns stay apart, the warnings stay off the score
// list, the weapon list's rows have air between them and the pilot's name
// has its backing. The texts are measured in the font they are drawn in.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "ContentBuilder/HUDGenerator.h"
#include "Definitions/Characters.h"
#include "Definitions/HUDNames.h"
#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "Display/TextMaster.h"
#include "DrawnHUDTexts.h"
#include "GeneratedHUDPicture.h"
#include "HUD/HUD.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "MenuSystem/MenuFixture.h"
#include "Platform/Image.h"
#include "Support/TempDir.h"

namespace {

class ShippedHUDLayoutTest : public ShippedMenuTest,
                             public ::testing::WithParamInterface<std::pair<uint16_t, uint16_t>> {
protected:
    // Reaches a running match through the menus by key presses, and only then switches to the mode
    // under test, given as width and height. The assertion on "playing" stops the test here if the
    // menu path no longer leads into a match.
    void SetUp() override {
        ShippedMenuTest::SetUp();
        Frames(2);
        Tap(SCAN_ESC);
        Tap(SCAN_1);
        Tap(SCAN_1);
        ASSERT_EQ(Current(), "playing");
        const auto [w, h] = GetParam();
        ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{w, h, 0, 0, 32, 0}));
        // Has to follow the mode change, because the components' screen positions and the shared
        // scale are read by the measurements below.
        Hud().LayoutForScreen();
        // The longest name a computer pilot flies under.
        size_t longest = 0;
        // The strict comparison keeps the first of several equally long names.
        for (size_t i = 0; i < CHARACTER_NAMES.size(); ++i)
            if (std::string(CHARACTER_NAMES[i]).size() > std::string(CHARACTER_NAMES[longest]).size()) longest = i;
        g_Game.m_pLevel->m_ShipSlots[1].m_Ship.m_strDisplayName = CHARACTER_NAMES[longest];
        Frame(16);
    }

    static CHUD& Hud() { return *g_Game.m_pHUD; }

    template <class DrawCall>
    static std::vector<DrawnText> Drawn(DrawCall draw) {
        return DrawnHUDTexts(draw);
    }

    // The position is already in screen pixels, so only the size is scaled. With a scale of 0.625,
    // a width of 972.8 becomes 608 pixels and a height of 384 becomes 240.
    static ScreenRect ImageRect(const CHUDComponent& component, float w, float h) {
        const float x = float(component.m_s32ScreenX), y = float(component.m_s32ScreenY);
        return {x, y, x + w * CHUDComponent::m_fScaleX, y + h * CHUDComponent::m_fScaleY};
    }
};

TEST_P(ShippedHUDLayoutTest, TheScoreListsColumnsDoNotRunIntoEachOther) {
    std::map<float, std::vector<ScreenRect>> rows;
    // Cells belong to one row when their tops are exactly equal, and the map keeps the rows in
    // order from top to bottom.
    for (const DrawnText& drawn : Drawn([] { Hud().DrawScoreList(); })) rows[drawn.rect.top].push_back(drawn.rect);
    ASSERT_GE(rows.size(), 3u) << "the title row and two pilots";
    for (auto& [y, cells] : rows) {
        // Once sorted by left edge, comparing neighbours is enough to cover the whole row. Cells
        // that merely touch fail too, as the comparison is strict.
        std::sort(cells.begin(), cells.end(), [](const ScreenRect& a, const ScreenRect& b) { return a.left < b.left; });
        for (size_t i = 1; i < cells.size(); ++i)
            EXPECT_LT(cells[i - 1].right, cells[i].left) << "row at y " << y << ", column " << i;
    }
}

TEST_P(ShippedHUDLayoutTest, TheWarningsStayOffTheScoreList) {
    const CHUDTextTableComponent& list = *Hud().m_pScoreList;
    const ScreenRect scores = ImageRect(list, 972.8f, 384.0f);
    std::vector<ScreenRect> warnings;
    for (const char* name : {"HUD_MISSILEWARNING", "HUD_BOUNDSWARNING", "HUD_EMPWARNING"}) {
        // A box's place in HUD_BOX_NAMES is also its index in m_pBoxes, so the name's position
        // picks the component.
        const auto slot = std::find_if(HUD_BOX_NAMES.begin(), HUD_BOX_NAMES.end(),
                                       [&](const char* box) { return std::string(box) == name; });
        const CHUDComponent* pWarning = Hud().m_pBoxes[size_t(slot - HUD_BOX_NAMES.begin())];
        ASSERT_TRUE(pWarning && pWarning->m_pImage) << name;
        const ScreenRect rect = ImageRect(*pWarning, float(pWarning->m_pImage->m_u32Width),
                                          float(pWarning->m_pImage->m_u32Height));
        EXPECT_FALSE(rect.Overlaps(scores)) << name;
        // Each warning is compared with those already collected, so the three give three pairs and
        // none is compared with itself.
        for (const ScreenRect& other : warnings) EXPECT_FALSE(rect.Overlaps(other)) << name;
        warnings.push_back(rect);
    }
}

TEST_P(ShippedHUDLayoutTest, WeaponRowsHaveAirAndThePilotsNameHasItsBacking) {
    std::vector<ScreenRect> rows;
    // Successive texts with the same top collapse into one row, represented by the first cell
    // drawn. This relies on the list drawing row by row.
    for (const DrawnText& drawn : Drawn([] { Hud().m_pWeaponList->Draw(); }))
        if (rows.empty() || rows.back().top != drawn.rect.top) rows.push_back(drawn.rect);
    ASSERT_GE(rows.size(), 3u);
    // Each row's text cell, a line of its font, ends before the next begins.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i].top, rows[i - 1].bottom) << "row " << i;

    CHUDSimpleTextComponent& name = *Hud().m_pSimpleTexts[0];
    ASSERT_FALSE(name.m_strText.empty());
    // Exactly one text is expected, since the check below looks at the first rectangle alone.
    const std::vector<DrawnText> drawn = Drawn([&] { name.Draw(); });
    ASSERT_EQ(drawn.size(), 1u);
    const CHUDTextBoxComponent& box = *Hud().m_pMessageBox;
    ASSERT_TRUE(box.m_pImage);
    // The name's backing is part of the message box's picture, so the whole picture is the area
    // that must contain the text.
    const ScreenRect back = ImageRect(box, float(box.m_pImage->m_u32Width), float(box.m_pImage->m_u32Height));
    EXPECT_TRUE(back.Contains(drawn[0].rect)) << drawn[0].text << " at " << drawn[0].rect.left << ", " << drawn[0].rect.top;
}

INSTANTIATE_TEST_SUITE_P(SmallModes, ShippedHUDLayoutTest,
                         ::testing::Values(std::pair<uint16_t, uint16_t>{640, 480}, std::pair<uint16_t, uint16_t>{800, 600}),
                         [](const auto& info) {
                             // Names each case after its mode, such as "640x480", so a failure
                             // shows the screen size.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// The meter labels are drawn smaller on every screen below 1024 x 768, by
// as little as 0.625: a stroke one pixel wide is lost in places ("WPN"
// read "UPN" at 800 x 600), two pixels survive.
TEST(ShippedHUDPictures, MeterLabelStrokesAreAtLeastTwoPixelsWide) {
    // Works on the generated picture alone, with no match or display mode. At a scale of 0.625, a
    // two-pixel stroke still covers 1.25 screen pixels, while a single pixel covers less than one.
    plat::Image box;
    ASSERT_TRUE(GeneratedHUDPicture("MeterBox.tga", box));
    // Only this exact colour counts as label, so a pixel of any other shade is skipped and also
    // does not count as a neighbour.
    const auto isLabel = [&](uint32_t x, uint32_t y) { return box.At(x, y) == 0xFFB8CCE0; };
    uint32_t labelPixels = 0;
    for (uint32_t y = 0; y < box.height; ++y) {
        for (uint32_t x = 0; x < box.width; ++x) {
            if (!isLabel(x, y)) continue;
            ++labelPixels;
            // A label pixel needs a label neighbour both sideways and up or down. A vertical line
            // one pixel wide has the second but not the first, and fails. The bounds tests come
            // first so that no pixel outside the picture is read.
            const bool wide = (x > 0 && isLabel(x - 1, y)) || (x + 1 < box.width && isLabel(x + 1, y));
            const bool tall = (y > 0 && isLabel(x, y - 1)) || (y + 1 < box.height && isLabel(x, y + 1));
            EXPECT_TRUE(wide && tall) << "a one-pixel stroke at " << x << ", " << y;
        }
    }
    // Without this, a picture holding no label pixels would pass, because the loop would have
    // checked nothing.
    EXPECT_GT(labelPixels, 100u);
}

}  // namespace
