#include "Display/FitText.h"

#include <algorithm>

#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "Platform/Font.h"

uint32_t ReadablePointSize(uint32_t u32RequestedSize) {
    // The rasteriser makes a font of points x FONT_DPI / 72 pixels.
    const uint32_t u32Readable = (READABLE_TEXT_PIXELS * 72 + plat::FONT_DPI - 1) / plat::FONT_DPI;
    return std::min(u32RequestedSize, u32Readable);
}

namespace {

float WidthOf(const CFont2D* pFont, const std::string& text) {
    return pFont ? static_cast<float>(pFont->GetTextWidth(text.c_str())) : 0.0f;
}

// The longest start of the text that fits the room with the ellipsis after
// it; blanks before the ellipsis are dropped.
std::string CutToRoom(const CFont2D* pFont, const std::string& text, float fRoomPixels) {
    size_t length = text.size();
    while (length > 0) {
        size_t end = length;
        while (end > 0 && text[end - 1] == ' ') --end;
        const std::string cut = text.substr(0, end) + FIT_ELLIPSIS;
        if (WidthOf(pFont, cut) <= fRoomPixels) return cut;
        length = end > 0 ? end - 1 : 0;
    }
    return FIT_ELLIPSIS;
}

}  // namespace

FittedText FitTextToRoom(const FontSpec& spec, const std::string& text, float fRoomPixels, bool bMayCut) {
    FittedText fitted{spec, 0.0f, text};
    const CFont2D* pFont = g_TextMaster.GetFont(spec);
    if (!pFont || fRoomPixels <= 0.0f) return fitted;
    const uint32_t u32Ascent = pFont->m_u32Ascent;
    const uint32_t u32Smallest = std::max<uint32_t>(ReadablePointSize(spec.m_u32PointSize), 1);
    // The width grows about as the size does: each step goes straight to
    // the size that would fit, then one smaller while rounding leaves it
    // too wide.
    float fWidth = WidthOf(pFont, text);
    while (pFont && fWidth > fRoomPixels && fitted.m_Spec.m_u32PointSize > u32Smallest) {
        const uint32_t u32Size = fitted.m_Spec.m_u32PointSize;
        const auto u32Guess = static_cast<uint32_t>(static_cast<float>(u32Size) * fRoomPixels / fWidth);
        fitted.m_Spec.m_u32PointSize = std::clamp<uint32_t>(u32Guess, u32Smallest, u32Size - 1);
        pFont = g_TextMaster.GetFont(fitted.m_Spec);
        fWidth = WidthOf(pFont, text);
    }
    if (!pFont) return fitted;
    if (fWidth > fRoomPixels && bMayCut) fitted.m_strText = CutToRoom(pFont, text, fRoomPixels);
    fitted.m_fDown = static_cast<float>(u32Ascent) - static_cast<float>(pFont->m_u32Ascent);
    return fitted;
}
