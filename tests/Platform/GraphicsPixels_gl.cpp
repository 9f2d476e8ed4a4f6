// Pixel tests of the OpenGL device: known primitives drawn into the
// off-screen back buffer, presented, and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/GlGraphics.h"
#include "Platform/Sprite.h"
#include "Platform/WindowSdl.h"
#include "Support/TempDir.h"

using namespace plat;

namespace {

constexpr uint32_t PIXELS_W = 64, PIXELS_H = 48;

struct RhwVertex {
    float x, y, z, rhw;
    uint32_t color;
};
struct RhwTexVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
};
struct PointVertex {
    float x, y, z;
    float size;
    uint32_t color;
};

// Colours within 2 steps per channel: blending rounds.
bool Near(uint32_t got, uint32_t want) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((got >> s) & 0xFF) - int((want >> s) & 0xFF)) > 2) return false;
    return true;
}

class GlPixels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_window.Create("pixels", PIXELS_W, PIXELS_H)) GTEST_SKIP() << "no display";
        PresentParams p;
        p.backBufferWidth = PIXELS_W;
        p.backBufferHeight = PIXELS_H;
        p.backBufferFormat = PixelFormat::X8R8G8B8;
        p.backBufferCount = 1;
        p.windowed = true;
        p.autoDepthStencil = true;
        p.autoDepthStencilFormat = DepthFormat::D24S8;
        p.deviceWindow = &m_window;
        m_device = m_system.CreateDevice(DeviceType::Hardware, m_window, p);
        ASSERT_TRUE(m_device) << "the GL device could not be made";
        m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }

    // Presents and reads the frame back.
    void Grab() {
        ASSERT_TRUE(m_device->Present());
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(m_device->ReadFrontBuffer(m_pixels, w, h));
        ASSERT_EQ(w, PIXELS_W);
        ASSERT_EQ(h, PIXELS_H);
    }
    uint32_t At(uint32_t x, uint32_t y) const { return m_pixels[y * PIXELS_W + x] & 0xFFFFFF; }

    // A screen rectangle [x0, x1) x [y0, y1) as two pre-transformed triangles.
    void Quad(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.0f) {
        const RhwVertex v[4] = {{x0, y0, z, 1, color}, {x1, y0, z, 1, color}, {x0, y1, z, 1, color},
                                {x1, y1, z, 1, color}};
        m_device->SetVertexFormat(FVF_POSITION_RHW | FVF_DIFFUSE);
        ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(RhwVertex)));
    }

    void NoLightingNoCull() {
        m_device->SetRenderState(RenderState::Lighting, 0);
        m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    }

    SdlWindow m_window;
    GlGraphicsSystem m_system;
    std::unique_ptr<GraphicsDevice> m_device;
    std::vector<uint32_t> m_pixels;
};

TEST_F(GlPixels, PreTransformedQuadCoversExactlyItsPixels) {
    // The old device's screen coordinates: a quad from (10, 5) to (20, 9)
    // fills columns 10..19 and rows 5..8, nothing beside them.
    Quad(10, 5, 20, 9, 0xFF00FF00);
    Grab();
    for (uint32_t y = 0; y < PIXELS_H; ++y)
        for (uint32_t x = 0; x < PIXELS_W; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 5 && y < 9;
            ASSERT_EQ(At(x, y), inside ? 0x00FF00u : 0u) << x << "," << y;
        }
}

