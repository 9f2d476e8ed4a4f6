#include "MenuImageGenerator.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <vector>

#include "ImageGenerator.h"
#include "Platform/Bmp.h"

namespace {

// Pixel (x, y) of a w x h picture; u, v from 0 to 1 across it.
using Shader = std::function<uint32_t(float u, float v)>;

void Save(const std::filesystem::path& path, uint32_t w, uint32_t h, const Shader& shade) {
    std::vector<uint32_t> pixels(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            pixels[y * w + x] = shade((static_cast<float>(x) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h);
    std::filesystem::create_directories(path.parent_path());
    if (!plat::WriteBmp(path.string(), w, h, pixels.data(), w * 4)) {
        std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
    }
}

uint32_t Grey(float f, uint32_t tint) {
    const auto channel = [f](uint32_t c) { return static_cast<uint32_t>(std::lround(static_cast<float>(c) * f)); };
    return 0xFF000000u | (channel((tint >> 16) & 0xFF) << 16) | (channel((tint >> 8) & 0xFF) << 8) | channel(tint & 0xFF);
}

}  // namespace

void GenerateMenuImages(const std::filesystem::path& graphicsDir) {
    const std::filesystem::path dir = graphicsDir / "Menus";
    // Deep blue at the top to black at the bottom.
    Save(dir / "Background.bmp", 64, 64, [](float, float v) { return Grey(0.45f * (1.0f - v) + 0.05f, 0xFF2040A0); });
    // A ringed planet-like disc on the colour key, the title's logo.
    Save(dir / "Logo.bmp", 128, 64, [](float u, float v) {
        const float x = (u - 0.5f) * 2.0f;
        const float y = (v - 0.5f) * 2.0f;
        const float disc = x * x * 4.0f + y * y;
        const float ring = std::fabs(x * x + y * y * 16.0f - 0.8f);
        if (disc < 0.9f) return Grey(1.0f - disc * 0.6f, 0xFFE0C080);
        if (ring < 0.12f) return Grey(0.9f, 0xFF80C0FF);
        return COLOUR_KEY;
    });
    // A right-pointing triangle; the left arrow is the same picture flipped.
    Save(dir / "Arrow.bmp", 16, 16, [](float u, float v) {
        return std::fabs(v - 0.5f) < 0.45f * (1.0f - u) ? 0xFFFFFFFFu : COLOUR_KEY;
    });
    // A down-pointing triangle for lists that scroll; flipped, it points up.
    Save(dir / "ArrowDown.bmp", 16, 16, [](float u, float v) {
        return std::fabs(u - 0.5f) < 0.45f * (1.0f - v) ? 0xFFFFFFFFu : COLOUR_KEY;
    });
    Save(dir / "SliderTrack.bmp", 64, 4, [](float, float) { return 0xFF8090B0u; });
    // The tooltip box: dark blue with a lighter rim.
    Save(dir / "TipBox.bmp", 32, 32, [](float u, float v) {
        const bool bRim = u < 0.05f || u > 0.95f || v < 0.05f || v > 0.95f;
        return bRim ? 0xFF6080C0u : 0xFF101830u;
    });
    // A padlock on the colour key: the shackle over a body with a keyhole.
    Save(dir / "Padlock.bmp", 16, 16, [](float u, float v) {
        const float x = (u - 0.5f) * 2.0f;
        const float r = std::sqrt(x * x + (v - 0.45f) * (v - 0.45f) * 4.0f);
        if (v < 0.45f && r > 0.45f && r < 0.7f) return 0xFFC0C0C0u;
        if (v >= 0.45f && std::fabs(x) < 0.8f) return std::fabs(x) < 0.15f && v < 0.8f ? 0xFF202020u : 0xFFE0B040u;
        return COLOUR_KEY;
    });
    Save(dir / "SliderKnob.bmp", 8, 16, [](float u, float) { return Grey(1.0f - std::fabs(u - 0.5f), 0xFFFFFFFF); });
}
