#pragma once
#include <cstdint>
#include <string>

// What the announcer says on the HUD: the line "sender: text" in the message
// box ("HUD_INFOBOX") and the portrait of a character (none below 0). The
// hook, when set, hears it too (tests read what was said).
using HudMessageBoxHook = void (*)(const std::string& sender, const std::string& text, int32_t s32Portrait);
extern HudMessageBoxHook g_pfnHudMessageBox;

void HudShowMessage(const std::string& sender, const std::string& text, int32_t s32Portrait);
