/*
 * Reads colour and font operands from a HUD script, consuming optional ones only while the next
 * token starts with a digit, and cuts floats down to integers.
 */
#include "HUD/HUDScript.h"

#include <cmath>
#include <cstring>

#include "Core/DataBuffer.h"
#include "Display/FontSpec.h"

bool NextTokenIsDigit(const CDataBuffer& buffer) {
    const char c = *buffer.GetToken();
    return c >= '0' && c <= '9';
}

uint32_t ReadColor(CDataBuffer& buffer) {
    const uint32_t r = buffer.GetByte();
    const uint32_t g = buffer.GetByte();
    const uint32_t b = buffer.GetByte();
    const uint32_t a = NextTokenIsDigit(buffer) ? buffer.GetByte() : 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void ReadFontSpec(CDataBuffer& buffer, FontSpec& spec, uint32_t& scriptSize) {
    spec.m_strFaceName = buffer.GetString();
    scriptSize = buffer.GetInt();
    spec.m_u32PointSize = scriptSize;
    spec.m_bBold = 0;
    spec.m_bItalic = 0;
    spec.m_bAntialias = 1;
    uint8_t* flags[] = {&spec.m_bBold, &spec.m_bItalic, &spec.m_bAntialias};
    for (uint8_t* flag : flags) {
        if (!NextTokenIsDigit(buffer)) break;
        *flag = buffer.GetInt() != 0 ? 1 : 0;
    }
}

int32_t TruncToInt(float v) {
    if (std::isnan(v)) return 0;
    // The limits are tested first because casting an out-of-range float is undefined. 2147483647
    // is not a float value; the constant rounds to 2147483648, hence >=.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}
