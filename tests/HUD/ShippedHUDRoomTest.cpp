// The shipped HUD of a full team match at every display mode the game
// offers: the score list's columns use its background's width without
// running into each other, the background and its team totals stay clear
// of the other parts of the HUD, the weapon rows stand on their backing and
// the message box keeps air between its lines, inside its picture, and the
// dialog's prompt and the pause box leave the warnings clear. The texts are
// measured in the game's own font rasteriser, whose lines are taller than
// the stand-in's at the small sizes.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "Application/GameSetup.h"
#include "ContentBuilder/HUDGenerator.h"
#include "Platform/Font.h"
#include "Platform/Image.h"
#include "Support/TempDir.h"
#include "Definitions/HUDNames.h"
#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "DrawnHUDTexts.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDRadarComponent.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "MenuSystem/MenuFixture.h"
#include "World/Level.h"

namespace {

using Rect = ScreenRect;
using Drawn = DrawnText;

class ShippedHUDRoomTest : public ShippedMenuTest, public ::testing::WithParamInterface<std::pair<uint16_t, uint16_t>> {
protected:
    void SetUp() override {
        plat::SetFontRasterizer(plat::CreateFreeTypeRasterizer());
        ShippedMenuTest::SetUp();
        Frames(2);
        // A team match of eight, the pilots with the longest names aboard.
        g_GameSettings.m_s32GameMode = 1;
        g_GameSettings.m_strLevel = "End of Space";
        g_GameSettings.m_strPlayerShip = "Beth";
        const char* rivals[] = {"Chief", "Laura", "Maelcum", "Miranda", "Jessica", "Razor", "Jazz"};
        for (size_t i = 0; i < GAME_SETTINGS_SLOTS; ++i) {
            g_GameSettings.m_strOpponentShips[i] = i < std::size(rivals) ? rivals[i] : "NONE";
            g_GameSettings.m_s32AISkill[i] = 50;
            g_GameSettings.m_u8Team[i] = static_cast<uint8_t>(i % 2);
        }
        g_GameSettings.m_s32KillLimit = 10;
        g_Game.StartGame();
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
        // The layout reads the mode's size alone; the headless device keeps
        // its buffers, so no reset is asked of it.
        const auto [w, h] = GetParam();
        g_Display.m_CurrentMode.m_u16Width = w;
        g_Display.m_CurrentMode.m_u16Height = h;
        Hud().LayoutForScreen();
        Frame(16);
        Hud().FillScoreList();
        Hud().ShowScoreList();
    }

    void TearDown() override {
        ShippedMenuTest::TearDown();
        plat::SetFontRasterizer(nullptr);
    }

    static CHUD& Hud() { return *g_Game.m_pHUD; }

    template <class DrawCall>
    static std::vector<Drawn> DrawnTexts(DrawCall draw) {
        return DrawnHUDTexts(draw);
    }

