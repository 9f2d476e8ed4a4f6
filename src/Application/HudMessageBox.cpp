#include "Application/HudMessageBox.h"

HudMessageBoxHook g_pfnHudMessageBox = nullptr;

void HudShowMessage(const std::string& sender, const std::string& text, int32_t s32Portrait) {
    if (g_pfnHudMessageBox) g_pfnHudMessageBox(sender, text, s32Portrait);
}
