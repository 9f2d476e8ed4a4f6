#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Effects/ScriptLanguage.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/Math.h"

// One live particle of a sequence's pool. Slots are reused: a birth sets
// only what it says it sets, the rest stays from the slot's last particle.
class CParticle {
public:
    enum EventList { LIST_SIZE, LIST_COLOR, LIST_VELOCITY, LIST_POSITION, LIST_TIMER, LIST_COUNT };

    uint32_t m_Cursors[LIST_COUNT] = {};  // the next event of each list not yet applied
    float m_fSize = 1.0f;
    float m_fSizeRate = 0.0f;
    float m_fLifetime = 1.0f;
    float m_fAge = 0.0f;
    float m_fEventClock = 0.0f;
    plat::ColorValue m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    plat::ColorValue m_ColorRate{0.0f, 0.0f, 0.0f, 0.0f};
    plat::Vec3 m_VecPos{0.0f, 0.0f, 0.0f};
    // Where the last update found it (where it was born, for one born then).
    plat::Vec3 m_VecPosBefore{0.0f, 0.0f, 0.0f};
    plat::Vec3 m_VecVelocity{0.0f, 0.0f, 0.0f};
    plat::Vec3 m_VecVelocityRate{0.0f, 0.0f, 0.0f};
};

// What every event of the particle language carries: when it fires,
// whether it is a fade target, and the value range. Value events link to
// the next fade event of their list, which they aim their rate at.
template <class Event, class Range>
struct CParticleEventFields {
    const Event* m_pLink = nullptr;
    float m_fGap = 1.0f;  // seconds to the linked event
    FloatRange m_TimeRange{0.0f, 0.0f};
    float m_fTime = 0.0f;
    bool m_bFade = false;
    Range m_Value{};
};

struct CParticleEventSize_Inline : CParticleEventFields<CParticleEventSize_Inline, FloatRange> {
    void Apply(CParticle& particle) const;
};
struct CParticleEventColor_Inline : CParticleEventFields<CParticleEventColor_Inline, ColorRange> {
    void Apply(CParticle& particle) const;
};
struct CParticleEventVel_Inline : CParticleEventFields<CParticleEventVel_Inline, Vec3Range> {
    void Apply(CParticle& particle) const;
};
struct CParticleEventPos_Inline : CParticleEventFields<CParticleEventPos_Inline, Vec3Range> {
    void Apply(CParticle& particle) const;
};
// Sets the particle's event clock; never fades.
struct CParticleEventEventTimer_Inline : CParticleEventFields<CParticleEventEventTimer_Inline, FloatRange> {};

// The five time-sorted lists of one sequence, made by the compile and
// shared by every copy of the sequence for as long as any copy lives.
struct ParticleEventLists {
    std::vector<CParticleEventSize_Inline> m_Size;
    std::vector<CParticleEventColor_Inline> m_Color;
    std::vector<CParticleEventVel_Inline> m_Velocity;
    std::vector<CParticleEventPos_Inline> m_Position;
    std::vector<CParticleEventEventTimer_Inline> m_Timer;

    // Draws every event's time from its range, sorts each list by time
    // (equal times keep their order) and links the fade events.
    void Finish();
};

// One emitter sequence: its script properties, its event lists and a fixed
// pool of particles it emits into.
class CParticleEventSequence {
public:
    CParticleEventSequence();
    // Properties, shared event lists, counters; a new pool of the same size
    // with every particle dead.
    CParticleEventSequence(const CParticleEventSequence& other);
    CParticleEventSequence& operator=(const CParticleEventSequence& other);
    // Moves keep the pool (the sequences of a growing vector move).
    CParticleEventSequence(CParticleEventSequence&&) noexcept = default;
    CParticleEventSequence& operator=(CParticleEventSequence&&) noexcept = default;
    virtual ~CParticleEventSequence() = default;

    // A new pool of m_s32PoolSize particles, all dead.
    void AllocateParticles();
    void Update(float dt, const plat::Vec3& position, const plat::Matrix* pSpawnMatrix);
    void Render(plat::VertexBuffer* pBuffer, uint32_t u32Batch, const plat::Matrix* pRenderMatrix);
    void ApplyDueEvents(CParticle& particle);
    void ApplyEventsToLiveParticles();
    // Every particle dead; nothing counted as emitted.
    void KillParticles();

    // Script properties.
    std::string m_strName;  // with its quotes
    std::string m_strTextureName;
    plat::Texture* m_pTexture = nullptr;
    int32_t m_s32SourceBlend = 0;
    int32_t m_s32DestBlend = 0;
    FloatRange m_EmitRate{0.0f, 0.0f};
    FloatRange m_Lifetime{0.0f, 0.0f};
    int32_t m_s32NumParticles = 100;
    int32_t m_s32Loops = -1;
    Vec3Range m_SpawnDir{};
    Vec3Range m_EmitRadius{};
    Vec3Range m_Gravity{};
    plat::Matrix m_MatrixOrientation = plat::MatrixIdentity();
    // Scales the emission; set by callers, not by scripts.
    float m_f32EmitRateMultiplier = 1.0f;
    std::shared_ptr<ParticleEventLists> m_pEvents;

    // Run time.
    int32_t m_s32PoolSize = 0;
    int32_t m_s32LiveCount = 0;
    std::vector<CParticle> m_Particles;
    std::vector<uint8_t> m_Alive;
    int64_t m_s64EmittedTotal = 0;
    bool m_bStopEmitting = false;
    float m_fEventTick = 0.0f;
    float m_fEmitRemainder = 0.0f;

private:
    void CopyFrom(const CParticleEventSequence& other);
    void GiveBirth(CParticle& particle, const plat::Vec3& spawnPoint, const Vec3Range& box);
    void Integrate(CParticle& particle, float dt);
    int64_t EmissionsDue(float dt);
};
