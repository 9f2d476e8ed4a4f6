// The shipped menus through the OpenGL device, walked by scripted keys: the
// title and the fast-action set-up show their texts where the scripts put
// them, the match they start shows the arena, and its end who flew where.
// The pictures are kept as Title_gl.bmp, FastAction_gl.bmp, Match_gl.bmp,
// Pause_gl.bmp and MatchOver_gl.bmp beside the test for a look.
#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "Application/MainWindow.h"
#include "Display/Display.h"
#include "MenuFixture.h"
#include "MenuSystem/MenuText.h"
#include "Platform/Bmp.h"

namespace {

class MenusPicture : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        DestroyMainWindow();
        setenv("QUORVEX_VIDEO", "gl", 1);
        if (!CreateMainWindow()) GTEST_SKIP() << "no display";
        // The window's own keyboard is whatever the display has; the test's
        // keys come from a script.
        g_Input.UseInputSystem(std::make_unique<plat::NullInputSystem>());
        StartShippedGame();
    }
    // A key pressed for a frame, then past the fade it started.
    void Press(uint8_t u8Scan) {
        Tap(u8Scan);
        Frames(45);
    }
    // The last presented frame, kept under the name.
    void Shoot(const char* pszName) {
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(g_Display.GetD3DDevice()->ReadFrontBuffer(m_Pixels, w, h));
        m_u32W = w;
        m_u32H = h;
        plat::WriteBmp((m_StartDir / pszName).string(), w, h, m_Pixels.data(), w * 4);
    }
    // Some pixel near the start of the text is much brighter than the
    // backdrop's blue.
    bool Shows(const char* pszText) const {
        CMenuText* pText = Object<CMenuText>(pszText);
        if (!pText) pText = Object<CSpecialMenuText>(pszText);
        if (!pText) return false;
        const auto x0 = static_cast<int32_t>(pText->m_fX / 640.0f * static_cast<float>(m_u32W));
        const auto y0 = static_cast<int32_t>(pText->m_fY / 480.0f * static_cast<float>(m_u32H));
        const auto side = static_cast<int32_t>(m_u32H / 24);
        for (int32_t y = std::max(y0, 0); y < std::min(y0 + side, static_cast<int32_t>(m_u32H)); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x0 + 4 * side, static_cast<int32_t>(m_u32W)); ++x) {
                const uint32_t c = m_Pixels[static_cast<size_t>(y) * m_u32W + static_cast<size_t>(x)];
                if (((c >> 16) & 0xFF) > 0x70 && ((c >> 8) & 0xFF) > 0x70) return true;
            }
        return false;
    }

    // The sky, scenery and ships of a match: many colours, where a menu
    // over an empty scene has a few gradients.
    size_t Colours() const {
        std::set<uint32_t> colours;
        for (uint32_t c : m_Pixels) colours.insert((c >> 3) & 0x1F1F1F);
        return colours.size();
    }

    std::filesystem::path m_StartDir = std::filesystem::current_path();
    std::vector<uint32_t> m_Pixels;
    uint32_t m_u32W = 0, m_u32H = 0;
};

TEST_F(MenusPicture, TheTitleTheSetUpAndAMatchToItsEndByKeys) {
    Frames(2);
    Press(SCAN_ESC);
    ASSERT_EQ(Current(), "main");
    Frames(40);  // the transition has uncovered the screen
    Shoot("Title_gl.bmp");
    for (const char* pszText : {"TitleTextFastAction", "TitleTextOptions", "TitleTextQuit"})
        EXPECT_TRUE(Shows(pszText)) << pszText;
    Press(SCAN_1);
    ASSERT_EQ(Current(), "fast_action");
    Press(0x2D);  // x: the next rival, whose ship then turns at the bottom
    Frames(10);
    Shoot("FastAction_gl.bmp");
    for (const char* pszText : {"FastActionHeading", "FastActionShipsLabel", "FastActionLengthsLabel", "FastActionStartText"})
        EXPECT_TRUE(Shows(pszText)) << pszText;

    Press(SCAN_1);
    ASSERT_EQ(Current(), "playing");
    Frames(30);
    Shoot("Match_gl.bmp");
    EXPECT_GE(Colours(), 200u);
    Press(SCAN_ESC);
    EXPECT_EQ(Current(), "pause");
    Shoot("Pause_gl.bmp");
    for (const char* pszText : {"PauseHeading", "PauseEndText", "PauseHint"}) EXPECT_TRUE(Shows(pszText)) << pszText;
    Press(SCAN_ESC);
    ASSERT_EQ(Current(), "playing");

    g_Game.m_pLevel->m_bDecided = 1;  // as the last kill does
    Frames(30);
    ASSERT_EQ(Current(), "match_over");
    Shoot("MatchOver_gl.bmp");
    for (const char* pszText : {"MatchOverHeading", "MatchOverPilot", "MatchOverLevel"})
        EXPECT_TRUE(Shows(pszText)) << pszText;
    Press(SCAN_ESC);
    EXPECT_EQ(Current(), "death_free_over");
}

}  // namespace
