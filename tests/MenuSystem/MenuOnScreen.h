#pragma once
// Where a menu's images and texts are drawn on the back buffer, in pixels:
// what CMenuImage::Render and CMenuText::Render do with the current mode,
// so that layout tests measure what the player sees.
#include <cmath>
#include <cstdint>

#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "HUD/DrawnHUDTexts.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuText.h"

inline float ScreenWidth() { return float(g_Display.GetDisplayMode().m_u16Width); }
inline float ScreenHeight() { return float(g_Display.GetDisplayMode().m_u16Height); }

inline ScreenRect MenuImageOnScreen(const CMenuImage& image) {
    const float x = float(int32_t(image.m_fX / 640.0f * ScreenWidth()));
    const float y = float(int32_t(image.m_fY / 480.0f * ScreenHeight()));
    return {x, y, x + ScreenWidth() * std::fabs(image.m_fScaleX) * float(image.m_pImage->m_u32Width) / 640.0f,
            y + ScreenHeight() * std::fabs(image.m_fScaleY) * float(image.m_pImage->m_u32Height) / 480.0f};
}

inline ScreenRect MenuTextOnScreen(const CMenuText& text) {
    const CFont2D& font = *g_TextMaster.GetFont(text.ScaledFont());
    const float width = float(font.GetTextWidth(text.m_strText.c_str()));
    float x = text.m_fX * ScreenWidth() / 640.0f;
    if (text.m_s32XMode == 2) x -= (width - float(text.NominalWidth()) * ScreenWidth() / 640.0f) / 2.0f;
    x = SnapMenuPixel(x);
    const float y = SnapMenuPixel(text.m_fY * ScreenHeight() / 480.0f);
    return {x, y, x + width, y + float(font.m_u32LineHeight)};
}

// How far apart two rectangles stand: the larger of the gaps across and
// down (0 or less when they meet).
inline float Apart(const ScreenRect& a, const ScreenRect& b) {
    return std::fmax(std::fmax(b.left - a.right, a.left - b.right), std::fmax(b.top - a.bottom, a.top - b.bottom));
}
