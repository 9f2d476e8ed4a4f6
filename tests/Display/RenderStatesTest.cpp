/*
 * Checks that each render state block leaves the graphics device in exactly the state a
 * hand-written table asks for. The fixture builds the global display on a null graphics system,
 * and the table pairs each apply function with the values it must set on top of the device
 * defaults. The main test scrambles the device before each apply, so a state that a block fails to
 * set shows up as a mismatch. The other tests look at what creating the display or changing its
 * mode sets, at the point size cap, at the block recorded with a draw and at applying after
 * deletion.
 */
#include "Display/RenderStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Display/Display.h"
#include "Platform/NullGraphics.h"

using namespace plat;
using TSS = TextureStageState;

namespace {

// Works on the global display, which is rebuilt before and released after each test, so states
// changed by one test can't reach the next.
class RenderStatesTest : public ::testing::Test {
protected:
    void SetUp() override { MakeDisplay(640, 480, 64.0f); }
    void TearDown() override { g_Display.Release(); }

    // SetUp calls this, and a test may call it again to replace the display with one whose device
    // has other capabilities. The old display is released before its window is destroyed, because
    // it was given the window's address. The function returns void because ASSERT_TRUE can only be
    // used where a plain return is allowed.
    void MakeDisplay(uint16_t w, uint16_t h, float maxPointSize) {
        g_Display.Release();
        m_window.Destroy();
        m_window.Create("test", 0, 0);
        NullGraphicsSettings settings = NullGraphicsSettings::Defaults();
        // The capability has to be in the settings before the graphics system is constructed from
        // them; the display is then created on that system.
        settings.caps.maxPointSize = maxPointSize;
        g_Display.SetWindow(&m_window);
        g_Display.UseGraphicsSystem(std::make_unique<NullGraphicsSystem>(settings));
        ASSERT_TRUE(g_Display.Create());
        DisplayModeRecord mode;
        mode.m_u16Width = w;
        mode.m_u16Height = h;
        mode.m_u8BitsPerPixel = 32;
        ASSERT_TRUE(g_Display.SetDisplayMode(mode));
    }
    GraphicsDevice& Device() { return *g_Display.GetD3DDevice(); }

