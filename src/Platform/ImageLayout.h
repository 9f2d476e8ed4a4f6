#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Failure.h"

// What the image decoder is given. Other programs write BMP, TGA and PNG
// files the decoder misreads without a word: palette pixels past the end of
// a short palette come from memory the file never filled, a TGA's colour
// map that starts above entry 0 is skipped by that many bytes, a BMP with a
// palette it does not need is refused. The functions here lay such a file
// out again the way the decoder reads it as drawn, before it is decoded.
namespace plat {

enum class ImageKind { Png, Bmp, Tga };

// The decoder tells PNG and BMP by their signatures and tries TGA for the
// rest.
ImageKind KindOfImage(const uint8_t* p, size_t size);

uint32_t Le16(const uint8_t* p);
uint32_t Le32(const uint8_t* p);
uint32_t Be32(const uint8_t* p);

// Records why the data was refused; always false.
bool RefuseImage(std::string* error, Failure kind, const std::string& text);

// Rewrites the whole, complete file in bytes so the decoder reads it as
// drawn: every palette holds an entry for each index its pixels can name
// (those the file leaves out are opaque black), a TGA's colour map starts
// at entry 0, a BMP's pixels follow its header and palette directly. False, with the reason, for a
// layout no rewrite can mend.
bool LayOutForDecoder(std::vector<uint8_t>& bytes, std::string* error);

// A TGA whose pixels run from right to left in each row; the decoder
// ignores that bit, so the caller mirrors its rows.
bool TgaDrawnRightToLeft(const uint8_t* p, size_t size);

}  // namespace plat
