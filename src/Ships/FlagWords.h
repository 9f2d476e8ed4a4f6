#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "Core/DataBuffer.h"
#include "Definitions/NameValue.h"

// Reads flag words into the flags until a word that is no flag: "NONE" (any
// case) clears them, any other row's bit is OR-ed in. The first word that is
// no row stays current for the next keyword.
template <class T, std::size_t N, class U>
void ReadFlagWords(CDataBuffer& buffer, const std::array<NameValueEntry<T>, N>& table, U& flags) {
    while (!buffer.IsEnd()) {
        if (buffer.IsKeyword("NONE")) {
            flags = 0;
            continue;
        }
        const T bit = LookupNameValue(std::string_view(buffer.GetToken()), table);
        if (bit == 0) break;
        flags = static_cast<U>(flags | static_cast<U>(bit));
        buffer.Advance();
    }
}
