#pragma once
#include <cstdint>
#include <memory>

#include "Core/StdInterface.h"
#include "Platform/GraphicsDevice.h"

// One corner of the full-screen quad: a pre-transformed position in
// back-buffer pixels and its colour.
struct FadeVertexFormatStruct {
    float x, y, z, rhw;
    uint32_t color;
};
inline constexpr plat::VertexFormat FADE_VERTEX_FORMAT = plat::FVF_POSITION_RHW | plat::FVF_DIFFUSE;

// Phases of a fade.
inline constexpr uint32_t FADE_PHASE_IN = 0;
inline constexpr uint32_t FADE_PHASE_HOLD = 1;
inline constexpr uint32_t FADE_PHASE_OUT = 2;
inline constexpr uint32_t FADE_PHASE_DONE = 3;

// Hold times with a meaning of their own; a fade-out time of either means
// "as long as the fade-in" too.
inline constexpr float FADE_TIME_AS_FADE_IN = -1.0f;
inline constexpr float FADE_HOLD_UNTIL_STOPPED = -2.0f;

// A colour laid over the whole screen that fades in, holds and fades out.
// The created byte marks a fade object that exists; the ready byte means a
// fade is running, and the owner calls Update and Render only while it is
// set. Phase changes follow the game clock, the alpha follows the frame
// time.
class CScreenFade : public CStdInterface {
public:
    CScreenFade();
    ~CScreenFade() override;
    CScreenFade(const CScreenFade&) = delete;
    CScreenFade& operator=(const CScreenFade&) = delete;

    bool Reset() override;
    bool Release() override;

    bool Create();
    // Times in seconds; see the FADE_ constants for the special values.
    void Start(uint32_t u32Color, float fFadeIn, float fHold, float fFadeOut);
    // True fades out from where the fade stands; false ends it at once.
    void Stop(bool bFadeOut);
    void Update();
    void Render();

    std::unique_ptr<plat::VertexBuffer> m_pVB;
    float m_fPhaseStart;
    float m_fPhaseDurations[3];
    uint32_t m_u32Phase;
    float m_fFadeOutRate;
    float m_fFadeInRate;
    float m_fCurrentAlpha;
    float m_fTargetAlpha;
    uint32_t m_u32Color;
    uint8_t m_bCovered;
    plat::Material m_Material;

private:
    // All six corners with this colour, placed for the current mode.
    void WriteQuad(uint32_t u32Color);
    void WriteAlpha(float fAlpha);

    // What the quad holds now, so a mode change can place it again.
    uint32_t m_u32QuadColor;
    uint16_t m_u16QuadWidth;
    uint16_t m_u16QuadHeight;
};