TEST_F(GlPixels, DefaultCullingRemovesCounterClockwiseTriangles) {
    // On the y-down screen (0,0) (30,0) (0,30) turns clockwise; the reverse
    // order turns counter-clockwise and is culled by default.
    const RhwVertex cw[3] = {{0, 0, 0, 1, 0xFFFF0000}, {30, 0, 0, 1, 0xFFFF0000}, {0, 30, 0, 1, 0xFFFF0000}};
    const RhwVertex ccw[3] = {{34, 0, 0, 1, 0xFF0000FF}, {34, 30, 0, 1, 0xFF0000FF}, {63, 0, 0, 1, 0xFF0000FF}};
    m_device->SetVertexFormat(FVF_POSITION_RHW | FVF_DIFFUSE);
    ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, cw, sizeof(RhwVertex)));
    ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, ccw, sizeof(RhwVertex)));
    Grab();
    EXPECT_EQ(At(5, 5), 0xFF0000u);
    EXPECT_EQ(At(40, 5), 0u);
    // With culling of clockwise triangles the picture turns round.
    m_device->Clear(CLEAR_TARGET, 0, 1, 0);
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::Clockwise));
    ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, cw, sizeof(RhwVertex)));
    ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, ccw, sizeof(RhwVertex)));
    Grab();
    EXPECT_EQ(At(5, 5), 0u);
    EXPECT_EQ(At(40, 5), 0x0000FFu);
}

TEST_F(GlPixels, AlphaAndAdditiveBlending) {
    Quad(0, 0, PIXELS_W, PIXELS_H, 0xFF804020);
    m_device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    // Half-transparent white over the left half.
    m_device->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    m_device->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    Quad(0, 0, 32, PIXELS_H, 0x80FFFFFF);
    // Additive by destination alpha on the right half: the back buffer has
    // no alpha channel, so its alpha reads as 1.
    m_device->SetRenderState(RenderState::DestBlend, uint32_t(Blend::DestAlpha));
    Quad(32, 0, PIXELS_W, PIXELS_H, 0x80204080);
    Grab();
    // 0x80 / 255 of white plus the rest of the old colour.
    EXPECT_PRED2(Near, At(10, 10), 0xC0A090u);
    // src * alpha + dest * 1.
    EXPECT_PRED2(Near, At(40, 10), 0x906060u);
}

TEST_F(GlPixels, DepthTestKeepsTheNearerSurface) {
    Quad(0, 0, 40, PIXELS_H, 0xFF00FF00, 0.3f);
    Quad(20, 0, PIXELS_W, PIXELS_H, 0xFFFF0000, 0.6f);  // behind the green one where they overlap
    Grab();
    EXPECT_EQ(At(10, 10), 0x00FF00u);
    EXPECT_EQ(At(30, 10), 0x00FF00u);
    EXPECT_EQ(At(50, 10), 0xFF0000u);
    // Without the depth test the later quad wins.
    m_device->SetRenderState(RenderState::ZEnable, 0);
    Quad(20, 0, PIXELS_W, PIXELS_H, 0xFF0000FF, 0.6f);
    Grab();
    EXPECT_EQ(At(30, 10), 0x0000FFu);
}

TEST_F(GlPixels, BackBufferKeepsItsContentsAcrossPresent) {
    Quad(0, 0, 16, 16, 0xFFFFFF00);
    Grab();
    // Nothing cleared: the next frame draws over the last one.
    Quad(32, 0, 48, 16, 0xFF00FFFF);
    Grab();
    EXPECT_EQ(At(8, 8), 0xFFFF00u);
    EXPECT_EQ(At(40, 8), 0x00FFFFu);
}

TEST_F(GlPixels, ScreenshotSavesTheLastPresentedFrame) {
    TempDir dir;
    const std::string path = (dir.Path() / "shot.bmp").string();
    EXPECT_FALSE(m_device->SaveFrontBuffer(path));  // nothing presented yet
    Quad(0, 0, PIXELS_W, PIXELS_H, 0xFF203040);
    ASSERT_TRUE(m_device->Present());
    Quad(0, 0, PIXELS_W, PIXELS_H, 0xFFFFFFFF);  // drawn after the present: not on the front buffer
    ASSERT_TRUE(m_device->SaveFrontBuffer(path));
    const std::string bmp = dir.Read("shot.bmp");
    ASSERT_EQ(bmp.size(), 54u + PIXELS_W * PIXELS_H * 3);
    EXPECT_EQ(uint8_t(bmp[54]), 0x40);  // blue, green, red of the bottom-left pixel
    EXPECT_EQ(uint8_t(bmp[55]), 0x30);
    EXPECT_EQ(uint8_t(bmp[56]), 0x20);
}

