/*
 * Covers or uncovers the screen with rows of interlocking triangles that grow or shrink while they
 * fade. BuildTransitionTriangles is a pure function of the elapsed time, so nothing about the
 * animation is kept between frames except its start time. Update stamps that start once, and
 * Render moves it to the first drawn frame, builds the triangles and sends them through a
 * temporary vertex buffer. Render also saves the device's transforms and puts them back
 * afterwards.
 */
#include "MenuSystem/MenuTransTriangles.h"

#include <algorithm>
#include <cstring>

#include "Core/Log.h"
#include "Core/Timer.h"
#include "Core/Transforms2D.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"
#include "MenuSystem/MenuSystem.h"

namespace {

uint32_t ColorByte(float f) {
    if (f >= 1.0f) return 255;
    if (f <= 0.0f) return 0;
    return static_cast<uint32_t>(f * 255.0f + 0.5f);
}

}  // namespace

std::vector<PrimitiveVertex> BuildTransitionTriangles(float fWidth, float fHeight, uint32_t u32CellsX, uint32_t u32CellsY,
                                                      uint32_t u32ElapsedMs, uint32_t u32LengthMs, bool bIn,
                                                      const MenuColor& color) {
    std::vector<PrimitiveVertex> vertices;
    u32CellsX = std::min(u32CellsX, MENU_TRANSITION_MAX_CELLS);
    u32CellsY = std::min(u32CellsY, MENU_TRANSITION_MAX_CELLS);
    // Zero cells or a zero length would divide by zero below; the empty list tells Render to draw
    // nothing.
    if (u32CellsX == 0 || u32CellsY == 0 || u32LengthMs == 0) return vertices;
    const float cw = fWidth / static_cast<float>(u32CellsX);
    const float ch = fHeight / static_cast<float>(u32CellsY);
    const float hw = cw / 2.0f;
    const float t = static_cast<float>(u32ElapsedMs);
    const float fLength = static_cast<float>(u32LengthMs);
    // S runs across one cell width over the whole length, downwards for a transition in and
    // upwards for one out. With cells 32 pixels wide it goes from 16 to -16 on the way in, so
    // triangles start collapsed and end full. Past the length, the clamp below holds the final
    // shape.
    const float S = (bIn ? fLength / 2.0f - t : t - fLength / 2.0f) * cw / fLength;
    const uint32_t u32Rgb = (ColorByte(color.r) << 16) | (ColorByte(color.g) << 8) | ColorByte(color.b);
    // Each row has two triangles per cell and one more to fill the far edge: 20 by 15 cells make
    // 41 * 15 = 615 triangles, or 1845 vertices.
    vertices.reserve(static_cast<size_t>(2 * u32CellsX + 1) * u32CellsY * 3);
    for (uint32_t r = 0; r < u32CellsY; ++r) {
        const float top = static_cast<float>(r) * ch;
        const float bottom = static_cast<float>(r + 1) * ch;
        for (uint32_t i = 0; i <= 2 * u32CellsX; ++i) {
            // v is how far each end of the base is drawn in: 0 is a full triangle, hw one with no
            // width. The added term grows from 0 to 4 pixels across the row, so on the way in the
            // left side fills first, and on the way out the right side starts to open first.
            const float v = std::clamp(S + static_cast<float>(i) * 2.0f / static_cast<float>(u32CellsX), 0.0f, hw);
            // Alpha follows the size: with hw at 16, v = 0 gives 255, v = 8 gives 128 and v = 16
            // gives 0.
            const uint32_t u32Alpha = 255 - static_cast<uint32_t>(255.0f * v / hw);
            const uint32_t c = (u32Alpha << 24) | u32Rgb;
            const auto add = [&](float x, float y) { vertices.push_back({x, y, 0.0f, 0.0f, c}); };
            // Even triangles have their base on the row's top edge and odd ones on its bottom
            // edge, so at full size they fit together without gaps. The first and last even ones
            // are centred on the screen's sides and reach half a cell beyond them. Both kinds list
            // their corners in the same turning direction.
            if (i % 2 == 0) {
                const float cx = static_cast<float>(i / 2) * cw;
                add(cx - hw + v, top);
                add(cx + hw - v, top);
                add(cx, bottom);
            } else {
                const float m = static_cast<float>((i - 1) / 2);
                add(m * cw + v, bottom);
                add(m * cw + hw, top);
                add((m + 1.0f) * cw - v, bottom);
            }
        }
    }
    return vertices;
}

