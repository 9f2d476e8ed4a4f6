#pragma once
#include <cstdint>

// The game stores keys as the classic PC set-1 keyboard codes (extended keys
// at 0x80 + their code), as they stand in its configuration file. SDL reports
// USB-style scancodes; this is the one translation between the two, shared
// by the input and window services.
namespace plat {

// The set-1 code of an SDL scancode (an SDL_Scancode value), 0 for keys that
// have none.
uint8_t KeyCodeOfSdlScancode(int sdlScancode);

}  // namespace plat
