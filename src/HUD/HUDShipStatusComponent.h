#pragma once
#include <cstdint>

#include "HUD/HUDComponent.h"
#include "HUD/HUDShipView.h"

// A ship's shield ring (six parts, the frames of the component's image)
// tinted by the shield's strength, around the ship's picture, which flashes
// red when the ship is hit.
class CHUDShipStatusComponent : public CHUDComponent {
public:
    ASSET_TYPE_NAME(CHUDShipStatusComponent)

    static constexpr uint32_t NUM_PARTS = 6;
    // Seconds the picture takes from red back to white after a hit.
    static constexpr float HIT_FLASH_SECONDS = 0.2f;

    CHUDShipStatusComponent();

    bool Reset() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    void Rescale() override;

    // Nothing without a ship.
    void DrawShip(const HUDShipStatusView* ship);

    plat::Vec2 m_PartPos[NUM_PARTS];
    plat::Vec2 m_ScriptPartPos[NUM_PARTS];
    plat::Vec2 m_ShipPos;
    plat::Vec2 m_ScriptShipPos;
    uint32_t m_u32MaxColor;
    float m_fBaseColor[4];  // R, G, B, A
    float m_fLastHitSeconds;

protected:
    const char* GetBlockKeyword() const override;
    void FinishInit() override;

private:
    uint32_t PartColor(const HUDShipStatusView& ship) const;
    uint32_t PictureColor(const HUDShipStatusView& ship);
    void DrawPart(uint32_t part, uint32_t color);
};
