/*
 * Ages a flipbook square and draws it facing the camera. Update moves the clock, size and alpha
 * on; Render places the square, skips it when off screen and hands clock and alpha to the
 * flipbook. Neither does anything while the sprite is inactive.
 */
#include "Effects/Sprite3D.h"

#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"
#include "Effects/AnimSequence.h"
#include "World/LevelObject.h"

void C3DSprite::SetAnimSequence(const std::string& strName) { g_Assets.GetAsset(strName, m_pAnimSequence); }

void C3DSprite::Update(float dt) {
    if (!m_bActive) return;
    // Passing the end restarts at 0 and drops the overshoot: length 1.0, clock 0.98 and dt 0.05
    // give 0, not 0.03.
    m_fAnimClock += dt;
    // Without a flipbook there is no length to wrap at.
    if (m_pAnimSequence && m_fAnimClock > m_pAnimSequence->m_fLength) m_fAnimClock = 0.0f;
    m_fSize += dt * m_fSizeRate;
    m_fAlpha += dt * m_fAlphaRate;
}

void C3DSprite::Render() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!m_bActive || !m_pAnimSequence || !pDevice) return;
    // The owner's matrix moves only the centre; it neither turns nor scales the square.
    const plat::Vec3 world = m_pOwnerMatrix ? plat::Vec3TransformCoord(m_VecPosition, *m_pOwnerMatrix) : m_VecPosition;

    const plat::Vec3 p = plat::Vec3TransformCoord(world, g_LevelViewProjMatrix);
    const float hx = m_fSize * g_ProjectionMat.m[0][0];
    const float hy = m_fSize * g_ProjectionMat.m[1][1];
    if (p.x + hx < -1.0f || p.x - hx > 1.0f || p.y + hy < -1.0f || p.y - hy > 1.0f || p.z < 0.0f || p.z > 1.0f) {
        return;
    }

    // The camera's orientation turns the square to face the eye.
    plat::Matrix facing = g_ChaseCamera.m_CameraMatrix;
    // Clears the translation in the copy, leaving the camera itself untouched.
    facing.m[3][0] = facing.m[3][1] = facing.m[3][2] = 0.0f;
    const plat::Matrix worldMatrix = plat::MatrixScaling(m_fSize, m_fSize, 1.0f) * facing *
                                     plat::MatrixTranslation(world.x, world.y, world.z);
    if (!pDevice->SetTransform(plat::TransformType::World, worldMatrix)) {
        LOG_FAILED_CALL("pDevice->SetTransform(plat::TransformType::World, worldMatrix)", CALL_FAILED);
    }
    m_pAnimSequence->Render(m_fAnimClock, m_fAlpha);
}
