#include "Platform/Image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Platform/Failure.h"
#include "Platform/ImageLayout.h"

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

bool SizeFits(size_t size, std::string* error) {
    if (size == 0) {
        return RefuseImage(error, Failure::DamagedData, "image data is empty");
    }
    if (size > size_t(INT_MAX)) {
        return RefuseImage(error, Failure::TooLarge, "image data is too large");
    }
    return true;
}

bool DimensionsFit(int64_t w, int64_t h, std::string* error) {
    if (w <= 0 || h <= 0 || w > IMAGE_MAX_SIDE || h > IMAGE_MAX_SIDE || uint64_t(w) * uint64_t(h) > IMAGE_MAX_PIXELS) {
        return RefuseImage(error, Failure::TooLarge,
                           "image is " + std::to_string(w) + " x " + std::to_string(h) + ", larger than an image may be");
    }
    return true;
}

bool CutShort(uint64_t needed, size_t size, std::string* error) {
    if (needed <= size) return false;
    RefuseImage(error, Failure::DamagedData,
                "image data is cut short: " + std::to_string(needed) + " bytes needed, " + std::to_string(size) +
                    " present");
    return true;
}

// The decoder reads the BMP compression field as signed and would take
// values from 0x80000000 up for uncompressed pixels. Every compression but
// none and bit fields is refused by its number before the decoder reads the
// header, so the refusal says what the file holds whichever value it is.
bool BmpCompressionReadable(const uint8_t* p, size_t size, std::string* error) {
    if (size < 34 || p[0] != 'B' || p[1] != 'M' || Le32(p + 14) < 40) return true;
    const uint32_t compression = Le32(p + 30);
    // The decoder looks for the masks of a 56-byte header after it, where
    // such a file holds its palette or pixels.
    if (compression == 3 && Le32(p + 14) == 56) {
        return RefuseImage(error, Failure::DamagedData,
                           "image is a BMP whose bit fields are in a 56-byte header, which is not read");
    }
    if (compression == 0 || compression == 3) return true;
    return RefuseImage(error, Failure::DamagedData,
                       "image uses BMP compression " + std::to_string(compression) +
                           "; only uncompressed and bit-field BMPs are read");
}

// The decoder reads zeros past the end of BMP and TGA data and reserves
// whatever a PNG chunk claims, so a damaged file would become a blank image
// or a huge allocation. Each check below asks for the bytes the header
// implies before anything is decoded. Unknown TGA types are left to the
// decoder, which refuses them. A BMP's compression was checked with its
// size; its palette is what lies between header and pixels, and is laid
// out again before decoding.
bool BmpComplete(const uint8_t* p, size_t size, std::string* error) {
    if (CutShort(18, size, error)) return false;
    const uint32_t headerSize = Le32(p + 14);
    if (CutShort(uint64_t(14) + headerSize, size, error)) return false;
    uint64_t width, height, bits, compression = 0;
    if (headerSize == 12) {
        width = Le16(p + 18);
        height = Le16(p + 20);
        bits = Le16(p + 24);
    } else if (headerSize >= 40) {
        width = uint64_t(std::abs(int64_t(int32_t(Le32(p + 18)))));
        height = uint64_t(std::abs(int64_t(int32_t(Le32(p + 22)))));
        bits = Le16(p + 28);
        compression = Le32(p + 30);
    } else {
        return true;
    }
    const uint64_t masks = (compression == 3 && headerSize == 40) ? 12 : 0;
    const uint64_t pixelsAt = std::max<uint64_t>(Le32(p + 10), 14 + headerSize + masks);
    const uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    return !CutShort(pixelsAt + rowBytes * height, size, error);
}

