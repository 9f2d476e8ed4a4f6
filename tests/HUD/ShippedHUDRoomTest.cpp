// The shipped HUD of a full team match at every display mode the game
// offers: the score list's columns use its background's width without
// running into each other, the background and its team totals stay clear
// of the other parts of the HUD, the weapon rows stand on their backing and
// the message box keeps air between its lines, inside its picture, and the
// dialog's prompt and the pause box leave the warnings clear. The texts are
// measured in the game's own font rasteriser, whose lines are taller than
// the stand-in's at the small sizes.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <fstream>
#include <functional>
#include <iterator>

#include "Application/GameSetup.h"
#include "ContentBuilder/HUDGenerator.h"
#include "Platform/Font.h"
#include "Platform/Image.h"
#include "Support/TempDir.h"
#include "Definitions/HUDNames.h"
#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "Display/FitText.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "DrawnHUDTexts.h"
#include "GeneratedHUDPicture.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDRadarComponent.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "MenuSystem/MenuFixture.h"
#include "MenuSystem/MenuOnScreen.h"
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

    static float Width() { return ScreenWidth(); }

    // Where a component's picture and texts are drawn, shown for the draw.
    static Rect DrawnPicture(CHUDComponent& component) {
        const uint8_t bVisible = component.m_bVisible;
        component.m_bVisible = 1;
        const Rect drawn = DrawnRect([&] { component.Draw(); });
        component.m_bVisible = bVisible;
        return drawn;
    }
    static Rect DrawnBox(const char* name) {
        CHUDComponent* pBox = const_cast<CHUDComponent*>(Box(name));
        EXPECT_TRUE(pBox && pBox->m_pImage) << name;
        return pBox ? DrawnPicture(*pBox) : Rect{0, 0, 0, 0};
    }

    // The panel and every text of a menu, where they are drawn.
    static std::pair<Rect, std::vector<Drawn>> MenuPanel(const char* menu, const char* panel) {
        CMenu* pMenu = Menu(menu);
        EXPECT_TRUE(pMenu) << menu;
        std::vector<Drawn> texts;
        if (!pMenu) return {};
        pMenu->Render();  // the special texts take what they show
        for (CMenuObject* pObject : pMenu->m_Objects)
            if (auto* pText = dynamic_cast<CMenuText*>(pObject); pText && !pText->m_strText.empty())
                texts.push_back({pText->m_strName + " \"" + pText->m_strText + "\"", DrawnRect([&] { pText->Render(); })});
        CMenuImage* pPanel = Object<CMenuImage>(panel);
        EXPECT_TRUE(pPanel && pPanel->m_pImage) << panel;
        return {pPanel ? DrawnRect([&] { pPanel->Render(); }) : Rect{}, texts};
    }
};

// The team match's columns, then a LAN team match's seven with players'
// names of 19 letters: every column stands two blanks of the list's font
// at least after the one before it.
TEST_P(ShippedHUDRoomTest, TheScoreListsColumnsSpreadOverItsBackgroundAndStayApart) {
    CHUDTextTableComponent& list = *Hud().m_pScoreList;
    for (const uint32_t columns : {1u, 3u}) {
        SCOPED_TRACE("column set " + std::to_string(columns));
        Hud().FillScoreList();
        Hud().SetScoreColumns(columns);
        if (columns == 3) {
            const char* names[] = {"Alexandra Konstanze", "WWWWWWWWWWWWWWWWWWW", "Bartholomew Jenkins", "Maximilian Ostrova"};
            for (uint32_t row = 1; row < list.m_u32RowsInUse; ++row) {
                list.SetCell(row, 0, std::to_string(row + 10));
                list.SetCell(row, 2, names[row % std::size(names)]);
                list.SetCell(row, 6, "999");
            }
        }
        // Rows by their tops; a name drawn smaller stands a little lower.
        std::vector<Drawn> drawn = DrawnTexts([&] { list.Draw(); });
        std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.rect.top < b.rect.top; });
        std::vector<std::vector<Drawn>> rows;
        for (const Drawn& cell : drawn) {
            if (rows.empty() || cell.rect.top - rows.back().front().rect.top > list.m_Font.m_Spec.m_u32PointSize / 2)
                rows.emplace_back();
            rows.back().push_back(cell);
        }
        ASSERT_EQ(rows.size(), 9u) << "the title row and eight pilots";
        const Rect panel = ScorePanel();
        const float gap = 2.0f * float(list.m_Font.GetTextWidth(" "));
        float lastColumn = 0.0f;
        for (auto& cells : rows) {
            std::sort(cells.begin(), cells.end(), [](const Drawn& a, const Drawn& b) { return a.rect.left < b.rect.left; });
            for (size_t i = 1; i < cells.size(); ++i)
                EXPECT_GE(cells[i].rect.left - cells[i - 1].rect.right, gap)
                    << "\"" << cells[i - 1].text << "\" and \"" << cells[i].text << "\" stand "
                    << (cells[i].rect.left - cells[i - 1].rect.right) / (gap / 2.0f) << " blanks apart";
            for (const Drawn& cell : cells) EXPECT_TRUE(panel.Contains(cell.rect)) << cell.text << " " << cell.rect;
            lastColumn = std::max(lastColumn, cells.back().rect.left);
        }
        // The last column stands in the background's last fifth: the columns
        // take the whole width, not a part of it.
        EXPECT_GT(lastColumn, panel.right - 0.2f * (panel.right - panel.left));
    }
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

