#pragma once
#include <cstdint>

// HUD messages the fight shows the local player. The HUD is not built yet;
// until it is, these show nothing.
inline constexpr uint32_t HUD_MESSAGE_ABSORBED = 9;
inline constexpr uint32_t HUD_MESSAGE_REFLECTED = 10;
inline constexpr uint32_t HUD_MESSAGE_NO_AMMO = 11;
inline constexpr uint32_t HUD_MESSAGE_NO_LOCK = 12;

// Stands in for the HUD's flash message n.
inline void HudFlashMessage(uint32_t /*u32Message*/) {}
// Stands in for the HUD's incoming-missile warning.
inline void HudShowMissileWarning() {}
// Stands in for the HUD's portrait of the local player's character.
inline void HudShowPortrait(int32_t /*s32Character*/) {}
// Stand in for the HUD's two screen fades: the flash fade (a hit, the
// explosion) and the second fade that extras and specials tint the screen
// with, which the explosion fades out.
inline void HudStartFlashFade(uint32_t /*u32Color*/, float /*fIn*/, float /*fHold*/, float /*fOut*/) {}
inline void HudStartSecondFade(uint32_t /*u32Color*/, float /*fIn*/, float /*fHold*/, float /*fOut*/) {}
inline void HudFadeOutSecondFade() {}
