/*
 * Builds a whole BMP in memory, headers first and then pixel rows, and hands it to WriteFileAtomic
 * in one piece. Put16 and Put32 append the header fields, so the order of those calls is the file
 * layout. Bad arguments and failed writes are both reported through Fail.
 */
#include "Platform/Bmp.h"

#include <cstdio>
#include <vector>

#include "Platform/Failure.h"
#include "Platform/Files.h"

namespace plat {

namespace {
// Low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace

bool WriteBmp(const std::string& path, uint32_t width, uint32_t height, const uint32_t* pixels,
              uint32_t pitchBytes) {
    // The width cap also keeps width * 4 from overflowing in the pitch test.
    if (!pixels || width == 0 || height == 0 || width > 65535 || height > 65535 || pitchBytes < width * 4)
        return Fail(Failure::InvalidCall);
    // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * height;
    std::vector<uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);  // positive: rows bottom first
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    const auto* base = reinterpret_cast<const uint8_t*>(pixels);
    // Tests before decrementing, so the unsigned y ends cleanly after row 0.
    for (uint32_t y = height; y-- > 0;) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + size_t(y) * pitchBytes);
        for (uint32_t x = 0; x < width; ++x) {
            // Blue, green, red from the low byte up; alpha is dropped.
            out.push_back(uint8_t(row[x]));
            out.push_back(uint8_t(row[x] >> 8));
            out.push_back(uint8_t(row[x] >> 16));
        }
        for (uint32_t p = width * 3; p < rowBytes; ++p) out.push_back(0);
    }
    std::string error;
    if (!WriteFileAtomic(path, std::string(out.begin(), out.end()), &error)) {
        return Fail(Failure::FileWrite, error);
    }
    return true;
}

}  // namespace plat
