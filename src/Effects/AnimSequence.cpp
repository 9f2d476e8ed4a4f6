/*
 * Reads a flipbook from its text block and draws the frame that belongs to a given time. An
 * AnimFrame keyword adds a frame and makes it current, and the time and texture-rectangle keywords
 * after it fill in that frame. Render finds the frame through FrameAt and draws it as one quad.
 * The sequence keeps no clock, so the caller passes the time in.
 */
#include "Effects/AnimSequence.h"

#include <algorithm>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"

namespace {

// Position, diffuse colour, one texture coordinate set: 24 bytes.
struct QuadVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24);

}  // namespace

C3DAnimSequence::C3DAnimSequence() { Reset(); }

bool C3DAnimSequence::Reset() {
    m_fLength = 0.0f;
    m_Frames.clear();
    m_pCurrentFrame = nullptr;
    return CStdInterface::Reset();
}

bool C3DAnimSequence::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword("3DAnimSeq")) return false;
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_bCreated = m_bReady = 1;
    return true;
}

bool C3DAnimSequence::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("AnimFrame")) {
        AddFrame(buffer.GetString());
        return true;
    }
    float* pField = nullptr;
    C3DAnimFrame* pFrame = m_pCurrentFrame;
    if (buffer.IsKeyword("Time")) {
        // The length stays the sum of the frames' times, also when a frame
        // is given its time twice.
        const float fTime = buffer.GetFloat();
        // A new frame's time is 0, so its first Time adds the full value. Giving 0.5 and then 0.25
        // adds 0.5 and takes 0.25 back, leaving 0.25 for the frame.
        if (pFrame) {
            m_fLength += fTime - pFrame->m_fTime;
            pFrame->m_fTime = fTime;
        }
        return true;
    }
    if (buffer.IsKeyword("MinU")) {
        pField = pFrame ? &pFrame->m_fMinU : nullptr;
    } else if (buffer.IsKeyword("MinV")) {
        pField = pFrame ? &pFrame->m_fMinV : nullptr;
    } else if (buffer.IsKeyword("MaxU")) {
        pField = pFrame ? &pFrame->m_fMaxU : nullptr;
    } else if (buffer.IsKeyword("MaxV")) {
        pField = pFrame ? &pFrame->m_fMaxV : nullptr;
    } else {
        return false;
    }
    // Before the first frame there is nothing to apply the value to.
    const float fValue = buffer.GetFloat();
    // The value has been read even when there is no frame, so the buffer stands at the next
    // keyword either way.
    if (pField) *pField = fValue;
    return true;
}

void C3DAnimSequence::AddFrame(const std::string& strAnimName) {
    if (!g_Display.GetD3DDevice()) return;
    CDisplayAnim* pAnim = nullptr;
    g_Assets.GetAsset(strAnimName, pAnim);
    auto frame = std::make_unique<C3DAnimFrame>();
    frame->m_pTexture = pAnim ? pAnim->GetTexture(0) : nullptr;
    // Frames are allocated one by one, so this pointer stays valid when the vector grows.
    m_pCurrentFrame = frame.get();
    m_Frames.push_back(std::move(frame));
}

// Adds up frame times until the sum reaches t; a frame's end time still belongs to it. With times
// 0.5 and 0.25, t = 0.5 gives frame 0, t = 0.6 gives frame 1 and t = 0.8 gives 2, the frame count.
// An empty sequence gives 0, which is also its count, so Render draws nothing.
size_t C3DAnimSequence::FrameAt(float t) const {
    float fEnd = 0.0f;
    for (size_t i = 0; i < m_Frames.size(); ++i) {
        fEnd += m_Frames[i]->m_fTime;
        if (t <= fEnd) return i;
    }
    return m_Frames.size();
}

void C3DAnimSequence::Render(float t, float fAlpha) const {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice || t < 0.0f) return;
    const size_t index = FrameAt(t);
    if (index >= m_Frames.size()) return;
    const C3DAnimFrame& frame = *m_Frames[index];
    // Clamped first so the result fits one byte, then rounded to nearest: 0.5 becomes 128.
    const uint32_t u32Alpha = static_cast<uint32_t>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    const uint32_t u32Diffuse = plat::ColorArgb(u32Alpha, 255, 255, 255);
    // V grows downwards in the texture, so the lower corners take MaxV and the upper ones MinV.
    const QuadVertex quad[4] = {
        {-1.0f, -1.0f, 0.0f, u32Diffuse, frame.m_fMinU, frame.m_fMaxV},
        {1.0f, -1.0f, 0.0f, u32Diffuse, frame.m_fMaxU, frame.m_fMaxV},
        {-1.0f, 1.0f, 0.0f, u32Diffuse, frame.m_fMinU, frame.m_fMinV},
        {1.0f, 1.0f, 0.0f, u32Diffuse, frame.m_fMaxU, frame.m_fMinV},
    };
    pDevice->SetTexture(0, frame.m_pTexture);
    if (!pDevice->DrawPrimitiveUP(plat::PrimitiveType::TriangleStrip, 2, quad, sizeof(QuadVertex))) {
        LOG_FAILED_CALL("pDevice->DrawPrimitiveUP(TriangleStrip, 2, quad, sizeof(QuadVertex))", CALL_FAILED);
    }
}
