#pragma once
#include <array>
#include <cstdint>

#include "Platform/Math.h"

class CDisplayObject2D;

// What the HUD's ship gauges draw of the ships, as plain values: the HUD
// fills these from the level's ships each frame, so the gauges need no ship.

// One ship for the ship-status gauge.
struct HUDShipStatusView {
    float m_fShieldEnergy = 0.0f;
    float m_fShieldMax = 0.0f;
    // The ship's HUD picture; none draws no picture.
    CDisplayObject2D* m_pIcon = nullptr;
    // The ship took a hit this frame.
    bool m_bHitThisFrame = false;
};

// One level slot for the radar.
struct HUDRadarShip {
    bool m_bPresent = false;  // the slot holds a ship
    bool m_bDestroyed = false;
    uint16_t m_u16Status = 0;  // ship status bits
    uint8_t m_u8Team = 255;    // 0, 1, or 255 for none
    plat::Vec3 m_Position{0.0f, 0.0f, 0.0f};
    plat::Matrix m_World{};
};

inline constexpr uint32_t HUD_RADAR_SLOTS = 8;
inline constexpr uint8_t HUD_NO_SLOT = 255;
// The ship status bit that keeps a ship off the radar.
inline constexpr uint16_t HUD_SHIP_RADAR_HIDDEN = 0x02;

// The level's ships for the radar.
struct HUDRadarView {
    std::array<HUDRadarShip, HUD_RADAR_SLOTS> m_Ships{};
    bool m_bTeamGame = false;
};
