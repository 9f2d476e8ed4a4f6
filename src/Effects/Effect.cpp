/*
 * Plays a compiled effect. Update advances the clock, applies the events that have come due, then
 * moves the meshes, emitters, sprites and lasers. Events set the parts' values, rates and
 * switches, and the part updates carry those rates forward until a later event changes them. A
 * copy has its own parts, clock and cursor but shares the event list and follow modes with its
 * source. After Stop, Update keeps running until no particle is alive and then calls Reset, which
 * rewinds the effect and switches it off.
 */
#include "Effects/Effect.h"

#include <algorithm>

#include "Core/AssetStore.h"
#include "Display/DisplayMesh.h"

bool EffectMesh::HasMaterials() const {
    const CDisplayMesh* pMesh = m_DisplayObject.m_pMesh;
    return pMesh && !pMesh->m_pD3DMaterials.empty();
}

CEffect::CEffect()
    : m_pFollowModes(std::make_shared<std::vector<int32_t>>()), m_pEvents(std::make_shared<EventList>()) {}

CEffect::CEffect(const CEffect& other) : CStdInterface(), CAsset() { CopyFrom(other); }

CEffect& CEffect::operator=(const CEffect& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

void CEffect::CopyFrom(const CEffect& other) {
    m_bCreated = other.m_bCreated;
    m_bReady = other.m_bReady;
    m_strScriptFile = other.m_strScriptFile;
    m_strSystemName = other.m_strSystemName;
    m_strStatus = other.m_strStatus;
    m_bActive = other.m_bActive;
    m_f32Clock = other.m_f32Clock;
    m_s32ParticleNum = other.m_s32ParticleNum;
    m_s32SpriteNum = other.m_s32SpriteNum;
    m_s32MeshNum = other.m_s32MeshNum;
    m_s32LaserNum = other.m_s32LaserNum;
    m_Emitters = other.m_Emitters;
    m_Sprites = other.m_Sprites;
    m_Meshes = other.m_Meshes;
    m_Lasers = other.m_Lasers;
    m_pFollowModes = other.m_pFollowModes;
    m_pEvents = other.m_pEvents;
    // Each copy has its own cursor, so several copies can play the one shared event list at
    // different points.
    m_EventCursor = other.m_EventCursor;
    // The pointer comes from the source, so assigning a template replaces the owner matrix the
    // effect had. SetOwnerMatrix has to be called after the assignment.
    m_pOwnerMatrix = other.m_pOwnerMatrix;
}

void CEffect::Activate() {
    m_bActive = true;
    // A stop still pending would make Update reset the effect as soon as it found no live
    // particles.
    m_bStopping = false;
    for (CParticleEmitter& emitter : m_Emitters) {
        for (CParticleEventSequence& sequence : emitter.m_Sequences) sequence.m_bStopEmitting = false;
    }
}

bool CEffect::Reset() {
    m_bResetting = true;
    // Events in the first 0.1 seconds are applied here so that the parts take their opening
    // values. An event at 0.05 runs now and, because clock and cursor go back to 0 below, runs
    // again during play.
    m_f32Clock = 0.1f;
    m_EventCursor = 0;
    ProcessEvents();
    m_bResetting = false;
    for (CParticleEmitter& emitter : m_Emitters) emitter.ResetParticles();
    for (C3DSprite& sprite : m_Sprites) {
        sprite.m_fAnimClock = 0.0f;
        sprite.m_fSizeRate = 0.0f;
    }
    for (EffectMesh& mesh : m_Meshes) {
        mesh.m_fSizeRate = 0.0f;
        mesh.m_fAlphaRate = 0.0f;
    }
    for (EffectLaserBeam& laser : m_Lasers) laser.SwitchOff();
    m_bStopping = false;
    m_bActive = false;
    m_f32Clock = 0.0f;
    m_EventCursor = 0;
    return true;
}

void CEffect::Stop() {
    m_bStopping = true;
    for (CParticleEmitter& emitter : m_Emitters) {
        for (CParticleEventSequence& sequence : emitter.m_Sequences) {
            sequence.m_bStopEmitting = true;
            sequence.m_fEventTick = 0.0f;
        }
    }
    for (EffectMesh& mesh : m_Meshes) {
        mesh.m_fAlpha = 0.0f;
        mesh.m_fAlphaRate = 0.0f;
    }
}

void CEffect::ProcessEvents() {
    const EventList& events = *m_pEvents;
    // Returns before the allocation below when nothing is due.
    if (m_EventCursor >= events.size() || events[m_EventCursor]->m_fTime > m_f32Clock) return;
    // Events that move the clock back onto each other would apply for ever:
    // each applies at most once a call.
    std::vector<uint8_t> applied(events.size(), 0);
    while (m_EventCursor < events.size() && events[m_EventCursor]->m_fTime <= m_f32Clock) {
        const size_t index = m_EventCursor;
        if (applied[index]) {
            ++m_EventCursor;
            continue;
        }
        applied[index] = 1;
        const float fClock = m_f32Clock;
        events[index]->Apply(*this);
        // An event moved the clock, so the cursor is searched again by time. With events at 0, 0.5
        // and 1.0, where the last sets the clock to 0.5, the search gives index 1. That event
        // applies if it has not yet done so in this call, and the loop ends because 1.0 is later
        // than 0.5.
        if (m_f32Clock != fClock) {
            const auto it = std::lower_bound(events.begin(), events.end(), m_f32Clock,
                                             [](const auto& event, float t) { return event->m_fTime < t; });
            m_EventCursor = static_cast<size_t>(it - events.begin());
        } else {
            ++m_EventCursor;
        }
    }
}

void CEffect::Update(float dt) {
    if (!m_bActive) return;
    m_f32Clock += dt;
    ProcessEvents();
    // Parts move after the events, so a rate set in this call already acts for the whole dt.
    for (EffectMesh& mesh : m_Meshes) UpdateMesh(mesh, dt);
    for (CParticleEmitter& emitter : m_Emitters) emitter.Update(dt);
    for (C3DSprite& sprite : m_Sprites) sprite.Update(dt);
    for (EffectLaserBeam& laser : m_Lasers) laser.Update();
    if (!m_bStopping) return;
    // An effect without emitters has nothing alive, so it resets in the first Update after Stop.
    const bool bAnyAlive = std::any_of(m_Emitters.begin(), m_Emitters.end(), [](const CParticleEmitter& emitter) {
        return std::any_of(emitter.m_Sequences.begin(), emitter.m_Sequences.end(),
                           [](const CParticleEventSequence& sequence) { return sequence.m_s32LiveCount > 0; });
    });
    if (!bAnyAlive) Reset();
}

void CEffect::UpdateMesh(EffectMesh& mesh, float dt) {
    if (!mesh.HasMaterials()) return;
    CDisplayObject3D& object = mesh.m_DisplayObject;
    object.SetScale(object.m_fScale + dt * mesh.m_fSizeRate);
    mesh.m_fAlpha += dt * mesh.m_fAlphaRate;
    // The new colour is the first material's ambient plus this step, and it goes to all the
    // materials. The HasMaterials check above guarantees that materials[0] exists.
    if (mesh.m_bColorFade) {
        std::vector<plat::Material>& materials = object.m_pMesh->m_pD3DMaterials;
        const plat::ColorValue& from = materials[0].ambient;
        const plat::ColorValue color{from.r + dt * mesh.m_ColorRate.r, from.g + dt * mesh.m_ColorRate.g,
                                     from.b + dt * mesh.m_ColorRate.b, from.a + dt * mesh.m_ColorRate.a};
        for (plat::Material& material : materials) material.diffuse = material.ambient = color;
    }
    object.UpdateMatrix();
    object.m_VecOffset = object.m_VecOffset + mesh.m_VecVelocity * dt;
}

void CEffect::SetOwnerMatrix(const plat::Matrix* pMatrix) {
    m_pOwnerMatrix = pMatrix;
    const std::vector<int32_t>& modes = *m_pFollowModes;
    for (size_t i = 0; i < m_Emitters.size(); ++i) {
        // An emitter beyond the end of the mode list counts as not following. The mode decides
        // which of the two pointers is set, and the render passes below select emitters by that
        // pointer, so a null matrix takes them out of both passes.
        const int32_t s32Mode = i < modes.size() ? modes[i] : EFFECT_FOLLOW_NONE;
        if (s32Mode == EFFECT_FOLLOW_JUST_EMITTER) m_Emitters[i].m_pSpawnMatrix = pMatrix;
        if (s32Mode == EFFECT_FOLLOW_FOLLOW) m_Emitters[i].m_pRenderMatrix = pMatrix;
    }
    for (C3DSprite& sprite : m_Sprites) sprite.m_pOwnerMatrix = pMatrix;
    for (EffectMesh& mesh : m_Meshes) mesh.m_DisplayObject.m_pParentMatrix = pMatrix;
    for (EffectLaserBeam& laser : m_Lasers) laser.SetOwnerMatrix(pMatrix);
}

void CEffect::RenderMeshParts(bool bZWrite) {
    if (!m_bActive) return;
    for (EffectMesh& mesh : m_Meshes) {
        if (mesh.m_bZWrite != bZWrite || !mesh.HasMaterials()) continue;
        // UpdateMesh adds the alpha rate without a limit. An alpha of 0.9 with a rate of 0.5
        // reaches 1.1 after 0.4 seconds and is stored back as 1.0 here.
        mesh.m_fAlpha = std::clamp(mesh.m_fAlpha, 0.0f, 1.0f);
        mesh.m_DisplayObject.m_fAlpha = mesh.m_fAlpha;
        mesh.m_DisplayObject.Render();
    }
}

void CEffect::RenderMeshes() { RenderMeshParts(false); }

void CEffect::RenderZWriteMeshes() { RenderMeshParts(true); }

void CEffect::RenderSpritesAndLasers() {
    if (!m_bActive) return;
    for (C3DSprite& sprite : m_Sprites) sprite.Render();
    RenderLasers();
}

// RenderSpritesAndLasers already includes this pass, so calling both in one frame draws the beams
// twice.
void CEffect::RenderLasers() {
    if (!m_bActive) return;
    for (EffectLaserBeam& laser : m_Lasers) laser.Render();
}

void RenderFollowEmitters(CEffect& effect) {
    if (!effect.m_bActive) return;
    for (CParticleEmitter& emitter : effect.m_Emitters) {
        if (emitter.m_pRenderMatrix) emitter.Render();
    }
}

void RenderJustEmitters(CEffect& effect) {
    if (!effect.m_bActive) return;
    for (CParticleEmitter& emitter : effect.m_Emitters) {
        if (emitter.m_pSpawnMatrix) emitter.Render();
    }
}

void CopyEffectAsset(const std::string& name, CEffect& effect) {
    CEffect* pTemplate = nullptr;
    g_Assets.GetAsset(name, pTemplate);
    if (pTemplate) effect = *pTemplate;
}