TEST_F(GlPixels, UntexturedLitTriangleTakesTheLightAndMaterial) {
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device->SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -3}, {0, 0, 0}, {0, 1, 0}));
    m_device->SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(1.0f, float(PIXELS_W) / PIXELS_H, 1, 100));
    Material m{};
    m.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    m_device->SetMaterial(m);
    Light light;
    light.diffuse = {1, 1, 1, 0};
    light.direction = {0, 0, 1};  // straight into the screen, onto the triangle facing the eye
    m_device->SetLight(0, light);
    m_device->LightEnable(0, true);
    const LitVertex tri[3] = {{-1, -1, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}};
    m_device->SetVertexFormat(FVF_POSITION | FVF_NORMAL);
    ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(LitVertex)));
    Grab();
    EXPECT_EQ(At(PIXELS_W / 2, PIXELS_H / 2), 0xFF8000u);
    // Turned away from the light it gets only the ambient light, here none.
    m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1, 0);
    light.direction = {0, 0, -1};
    m_device->SetLight(0, light);
    m_device->SetRenderState(RenderState::Ambient, 0xFF404040);
    ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(LitVertex)));
    Grab();
    EXPECT_EQ(At(PIXELS_W / 2, PIXELS_H / 2), 0u);  // the material's ambient colour is black
}

TEST_F(GlPixels, TextureStagesCombineAsSet) {
    // A 2 x 1 A4R4G4B4 texture: opaque white, then half-transparent green.
    auto tex = m_device->CreateTexture(2, 1, PixelFormat::A4R4G4B4, Pool::Managed);
    ASSERT_TRUE(tex);
    LockedRect r;
    ASSERT_TRUE(tex->Lock(r));
    static_cast<uint16_t*>(r.bits)[0] = 0xFFFF;
    static_cast<uint16_t*>(r.bits)[1] = 0x80F0;
    ASSERT_TRUE(tex->Unlock());
    m_device->SetTexture(0, tex.get());
    using S = TextureStageState;
    auto stage = [&](uint32_t i, TextureOp cop, TextureArg c1, TextureArg c2, TextureOp aop, TextureArg a1,
                     TextureArg a2) {
        m_device->SetTextureStageState(i, S::ColorOp, uint32_t(cop));
        m_device->SetTextureStageState(i, S::ColorArg1, uint32_t(c1));
        m_device->SetTextureStageState(i, S::ColorArg2, uint32_t(c2));
        m_device->SetTextureStageState(i, S::AlphaOp, uint32_t(aop));
        m_device->SetTextureStageState(i, S::AlphaArg1, uint32_t(a1));
        m_device->SetTextureStageState(i, S::AlphaArg2, uint32_t(a2));
    };
    auto texturedQuad = [&](float x0, float x1, uint32_t color) {
        const RhwTexVertex v[4] = {{x0, 0, 0, 1, color, 0, 0}, {x1, 0, 0, 1, color, 1, 0},
                                   {x0, 8, 0, 1, color, 0, 1}, {x1, 8, 0, 1, color, 1, 1}};
        m_device->SetVertexFormat(FVF_POSITION_RHW | FVF_DIFFUSE | FVF_TEX1);
        ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]));
    };
    m_device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    m_device->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    m_device->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));

    // As text draws: colour = texel x vertex, alpha = factor alpha x texel alpha.
    stage(0, TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse, TextureOp::Modulate, TextureArg::TFactor,
          TextureArg::Texture);
    m_device->SetRenderState(RenderState::TextureFactor, 0x80000000);
    texturedQuad(0, 16, 0xFF80FFFF);  // texel 0 for x 0..7, texel 1 for 8..15
    // A second stage without a texture that scales by the factor: the
    // first stage's result goes on through it.
    stage(0, TextureOp::SelectArg1, TextureArg::Texture, TextureArg::Diffuse, TextureOp::SelectArg1,
          TextureArg::Texture, TextureArg::Diffuse);
    stage(1, TextureOp::Modulate, TextureArg::Current, TextureArg::TFactor, TextureOp::SelectArg1,
          TextureArg::Current, TextureArg::Diffuse);
    m_device->SetRenderState(RenderState::TextureFactor, 0xFF808080);
    texturedQuad(32, 48, 0xFFFFFFFF);
    // The alpha test drops the half-transparent texel.
    stage(1, TextureOp::Disable, TextureArg::Current, TextureArg::Current, TextureOp::Disable, TextureArg::Current,
          TextureArg::Current);
    m_device->SetRenderState(RenderState::AlphaTestEnable, 1);
    m_device->SetRenderState(RenderState::AlphaRef, 0xC0);
    m_device->SetRenderState(RenderState::AlphaFunc, uint32_t(CompareFunc::GreaterEqual));
    m_device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    texturedQuad(16, 32, 0xFFFFFFFF);
    Grab();
    // White texel x (0x80, 0xFF, 0xFF) at alpha 0x80 over black.
    EXPECT_PRED2(Near, At(3, 2), 0x408080u);
    // Green texel x the vertex at alpha 0x80 x 0x88 over black.
    EXPECT_PRED2(Near, At(11, 2), 0x004400u);
    EXPECT_EQ(At(19, 2), 0xFFFFFFu);
    EXPECT_EQ(At(27, 2), 0u);
    EXPECT_PRED2(Near, At(36, 2), 0x808080u);
    // Green scaled by 0x80 at alpha 0x88 over black.
    EXPECT_PRED2(Near, At(44, 2), 0x004400u);
}

