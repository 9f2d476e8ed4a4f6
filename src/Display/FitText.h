#pragma once
#include <string>

#include "Display/FontSpec.h"

// A text shown in a room of limited width: the font of the request when the
// text fits it, otherwise the largest smaller size of that font at which it
// does, and how far down that size is drawn so that the text keeps the
// baseline of the requested size. Every place that draws a name the player
// chose fits it this one way.
struct FittedText {
    FontSpec m_Spec;
    float m_fDown = 0.0f;
};

// A room of 0 or less is no limit.
FittedText FitTextToRoom(const FontSpec& spec, const std::string& text, float fRoomPixels);
