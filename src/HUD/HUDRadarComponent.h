#pragma once
#include <cstdint>

#include "HUD/HUDComponent.h"
#include "HUD/HUDShipView.h"

// The radar: the component's image is the background, with a blip for the
// own ship in the middle and one per other ship within the radius, seen
// from above the own ship: ahead is up, higher ships larger and brighter.
class CHUDRadarComponent : public CHUDComponent {
public:
    ASSET_TYPE_NAME(CHUDRadarComponent)

    static constexpr float HEIGHT_FACTOR = 0.002f;
    static constexpr float BRIGHTNESS_SCALE = 191.0f;

    CHUDRadarComponent();

    bool Reset() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;
    void Rescale() override;

    // The level's ships around the local ship's slot; the target's slot (or
    // HUD_NO_SLOT) gets the target's colours.
    void DrawShips(const HUDRadarView& level, uint8_t localSlot, uint8_t targetSlot);

    CDisplayObject2D* m_pBlip;
    float m_fRadius;
    float m_fHalfWidth;
    float m_fHalfHeight;
    float m_fBlipHalfWidth;
    float m_fBlipHalfHeight;

protected:
    const char* GetBlockKeyword() const override;
};
