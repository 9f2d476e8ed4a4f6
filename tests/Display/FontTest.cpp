/*
 * Checks CFont2D without a real font or screen, on the fake rasteriser and the null device. A test
 * fills a FontSpec, calls Init, which sizes the texture and fills the glyph table, and then
 * follows text through BuildText, which lays it out as a record of vertices, and DrawText, which
 * copies that record into the font's vertex buffer in batches. Results are read back from four
 * places: the fonts the fake has opened, the texels, the recorded draw calls and the vertex
 * buffer. Init has to come first, because after Release the font measures nothing, builds nothing
 * and may not draw.
 */
#include "Display/Font2D.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Display/FontTestDisplay.h"
#include "Support/FatalErrorHook.h"

namespace {

// The fake's cells at 13 points: MulDiv(13, 96, 72) = 17 pixels of em,
// 8 x 17 cells, packed 9 pixels apart.
constexpr uint32_t CELL_W = 8;
constexpr uint32_t CELL_H = 17;

// The fixture's device allows textures of 2048, so the sides of 256 to 1024 asked for here are not
// cut down. The small-device test needs another limit, so it makes its own display under another
// suite name, as googletest does not let TEST and TEST_F share one.
class Font2DTest : public FontTestDisplay {};

// Fields not set here, such as italic and antialias, keep FontSpec's own defaults.
FontSpec Spec(uint32_t points, const char* face = "Verdana", bool bold = false) {
    FontSpec spec;
    spec.m_strFaceName = face;
    spec.m_u32PointSize = points;
    spec.m_bBold = bold ? 1 : 0;
    return spec;
}

// The table starts at the blank, code 32, so 'A' (65) is entry 33 and '~' (126) is entry 94, the
// last of 95. The index is not checked, so ch must be printable ASCII.
const GlyphCoords& Glyph(const CFont2D& font, char ch) { return font.m_Glyphs[ch - 32]; }

TEST_F(Font2DTest, TextureSideAndPixelHeightFollowThePointSize) {
    // The pairs 15/16 and 40/41 stand on both sides of the points where the texture side doubles.
    // Pixel heights are points * 96 / 72 rounded to nearest: 8 gives 10.67, so 11, and 16 gives
    // 21.33, so 21.
    const struct {
        uint32_t points, side, pixelHeight;
    } cases[] = {{8, 256, 11}, {13, 256, 17}, {15, 256, 20}, {16, 512, 21}, {40, 512, 53}, {41, 1024, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        CFont2D font;
        ASSERT_TRUE(font.Init(Spec(c.points)));
        EXPECT_EQ(font.m_u32TexWidth, c.side);
        EXPECT_EQ(font.m_u32TexHeight, c.side);
        ASSERT_TRUE(font.m_pTexture);
        EXPECT_EQ(font.m_pTexture->Width(), c.side);
        EXPECT_EQ(font.m_pTexture->Format(), plat::PixelFormat::A4R4G4B4);
        EXPECT_EQ(font.m_pTexture->GetPool(), plat::Pool::Managed);
        EXPECT_FLOAT_EQ(font.m_fTexScale, 1.0f);
        // The last entry belongs to the Init just made, since the fake's list grows with every
        // pass of the loop.
        EXPECT_EQ(Fake().m_Opened.back().pixelHeight, c.pixelHeight);
        EXPECT_EQ(font.m_u32LineHeight, c.pixelHeight);  // the fake's cell height
    }
}

TEST(Font2DSmallDevice, TextureShrinksToTheDeviceLimitAndDrawsAtFullSize) {
    // The limit has to be known when the device is set up, so it goes in through the constructor
    // and not afterwards.
    NullFontDisplay display(256);
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(20)));  // asks for 512
    EXPECT_EQ(font.m_u32TexWidth, 256u);
    EXPECT_FLOAT_EQ(font.m_fTexScale, 0.5f);
    // MulDiv(20, trunc(96 * 0.5), 72) = 13 pixels: the fake's cell is 6 x 13.
    EXPECT_EQ(display.Fake().m_Opened.back().pixelHeight, 13u);
    auto record = font.BuildText("A");
    ASSERT_TRUE(record);
    // Laid out at twice the texture's size, as if the texture had been 512.
    EXPECT_FLOAT_EQ(record->m_Vertices[2].x - record->m_Vertices[0].x, 12.0f);
    // Vertex 0 is bottom left, 1 top left and 2 bottom right, so these differences are the quad's
    // width and height: 6 / 0.5 = 12 and 13 / 0.5 = 26.
    EXPECT_FLOAT_EQ(record->m_Vertices[0].y - record->m_Vertices[1].y, 26.0f);
}

