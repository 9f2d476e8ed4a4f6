/*
 * Checks a fake rasteriser with fixed cells and the FreeType one through the same face interface:
 * open a face, measure a character, draw it into a 32-bit bitmap. Bitmaps start out filled with
 * MARK, which tells an untouched pixel from one painted black. ExpectOnlyCellWritten uses that to
 * prove where drawing stops, and DrawAndMeasure reduces a glyph to ink counts and bounds. Those
 * let the style tests compare shapes without fixed images, as the font found depends on the
 * machine.
 */
#include "Platform/Font.h"
#include "Platform/FontFake.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t MARK = 0xAB000000;  // never written by a rasteriser (alpha byte)

// A bitmap pre-filled with MARK, with a guard tail after its last row.
struct MarkedBitmap {
    // The 64 extra pixels lie past the size that View reports, so a write running off the last row
    // lands in memory owned here and GuardIntact sees it.
    MarkedBitmap(uint32_t w, uint32_t h) : width(w), height(h), store(w * h + 64, MARK) {}
    // Points into store, so it is valid only while this object lives.
    plat::Bitmap32 View() { return {store.data(), width, height}; }
    uint32_t At(uint32_t x, uint32_t y) const { return store[y * width + x]; }
    bool GuardIntact() const {
        for (size_t i = width * height; i < store.size(); ++i)
            if (store[i] != MARK) return false;
        return true;
    }
    uint32_t width, height;
    std::vector<uint32_t> store;
};

plat::FontDesc Desc(const char* face, uint32_t px, bool bold = false, bool italic = false, bool aa = true) {
    return plat::FontDesc{face, px, bold, italic, aa};
}

// Pixels outside (x, y, cell) must keep MARK; pixels inside must be grey.
void ExpectOnlyCellWritten(const MarkedBitmap& bmp, int32_t x, int32_t y, plat::CharCell cell) {
    for (uint32_t py = 0; py < bmp.height; ++py)
        for (uint32_t px = 0; px < bmp.width; ++px) {
            // Compared as signed because a cell may start left of or above the bitmap. With x = -4
            // and a width of 8, columns 0 to 3 are inside; unsigned, -4 would become a huge
            // number.
            const bool inside = int32_t(px) >= x && int32_t(px) < x + int32_t(cell.cx) &&
                                int32_t(py) >= y && int32_t(py) < y + int32_t(cell.cy);
            const uint32_t v = bmp.At(px, py);
            if (inside) {
                // MARK has a non-zero top byte, so this also proves that the whole visible part of
                // the cell was painted, background included.
                ASSERT_EQ(v >> 24, 0u) << px << "," << py;
                ASSERT_EQ(v & 0xFF, (v >> 8) & 0xFF);
                ASSERT_EQ(v & 0xFF, (v >> 16) & 0xFF);
            } else {
                ASSERT_EQ(v, MARK) << "written outside the cell at " << px << "," << py;
            }
        }
    EXPECT_TRUE(bmp.GuardIntact());
}

}  // namespace

TEST(FakeFont, FixedCellsAndSolidInsetGlyphs) {
    plat::FakeFontRasterizer fake;
    auto face = fake.OpenFace(Desc("Verdana", 17, true, false, false));
    ASSERT_TRUE(face);
    ASSERT_EQ(fake.m_Opened.size(), 1u);
    EXPECT_EQ(fake.m_Opened[0].face, "Verdana");
    EXPECT_EQ(fake.m_Opened[0].pixelHeight, 17u);
    EXPECT_TRUE(fake.m_Opened[0].bold);
    EXPECT_FALSE(fake.m_Opened[0].antialias);

    // Measured for 'W' but used below for 'A' too, which works because the fake's cells are all
    // one size.
    const plat::CharCell cell = face->MeasureChar('W');
    EXPECT_EQ(cell.cx, 8u);
    EXPECT_EQ(cell.cy, 17u);
    EXPECT_EQ(face->MeasureChar(' ').cx, 8u);

    MarkedBitmap bmp(32, 32);
    // The 8 by 17 cell covers columns 3 to 10 and rows 4 to 20, and its ink columns 4 to 9 and
    // rows 5 to 19. The checks below probe the first and last pixel of both.
    face->DrawChar('A', 3, 4, bmp.View());
    ExpectOnlyCellWritten(bmp, 3, 4, cell);
    EXPECT_EQ(bmp.At(3, 4), 0u);               // the cell's border stays black
    EXPECT_EQ(bmp.At(4, 5), 0x00FFFFFFu);      // ink starts one pixel in
    EXPECT_EQ(bmp.At(3 + 6, 4 + 15), 0x00FFFFFFu);
    EXPECT_EQ(bmp.At(3 + 7, 4 + 16), 0u);

    MarkedBitmap blank(32, 32);
    face->DrawChar(' ', 0, 0, blank.View());
    EXPECT_EQ(blank.At(2, 2), 0u);
}

// Cells that hang over any edge are cut at it, for both backends.
TEST(FontClip, CellsOverTheEdgeNeverWritePastTheBitmap) {
    std::vector<std::unique_ptr<plat::IFontRasterizer>> rasterizers;
    rasterizers.push_back(std::make_unique<plat::FakeFontRasterizer>());
    rasterizers.push_back(plat::CreateFreeTypeRasterizer());
    // On a 24 by 24 bitmap these cross the right, left and bottom edges and the top left corner,
    // then miss it entirely twice. At (40, 0) an unclipped write would land at index 40, which is
    // row 1, column 16: inside the buffer, so the MARK check catches it and the guard would not.
    const struct { int32_t x, y; } spots[] = {{20, 10}, {-4, 3}, {5, 22}, {-3, -5}, {26, 26}, {40, 0}};
    for (auto& rasterizer : rasterizers) {
        auto face = rasterizer->OpenFace(Desc("Verdana", 17));
        ASSERT_TRUE(face);
        for (const auto& spot : spots) {
            SCOPED_TRACE(testing::Message() << face->FamilyName() << " at " << spot.x << "," << spot.y);
            MarkedBitmap bmp(24, 24);
            face->DrawChar('W', spot.x, spot.y, bmp.View());
            ExpectOnlyCellWritten(bmp, spot.x, spot.y, face->MeasureChar('W'));
        }
    }
}

