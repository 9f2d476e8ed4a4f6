#pragma once
#include <cstdint>
#include <vector>

// Small BMP, TGA and palette PNG files laid out as other programs write
// them: top-down rows, palettes shorter or longer than the pixels need,
// colour maps that start above entry 0, rows stored right to left. Colours
// are 32-bit ARGB; pixels and indices run top row first, left to right.
namespace image_files {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutBe32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

struct Bmp {
    uint32_t width = 0, height = 0;
    int bits = 24;  // 1, 4 or 8 take palette and indices; 16 (5-5-5), 24 and 32 take pixels
    std::vector<uint32_t> palette = {};
    std::vector<uint8_t> indices = {};
    std::vector<uint32_t> pixels = {};
    bool topDown = false;        // a negative height: the top row is stored first
    bool coreHeader = false;     // the 12-byte header, with 3-byte palette entries
    bool maskHeader = false;     // the 56-byte header, its pixels of 16 or 32 bits described by its masks
    uint32_t declared = 0;       // the header's count of palette entries (0: as many as are written)
    uint32_t unusedPalette = 0;  // palette entries written before the pixels of 16 bits or more

    Bytes Build() const {
        const uint32_t entry = coreHeader ? 3 : 4;
        const uint32_t headerSize = coreHeader ? 12 : maskHeader ? 56 : 40;
        const uint32_t entries = bits <= 8 ? uint32_t(palette.size()) : unusedPalette;
        const uint32_t rowBytes = (width * uint32_t(bits) + 31) / 32 * 4;
        const uint32_t offset = 14 + headerSize + entries * entry;
        Bytes b = {'B', 'M'};
        Put32(b, offset + rowBytes * height);
        Put32(b, 0);
        Put32(b, offset);
        Put32(b, headerSize);
        if (coreHeader) {
            Put16(b, width);
            Put16(b, height);
        } else {
            Put32(b, width);
            Put32(b, topDown ? uint32_t(-int32_t(height)) : height);
        }
        Put16(b, 1);
        Put16(b, uint32_t(bits));
        if (!coreHeader) {
            for (uint32_t v :
                 {maskHeader ? 3u : 0u, rowBytes * height, 2835u, 2835u, declared ? declared : entries, 0u})
                Put32(b, v);
        }
        if (maskHeader) {
            const std::vector<uint32_t> masks = bits == 16 ? std::vector<uint32_t>{0x7C00, 0x03E0, 0x001F, 0}
                                                           : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
            for (uint32_t mask : masks) Put32(b, mask);
        }
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t c = i < palette.size() ? palette[i] : 0x00808080;
            for (uint32_t k = 0; k < entry; ++k) b.push_back(k < 3 ? uint8_t(c >> (8 * k)) : 0);
        }
        for (uint32_t n = 0; n < height; ++n) {
            const uint32_t row = topDown ? n : height - 1 - n;
            Bytes bytes;
            uint32_t acc = 0, filled = 0;
            for (uint32_t x = 0; x < width; ++x) {
                const size_t at = size_t(row) * width + x;
                if (bits <= 8) {
                    acc = acc << bits | indices[at];
                    filled += uint32_t(bits);
                    if (filled == 8) {
                        bytes.push_back(uint8_t(acc));
                        acc = filled = 0;
                    }
                    continue;
                }
                const uint32_t c = pixels[at];
                if (bits == 16) {
                    Put16(bytes, (c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x001F));
                } else {
                    for (int k = 0; k < bits / 8; ++k) bytes.push_back(uint8_t(c >> (8 * k)));
                }
            }
            if (filled) bytes.push_back(uint8_t(acc << (8 - filled)));
            bytes.resize(rowBytes, 0);
            b.insert(b.end(), bytes.begin(), bytes.end());
        }
        return b;
    }
};

// A TGA of 24-bit pixels, or of 8-bit indices into a 24-bit colour map
// whose first entry is index mapFirst.
struct Tga {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels = {};
    std::vector<uint32_t> map = {};
    uint32_t mapFirst = 0;
    std::vector<uint8_t> indices = {};
    bool rightToLeft = false;  // descriptor bit 4
    bool topDown = false;      // descriptor bit 5

    Bytes Build() const {
        const bool mapped = !map.empty();
        Bytes b = {0, uint8_t(mapped ? 1 : 0), uint8_t(mapped ? 1 : 2)};
        Put16(b, mapFirst);
        Put16(b, uint32_t(map.size()));
        b.push_back(mapped ? 24 : 0);
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, width);
        Put16(b, height);
        b.push_back(mapped ? 8 : 24);
        b.push_back(uint8_t((rightToLeft ? 0x10 : 0) | (topDown ? 0x20 : 0)));
        for (uint32_t c : map) {
            for (int k = 0; k < 3; ++k) b.push_back(uint8_t(c >> (8 * k)));
        }
        for (uint32_t n = 0; n < height; ++n) {
            const uint32_t row = topDown ? n : height - 1 - n;
            for (uint32_t m = 0; m < width; ++m) {
                const size_t at = size_t(row) * width + (rightToLeft ? width - 1 - m : m);
                if (mapped) {
                    b.push_back(indices[at]);
                } else {
                    for (int k = 0; k < 3; ++k) b.push_back(uint8_t(pixels[at] >> (8 * k)));
                }
            }
        }
        return b;
    }
};

// A PNG of 8-bit indices into a palette of any length, its pixels in
// stored (uncompressed) deflate blocks.
struct PalettePng {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> palette = {};
    std::vector<uint8_t> indices = {};

    static uint32_t Crc(const uint8_t* p, size_t n) {
        uint32_t crc = 0xFFFFFFFF;
        for (size_t i = 0; i < n; ++i) {
            crc ^= p[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        return ~crc;
    }
    static void Chunk(Bytes& b, const char* type, const Bytes& data) {
        PutBe32(b, uint32_t(data.size()));
        const size_t typeAt = b.size();
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), data.begin(), data.end());
        PutBe32(b, Crc(&b[typeAt], b.size() - typeAt));
    }

    Bytes Build() const {
        Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Bytes header;
        PutBe32(header, width);
        PutBe32(header, height);
        header.insert(header.end(), {8, 3, 0, 0, 0});
        Chunk(b, "IHDR", header);
        Bytes entries;
        for (uint32_t c : palette) entries.insert(entries.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        Chunk(b, "PLTE", entries);
        Bytes raw;
        for (uint32_t y = 0; y < height; ++y) {
            raw.push_back(0);  // no filter
            raw.insert(raw.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
        }
        Bytes z = {0x78, 0x01, 0x01};  // one final stored block
        Put16(z, uint32_t(raw.size()));
        Put16(z, ~uint32_t(raw.size()) & 0xFFFF);
        z.insert(z.end(), raw.begin(), raw.end());
        uint32_t a = 1, s = 0;
        for (uint8_t v : raw) {
            a = (a + v) % 65521;
            s = (s + a) % 65521;
        }
        PutBe32(z, s << 16 | a);
        Chunk(b, "IDAT", z);
        Chunk(b, "IEND", {});
        return b;
    }
};

}  // namespace image_files