TEST_F(Font2DTest, GlyphsPackInRowsOnePixelApartAndWrapAtTheEdge) {
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(13)));
    const float side = 256.0f;
    // 28 cells fit a row (27 * 9 + 8 + 1 <= 256); the 29th starts row 2.
    const struct {
        // With 28 cells to a row, a glyph's place follows from its code: 'X' is entry 88 - 32 = 56
        // = 2 * 28 and opens the third row, and '~' is entry 94 = 3 * 28 + 10, the eleventh cell
        // of the fourth. Rows are 17 + 1 = 18 pixels apart.
        char ch;
        uint32_t x, y;
    } cases[] = {{' ', 0, 0}, {'!', 9, 0}, {';', 27 * 9, 0}, {'<', 0, 18}, {'=', 9, 18}, {'X', 0, 36}, {'t', 0, 54},
                 {'~', 10 * 9, 54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        const GlyphCoords& g = Glyph(font, c.ch);
        EXPECT_FLOAT_EQ(g.uL, c.x / side);
        EXPECT_FLOAT_EQ(g.vT, c.y / side);
        EXPECT_FLOAT_EQ(g.uR, (c.x + CELL_W) / side);
        EXPECT_FLOAT_EQ(g.vB, (c.y + CELL_H) / side);
    }
    EXPECT_EQ(font.m_u32LineHeight, CELL_H);

    // The texture is white everywhere; the glyph ink is its alpha.
    const plat::Texture& tex = *font.m_pTexture;
    // The cell of '!' starts at x 9, so (9, 0) is its corner and (10, 1) the first texel inside
    // the border. The cell of '<' starts at (0, 18), which makes (1, 19) the same point of that
    // cell.
    EXPECT_EQ(tex.TexelArgb(9, 0), 0x00FFFFFFu);        // '!' cell border: transparent
    EXPECT_EQ(tex.TexelArgb(10, 1), 0xFFFFFFFFu);       // '!' ink
    EXPECT_EQ(tex.TexelArgb(8, 5), 0x00FFFFFFu);        // the gap between cells
    EXPECT_EQ(tex.TexelArgb(3, 3), 0x00FFFFFFu);        // the space has no ink
    EXPECT_EQ(tex.TexelArgb(1, 19), 0xFFFFFFFFu);       // '<' on the second row
    // The fourth row covers y 54 to 70, so nothing is drawn at 200.
    EXPECT_EQ(tex.TexelArgb(200, 200), 0x00FFFFFFu);    // below the last row
}

TEST_F(Font2DTest, LetterIIsOneTexelNarrowerAbove21Points) {
    for (uint32_t points : {21u, 22u}) {
        SCOPED_TRACE(points);
        CFont2D font;
        ASSERT_TRUE(font.Init(Spec(points)));
        const float side = static_cast<float>(font.m_u32TexWidth);
        const float iWidth = (Glyph(font, 'i').uR - Glyph(font, 'i').uL) * side;
        // The fake's cells all have one width, so 'j' shows what 'i' would measure without the
        // special case. Multiplying by the side turns texture coordinates back into texels.
        const float jWidth = (Glyph(font, 'j').uR - Glyph(font, 'j').uL) * side;
        EXPECT_FLOAT_EQ(iWidth, points > 21 ? jWidth - 1 : jWidth);
    }
}

