#pragma once
#include <cstdint>
#include <string>

#include "Display/FontSpec.h"

class CFont2D;

// The font a HUD text draws with: the script's size scaled by the HUD's y
// scale, made or found by the text master.
struct HUDFont {
    FontSpec m_Spec;
    uint32_t m_u32ScriptSize = 0;
    CFont2D* m_pFont = nullptr;

    // Size in use for the current HUD scale, and its font.
    void Fit();
    uint32_t GetTextWidth(const std::string& text) const;
};

// Queues a HUD text for the frame's flush. An empty text is not queued; a
// text the full queue refuses is drawn after the queue is flushed, so the
// busiest frame loses none.
void QueueHUDText(const std::string& text, float x, float y, uint32_t color, const FontSpec& spec);
// Draws a HUD text at once; an empty text draws nothing.
void DrawHUDTextNow(const std::string& text, float x, float y, uint32_t color, const FontSpec& spec);