// The pause menu's panel over the held fight, and the LAN match's menu on
// the same panel: the warnings row above it, the message box and the HUD's
// own pause message (the Pause key's) stay clear of it, and its texts
// stand on it.
TEST_P(ShippedHUDRoomTest, ThePauseMenusPanelLeavesTheWarningsClear) {
    for (const char* pszMenu : {"pause", "lan_pause"}) {
        SCOPED_TRACE(pszMenu);
        const auto [panel, texts] = MenuPanel(pszMenu, "PausePanel");
        std::vector<std::pair<std::string, Rect>> parts;
        for (const char* name : {"HUD_MISSILEWARNING", "HUD_BOUNDSWARNING", "HUD_EMPWARNING", "HUD_PAUSEMSG"})
            parts.emplace_back(name, DrawnBox(name));
        parts.emplace_back("the message box", DrawnPicture(*Hud().m_pMessageBox));
        for (const auto& [name, rect] : parts)
            EXPECT_GE(Apart(panel, rect), 2.0f) << "the menu's panel " << panel << " covers " << name << " " << rect;
        ASSERT_EQ(texts.size(), 4u);
        for (const Drawn& text : texts)
            EXPECT_TRUE(panel.Contains(text.rect)) << text.text << " " << text.rect << " off the panel " << panel;
    }
}

// A decided match: the "Match decided" panel stands below the score list
// and its level line, above the bottom row of the HUD, its texts on it.
TEST_P(ShippedHUDRoomTest, TheMatchDecidedPanelStandsBetweenTheLevelLineAndTheBottomRow) {
    Hud().ShowMatchResult();
    Rect levelLine{0, 0, 0, 0};
    for (const Drawn& drawn : DrawnTexts([] { Hud().DrawScoreList(); }))
        if (drawn.text == HUD_LEVEL_END_TEXT) levelLine = drawn.rect;
    ASSERT_GT(levelLine.bottom, 0.0f) << "every pilot at 0: the match ended level";
    const auto [panel, texts] = MenuPanel("match_over", "MatchOverPanel");
    const Rect scoreList = DrawnRect([] { Hud().DrawScoreList(); });
    std::vector<std::pair<std::string, Rect>> parts = {{"the score list", scoreList}, {"the level line", levelLine}};
    for (const char* name : {"HUD_METER_BOX", "HUD_STATUSBOX_SHIP", "HUD_SPEED_BOX"}) parts.emplace_back(name, DrawnBox(name));
    parts.emplace_back("the weapon list", DrawnPicture(*Hud().m_pWeaponList));
    for (const auto& [name, rect] : parts)
        EXPECT_GE(Apart(panel, rect), 2.0f) << "the match-decided panel " << panel << " covers or touches " << name << " "
                                            << rect;
    ASSERT_GE(texts.size(), 5u);
    for (const Drawn& text : texts)
        EXPECT_TRUE(panel.Contains(text.rect)) << text.text << " " << text.rect << " off the match-decided panel " << panel;
}

