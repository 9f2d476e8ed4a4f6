// Text through the real rasteriser and the OpenGL device: what reaches the
// screen is exactly the glyphs of the font texture, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Display/Display.h"
#include "Display/TextMaster.h"
#include "Platform/Font.h"
#include "Platform/GlGraphics.h"
#include "Platform/WindowSdl.h"

namespace {

constexpr uint16_t W = 320, H = 96;

class GlText : public ::testing::Test {
protected:
    void SetUp() override {
        // The rasteriser goes in before any font is built, so that glyphs come from FreeType.
        plat::SetFontRasterizer(plat::CreateFreeTypeRasterizer());
        // Without a screen the tests are skipped, but TearDown still runs, so its releases must
        // cope with nothing having been created.
        if (!m_Window.Create("text", W, H)) GTEST_SKIP() << "no display";
        g_Display.UseGraphicsSystem(std::make_unique<plat::GlGraphicsSystem>());
        g_Display.SetWindow(&m_Window);
        ASSERT_TRUE(g_Display.Create());
        DisplayModeRecord mode;
        mode.m_u16Width = W;
        mode.m_u16Height = H;
        mode.m_u8BitsPerPixel = 32;
        ASSERT_TRUE(g_Display.SetDisplayMode(mode));
        ASSERT_TRUE(g_TextMaster.Create());
    }
    void TearDown() override {
        // Fonts hold textures and buffers of the device, so they go before the display does.
        g_TextMaster.Release();
        g_Display.Release();
        // The window is a member and dies with the fixture, while g_Display lives on and must not
        // keep its address.
        g_Display.SetWindow(nullptr);
        plat::SetFontRasterizer(nullptr);
    }

    plat::SdlWindow m_Window;
};

// The ink bounds of one glyph's cell in the font texture.
struct CellInk {
    // The bounds start inside out, so the first inked pixel sets all four. A blank cell keeps them
    // that way, so its bounds mean nothing.
    int32_t minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    uint32_t pixels = 0;
    std::vector<uint8_t> alpha;  // cell-sized, row by row
    uint32_t width = 0, height = 0;
    // Coordinates are relative to the cell and are not range checked.
    bool At(int32_t x, int32_t y) const { return alpha[size_t(y) * width + x] > 0; }
};

CellInk InkOf(const CFont2D& font, char ch) {
    // The glyph table starts at the space, so ch must be 32 or more; 'l' is 108 and uses entry 76.
    const GlyphCoords& g = font.m_Glyphs[ch - 32];
    // The width scales both u and v, which holds for a square texture.
    const float side = float(font.m_u32TexWidth);
    const auto x0 = uint32_t(g.uL * side), y0 = uint32_t(g.vT * side);
    CellInk ink;
    ink.width = uint32_t(g.uR * side) - x0;
    ink.height = uint32_t(g.vB * side) - y0;
    for (uint32_t y = 0; y < ink.height; ++y)
        for (uint32_t x = 0; x < ink.width; ++x) {
            const uint8_t a = uint8_t(font.m_pTexture->TexelArgb(x0 + x, y0 + y) >> 24);
            ink.alpha.push_back(a);
            // Any alpha above zero counts as ink, soft edges included.
            if (!a) continue;
            ++ink.pixels;
            ink.minX = std::min<int32_t>(ink.minX, x);
            ink.maxX = std::max<int32_t>(ink.maxX, x);
            ink.minY = std::min<int32_t>(ink.minY, y);
            ink.maxY = std::max<int32_t>(ink.maxY, y);
        }
    return ink;
}

TEST_F(GlText, DefaultFontResolvesToLegibleGlyphs) {
    CFont2D* font = g_TextMaster.GetFont(g_DefaultFont);
    ASSERT_TRUE(font && font->m_bReady);
    EXPECT_EQ(font->m_u32TexWidth, 256u);
    EXPECT_GE(font->m_u32LineHeight, 17u);  // 13 points at 96 dpi is a 17-pixel em
    EXPECT_LE(font->m_u32LineHeight, 26u);

    EXPECT_EQ(InkOf(*font, ' ').pixels, 0u);
    const CellInk l = InkOf(*font, 'l');
    // The shapes are judged by proportion and not by exact pixels, so a different outline font can
    // still pass.
    EXPECT_GT(l.maxY - l.minY + 1, 3 * (l.maxX - l.minX + 1)) << "'l' is a tall thin stroke";
    const CellInk dash = InkOf(*font, '-');
    EXPECT_GT(dash.maxX - dash.minX + 1, 2 * (dash.maxY - dash.minY + 1)) << "'-' is a flat bar";
    EXPECT_GT(dash.minY, l.minY + 4) << "'-' sits at mid height";
    const CellInk o = InkOf(*font, 'o');
    const int32_t cx = (o.minX + o.maxX) / 2, cy = (o.minY + o.maxY) / 2;
    EXPECT_FALSE(o.At(cx, cy)) << "'o' has a hole";
    // One column of slack allows for a curve whose outermost column does not reach the middle row.
    EXPECT_TRUE(o.At(o.minX, cy) || o.At(o.minX + 1, cy));
    EXPECT_TRUE(o.At(o.maxX, cy) || o.At(o.maxX - 1, cy));
    const CellInk W_ = InkOf(*font, 'W');
    EXPECT_GT(W_.maxX - W_.minX, l.maxX - l.minX + 6) << "'W' is wide";
    // Capitals reach higher than the x-height letters.
    EXPECT_LT(W_.minY, o.minY - 2);
}

TEST_F(GlText, ALineOfTextHasInkExactlyWhereItsGlyphsAre) {
    const char* text = "Quorvex 0.70 - Hull 100%";
    // Whole numbers keep each texel on one pixel; a fraction would be rounded and hide an offset
    // error.
    const float penX = 21.0f, penY = 30.0f;
    ASSERT_TRUE(g_Display.ClearTo(0, 0, 0));
    ASSERT_TRUE(g_Display.BeginScene());
    ASSERT_TRUE(g_TextMaster.TextOut(text, penX, penY, 0xFFFFFFFF));
    // TextOut has just queued the text, so the flush must come before EndScene for it to be in
    // this frame.
    g_TextMaster.Flush();
    ASSERT_TRUE(g_Display.EndScene());
    ASSERT_TRUE(g_Display.Present());

    std::vector<uint32_t> screen;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(g_Display.GetD3DDevice()->ReadFrontBuffer(screen, w, h));
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);