TEST(FreeTypeFont, MissingFaceResolvesToAnInstalledOne) {
    auto rasterizer = plat::CreateFreeTypeRasterizer();
    auto face = rasterizer->OpenFace(Desc("Verdana", 17));
    ASSERT_TRUE(face);
    // Only a non-empty name is required, since the substitute differs between machines.
    EXPECT_FALSE(face->FamilyName().empty());

    // One line height for every character; advances follow the shapes.
    const plat::CharCell w = face->MeasureChar('W');
    const plat::CharCell i = face->MeasureChar('i');
    EXPECT_EQ(w.cy, face->MeasureChar(' ').cy);
    EXPECT_EQ(w.cy, i.cy);
    // The line may be taller than the 17 pixels asked for, but at most twice that.
    EXPECT_GE(w.cy, 17u);
    EXPECT_LE(w.cy, 34u);
    EXPECT_GT(w.cx, i.cx);
    EXPECT_GT(face->MeasureChar(' ').cx, 0u);
}

namespace {

struct Ink {
    uint32_t pixels = 0;     // pixels above 0
    uint32_t partial = 0;    // pixels strictly between 0 and 255
    uint64_t sum = 0;
    // Starting values that the first ink pixel replaces. With no ink, maximum minus minimum is
    // negative, which still fits in 32 bits.
    int32_t minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Ink DrawAndMeasure(const plat::IFontFace& face, char ch) {
    const plat::CharCell cell = face.MeasureChar(ch);
    std::vector<uint32_t> store(cell.cx * cell.cy, MARK);
    // The bitmap is exactly one cell, so the bounds come out in cell coordinates. MARK's low byte
    // is 0, so a pixel left unwritten counts as no ink.
    face.DrawChar(ch, 0, 0, {store.data(), cell.cx, cell.cy});
    Ink ink;
    for (uint32_t y = 0; y < cell.cy; ++y)
        for (uint32_t x = 0; x < cell.cx; ++x) {
            // The three colour bytes are equal in a drawn pixel, so the lowest one serves as the
            // grey level.
            const uint32_t v = store[y * cell.cx + x] & 0xFF;
            if (!v) continue;
            ++ink.pixels;
            if (v < 255) ++ink.partial;
            ink.sum += v;
            // The type is spelled out because x is unsigned and minX signed, which std::min could
            // not deduce.
            ink.minX = std::min<int32_t>(ink.minX, x);
            ink.maxX = std::max<int32_t>(ink.maxX, x);
            ink.minY = std::min<int32_t>(ink.minY, y);
            ink.maxY = std::max<int32_t>(ink.maxY, y);
        }
    return ink;
}

}  // namespace

TEST(FreeTypeFont, GlyphShapesFollowTheStyleFlags) {
    auto rasterizer = plat::CreateFreeTypeRasterizer();
    auto regular = rasterizer->OpenFace(Desc("Verdana", 17));
    auto aliased = rasterizer->OpenFace(Desc("Verdana", 17, false, false, false));
    auto bold = rasterizer->OpenFace(Desc("Verdana", 17, true));
    auto italic = rasterizer->OpenFace(Desc("Verdana", 17, false, true));
    ASSERT_TRUE(regular && aliased && bold && italic);

    EXPECT_EQ(DrawAndMeasure(*regular, ' ').pixels, 0u);

    const Ink o = DrawAndMeasure(*regular, 'o');
    EXPECT_GT(o.partial, 0u) << "antialiased edges have grey levels";
    EXPECT_EQ(DrawAndMeasure(*aliased, 'o').partial, 0u) << "aliased pixels are fully on or off";
    EXPECT_GT(DrawAndMeasure(*aliased, 'o').pixels, 0u);

    // 'l' is a tall thin stroke, '_' a flat one near the bottom of the cell.
    const Ink l = DrawAndMeasure(*regular, 'l');
    // These differences are extents less one: a stroke one column wide gives 0.
    EXPECT_GT(l.maxY - l.minY, 3 * (l.maxX - l.minX));
    const Ink underscore = DrawAndMeasure(*regular, '_');
    EXPECT_GT(underscore.maxX - underscore.minX, 3 * (underscore.maxY - underscore.minY));
    EXPECT_GT(underscore.minY, l.minY + 8);

    // Sums grey levels instead of counting pixels, so darker edges count as weight too. If regular
    // sums to 1000, bold must exceed 1250.
    EXPECT_GT(DrawAndMeasure(*bold, 'H').sum, DrawAndMeasure(*regular, 'H').sum * 5 / 4);
    EXPECT_GE(bold->MeasureChar('H').cx, regular->MeasureChar('H').cx);

    // A slanted 'l' leans right: its top ink lies right of its bottom ink.
    const Ink straight = DrawAndMeasure(*regular, 'l');
    const Ink slanted = DrawAndMeasure(*italic, 'l');
    // Asks for at least two more columns than the upright stroke, so a single extra column of edge
    // smoothing does not pass as a slant.
    EXPECT_GT(slanted.maxX - slanted.minX, straight.maxX - straight.minX + 1);
}
