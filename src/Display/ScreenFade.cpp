/*
 * Covers the screen with a coloured quad whose alpha rises, holds and falls again. Start works out
 * times and rates and builds the quad, Update moves through the phases and rewrites the vertex
 * colour, and Render draws the quad over the frame. Phase changes follow g_Timer, while the alpha
 * ramps add up the game's frame time. If the quad cannot be made the phases still run, so code
 * waiting on the fade is not stuck.
 */
#include "Display/ScreenFade.h"

#include <algorithm>

#include "Application/Game.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Core/Transforms2D.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"

namespace {

// Two triangles of three vertices each, without an index buffer.
constexpr uint32_t QUAD_VERTICES = 6;
constexpr uint32_t FADE_AMBIENT = 0x00FFFFFF;

// A zero-length phase ends at its first update, before any ramp would run,
// so its rate is never used: no division by zero, no NaN at frame time 0.
float RampRate(float fAlpha, float fSeconds) { return fSeconds > 0.0f ? fAlpha / fSeconds : 0.0f; }

uint32_t WithAlpha(uint32_t u32Color, float fAlpha) {
    const float a = std::clamp(fAlpha, 0.0f, 1.0f);
    return (u32Color & 0x00FFFFFFu) | (uint32_t(a * 255.0f + 0.5f) << 24);
}

// Negative times mean nothing but the special values they are checked for.
float NotNegative(float fSeconds) { return fSeconds < 0.0f ? 0.0f : fSeconds; }

}  // namespace

// Inside a constructor or destructor the call runs this class's own version, even where the method
// is virtual.
CScreenFade::CScreenFade() { Reset(); }

CScreenFade::~CScreenFade() { Release(); }

bool CScreenFade::Reset() {
    m_pVB.reset();
    m_fPhaseStart = 0.0f;
    m_fPhaseDurations[0] = m_fPhaseDurations[1] = m_fPhaseDurations[2] = 0.0f;
    m_u32Phase = 0;
    m_fFadeOutRate = m_fFadeInRate = 0.0f;
    m_fCurrentAlpha = m_fTargetAlpha = 0.0f;
    m_u32Color = 0;
    m_bCovered = 0;
    m_Material = {};
    m_u32QuadColor = 0;
    m_u16QuadWidth = m_u16QuadHeight = 0;
    return CStdInterface::Reset();
}

bool CScreenFade::Release() {
    m_pVB.reset();
    return Reset();
}

// Only prepares the object. m_bReady stays 0 until Start, so Update and Stop do nothing before
// that.
bool CScreenFade::Create() {
    Release();
    m_bCreated = 1;
    m_bReady = 0;
    return true;
}

// The colour is ARGB, and its alpha byte is the strongest cover the fade reaches. The fade-in time
// is cleaned first because hold and fade-out may copy it. A fade-out cannot last until stopped, so
// that value also falls back to the fade-in time.
void CScreenFade::Start(uint32_t u32Color, float fFadeIn, float fHold, float fFadeOut) {
    if (m_bReady) Stop(false);

    fFadeIn = NotNegative(fFadeIn);
    if (fHold == FADE_TIME_AS_FADE_IN) {
        fHold = fFadeIn;
    } else if (fHold != FADE_HOLD_UNTIL_STOPPED) {
        fHold = NotNegative(fHold);
    }
    if (fFadeOut == FADE_TIME_AS_FADE_IN || fFadeOut == FADE_HOLD_UNTIL_STOPPED) {
        fFadeOut = fFadeIn;
    } else {
        fFadeOut = NotNegative(fFadeOut);
    }
    m_fPhaseDurations[FADE_PHASE_IN] = fFadeIn;
    m_fPhaseDurations[FADE_PHASE_HOLD] = fHold;
    m_fPhaseDurations[FADE_PHASE_OUT] = fFadeOut;

    m_u32Color = u32Color;
    m_fTargetAlpha = float(u32Color >> 24) / 255.0f;
    const plat::ColorValue rgb{float((u32Color >> 16) & 0xFF) / 255.0f, float((u32Color >> 8) & 0xFF) / 255.0f,
                               float(u32Color & 0xFF) / 255.0f, 0.0f};
    m_Material = {};
    m_Material.diffuse = m_Material.ambient = rgb;
    // Alpha per second. Colour 0x80FF0000 has a target of 128 / 255 = 0.502, so a fade-in of 2
    // seconds rises by 0.251 a second; the fade-out rate is negative.
    m_fFadeInRate = RampRate(m_fTargetAlpha, fFadeIn);
    m_fFadeOutRate = -RampRate(m_fTargetAlpha, fFadeOut);

    m_pVB.reset();
    if (plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice()) {
        m_pVB = pDevice->CreateVertexBuffer(QUAD_VERTICES * sizeof(FadeVertexFormatStruct), plat::USAGE_WRITE_ONLY,
                                            FADE_VERTEX_FORMAT, plat::Pool::Managed);
    }
    if (!m_pVB) {
        LOG_FAILED_CALL("CreateVertexBuffer(6 * sizeof(FadeVertexFormatStruct), USAGE_WRITE_ONLY, "
                        "FADE_VERTEX_FORMAT, Pool::Managed)",
                        CALL_FAILED);
    }
    // Alpha 0 makes the quad invisible until the first update writes a real one.
    WriteQuad(u32Color & 0x00FFFFFFu);

    m_u32Phase = FADE_PHASE_IN;
    m_bCovered = 0;
    m_bReady = 1;
    // Read last, so the time spent making the buffer does not count towards the fade-in.
    m_fPhaseStart = g_Timer.GetElapsedSeconds();
}