CMenuTransTriangles::CMenuTransTriangles() { CMenuTransTriangles::Reset(); }

bool CMenuTransTriangles::Reset() {
    CMenuObject::Reset();
    m_u32Length = 500;
    trianglesX = 20;
    trianglesY = 15;
    m_u32NumTriangles = (2 * trianglesX + 1) * trianglesY;
    m_Color = MenuColor{0.8f, 0.8667f, 0.8f, 1.0f};
    m_Diffuse = MenuColor{};
    m_bTransitionIn = 0;
    return true;
}

bool CMenuTransTriangles::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    // The count uses the same limits as BuildTransitionTriangles, so it matches what is built even
    // when the script asks for more cells. The scripted values themselves are kept.
    const uint32_t u32X = std::min(trianglesX, MENU_TRANSITION_MAX_CELLS);
    const uint32_t u32Y = std::min(trianglesY, MENU_TRANSITION_MAX_CELLS);
    m_u32NumTriangles = (2 * u32X + 1) * u32Y;
    MarkLoaded();
    return true;
}

bool CMenuTransTriangles::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("color")) {
        m_Color = ReadMenuColor(buffer);
    } else if (buffer.IsKeyword("diffuse")) {
        m_Diffuse = ReadMenuColor(buffer);
    } else if (buffer.IsKeyword("length")) {
        m_u32Length = buffer.GetInt();
    } else if (buffer.IsKeyword("trianglesX")) {
        trianglesX = buffer.GetInt();
    } else if (buffer.IsKeyword("trianglesY")) {
        trianglesY = buffer.GetInt();
    } else if (buffer.IsKeyword("transition_in")) {
        m_bTransitionIn = 1;
    } else if (buffer.IsKeyword("transition_out")) {
        m_bTransitionIn = 0;
    } else {
        return CMenuObject::ParseKeywords(buffer);
    }
    return true;
}

void CMenuTransTriangles::Update() {
    // A start of zero means not yet stamped. Both times get the same value, and Render takes their
    // being equal as the sign that nothing has been drawn yet.
    if (m_u32TweenStart != 0) return;
    m_u32TweenStart = m_u32LastUpdate = g_Timer.GetElapsedMs();
}

