// The shipped menus at every size the display offers, with the real fonts:
// rich text whose pieces follow each other as they are drawn, texts that
// keep to the room the menus give them, and names typed into text boxes
// that fit their rows and stand on their labels' baselines.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Application/MainWindow.h"
#include "Core/Config.h"
#include "Display/FitText.h"
#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "MenuFixture.h"
#include "MenuSystem/ComplexText.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuLinks.h"
#include "MenuSystem/MenuText.h"
#include "MenuSystem/MenuTextInput.h"

namespace {

class MenuLayout : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        DestroyMainWindow();
        setenv("QUORVEX_VIDEO", "gl", 1);
        if (!CreateMainWindow()) GTEST_SKIP() << "no display";
        g_Input.UseInputSystem(std::make_unique<plat::NullInputSystem>());
        StartShippedGame();
    }

    static void SetMode(uint16_t u16Width, uint16_t u16Height) {
        DisplayModeRecord mode = g_Display.GetDisplayMode();
        mode.m_u16Width = u16Width;
        mode.m_u16Height = u16Height;
        mode.m_bFullScreen = 0;
        ASSERT_TRUE(g_Display.SetDisplayMode(mode));
        ASSERT_EQ(g_Display.GetDisplayMode().m_u16Width, u16Width);
    }

    // Where a text is drawn, in back-buffer pixels: its left edge and its
    // width in the font it is drawn with.
    static float DrawnLeft(const CMenuText& text) {
        return std::round(text.m_fX * static_cast<float>(g_Display.GetDisplayMode().m_u16Width) / 640.0f);
    }
    static float DrawnWidth(const CMenuText& text) {
        CFont2D* pFont = g_TextMaster.GetFont(text.ScaledFont());
        return pFont ? static_cast<float>(pFont->GetTextWidth(text.m_strText.c_str())) : 0.0f;
    }
    // The text box drawn as its menu draws it, alone on a black screen and
    // with its caret hidden: one past the rightmost pixel its text lit, or
    // -1 when the picture could not be read.
    static int32_t InkRight(CMenuTextInput& box) {
        const uint8_t bActivated = box.m_bActivated;
        box.m_bActivated = 0;
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        const bool bDrawn = g_Display.ClearTo(0, 0, 0) && g_Display.BeginScene() && (box.Render(), true) &&
                            g_Display.EndScene() && g_Display.Present() &&
                            g_Display.GetD3DDevice()->ReadFrontBuffer(pixels, w, h);
        box.m_bActivated = bActivated;
        if (!bDrawn) return -1;
        int32_t right = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = uint32_t(right); x < w; ++x)
                if (pixels[size_t(y) * w + x] & 0x00FFFFFF) right = int32_t(x) + 1;
        return right;
    }
};

struct Mode {
    uint16_t width, height;
};
constexpr Mode MODES[] = {{640, 480}, {1024, 768}, {1280, 1024}, {800, 600}, {640, 480}};

TEST_F(MenuLayout, TheHelpPagesPiecesFollowEachOtherAndStayOnTheScreenAtEverySize) {
    CComplexText* pHelp = Object<CComplexText>("HelpText");
    ASSERT_NE(pHelp, nullptr);
    for (const Mode mode : MODES) {
        SCOPED_TRACE(std::to_string(mode.width) + "x" + std::to_string(mode.height));
        SetMode(mode.width, mode.height);
        pHelp->Update();
        // The pieces of each line in order across it.
        std::map<float, std::vector<const CMenuText*>> lines;
        for (const CMenuText& piece : pHelp->m_Pieces) lines[piece.m_fY].push_back(&piece);
        size_t joins = 0;
        for (auto& [y, pieces] : lines) {
            std::sort(pieces.begin(), pieces.end(), [](auto* a, auto* b) { return a->m_fX < b->m_fX; });
            for (size_t i = 0; i + 1 < pieces.size(); ++i) {
                SCOPED_TRACE("\"" + pieces[i]->m_strText + "\" then \"" + pieces[i + 1]->m_strText + "\"");
                const float fEnd = DrawnLeft(*pieces[i]) + DrawnWidth(*pieces[i]);
                const float fNext = DrawnLeft(*pieces[i + 1]);
                // Each piece ends with its blank: the next one starts where
                // it ends, to the pixel the rounding of either leaves.
                EXPECT_LE(fEnd, fNext + 1.0f);
                EXPECT_GE(fEnd, fNext - 1.0f);
                ++joins;
            }
            const CMenuText& last = *pieces.back();
            EXPECT_LE(DrawnLeft(last) + DrawnWidth(last), static_cast<float>(mode.width));
            // The page is the screen: no line runs off its bottom either.
            uint32_t u32LineHeight = 0;
            for (const CMenuText* pPiece : pieces) {
                if (CFont2D* pFont = g_TextMaster.GetFont(pPiece->ScaledFont()))
                    u32LineHeight = std::max(u32LineHeight, pFont->m_u32LineHeight);
            }
            EXPECT_LE(MenuPixelDown(y) + static_cast<float>(u32LineHeight), static_cast<float>(mode.height))
                << "the line ending \"" << last.m_strText << "\" runs off the bottom";
        }
        EXPECT_GT(joins, 20u);
    }
}

