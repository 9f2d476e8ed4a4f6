#pragma once
#include <array>
#include <cstdint>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Display/SkyBox.h"
#include "Platform/GraphicsDevice.h"

inline constexpr uint32_t LASER_STRIPS = 3;
inline constexpr uint32_t LASER_STRIP_VERTICES = 6;
// A beam that reaches its lifetime fades out over this long.
inline constexpr float LASER_LIFETIME_FADE_SECONDS = 0.8f;

// A textured beam of three crossed strips along the owner's local Z axis,
// whose near and far ends slide at their own speeds. Effects hold copies
// of the templates from "Scripts\lasers.txt" and write the fields below
// directly: their reset switches the beam off (active and both offsets
// cleared), and the effect script's laser settings write the speeds and the
// lifetime; their start event calls Start.
class CLaserStraightBeam : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CLaserStraightBeam)

    CLaserStraightBeam();
    ~CLaserStraightBeam() override;

    // The defaults and the strips' geometry.
    bool Reset() override;
    bool Release() override { return true; }
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    // Switched on at its full colour, whatever alpha an earlier fade left:
    // fading, fade elapsed, age and the end offset cleared. The near end
    // stays where it was.
    void Start();
    void StartFade(float fSeconds);
    // With the game's frame time; nothing while inactive.
    void Update();
    // With the EffectSprite block applied; nothing while inactive.
    void Render();

    uint8_t m_bFading;
    uint8_t m_bActive;
    float m_fAge;
    float m_fFadeElapsed;
    float m_fLifetime;  // below 0: shines until told to fade
    float m_fFadeDuration;
    float m_fEndSpeed;
    float m_fEndOffset;    // local z of the far end
    float m_fStartOffset;  // local z of the near end
    float m_fStartSpeed;
    // Both ends' offsets as the update before the last left them.
    float m_fEndOffsetBefore = 0.0f;
    float m_fStartOffsetBefore = 0.0f;
    const plat::Matrix* m_pOwnerMatrix;  // the world transform when set
    plat::Texture* m_pTexture;
    std::array<TexturedColorVertex, LASER_STRIPS * LASER_STRIP_VERTICES> m_Vertices;

private:
    // Every vertex's alpha byte; the colour stays.
    void SetAlpha(uint32_t u32Alpha);
};
