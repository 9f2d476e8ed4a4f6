#include "Display/FitText.h"

#include <algorithm>

#include "Display/Font2D.h"
#include "Display/TextMaster.h"

FittedText FitTextToRoom(const FontSpec& spec, const std::string& text, float fRoomPixels) {
    FittedText fitted{spec, 0.0f};
    const CFont2D* pFont = g_TextMaster.GetFont(spec);
    if (!pFont || fRoomPixels <= 0.0f) return fitted;
    const uint32_t u32Ascent = pFont->m_u32Ascent;
    // The width grows about as the size does: each step goes straight to
    // the size that would fit, then one smaller while rounding leaves it
    // too wide.
    float fWidth = static_cast<float>(pFont->GetTextWidth(text.c_str()));
    while (pFont && fWidth > fRoomPixels && fitted.m_Spec.m_u32PointSize > 1) {
        const uint32_t u32Size = fitted.m_Spec.m_u32PointSize;
        const auto u32Guess = static_cast<uint32_t>(static_cast<float>(u32Size) * fRoomPixels / fWidth);
        fitted.m_Spec.m_u32PointSize = std::clamp<uint32_t>(u32Guess, 1, u32Size - 1);
        pFont = g_TextMaster.GetFont(fitted.m_Spec);
        fWidth = pFont ? static_cast<float>(pFont->GetTextWidth(text.c_str())) : 0.0f;
    }
    if (pFont) fitted.m_fDown = static_cast<float>(u32Ascent) - static_cast<float>(pFont->m_u32Ascent);
    return fitted;
}
