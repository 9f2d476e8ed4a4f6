/*
 * Draws one ship's shield as six tinted frames of a single image, with the ship's picture between
 * the fourth and the fifth. Positions from the script are kept unscaled beside the ones used for
 * drawing: FinishInit moves them by the component's base, and Rescale derives the drawn ones from
 * them. DrawShip turns the view it is given into two colours, then draws from back to front. The
 * time of the last hit is kept between calls, so the flash fades by the timer and not by a count
 * of frames.
 */
#include "HUD/HUDShipStatusComponent.h"

#include <algorithm>
#include <cmath>

#include "Core/DataBuffer.h"
#include "Core/Timer.h"
#include "Definitions/HUDNames.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUDScript.h"

namespace {

constexpr uint32_t HIT_COLOR = 0xFFFF0000;
// This is 255 / HIT_FLASH_SECONDS (255 / 0.2), so green and blue reach full just as the flash
// ends; the two constants must change together.
constexpr float HIT_FADE_PER_SECOND = 1275.0f;

uint8_t ColorByte(float v) { return static_cast<uint8_t>(std::clamp(TruncToInt(v), 0, 255)); }

}  // namespace

CHUDShipStatusComponent::CHUDShipStatusComponent() { Reset(); }

bool CHUDShipStatusComponent::Reset() {
    for (uint32_t i = 0; i < NUM_PARTS; ++i) m_PartPos[i] = m_ScriptPartPos[i] = {0.0f, 0.0f};
    m_ShipPos = m_ScriptShipPos = {0.0f, 0.0f};
    m_u32MaxColor = 0xFFFFFFFF;
    std::fill(std::begin(m_fBaseColor), std::end(m_fBaseColor), 255.0f);
    // Further back than HIT_FLASH_SECONDS, so a timer still at zero gives 0.4 seconds since the
    // hit and the picture starts white.
    m_fLastHitSeconds = -0.4f;
    return CHUDComponent::Reset();
}

const char* CHUDShipStatusComponent::GetBlockKeyword() const { return HUD_KEYWORD_SHIP_STATUS; }

bool CHUDShipStatusComponent::ParseKeywords(CDataBuffer& buffer) {
    if (CHUDComponent::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(HUD_KEYWORD_SHIELD_POS)) {
        // Takes an x and a y for each part, in the order of the image's frames.
        for (plat::Vec2& pos : m_ScriptPartPos) {
            pos.x = buffer.GetFloat();
            pos.y = buffer.GetFloat();
        }
    } else if (buffer.IsKeyword(HUD_KEYWORD_SHIP_POS)) {
        m_ScriptShipPos.x = buffer.GetFloat();
        m_ScriptShipPos.y = buffer.GetFloat();
    } else if (buffer.IsKeyword(HUD_KEYWORD_BASE_COLOR)) {
        for (int i = 0; i < 3; ++i) m_fBaseColor[i] = buffer.GetFloat();
        // Alpha is optional: the look ahead keeps a missing one from swallowing the next keyword.
        m_fBaseColor[3] = NextTokenIsDigit(buffer) ? buffer.GetFloat() : 255.0f;
    } else if (buffer.IsKeyword(HUD_KEYWORD_MAX_COLOR)) {
        m_u32MaxColor = ReadColor(buffer);
    } else {
        return false;
    }
    return true;
}

// Turns the script's offsets into absolute positions in place, so a second call without a new
// parse would add the base twice.
void CHUDShipStatusComponent::FinishInit() {
    const plat::Vec2 base{static_cast<float>(m_s32BaseX), static_cast<float>(m_s32BaseY)};
    for (uint32_t i = 0; i < NUM_PARTS; ++i) {
        m_ScriptPartPos[i] = m_ScriptPartPos[i] + base;
        m_PartPos[i] = m_ScriptPartPos[i];
    }
    m_ScriptShipPos = m_ScriptShipPos + base;
    m_ShipPos = m_ScriptShipPos;
}

