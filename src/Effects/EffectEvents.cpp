/*
 * Gives script events their values and applies them to the parts of an effect. Parsing stores a
 * range, and a number is drawn from it when the event applies, so repeated plays can differ. An
 * event linked to a later fade also sets a rate on its part, and the effect's Update uses that
 * rate to carry the value towards the target. Events are shared between effects, so Apply is const
 * and writes only to the effect it is given.
 */
#include "Effects/EffectEvents.h"

#include <algorithm>

#include "Display/DisplayMesh.h"
#include "Effects/Effect.h"

namespace {

// The overloads let the one value event template pick the right reader from the type of its range.
void ReadValue(FloatRange& value, TokenIter& cur, TokenIter end) { value = ReadRandomRange(cur, end); }
void ReadValue(Vec3Range& value, TokenIter& cur, TokenIter end) { value = ReadXYZ(cur, end); }
void ReadValue(ColorRange& value, TokenIter& cur, TokenIter end) { value = ReadRGBA(cur, end); }

// The value of a value event (unless it only aims at) and the rate that
// carries the part to its linked fade event's value.
template <class Value, class Range>
void ApplyFade(const CEffectValueEvent<Range>& event, const CEffectEvent* pLink, float fGap, Value& value,
               Value& rate) {
    // A fade event keeps the value the part has reached, so a chain of fades runs on without a
    // jump.
    if (!event.m_bFade) value = DrawRange(event.m_Value);
    if (pLink) {
        // The cast is valid because LinkFadeEvents links only events of the same kind.
        const auto& link = static_cast<const CEffectValueEvent<Range>&>(*pLink);
        // For a size of 1 at time 0 and a fade to 3 at time 2, the rate is (3 - 1) / 2, or 1 per
        // second.
        rate = (DrawRange(link.m_Value) - value) / fGap;
    } else {
        // With no fade to follow, the zero rate ends any movement left by an earlier event.
        rate = Value{};
    }
}

plat::ColorValue operator-(const plat::ColorValue& a, const plat::ColorValue& b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
plat::ColorValue operator/(const plat::ColorValue& a, float s) { return {a.r / s, a.g / s, a.b / s, a.a / s}; }

// These lookups do not check the index; ParseEvent has already compared it with the number of
// parts.
EffectMesh& MeshOf(CEffect& effect, int32_t s32Object) { return effect.m_Meshes[static_cast<size_t>(s32Object)]; }
C3DSprite& SpriteOf(CEffect& effect, int32_t s32Object) { return effect.m_Sprites[static_cast<size_t>(s32Object)]; }
CParticleEmitter& EmitterOf(CEffect& effect, int32_t s32Object) {
    return effect.m_Emitters[static_cast<size_t>(s32Object)];
}
CLaserStraightBeam& LaserOf(CEffect& effect, int32_t s32Object) { return effect.m_Lasers[static_cast<size_t>(s32Object)]; }

}  // namespace

void CEffectEvent::Parse(int32_t s32Object, TokenIter& cur, TokenIter end) {
    m_s32Object = s32Object;
    NextToken(cur, end);
}

float CEffectEvent::Gap() const {
    if (!m_pLink) return 1.0f;
    const float fGap = m_pLink->m_fTime - m_fTime;
    // Two linked events can have the same time. The gap then counts as 1 second, which avoids a
    // division by zero.
    return fGap == 0.0f ? 1.0f : fGap;
}

template <class Range>
void CEffectValueEvent<Range>::Parse(int32_t s32Object, TokenIter& cur, TokenIter end) {
    CEffectEvent::Parse(s32Object, cur, end);
    ExpectToken(cur, end, TOKEN_EQUALS, MSG_EVENT_EQUALS);
    ReadValue(m_Value, cur, end);
}

// The body of Parse is in this source file, so the range types used by the events are instantiated
// here.
template class CEffectValueEvent<FloatRange>;
template class CEffectValueEvent<Vec3Range>;
template class CEffectValueEvent<ColorRange>;

void CEffectEvent_Mesh_Size::Apply(CEffect& effect) const {
    EffectMesh& mesh = MeshOf(effect, m_s32Object);
    // Works on a local copy so that the new scale goes through SetScale.
    float fScale = mesh.m_DisplayObject.m_fScale;
    ApplyFade(*this, m_pLink, Gap(), fScale, mesh.m_fSizeRate);
    mesh.m_DisplayObject.SetScale(fScale);
}

void CEffectEvent_Mesh_Alpha::Apply(CEffect& effect) const {
    EffectMesh& mesh = MeshOf(effect, m_s32Object);
    ApplyFade(*this, m_pLink, Gap(), mesh.m_fAlpha, mesh.m_fAlphaRate);
}

void CEffectEvent_Mesh_Pos::Apply(CEffect& effect) const {
    EffectMesh& mesh = MeshOf(effect, m_s32Object);
    ApplyFade(*this, m_pLink, Gap(), mesh.m_DisplayObject.m_VecOffset, mesh.m_VecVelocity);
}

void CEffectEvent_Mesh_Color::Apply(CEffect& effect) const {
    EffectMesh& mesh = MeshOf(effect, m_s32Object);
    if (!mesh.HasMaterials()) return;
    // The colour lives in the shared mesh's materials: every user of the
    // mesh shows it.
    std::vector<plat::Material>& materials = mesh.m_DisplayObject.m_pMesh->m_pD3DMaterials;
    if (!m_bFade) {
        // Turns on the colour step in UpdateMesh, which would otherwise leave the materials alone.
        mesh.m_bColorFade = true;
        const plat::ColorValue color = DrawRange(m_Value);
        for (plat::Material& material : materials) material.diffuse = material.ambient = color;
    }
    if (m_pLink) {
        const auto& link = static_cast<const CEffectEvent_Mesh_Color&>(*m_pLink);
        mesh.m_ColorRate = (DrawRange(link.m_Value) - materials[0].ambient) / Gap();
    } else {
        mesh.m_ColorRate = {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

void CEffectEvent_Mesh_TextureSet::Apply(CEffect& effect) const {
    // Takes the lower end of the range without a random draw, and a negative number becomes set 0.
    MeshOf(effect, m_s32Object).m_DisplayObject.m_u32TextureSet =
        static_cast<uint32_t>(std::max(SaturatingInt(m_Value.min), 0));
}

void CEffectEvent_Sprite_Size::Apply(CEffect& effect) const {
    C3DSprite& sprite = SpriteOf(effect, m_s32Object);
    ApplyFade(*this, m_pLink, Gap(), sprite.m_fSize, sprite.m_fSizeRate);
}

void CEffectEvent_Sprite_Alpha::Apply(CEffect& effect) const {
    C3DSprite& sprite = SpriteOf(effect, m_s32Object);
    ApplyFade(*this, m_pLink, Gap(), sprite.m_fAlpha, sprite.m_fAlphaRate);
}

// ProcessEvents notices the changed clock and moves its cursor to match, which is how a script
// loops or skips ahead.
void CEffectEvent_EventTimer::Apply(CEffect& effect) const { effect.m_f32Clock = DrawRange(m_Value); }

void CEffectEvent_3DSprite_Start::Apply(CEffect& effect) const { SpriteOf(effect, m_s32Object).m_bActive = true; }

void CEffectEvent_3DSprite_Stop::Apply(CEffect& effect) const { SpriteOf(effect, m_s32Object).m_bActive = false; }

void CEffectEvent_ParticleSytem_Start::Apply(CEffect& effect) const { EmitterOf(effect, m_s32Object).Activate(); }

// Kills the particles at once, whereas CEffect::Stop only ends emission and waits for them.
void CEffectEvent_ParticleSytem_Stop::Apply(CEffect& effect) const {
    CParticleEmitter& emitter = EmitterOf(effect, m_s32Object);
    emitter.m_bActive = false;
    emitter.KillParticles();
}

void CEffectEvent_Laser_Start::Apply(CEffect& effect) const {
    // A beam started again after a fade shows at once at its full colour.
    LaserOf(effect, m_s32Object).Start();
}

void CEffectEvent_Laser_Stop::Apply(CEffect& effect) const {
    LaserOf(effect, m_s32Object).StartFade(m_fFadeSeconds);
}

// Ends the effect at once through Reset, without waiting for live particles as CEffect::Stop does.
void CEffectEvent_System_Stop::Apply(CEffect& effect) const {
    // Met while a reset applies the effect's first moments, it would reset
    // that reset again.
    if (!effect.m_bResetting) effect.Reset();
}