// Cells that run past the bottom of the texture are cut, not written past it.
TEST_F(Font2DTest, AFontTooBigForItsTextureStaysInsideIt) {
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(400)));  // 533-pixel em: 3 rows of 1024 are needed for 95 cells
    EXPECT_EQ(font.m_u32TexWidth, 1024u);
    // Only the pixels are cut. The coordinates of a glyph that does not fit still point below the
    // texture.
    EXPECT_GT(Glyph(font, '~').vB, 1.0f);
    // The second row starts at 533 + 1 = 534 and would end at 1067, so the edge at 1024 cuts
    // through it and row 1023 still has ink. The shift leaves the top four bits of alpha, which is
    // all that A4R4G4B4 stores.
    EXPECT_EQ(font.m_pTexture->TexelArgb(100, 1023) >> 28, 0xFu);  // the second row's ink runs to the last row
}

TEST_F(Font2DTest, BuiltVerticesOfTextWithNewlineAndNonPrintables) {
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(13)));
    // Where char is signed, 0xE9 is a negative number, so it has to be turned away before it can
    // serve as an index into the glyph table.
    auto record = font.BuildText("A b\n\tc\x7f\xe9");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->m_u32NumTriangles, 6u);  // A, b, c; the blank, tab, DEL and 0xE9 add none
    ASSERT_EQ(record->m_Vertices.size(), 18u);

    // The pen reaches 'b' at 8 + 8 = 16, past the A and the blank. The newline takes it back to x
    // 0 and down one line height of 17, and the tab before 'c' does not move it.
    const struct {
        char ch;
        float penX, penY;
    } glyphs[] = {{'A', 0, 0}, {'b', 16, 0}, {'c', 0, 17}};  // the blank advances by a cell
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(glyphs[i].ch);
        const GlyphCoords& g = Glyph(font, glyphs[i].ch);
        // Quads are shifted half a pixel up and left so that texels fall on pixel centres, as
        // Direct3D 9 needs for vertices already in screen space. The A therefore covers -0.5 to
        // 7.5 across and -0.5 to 16.5 down.
        const float l = glyphs[i].penX - 0.5f, r = l + CELL_W, t = glyphs[i].penY - 0.5f, b = t + CELL_H;
        const TextVertex expected[6] = {
            {l, b, 1, 1, 0xFFFFFFFF, g.uL, g.vB}, {l, t, 1, 1, 0xFFFFFFFF, g.uL, g.vT},
            {r, b, 1, 1, 0xFFFFFFFF, g.uR, g.vB}, {r, t, 1, 1, 0xFFFFFFFF, g.uR, g.vT},
            {r, b, 1, 1, 0xFFFFFFFF, g.uR, g.vB}, {l, t, 1, 1, 0xFFFFFFFF, g.uL, g.vT},
        };
        for (size_t v = 0; v < 6; ++v) {
            // Skipped characters leave no gap in the record: 'c' is the sixth character of the
            // text but the third quad, so it starts at vertex 12.
            const TextVertex& got = record->m_Vertices[i * 6 + v];
            EXPECT_FLOAT_EQ(got.x, expected[v].x) << v;
            EXPECT_FLOAT_EQ(got.y, expected[v].y) << v;
            EXPECT_FLOAT_EQ(got.z, 1.0f);
            EXPECT_FLOAT_EQ(got.rhw, 1.0f);
            EXPECT_EQ(got.color, 0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(got.u, expected[v].u) << v;
            EXPECT_FLOAT_EQ(got.v, expected[v].v) << v;
        }
    }
}

