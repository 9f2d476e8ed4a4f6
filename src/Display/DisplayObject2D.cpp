/*
 * Reads a sprite's list of animations from a script and draws one frame of one of them through the
 * display's sprite. Init takes the size and source rectangle from the first animation. The setters
 * store values that Draw later hands over unchanged. SetPosition and SetScale read m_bMirror when
 * they are called, so the flag has to be set before both.
 */
#include "Display/DisplayObject2D.h"

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Definitions/AssetTypes.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"

CDisplayObject2D::CDisplayObject2D() { Reset(); }

CDisplayObject2D::~CDisplayObject2D() { Release(); }

bool CDisplayObject2D::Reset() {
    m_ppAnims.clear();
    m_D3DCDiffuseColor = 0xFFFFFFFF;
    m_VectTrans = m_VectRot = {0.0f, 0.0f};
    m_RectSrc = {};
    m_VectScale = {1.0f, 1.0f};
    m_u16NumAnims = m_u16CurrentAnim = m_u16CurrentFrame = 0;
    m_u32Width = m_u32Height = 0;
    m_s32X = m_s32Y = 0;
    m_f32RotationRadians = 0.0f;
    m_bMirror = 0;
    return CStdInterface::Reset();
}

bool CDisplayObject2D::Release() {
    m_ppAnims.clear();
    return CStdInterface::Reset();
}

bool CDisplayObject2D::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword(KEYWORD_DISPLAY_OBJECT_2D)) return false;
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    // "NumAnims" promises more than the "Anim" lines gave: without a first
    // animation there is nothing to size or draw.
    if (m_ppAnims.empty()) {
        g_Log.Write("CDisplayObject2D: <" + m_strName + "> names no animation");
        return false;
    }
    m_u16CurrentAnim = 0;
    // Size and source rectangle follow animation 0 and do not change when a caller picks another
    // m_u16CurrentAnim.
    m_u32Width = m_ppAnims[0]->m_u16FrameWidth;
    m_u32Height = m_ppAnims[0]->m_u16FrameHeight;
    m_RectSrc = {0, 0, int32_t(m_u32Width), int32_t(m_u32Height)};
    m_bCreated = m_bReady = 1;
    return true;
}

bool CDisplayObject2D::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("NumAnims")) {
        const uint16_t count = buffer.GetWord();
        // The first count other than zero holds; a later "NumAnims" is read past and ignored.
        if (m_u16NumAnims == 0) {
            m_u16NumAnims = count;
            m_ppAnims.reserve(count);
        }
    } else if (buffer.IsKeyword("Anim")) {
        CDisplayAnim* pAnim = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pAnim);
        // "NumAnims" must come before the "Anim" lines, since the count is the limit here. With a
        // count of 2, a third "Anim" line is read but not kept.
        if (m_ppAnims.size() < m_u16NumAnims) m_ppAnims.push_back(pAnim);
    } else {
        return false;
    }
    return true;
}

bool CDisplayObject2D::Verify() { return m_u16NumAnims != 0; }

void CDisplayObject2D::SetPosition(int32_t x, int32_t y) {
    m_s32X = x;
    m_s32Y = y;
    // A mirrored sprite is drawn leftwards from its translation: at x 100 and width 64 that is
    // 164, and a scale of -1 brings it back to 100. m_s32X keeps the unmirrored 100.
    m_VectTrans = {float(m_bMirror ? x + int32_t(m_u32Width) : x), float(y)};
}

void CDisplayObject2D::SetScale(float sx, float sy) { m_VectScale = {m_bMirror ? -sx : sx, sy}; }

void CDisplayObject2D::SetRotation(float centreX, float centreY, float radians) {
    m_VectRot = {centreX, centreY};
    m_f32RotationRadians = radians;
}

bool CDisplayObject2D::Draw() {
    plat::Sprite* pSprite = g_Display.GetD3DXSprite();
    // Callers write both numbers directly, so the animation is checked here, while GetTexture
    // answers null for a frame that does not exist. One null test below then covers both cases.
    plat::Texture* pTexture = m_u16CurrentAnim < m_ppAnims.size() && m_ppAnims[m_u16CurrentAnim]
                                  ? m_ppAnims[m_u16CurrentAnim]->GetTexture(m_u16CurrentFrame)
                                  : nullptr;
    if (!pSprite || !pTexture) {
        g_Log.Write("CDisplayObject2D::Draw: <" + m_strName + "> has no animation " + std::to_string(m_u16CurrentAnim) +
                    " frame " + std::to_string(m_u16CurrentFrame) + " to draw");
        return false;
    }
    if (!pSprite->Draw(pTexture, &m_RectSrc, &m_VectScale, &m_VectRot, m_f32RotationRadians, &m_VectTrans,
                       m_D3DCDiffuseColor)) {
        LOG_FAILED_CALL("pSprite->Draw(pTexture, &m_RectSrc, &m_VectScale, &m_VectRot, m_f32RotationRadians, "
                        "&m_VectTrans, m_D3DCDiffuseColor)",
                        plat::LastFailure());
        return false;
    }
    return true;
}
