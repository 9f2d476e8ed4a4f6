#pragma once
// The HUD texts one draw call queues, each where it is drawn and how far
// it reaches in the font it is drawn in.
#include <ostream>
#include <string>
#include <vector>

#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "Platform/Font.h"

struct ScreenRect {
    float left, top, right, bottom;
    bool Overlaps(const ScreenRect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool Contains(const ScreenRect& o) const {
        return left <= o.left && o.right <= right && top <= o.top && o.bottom <= bottom;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
    return out << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
}

struct DrawnText {
    std::string text;
    ScreenRect rect;
    float em = 0.0f;  // the font's size in pixels
};

template <class DrawCall>
std::vector<DrawnText> DrawnHUDTexts(DrawCall draw) {
    g_TextMaster.Flush();
    draw();
    std::vector<DrawnText> texts;
    for (uint32_t i = 0; i < g_TextMaster.m_u32NumRequests; ++i) {
        const TextRequest& request = g_TextMaster.m_Requests[i];
        const CFont2D& font = *request.m_pCachedText->m_pFont;
        const std::string& text = request.m_pCachedText->m_strText;
        texts.push_back({text,
                         {request.m_fX, request.m_fY, request.m_fX + float(font.GetTextWidth(text.c_str())),
                          request.m_fY + float(font.m_u32LineHeight)},
                         float(font.m_Spec.m_u32PointSize * plat::FONT_DPI) / 72.0f});
    }
    g_TextMaster.Flush();
    return texts;
}
