#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "Application/FatalError.h"

class CDataBuffer;
struct FontSpec;

// The most entries one array of a HUD component may have. A script count
// above it (rows, columns, colours, frames, or rows x columns cells) is
// refused like an allocation that failed, instead of trying to hold it.
inline constexpr uint64_t HUD_MAX_ARRAY_ENTRIES = 65536;

// The current token begins with a decimal digit: optional colour and font
// operands are read only then.
bool NextTokenIsDigit(const CDataBuffer& buffer);

// R G B with an optional A (255 when the next token is not a number), as
// 32-bit ARGB.
uint32_t ReadColor(CDataBuffer& buffer);

// face size [bold [italic [antialias]]], each flag read only when the next
// token is a number; bold and italic default to off, antialias to on.
void ReadFontSpec(CDataBuffer& buffer, FontSpec& spec, uint32_t& scriptSize);

// The integer part of v, held to the 32-bit range; NaN gives 0.
int32_t TruncToInt(float v);

// Sizes the array to count default entries, or ends the program with the
// message when that many cannot be had.
template <class T>
void AllocateOrFail(std::vector<T>& array, uint64_t count, const char* message, const T& value = T{}) {
    if (count > HUD_MAX_ARRAY_ENTRIES) FatalError("%s", message);
    try {
        array.assign(static_cast<size_t>(count), value);
    } catch (const std::bad_alloc&) {
        FatalError("%s", message);
    }
}
