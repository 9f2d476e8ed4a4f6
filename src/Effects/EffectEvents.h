#pragma once
#include <cstdint>
#include <memory>

#include "Effects/ScriptLanguage.h"

class CEffect;

// One timed event of an effect's list. The list is made by the compile and
// shared by every copy of the effect.
class CEffectEvent {
public:
    virtual ~CEffectEvent() = default;
    virtual void Apply(CEffect& effect) const = 0;
    virtual bool SupportsFade() const { return true; }
    // Reads the operation word and, for events with a value, "=" and the
    // value.
    virtual void Parse(int32_t s32Object, TokenIter& cur, TokenIter end);

    const CEffectEvent* m_pLink = nullptr;  // the next fade event of this kind and object
    int32_t m_s32Kind = 0;
    int32_t m_s32Object = 0;  // 0-based part index
    FloatRange m_TimeRange{0.0f, 0.0f};
    float m_fTime = 0.0f;
    bool m_bFade = false;

protected:
    // Seconds to the linked event; 1 when both fire at once.
    float Gap() const;
};

// Kinds of events, as the kind field holds them.
enum EffectEventKind : int32_t {
    EFFECT_EVENT_MESH_SIZE = 1,
    EFFECT_EVENT_MESH_ALPHA = 2,
    EFFECT_EVENT_PARTICLE_START = 3,
    EFFECT_EVENT_PARTICLE_STOP = 4,
    EFFECT_EVENT_SPRITE_STOP = 5,
    EFFECT_EVENT_SPRITE_START = 6,
    EFFECT_EVENT_EVENT_TIMER = 7,
    EFFECT_EVENT_SPRITE_SIZE = 8,
    EFFECT_EVENT_SYSTEM_STOP = 9,
    EFFECT_EVENT_LASER_STOP = 10,
    EFFECT_EVENT_LASER_START = 11,
    EFFECT_EVENT_SPRITE_ALPHA = 12,
    EFFECT_EVENT_MESH_POS = 13,
    EFFECT_EVENT_MESH_COLOR = 14,
    EFFECT_EVENT_MESH_TEXTURE_SET = 15,
};

// Events with a value range read with a reader of the script language.
template <class Range>
class CEffectValueEvent : public CEffectEvent {
public:
    void Parse(int32_t s32Object, TokenIter& cur, TokenIter end) override;
    Range m_Value{};
};

class CEffectEvent_Mesh_Size : public CEffectValueEvent<FloatRange> {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_Mesh_Alpha : public CEffectValueEvent<FloatRange> {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_Mesh_Pos : public CEffectValueEvent<Vec3Range> {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_Mesh_Color : public CEffectValueEvent<ColorRange> {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_Mesh_TextureSet : public CEffectValueEvent<FloatRange> {
public:
    void Apply(CEffect& effect) const override;
    bool SupportsFade() const override { return false; }
};
class CEffectEvent_Sprite_Size : public CEffectValueEvent<FloatRange> {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_Sprite_Alpha : public CEffectValueEvent<FloatRange> {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_EventTimer : public CEffectValueEvent<FloatRange> {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_3DSprite_Start : public CEffectEvent {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_3DSprite_Stop : public CEffectEvent {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_ParticleSytem_Start : public CEffectEvent {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_ParticleSytem_Stop : public CEffectEvent {
public:
    void Apply(CEffect& effect) const override;
};
class CEffectEvent_Laser_Start : public CEffectEvent {
public:
    void Apply(CEffect& effect) const override;
    bool SupportsFade() const override { return false; }
};
class CEffectEvent_Laser_Stop : public CEffectEvent {
public:
    void Apply(CEffect& effect) const override;
    bool SupportsFade() const override { return false; }
    float m_fFadeSeconds = 1.0f;
};
class CEffectEvent_System_Stop : public CEffectEvent {
public:
    void Apply(CEffect& effect) const override;
    bool SupportsFade() const override { return false; }
};
