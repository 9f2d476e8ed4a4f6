/*
 * Hands each announcer message first to the optional hook, then to whichever HUD parts exist.
 */
#include "Application/HudMessageBox.h"

#include "Application/Game.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextBoxComponent.h"

HudMessageBoxHook g_pfnHudMessageBox = nullptr;

void HudShowMessage(const std::string& sender, const std::string& text, int32_t s32Portrait) {
    // Called before the HUD check, so the hook hears messages even while no HUD is loaded.
    if (g_pfnHudMessageBox) g_pfnHudMessageBox(sender, text, s32Portrait);
    CHUD* pHUD = g_Game.m_pHUD;
    if (!pHUD) return;
    if (pHUD->m_pMessageBox) pHUD->m_pMessageBox->AddMessage(sender, text);
    // Portrait 0 is shown; without the check, -1 would be cast to 4294967295.
    if (s32Portrait >= 0) pHUD->ShowPortrait(static_cast<uint32_t>(s32Portrait));
}
