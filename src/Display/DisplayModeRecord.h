#pragma once
#include <cstdint>

// A display mode as the configuration file, the display and the menus pass
// it around: 8 bytes.
struct DisplayModeRecord {
    uint16_t m_u16Width = 0;
    uint16_t m_u16Height = 0;
    uint8_t m_bFullScreen = 0;
    uint8_t m_bVSync = 0;
    uint8_t m_u8BitsPerPixel = 0;
    uint8_t m_u8RefreshRate = 0;  // 0: the adapter's default

    bool operator==(const DisplayModeRecord&) const = default;
};
static_assert(sizeof(DisplayModeRecord) == 8);