// With bFadeOut the fade goes on from the alpha it has now, at the normal rate. From 0.25 with a
// full target of 1 and a 2 second fade-out it reaches 0 after 0.5 seconds. Otherwise the quad is
// dropped at once.
void CScreenFade::Stop(bool bFadeOut) {
    if (!m_bReady) return;
    if (bFadeOut) {
        m_u32Phase = FADE_PHASE_OUT;
        m_fPhaseStart = g_Timer.GetElapsedSeconds();
        return;
    }
    m_pVB.reset();
    m_bCovered = 0;
    m_bReady = 0;
    m_u32Phase = FADE_PHASE_DONE;
}

void CScreenFade::Update() {
    if (!m_bReady || m_u32Phase >= FADE_PHASE_DONE) return;
    // This hold is a marker and not a length of time, so it must not reach the comparison below.
    // Only Stop ends it.
    if (m_u32Phase == FADE_PHASE_HOLD && m_fPhaseDurations[FADE_PHASE_HOLD] == FADE_HOLD_UNTIL_STOPPED) return;

    const float fNow = g_Timer.GetElapsedSeconds();
    // One phase at most ends per update. With all three times 0, the first update covers the
    // screen, the second enters the fade-out and the third stops.
    if (fNow - m_fPhaseStart >= m_fPhaseDurations[m_u32Phase]) {
        switch (m_u32Phase) {
            case FADE_PHASE_IN:
                // The screen shows the full colour from here on, and a later
                // fade-out starts from what it shows.
                m_fCurrentAlpha = m_fTargetAlpha;
                WriteQuad(m_u32Color);
                // Stays set through the hold and the fade-out until the fade is stopped.
                m_bCovered = 1;
                break;
            case FADE_PHASE_HOLD:
                m_fCurrentAlpha = m_fTargetAlpha;
                break;
            default:
                Stop(false);
                return;
        }
        ++m_u32Phase;
        // Starts from now and not from the planned end, so a late frame does not shorten the next
        // phase.
        m_fPhaseStart = fNow;
    }

    const float dt = g_Game.m_fFrameSeconds;
    if (m_u32Phase == FADE_PHASE_IN) {
        m_fCurrentAlpha = std::min(m_fCurrentAlpha + dt * m_fFadeInRate, m_fTargetAlpha);
        WriteAlpha(m_fCurrentAlpha);
    } else if (m_u32Phase == FADE_PHASE_OUT) {
        m_fCurrentAlpha += dt * m_fFadeOutRate;
        // The ramp can reach 0 before the phase time is up. Stop drops the buffer, so there is
        // nothing left to write.
        if (m_fCurrentAlpha <= 0.0f) {
            m_fCurrentAlpha = 0.0f;
            Stop(false);
            return;
        }
        WriteAlpha(m_fCurrentAlpha);
    }
}

void CScreenFade::WriteAlpha(float fAlpha) { WriteQuad(WithAlpha(m_u32Color, fAlpha)); }

