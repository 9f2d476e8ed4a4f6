/*
 * Stands in for a real font backend with plain white blocks whose size follows from the requested
 * height alone. OpenFace records each request in m_Opened and hands out a face, which fixes its
 * cell once and uses it for measuring and drawing alike.
 */
#include "Platform/FontFake.h"

#include <algorithm>

namespace plat {
namespace {

class FakeFontFace : public IFontFace {
public:
    explicit FakeFontFace(const FontDesc& desc)
        : m_Family(desc.face), m_Cell(FakeFontRasterizer::CellFor(desc.pixelHeight)) {}

    const std::string& FamilyName() const override { return m_Family; }
    CharCell MeasureChar(char) const override { return m_Cell; }
    // The blocks stand on the cell's bottom.
    uint32_t Ascent() const override { return m_Cell.cy; }

    void DrawChar(char ch, int32_t x, int32_t y, const Bitmap32& target) const override {
        const CellClip clip = ClearCell(target, x, y, m_Cell);
        if (ch == ' ' || clip.Empty()) return;
        const int32_t cx = static_cast<int32_t>(m_Cell.cx);
        const int32_t cy = static_cast<int32_t>(m_Cell.cy);
        // A one-pixel black border keeps neighbouring blocks apart: height 16 gives an 8 by 16
        // cell and a 6 by 14 block. Below height 6 the cell is too narrow to hold any block.
        const int32_t left = std::max(clip.left, x + 1);
        const int32_t right = std::min(clip.right, x + cx - 1);
        const int32_t top = std::max(clip.top, y + 1);
        const int32_t bottom = std::min(clip.bottom, y + cy - 1);
        for (int32_t py = top; py < bottom; ++py)
            for (int32_t px = left; px < right; ++px)
                target.pixels[static_cast<size_t>(py) * target.width + px] = 0x00FFFFFF;
    }

private:
    std::string m_Family;
    CharCell m_Cell;
};

}  // namespace

CharCell FakeFontRasterizer::CellFor(uint32_t pixelHeight) {
    // The minimum of one keeps heights 0 and 1 from giving an empty cell.
    return CharCell{std::max<uint32_t>(1, pixelHeight / 2), std::max<uint32_t>(1, pixelHeight)};
}

std::unique_ptr<IFontFace> FakeFontRasterizer::OpenFace(const FontDesc& desc) {
    m_Opened.push_back(desc);
    return std::make_unique<FakeFontFace>(desc);
}

}  // namespace plat
