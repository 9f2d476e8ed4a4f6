#pragma once
#include <cstdint>
#include <string>

// How a caller names a font: face, style and size. A default-made spec is
// the game's default font.
struct FontSpec {
    std::string m_strFaceName = "Verdana";
    uint8_t m_bBold = 0;
    uint8_t m_bItalic = 0;
    uint8_t m_bAntialias = 1;
    uint32_t m_u32PointSize = 13;
};

// The font every text uses unless it asks for another.
inline FontSpec g_DefaultFont;
