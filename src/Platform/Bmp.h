#pragma once
#include <cstdint>
#include <string>

// Writes 32-bit ARGB pixels (rows top first, pitch in bytes) as an
// uncompressed 24-bit BMP. The file goes to a temporary name first and is
// renamed, so a failed write never leaves half a picture. False on any
// failure, with nothing at the path changed.
namespace plat {

bool WriteBmp(const std::string& path, uint32_t width, uint32_t height, const uint32_t* pixels,
              uint32_t pitchBytes);

}  // namespace plat
