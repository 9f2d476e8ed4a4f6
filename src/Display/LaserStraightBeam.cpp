/*
 * Moves, fades and draws a laser beam built from three strips crossed about one axis. Start
 * switches it on, Update slides both ends and advances age and fade, and Render places the ends
 * between the offsets of the last two updates. They share one vertex array: Reset lays out x and
 * y, SetAlpha changes the alpha byte and Render writes z, so the strips are not rebuilt from frame
 * to frame.
 */
#include "Display/LaserStraightBeam.h"

#include <algorithm>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Definitions/AssetTypes.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DrawBlend.h"

namespace {

constexpr float STRIP_TURN = 0.785398f;  // the side strips stand at +-45 degrees
constexpr uint32_t BEAM_COLOUR = 0xFFFFFFFF;

// One strip lying in the XZ plane: the near end (u = 0) is made of vertices
// 0, 1 and 3, the far end (u = 1) of 2, 4 and 5. As a strip of four
// triangles the middle two are degenerate and the outer two form the quad.
constexpr TexturedColorVertex FLAT_STRIP[LASER_STRIP_VERTICES] = {
    {-0.5f, 0, 0, BEAM_COLOUR, 0, 0}, {0.5f, 0, 0, BEAM_COLOUR, 0, 1}, {-0.5f, 0, 0, BEAM_COLOUR, 1, 0},
    {0.5f, 0, 0, BEAM_COLOUR, 0, 1},  {-0.5f, 0, 0, BEAM_COLOUR, 1, 0}, {0.5f, 0, 0, BEAM_COLOUR, 1, 1},
};

// The exact comparison holds because u is copied from FLAT_STRIP as 0 or 1 and is not computed.
bool IsFarEnd(const TexturedColorVertex& v) { return v.u == 1.0f; }

}  // namespace

CLaserStraightBeam::CLaserStraightBeam() { Reset(); }

CLaserStraightBeam::~CLaserStraightBeam() = default;

bool CLaserStraightBeam::Reset() {
    m_bFading = m_bActive = 0;
    m_fAge = m_fFadeElapsed = 0.0f;
    m_fLifetime = -1.0f;
    m_fFadeDuration = 0.0f;
    // With the default speeds the ends move apart: after 0.1 seconds the far end is 50 further
    // down the axis and the near end 45 further up.
    m_fEndSpeed = -500.0f;
    m_fEndOffset = m_fStartOffset = 0.0f;
    m_fStartSpeed = 450.0f;
    m_pOwnerMatrix = nullptr;
    m_pTexture = nullptr;
    const plat::Matrix turns[LASER_STRIPS] = {plat::MatrixIdentity(), plat::MatrixRotationZ(STRIP_TURN),
                                              plat::MatrixRotationZ(-STRIP_TURN)};
    for (uint32_t s = 0; s < LASER_STRIPS; ++s) {
        for (uint32_t i = 0; i < LASER_STRIP_VERTICES; ++i) {
            TexturedColorVertex v = FLAT_STRIP[i];
            // A turn about Z leaves z at 0, which lets Render overwrite z without disturbing the
            // strip's angle.
            const plat::Vec3 p = plat::Vec3TransformCoord({v.x, v.y, v.z}, turns[s]);
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
            m_Vertices[s * LASER_STRIP_VERTICES + i] = v;
        }
    }
    return CStdInterface::Reset();
}

bool CLaserStraightBeam::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword("Laser")) return false;
    m_strName = buffer.GetString();
    // Reads on until a keyword is not known here; that one ends the beam's block.
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_bCreated = m_bReady = 1;
    return true;
}

bool CLaserStraightBeam::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(KEYWORD_TEXTURE)) {
        CDisplayAnim* pAnim = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pAnim);
        m_pTexture = pAnim->GetTexture(0);
        return true;
    }
    return false;
}

void CLaserStraightBeam::Start() {
    m_bActive = 1;
    m_bFading = 0;
    m_fFadeElapsed = m_fAge = m_fEndOffset = m_fEndOffsetBefore = 0.0f;
    // The earlier offsets are set equal to the current ones, so a Render before the first Update
    // does not blend from where the last shot ended.
    m_fStartOffsetBefore = m_fStartOffset;
    SetAlpha(0xFF);
}

void CLaserStraightBeam::SetAlpha(uint32_t u32Alpha) {
    for (TexturedColorVertex& v : m_Vertices) v.color = (v.color & 0x00FFFFFFu) | (u32Alpha << 24);
}

void CLaserStraightBeam::StartFade(float fSeconds) {
    m_fFadeElapsed = 0.0f;
    m_fFadeDuration = fSeconds;
    m_bFading = 1;
}

void CLaserStraightBeam::Update() {
    if (!m_bActive) return;
    const float dt = g_Game.m_fFrameSeconds;
    // Saved before the ends move, as Render blends from these to the new values.
    m_fEndOffsetBefore = m_fEndOffset;
    m_fStartOffsetBefore = m_fStartOffset;
    m_fEndOffset += dt * m_fEndSpeed;
    m_fStartOffset += dt * m_fStartSpeed;
    if (m_bFading) {
        // A fade of no length is over at once rather than a division by 0.
        const float left = m_fFadeDuration > 0.0f ? (m_fFadeDuration - m_fFadeElapsed) / m_fFadeDuration : 0.0f;
        // Taken before the elapsed time grows, so the first fading update is still at full alpha.
        // At 0.2 of 0.8 seconds, 0.75 is left and the alpha is 191.
        const uint32_t alpha = uint32_t(std::clamp(left, 0.0f, 1.0f) * 255.0f + 0.5f);
        SetAlpha(alpha);
        m_fFadeElapsed += dt;
        if (m_fFadeElapsed > m_fFadeDuration) m_bActive = 0;
    }
    m_fAge += dt;
    // Without the check on m_bFading the fade would restart on every update past the lifetime and
    // the beam would never go out.
    if (m_fLifetime >= 0.0f && m_fAge >= m_fLifetime && !m_bFading) StartFade(LASER_LIFETIME_FADE_SECONDS);
}

void CLaserStraightBeam::Render() {
    if (!m_bActive) return;
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return;
    const float fBlend = g_fLevelDrawBlend;
    // A blend of 0 gives the earlier offset and 1 the latest: halfway between -50 and -100 is -75.
    const float fEnd = m_fEndOffsetBefore + (m_fEndOffset - m_fEndOffsetBefore) * fBlend;
    const float fStart = m_fStartOffsetBefore + (m_fStartOffset - m_fStartOffsetBefore) * fBlend;
    for (TexturedColorVertex& v : m_Vertices) v.z = IsFarEnd(v) ? fEnd : fStart;
    if (m_pOwnerMatrix) pDevice->SetTransform(plat::TransformType::World, *m_pOwnerMatrix);
    if (m_pTexture) pDevice->SetTexture(0, m_pTexture);
    for (uint32_t s = 0; s < LASER_STRIPS; ++s) {
        pDevice->DrawPrimitiveUP(plat::PrimitiveType::TriangleStrip, 4, &m_Vertices[s * LASER_STRIP_VERTICES],
                                 sizeof(TexturedColorVertex));
    }
}