TEST_F(Font2DTest, WidthIsTheLastLineAndHeightCountsLines) {
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(13)));
    // A newline sets the width back to zero, so "wide line\nab" measures only the 2 * 8 = 16 of
    // its last line, and "ab\n" measures 0 while its empty second line still counts for height. An
    // empty string is one line high.
    const struct {
        const char* text;
        uint32_t width, height;
    } cases[] = {
        {"", 0, 17},           {"ab", 16, 17},        {"a b", 24, 17},      {"wide line\nab", 16, 34},
        {"ab\n", 0, 34},       {"a\tb\x80", 16, 17},  {"a\nb\nc", 8, 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(font.GetTextWidth(c.text), c.width);
        EXPECT_EQ(font.GetTextHeight(c.text), c.height);
    }
    // Null differs from the empty string, which has a height of 17.
    EXPECT_EQ(font.GetTextWidth(nullptr), 0u);
    EXPECT_EQ(font.GetTextHeight(nullptr), 0u);
}

TEST_F(Font2DTest, WidthRoundsUpOnlyAFractionAbovePointFour) {
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(13)));
    // The widths are sums of powers of two, so the totals are exact in a float. The limit is
    // pinned between 2 * 2.1875 = 4.375, which gives 4, and 2 * 2.21875 = 4.4375, which gives 5
    // where ordinary rounding would give 4. The first case shows that the total is rounded and not
    // each letter: 2.25 twice is 4.5, so 5, and not 2 + 2.
    const struct {
        float cellWidth;
        uint32_t width;
    } cases[] = {{2.25f, 5}, {2.5f, 5}, {3.125f, 6}, {2.1875f, 4}, {2.21875f, 5}, {1.0625f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cellWidth);
        // GetTextWidth takes its widths from this table at the time of the call, so changing an
        // entry is enough to give 'a' any width.
        GlyphCoords& g = font.m_Glyphs['a' - 32];
        g.uR = g.uL + c.cellWidth / 256.0f;
        EXPECT_EQ(font.GetTextWidth("aa"), c.width);  // two cells: 4.5 -> 5, 6.25 -> 6, 4.375 -> 4, ...
    }
}

TEST_F(Font2DTest, MatchingIgnoresOnlyTheAntialiasFlag) {
    CFont2D font;
    FontSpec spec = Spec(13);
    ASSERT_TRUE(font.Init(spec));
    EXPECT_TRUE(font.Matches(spec));
    FontSpec aliased = spec;
    aliased.m_bAntialias = 0;
    EXPECT_TRUE(font.Matches(aliased));
    // Each of these differs from the font in one field only: the case of the face name, the size,
    // bold or italic. The face is thus compared with regard to case.
    const FontSpec others[] = {Spec(13, "verdana"), Spec(14), Spec(13, "Verdana", true), [] {
                                   FontSpec s = Spec(13);
                                   s.m_bItalic = 1;
                                   return s;
                               }()};
    for (const FontSpec& other : others) EXPECT_FALSE(font.Matches(other));
}

TEST_F(Font2DTest, DrawCopiesInBatchesOf120TrianglesWithPositionAndColour) {
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(13)));
    std::string text(100, 'x');
    auto record = font.BuildText(text.c_str());
    ASSERT_EQ(record->m_u32NumTriangles, 200u);
    // Recording starts after BuildText so that the list holds just the calls made by DrawText.
    Device().StartRecording();
    font.DrawText(*record, 0x80FF0000, 10.0f, 20.0f, 0xFFFFFFFF, true);

    const auto draws = Device().CallsOf(plat::NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitiveCount, 120u);
    EXPECT_EQ(draws[1].primitiveCount, 80u);
    for (const auto& draw : draws) {
        EXPECT_EQ(draw.primitive, plat::PrimitiveType::TriangleList);
        EXPECT_TRUE(draw.fromBuffer);
        EXPECT_EQ(draw.texture, font.m_pTexture.get());
        EXPECT_EQ(draw.states.vertexFormat, FVF_TEXT_VERTEX);
        EXPECT_EQ(draw.states.render[uint32_t(plat::RenderState::TextureFactor)], 0x80FF0000u);
    }
    // The buffer holds the last batch: characters 60 to 99, moved and recoloured.
    const auto* out = reinterpret_cast<const TextVertex*>(font.m_pVertexBuffer->Data());
    // Both batches are written from the start of the buffer, so the second one's 80 * 3 = 240
    // vertices lie over the first's. They come from vertex 120 * 3 = 360 of the record on.
    for (size_t v = 0; v < 240; ++v) {
        const TextVertex& src = record->m_Vertices[360 + v];
        EXPECT_FLOAT_EQ(out[v].x, src.x + 10.0f);
        EXPECT_FLOAT_EQ(out[v].y, src.y + 20.0f);
        EXPECT_EQ(out[v].color, 0x80FF0000u);
        EXPECT_FLOAT_EQ(out[v].u, src.u);
    }
}

