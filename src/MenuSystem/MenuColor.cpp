/*
 * Fades, converts and packs menu colours, and decides when the left mouse button counts as a
 * click. Colour channels run from 0 to 1 as floats and travel as 32-bit words with alpha in the
 * top byte. The functions keep no state of their own: the current colour and the press time belong
 * to the caller.
 */
#include "MenuSystem/MenuColor.h"

#include <algorithm>
#include <cmath>

#include "Core/DataBuffer.h"
#include "Input/Input.h"
#include "Platform/Clock.h"

namespace {

constexpr uint32_t REPEAT_FROM_MS = 300;
constexpr uint32_t REPEAT_TO_MS = 500;

// The clamp stops at the target: 0.95 plus a step of 0.1 toward 1 gives 1.
float MoveToward(float fCurrent, float fTarget, float fStep, bool bUp) {
    return bUp ? std::clamp(fCurrent + fStep, 0.0f, fTarget) : std::clamp(fCurrent - fStep, fTarget, 1.0f);
}

}  // namespace

void MenuColorFadeStep(MenuColor& current, const MenuColor& target, const MenuColor& source, uint32_t u32FadeSteps) {
    // At least 1, so the division below is defined. Only alpha uses this count; the other channels
    // take ten steps.
    const float fSteps = static_cast<float>(std::max<uint32_t>(u32FadeSteps, 1));
    current.a = MoveToward(current.a, target.a, std::fabs(target.a - source.a) / fSteps, target.a >= source.a);
    current.r = MoveToward(current.r, target.r, std::fabs(target.r - source.r) * 0.1f, target.r >= source.r);
    current.g = MoveToward(current.g, target.g, std::fabs(target.g - source.g) * 0.1f, target.g >= source.g);
    current.b = MoveToward(current.b, target.b, std::fabs(target.b - source.b) * 0.1f, target.b >= source.b);
}

MenuColor MenuClickFlash(const MenuColor& highlight) {
    MenuColor flash = highlight;
    flash.r = std::clamp(flash.r + 0.1f, 0.0f, 1.0f);
    flash.b = std::clamp(flash.b + 0.1f, 0.0f, 1.0f);
    flash.g = std::clamp(flash.g - 0.1f, 0.0f, 1.0f);
    return flash;
}

MenuColor ReadMenuColor(CDataBuffer& buffer) { return MenuColorFromArgb(buffer.GetInt()); }

MenuColor MenuColorFromArgb(uint32_t u32Argb) {
    MenuColor color;
    color.a = static_cast<float>((u32Argb >> 24) & 0xFF) / 255.0f;
    color.r = static_cast<float>((u32Argb >> 16) & 0xFF) / 255.0f;
    color.g = static_cast<float>((u32Argb >> 8) & 0xFF) / 255.0f;
    color.b = static_cast<float>(u32Argb & 0xFF) / 255.0f;
    return color;
}

uint32_t MenuColorToArgb(const MenuColor& c) {
    // Rounding returns the byte a channel was read from; 0.5 becomes 128.
    auto byte = [](float f) { return static_cast<uint32_t>(std::clamp(std::lround(f * 255.0f), 0L, 255L)); };
    return (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

uint32_t MenuClickFires(uint32_t& u32PressTime) {
    const uint8_t u8Left = g_Input.m_Mouse.m_u8History[0];
    const uint32_t u32Now = plat::TimeMs();
    const uint32_t u32Held = u32Now - u32PressTime;
    // A held button fires again once more than 300 ms have passed, and each firing restarts the
    // count.
    const bool bRepeat = (u8Left & KEY_HISTORY_DOWN) && u32Held > REPEAT_FROM_MS && u32Held < REPEAT_TO_MS;
    // A new press returns the number of presses counted, so quick clicks are not lost.
    const uint32_t u32Fires = IsNewPress(u8Left) ? std::max<uint32_t>(g_Input.m_Mouse.m_u8Presses[0], 1) : bRepeat ? 1 : 0;
    if (u32Fires > 0) u32PressTime = u32Now;
    return u32Fires;
}
