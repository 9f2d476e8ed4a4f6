/*
 * Holds the one rasteriser the process shares, made on first use, and the cell clearing that comes
 * before a glyph is drawn. Installing another destroys the old one at once, so a reference from
 * GetFontRasterizer must not be kept across SetFontRasterizer.
 */
#include "Platform/Font.h"

#include <algorithm>

#include "Platform/FontFake.h"
#include "Platform/GraphicsDevice.h"

namespace plat {
namespace {

std::unique_ptr<IFontRasterizer>& Installed() {
    static std::unique_ptr<IFontRasterizer> rasterizer;
    return rasterizer;
}

}  // namespace

IFontRasterizer& GetFontRasterizer() {
    auto& rasterizer = Installed();
    if (!rasterizer) {
        if (NullVideoRequested())
            rasterizer = std::make_unique<FakeFontRasterizer>();
        else
            rasterizer = CreateFreeTypeRasterizer();
    }
    return *rasterizer;
}

void SetFontRasterizer(std::unique_ptr<IFontRasterizer> rasterizer) {
    Installed() = std::move(rasterizer);
}

CellClip ClearCell(const Bitmap32& target, int32_t x, int32_t y, CharCell cell) {
    CellClip clip;
    if (!target.pixels) return clip;
    const int64_t w = target.width;
    const int64_t h = target.height;
    // The sums are 64-bit so x + cx cannot overflow. With width 256, x = -3 and cx = 10 give left
    // 0 and right 7; x = 300 gives 256 for both, an empty clip.
    clip.left = static_cast<int32_t>(std::clamp<int64_t>(x, 0, w));
    clip.top = static_cast<int32_t>(std::clamp<int64_t>(y, 0, h));
    clip.right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + cell.cx, 0, w));
    clip.bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + cell.cy, 0, h));
    for (int32_t py = clip.top; py < clip.bottom; ++py)
        std::fill_n(target.pixels + static_cast<size_t>(py) * target.width + clip.left,
                    clip.right - clip.left, 0u);
    return clip;
}

}  // namespace plat