// Five message rows and the chat line open, and the match timer that shares
// the chat line's row: the line, as it is drawn, stands clear of every row,
// of the pilot's name, of the warnings and of the timer, however long the
// line typed, and its caret leaves a pixel of air after the last letter.
TEST_P(ShippedHUDRoomTest, TheChatLineStandsClearOfTheFiveMessageRowsAndTheTimer) {
    CHUDTextBoxComponent& box = *Hud().m_pMessageBox;
    box.Clear();
    box.AddLine("Jazz: Giggles and Quiet Rooms");
    box.AddLine("Laura: Giggles and Quiet Rooms");
    box.AddLine("Maelcum: Giggles and Quiet Rooms");
    box.AddLine("Razor: Giggles and Quiet Rooms");
    box.AddLine("Screenshot Saved");
    std::vector<Drawn> parts = DrawnTexts([&] { box.Draw(); });
    ASSERT_EQ(parts.size(), 5u);
    for (const Drawn& name : DrawnTexts([] { Hud().m_pSimpleTexts[0]->Draw(); })) parts.push_back(name);
    for (const char* name : {"HUD_MISSILEWARNING", "HUD_BOUNDSWARNING", "HUD_EMPWARNING"})
        parts.push_back({name, DrawnBox(name)});
    parts.push_back({"the radar", DrawnPicture(*Hud().m_pRadar)});
    // A LAN round's clock at its widest.
    CHUDNumberStringComponent& timer = *Hud().m_pNumberStrings[5];
    timer.SetValue(5998.0f);
    parts.push_back({"the match timer", DrawnPicture(timer)});
    ASSERT_GT(parts.back().rect.right, parts.back().rect.left) << "the timer draws nothing";
    CHUDTextInputComponent& chat = *Hud().m_pChatLine;
    for (const std::string& typed : {std::string("ok"), std::string("Giggles and Quiet Rooms, a long line of chat to the right"),
                                    std::string(chat.m_u32MaxLength - 1, 'W')}) {
        SCOPED_TRACE(typed);
        chat.m_bVisible = 1;
        chat.m_strText = typed;
        chat.m_u32Cursor = uint32_t(typed.size());
        // The prefix first, the caret last and the text between, and the
        // words of the prefix and the text.
        g_TextMaster.Clear(TEXT_CLEAR_STRINGS);
        const std::vector<DrawnShape> drawn = DrawnShapes([&] { chat.Draw(); });
        ASSERT_GE(drawn.size(), 3u);
        const Rect text = Spanning({drawn.begin() + 1, drawn.end() - 1}), caret = drawn.back().rect;
        const Rect line = Spanning({drawn.begin(), drawn.end() - 1});
        for (const Drawn& part : parts)
            EXPECT_FALSE(line.Overlaps(part.rect)) << "the chat line " << line << " is drawn over " << part.text << " " << part.rect;
        EXPECT_LE(line.right, Width()) << "the chat line runs off the screen";

        // The last letter shown, its ink in the font's texture, then the caret.
        const CachedText* pShown = nullptr;
        for (const CachedText& cached : g_TextMaster.m_StringCache)
            if (cached.m_strText != chat.m_strPrefix) pShown = &cached;
        ASSERT_TRUE(pShown);
        const std::string& shown = pShown->m_strText;
        ASSERT_FALSE(shown.empty());
        ASSERT_LE(shown.size(), typed.size());
        EXPECT_EQ(typed.substr(typed.size() - shown.size()), shown) << "the line shows the part typed last";
        const CFont2D& font = *pShown->m_pFont;
        const char last = shown.back();
        const GlyphCoords& glyph = font.m_Glyphs[last - 32];
        const float side = float(font.m_u32TexWidth);
        const auto cellLeft = uint32_t(glyph.uL * side), cellRight = uint32_t(glyph.uR * side);
        uint32_t inkRight = cellLeft;
        for (uint32_t tx = cellLeft; tx < cellRight; ++tx)
            for (uint32_t ty = uint32_t(glyph.vT * side); ty < uint32_t(glyph.vB * side); ++ty)
                if (font.m_pTexture->TexelArgb(tx, ty) >> 28) inkRight = tx + 1;
        const float lastInk = text.left + float(font.GetTextWidth(shown.substr(0, shown.size() - 1).c_str())) +
                              float(inkRight - cellLeft);
        EXPECT_GE(caret.left, lastInk + 1.0f) << "the caret at " << caret.left << " touches the '" << last << "' that ends at " << lastInk;
    }
    chat.m_bVisible = 0;
}