    // A component's picture on screen, w x h in 1024 x 768 units.
    static Rect Placed(const CHUDComponent& component, float w, float h) {
        const float x = float(component.m_s32ScreenX), y = float(component.m_s32ScreenY);
        return {x, y, x + w * CHUDComponent::m_fScaleX, y + h * CHUDComponent::m_fScaleY};
    }
    static Rect PictureOf(const CHUDComponent& component) {
        return Placed(component, float(component.m_pImage->m_u32Width), float(component.m_pImage->m_u32Height));
    }
    static Rect ScorePanel() { return Placed(*Hud().m_pScoreList, HUD_SCORE_PANEL_WIDTH, HUD_SCORE_PANEL_HEIGHT); }
    static const CHUDComponent* Box(const char* name) {
        for (size_t i = 0; i < HUD_BOX_NAMES.size(); ++i)
            if (std::string(HUD_BOX_NAMES[i]) == name) return Hud().m_pBoxes[i];
        return nullptr;
    }
};

TEST_P(ShippedHUDRoomTest, TheScoreListsColumnsSpreadOverItsBackgroundAndStayApart) {
    std::map<float, std::vector<Drawn>> rows;
    for (const Drawn& drawn : DrawnTexts([] { Hud().m_pScoreList->Draw(); })) rows[drawn.rect.top].push_back(drawn);
    ASSERT_EQ(rows.size(), 9u) << "the title row and eight pilots";
    const Rect panel = ScorePanel();
    const float gap = 4.0f * CHUDComponent::m_fScaleX;
    float lastColumn = 0.0f;
    for (auto& [y, cells] : rows) {
        std::sort(cells.begin(), cells.end(), [](const Drawn& a, const Drawn& b) { return a.rect.left < b.rect.left; });
        for (size_t i = 1; i < cells.size(); ++i)
            EXPECT_LE(cells[i - 1].rect.right + gap, cells[i].rect.left)
                << "\"" << cells[i - 1].text << "\" runs into \"" << cells[i].text << "\"";
        for (const Drawn& cell : cells) EXPECT_TRUE(panel.Contains(cell.rect)) << cell.text << " " << cell.rect;
        lastColumn = std::max(lastColumn, cells.back().rect.left);
    }
    // The last column stands in the background's last fifth: the columns
    // take the whole width, not a part of it.
    EXPECT_GT(lastColumn, panel.right - 0.2f * (panel.right - panel.left));
}

TEST_P(ShippedHUDRoomTest, TheScoreListAndItsTeamTotalsStayClearOfTheRestOfTheHUD) {
    const Rect panel = ScorePanel();
    std::vector<std::pair<std::string, Rect>> parts;
    for (const char* name : {"HUD_METER_BOX", "HUD_STATUSBOX_SHIP", "HUD_STATUSBOX_TARGET", "HUD_SPEED_BOX",
                             "HUD_MISSILEWARNING", "HUD_BOUNDSWARNING", "HUD_EMPWARNING"}) {
        const CHUDComponent* pBox = Box(name);
        ASSERT_TRUE(pBox && pBox->m_pImage) << name;
        parts.emplace_back(name, PictureOf(*pBox));
    }
    parts.emplace_back("radar", PictureOf(*Hud().m_pRadar));
    parts.emplace_back("message box", PictureOf(*Hud().m_pMessageBox));
    parts.emplace_back("weapon list", PictureOf(*Hud().m_pWeaponList));
    // The combo count at its longest, and the timer the list brings up.
    CHUDSimpleTextComponent& combo = *Hud().m_pSimpleTexts[5];
    combo.SetString("88 Beats!");
    combo.m_bVisible = 1;
    for (const Drawn& drawn : DrawnTexts([&] { combo.Draw(); })) parts.emplace_back("combo count", drawn.rect);
    for (const auto& [name, rect] : parts) EXPECT_FALSE(panel.Overlaps(rect)) << name << " " << rect << " under " << panel;

    // The team totals stand on the background, below the rows.
    float rowsBottom = 0.0f;
    for (const Drawn& drawn : DrawnTexts([] { Hud().m_pScoreList->Draw(); }))
        rowsBottom = std::max(rowsBottom, drawn.rect.bottom);
    const std::vector<Drawn> totals = DrawnTexts([] {
        for (size_t text : {13, 14, 15, 16}) Hud().m_pSimpleTexts[text]->Draw();
    });
    ASSERT_EQ(totals.size(), 4u);
    for (const Drawn& total : totals) {
        EXPECT_TRUE(panel.Contains(total.rect)) << total.text << " " << total.rect;
        EXPECT_GE(total.rect.top, rowsBottom) << total.text;
        for (const auto& [name, rect] : parts) EXPECT_FALSE(total.rect.Overlaps(rect)) << total.text << " over " << name;
    }
}

TEST_P(ShippedHUDRoomTest, WeaponRowsStandOnTheirBacking) {
    CHUDTextTableComponent& list = *Hud().m_pWeaponList;
    ASSERT_TRUE(list.m_pImage);
    const Rect back = PictureOf(list);
    const std::vector<Drawn> rows = DrawnTexts([&] { list.Draw(); });
    ASSERT_GE(rows.size(), 3u);
    for (const Drawn& row : rows) EXPECT_TRUE(back.Contains(row.rect)) << row.text << " " << row.rect << " off " << back;
    EXPECT_LE(back.bottom, float(GetParam().second));
}

TEST_P(ShippedHUDRoomTest, AFullMessageBoxKeepsAirBetweenItsLinesInsideItsPicture) {
    CHUDTextBoxComponent& box = *Hud().m_pMessageBox;
    box.Clear();
    for (uint32_t i = 0; i < box.m_u32NumRows; ++i) box.AddLine("Jake: Giggles and Quiet Rooms, line " + std::to_string(i));
    const std::vector<Drawn> lines = DrawnTexts([&] { box.Draw(); });
    ASSERT_EQ(lines.size(), box.m_u32NumRows);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_GE(lines[i].rect.top, lines[i - 1].rect.bottom + 1.0f) << "line " << i;
    const Rect picture = PictureOf(box);
    // The picture's lower panel starts below the name tab; the last line
    // ends a few pixels above its bottom edge.
    EXPECT_LE(lines.back().rect.bottom + 2.0f, picture.bottom) << lines.back().rect << " in " << picture;
}

TEST_P(ShippedHUDRoomTest, TheDialogPromptAndThePauseBoxLeaveTheWarningsClear) {
    for (const char* covering : {"HUD_DIALOGICON", "HUD_PAUSEMSG"}) {
        const CHUDComponent* pCovering = Box(covering);
        ASSERT_TRUE(pCovering && pCovering->m_pImage) << covering;
        const Rect over = PictureOf(*pCovering);
        EXPECT_FALSE(over.Overlaps(PictureOf(*Hud().m_pMessageBox))) << covering << " over the message box";
        for (const char* warning : {"HUD_MISSILEWARNING", "HUD_BOUNDSWARNING", "HUD_EMPWARNING"}) {
            const CHUDComponent* pWarning = Box(warning);
            ASSERT_TRUE(pWarning && pWarning->m_pImage) << warning;
            const Rect warned = PictureOf(*pWarning);
            EXPECT_FALSE(over.Overlaps(warned)) << covering << " " << over << " over " << warning << " " << warned;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ShippedHUDRoomTest,
                         ::testing::Values(std::pair<uint16_t, uint16_t>{640, 480}, std::pair<uint16_t, uint16_t>{800, 600},
                                           std::pair<uint16_t, uint16_t>{1024, 768},
                                           std::pair<uint16_t, uint16_t>{1280, 1024}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// The speed box's SET and SPD labels are drawn at 0.625 on a 640 x 480
// screen: letters 14 pixels tall in the picture still read there (8 pixels),
// the 7 of a one-pixel stroke did not.
TEST(ShippedHUDSpeedBox, ItsLabelsStayReadableOnTheSmallestScreen) {
    TempDir dir;
    GenerateHUDImages(dir.Path());
    std::ifstream in(dir.Path() / "HUD" / "SpeedBox.tga", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plat::Image box;
    ASSERT_TRUE(plat::DecodeImage(bytes.data(), bytes.size(), box));
    // Label rows, top to bottom, as runs of rows holding label pixels.
    std::vector<std::pair<uint32_t, uint32_t>> labels;
    bool inLabel = false;
    for (uint32_t y = 0; y < box.height; ++y) {
        bool row = false;
        for (uint32_t x = 0; x < box.width / 2; ++x) row |= box.At(x, y) == 0xFFB8CCE0;
        if (row && !inLabel) labels.push_back({y, y});
        if (row) labels.back().second = y;
        inLabel = row;
    }
    ASSERT_EQ(labels.size(), 2u) << "SET and SPD";
    for (const auto& [top, bottom] : labels) EXPECT_GE(float(bottom - top + 1) * 0.625f, 8.0f);
}

}  // namespace
