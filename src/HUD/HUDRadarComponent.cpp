/*
 * Draws the radar panel and then stamps one shared blip image over it, changing its position,
 * scale and colour for the ships shown. Parsing supplies the blip and the radius, and Rescale
 * caches the half sizes that DrawShips uses for centring and for turning world distance into
 * pixels. DrawShips therefore needs a verified component that has been rescaled for the current
 * screen.
 */
#include "HUD/HUDRadarComponent.h"

#include <algorithm>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Definitions/HUDNames.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUDScript.h"

namespace {

constexpr uint32_t OWN_BLIP_TEAM_0 = 0xFFFFBFBF;
constexpr uint32_t OWN_BLIP_TEAM_1 = 0xFFBFBFFF;
constexpr uint32_t OWN_BLIP_NO_TEAM = 0xFFFFFFFF;

uint32_t OwnBlipColor(uint8_t team) {
    if (team == 0) return OWN_BLIP_TEAM_0;
    if (team == 1) return OWN_BLIP_TEAM_1;
    return OWN_BLIP_NO_TEAM;
}

// Brightness v of a blip of this team; a team other than 0 or 1 is none.
uint32_t BlipColor(uint32_t v, uint8_t team, bool target) {
    if (target) {
        // With v = 200 a team 0 target is (200, 175, 100), yellower than the (200, 100, 100) of
        // its team mates.
        if (team == 0) return plat::ColorArgb(255, v, v - v / 8, v / 2);
        if (team == 1) return plat::ColorArgb(255, v / 2, v - v / 8, v);
        return plat::ColorArgb(255, v, v, v / 2);
    }
    if (team == 1) return plat::ColorArgb(255, v / 2, v / 2, v);
    // Team 0 and ships without a team share this red.
    return plat::ColorArgb(255, v, v / 2, v / 2);
}

float HalfFrame(const CDisplayObject2D* image, bool height, float scale) {
    if (!image) return 0.0f;
    return static_cast<float>(height ? image->m_u32Height : image->m_u32Width) * 0.5f * scale;
}

}  // namespace

CHUDRadarComponent::CHUDRadarComponent() { Reset(); }

bool CHUDRadarComponent::Reset() {
    m_pBlip = nullptr;
    m_fRadius = 0.0f;
    m_fHalfWidth = m_fHalfHeight = m_fBlipHalfWidth = m_fBlipHalfHeight = 0.0f;
    return CHUDComponent::Reset();
}

const char* CHUDRadarComponent::GetBlockKeyword() const { return HUD_KEYWORD_RADAR; }

bool CHUDRadarComponent::ParseKeywords(CDataBuffer& buffer) {
    if (CHUDComponent::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(HUD_KEYWORD_ICONS)) {
        g_Assets.GetAsset(buffer.GetString(), m_pBlip);
    } else if (buffer.IsKeyword(HUD_KEYWORD_RADIUS)) {
        m_fRadius = buffer.GetFloat();
    } else {
        return false;
    }
    return true;
}

// DrawShips divides by the radius, so zero must be refused here.
bool CHUDRadarComponent::Verify() { return CHUDComponent::Verify() && m_pBlip && m_fRadius > 0.0f; }

void CHUDRadarComponent::Rescale() {
    CHUDComponent::Rescale();
    m_pBlip->SetScale(m_fScaleX, m_fScaleY);
    m_fHalfWidth = HalfFrame(m_pImage, false, m_fScaleX);
    m_fHalfHeight = HalfFrame(m_pImage, true, m_fScaleY);
    m_fBlipHalfWidth = HalfFrame(m_pBlip, false, m_fScaleX);
    m_fBlipHalfHeight = HalfFrame(m_pBlip, true, m_fScaleY);
}

void CHUDRadarComponent::DrawShips(const HUDRadarView& level, uint8_t localSlot, uint8_t targetSlot) {
    if (!m_bVisible) return;
    Draw();
    // The panel's centre less half a blip is the top left corner that puts a blip in the middle.
    const int32_t x0 = m_s32ScreenX + TruncToInt(m_fHalfWidth) - TruncToInt(m_fBlipHalfWidth);
    const int32_t y0 = m_s32ScreenY + TruncToInt(m_fHalfHeight) - TruncToInt(m_fBlipHalfHeight);
    // An out-of-range slot leaves no viewpoint: only a white centre blip is drawn.
    const HUDRadarShip* own = localSlot < HUD_RADAR_SLOTS ? &level.m_Ships[localSlot] : nullptr;
    m_pBlip->SetPosition(x0, y0);
    m_pBlip->SetScale(m_fScaleX, m_fScaleY);
    m_pBlip->m_D3DCDiffuseColor = OwnBlipColor(own ? own->m_u8Team : 255);
    m_pBlip->Draw();
    if (!own) return;

    // Pixels per world unit: a half width of 64 and a radius of 1000 put a ship 500 to the right
    // at 32 pixels from the centre.
    const float kx = m_fHalfWidth / m_fRadius;
    const float ky = m_fHalfHeight / m_fRadius;
    // Seen from just ahead of the ship, looking back at it with its up
    // turned over: ahead is up on the screen and the ship's right is right.
    const plat::Matrix& world = own->m_World;
    const plat::Vec3 look{world.m[2][0], world.m[2][1], world.m[2][2]};
    const plat::Vec3 up{world.m[1][0], world.m[1][1], world.m[1][2]};
    const plat::Matrix view = plat::MatrixLookAtLH(own->m_Position - look, own->m_Position, -up);
    const float radiusSq = m_fRadius * m_fRadius;

    for (uint32_t slot = 0; slot < HUD_RADAR_SLOTS; ++slot) {
        const HUDRadarShip& ship = level.m_Ships[slot];
        if (!ship.m_bPresent || ship.m_bDestroyed || slot == localSlot || (ship.m_u16Status & HUD_SHIP_RADAR_HIDDEN))
            continue;
        const plat::Vec3 p = plat::Vec3TransformCoord(ship.m_Position, view);
        // Height does not count towards the distance. The negated test also drops a NaN position,
        // which a plain >= would let through.
        if (!(p.x * p.x + p.z * p.z < radiusSq)) continue;
        // The view's up is turned over, so a ship above has a negative p.y. At scale 1, 100 units
        // above gives h = -0.2, scale 1.2 and brightness 229; 100 below gives 0.8 and 152.
        const float h = p.y * HEIGHT_FACTOR;
        const float sx = m_fScaleX - h;
        const float sy = m_fScaleY - h;
        // At scale 1 a ship 500 or more units below has shrunk to nothing and is left out.
        if (sx <= 0.0f || sy <= 0.0f) continue;
        const uint32_t v = static_cast<uint32_t>(std::clamp(TruncToInt((1.0f - h) * BRIGHTNESS_SCALE), 0, 255));
        const uint8_t team = level.m_bTeamGame ? ship.m_u8Team : 255;
        m_pBlip->SetPosition(x0 + TruncToInt(p.x * kx), y0 + TruncToInt(p.z * ky));
        m_pBlip->SetScale(sx, sy);
        m_pBlip->m_D3DCDiffuseColor = BlipColor(v, team, slot == targetSlot);
        m_pBlip->Draw();
    }
    // The loop leaves the last ship's scale on the shared image, so the component's own is put
    // back.
    m_pBlip->SetScale(m_fScaleX, m_fScaleY);
}
