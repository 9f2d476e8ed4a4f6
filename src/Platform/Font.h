#pragma once
#include <cstdint>
#include <memory>
#include <string>

// Rasterising the characters of a typeface into a 32-bit bitmap, the way the
// game builds its font textures: open a face at a pixel height, ask each
// character's cell (advance and line height), draw a character white on
// black into the top-left of its cell.
namespace plat {

// The screen resolution fonts are sized for: a size in points becomes
// points * FONT_DPI / 72 pixels of em height.
inline constexpr uint32_t FONT_DPI = 96;

struct FontDesc {
    std::string face;          // family name; a missing one resolves to the closest installed
    uint32_t pixelHeight = 0;  // em height in pixels; FreeType draws at most 2048
    bool bold = false;
    bool italic = false;
    bool antialias = true;     // false draws every pixel fully on or off
};

// The cell of one character: its advance and the face's line height
// (ascent + descent), both in whole pixels.
struct CharCell {
    uint32_t cx = 0;
    uint32_t cy = 0;
};

// A caller-owned top-down bitmap of width * height pixels, rows packed.
// Pixels are 0x00RRGGBB; glyph coverage is written as grey (r = g = b).
struct Bitmap32 {
    uint32_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

class IFontFace {
public:
    virtual ~IFontFace() = default;

    // The family actually used, after resolving the requested name.
    virtual const std::string& FamilyName() const = 0;
    virtual CharCell MeasureChar(char ch) const = 0;
    // Pixels from the top of a cell down to the baseline.
    virtual uint32_t Ascent() const = 0;
    // Paints the character's cell at (x, y) black and its glyph white on
    // top. Nothing is written outside the cell or outside the bitmap.
    virtual void DrawChar(char ch, int32_t x, int32_t y, const Bitmap32& target) const = 0;
};

class IFontRasterizer {
public:
    virtual ~IFontRasterizer() = default;
    // Null when no face at all can be opened for the request.
    virtual std::unique_ptr<IFontFace> OpenFace(const FontDesc& desc) = 0;
};

std::unique_ptr<IFontRasterizer> CreateFreeTypeRasterizer();

// The rasteriser the game uses. Until one is installed it is chosen from
// QUORVEX_VIDEO: "null" gives the fixed-cell fake, anything else FreeType.
IFontRasterizer& GetFontRasterizer();
// Installs a rasteriser (tests install the fake); null goes back to the
// environment's choice on the next GetFontRasterizer.
void SetFontRasterizer(std::unique_ptr<IFontRasterizer> rasterizer);

// Clears the cell rectangle (x, y, cx, cy) of the bitmap to black, clipped,
// and reports the clipped bounds; shared by the backends.
struct CellClip {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return left >= right || top >= bottom; }
};
CellClip ClearCell(const Bitmap32& target, int32_t x, int32_t y, CharCell cell);

}  // namespace plat
