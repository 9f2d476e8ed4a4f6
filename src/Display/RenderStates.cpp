/*
 * Keeps one table of named device states, sets each row's states on the device and captures them
 * as a pixel and a vertex block, so that a drawing pass can switch everything at once. Each row
 * points at the two global handles it fills, and the same table drives creation, deletion and the
 * names in the log. CreateStateBlocks sets the camera and light, captures Default, then builds
 * every other block on top of it. A handle of 0 means there is no block. Delete the blocks before
 * creating them again, because creation overwrites the handles without freeing what they held.
 */
#include "Display/RenderStates.h"

#include <algorithm>
#include <initializer_list>

#include "Core/Log.h"
#include "Display/Display.h"

using plat::Blend;
using plat::CompareFunc;
using plat::RenderState;
using plat::TextureArg;
using plat::TextureFilter;
using plat::TextureOp;
using TSS = plat::TextureStageState;

// Identity until SetDefaultViewAndProjection runs. That function stores the new matrix here before
// handing it to the device, so this copy changes even when the device call fails.
plat::Matrix g_ProjectionMat = plat::MatrixIdentity();

// CreateBlock fills these handles through the pointers in the table, and DeleteStateBlocks puts
// them back to 0. BlockDefs builds a fresh table on each call, so the handles have to live outside
// it.
uint32_t g_u32StateBlockDefault_Pixel = 0;
uint32_t g_u32StateBlockDefault_Vertex = 0;
uint32_t g_u32StateBlockFont_Pixel = 0;
uint32_t g_u32StateBlockFont_Vertex = 0;
uint32_t g_u32StateBlockObject3D_Pixel = 0;
uint32_t g_u32StateBlockObject3D_Vertex = 0;
uint32_t g_u32StateBlockObject2D_Pixel = 0;
uint32_t g_u32StateBlockObject2D_Vertex = 0;
uint32_t g_u32StateBlockParticle_Pixel = 0;
uint32_t g_u32StateBlockParticle_Vertex = 0;
uint32_t g_u32StateBlockSkyBox_Pixel = 0;
uint32_t g_u32StateBlockSkyBox_Vertex = 0;
uint32_t g_u32StateBlockEffectLaser_Pixel = 0;
uint32_t g_u32StateBlockEffectLaser_Vertex = 0;
uint32_t g_u32StateBlockEffectSprite_Pixel = 0;
uint32_t g_u32StateBlockEffectSprite_Vertex = 0;
uint32_t g_u32StateBlockEffectMesh_Pixel = 0;
uint32_t g_u32StateBlockEffectMesh_Vertex = 0;
uint32_t g_u32StateBlockShield_Pixel = 0;
uint32_t g_u32StateBlockShield_Vertex = 0;
uint32_t g_u32StateBlockSunFlare_Pixel = 0;
uint32_t g_u32StateBlockSunFlare_Vertex = 0;