    // The display is given only the address of this window. As a member it is still alive when
    // TearDown releases the display, since the fixture's members are destroyed after TearDown.
    ScriptedWindow m_window;
};

// What each block must leave on the device: the device defaults with these
// final values on top (written out here, not taken from the code).
struct Expected {
    // Goes into the failure trace, so that a mismatch inside the loop over all rows can be traced
    // to its block.
    const char* name;
    std::function<bool()> apply;
    // A state missing here must end at its device default, so a row needs only the values that
    // differ. Values are in raw 32-bit form, floats as their bit pattern.
    std::vector<std::pair<RenderState, uint32_t>> render;
    // Each entry holds the stage index, the state and the raw value, with the same rule for
    // entries left out.
    std::vector<std::tuple<uint32_t, TSS, uint32_t>> stage;
    VertexFormat format;  // 0: the device's initial (none)
};

constexpr uint32_t T = 1, F = 0;
// Casts an enumerator to the raw value a state holds. The auto parameter lets one helper serve
// Blend, TextureOp, MaterialSource and the other enums in the table.
uint32_t U(auto e) { return uint32_t(e); }

// Used by both the Object3D and the EffectMesh rows, which must leave identical states, so an edit
// here changes what is expected of both. Shield spells out its own list because it differs in one
// value, ZWriteEnable being off. AlphaRef 8 with GreaterEqual lets a pixel of alpha 8 through and
// drops one of alpha 7.
std::vector<std::pair<RenderState, uint32_t>> Object3DRender() {
    return {{RenderState::ZEnable, T},
            {RenderState::Lighting, T},
            {RenderState::SpecularEnable, T},
            {RenderState::SpecularMaterialSource, U(MaterialSource::Material)},
            {RenderState::ZWriteEnable, T},
            {RenderState::AlphaBlendEnable, T},
            {RenderState::SrcBlend, U(Blend::SrcAlpha)},
            {RenderState::DestBlend, U(Blend::InvSrcAlpha)},
            {RenderState::AlphaTestEnable, T},
            {RenderState::AlphaRef, 8},
            {RenderState::AlphaFunc, U(CompareFunc::GreaterEqual)},
            {RenderState::Ambient, 0x00C7C7C7}};
}
// The alpha arguments stand in the opposite order to the colour ones. Modulate yields the same
// product either way, but the test compares the stored values, so the order must match the
// block's.
std::vector<std::tuple<uint32_t, TSS, uint32_t>> Object3DStage() {
    return {{0, TSS::MinFilter, U(TextureFilter::Linear)}, {0, TSS::MagFilter, U(TextureFilter::Linear)},
            {0, TSS::ColorArg1, U(TextureArg::Texture)},  {0, TSS::ColorArg2, U(TextureArg::Diffuse)},
            {0, TSS::ColorOp, U(TextureOp::Modulate)},    {0, TSS::AlphaOp, U(TextureOp::Modulate)},
            {0, TSS::AlphaArg1, U(TextureArg::Diffuse)},  {0, TSS::AlphaArg2, U(TextureArg::Texture)}};
}

// Builds one row per block. The Default row has empty lists, so that block must bring back the
// plain defaults. A format of 0 still demands something of the block, since Scramble has set
// another format before it is applied. PointSizeMax in the Particle row is 64 both because SetUp
// asks for a device limit of 64 and because the block caps the size there, so a smaller limit in
// SetUp would break this row.
std::vector<Expected> Blocks() {
    const VertexFormat xyzDiffuseTex1 = FVF_POSITION | FVF_DIFFUSE | FVF_TEX1;
    return {
        {"Default", ApplyStateBlockDefault, {}, {}, 0},
        {"Font",
         ApplyStateBlockFont,
         {{RenderState::ZEnable, F},
          {RenderState::AlphaBlendEnable, T},
          {RenderState::SrcBlend, U(Blend::SrcAlpha)},
          {RenderState::DestBlend, U(Blend::InvSrcAlpha)},
          {RenderState::AlphaTestEnable, T},
          {RenderState::AlphaRef, 0},
          {RenderState::AlphaFunc, U(CompareFunc::GreaterEqual)},
          {RenderState::FillMode, U(FillMode::Solid)},
          {RenderState::CullMode, U(CullMode::CounterClockwise)},
          {RenderState::StencilEnable, F},
          {RenderState::Clipping, T},
          {RenderState::EdgeAntialias, F},
          {RenderState::ClipPlaneEnable, F},
          {RenderState::VertexBlend, 0},
          {RenderState::IndexedVertexBlendEnable, F},
          {RenderState::FogEnable, F}},
         {{0, TSS::ColorOp, U(TextureOp::Modulate)},
          {0, TSS::ColorArg1, U(TextureArg::Texture)},
          {0, TSS::ColorArg2, U(TextureArg::Diffuse)},
          {0, TSS::AlphaOp, U(TextureOp::Modulate)},
          {0, TSS::AlphaArg1, U(TextureArg::TFactor)},
          {0, TSS::AlphaArg2, U(TextureArg::Texture)},
          {0, TSS::MinFilter, U(TextureFilter::Point)},
          {0, TSS::MagFilter, U(TextureFilter::Point)},
          {0, TSS::MipFilter, U(TextureFilter::None)},
          {0, TSS::TexCoordIndex, 0},
          {0, TSS::TextureTransformFlags, 0}},
         0},
        {"Object3D", ApplyStateBlockObject3D, Object3DRender(), Object3DStage(), 0},
        {"Object2D",
         ApplyStateBlockObject2D,
         {{RenderState::Lighting, F}, {RenderState::ZWriteEnable, F}, {RenderState::AlphaBlendEnable, T}},
         {},
         0},
        {"Particle",
         ApplyStateBlockParticle,
         {{RenderState::Lighting, F},
          {RenderState::ZWriteEnable, F},
          {RenderState::AlphaBlendEnable, T},
          {RenderState::ZEnable, T},
          {RenderState::PointSpriteEnable, T},
          {RenderState::PointScaleEnable, T},
          {RenderState::PointSizeMin, FloatBits(0.0f)},
          {RenderState::PointSizeMax, FloatBits(64.0f)},
          {RenderState::PointScaleA, FloatBits(0.0f)},
          {RenderState::PointScaleB, FloatBits(0.0f)},
          {RenderState::PointScaleC, FloatBits(1.0f)},
          {RenderState::SrcBlend, U(Blend::SrcAlpha)},
          {RenderState::DestBlend, U(Blend::DestAlpha)}},
         {{0, TSS::ColorOp, U(TextureOp::Modulate)},
          {0, TSS::ColorArg1, U(TextureArg::Texture)},
          {0, TSS::ColorArg2, U(TextureArg::Diffuse)},
          {0, TSS::AlphaOp, U(TextureOp::Modulate)},
          {0, TSS::AlphaArg1, U(TextureArg::Texture)},
          {0, TSS::AlphaArg2, U(TextureArg::Diffuse)}},
         FVF_POSITION | FVF_POINT_SIZE | FVF_DIFFUSE},
        {"SkyBox",
         ApplyStateBlockSkyBox,
         {{RenderState::Lighting, F}, {RenderState::ZEnable, F}, {RenderState::ZWriteEnable, F}},
         {{0, TSS::MinFilter, U(TextureFilter::Linear)}, {0, TSS::MagFilter, U(TextureFilter::Linear)}},
         xyzDiffuseTex1},
        {"EffectSprite",
         ApplyStateBlockEffectSprite,
         {{RenderState::ZWriteEnable, F},
          {RenderState::ZEnable, T},
          {RenderState::AlphaBlendEnable, T},
          {RenderState::SrcBlend, U(Blend::SrcAlpha)},
          {RenderState::DestBlend, U(Blend::InvSrcAlpha)},
          {RenderState::Lighting, F},
          {RenderState::CullMode, U(CullMode::None)}},
         {{0, TSS::AlphaArg1, U(TextureArg::Texture)},
          {0, TSS::AlphaArg2, U(TextureArg::Diffuse)},
          {0, TSS::AlphaOp, U(TextureOp::Modulate)},
          {0, TSS::ColorArg1, U(TextureArg::Texture)},
          {0, TSS::ColorArg2, U(TextureArg::Diffuse)},
          {0, TSS::ColorOp, U(TextureOp::Modulate)},
          {0, TSS::MinFilter, U(TextureFilter::Linear)},
          {0, TSS::MagFilter, U(TextureFilter::Linear)},
          {1, TSS::ColorOp, U(TextureOp::Disable)},
          {1, TSS::AlphaOp, U(TextureOp::Disable)}},
         xyzDiffuseTex1},
        {"EffectMesh", ApplyStateBlockEffectMesh, Object3DRender(), Object3DStage(), 0},
        {"Shield",
         ApplyStateBlockShield,
         {{RenderState::ZEnable, T},
          {RenderState::Lighting, T},
          {RenderState::SpecularEnable, T},
          {RenderState::SpecularMaterialSource, U(MaterialSource::Material)},
          {RenderState::ZWriteEnable, F},
          {RenderState::AlphaBlendEnable, T},
          {RenderState::SrcBlend, U(Blend::SrcAlpha)},
          {RenderState::DestBlend, U(Blend::InvSrcAlpha)},
          {RenderState::AlphaTestEnable, T},
          {RenderState::AlphaRef, 8},
          {RenderState::AlphaFunc, U(CompareFunc::GreaterEqual)},
          {RenderState::Ambient, 0x00C7C7C7}},
         {{0, TSS::AlphaOp, U(TextureOp::SelectArg1)},
          {0, TSS::AlphaArg1, U(TextureArg::Diffuse)},
          {1, TSS::ColorOp, U(TextureOp::SelectArg2)},
          {1, TSS::ColorArg1, U(TextureArg::Current)},
          {1, TSS::ColorArg2, U(TextureArg::Texture)},
          {1, TSS::AlphaOp, U(TextureOp::SelectArg2)},
          {1, TSS::AlphaArg1, U(TextureArg::Current)},
          {1, TSS::AlphaArg2, U(TextureArg::Texture)},
          {2, TSS::ColorOp, U(TextureOp::Modulate)},
          {2, TSS::ColorArg1, U(TextureArg::Current)},
          {2, TSS::ColorArg2, U(TextureArg::TFactor)},
          {2, TSS::AlphaOp, U(TextureOp::Modulate)},
          {2, TSS::AlphaArg1, U(TextureArg::Current)},
          {2, TSS::AlphaArg2, U(TextureArg::TFactor)},
          {3, TSS::AlphaOp, U(TextureOp::Disable)},
          {3, TSS::ColorOp, U(TextureOp::Disable)}},
         0},
        {"SunFlare",
         ApplyStateBlockSunFlare,
         {{RenderState::ZWriteEnable, F},
          {RenderState::ZEnable, F},
          {RenderState::AlphaBlendEnable, T},
          {RenderState::SrcBlend, U(Blend::SrcAlpha)},
          {RenderState::DestBlend, U(Blend::One)},
          {RenderState::Lighting, F},
          {RenderState::CullMode, U(CullMode::None)}},
         {{0, TSS::MinFilter, U(TextureFilter::Linear)},
          {0, TSS::MagFilter, U(TextureFilter::Linear)},
          {0, TSS::AlphaArg1, U(TextureArg::Texture)},
          {0, TSS::AlphaArg2, U(TextureArg::Diffuse)},
          {0, TSS::AlphaOp, U(TextureOp::Modulate)},
          {0, TSS::ColorArg1, U(TextureArg::Diffuse)},
          {0, TSS::ColorArg2, U(TextureArg::Texture)},
          {0, TSS::ColorOp, U(TextureOp::Modulate)},
          {1, TSS::ColorOp, U(TextureOp::Disable)},
          {1, TSS::AlphaOp, U(TextureOp::Disable)}},
         xyzDiffuseTex1},
    };
}

// Upsets every state a pass might change by hand.
void Scramble(GraphicsDevice& d) {
    // Each state gets its own value, for instance 0xDEAD0007 for state 7, unlike anything in the
    // table, so a state the block skips can't match by luck.
    for (uint32_t i = 0; i < RENDER_STATE_COUNT; ++i) d.SetRenderState(RenderState(i), 0xDEAD0000u + i);
    // Covers all stages and not just the first, because several blocks also set stage 1 and Shield
    // goes up to stage 3.
    for (uint32_t s = 0; s < TEXTURE_STAGE_COUNT; ++s)
        for (uint32_t i = 0; i < TEXTURE_STAGE_STATE_COUNT; ++i) d.SetTextureStageState(s, TSS(i), 0xBEEF0000u + i);
    // No row expects this format, so a block that leaves the format alone fails. Light 0 goes off
    // because the test wants it on after each block.
    d.SetVertexFormat(FVF_POSITION_RHW);
    d.LightEnable(0, false);
}

// Compares the whole device state and not just the listed values, so it catches both a state left
// scrambled and one that a block changes without the table saying so. Scrambling before each row
// also makes the result independent of the block applied before it.
TEST_F(RenderStatesTest, EachBlockRestoresEveryStateItHolds) {
    DeviceStates base = DeviceStates::Defaults();
    for (const Expected& e : Blocks()) {
        SCOPED_TRACE(e.name);
        // A fresh copy for each row, so the values of one block don't carry over into what is
        // expected of the next.
        DeviceStates want = base;
        for (auto [state, value] : e.render) want.render[uint32_t(state)] = value;
        for (auto [stage, state, value] : e.stage) want.stage[stage][uint32_t(state)] = value;
        Scramble(Device());
        ASSERT_TRUE(e.apply());
        const DeviceStates& got = Device().States();
        for (uint32_t i = 0; i < RENDER_STATE_COUNT; ++i)
            EXPECT_EQ(got.render[i], want.render[i]) << "render state " << i;
        for (uint32_t s = 0; s < TEXTURE_STAGE_COUNT; ++s)
            for (uint32_t i = 0; i < TEXTURE_STAGE_STATE_COUNT; ++i)
                EXPECT_EQ(got.stage[s][i], want.stage[s][i]) << "stage " << s << " state " << i;
        // The format and the light lie outside the two state arrays, so they need checks of their
        // own. The light has no column in the table because the answer is the same for all rows.
        EXPECT_EQ(got.vertexFormat, e.format);
        EXPECT_TRUE(got.light0Enabled);
    }
}

// Both blocks want ZEnable on and DestBlend at InvSrcAlpha. A block that set only what differs
// from the previous block would therefore leave the two values changed by hand in between.
TEST_F(RenderStatesTest, StateChangedByHandIsPutBackByTheNextBlock) {
    ApplyStateBlockObject3D();
    Device().SetRenderState(RenderState::ZEnable, 0);
    Device().SetRenderState(RenderState::DestBlend, uint32_t(Blend::One));
    ApplyStateBlockEffectSprite();
    EXPECT_EQ(Device().GetRenderState(RenderState::ZEnable), 1u);
    EXPECT_EQ(Device().GetRenderState(RenderState::DestBlend), uint32_t(Blend::InvSrcAlpha));
}

// Applies no block: it reads the device just as SetUp left it after creating the display and
// setting the mode.
TEST_F(RenderStatesTest, CreationLeavesTheDefaultStateAndLight) {
    const DeviceStates& s = Device().States();
    const DeviceStates d = DeviceStates::Defaults();
    // The sizeof covers the whole table only while the member is a real array; if it became a
    // pointer, just the first few bytes would be compared.
    EXPECT_EQ(std::memcmp(s.render, d.render, sizeof d.render), 0);
    EXPECT_EQ(std::memcmp(s.stage, d.stage, sizeof d.stage), 0);
    EXPECT_TRUE(s.light0Enabled);
    const Light& l = s.light0;
    EXPECT_EQ(l.type, LightType::Directional);
    // Length of the unnormalised direction (0.5, -1.5, 1), the square root of 3.5 or about 1.871.
    // The stored direction must be the unit vector, about (0.267, -0.802, 0.535).
    const float n = std::sqrt(0.25f + 2.25f + 1.0f);
    EXPECT_NEAR(l.direction.x, 0.5f / n, 1e-6f);
    EXPECT_NEAR(l.direction.y, -1.5f / n, 1e-6f);
    EXPECT_NEAR(l.direction.z, 1.0f / n, 1e-6f);
    EXPECT_EQ(l.diffuse.r, 1.0f);
    EXPECT_EQ(l.diffuse.a, 0.0f);
    EXPECT_EQ(l.specular.g, 1.0f);
    EXPECT_EQ(l.ambient.r, 0.0f);
    EXPECT_EQ(l.range, 1000.0f);
    // The view looks from (0, 0, -3) at the origin: the origin lands 3 units ahead.
    const Vec3 p = Vec3TransformCoord({0, 0, 0}, Device().Transform(TransformType::View));
    EXPECT_NEAR(p.z, 3.0f, 1e-6f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
}

TEST_F(RenderStatesTest, ProjectionFollowsTheModeAspect) {
    struct Case {
        uint16_t w, h;
        float volumeW, volumeH;
    };
    // The shorter side of the mode gets a volume of 1 and the longer one the aspect ratio. So
    // 1024x768 gives scales of 2 / 1.333 = 1.5 across and 2 down, 600x800 swaps them, and a square
    // mode gives 2 for both.
    const Case cases[] = {{1024, 768, 1024.0f / 768.0f, 1.0f}, {600, 800, 1.0f, 800.0f / 600.0f}, {512, 512, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        DisplayModeRecord mode;
        mode.m_u16Width = c.w;
        mode.m_u16Height = c.h;
        mode.m_u8BitsPerPixel = 32;
        ASSERT_TRUE(g_Display.SetDisplayMode(mode));  // a reset: everything set again
        // At the near distance 1 the view volume is volumeW x volumeH.
        EXPECT_NEAR(g_ProjectionMat.m[0][0], 2.0f / c.volumeW, 1e-5f);
        EXPECT_NEAR(g_ProjectionMat.m[1][1], 2.0f / c.volumeH, 1e-5f);
        // With row vectors this entry copies the view-space z into w, and dividing by w then makes
        // distant things smaller.
        EXPECT_FLOAT_EQ(g_ProjectionMat.m[2][3], 1.0f);
        // Near maps to depth 0, far to 1.
        EXPECT_NEAR(Vec3TransformCoord({0, 0, 1}, g_ProjectionMat).z, 0.0f, 1e-6f);
        // With near at 1 and far at 1000 the depth is q * (z - 1) / z, where q = 1000 / 999. That
        // is 0 at z = 1 and q * 0.999 = 1 at z = 1000.
        EXPECT_NEAR(Vec3TransformCoord({0, 0, 1000}, g_ProjectionMat).z, 1.0f, 1e-5f);
        // Compares bytes, so the device must hold the very matrix kept in the global and not one
        // computed separately with other rounding.
        EXPECT_EQ(std::memcmp(&Device().Transform(TransformType::Projection), &g_ProjectionMat, sizeof(Matrix)), 0);
    }
}

TEST_F(RenderStatesTest, ParticlePointSizeCappedAt64) {
    // The block takes the smaller of the device limit and 64: a limit of 256 gives 64, a limit of
    // 32 stays 32. Naming std::pair in the first element fixes the list's type for the second.
    for (auto [caps, want] : {std::pair{256.0f, 64.0f}, {32.0f, 32.0f}}) {
        // The limit belongs to the device, so each case needs a new display.
        MakeDisplay(640, 480, caps);
        ApplyStateBlockParticle();
        // The device keeps this float as its bit pattern, which has to be turned back before
        // comparing.
        EXPECT_EQ(BitsFloat(Device().GetRenderState(RenderState::PointSizeMax)), want) << caps;
    }
}

TEST_F(RenderStatesTest, DrawRecordNamesTheAppliedBlock) {
    auto& device = static_cast<NullGraphicsDevice&>(Device());
    device.StartRecording();
    ApplyStateBlockSkyBox();
    // Four corners for a strip of two triangles. Six floats make the 24-byte stride passed below,
    // which fits the SkyBox format: 12 bytes of position, 4 of colour and 8 of texture
    // coordinates.
    const float quad[4][6] = {};
    ASSERT_TRUE(device.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, 24));
    const auto draws = device.CallsOf(NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].stateBlock, g_u32StateBlockSkyBox_Vertex);
    // The record carries the states as they were at the draw, and the SkyBox block switches depth
    // testing off.
    EXPECT_EQ(draws[0].states.render[uint32_t(RenderState::ZEnable)], 0u);
}

TEST_F(RenderStatesTest, DeletedBlocksApplyNothing) {
    ASSERT_TRUE(DeleteStateBlocks());
    EXPECT_EQ(static_cast<NullGraphicsDevice&>(Device()).DefaultPoolObjects(), 1u);  // the sprite
    // Object3D would turn this on, so finding it still 0 afterwards proves that the apply call did
    // nothing, although it reported success.
    Device().SetRenderState(RenderState::ZEnable, 0);
    EXPECT_TRUE(ApplyStateBlockObject3D());
    EXPECT_EQ(Device().GetRenderState(RenderState::ZEnable), 0u);
    EXPECT_TRUE(DeleteStateBlocks());  // nothing left to delete
}

}  // namespace
