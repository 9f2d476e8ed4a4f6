/*
 * Draws one textured rectangle per call as a two-triangle strip of vertices already in screen
 * space. Draw computes the four corners on the CPU, writes them into the sprite's own vertex
 * buffer, then borrows the device: it saves the states, texture and stream it finds, sets its own,
 * draws, and puts the saved ones back. The buffer comes from Create and is rewritten on each call,
 * so nothing of one draw carries over to the next.
 */
#include "Platform/Sprite.h"

#include <cmath>

#include "Platform/Failure.h"

namespace plat {

namespace {
// The field order must follow SPRITE_FORMAT: position with rhw, colour, then one texture
// coordinate pair. Seven 4-byte fields make the 28 bytes that are also passed as the stream's
// stride.
struct SpriteVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
constexpr VertexFormat SPRITE_FORMAT = FVF_POSITION_RHW | FVF_DIFFUSE | FVF_TEX1;
static_assert(sizeof(SpriteVertex) == 28);
}  // namespace

Sprite::Sprite(GraphicsDevice& device) : m_device(device) {}
Sprite::~Sprite() = default;

// Gives null when the vertex buffer cannot be made, so a Sprite that a caller holds has its m_quad
// and Draw need not test it.
std::unique_ptr<Sprite> Sprite::Create(GraphicsDevice& device) {
    std::unique_ptr<Sprite> sprite(new Sprite(device));
    sprite->m_quad = device.CreateVertexBuffer(4 * sizeof(SpriteVertex), USAGE_DYNAMIC | USAGE_WRITE_ONLY,
                                               SPRITE_FORMAT, Pool::Default);
    if (!sprite->m_quad) return nullptr;
    return sprite;
}

bool Sprite::Draw(Texture* texture, const Rect* src, const Vec2* scale, const Vec2* rotationCenter, float rotation,
                  const Vec2* translation, uint32_t color) {
    if (!texture || texture->Device() != &m_device) return Fail(Failure::InvalidCall);
    const Rect r = src ? *src : Rect{0, 0, int32_t(texture->Width()), int32_t(texture->Height())};
    const float w = float(r.right - r.left), h = float(r.bottom - r.top);
    const Vec2 s = scale ? *scale : Vec2{1, 1};
    const Vec2 c = rotationCenter ? *rotationCenter : Vec2{0, 0};
    const Vec2 t = translation ? *translation : Vec2{0, 0};
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    // Texture coordinates use the unscaled rectangle: in a texture 256 wide, src from 64 to 128
    // gives u from 0.25 to 0.5 whatever the scale.
    const float tw = float(texture->Width()), th = float(texture->Height());

    auto* v = static_cast<SpriteVertex*>(m_quad->Lock(0, 0, LOCK_DISCARD));
    // No device state has changed yet, so this early return has nothing to put back.
    if (!v) return false;
    // Top-left, top-right, bottom-left, bottom-right: the order a strip needs for its two
    // triangles to cover the rectangle.
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        // Scale, turn about the centre (y down, so positive turns clockwise),
        // then move.
        const float px = corners[i][0] * w * s.x - c.x, py = corners[i][1] * h * s.y - c.y;
        // For a 32 x 32 sprite turned a quarter about (16, 16), the top-left corner has px = py =
        // -16, so it lands at (32, 0), the old top-right, before translation.
        const float x = px * cs - py * sn + c.x + t.x, y = px * sn + py * cs + c.y + t.y;
        // Half a pixel back, so texel centres fall on pixel centres.
        v[i] = {x - 0.5f, y - 0.5f, 0.0f, 1.0f, color, (float(r.left) + corners[i][0] * w) / tw,
                (float(r.top) + corners[i][1] * h) / th};
    }
    m_quad->Unlock();

    const DeviceStates saved = m_device.States();
    Texture* savedTexture = m_device.GetTexture(0);
    uint32_t savedStride = 0;
    VertexBuffer* savedStream = m_device.GetStreamSource(savedStride);

    m_device.SetRenderState(RenderState::ZEnable, 0);
    m_device.SetRenderState(RenderState::ZWriteEnable, 0);
    m_device.SetRenderState(RenderState::AlphaBlendEnable, 1);
    m_device.SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    m_device.SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    m_device.SetRenderState(RenderState::AlphaTestEnable, 0);
    // A negative scale on one axis reverses the winding of the triangles, so culling would drop
    // mirrored sprites.
    m_device.SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device.SetRenderState(RenderState::FillMode, uint32_t(FillMode::Solid));
    m_device.SetRenderState(RenderState::SpecularEnable, 0);
    using S = TextureStageState;
    // Texel times vertex colour, for alpha as well: 0xFFFFFFFF leaves the texture as it is, and a
    // lower alpha byte fades the whole sprite.
    m_device.SetTextureStageState(0, S::ColorOp, uint32_t(TextureOp::Modulate));
    m_device.SetTextureStageState(0, S::ColorArg1, uint32_t(TextureArg::Texture));
    m_device.SetTextureStageState(0, S::ColorArg2, uint32_t(TextureArg::Diffuse));
    m_device.SetTextureStageState(0, S::AlphaOp, uint32_t(TextureOp::Modulate));
    m_device.SetTextureStageState(0, S::AlphaArg1, uint32_t(TextureArg::Texture));
    m_device.SetTextureStageState(0, S::AlphaArg2, uint32_t(TextureArg::Diffuse));
    m_device.SetTextureStageState(0, S::TexCoordIndex, 0);
    m_device.SetTextureStageState(0, S::MinFilter, uint32_t(TextureFilter::Linear));
    m_device.SetTextureStageState(0, S::MagFilter, uint32_t(TextureFilter::Linear));
    // Clamped, so a frame's edge never filters in texels from the far side.
    m_device.SetTextureStageState(0, S::AddressU, uint32_t(TextureAddress::Clamp));
    m_device.SetTextureStageState(0, S::AddressV, uint32_t(TextureAddress::Clamp));
    // Ends the blending after stage 0, so stages the scene left set up do not alter the sprite.
    m_device.SetTextureStageState(1, S::ColorOp, uint32_t(TextureOp::Disable));
    m_device.SetTextureStageState(1, S::AlphaOp, uint32_t(TextureOp::Disable));
    m_device.SetVertexFormat(SPRITE_FORMAT);
    m_device.SetTexture(0, texture);
    m_device.SetStreamSource(m_quad.get(), sizeof(SpriteVertex));
    // The result is held rather than returned here, so the device is restored after a failed draw
    // too.
    const bool drawn = m_device.DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);

    m_device.RestoreStates(saved);
    m_device.SetTexture(0, savedTexture);
    m_device.SetStreamSource(savedStream, savedStride);
    return drawn;
}

}  // namespace plat