namespace {

// Red, green and blue are each 0xC7, which is 199 of 255 or about 78 percent of full ambient
// light.
constexpr uint32_t AMBIENT_GREY = 0x00C7C7C7;

// One state a block sets, in the order it is set.
struct StateStep {
    // Decides which of the other fields count: Render uses state and value, Stage uses stage as
    // well, and Format uses value alone.
    enum Kind { Render, Stage, Format } kind;
    uint32_t stage;
    // A RenderState or a TextureStageState stored as a plain number. CreateBlock casts it back by
    // kind, so the two must agree; the helpers below see to that.
    uint32_t state;
    // Each value travels as 32 raw bits. Float settings go through FloatBits, because a plain cast
    // would turn 64.0 into the integer 64 and not into the bit pattern of the float.
    uint32_t value;
};

constexpr StateStep RS(RenderState s, uint32_t v) { return {StateStep::Render, 0, uint32_t(s), v}; }
template <typename E>
constexpr StateStep RS(RenderState s, E v) {
    // The cast makes an exact match for the overload above, which wins over a template, so this
    // does not call itself. Plain literals such as 1 are int and arrive here too, just like the
    // enum values.
    return RS(s, uint32_t(v));
}
template <typename E>
constexpr StateStep TS(uint32_t stage, TSS s, E v) {
    // The stage comes first so that the table rows read in stage order; the casts let enum values
    // and plain numbers share this one helper.
    return {StateStep::Stage, stage, uint32_t(s), uint32_t(v)};
}
// The format sits in value, and stage and state stay 0 because CreateBlock does not read them for
// this kind.
constexpr StateStep FVF(plat::VertexFormat f) { return {StateStep::Format, 0, 0, f}; }

// Object3D and EffectMesh share their lists.
const std::initializer_list<StateStep> OBJECT3D_STEPS = {
    RS(RenderState::ZEnable, 1),
    RS(RenderState::Lighting, 1),
    RS(RenderState::SpecularEnable, 1),
    RS(RenderState::SpecularMaterialSource, plat::MaterialSource::Material),
    RS(RenderState::ZWriteEnable, 1),
    RS(RenderState::AlphaBlendEnable, 1),
    RS(RenderState::SrcBlend, Blend::SrcAlpha),
    RS(RenderState::DestBlend, Blend::InvSrcAlpha),
    RS(RenderState::AlphaTestEnable, 1),
    RS(RenderState::AlphaRef, 0x08),
    RS(RenderState::AlphaFunc, CompareFunc::GreaterEqual),
    RS(RenderState::Ambient, AMBIENT_GREY),
    TS(0, TSS::MinFilter, TextureFilter::Linear),
    TS(0, TSS::MagFilter, TextureFilter::Linear),
    TS(0, TSS::ColorArg1, TextureArg::Texture),
    TS(0, TSS::ColorArg2, TextureArg::Diffuse),
    TS(0, TSS::ColorOp, TextureOp::Modulate),
    TS(0, TSS::AlphaOp, TextureOp::Modulate),
    TS(0, TSS::AlphaArg1, TextureArg::Diffuse),
    TS(0, TSS::AlphaArg2, TextureArg::Texture),
};

// One row of the table. The name is used for log messages only, and the two pointers refer to
// globals, so they stay valid after the table itself is gone.
struct BlockDef {
    const char* name;
    uint32_t* pixel;
    uint32_t* vertex;
    std::vector<StateStep> steps;  // filled once the device's point size limit is known
};

// Builds the whole table by value. The point size limit affects one step only, the largest
// particle size: a limit of 256 gives 64 and a limit of 32 gives 32. A caller that wants just
// names and handles may pass any number.
std::vector<BlockDef> BlockDefs(float maxPointSize) {
    // Default must stay the first row, because CreateStateBlocks takes row 0 as the base for the
    // others. Its empty list means it captures the device as it stands. A state that a row does
    // not list keeps its Default value. Within a row the last step for a state wins: Shield sets
    // ZWriteEnable to 1 and then 0, so it ends at 0, and SunFlare ends with ZEnable 0 and
    // DestBlend One.
    return {
        {"Default", &g_u32StateBlockDefault_Pixel, &g_u32StateBlockDefault_Vertex, {}},
        {"Font",
         &g_u32StateBlockFont_Pixel,
         &g_u32StateBlockFont_Vertex,
         {
             RS(RenderState::ZEnable, 0),
             RS(RenderState::AlphaBlendEnable, 1),
             RS(RenderState::SrcBlend, Blend::SrcAlpha),
             RS(RenderState::DestBlend, Blend::InvSrcAlpha),
             RS(RenderState::AlphaTestEnable, 1),
             RS(RenderState::AlphaRef, 0x00),
             RS(RenderState::AlphaFunc, CompareFunc::GreaterEqual),
             RS(RenderState::FillMode, plat::FillMode::Solid),
             RS(RenderState::CullMode, plat::CullMode::CounterClockwise),
             RS(RenderState::StencilEnable, 0),
             RS(RenderState::Clipping, 1),
             RS(RenderState::EdgeAntialias, 0),
             RS(RenderState::ClipPlaneEnable, 0),
             RS(RenderState::VertexBlend, 0),
             RS(RenderState::IndexedVertexBlendEnable, 0),
             RS(RenderState::FogEnable, 0),
             TS(0, TSS::ColorOp, TextureOp::Modulate),
             TS(0, TSS::ColorArg1, TextureArg::Texture),
             TS(0, TSS::ColorArg2, TextureArg::Diffuse),
             TS(0, TSS::AlphaOp, TextureOp::Modulate),
             TS(0, TSS::AlphaArg1, TextureArg::TFactor),
             TS(0, TSS::AlphaArg2, TextureArg::Texture),
             TS(0, TSS::MinFilter, TextureFilter::Point),
             TS(0, TSS::MagFilter, TextureFilter::Point),
             TS(0, TSS::MipFilter, TextureFilter::None),
             TS(0, TSS::TexCoordIndex, 0),
             TS(0, TSS::TextureTransformFlags, 0),
         }},
        {"Object3D", &g_u32StateBlockObject3D_Pixel, &g_u32StateBlockObject3D_Vertex, OBJECT3D_STEPS},
        {"Object2D",
         &g_u32StateBlockObject2D_Pixel,
         &g_u32StateBlockObject2D_Vertex,
         {
             RS(RenderState::Lighting, 0),
             RS(RenderState::ZWriteEnable, 0),
             RS(RenderState::AlphaBlendEnable, 1),
         }},
        {"Particle",
         &g_u32StateBlockParticle_Pixel,
         &g_u32StateBlockParticle_Vertex,
         {
             RS(RenderState::Lighting, 0),
             RS(RenderState::ZWriteEnable, 0),
             RS(RenderState::AlphaBlendEnable, 1),
             RS(RenderState::ZEnable, 1),
             RS(RenderState::PointSpriteEnable, 1),
             RS(RenderState::PointScaleEnable, 1),
             RS(RenderState::PointSizeMin, plat::FloatBits(0.0f)),
             RS(RenderState::PointSizeMax, plat::FloatBits(std::min(maxPointSize, 64.0f))),
             RS(RenderState::PointScaleA, plat::FloatBits(0.0f)),
             RS(RenderState::PointScaleB, plat::FloatBits(0.0f)),
             RS(RenderState::PointScaleC, plat::FloatBits(1.0f)),
             RS(RenderState::SrcBlend, Blend::SrcAlpha),
             RS(RenderState::DestBlend, Blend::DestAlpha),
             TS(0, TSS::ColorOp, TextureOp::Modulate),
             TS(0, TSS::ColorArg1, TextureArg::Texture),
             TS(0, TSS::ColorArg2, TextureArg::Diffuse),
             TS(0, TSS::AlphaOp, TextureOp::Modulate),
             TS(0, TSS::AlphaArg1, TextureArg::Texture),
             TS(0, TSS::AlphaArg2, TextureArg::Diffuse),
             FVF(D3DFVF_PARTICLE),
         }},
        {"SkyBox",
         &g_u32StateBlockSkyBox_Pixel,
         &g_u32StateBlockSkyBox_Vertex,
         {
             RS(RenderState::Lighting, 0),
             RS(RenderState::ZEnable, 0),
             RS(RenderState::ZWriteEnable, 0),
             TS(0, TSS::MinFilter, TextureFilter::Linear),
             TS(0, TSS::MagFilter, TextureFilter::Linear),
             FVF(D3DFVF_XYZ_DIFFUSE_TEX1),
         }},
        {"EffectLaser",
         &g_u32StateBlockEffectLaser_Pixel,
         &g_u32StateBlockEffectLaser_Vertex,
         {
             RS(RenderState::Ambient, AMBIENT_GREY),
             RS(RenderState::ZEnable, 1),
             RS(RenderState::ZWriteEnable, 0),
             RS(RenderState::AlphaBlendEnable, 1),
             RS(RenderState::CullMode, plat::CullMode::None),
             RS(RenderState::Lighting, 0),
             RS(RenderState::SrcBlend, Blend::SrcAlpha),
             RS(RenderState::DestBlend, Blend::InvSrcAlpha),
             TS(0, TSS::MinFilter, TextureFilter::Linear),
             TS(0, TSS::MagFilter, TextureFilter::Linear),
             TS(0, TSS::ColorArg1, TextureArg::Diffuse),
             TS(0, TSS::ColorArg2, TextureArg::Texture),
             TS(0, TSS::AlphaArg1, TextureArg::Diffuse),
             TS(0, TSS::AlphaArg2, TextureArg::Texture),
             TS(0, TSS::ColorOp, TextureOp::Modulate),
             TS(0, TSS::AlphaOp, TextureOp::Modulate),
             TS(1, TSS::ColorOp, TextureOp::Disable),
             TS(1, TSS::AlphaOp, TextureOp::Disable),
             FVF(D3DFVF_XYZ_DIFFUSE_TEX1),
         }},
        {"EffectSprite",
         &g_u32StateBlockEffectSprite_Pixel,
         &g_u32StateBlockEffectSprite_Vertex,
         {
             RS(RenderState::ZWriteEnable, 0),
             RS(RenderState::ZEnable, 1),
             RS(RenderState::AlphaBlendEnable, 1),
             RS(RenderState::SrcBlend, Blend::SrcAlpha),
             RS(RenderState::DestBlend, Blend::InvSrcAlpha),
             RS(RenderState::Lighting, 0),
             RS(RenderState::CullMode, plat::CullMode::None),
             TS(0, TSS::AlphaArg1, TextureArg::Texture),
             TS(0, TSS::AlphaArg2, TextureArg::Diffuse),
             TS(0, TSS::AlphaOp, TextureOp::Modulate),
             TS(0, TSS::ColorArg1, TextureArg::Texture),
             TS(0, TSS::ColorArg2, TextureArg::Diffuse),
             TS(0, TSS::ColorOp, TextureOp::Modulate),
             TS(0, TSS::MinFilter, TextureFilter::Linear),
             TS(0, TSS::MagFilter, TextureFilter::Linear),
             TS(1, TSS::ColorOp, TextureOp::Disable),
             TS(1, TSS::AlphaOp, TextureOp::Disable),
             FVF(D3DFVF_XYZ_DIFFUSE_TEX1),
         }},
        {"EffectMesh", &g_u32StateBlockEffectMesh_Pixel, &g_u32StateBlockEffectMesh_Vertex, OBJECT3D_STEPS},
        {"Shield",
         &g_u32StateBlockShield_Pixel,
         &g_u32StateBlockShield_Vertex,
         {
             RS(RenderState::ZEnable, 1),
             RS(RenderState::Lighting, 1),
             RS(RenderState::SpecularEnable, 1),
             RS(RenderState::SpecularMaterialSource, plat::MaterialSource::Material),
             RS(RenderState::ZWriteEnable, 1),
             RS(RenderState::ZWriteEnable, 0),
             RS(RenderState::AlphaBlendEnable, 1),
             RS(RenderState::SrcBlend, Blend::SrcAlpha),
             RS(RenderState::DestBlend, Blend::InvSrcAlpha),
             RS(RenderState::AlphaTestEnable, 1),
             RS(RenderState::AlphaRef, 0x08),
             RS(RenderState::AlphaFunc, CompareFunc::GreaterEqual),
             RS(RenderState::Ambient, AMBIENT_GREY),
             TS(0, TSS::AlphaOp, TextureOp::SelectArg1),
             TS(0, TSS::AlphaArg1, TextureArg::Diffuse),
             TS(1, TSS::ColorOp, TextureOp::SelectArg2),
             TS(1, TSS::ColorArg1, TextureArg::Current),
             TS(1, TSS::ColorArg2, TextureArg::Texture),
             TS(1, TSS::AlphaOp, TextureOp::SelectArg2),
             TS(1, TSS::AlphaArg1, TextureArg::Current),
             TS(1, TSS::AlphaArg2, TextureArg::Texture),
             TS(2, TSS::ColorOp, TextureOp::Modulate),
             TS(2, TSS::ColorArg1, TextureArg::Current),
             TS(2, TSS::ColorArg2, TextureArg::TFactor),
             TS(2, TSS::AlphaOp, TextureOp::Modulate),
             TS(2, TSS::AlphaArg1, TextureArg::Current),
             TS(2, TSS::AlphaArg2, TextureArg::TFactor),
             TS(3, TSS::AlphaOp, TextureOp::Disable),
             TS(3, TSS::ColorOp, TextureOp::Disable),
         }},
        {"SunFlare",
         &g_u32StateBlockSunFlare_Pixel,
         &g_u32StateBlockSunFlare_Vertex,
         {
             RS(RenderState::ZWriteEnable, 0),
             RS(RenderState::ZEnable, 1),
             RS(RenderState::ZEnable, 0),
             RS(RenderState::AlphaBlendEnable, 1),
             RS(RenderState::SrcBlend, Blend::SrcAlpha),
             RS(RenderState::DestBlend, Blend::InvSrcAlpha),
             RS(RenderState::DestBlend, Blend::One),
             RS(RenderState::Lighting, 0),
             RS(RenderState::CullMode, plat::CullMode::None),
             TS(0, TSS::MinFilter, TextureFilter::Linear),
             TS(0, TSS::MagFilter, TextureFilter::Linear),
             TS(0, TSS::AlphaArg1, TextureArg::Texture),
             TS(0, TSS::AlphaArg2, TextureArg::Diffuse),
             TS(0, TSS::AlphaOp, TextureOp::Modulate),
             TS(0, TSS::ColorArg1, TextureArg::Diffuse),
             TS(0, TSS::ColorArg2, TextureArg::Texture),
             TS(0, TSS::ColorOp, TextureOp::Modulate),
             TS(1, TSS::ColorOp, TextureOp::Disable),
             TS(1, TSS::AlphaOp, TextureOp::Disable),
             FVF(D3DFVF_XYZ_DIFFUSE_TEX1),
         }},
    };
}

// Leaves the device in the new block's state, so the caller has to put Default back before
// building the next one. A failure on the vertex half leaves the pixel handle set;
// DeleteStateBlocks tests each handle by itself and still finds it.
bool CreateBlock(plat::GraphicsDevice& device, const BlockDef& def) {
    // All steps run before either capture, since both halves are taken from the device's current
    // state. Keep the list order, because later steps override earlier ones.
    for (const StateStep& step : def.steps) {
        switch (step.kind) {
            case StateStep::Render: device.SetRenderState(RenderState(step.state), step.value); break;
            case StateStep::Stage: device.SetTextureStageState(step.stage, TSS(step.state), step.value); break;
            case StateStep::Format: device.SetVertexFormat(step.value); break;
        }
    }
    *def.pixel = device.CreateStateBlock(plat::StateBlockType::Pixel);
    // 0 is the failure result, and it is also what the handle keeps, so a failed block looks the
    // same as one that was never made.
    if (*def.pixel == 0) {
        LOG_FAILED_CALL((std::string("CreateStateBlock(StateBlockType::Pixel) for ") + def.name).c_str(),
                        plat::LastFailure());
        return false;
    }
    *def.vertex = device.CreateStateBlock(plat::StateBlockType::Vertex);
    if (*def.vertex == 0) {
        LOG_FAILED_CALL((std::string("CreateStateBlock(StateBlockType::Vertex) for ") + def.name).c_str(),
                        plat::LastFailure());
        return false;
    }
    return true;
}

// Shared by all the apply functions below. Pixel and vertex halves hold different parts of the
// state, so applying just one would leave a mix of two blocks on the device.
void ApplyPair(uint32_t pixel, uint32_t vertex) {
    // The device is looked up on every call: it is a new one after the
    // display is released and created again.
    plat::GraphicsDevice* device = g_Display.GetD3DDevice();
    // Without a device there is nothing to set, and the call passes silently: the apply functions
    // still return true.
    if (!device) return;
    device->ApplyStateBlock(pixel);
    device->ApplyStateBlock(vertex);
}

}  // namespace