class GlSprites : public GlPixels {
protected:
    void SetUp() override {
        GlPixels::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A 4 x 2 texture: left half red, right half blue, opaque. Sprites
        // filter linearly; the outer edges are clamped, so only the middle
        // seam mixes the two colours.
        m_texture = m_device->CreateTexture(4, 2, PixelFormat::A8R8G8B8, Pool::Managed);
        ASSERT_TRUE(m_texture);
        LockedRect r;
        ASSERT_TRUE(m_texture->Lock(r));
        for (int y = 0; y < 2; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch);
            for (int x = 0; x < 4; ++x) row[x] = x < 2 ? 0xFFFF0000 : 0xFF0000FF;
        }
        ASSERT_TRUE(m_texture->Unlock());
        m_sprite = Sprite::Create(*m_device);
        ASSERT_TRUE(m_sprite);
    }
    void TearDown() override {
        m_sprite.reset();
        m_texture.reset();
    }
    std::unique_ptr<Texture> m_texture;
    std::unique_ptr<Sprite> m_sprite;
};

TEST_F(GlSprites, ScaledSpriteModulatesByColour) {
    const Vec2 scale{4, 4}, at{8, 4};
    ASSERT_TRUE(m_sprite->Draw(m_texture.get(), nullptr, &scale, nullptr, 0, &at, 0xFF80FF80));
    Grab();
    // 16 x 8 pixels from (8, 4); red half, then blue half, times the colour.
    EXPECT_EQ(At(8, 4), 0x800000u);
    EXPECT_EQ(At(12, 5), 0x800000u);
    EXPECT_EQ(At(19, 10), 0x000080u);
    EXPECT_EQ(At(23, 11), 0x000080u);
    EXPECT_EQ(At(7, 5), 0u);
    EXPECT_EQ(At(24, 5), 0u);
    EXPECT_EQ(At(9, 12), 0u);
}

