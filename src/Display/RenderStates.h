#pragma once
#include <cstdint>

#include "Platform/GraphicsDevice.h"

// The named render-state blocks every drawing pass applies instead of setting
// states one by one, and the default view, projection and light. Each block
// is a pixel block and a vertex block captured after its own list of states
// was set on top of the device's defaults. They are made when the device is
// made and after every reset, and deleted before every reset.

// The projection matrix, recomputed with the blocks.
extern plat::Matrix g_ProjectionMat;

extern uint32_t g_u32StateBlockDefault_Pixel;
extern uint32_t g_u32StateBlockDefault_Vertex;
extern uint32_t g_u32StateBlockFont_Pixel;
extern uint32_t g_u32StateBlockFont_Vertex;
extern uint32_t g_u32StateBlockObject3D_Pixel;
extern uint32_t g_u32StateBlockObject3D_Vertex;
extern uint32_t g_u32StateBlockObject2D_Pixel;
extern uint32_t g_u32StateBlockObject2D_Vertex;
extern uint32_t g_u32StateBlockParticle_Pixel;
extern uint32_t g_u32StateBlockParticle_Vertex;
extern uint32_t g_u32StateBlockSkyBox_Pixel;
extern uint32_t g_u32StateBlockSkyBox_Vertex;
extern uint32_t g_u32StateBlockEffectLaser_Pixel;
extern uint32_t g_u32StateBlockEffectLaser_Vertex;
extern uint32_t g_u32StateBlockEffectSprite_Pixel;
extern uint32_t g_u32StateBlockEffectSprite_Vertex;
extern uint32_t g_u32StateBlockEffectMesh_Pixel;
extern uint32_t g_u32StateBlockEffectMesh_Vertex;
extern uint32_t g_u32StateBlockShield_Pixel;
extern uint32_t g_u32StateBlockShield_Vertex;
extern uint32_t g_u32StateBlockSunFlare_Pixel;
extern uint32_t g_u32StateBlockSunFlare_Vertex;

// Vertex formats named by the blocks.
inline constexpr plat::VertexFormat D3DFVF_XYZ_DIFFUSE_TEX1 = plat::FVF_POSITION | plat::FVF_DIFFUSE | plat::FVF_TEX1;
inline constexpr plat::VertexFormat D3DFVF_PARTICLE = plat::FVF_POSITION | plat::FVF_POINT_SIZE | plat::FVF_DIFFUSE;

// Sets the default view, projection and light 0, then makes the eleven
// blocks in order, leaving the device in the Default state. Stops at the
// first failure.
bool CreateStateBlocks();
// Deletes every block that exists and zeroes its handle, so a second call
// (or an apply in between) finds nothing to do.
bool DeleteStateBlocks();

// Each applies its pixel block, then its vertex block; a deleted block
// applies nothing. Always true.
bool ApplyStateBlockDefault();
bool ApplyStateBlockFont();
bool ApplyStateBlockObject3D();
bool ApplyStateBlockObject2D();
bool ApplyStateBlockParticle();
bool ApplyStateBlockSkyBox();
bool ApplyStateBlockEffectSprite();
bool ApplyStateBlockEffectMesh();
bool ApplyStateBlockShield();
bool ApplyStateBlockSunFlare();

bool SetDefaultViewAndProjection();
bool SetDefaultLight();