// CreateStateBlocks runs this before it captures anything. The view is set first, and if that
// fails the projection and g_ProjectionMat stay as they were.
bool SetDefaultViewAndProjection() {
    plat::GraphicsDevice* device = g_Display.GetD3DDevice();
    if (!device) return false;
    // The camera stands 3 units in front of the origin and looks along positive z with y up, so in
    // this left-handed view the origin lies at depth 3.
    const plat::Matrix view = plat::MatrixLookAtLH({0, 0, -3}, {0, 0, 0}, {0, 1, 0});
    if (!device->SetTransform(plat::TransformType::View, view)) {
        LOG_FAILED_CALL("SetTransform(TransformType::View, view)", plat::LastFailure());
        return false;
    }
    // A view volume one unit across the shorter side at the near plane.
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    const float w = mode.m_u16Width, h = mode.m_u16Height;
    // Only the longer side grows, so pixels stay square and the shorter side keeps its unit size.
    // At 1024 by 768 the volume is 1.333 wide and 1 high; at 768 by 1024 it is 1 wide and 1.333
    // high.
    float volumeW = 1.0f, volumeH = 1.0f;
    if (h < w) volumeW = w / h;
    if (h > w) volumeH = h / w;
    const float zn = 1.0f, zf = 1000.0f;
    plat::Matrix proj{};
    // For 1024 by 768 this gives 2 / 1.333 = 1.5 across and 2 / 1 = 2 down, so x and y are scaled
    // to the same number of pixels per unit.
    proj.m[0][0] = 2.0f * zn / volumeW;
    proj.m[1][1] = 2.0f * zn / volumeH;
    // Together with m[3][2] this maps depth zn to 0 and zf to 1. With 1 and 1000 the terms are
    // about 1.001 and -1.001: depth 1 gives 0, and depth 1000 gives 1000 / 1000 = 1 after the
    // divide by w.
    proj.m[2][2] = zf / (zf - zn);
    // Copies the view depth into w, which is what makes distant things smaller when x and y are
    // divided by it.
    proj.m[2][3] = 1.0f;
    proj.m[3][2] = zn * zf / (zn - zf);
    g_ProjectionMat = proj;
    if (!device->SetTransform(plat::TransformType::Projection, g_ProjectionMat)) {
        LOG_FAILED_CALL("SetTransform(TransformType::Projection, g_ProjectionMat)", plat::LastFailure());
        return false;
    }
    return true;
}

