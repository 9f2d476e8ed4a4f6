/*
 * Comparison and replacement work on plain bytes and share no state. The conversion to wide
 * characters walks the text, asking the decoder for a sequence at each position. A decoded length
 * of 0 makes it take one byte instead, so each pass advances.
 */
#include "Core/StringUtils.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the UTF-8 sequence starting at text[i] and its code point, or 0
// when the bytes there are not a well-formed, shortest-form sequence.
size_t DecodeUtf8(const std::string& text, size_t i, char32_t& codePoint) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    char32_t value;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        // ASCII ends here too; the caller widens such a byte to the same value.
        return 0;
    }
    // Checked before the loop below reads the following bytes.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // The bytes E0 81 81 give 0x41, below 0x800, so this overlong form is refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
    // An empty pattern is found at every position, so the loop would not end.
    if (pattern.empty()) return;
    size_t position = 0;
    while ((position = text.find(pattern, position)) != std::string::npos) {
        text.replace(position, pattern.size(), replacement);
        position += replacement.size();
    }
}

std::wstring ToWideString(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const size_t length = DecodeUtf8(text, i, codePoint);
        if (length == 0) {
            // Through unsigned char, since a signed char holding 0xE9 would widen as a negative
            // number.
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
            ++i;
        } else {
            wide.push_back(static_cast<wchar_t>(codePoint));
            i += length;
        }
    }
    return wide;
}
