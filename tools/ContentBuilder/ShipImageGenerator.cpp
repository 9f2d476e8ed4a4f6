#include "ShipImageGenerator.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include "Platform/Bmp.h"

namespace {

constexpr uint32_t kSide = 32;

// A plan view: a body tapering to the nose at the top, wings of the given
// span across the lower half.
void SaveIcon(const std::filesystem::path& path, float bodyWidth, float span, uint32_t colour) {
    std::vector<uint32_t> pixels(kSide * kSide, 0xFF000000);
    for (uint32_t y = 0; y < kSide; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / kSide;  // 0 at the nose
        for (uint32_t x = 0; x < kSide; ++x) {
            const float u = std::fabs((static_cast<float>(x) + 0.5f) / kSide - 0.5f);
            const bool body = v > 0.08f && v < 0.92f && u < bodyWidth * v;
            const bool wing = v > 0.55f && v < 0.8f && u < span * (v - 0.45f) * 2.5f;
            if (body || wing) pixels[y * kSide + x] = colour;
        }
    }
    std::filesystem::create_directories(path.parent_path());
    if (!plat::WriteBmp(path.string(), kSide, kSide, pixels.data(), kSide * 4)) {
        std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
    }
}

}  // namespace

void GenerateShipImages(const std::filesystem::path& graphicsDir) {
    SaveIcon(graphicsDir / "Icons" / "FighterIcon.bmp", 0.12f, 0.45f, 0xFFB0C4DE);
    SaveIcon(graphicsDir / "Icons" / "GunshipIcon.bmp", 0.22f, 0.5f, 0xFFD2B48C);
}