// Sets up light 0 as one white directional light. It only has an effect in blocks that turn
// Lighting on, such as Object3D and Shield.
bool SetDefaultLight() {
    plat::GraphicsDevice* device = g_Display.GetD3DDevice();
    if (!device) return false;
    plat::Light light;
    light.type = plat::LightType::Directional;
    light.diffuse = {1, 1, 1, 0};
    light.specular = {1, 1, 1, 0};
    // The vector has length 1.871, so it becomes about (0.267, -0.802, 0.535): the light travels
    // mostly downwards, a little to the right and away from the default camera.
    light.direction = plat::Vec3Normalize({0.5f, -1.5f, 1.0f});
    light.range = 1000.0f;
    if (!device->SetLight(0, light)) {
        LOG_FAILED_CALL("SetLight(0, light)", plat::LastFailure());
        return false;
    }
    // Describing a light does not switch it on, so this second call is needed.
    if (!device->LightEnable(0, true)) {
        LOG_FAILED_CALL("LightEnable(0, true)", plat::LastFailure());
        return false;
    }
    return true;
}

bool CreateStateBlocks() {
    plat::GraphicsDevice* device = g_Display.GetD3DDevice();
    if (!device) return false;
    // The camera and light have to be on the device before Default is captured. A failed view or
    // projection skips the light as well.
    if (!SetDefaultViewAndProjection() || !SetDefaultLight()) return false;
    // The caps are read from the current device each time, since a newly created device may have
    // another point size limit.
    const std::vector<BlockDef> defs = BlockDefs(device->GetCaps().maxPointSize);
    // Default first, then every other block on top of the Default state.
    if (!CreateBlock(*device, defs[0])) return false;
    // Starts at 1 because row 0 is already captured. Blocks made before a failure keep their
    // handles, and DeleteStateBlocks can still free them.
    for (size_t i = 1; i < defs.size(); ++i) {
        if (!CreateBlock(*device, defs[i])) return false;
        // Clears the states the last block left behind. Without it Font's disabled depth test, for
        // example, would leak into each later block that does not set ZEnable itself.
        ApplyStateBlockDefault();
    }
    return true;
}