// The colour is stored even without a buffer, and Render uses it to rebuild the corners when the
// display size changes.
void CScreenFade::WriteQuad(uint32_t u32Color) {
    m_u32QuadColor = u32Color;
    if (!m_pVB) return;
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    m_u16QuadWidth = mode.m_u16Width;
    m_u16QuadHeight = mode.m_u16Height;
    const float w = float(mode.m_u16Width), h = float(mode.m_u16Height);
    auto* pVertices = static_cast<FadeVertexFormatStruct*>(m_pVB->Lock(0, 0, 0));
    if (!pVertices) {
        // A quad that cannot be filled would show whatever it held: the
        // fade goes on without one.
        LOG_FAILED_CALL("m_pVB->Lock(0, 0, 0)", CALL_FAILED);
        m_pVB.reset();
        return;
    }
    // The triangles share the diagonal from top right to bottom left and run in the same
    // direction, so culling treats them alike.
    const plat::Vec2 corners[QUAD_VERTICES] = {{0, 0}, {w, 0}, {0, h}, {0, h}, {w, 0}, {w, h}};
    for (uint32_t i = 0; i < QUAD_VERTICES; ++i) {
        pVertices[i] = {corners[i].x, corners[i].y, 0.0f, 1.0f, u32Color};
    }
    if (!m_pVB->Unlock()) LOG_FAILED_CALL("m_pVB->Unlock()", CALL_FAILED);
}

void CScreenFade::Render() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice || !m_pVB) return;
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    // A quad written at 800 by 600 would leave part of a 1024 by 768 screen uncovered.
    if (mode.m_u16Width != m_u16QuadWidth || mode.m_u16Height != m_u16QuadHeight) WriteQuad(m_u32QuadColor);

    // Set2DTransforms replaces these, so they are saved here and put back at the end for later 3D
    // drawing.
    plat::Matrix view, world, projection;
    pDevice->GetTransform(plat::TransformType::View, view);
    pDevice->GetTransform(plat::TransformType::World, world);
    pDevice->GetTransform(plat::TransformType::Projection, projection);
    Set2DTransforms(*pDevice, float(mode.m_u16Width), float(mode.m_u16Height));
    ApplyStateBlockObject2D();

    using plat::RenderState;
    struct StateValue {
        RenderState state;
        uint32_t value;
        const char* text;
    };
    const StateValue states[] = {
        {RenderState::AlphaBlendEnable, 1, "SetRenderState(AlphaBlendEnable, TRUE)"},
        {RenderState::SrcBlend, uint32_t(plat::Blend::SrcAlpha), "SetRenderState(SrcBlend, Blend::SrcAlpha)"},
        {RenderState::DestBlend, uint32_t(plat::Blend::InvSrcAlpha),
         "SetRenderState(DestBlend, Blend::InvSrcAlpha)"},
        {RenderState::ZEnable, 0, "SetRenderState(ZEnable, FALSE)"},
        {RenderState::Lighting, 1, "SetRenderState(Lighting, TRUE)"},
        {RenderState::Ambient, FADE_AMBIENT, "SetRenderState(Ambient, 0x00FFFFFF)"},
    };
    // Set after the Object2D block because that block turns lighting off. A failed call is logged
    // and drawing goes on.
    for (const StateValue& s : states) {
        if (!pDevice->SetRenderState(s.state, s.value)) LOG_FAILED_CALL(s.text, CALL_FAILED);
    }
    // Keeps a texture left by an earlier pass from mixing into the plain colour.
    if (!pDevice->SetTexture(0, nullptr)) LOG_FAILED_CALL("SetTexture(0, nullptr)", CALL_FAILED);
    if (!pDevice->SetVertexFormat(FADE_VERTEX_FORMAT)) LOG_FAILED_CALL("SetVertexFormat(FADE_VERTEX_FORMAT)", CALL_FAILED);
    if (!pDevice->SetStreamSource(m_pVB.get(), sizeof(FadeVertexFormatStruct))) {
        LOG_FAILED_CALL("SetStreamSource(m_pVB, sizeof(FadeVertexFormatStruct))", CALL_FAILED);
    }
    if (!pDevice->DrawPrimitive(plat::PrimitiveType::TriangleList, 0, 2)) {
        LOG_FAILED_CALL("DrawPrimitive(TriangleList, 0, 2)", CALL_FAILED);
    }
    // Unbinds the quad so that the device does not keep using a buffer that Stop may drop.
    if (!pDevice->SetStreamSource(nullptr, 0)) LOG_FAILED_CALL("SetStreamSource(nullptr, 0)", CALL_FAILED);

    pDevice->SetTransform(plat::TransformType::View, view);
    pDevice->SetTransform(plat::TransformType::World, world);
    pDevice->SetTransform(plat::TransformType::Projection, projection);
}
