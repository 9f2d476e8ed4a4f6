#pragma once
#include <cstdint>

#include "MenuSystem/MenuObject.h"

class CDisplayObject2D;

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