// What a menu shows, in virtual units: its texts as drawn and its images.
struct Box {
    std::string name;
    float left, top, right, bottom;
    bool text;
};

// The room between two boxes: how far apart they stand along the axis on
// which they are apart (0 or less when they meet).
float Apart(const Box& a, const Box& b) {
    const float across = std::max(b.left - a.right, a.left - b.right);
    const float down = std::max(b.top - a.bottom, a.top - b.bottom);
    return std::max(across, down);
}

class MenuRoom : public MenuLayout {
protected:
    // A text's box where it is drawn: the centring of "center_h" texts
    // keeps their middle where a linearly grown text would have it.
    static void AddText(CMenuText& text, const std::string& menu, std::vector<Box>& boxes) {
        if (!text.m_bVisible || text.m_strText.empty() || text.m_CurrentColor.a == 0.0f) return;
        const float fScreen = static_cast<float>(g_Display.GetDisplayMode().m_u16Width);
        float fLeft = text.m_fX;
        const float fWidth = DrawnWidth(text) * 640.0f / fScreen;
        if (text.m_s32XMode == 2)
            fLeft -= (fWidth - static_cast<float>(text.NominalWidth())) / 2.0f;
        CFont2D* pFont = g_TextMaster.GetFont(text.ScaledFont());
        const float fHeight = pFont ? static_cast<float>(pFont->m_u32LineHeight) * 480.0f /
                                          static_cast<float>(g_Display.GetDisplayMode().m_u16Height)
                                    : 0.0f;
        boxes.push_back({menu + "/" + text.m_strName + " \"" + text.m_strText + "\"", fLeft, text.m_fY,
                         fLeft + fWidth, text.m_fY + fHeight, true});
    }
    static void Add(CMenuObject* pObject, const std::string& menu, std::vector<Box>& boxes) {
        if (auto* pLink = dynamic_cast<CMenuObjectLink*>(pObject)) {
            pLink->PostUpdate();
            for (CMenuObject* pSub : pLink->m_SubObjects) Add(pSub, menu, boxes);
        } else if (auto* pText = dynamic_cast<CMenuText*>(pObject)) {
            if (dynamic_cast<CSpecialMenuText*>(pText)) return;
            AddText(*pText, menu, boxes);
        } else if (auto* pImage = dynamic_cast<CMenuImage*>(pObject)) {
            if (!pImage->m_bVisible || !pImage->m_pImage) return;
            const float w = std::fabs(pImage->m_fScaleX) * static_cast<float>(pImage->m_pImage->m_u32Width);
            const float h = std::fabs(pImage->m_fScaleY) * static_cast<float>(pImage->m_pImage->m_u32Height);
            boxes.push_back({menu + "/" + pImage->m_strName, pImage->m_fX, pImage->m_fY, pImage->m_fX + w,
                             pImage->m_fY + h, false});
        }
    }
    // Every menu's boxes at the current size, in the same order each time.
    static std::map<std::string, std::vector<Box>> AllBoxes() {
        std::map<std::string, std::vector<Box>> menus;
        const CAssetGroup* pGroup = g_Assets.FindTypeGroup(CMenu::TYPE_NAME);
        if (!pGroup) return menus;
        for (CAsset* pAsset : *pGroup) {
            auto* pMenu = static_cast<CMenu*>(pAsset);
            std::vector<Box>& boxes = menus[pMenu->m_strName];
            for (CMenuObject* pObject : pMenu->m_Objects) Add(pObject, pMenu->m_strName, boxes);
        }
        return menus;
    }
};

