#pragma once
#include <cstdint>
#include <string>

// Stands in for the HUD's message box ("HUD_INFOBOX") and its portrait,
// through which the announcer speaks, until the HUD manager is built: the
// line "sender: text" and the portrait of a character. Each goes to the hook
// when one is set (tests read what was said) and nowhere otherwise.
using HudMessageBoxHook = void (*)(const std::string& sender, const std::string& text, int32_t s32Portrait);
extern HudMessageBoxHook g_pfnHudMessageBox;

void HudShowMessage(const std::string& sender, const std::string& text, int32_t s32Portrait);
