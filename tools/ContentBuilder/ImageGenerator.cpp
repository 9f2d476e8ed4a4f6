/*
 * Computes images from pixel coordinates and writes them as BMP or TGA files. A painter returns
 * the colour of one pixel, Paint runs it over the whole picture, and SaveBmp or SaveTga stores the
 * result. The BMP images are opaque or use the colour key, while those that fade use TGA for its
 * alpha. The noise is a hash of the coordinates, so the same input paints the same picture again.
 * Of the two writers only SaveBmp creates missing folders.
 */
#include "ImageGenerator.h"

#include "MenuImageGenerator.h"
#include "ShipImageGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <vector>

#include "HUDGenerator.h"
#include "Platform/Bmp.h"
#include "EffectGenerator.h"
#include "SkyGenerator.h"

namespace fs = std::filesystem;

// Clamping lets painters overshoot 1 without spilling into the next channel. Adding 0.5 rounds to
// nearest: 0.5 becomes 128, so Argb(1, 0.5f, 0, 0) is 0xFF800000.
uint32_t Argb(float a, float r, float g, float b) {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

namespace {

std::vector<uint32_t> Paint(uint32_t w, uint32_t h, const Painter& painter) {
    // Widened before multiplying, so the product is not limited to 32 bits.
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) pixels[size_t(y) * w + x] = painter(x, y);
    return pixels;
}

void SaveBmp(const fs::path& path, uint32_t w, uint32_t h, const Painter& painter) {
    fs::create_directories(path.parent_path());
    const std::vector<uint32_t> pixels = Paint(w, h, painter);
    if (!plat::WriteBmp(path.string(), w, h, pixels.data(), w * 4)) {
        std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
    }
}

}  // namespace

