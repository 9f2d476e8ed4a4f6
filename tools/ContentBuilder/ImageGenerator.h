#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>

// Writes the default pack's images: the menu cursor and the reticle (BMP on
// a magenta colour key), glow, flare and explosion sprites (TGA with
// alpha; the explosion is a strip of four frames stacked top to bottom) and
// the textures of the generated meshes under Textures/.
void GenerateImages(const std::filesystem::path& graphicsDir);

// The magenta colour key the game clears to transparent in BMP images.
inline constexpr uint32_t COLOUR_KEY = 0xFFFF00FFu;

// The colour of pixel (x, y), ARGB.
using Painter = std::function<uint32_t(uint32_t x, uint32_t y)>;
// Uncompressed 32-bit TGA, rows top first, so the alpha channel survives.
void SaveTga(const std::filesystem::path& path, uint32_t w, uint32_t h, const Painter& painter);
// Channels 0..1, clamped.
uint32_t Argb(float a, float r, float g, float b);
// Distance of (x, y) from the centre of a size x size square, 0 to ~1.4.
float Radius(uint32_t x, uint32_t y, uint32_t size);