TEST_F(Font2DTest, MaximumCountsVisibleCharactersOnly) {
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(13)));
    auto record = font.BuildText("a b cd");
    // If the blank counted, a maximum of 3 would stop after "a b" with 4 triangles; the 6 expected
    // here show that 'c' is reached. A maximum above the four visible letters draws all 8
    // triangles, and 0 makes no draw call at all.
    const struct {
        uint32_t maxChars, triangles;
    } cases[] = {{3, 6}, {0, 0}, {1, 2}, {4, 8}, {9, 8}, {0xFFFFFFFF, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxChars);
        Device().StartRecording();
        font.DrawText(*record, 0xFFFFFFFF, 0, 0, c.maxChars, true);
        const auto draws = Device().CallsOf(plat::NullCallKind::Draw);
        ASSERT_EQ(draws.size(), c.triangles ? 1u : 0u);
        if (c.triangles) {
            EXPECT_EQ(draws[0].primitiveCount, c.triangles);
        }
    }
    // a, b and c are drawn: the last vertex written is c's.
    font.DrawText(*record, 0xFFFFFFFF, 0, 0, 3, true);
    const auto* out = reinterpret_cast<const TextVertex*>(font.m_pVertexBuffer->Data());
    // Vertex 17 is the sixth of the third quad, its top left corner, so it carries the left edge
    // of 'c'.
    EXPECT_FLOAT_EQ(out[17].u, Glyph(font, 'c').uL);
}

TEST_F(Font2DTest, DrawingWithAFontThatIsNotReadyIsFatal) {
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(13)));
    // The record is built while the font is ready and outlives Release, so the fatal error below
    // comes from the font's state and not from the text.
    auto record = font.BuildText("abc");
    font.Release();
    // Building and measuring fail quietly, with null and 0; only drawing stops the program.
    EXPECT_EQ(font.BuildText("abc"), nullptr);
    EXPECT_EQ(font.GetTextWidth("abc"), 0u);
    EXPECT_FATAL(font.DrawText(*record, 0xFFFFFFFF, 0, 0, 3, true),
                 "CFont2D::DrawText. Object not intialized or ready");
}

TEST_F(Font2DTest, ReleaseFreesTheDefaultPoolBufferAndRestoreRebuilds) {
    // The display may hold default pool objects of its own, so the font's share is counted against
    // this figure.
    const uint32_t before = Device().DefaultPoolObjects();
    CFont2D font;
    ASSERT_TRUE(font.Init(Spec(13, "Verdana", true)));
    EXPECT_EQ(font.m_pVertexBuffer->GetPool(), plat::Pool::Default);
    EXPECT_EQ(font.m_pVertexBuffer->Size(), 20160u);
    // The texture is in the managed pool, which leaves the vertex buffer as the one object
    // Direct3D wants freed before a device reset.
    EXPECT_EQ(Device().DefaultPoolObjects(), before + 1);
    font.Release();
    EXPECT_FALSE(font.m_bCreated);
    EXPECT_EQ(Device().DefaultPoolObjects(), before);
    // Restore is given no spec, so it has to work from the one the font kept through Release. The
    // bold flag set above shows that it did.
    EXPECT_TRUE(font.Restore());
    EXPECT_TRUE(font.m_bCreated && font.m_bReady);
    EXPECT_TRUE(font.m_Spec.m_bBold);
    EXPECT_EQ(Fake().m_Opened.back().bold, true);
    EXPECT_EQ(font.GetTextWidth("ab"), 16u);
}

}  // namespace