void SaveTga(const fs::path& path, uint32_t w, uint32_t h, const Painter& painter) {
    const std::vector<uint32_t> pixels = Paint(w, h, painter);
    // Width and height are 16-bit values, low byte first: 256 is stored as 0, 1. Sizes above 65535
    // would be cut.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 32, 0x28};
    for (uint32_t p : pixels) {
        // Low byte first turns ARGB into the blue, green, red, alpha order TGA expects.
        bytes.insert(bytes.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
}

// Measures from pixel centres in units of half the size, so 1 is the inscribed circle. With size
// 64 the corner pixel gives hypot(31.5, 31.5) / 32, about 1.39. A size of 0 would divide by zero.
float Radius(uint32_t x, uint32_t y, uint32_t size) {
    const float c = float(size) * 0.5f;
    return std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
}

namespace {

// A small repeatable value noise for rock and planet textures.
float Noise(uint32_t x, uint32_t y) {
    // Unsigned arithmetic wraps by definition, which the hash relies on; the result spans 0 to 1
    // inclusive.
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

void Cursor(const fs::path& dir) {
    // An arrow with its tip at the top-left pixel, outlined in black.
    SaveBmp(dir / "Cursor.bmp", 32, 32, [](uint32_t x, uint32_t y) {
        // The left slope widens by a pixel per row and the right one narrows by a pixel every two
        // rows: row 14 reaches x = 14, row 25 only x = 9.
        const bool inside = x <= y && x + y / 2 < 22 && y < 26;
        const bool edge = inside && (x == 0 || x == y || x + 1 + y / 2 >= 22 || y == 25);
        return edge ? 0xFF000000u : inside ? 0xFFFFFFFFu : COLOUR_KEY;
    });
}

void Reticle(const fs::path& dir) {
    SaveBmp(dir / "Reticle.bmp", 32, 32, [](uint32_t x, uint32_t y) {
        const float r = Radius(x, y, 32);
        const bool ring = r > 0.78f && r < 0.9f;
        // Two pixels wide because the centre of 32 pixels lies between 15 and 16; the lower radius
        // limit leaves the middle open to aim through.
        const bool cross = (x == 15 || x == 16 || y == 15 || y == 16) && r > 0.25f && r < 0.7f;
        return (ring || cross) ? 0xFF40FF60u : COLOUR_KEY;
    });
}

void Sprites(const fs::path& dir) {
    SaveTga(dir / "Glow.tga", 32, 32, [](uint32_t x, uint32_t y) {
        const float a = std::pow(std::max(0.0f, 1.0f - Radius(x, y, 32)), 2.0f);
        return Argb(a, 1.0f, 0.95f, 0.8f);
    });
    SaveTga(dir / "Flare.tga", 64, 64, [](uint32_t x, uint32_t y) {
        const float r = Radius(x, y, 64);
        // A thin ring, strongest at r = 0.7 and gone 0.125 to either side.
        const float a = std::max(0.0f, 1.0f - std::fabs(r - 0.7f) * 8.0f) * 0.8f;
        return Argb(a, 0.7f, 0.8f, 1.0f);
    });
    // Four frames of a growing, cooling fireball.
    SaveTga(dir / "Explosion.tga", 64, 256, [](uint32_t x, uint32_t y) {
        const uint32_t frame = y / 64;
        // Reaches 1.0 in the last frame, where the fireball just fills its square.
        const float grow = 0.4f + 0.2f * float(frame);
        const float r = Radius(x, y % 64, 64) / grow;
        const float heat = std::max(0.0f, 1.0f - r) * (1.0f - 0.2f * float(frame));
        return Argb(heat > 0 ? std::min(1.0f, heat * 2.0f) : 0.0f, 1.0f, 0.3f + heat, heat * 0.5f);
    });
}

void Textures(const fs::path& dir) {
    const fs::path textures = dir / "Textures";
    // Hull plates with darker seams.
    SaveBmp(textures / "ShipHull.bmp", 64, 64, [](uint32_t x, uint32_t y) {
        const bool seam = x % 16 == 0 || y % 16 == 0;
        // Integer division gives all pixels of a 16 x 16 plate the same noise value, hence one
        // shade per plate.
        const float v = seam ? 0.45f : 0.75f + 0.1f * Noise(x / 16, y / 16);
        return Argb(1, v, v, v * 1.05f);
    });
    SaveBmp(textures / "AsteroidRock.bmp", 64, 64, [](uint32_t x, uint32_t y) {
        // Coarse 4 x 4 blotches plus fine grain per pixel, together between 0.35 and 0.8.
        const float v = 0.35f + 0.3f * Noise(x / 4, y / 4) + 0.15f * Noise(x, y);
        return Argb(1, v, v * 0.9f, v * 0.8f);
    });
    // Bands of land, sea and ice.
    SaveBmp(textures / "PlanetSurface.bmp", 128, 64, [](uint32_t x, uint32_t y) {
        // 31.5 is the middle of rows 0 to 63, so both poles match: ice covers rows 0 to 4 and 59
        // to 63.
        const float lat = std::fabs(float(y) - 31.5f) / 32.0f;
        if (lat > 0.85f) return Argb(1, 0.95f, 0.95f, 1.0f);
        const bool land = Noise(x / 8, y / 8) > 0.55f;
        return land ? Argb(1, 0.3f, 0.55f, 0.25f) : Argb(1, 0.1f, 0.25f, 0.6f);
    });
    SaveBmp(textures / "ShieldGlow.bmp", 64, 64, [](uint32_t x, uint32_t y) {
        // Adding 64 keeps the unsigned difference from going below zero; being a multiple of 16,
        // it does not shift the stripes.
        const bool line = (x + y) % 16 < 2 || (x + 64 - y) % 16 < 2;
        return line ? Argb(1, 0.8f, 0.9f, 1.0f) : Argb(1, 0.3f, 0.5f, 0.9f);
    });
}

}  // namespace

void GenerateImages(const fs::path& graphicsDir) {
    // Goes first: its SaveBmp creates the graphics folder, which the SaveTga calls in Sprites
    // need.
    Cursor(graphicsDir);
    Reticle(graphicsDir);
    Sprites(graphicsDir);
    Textures(graphicsDir);
    GenerateSkyImages(graphicsDir);
    GenerateEffectImages(graphicsDir);
    GenerateHUDImages(graphicsDir);
    GenerateShipImages(graphicsDir);
    GenerateMenuImages(graphicsDir);
}