bool DeleteStateBlocks() {
    plat::GraphicsDevice* device = g_Display.GetD3DDevice();
    // The argument only feeds a particle step, and deletion uses the names and handles alone, so 0
    // will do.
    for (const BlockDef& def : BlockDefs(0)) {
        for (uint32_t* handle : {def.pixel, def.vertex}) {
            // Skips blocks that were never made or are already gone, which also covers a creation
            // that stopped half way.
            if (*handle == 0) continue;
            // With no device the delete call is skipped and counts as a failure, provided there
            // was a handle left to delete.
            const bool deleted = device && device->DeleteStateBlock(*handle);
            if (!deleted) {
                LOG_FAILED_CALL((std::string("DeleteStateBlock for ") + def.name).c_str(), plat::LastFailure());
                *handle = 0;
                // Stops here with this handle already zeroed and the later ones untouched, so
                // another call passes over it and carries on with the rest.
                return false;
            }
            *handle = 0;
        }
    }
    return true;
}

// Also used while the blocks are being created, so the Default handles must be filled before any
// other block is built.
bool ApplyStateBlockDefault() {
    ApplyPair(g_u32StateBlockDefault_Pixel, g_u32StateBlockDefault_Vertex);
    return true;
}
// Colour is texture times vertex colour, but alpha is texture times the texture factor, so text is
// faded through the texture factor and not through the vertex alpha. With a reference of 0 the
// alpha test lets every pixel pass.
bool ApplyStateBlockFont() {
    ApplyPair(g_u32StateBlockFont_Pixel, g_u32StateBlockFont_Vertex);
    return true;
}
// The alpha test drops pixels whose alpha is below 8 of 255. They then write no depth either, so
// the clear parts of a texture do not hide what is drawn behind them later.
bool ApplyStateBlockObject3D() {
    ApplyPair(g_u32StateBlockObject3D_Pixel, g_u32StateBlockObject3D_Vertex);
    return true;
}
// Lists just three states and takes blend factors and depth test from Default. CScreenFade::Render
// applies it and then sets those itself, turning lighting back on.
bool ApplyStateBlockObject2D() {
    ApplyPair(g_u32StateBlockObject2D_Pixel, g_u32StateBlockObject2D_Vertex);
    return true;
}
// Point scale factors of 0, 0 and 1 make the size on screen fall with distance: a particle twice
// as far away is drawn half as large, up to the largest size chosen in BlockDefs.
bool ApplyStateBlockParticle() {
    ApplyPair(g_u32StateBlockParticle_Pixel, g_u32StateBlockParticle_Vertex);
    return true;
}
// Neither tests nor writes depth, so the sky covers what is already there and everything drawn
// after it can cover the sky. It therefore has to be drawn first.
bool ApplyStateBlockSkyBox() {
    ApplyPair(g_u32StateBlockSkyBox_Pixel, g_u32StateBlockSkyBox_Vertex);
    return true;
}
// Depth is tested but not written: solid objects in front hide a sprite, while overlapping sprites
// do not cut holes in each other. With culling off, both sides of a sprite show.
bool ApplyStateBlockEffectSprite() {
    ApplyPair(g_u32StateBlockEffectSprite_Pixel, g_u32StateBlockEffectSprite_Vertex);
    return true;
}
// Built from the same list as Object3D, but with handles of its own, so the two can be given
// different states without touching the callers.
bool ApplyStateBlockEffectMesh() {
    ApplyPair(g_u32StateBlockEffectMesh_Pixel, g_u32StateBlockEffectMesh_Vertex);
    return true;
}
// Stage 1 passes on its texture alone and stage 2 multiplies that by the texture factor, so the
// texture factor sets a shield's tint and strength. It must be set by the drawing code, as the
// block does not list it.
bool ApplyStateBlockShield() {
    ApplyPair(g_u32StateBlockShield_Pixel, g_u32StateBlockShield_Vertex);
    return true;
}
// Adds light to the screen instead of covering it, as DestBlend ends at One. A flare value of 200
// at alpha 0.5 over a background of 100 gives 100 + 100 = 200.
bool ApplyStateBlockSunFlare() {
    ApplyPair(g_u32StateBlockSunFlare_Pixel, g_u32StateBlockSunFlare_Vertex);
    return true;
}
