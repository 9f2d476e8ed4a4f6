#pragma once
#include "Application/ParticleBuffer.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"
#include "Effects/Effect.h"
#include "World/LevelObject.h"

// The camera at the origin looking along +z, as the level's render pass
// would leave it: view transform, the shared view-projection matrix.
inline void LookAlongZ() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    pDevice->SetTransform(plat::TransformType::View, plat::MatrixIdentity());
    g_LevelViewProjMatrix = pDevice->Transform(plat::TransformType::Projection);
    g_ChaseCamera.m_CameraMatrix = plat::MatrixIdentity();
    g_ChaseCamera.m_VecEye = {0.0f, 0.0f, 0.0f};
}

// An effect's parts through the level's passes, in their order: sprites and
// lasers, depth-writing meshes, particles (following, then born-only), the
// other meshes.
inline void DrawEffectPasses(CEffect& effect) {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    ApplyStateBlockEffectSprite();
    effect.RenderSpritesAndLasers();
    effect.RenderZWriteMeshes();
    ApplyStateBlockParticle();
    pDevice->SetStreamSource(g_vbParticles.get(), sizeof(VERTEX_PARTICLE));
    RenderFollowEmitters(effect);
    pDevice->SetTransform(plat::TransformType::World, plat::MatrixIdentity());
    RenderJustEmitters(effect);
    ApplyStateBlockEffectMesh();
    effect.RenderMeshes();
}