    // What the screen should hold: each character's cell copied texel for
    // pixel from the font texture with its top-left at the pen, white with
    // the texel's alpha over black; black everywhere else.
    const CFont2D& font = *g_TextMaster.GetFont(g_DefaultFont);
    std::vector<int32_t> expected(size_t{W} * H, 0);
    const float side = float(font.m_u32TexWidth);
    int32_t pen = int32_t(penX);
    for (const char* p = text; *p; ++p) {
        const GlyphCoords& g = font.m_Glyphs[*p - 32];
        const auto u0 = uint32_t(g.uL * side), t0 = uint32_t(g.vT * side);
        const auto cellW = int32_t(g.uR * side) - int32_t(u0), cellH = int32_t(g.vB * side) - int32_t(t0);
        for (int32_t y = 0; y < cellH; ++y)
            for (int32_t x = 0; x < cellW; ++x) {
                // This stops the test before it writes past the expected picture if the font is
                // too wide or tall for the window.
                ASSERT_TRUE(pen + x < W && int32_t(penY) + y < H);
                expected[size_t(int32_t(penY) + y) * W + pen + x] =
                    int32_t(font.m_pTexture->TexelArgb(u0 + x, t0 + y) >> 24);
            }
        // The pen moves by the full cell width, so cells do not overlap and plain assignment above
        // is enough.
        pen += cellW;
    }
    // The layout width must equal the sum of the same cell widths.
    EXPECT_EQ(uint32_t(pen - int32_t(penX)), font.GetTextWidth(text));

    uint32_t inked = 0, mismatches = 0;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            const uint32_t px = screen[size_t(y) * W + x];
            const int32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            const int32_t want = expected[size_t(y) * W + x];
            if (r) ++inked;
            // White over black turns alpha directly into grey: alpha 128 should read 128 in all
            // three channels. Two steps of slack cover rounding in the blend.
            const bool ok = std::abs(r - want) <= 2 && r == g && g == b;
            // All mismatches are counted, but the first ten are printed to keep a broken run
            // readable.
            if (!ok && ++mismatches <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << r << "," << g << "," << b << ", want " << want;
        }
    EXPECT_EQ(mismatches, 0u);
    // An empty font texture would match a black screen perfectly, so the picture must also hold
    // some ink.
    EXPECT_GT(inked, 200u) << "the text is on the screen";
}

}  // namespace