// A name of 19 letters where the HUD shows names: the pilot's tab, the
// target box and the score list. It is drawn at a size a player reads
// (letters 8 pixels high at least) and inside its room; cut short with an
// ellipsis where the whole name does not fit there.
TEST_P(ShippedHUDRoomTest, ANineteenLetterNameStaysReadableInItsRoom) {
    struct Place {
        const char* what;
        std::function<void(const std::string&)> set;
        std::function<void()> draw;
        float room;
    };
    CHUDSimpleTextComponent& tab = *Hud().m_pSimpleTexts[0];
    CHUDSimpleTextComponent& target = *Hud().m_pSimpleTexts[1];
    CHUDTextTableComponent& list = *Hud().m_pScoreList;
    const std::vector<Place> places = {
        {"the pilot's tab", [&](const std::string& n) { tab.SetString(n); }, [&] { tab.Draw(); }, tab.m_fRoom},
        {"the target box", [&](const std::string& n) { target.SetString(n); target.m_bVisible = 1; },
         [&] { target.Draw(); }, target.m_fRoom},
        {"the score list", [&](const std::string& n) { list.SetCell(1, 2, n); }, [&] { list.Draw(); }, 0.0f},
    };
    for (const std::string name : {"Alexandra Konstanze", "WWWWWWWWWWWWWWWWWWW"}) {
        ASSERT_EQ(name.size(), 19u);
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.what) + " " + name);
            place.set(name);
            bool found = false;
            for (const Drawn& drawn : DrawnTexts(place.draw)) {
                if (drawn.text.substr(0, 3) != name.substr(0, 3)) continue;
                found = true;
                EXPECT_GE(drawn.em, float(READABLE_TEXT_PIXELS))
                    << "\"" << drawn.text << "\" is drawn in letters " << drawn.em << " px high";
                if (drawn.text != name) {
                    EXPECT_EQ(drawn.text.substr(drawn.text.size() - 3), FIT_ELLIPSIS) << drawn.text;
                    EXPECT_EQ(name.substr(0, drawn.text.size() - 3), drawn.text.substr(0, drawn.text.size() - 3));
                }
                if (place.room > 0.0f) {
                    EXPECT_LE(drawn.rect.right - drawn.rect.left, place.room) << drawn.text;
                }
            }
            EXPECT_TRUE(found) << "the name is not drawn";
        }
    }
}

// The meter box's labels (HULL the widest) have air before their bars.
TEST_P(ShippedHUDRoomTest, TheMeterLabelsStandClearOfTheirBars) {
    plat::Image picture;
    ASSERT_TRUE(GeneratedHUDPicture("MeterBox.tga", picture));
    // The labels' last column in the picture.
    uint32_t labelsEnd = 0;
    for (uint32_t y = 2; y + 2 < picture.height; ++y)
        for (uint32_t x = 2; x < picture.width / 2; ++x)
            if (picture.At(x, y) == 0xFFB8CCE0) labelsEnd = std::max(labelsEnd, x + 1);
    ASSERT_GT(labelsEnd, 0u);
    const CHUDComponent& box = *Box("HUD_METER_BOX");
    const float labelsRight = float(box.m_s32ScreenX) + float(labelsEnd) * CHUDComponent::m_fScaleX;
    for (size_t bar = 0; bar < 4; ++bar) {
        const CHUDStatusBarComponent& meter = *Hud().m_pStatusBars[bar];
        EXPECT_GE(float(meter.m_s32ScreenX) - labelsRight, 3.0f)
            << "meter " << bar << "'s frame at " << meter.m_s32ScreenX << " touches its label, which ends at " << labelsRight;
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
    plat::Image box;
    ASSERT_TRUE(GeneratedHUDPicture("SpeedBox.tga", box));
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
