#pragma once
#include <vector>

#include "Platform/Font.h"

// A rasteriser without typefaces, for headless runs and tests: every
// character has the same cell, half the pixel height wide (at least 1) and
// the pixel height tall, and every character but the space is a solid white
// block one pixel inside its cell. It keeps every request it was given.
namespace plat {

class FakeFontRasterizer : public IFontRasterizer {
public:
    std::unique_ptr<IFontFace> OpenFace(const FontDesc& desc) override;

    static CharCell CellFor(uint32_t pixelHeight);

    std::vector<FontDesc> m_Opened;
};

}  // namespace plat