TEST_F(GlSprites, MirroredSpriteIsDrawnFromItsRightEdge) {
    // Width 16 at x = 10 mirrored: drawn from 26 with x scale -4, covering
    // 10..25 with the blue half on the left.
    const Vec2 scale{-4, 4}, at{26, 0};
    ASSERT_TRUE(m_sprite->Draw(m_texture.get(), nullptr, &scale, nullptr, 0, &at, 0xFFFFFFFF));
    Grab();
    EXPECT_EQ(At(9, 2), 0u);
    EXPECT_EQ(At(10, 2), 0x0000FFu);
    EXPECT_EQ(At(13, 2), 0x0000FFu);
    EXPECT_EQ(At(22, 2), 0xFF0000u);
    EXPECT_EQ(At(25, 2), 0xFF0000u);
    EXPECT_EQ(At(26, 2), 0u);
}

TEST_F(GlSprites, SourceRectangleAndRotation) {
    // Only the blue half, turned a quarter about its top-left corner: the
    // 2 x 2 texels scaled by 4 hang to the left of x = 30 after the turn.
    const Rect blue{2, 0, 4, 2};
    const Vec2 scale{4, 4}, at{30, 10};
    ASSERT_TRUE(m_sprite->Draw(m_texture.get(), &blue, &scale, nullptr, float(M_PI / 2), &at, 0xFFFFFFFF));
    Grab();
    EXPECT_EQ(At(27, 13), 0x0000FFu);
    EXPECT_EQ(At(32, 13), 0u);
    EXPECT_EQ(At(27, 9), 0u);
}

TEST_F(GlSprites, SpriteDrawLeavesTheDeviceStatesAsTheyWere) {
    m_device->SetRenderState(RenderState::ZEnable, 1);
    m_device->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::One));
    const DeviceStates before = m_device->States();
    ASSERT_TRUE(m_sprite->Draw(m_texture.get(), nullptr, nullptr, nullptr, 0, nullptr, 0xFFFFFFFF));
    EXPECT_EQ(std::memcmp(before.render, m_device->States().render, sizeof before.render), 0);
    EXPECT_EQ(m_device->GetTexture(0), nullptr);
}

TEST_F(GlPixels, PointSpritesAreSizedByDistance) {
    // size in pixels = viewport height * point size / eye distance.
    m_device->SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -4}, {0, 0, 0}, {0, 1, 0}));
    m_device->SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(1.0f, float(PIXELS_W) / PIXELS_H, 1, 100));
    NoLightingNoCull();
    m_device->SetRenderState(RenderState::PointSpriteEnable, 1);
    m_device->SetRenderState(RenderState::PointScaleEnable, 1);
    m_device->SetRenderState(RenderState::PointScaleA, FloatBits(0));
    m_device->SetRenderState(RenderState::PointScaleB, FloatBits(0));
    m_device->SetRenderState(RenderState::PointScaleC, FloatBits(1));
    m_device->SetRenderState(RenderState::PointSizeMax, FloatBits(64));
    m_device->SetVertexFormat(FVF_POSITION | FVF_POINT_SIZE | FVF_DIFFUSE);
    const PointVertex p{0, 0, 0, 1.0f, 0xFFFFFFFF};  // 48 * 1 / 4 = 12 pixels
    ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::PointList, 1, &p, sizeof p));
    Grab();
    uint32_t lit = 0;
    for (uint32_t x = 0; x < PIXELS_W; ++x) lit += At(x, PIXELS_H / 2) != 0;
    EXPECT_EQ(lit, 12u);
    // Clamped to the state's maximum.
    m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1, 0);
    m_device->SetRenderState(RenderState::PointSizeMax, FloatBits(6));
    ASSERT_TRUE(m_device->DrawPrimitiveUP(PrimitiveType::PointList, 1, &p, sizeof p));
    Grab();
    lit = 0;
    for (uint32_t x = 0; x < PIXELS_W; ++x) lit += At(x, PIXELS_H / 2) != 0;
    EXPECT_EQ(lit, 6u);
}

}  // namespace