// Whatever stands clear of a text at 640x480 (another text, an arrow, the
// screen's edges) stays clear of it at every other size.
TEST_F(MenuRoom, EveryTextKeepsClearOfWhatItIsClearOfAt640x480) {
    SetMode(640, 480);
    const auto reference = AllBoxes();
    size_t pairs = 0;
    for (const Mode mode : MODES) {
        if (mode.width == 640) continue;
        SCOPED_TRACE(std::to_string(mode.width) + "x" + std::to_string(mode.height));
        SetMode(mode.width, mode.height);
        const auto now = AllBoxes();
        const float fPixel = 640.0f / static_cast<float>(mode.width);
        for (const auto& [menu, boxes] : reference) {
            const std::vector<Box>& at = now.at(menu);
            ASSERT_EQ(at.size(), boxes.size()) << menu;
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (!boxes[i].text) continue;
                const bool inside = boxes[i].left >= 0.0f && boxes[i].right <= 640.0f;
                if (inside) {
                    EXPECT_GE(at[i].left, 0.0f) << at[i].name;
                    EXPECT_LE(at[i].right, 640.0f) << at[i].name;
                }
                for (size_t j = 0; j < boxes.size(); ++j) {
                    if (j == i || (boxes[j].text && j < i)) continue;
                    const float fApart = Apart(boxes[i], boxes[j]);
                    if (fApart < 1.0f) continue;
                    ++pairs;
                    // As far apart as at 640x480, or two pixels of this
                    // screen at least, less a pixel of rounding.
                    EXPECT_GE(Apart(at[i], at[j]), std::min(fApart, 2.0f * fPixel) - fPixel)
                        << at[i].name << " and " << at[j].name << " were " << fApart << " apart";
                }
            }
        }
    }
    EXPECT_GT(pairs, 1000u);
}

// The name page and both LAN set-ups with an ordinary long name and the
// longest the game accepts in its widest letters: each stays inside its row
// (the name page: the screen), and the typed text's baseline is its
// label's, at the smallest and a large screen.
TEST_F(MenuLayout, EveryAcceptedNameFitsItsBoxOnItsLabelsBaseline) {
    struct Place {
        const char *pszBox, *pszLabel, *pszRow;
    };
    const Place places[] = {{"NameBox", "NameLabel", nullptr},
                            {"HostName", "HostNameLabel", "HostNameRow"},
                            {"JoinName", "JoinNameLabel", "JoinNameRow"}};
    const std::string strSavedName = g_Config.m_strPlayerName;
    for (const Mode mode : {Mode{640, 480}, Mode{1280, 1024}}) {
        SCOPED_TRACE(std::to_string(mode.width) + "x" + std::to_string(mode.height));
        SetMode(mode.width, mode.height);
        const float fAcross = float(mode.width) / 640.0f;
        for (const char* pszName : {"Alexander Thompson", "WWWWWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMMMMM"}) {
            g_Config.m_strPlayerName = pszName;
            RefreshTextBoxes(nullptr);
            for (const Place& place : places) {
                SCOPED_TRACE(std::string(place.pszBox) + " " + pszName);
                CMenuTextInput& box = *Object<CMenuTextInput>(place.pszBox);
                box.PostUpdate();
                const CHUDTextInputComponent& line = box.m_Component;
                ASSERT_EQ(line.m_strText, pszName);
                float fRoomRight = float(mode.width);
                if (place.pszRow) {
                    const CMenuImage& row = *Object<CMenuImage>(place.pszRow);
                    fRoomRight = (row.m_fX + std::fabs(row.m_fScaleX) * float(row.m_pImage->m_u32Width)) * fAcross;
                }
                // What the box draws, measured on the screen.
                const int32_t s32InkRight = InkRight(box);
                ASSERT_GE(s32InkRight, 0) << "the picture could not be read";
                EXPECT_LE(float(s32InkRight), fRoomRight)
                    << "the name runs to " << s32InkRight - line.m_s32ScreenX << " px from the box's left"
                    << (s32InkRight >= mode.width ? " (off the screen)" : "") << ", past its "
                    << fRoomRight - float(line.m_s32ScreenX) << " px of room";
                const FittedText fitted = FitTextToRoom(line.m_Font.m_Spec, line.m_strText, line.m_fRoom);
                const CFont2D& font = *g_TextMaster.GetFont(fitted.m_Spec);
                const CMenuText& label = *Object<CMenuText>(place.pszLabel);
                const CFont2D& labelFont = *g_TextMaster.GetFont(label.ScaledFont());
                EXPECT_GT(float(line.m_s32ScreenX),
                          MenuPixelAcross(label.m_fX) + float(labelFont.GetTextWidth(label.m_strText.c_str())))
                    << "after its label";
                const float fLabelBaseline = MenuPixelDown(label.m_fY) + float(labelFont.m_u32Ascent);
                EXPECT_EQ(float(line.m_s32ScreenY) + fitted.m_fDown + float(font.m_u32Ascent), fLabelBaseline);
            }
        }
    }
    g_Config.m_strPlayerName = strSavedName;
}

}  // namespace
