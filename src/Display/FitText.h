#pragma once
#include <cstdint>
#include <string>

#include "Display/FontSpec.h"

// A text shown in a room of limited width: the font of the request when the
// text fits it, otherwise the largest smaller size of that font at which it
// does, and how far down that size is drawn so that the text keeps the
// baseline of the requested size. A text never shrinks below the size a
// player can still read: one that does not fit there is cut and ends in an
// ellipsis. Every place that draws a name the player chose fits it this one
// way.
struct FittedText {
    FontSpec m_Spec;
    float m_fDown = 0.0f;
    // What is drawn: the whole text, or its start and the ellipsis.
    std::string m_strText;
};

// The smallest letters a text is shrunk to, in screen pixels of em height:
// below it a name turns into a dotted line.
inline constexpr uint32_t READABLE_TEXT_PIXELS = 8;
inline constexpr const char* FIT_ELLIPSIS = "...";

// A room of 0 or less is no limit. A text the player is typing is never cut
// (bMayCut false): it stays whole at the readable size.
FittedText FitTextToRoom(const FontSpec& spec, const std::string& text, float fRoomPixels, bool bMayCut = true);
// The smallest point size FitTextToRoom shrinks a font of this size to.
uint32_t ReadablePointSize(uint32_t u32RequestedSize);
