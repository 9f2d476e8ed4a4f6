#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decoded images for textures. Files come from the archives as bytes, so
// everything here works from memory. Pixels are 32-bit ARGB, top row first.
namespace plat {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // width * height, row after row

    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// The largest side and pixel count an image may have; anything bigger is
// taken for a corrupt file rather than allocated.
constexpr uint32_t IMAGE_MAX_SIDE = 16384;
constexpr uint64_t IMAGE_MAX_PIXELS = uint64_t(1) << 25;

// Width and height of a BMP, TGA or PNG image without decoding its pixels.
bool GetImageSize(const void* data, size_t size, uint32_t& width, uint32_t& height,
                  std::string* error = nullptr);

// Decodes a BMP (1, 4, 8, 16, 24 or 32 bits, uncompressed or bit fields),
// TGA or PNG image as drawn, whichever corner its rows start from. Images
// without an alpha channel come out opaque; palette indices the file gives
// no colour read as opaque black.
bool DecodeImage(const void* data, size_t size, Image& out, std::string* error = nullptr);

// Every pixel that equals the key exactly becomes transparent black. A key of
// 0 keys nothing, which is how callers say "no colour key".
void ApplyColorKey(Image& image, uint32_t key);

}  // namespace plat
