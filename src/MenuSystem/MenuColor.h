#pragma once
#include <cstdint>

class CDataBuffer;

// A colour of menu texts and images, each component from 0 to 1.
struct MenuColor {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    bool operator==(const MenuColor&) const = default;
};

// One step of the highlight fade: the current colour moves from the other
// colour toward the target, alpha by a fade step's share of the distance,
// red, green and blue by a tenth of it. Fade steps of 0 count as 1.
void MenuColorFadeStep(MenuColor& current, const MenuColor& target, const MenuColor& source, uint32_t u32FadeSteps);
// The one-frame flash of a clicked item.
MenuColor MenuClickFlash(const MenuColor& highlight);
// A script's 32-bit ARGB value, each byte divided by 255.
MenuColor ReadMenuColor(CDataBuffer& buffer);
MenuColor MenuColorFromArgb(uint32_t u32Argb);
uint32_t MenuColorToArgb(const MenuColor& color);

// How many times a highlighted item fires this frame: once for each left
// click since the last frame (however short, however many), or while the
// button is held, once in the window of 300 to 500 ms after the last firing,
// so a held button repeats about every 300 ms. Firing stamps the press time
// (system milliseconds).
uint32_t MenuClickFires(uint32_t& u32PressTime);
