#pragma once

#include "MenuSystem/MenuImage.h"

// A knob dragged along a horizontal track; its data value, a float, is the
// setting it stands for.
class CMenuSlider : public CMenuImage {
public:
    ASSET_TYPE_NAME(CMenuSlider)

    CMenuSlider();
    bool Reset() override;
    void Update() override;
    void RefreshFromSettings() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    // Virtual units of track, and value per unit.
    float m_fTrackLength;
    float m_fResolution;
    float m_fDisplacement;
    float m_fLeftEnd;
    float m_fGrabPoint;
    float m_fGrabOffset;
    float m_fMinimum;

private:
    void AddToValue(float fDelta);
    float ClampToTrack(float fX) const;
};
