#pragma once
#include <cstdint>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"

class CDisplayObject2D;

// One piece of the HUD: an optional screen image placed in 1024 x 768 units,
// shown or hidden, optionally stepping through its image's frames. The HUD
// binds components to its element slots and feeds them; the text and
// graphic kinds derive from this one.
class CHUDComponent : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CHUDComponent)

    CHUDComponent();
    ~CHUDComponent() override;

    bool Reset() override;
    bool Release() override;
    virtual void CopyFrom(const CHUDComponent& other);
    // Steps the frame animation by the game clock.
    virtual void Update();
    // Places everything for the current HUD scale.
    virtual void Rescale();
    virtual void Draw();
    // Screen position only, from 1024 x 768 units.
    virtual void SetScreenPos(int32_t x, int32_t y);
    // Base and screen position.
    virtual void SetPos(int32_t x, int32_t y);
    virtual void SetX(int32_t x);
    virtual void SetY(int32_t y);

    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // A value in 1024 x 768 units on the real screen: itself at scale 1,
    // otherwise the integer part of scale x v + 0.5.
    static float ScaleBy(float scale, float v);
    static float ScaleXf(float v) { return ScaleBy(m_fScaleX, v); }
    static float ScaleYf(float v) { return ScaleBy(m_fScaleY, v); }
    static int32_t ScaleX(int32_t v);
    static int32_t ScaleY(int32_t v);

    // Back-buffer width / 1024 and height / 768, set by the HUD for every
    // component at once.
    static float m_fScaleX;
    static float m_fScaleY;

    CDisplayObject2D* m_pImage;
    int32_t m_s32BaseX;
    int32_t m_s32BaseY;
    int32_t m_s32ScreenX;
    int32_t m_s32ScreenY;
    uint16_t m_u16CurrentFrame;
    uint32_t m_u32LastFrameMs;
    uint32_t m_u32NumFrames;
    std::vector<uint32_t> m_FrameDurations;
    uint8_t m_bVisible;
    uint8_t m_bAnimated;

protected:
    // The block keyword of the class's script.
    virtual const char* GetBlockKeyword() const;
    // What the class does once its block is read and verified.
    virtual void FinishInit() {}
};

// Shows or hides a component of a slot that may be empty.
inline void ShowComponent(CHUDComponent* pComponent, bool bVisible) {
    if (pComponent) pComponent->m_bVisible = bVisible;
}
