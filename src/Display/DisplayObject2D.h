#pragma once
#include <cstdint>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/Math.h"
#include "Platform/Sprite.h"

class CDisplayAnim;

// A screen sprite of one or more display animations, drawn through the
// device's sprite at a pixel position with scale, rotation, colour and an
// optional horizontal mirror. Callers write the colour, animation and frame
// fields directly and apply the Object2D state block before drawing.
class CDisplayObject2D : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CDisplayObject2D)

    CDisplayObject2D();
    ~CDisplayObject2D() override;

    bool Reset() override;
    bool Release() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // Top-left corner in back-buffer pixels; a mirrored sprite is drawn
    // from its right edge so it still covers x .. x + width.
    void SetPosition(int32_t x, int32_t y);
    void SetScale(float sx, float sy);
    void SetRotation(float centreX, float centreY, float radians);
    // False (and logged) when the current animation or frame does not exist.
    bool Draw();

    std::vector<CDisplayAnim*> m_ppAnims;
    uint32_t m_D3DCDiffuseColor;
    plat::Vec2 m_VectTrans;
    plat::Vec2 m_VectRot;
    plat::Rect m_RectSrc;
    plat::Vec2 m_VectScale;
    uint16_t m_u16NumAnims;
    uint16_t m_u16CurrentAnim;
    uint16_t m_u16CurrentFrame;
    uint32_t m_u32Width;
    uint32_t m_u32Height;
    int32_t m_s32X;
    int32_t m_s32Y;
    float m_f32RotationRadians;
    uint8_t m_bMirror;
};