void CHUDShipStatusComponent::Rescale() {
    CHUDComponent::Rescale();
    const auto scale = [](plat::Vec2 pos) { return plat::Vec2{pos.x * m_fScaleX, pos.y * m_fScaleY}; };
    // Scaling starts from the script's positions, so repeated rescales do not build on each other.
    for (uint32_t i = 0; i < NUM_PARTS; ++i) m_PartPos[i] = scale(m_ScriptPartPos[i]);
    m_ShipPos = scale(m_ScriptShipPos);
}

uint32_t CHUDShipStatusComponent::PartColor(const HUDShipStatusView& ship) const {
    // A maximum of zero counts as an empty shield, which avoids the division and gives 0 in all
    // four channels. The clamp makes an overfull shield exactly 1, which the test below relies on.
    // At half strength a base of 255 gives 0.5 * 255 + 0.5 = 128.
    const float f = ship.m_fShieldMax > 0.0f ? std::clamp(ship.m_fShieldEnergy / ship.m_fShieldMax, 0.0f, 1.0f) : 0.0f;
    if (f == 1.0f) return m_u32MaxColor;
    const auto part = [f](float base) { return ColorByte(f * base + 0.5f); };
    return plat::ColorArgb(part(m_fBaseColor[3]), part(m_fBaseColor[0]), part(m_fBaseColor[1]), part(m_fBaseColor[2]));
}

uint32_t CHUDShipStatusComponent::PictureColor(const HUDShipStatusView& ship) {
    const float now = g_Timer.GetElapsedSeconds();
    // A new hit during a fade starts it again from full red.
    if (ship.m_bHitThisFrame) {
        m_fLastHitSeconds = now;
        return HIT_COLOR;
    }
    const float t = now - m_fLastHitSeconds;
    if (t >= HIT_FLASH_SECONDS) return 0xFFFFFFFF;
    // Green and blue rise together: 0.1 seconds after the hit they are near 127, a light red.
    const uint8_t b = ColorByte(t * HIT_FADE_PER_SECOND);
    return plat::ColorArgb(255, 255, b, b);
}

void CHUDShipStatusComponent::DrawPart(uint32_t part, uint32_t color) {
    const CDisplayAnim* anim = m_pImage->m_ppAnims.empty() ? nullptr : m_pImage->m_ppAnims[0];
    // An image with fewer frames than parts leaves out the parts it has no frame for.
    if (!anim || part >= anim->m_u16NumFrames) return;
    m_pImage->m_u16CurrentFrame = static_cast<uint16_t>(part);
    m_pImage->m_D3DCDiffuseColor = color;
    m_pImage->SetPosition(TruncToInt(m_PartPos[part].x + 0.5f), TruncToInt(m_PartPos[part].y + 0.5f));
    m_pImage->Draw();
}

void CHUDShipStatusComponent::DrawShip(const HUDShipStatusView* ship) {
    if (!m_bVisible || !ship) return;
    const uint32_t color = PartColor(*ship);
    // Worked out even when there is no picture, because this call also records the time of a hit.
    const uint32_t pictureColor = PictureColor(*ship);
    if (m_pImage)
        for (uint32_t part = 0; part < 4; ++part) DrawPart(part, color);
    if (CDisplayObject2D* icon = ship->m_pIcon) {
        // The picture comes with the view and Rescale does not reach it, so its scale is set at
        // each draw.
        icon->SetScale(m_fScaleX, m_fScaleY);
        icon->m_D3DCDiffuseColor = pictureColor;
        // m_ShipPos is the picture's centre: half the scaled size is taken off. A 64 pixel wide
        // picture at x scale 2 and centre 200 starts at 136.
        icon->SetPosition(TruncToInt(m_ShipPos.x + 0.5f - static_cast<float>(icon->m_u32Width) * 0.5f * m_fScaleX),
                          TruncToInt(m_ShipPos.y + 0.5f - static_cast<float>(icon->m_u32Height) * 0.5f * m_fScaleY));
        icon->Draw();
    }
    // The last two parts go on after the picture and so lie over it.
    if (m_pImage)
        for (uint32_t part = 4; part < NUM_PARTS; ++part) DrawPart(part, color);
}
