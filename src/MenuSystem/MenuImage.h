#pragma once
#include <cstdint>

#include "MenuSystem/MenuColor.h"
#include "MenuSystem/MenuObject.h"

class CDisplayObject2D;

// A 2D picture that can be highlighted and clicked.
class CMenuImage : public CMenuObject {
public:
    ASSET_TYPE_NAME(CMenuImage)

    CMenuImage();
    bool Reset() override;
    void Render() override;
    bool OnEnter() override;
    void Update() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    // A copy of a hidden base shows.
    void OnBaseCopied() { m_bVisible = 1; }

    CDisplayObject2D* m_pImage;
    CDisplayObject2D* m_pAltImage;
    uint8_t m_bVisible;
    MenuColor m_HighlightColor;
    MenuColor m_CurrentColor;
    MenuColor m_RestColor;
    // System-timer milliseconds.
    uint32_t m_u32LastFadeTime;
    uint32_t m_u32FadeSteps;
    float m_fScaleX, m_fScaleY;
    int32_t m_s32ScaleType;

private:
    bool ParseImageKeyword(CDataBuffer& buffer);
    void FadeStep();
};
