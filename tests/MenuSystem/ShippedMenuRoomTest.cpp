// The shipped fast-action set-up at the smallest and a large screen, with
// the game's own font rasteriser: the rival's ship, turning, never covers a
// text of the screen, whichever rival is picked.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Display/DisplayMesh.h"
#include "MenuFixture.h"
#include "MenuOnScreen.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuLinks.h"
#include "MenuSystem/MenuMesh.h"
#include "Platform/Font.h"
#include "Platform/XMesh.h"

namespace {

class ShippedMenuRoomTest : public ShippedMenuTest {
protected:
    void SetUp() override {
        plat::SetFontRasterizer(plat::CreateFreeTypeRasterizer());
        ShippedMenuTest::SetUp();
    }
    void TearDown() override {
        ShippedMenuTest::TearDown();
        plat::SetFontRasterizer(nullptr);
    }

    static void SetMode(uint16_t w, uint16_t h) {
        g_Display.m_CurrentMode.m_u16Width = w;
        g_Display.m_CurrentMode.m_u16Height = h;
    }

    // Every text the menu shows, where it is drawn.
    static void AddTexts(CMenuObject* pObject, std::vector<DrawnText>& texts) {
        if (auto* pList = dynamic_cast<CListLink*>(pObject)) {
            if (CMenuObject* pShown = pList->Current()) AddTexts(pShown, texts);
        } else if (auto* pLink = dynamic_cast<CMenuObjectLink*>(pObject)) {
            for (CMenuObject* pSub : pLink->m_SubObjects) AddTexts(pSub, texts);
        } else if (auto* pText = dynamic_cast<CMenuText*>(pObject)) {
            if (pText->m_bVisible && !pText->m_strText.empty() && pText->m_CurrentColor.a != 0.0f)
                texts.push_back({pText->m_strName + " \"" + pText->m_strText + "\"", DrawnRect([&] { pText->Render(); })});
        }
    }

    // The screen a mesh of the menu sweeps in one whole turn about its
    // upright axis, in pixels: where its draws land, drawn at each of 72
    // steps of the turn.
    static ScreenRect Sweep(CMenuMesh& mesh) {
        constexpr int STEPS = 72;
        const float fSavedFrame = g_Game.m_fFrameSeconds;
        // The frame time that turns the mesh one step.
        g_Game.m_fFrameSeconds = 6.2831853f / float(STEPS) / 0.62831855f;
        std::vector<DrawnShape> swept;
        for (int step = 0; step < STEPS; ++step)
            for (const DrawnShape& shape : DrawnShapes([&] { mesh.Render(); })) {
                // Clip space to the screen's pixels, y down.
                const float w = ScreenWidth(), h = ScreenHeight();
                swept.push_back({{(shape.rect.left + 1.0f) * w / 2.0f, (1.0f - shape.rect.top) * h / 2.0f,
                                  (shape.rect.right + 1.0f) * w / 2.0f, (1.0f - shape.rect.bottom) * h / 2.0f}});
            }
        g_Game.m_fFrameSeconds = fSavedFrame;
        return Spanning(swept);
    }
};

// Every ship the player may fly (its equipment is listed) against every
// rival's ship turning beside it, at both sizes.
TEST_F(ShippedMenuRoomTest, TheRivalsTurningShipCoversNoTextOfTheFastActionSetUp) {
    Frames(2);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "main");
    Tap(SCAN_1);
    ASSERT_EQ(Current(), "fast_action");
    CMenu& menu = *Menu("fast_action");
    auto* pShips = Object<CListLink>("FastActionShips");
    auto* pRivals = Object<CListLink>("FastActionRivals");
    auto* pMesh = Object<CMenuMesh>("FastActionRivalMesh");
    ASSERT_TRUE(pShips && pRivals && pMesh);
    constexpr std::pair<uint16_t, uint16_t> SIZES[] = {{640, 480}, {1280, 1024}};
    struct Shown {
        std::string what;
        uint16_t width;
        std::vector<DrawnText> texts;
    };
    struct Swept {
        std::string rival;
        uint16_t width;
        ScreenRect rect;
    };
    std::vector<Shown> screens;
    std::vector<Swept> ships;
    for (size_t pick = 0; pick < pShips->m_SubObjects.size(); ++pick) {
        for (const auto& [w, h] : SIZES) {
            SetMode(w, h);
            menu.Render();  // the special texts take what they show
            Shown& shown = screens.emplace_back(Shown{"flying " + g_GameSettings.m_strPlayerShip, w, {}});
            for (CMenuObject* pObject : menu.m_Objects) AddTexts(pObject, shown.texts);
        }
        Tap(0x1F);  // s: the next ship
    }
    for (size_t pick = 0; pick < pRivals->m_SubObjects.size(); ++pick) {
        for (const auto& [w, h] : SIZES) {
            SetMode(w, h);
            menu.Render();
            if (!pMesh->Source() || !pMesh->m_Display.m_pMesh) continue;  // NONE and RANDOM show no ship
            ships.push_back({g_GameSettings.m_strOpponentShips[1], w, Sweep(*pMesh)});
        }
        Tap(0x2D);  // x: the next rival
    }
    EXPECT_GE(screens.size(), 16u);
    EXPECT_GE(ships.size(), 16u) << "every rival's ship at both sizes";
    for (const Shown& screen : screens) {
        ASSERT_GT(screen.texts.size(), 20u) << screen.what;
        for (const Swept& ship : ships) {
            if (ship.width != screen.width) continue;
            for (const DrawnText& text : screen.texts)
                EXPECT_FALSE(ship.rect.Overlaps(text.rect))
                    << screen.width << " wide, " << screen.what << ": the rival " << ship.rival << "'s ship, turning over "
                    << ship.rect << ", covers " << text.text << " " << text.rect;
        }
    }
    for (const Swept& ship : ships) {
        const float h = ship.width == 640 ? 480.0f : 1024.0f;
        EXPECT_TRUE((ScreenRect{0.0f, 0.0f, float(ship.width), h}.Contains(ship.rect)))
            << "the rival " << ship.rival << "'s ship, turning over " << ship.rect << ", leaves the screen";
    }
}

}  // namespace
