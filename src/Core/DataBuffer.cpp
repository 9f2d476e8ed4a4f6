/*
 * Turns script text into tokens once, then reads them from a single buffer through a moving
 * position. Opening a file reads it as text and passes it to the same tokeniser that in-memory
 * text uses, so both follow the same rules. Separators and single-character tokens must be known
 * before that, because the text is split only once. The keyword tests and typed getters look at
 * the token under the position and use Advance to step to the next. The number parsers are written
 * out here so that results depend neither on the platform's C library nor on its locale.
 */
#include "Core/DataBuffer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "Application/FatalError.h"
#include "Core/StringUtils.h"
#include "Platform/Files.h"

namespace {

// Token data is addressed with 32-bit offsets, and a file at most doubles in
// size when tokenised.
constexpr size_t kMaxFileSize = std::numeric_limits<uint32_t>::max() / 4;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 99 is above every base used here, so the digit loop in ParseUnsigned32 stops at such a character
// without a separate test.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// strtoul as the game's 32-bit C library had it: base 0 picks hexadecimal
// for "0x", octal for a leading 0, decimal otherwise; a minus sign negates
// modulo 2^32; a value past 32 bits gives the largest one.
uint32_t ParseUnsigned32(const char* text, int base) {
    while (IsSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    // The prefix counts only when a hex digit follows: "0x1F" gives 31, while "0xg" falls through
    // to octal, reads the 0 and stops at the x.
    if ((base == 0 || base == 16) && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        DigitValue(text[2]) < 16) {
        text += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 stays in the text and is read as a digit, so a plain "0" still gives 0.
        // "017" gives 15, and "08" stops at the 8 and gives 0.
        base = (text[0] == '0') ? 8 : 10;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (; DigitValue(*text) < base; ++text) {
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*text));
        // Clamping on each digit keeps the next multiplication within 64 bits however long the
        // number is. The flag is needed because the final result ignores the sign after an
        // overflow.
        if (value > std::numeric_limits<uint32_t>::max()) {
            overflow = true;
            value = std::numeric_limits<uint32_t>::max();
        }
    }
    if (overflow) return std::numeric_limits<uint32_t>::max();
    const auto result = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

int32_t ParseSigned32(const char* text) {
    while (IsSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    int64_t value = 0;
    // The limit is 2147483648, one above the largest positive value, so that "-2147483648" comes
    // out exactly. Without a minus the same digits are cut to 2147483647 below.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// strtod as the game's C library had it: sign, digits, decimal point and
// exponent only. This platform's strtod would also take "nan", "inf" and
// hexadecimal floats, which must not reach the game as numbers. Scripts are
// written with '.' as the decimal point whatever the player's locale, so the
// text is read in the C locale.
float ParseFloat(const char* text) {
    while (IsSpace(*text)) ++text;
    const char* end = text;
    if (*end == '+' || *end == '-') ++end;
    const char* digits = end;
    while (IsDigit(*end)) ++end;
    bool anyDigit = end != digits;
    if (*end == '.') {
        ++end;
        const char* fraction = end;
        while (IsDigit(*end)) ++end;
        anyDigit = anyDigit || end != fraction;
    }
    if (!anyDigit) return 0.0f;
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        // An exponent without digits is left out of the number, so "2e+" reads as 2.
        if (IsDigit(*exponent)) {
            end = exponent;
            while (IsDigit(*end)) ++end;
        }
    }
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // Only the characters accepted above are copied, so strtod_l cannot read further than this
    // scan did: "0x10" arrives as "0" and gives 0.
    const std::string number(text, end);
    return static_cast<float>(strtod_l(number.c_str(), nullptr, cLocale));
}

CDataBuffer::CDataBuffer() : m_bEnd(0), m_u32DataSize(0), m_u32Position(0) { Reset(); }

CDataBuffer::~CDataBuffer() { Release(); }

bool CDataBuffer::Reset() {
    CStdInterface::Reset();
    // A single zero byte lets GetToken return an empty token even when nothing is open.
    m_Data.assign(1, '\0');
    m_bEnd = 0;
    m_u32DataSize = 0;
    m_u32Position = 0;
    m_Symbols.clear();
    m_strSeparators.clear();
    m_strSingleChars.clear();
    return false;
}

bool CDataBuffer::Release() {
    if (!m_bCreated) return false;
    Reset();
    return true;
}

void CDataBuffer::AddSingleCharTokens(const std::string& chars) { m_strSingleChars += chars; }

bool CDataBuffer::Open(const std::string& path, const std::string& separators) {
    return OpenWithLimit(path, separators, kMaxFileSize) == plat::ReadResult::Read;
}

plat::ReadResult CDataBuffer::OpenWithLimit(const std::string& path, const std::string& separators,
                                            uint64_t u64MaxBytes) {
    if (m_bCreated) return plat::ReadResult::Failed;
    if (path.empty()) return plat::ReadResult::Missing;
    std::string text;
    // The smaller limit wins, so a caller cannot raise the size above what 32-bit token offsets
    // can address.
    const plat::ReadResult result = plat::ReadTextFile(path, std::min<uint64_t>(u64MaxBytes, kMaxFileSize), text);
    if (result != plat::ReadResult::Read) return result;
    OpenText(text, separators);
    return plat::ReadResult::Read;
}

bool CDataBuffer::OpenText(const std::string& text, const std::string& separators) {
    if (m_bCreated) return false;
    // Must come before Tokenise, which builds its character table from this member.
    m_strSeparators += separators;
    Tokenise(text);
    m_bEnd = 0;
    m_u32Position = 0;
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

void CDataBuffer::Tokenise(const std::string& text) {
    enum : uint8_t { kOrdinary, kSeparator, kSingle };
    std::array<uint8_t, 256> kind{};
    for (unsigned char c : m_strSingleChars) kind[c] = kSingle;
    // Separators win over single-character tokens.
    for (unsigned char c : m_strSeparators) kind[c] = kSeparator;
    // A zero byte inside a file would pass for a token end; it separates.
    kind[0] = kSeparator;

    // Every token end follows a token byte and every token byte comes from
    // one byte of the file, so twice the file's size always suffices.
    std::vector<char> data(text.size() * 2 + 1);
    char* out = data.data();
    bool inToken = false;
    bool quoting = false;
    const auto endToken = [&] {
        if (inToken) *out++ = '\0';
        inToken = false;
    };
    const auto addChar = [&](char c) {
        *out++ = c;
        inToken = true;
    };

    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        const uint8_t k = kind[static_cast<unsigned char>(c)];
        // A line feed ends the token even inside quotes, but leaves the quoting state as it was.
        if (c == '\n' || (k == kSeparator && !quoting)) {
            endToken();
        } else if (k == kSingle && !quoting) {
            endToken();
            addChar(c);
            endToken();
        } else if (c == ';') {
            // The skip stops on the line feed and the outer loop then steps over it. Nothing is
            // lost, since the token has already been ended here.
            endToken();
            while (i < size && text[i] != '\n') ++i;
        } else if (c == '"') {
            // The quote itself adds no byte: with a space as separator, a"b c"d becomes the one
            // token ab cd, and an empty pair of quotes yields no token.
            quoting = !quoting;
        } else if (c == '`' && i + 1 < size && (text[i + 1] == 'n' || text[i + 1] == 'N')) {
            // Added directly, so this line feed becomes part of the token instead of ending it.
            addChar('\n');
            ++i;
        } else {
            addChar(c);
        }
    }
    // Closes a last token that no separator or line feed follows.
    endToken();

    // The size counts each token's zero byte but not the extra one at the end. With a space as
    // separator, "a b" gives size 4 in a buffer of 5 bytes.
    m_u32DataSize = static_cast<uint32_t>(out - data.data());
    *out = '\0';
    data.resize(m_u32DataSize + 1);
    m_Data = std::move(data);
}

void CDataBuffer::Advance() {
    if (m_u32Position < m_u32DataSize) {
        // For the tokens "a" and "b" the position goes 0, 2, 4; at 4 it equals the size and the
        // end flag is set.
        m_u32Position += static_cast<uint32_t>(std::strlen(GetToken())) + 1;
    }
    if (m_u32Position >= m_u32DataSize) {
        m_u32Position = m_u32DataSize;
        m_bEnd = 1;
    }
}

void CDataBuffer::StepBack() {
    // Position 0 has no previous token, and subtracting 1 from it below would wrap around.
    if (m_u32Position == 0) FatalError("Buffer Overrun <%s>", m_Data.data());
    // Past the previous token's end, then back to its first byte.
    uint32_t position = m_u32Position - 1;
    while (position > 0 && m_Data[position - 1] != '\0') --position;
    m_u32Position = position;
}

bool CDataBuffer::IsKeyword(const char* keyword) {
    // A null keyword compares as empty text. Without a match the position stays put, so callers
    // can test one keyword after another on the same token.
    if (!EqualsNoCase(GetToken(), keyword ? keyword : "")) return false;
    Advance();
    return true;
}

bool CDataBuffer::NotKeyword(const char* keyword) { return !IsKeyword(keyword); }

std::string CDataBuffer::GetString() {
    std::string token(GetToken());
    Advance();
    return token;
}

uint32_t CDataBuffer::GetInt() {
    const char* token = GetToken();
    // The text after a leading b is read in base 2, so "b101" gives 5; a token such as "beef" has
    // no binary digit there and gives 0.
    const uint32_t value =
        (token[0] == 'b' || token[0] == 'B') ? ParseUnsigned32(token + 1, 2) : ParseUnsigned32(token, 0);
    Advance();
    return value;
}

// Keeps the low 16 bits: 65537 becomes 1.
uint16_t CDataBuffer::GetWord() { return static_cast<uint16_t>(GetInt()); }

// Keeps the low 8 bits: 300 becomes 44.
uint8_t CDataBuffer::GetByte() { return static_cast<uint8_t>(GetInt()); }

int32_t CDataBuffer::GetSignedInt() {
    const int32_t value = ParseSigned32(GetToken());
    Advance();
    return value;
}

float CDataBuffer::GetFloat() {
    const float value = ParseFloat(GetToken());
    Advance();
    return value;
}

char CDataBuffer::GetChar() {
    const char c = GetToken()[0];
    Advance();
    return c;
}

bool CDataBuffer::GetBool() {
    const char* token = GetToken();
    // Only the first character is checked for the numeric forms, so "10" is true as well.
    if (EqualsNoCase(token, "True") || token[0] == '1') return true;
    if (EqualsNoCase(token, "False") || token[0] == '0') return false;
    FatalError("CDataBuffer::GetBool, could not interpret script file: <%s>", token);
}

bool CDataBuffer::ReadBool() {
    const bool value = GetBool();
    Advance();
    return value;
}

int32_t CDataBuffer::GetSymbol() {
    const char* token = GetToken();
    int32_t value = -1;
    for (const Symbol& symbol : m_Symbols) {
        if (EqualsNoCase(symbol.m_strName, token)) {
            value = symbol.m_s32Value;
            break;
        }
    }
    // A new token's number is the table's size before it is added, so numbers match table indexes:
    // Red, blue, RED give 0, 1, 0.
    if (value < 0) {
        value = static_cast<int32_t>(m_Symbols.size());
        m_Symbols.push_back({token, value});
    }
    Advance();
    return value;
}
