#include "Platform/ImageLayout.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, v & 0xFFFF);
    PutLe16(p + 2, v >> 16);
}
void PutBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

using Bytes = std::vector<uint8_t>;

void AppendRange(Bytes& out, const Bytes& from, size_t begin, size_t end) {
    out.insert(out.end(), from.begin() + std::ptrdiff_t(begin), from.begin() + std::ptrdiff_t(end));
}

// The decoder takes a BMP's palette to be every byte between the header and
// the pixels, and refuses a BMP of 16 bits or more whose pixels do not
// follow the header at once. So a palette image gets a palette of exactly
// one entry per index, the file's own entries first (as many as it says it
// has), and any other image loses the bytes between header and pixels.
bool LayOutBmp(Bytes& b, std::string* error) {
    const uint32_t headerSize = Le32(&b[14]);
    if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        return true;  // the decoder refuses it by name
    }
    const bool core = headerSize == 12;
    const uint32_t bits = core ? Le16(&b[24]) : Le16(&b[28]);
    const uint32_t compression = core ? 0 : Le32(&b[30]);
    // Bit-field masks follow a 40-byte header when 16- or 32-bit pixels use
    // them; the longer headers hold their masks inside. (The decoder would
    // look for a 56-byte header's masks after it too; such files are
    // refused with the compression.)
    const bool masks = headerSize == 40 && compression == 3 && (bits == 16 || bits == 32);
    const size_t headerEnd = 14 + headerSize + (masks ? 12 : 0);
    const uint32_t pixelsAt = Le32(&b[10]);
    if (pixelsAt < headerEnd) {
        return RefuseImage(
            error, Failure::DamagedData,
            "image is a BMP whose pixels start at byte " + std::to_string(pixelsAt) + ", inside its header");
    }
    if (bits == 1 || bits == 4 || bits == 8) {
        const size_t entry = core ? 3 : 4;
        const uint32_t full = 1u << bits;
        const uint32_t declared = core ? 0 : Le32(&b[46]);
        const size_t present = std::min<uint64_t>({declared ? declared : full, full, (pixelsAt - headerEnd) / entry});
        if (present == 0) {
            return RefuseImage(error, Failure::DamagedData,
                               "image is a BMP of " + std::to_string(bits) + " bits with no palette");
        }
        // The decoder reckons a core header at 24 bytes when it sizes the
        // palette, so twelve spare bytes stand between palette and pixels.
        const size_t spare = core ? 12 : 0;
        Bytes out;
        AppendRange(out, b, 0, headerEnd + present * entry);
        out.resize(headerEnd + full * entry + spare, 0);
        PutLe32(&out[10], uint32_t(out.size()));
        AppendRange(out, b, pixelsAt, b.size());
        b.swap(out);
    } else if ((bits == 16 && !core) || bits == 24 || bits == 32) {
        b.erase(b.begin() + std::ptrdiff_t(headerEnd), b.begin() + std::ptrdiff_t(pixelsAt));
        PutLe32(&b[10], uint32_t(headerEnd));
    }
    return true;
}

// The decoder skips a TGA colour map's first index as a number of bytes
// instead of numbering the map from it, and reads an index past the map as
// entry 0. So the map is laid out again from entry 0 to the last index the
// pixels can name, the file's entries at their own indices.
bool LayOutTga(Bytes& b) {
    const uint32_t type = b[2];
    if (b[1] != 1 || (type != 1 && type != 9)) return true;
    const uint32_t first = Le16(&b[3]), length = Le16(&b[5]), entryBits = b[7], indexBits = b[16];
    const bool entryKnown = entryBits == 8 || entryBits == 15 || entryBits == 16 || entryBits == 24 || entryBits == 32;
    if (length == 0 || !entryKnown || (indexBits != 8 && indexBits != 16)) return true;  // the decoder refuses it
    const size_t entry = (entryBits + 7) / 8;
    // The map's length is a 16-bit field: index 65535 of a 16-bit map
    // cannot have an entry of its own and reads as entry 0.
    const uint32_t full = indexBits == 8 ? 256 : 65535;
    const size_t mapAt = 18 + size_t(b[0]);
    const uint32_t kept = first >= full ? 0 : std::min(length, full - first);
    Bytes black(entry, 0);
    if (entry == 4) black[3] = 0xFF;  // the only map entries with alpha

    Bytes out;
    AppendRange(out, b, 0, mapAt);
    for (uint32_t i = 0; i < std::min(first, full); ++i) out.insert(out.end(), black.begin(), black.end());
    AppendRange(out, b, mapAt, mapAt + kept * entry);
    for (uint32_t i = std::min(first, full) + kept; i < full; ++i) out.insert(out.end(), black.begin(), black.end());
    AppendRange(out, b, mapAt + length * entry, b.size());
    PutLe16(&out[3], 0);
    PutLe16(&out[5], full);
    b.swap(out);
    return true;
}

// The decoder fills only a palette PNG's own entries of a palette that
// holds room for 256, and looks up whatever index a pixel names.
void LayOutPng(Bytes& b) {
    // The first chunk is the header: depth at byte 24, colour type at 25.
    if (b.size() < 33 || std::memcmp(&b[12], "IHDR", 4) != 0 || b[25] != 3) return;
    const uint32_t depth = b[24];
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return;  // the decoder refuses it
    const uint32_t full = 3u << depth;
    size_t at = 8;
    while (at + 12 <= b.size() && std::memcmp(&b[at + 4], "IEND", 4) != 0) {
        uint32_t length = Be32(&b[at]);
        // A palette whose length is no whole number of entries stays as it
        // is, for the decoder to refuse. The CRC is left as it was: the
        // decoder does not check it.
        if (std::memcmp(&b[at + 4], "PLTE", 4) == 0 && length > 0 && length < full && length % 3 == 0) {
            b.insert(b.begin() + std::ptrdiff_t(at + 8 + length), full - length, 0);
            PutBe32(&b[at], full);
            length = full;
        }
        at += 12 + size_t(length);
    }
}

}  // namespace

ImageKind KindOfImage(const uint8_t* p, size_t size) {
    static const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(p, PNG_SIGNATURE, 8) == 0) return ImageKind::Png;
    if (size >= 2 && p[0] == 'B' && p[1] == 'M') return ImageKind::Bmp;
    return ImageKind::Tga;
}

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool RefuseImage(std::string* error, Failure kind, const std::string& text) {
    if (error) *error = text;
    return Fail(kind);
}

bool LayOutForDecoder(std::vector<uint8_t>& bytes, std::string* error) {
    switch (KindOfImage(bytes.data(), bytes.size())) {
        case ImageKind::Png:
            LayOutPng(bytes);
            return true;
        case ImageKind::Bmp:
            return LayOutBmp(bytes, error);
        case ImageKind::Tga:
            return LayOutTga(bytes);
    }
    return true;
}

bool TgaDrawnRightToLeft(const uint8_t* p, size_t size) {
    return KindOfImage(p, size) == ImageKind::Tga && size >= 18 && (p[17] & 0x10) != 0;
}

}  // namespace plat
