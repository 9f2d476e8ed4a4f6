#pragma once
// The HUD texts one draw call queues, each where it is drawn and how far
// it reaches in the font it is drawn in.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Display/Display.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "Platform/Font.h"
#include "Platform/NullGraphics.h"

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

// What one draw call put on the screen, as the headless device saw its
// vertices: in back-buffer pixels, or in clip space for what the world,
// view and projection placed (a mesh).
struct DrawnShape {
    ScreenRect rect;
    bool screenPixels = false;
    const void* texture = nullptr;
};

// The draws the call makes at once; the texts it queues for the frame's
// flush are drawn after, unrecorded (DrawnHUDTexts reads those).
template <class DrawCall>
std::vector<DrawnShape> DrawnShapes(DrawCall draw) {
    auto* pDevice = dynamic_cast<plat::NullGraphicsDevice*>(g_Display.GetD3DDevice());
    if (!pDevice) return {};
    g_TextMaster.Flush();
    pDevice->StartRecording();
    draw();
    const std::vector<plat::NullCall> calls = pDevice->CallsOf(plat::NullCallKind::Draw);
    pDevice->SetRecording(false);
    pDevice->ClearCalls();
    g_TextMaster.Flush();
    std::vector<DrawnShape> shapes;
    for (const plat::NullCall& call : calls) {
        if (!call.bounds.any) continue;
        shapes.push_back({{call.bounds.left, call.bounds.top, call.bounds.right, call.bounds.bottom},
                          call.bounds.screenPixels,
                          call.texture});
    }
    return shapes;
}

// The smallest rectangle holding them all (empty: all zero).
inline ScreenRect Spanning(const std::vector<DrawnShape>& shapes) {
    if (shapes.empty()) return {0, 0, 0, 0};
    ScreenRect r = shapes.front().rect;
    for (const DrawnShape& shape : shapes) {
        r.left = std::fmin(r.left, shape.rect.left);
        r.top = std::fmin(r.top, shape.rect.top);
        r.right = std::fmax(r.right, shape.rect.right);
        r.bottom = std::fmax(r.bottom, shape.rect.bottom);
    }
    return r;
}

// Where its draws landed, in back-buffer pixels.
template <class DrawCall>
ScreenRect DrawnRect(DrawCall draw) {
    return Spanning(DrawnShapes(draw));
}
