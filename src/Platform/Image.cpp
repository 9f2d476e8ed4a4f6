#include "Platform/Image.h"

#include <climits>

// Only the formats the content uses are compiled in: fewer decoders, fewer
// ways for a damaged file to surprise us.
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace plat {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

bool SizeFits(size_t size, std::string* error) {
    if (size == 0) {
        SetError(error, "image data is empty");
        return false;
    }
    if (size > size_t(INT_MAX)) {
        SetError(error, "image data is too large");
        return false;
    }
    return true;
}

bool DimensionsFit(int w, int h, std::string* error) {
    if (w <= 0 || h <= 0 || uint32_t(w) > IMAGE_MAX_SIDE || uint32_t(h) > IMAGE_MAX_SIDE ||
        uint64_t(w) * uint64_t(h) > IMAGE_MAX_PIXELS) {
        SetError(error, "image is " + std::to_string(w) + " x " + std::to_string(h) +
                            ", larger than an image may be");
        return false;
    }
    return true;
}

}  // namespace

bool GetImageSize(const void* data, size_t size, uint32_t& width, uint32_t& height,
                  std::string* error) {
    if (!SizeFits(size, error)) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), int(size), &w, &h, &channels)) {
        SetError(error, std::string("not a readable image: ") + stbi_failure_reason());
        return false;
    }
    if (!DimensionsFit(w, h, error)) return false;
    width = uint32_t(w);
    height = uint32_t(h);
    return true;
}

bool DecodeImage(const void* data, size_t size, Image& out, std::string* error) {
    uint32_t width = 0, height = 0;
    // The size check first, so a header that claims a huge image is refused
    // before the decoder allocates for it.
    if (!GetImageSize(data, size, width, height, error)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data), int(size), &w, &h,
                                          &channels, 4);
    if (!rgba) {
        SetError(error, std::string("image cannot be decoded: ") + stbi_failure_reason());
        return false;
    }
    if (uint32_t(w) != width || uint32_t(h) != height) {
        stbi_image_free(rgba);
        SetError(error, "image size changed while decoding");
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        out.pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) |
                        uint32_t(p[2]);
    }
    stbi_image_free(rgba);
    return true;
}

void ApplyColorKey(Image& image, uint32_t key) {
    if (key == 0) return;
    for (uint32_t& pixel : image.pixels) {
        if (pixel == key) pixel = 0;
    }
}

}  // namespace plat
