#pragma once
#include <cstdint>
#include <string>

#include "Display/FontSpec.h"

class CFont2D;

// The font a HUD text draws with: the script's size scaled by the HUD's y
// scale, made or found by the text master. The font is looked up by its
// request each time, as the text master frees its fonts whenever a game
// starts.
struct HUDFont {
    FontSpec m_Spec;
    uint32_t m_u32ScriptSize = 0;

    // Size in use for the current HUD scale.
    void Fit();
    // The text master's font of this request.
    CFont2D* GetFont() const;
    uint32_t GetTextWidth(const std::string& text) const;
};

// Queues a HUD text for the frame's flush. An empty text is not queued; a
// text the full queue refuses is drawn after the queue is flushed, so the
// busiest frame loses none.
void QueueHUDText(const std::string& text, float x, float y, uint32_t color, const FontSpec& spec);
// Draws a HUD text at once; an empty text draws nothing.
void DrawHUDTextNow(const std::string& text, float x, float y, uint32_t color, const FontSpec& spec);