// A buffer that cannot be made or filled skips the frame's drawing.
void CMenuTransTriangles::Render() {
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    // Such a transition is drawn only in frames where the notification is 2.
    if (m_u32TweenDelay == MENU_TWEEN_WAIT_FOR_NOTIFICATION) {
        if (g_MenuSystem.m_Notification != 2) return;
    } else if (u32Now - m_u32TweenStart < m_u32TweenDelay) {
        return;
    }
    // Time spent waiting for the notification must not count as progress. If the start was stamped
    // at 1000 and the first drawn frame comes at 3000, the start becomes 3000 and the elapsed time
    // 0; otherwise a 500 ms transition would already be over.
    if (m_u32LastUpdate == m_u32TweenStart) m_u32TweenStart = u32Now;
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    const std::vector<PrimitiveVertex> vertices =
        BuildTransitionTriangles(mode.m_u16Width, mode.m_u16Height, trianglesX, trianglesY, u32Now - m_u32TweenStart,
                                 m_u32Length, m_bTransitionIn != 0, m_Color);
    if (!pDevice || vertices.empty()) return;

    plat::Matrix view, world, projection;
    // Saved before Set2DTransforms replaces them, and restored on the failure path as well, so
    // what is drawn next keeps its own view.
    pDevice->GetTransform(plat::TransformType::View, view);
    pDevice->GetTransform(plat::TransformType::World, world);
    pDevice->GetTransform(plat::TransformType::Projection, projection);
    ApplyStateBlockObject2D();
    using plat::RenderState;
    // Set after the state block so that these values win over whatever it chose. The blend mixes
    // each triangle with the picture behind it by its vertex alpha.
    const std::pair<RenderState, uint32_t> states[] = {
        {RenderState::EdgeAntialias, 1},
        {RenderState::AlphaBlendEnable, 1},
        {RenderState::SrcBlend, uint32_t(plat::Blend::SrcAlpha)},
        {RenderState::DestBlend, uint32_t(plat::Blend::InvSrcAlpha)},
    };
    for (const auto& [state, value] : states)
        if (!pDevice->SetRenderState(state, value)) LOG_FAILED_CALL("SetRenderState", CALL_FAILED);
    // Without a texture the triangles take colour and alpha from their
    // vertices alone.
    using plat::TextureStageState;
    const std::pair<TextureStageState, uint32_t> stages[] = {
        {TextureStageState::ColorOp, uint32_t(plat::TextureOp::SelectArg1)},
        {TextureStageState::ColorArg1, uint32_t(plat::TextureArg::Diffuse)},
        {TextureStageState::AlphaOp, uint32_t(plat::TextureOp::SelectArg1)},
        {TextureStageState::AlphaArg1, uint32_t(plat::TextureArg::Diffuse)},
    };
    for (const auto& [stage, value] : stages)
        if (!pDevice->SetTextureStageState(0, stage, value)) LOG_FAILED_CALL("SetTextureStageState", CALL_FAILED);
    Set2DTransforms(*pDevice, float(mode.m_u16Width), float(mode.m_u16Height));

    const uint32_t u32Bytes = static_cast<uint32_t>(vertices.size() * sizeof(PrimitiveVertex));
    std::unique_ptr<plat::VertexBuffer> pVB =
        pDevice->CreateVertexBuffer(u32Bytes, plat::USAGE_WRITE_ONLY, PRIMITIVE_VERTEX, plat::Pool::Managed);
    void* pLocked = pVB ? pVB->Lock(0, 0, 0) : nullptr;
    // Failing to create the buffer and failing to lock it both end in the else branch, which logs
    // whichever call it was. The transforms are still restored.
    if (pLocked) {
        std::memcpy(pLocked, vertices.data(), u32Bytes);
        if (!pVB->Unlock()) LOG_FAILED_CALL("m_pVB->Unlock()", CALL_FAILED);
        if (!pDevice->SetStreamSource(pVB.get(), sizeof(PrimitiveVertex))) LOG_FAILED_CALL("SetStreamSource", CALL_FAILED);
        if (!pDevice->SetVertexFormat(PRIMITIVE_VERTEX)) LOG_FAILED_CALL("SetVertexFormat(PRIMITIVE_VERTEX)", CALL_FAILED);
        if (!pDevice->SetTexture(0, nullptr)) LOG_FAILED_CALL("SetTexture(0, nullptr)", CALL_FAILED);
        const uint32_t u32Triangles = static_cast<uint32_t>(vertices.size() / 3);
        if (!pDevice->DrawPrimitive(plat::PrimitiveType::TriangleList, 0, u32Triangles)) {
            LOG_FAILED_CALL("DrawPrimitive(TriangleList)", CALL_FAILED);
        }
        // The buffer is destroyed when this method returns, so the device is made to let go of it
        // first.
        pDevice->SetStreamSource(nullptr, 0);
    } else {
        LOG_FAILED_CALL(pVB ? "m_pVB->Lock(0, 0, 0)" : "CreateVertexBuffer(PRIMITIVE_VERTEX)", CALL_FAILED);
    }
    pDevice->SetTransform(plat::TransformType::View, view);
    pDevice->SetTransform(plat::TransformType::World, world);
    pDevice->SetTransform(plat::TransformType::Projection, projection);
}
