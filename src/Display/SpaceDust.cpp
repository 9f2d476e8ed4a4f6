/*
 * Ties a particle effect to a ship's speed and matrix. Start copies the template and sets it
 * running, Attach swaps the ship without restarting the effect, and Update reads the speed through
 * the stored pointer, which must stay valid until Detach.
 */
#include "Display/SpaceDust.h"

#include "Application/Game.h"

CSpaceDust g_SpaceDust;

namespace {

// A plain bool needs no destructor, so it can still be read after g_SpaceDust has been destroyed.
bool s_bSpaceDustGone = false;

float UsableTopSpeed(float fTopSpeed) { return fTopSpeed == 0.0f ? 1.0f : fTopSpeed; }

}  // namespace

void CSpaceDust::Start(float fTopSpeed, const float* pCurrentSpeed, const plat::Matrix* pOwnerMatrix,
                       const CEffect& effectTemplate) {
    m_fTopSpeed = UsableTopSpeed(fTopSpeed);
    m_pCurrentSpeed = pCurrentSpeed;
    m_Effect = effectTemplate;
    m_Effect.SetOwnerMatrix(pOwnerMatrix);
    m_Effect.Activate();
    m_bCreated = m_bReady = 1;
}

void CSpaceDust::Attach(float fTopSpeed, const float* pCurrentSpeed, const plat::Matrix* pOwnerMatrix) {
    m_fTopSpeed = UsableTopSpeed(fTopSpeed);
    m_pCurrentSpeed = pCurrentSpeed;
    m_Effect.SetOwnerMatrix(pOwnerMatrix);
}

CSpaceDust::~CSpaceDust() {
    if (this == &g_SpaceDust) s_bSpaceDustGone = true;
}

void DetachSpaceDust() {
    if (!s_bSpaceDustGone) g_SpaceDust.Detach();
}

void CSpaceDust::Detach() {
    m_pCurrentSpeed = nullptr;
    m_Effect.SetOwnerMatrix(nullptr);
    m_bReady = 0;
}

void CSpaceDust::Update() {
    if (!m_bReady || !m_pCurrentSpeed) return;
    // The rate is set before the effect runs, so this frame's dust follows
    // this frame's speed: a ship at rest gets none even on the first frame.
    const float fMultiplier = *m_pCurrentSpeed / m_fTopSpeed;
    // Speed 50 with a top speed of 200 gives 0.25, a quarter of the normal rate. Nothing caps it:
    // flying above top speed emits more than the normal rate.
    for (CParticleEmitter& emitter : m_Effect.m_Emitters) {
        for (CParticleEventSequence& sequence : emitter.m_Sequences) sequence.m_f32EmitRateMultiplier = fMultiplier;
    }
    m_Effect.Update(g_Game.m_fFrameSeconds);
}