bool TgaComplete(const uint8_t* p, size_t size, std::string* error) {
    // The decoder would take zeros past the end for the rest of the header
    // and decode whatever size they and the bytes present add up to.
    if (CutShort(18, size, error)) return false;
    const uint32_t type = p[2];
    const bool rle = type == 9 || type == 10 || type == 11;
    if (!rle && type != 1 && type != 2 && type != 3) return true;
    const uint64_t pixels = uint64_t(Le16(p + 12)) * Le16(p + 14);
    const uint64_t pixelBytes = (uint64_t(p[16]) + 7) / 8;
    const uint64_t palette = p[1] == 1 ? uint64_t(Le16(p + 5)) * ((uint64_t(p[7]) + 7) / 8) : 0;
    const uint64_t start = 18 + uint64_t(p[0]) + palette;
    if (!rle) return !CutShort(start + pixels * pixelBytes, size, error);
    // Each packet is a count byte and one pixel (a run) or count pixels.
    uint64_t at = start, covered = 0;
    while (covered < pixels) {
        if (CutShort(at + 1 + pixelBytes, size, error)) return false;
        const uint64_t count = (p[at] & 0x7F) + 1;
        at += 1 + ((p[at] & 0x80) ? pixelBytes : count * pixelBytes);
        covered += count;
    }
    return !CutShort(at, size, error);
}

bool PngComplete(const uint8_t* p, size_t size, std::string* error) {
    // Every chunk is length, type, data and CRC; the image ends with IEND.
    size_t at = 8;
    while (true) {
        if (CutShort(uint64_t(at) + 12, size, error)) return false;
        const uint64_t length = Be32(p + at);
        if (CutShort(uint64_t(at) + 12 + length, size, error)) return false;
        if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
        at += size_t(12 + length);
    }
}

bool DataComplete(const uint8_t* p, size_t size, std::string* error) {
    switch (KindOfImage(p, size)) {
        case ImageKind::Png: return PngComplete(p, size, error);
        case ImageKind::Bmp: return BmpComplete(p, size, error);
        case ImageKind::Tga: return TgaComplete(p, size, error);
    }
    return true;
}

void MirrorRows(Image& image) {
    for (uint32_t y = 0; y < image.height; ++y) {
        auto row = image.pixels.begin() + std::ptrdiff_t(size_t(y) * image.width);
        std::reverse(row, row + image.width);
    }
}

}  // namespace

bool GetImageSize(const void* data, size_t size, uint32_t& width, uint32_t& height,
                  std::string* error) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!SizeFits(size, error) || !BmpCompressionReadable(p, size, error)) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(p, int(size), &w, &h, &channels)) {
        return RefuseImage(error, Failure::DamagedData, std::string("not a readable image: ") + stbi_failure_reason());
    }
    // The decoder gives a BMP's height with its sign, which only says
    // whether the top row is stored first.
    int64_t rows = h;
    if (KindOfImage(p, size) == ImageKind::Bmp) rows = std::abs(rows);
    if (!DimensionsFit(w, rows, error)) return false;
    width = uint32_t(w);
    height = uint32_t(rows);
    return true;
}

bool DecodeImage(const void* data, size_t size, Image& out, std::string* error) {
    uint32_t width = 0, height = 0;
    // The size check first, so a header that claims a huge image is refused
    // before the decoder allocates for it.
    const auto* p = static_cast<const uint8_t*>(data);
    if (!GetImageSize(data, size, width, height, error) || !DataComplete(p, size, error)) return false;
    std::vector<uint8_t> bytes(p, p + size);
    if (!LayOutForDecoder(bytes, error) || !SizeFits(bytes.size(), error)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!rgba) {
        return RefuseImage(error, Failure::DamagedData, std::string("image cannot be decoded: ") + stbi_failure_reason());
    }
    if (uint32_t(w) != width || uint32_t(h) != height) {
        stbi_image_free(rgba);
        return RefuseImage(error, Failure::DamagedData, "image size changed while decoding");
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
    if (TgaDrawnRightToLeft(p, size)) MirrorRows(out);
    return true;
}

void ApplyColorKey(Image& image, uint32_t key) {
    if (key == 0) return;
    for (uint32_t& pixel : image.pixels) {
        if (pixel == key) pixel = 0;
    }
}

}  // namespace plat
