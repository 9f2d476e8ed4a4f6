/*
 * Connects HUD texts to the text master: it sizes and looks up their font, and either queues a
 * text or draws it at once.
 */
#include "HUD/HUDText.h"

#include "Display/Font2D.h"
#include "Display/RenderStates.h"
#include "Display/TextMaster.h"
#include "HUD/HUDComponent.h"
#include "HUD/HUDScript.h"

void HUDFont::Fit() {
    // The fraction is dropped, so a scaled size of 16.5 becomes 16.
    m_Spec.m_u32PointSize = static_cast<uint32_t>(TruncToInt(CHUDComponent::ScaleYf(static_cast<float>(m_u32ScriptSize))));
}

CFont2D* HUDFont::GetFont() const { return g_TextMaster.GetFont(m_Spec); }

uint32_t HUDFont::GetTextWidth(const std::string& text) const {
    CFont2D* pFont = GetFont();
    // A font that cannot be had measures as 0, so callers need no null test.
    return pFont ? pFont->GetTextWidth(text.c_str()) : 0;
}

void QueueHUDText(const std::string& text, float x, float y, uint32_t color, const FontSpec& spec) {
    if (text.empty()) return;
    if (g_TextMaster.TextOut(text.c_str(), x, y, color, spec)) return;
    // Only a full queue is worth a second try; a text refused for another reason is dropped.
    if (g_TextMaster.m_u32NumRequests < TEXT_REQUEST_SLOTS) return;
    // The flush leaves the font states on; the HUD's images go on after it.
    g_TextMaster.Flush();
    ApplyStateBlockObject2D();
    g_TextMaster.TextOut(text.c_str(), x, y, color, spec);
}

void DrawHUDTextNow(const std::string& text, float x, float y, uint32_t color, const FontSpec& spec) {
    if (text.empty()) return;
    g_TextMaster.TextOut(text.c_str(), x, y, color, spec, TEXT_ALL_CHARS, true);
}
