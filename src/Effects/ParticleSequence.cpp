/*
 * Simulates and draws one particle sequence in a pool of fixed size. ParticleEventLists::Finish
 * first gives the events their times, sorts them and links the fades; copies of a sequence then
 * share the lists. Each particle keeps an event clock and a cursor into each list. Update applies
 * due events on a coarse tick, then walks the pool once to give birth, move or retire particles;
 * events set values and rates, and Integrate carries the rates forward. Render blends the last two
 * positions and writes the points in batches.
 */
#include "Effects/ParticleSequence.h"

#include <algorithm>
#include <cmath>

#include "Application/ParticleBuffer.h"
#include "Core/Log.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Display/DrawBlend.h"

namespace {

constexpr float EVENT_TICK_SECONDS = 0.05f;

// Times are drawn once for the whole list, so particles share them. The cursors and the binary
// search in SeekTime need the order; the stable sort keeps script order for equal times.
template <class List>
void DrawTimesAndSort(List& list) {
    for (auto& event : list) event.m_fTime = DrawRange(event.m_TimeRange);
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.m_fTime < b.m_fTime; });
}

// Links each event to the nearest later fade, passing over events that set a value. With a set at
// 0, a set at 1 and a fade at 3, both sets link to the fade, with gaps of 3 and 2.
template <class List>
void LinkFades(List& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (!list[j].m_bFade) continue;
            list[i].m_pLink = &list[j];
            const float fGap = list[j].m_fTime - list[i].m_fTime;
            // The gap is a divisor in Apply, so two events at the same time get 1 instead of 0.
            list[i].m_fGap = fGap == 0.0f ? 1.0f : fGap;
            break;
        }
    }
}

// The first event at or after the time.
template <class List>
uint32_t SeekTime(const List& list, float fTime) {
    const auto it = std::lower_bound(list.begin(), list.end(), fTime,
                                     [](const auto& event, float t) { return event.m_fTime < t; });
    return static_cast<uint32_t>(it - list.begin());
}

// The cursor lives in the particle and moves past what was applied, so an event fires once unless
// a timer moves the cursor back.
template <class List>
void ApplyDue(const List& list, uint32_t& cursor, CParticle& particle) {
    while (cursor < list.size() && list[cursor].m_fTime <= particle.m_fEventClock) {
        list[cursor].Apply(particle);
        ++cursor;
    }
}

template <class List>
void ApplyAtZero(const List& list, uint32_t& cursor, CParticle& particle) {
    cursor = 0;
    while (cursor < list.size() && list[cursor].m_fTime == 0.0f) {
        list[cursor].Apply(particle);
        ++cursor;
    }
}

plat::ColorValue operator+(const plat::ColorValue& a, const plat::ColorValue& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
plat::ColorValue operator*(const plat::ColorValue& a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
plat::ColorValue RateTowards(const plat::ColorValue& target, const plat::ColorValue& from, float fGap) {
    return {(target.r - from.r) / fGap, (target.g - from.g) / fGap, (target.b - from.b) / fGap,
            (target.a - from.a) / fGap};
}

uint32_t ColorByte(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

uint32_t PackColor(const plat::ColorValue& c) {
    return plat::ColorArgb(ColorByte(c.a), ColorByte(c.r), ColorByte(c.g), ColorByte(c.b));
}

// Which timer events one ApplyDueEvents call has applied; kept between calls
// so the common case allocates nothing.
std::vector<uint8_t>& TimerScratch(size_t size) {
    static std::vector<uint8_t> applied;
    applied.assign(size, 0);
    return applied;
}

}  // namespace

void CParticleEventSize_Inline::Apply(CParticle& particle) const {
    // A fade sets no value of its own, because the rate from the event before it has been moving
    // the size towards the target. With size 2 at time 0 and a fade to 6 at time 4, that rate is 1
    // per second.
    if (!m_bFade) particle.m_fSize = DrawRange(m_Value);
    particle.m_fSizeRate = m_pLink ? (DrawRange(m_pLink->m_Value) - particle.m_fSize) / m_fGap : 0.0f;
}

void CParticleEventColor_Inline::Apply(CParticle& particle) const {
    if (!m_bFade) particle.m_Color = DrawRange(m_Value);
    particle.m_ColorRate = m_pLink ? RateTowards(DrawRange(m_pLink->m_Value), particle.m_Color, m_fGap)
                                   : plat::ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
}

void CParticleEventVel_Inline::Apply(CParticle& particle) const {
    if (!m_bFade) particle.m_VecVelocity = DrawRange(m_Value);
    particle.m_VecVelocityRate =
        m_pLink ? (DrawRange(m_pLink->m_Value) - particle.m_VecVelocity) / m_fGap : plat::Vec3{0.0f, 0.0f, 0.0f};
}

void CParticleEventPos_Inline::Apply(CParticle& particle) const {
    if (!m_bFade) particle.m_VecPos = DrawRange(m_Value);
    // The particle travels to the fade target, or stands still.
    particle.m_VecVelocity =
        m_pLink ? (DrawRange(m_pLink->m_Value) - particle.m_VecPos) / m_fGap : plat::Vec3{0.0f, 0.0f, 0.0f};
}

// Sorting moves the events, so the links, which are pointers to elements, are made afterwards.
// Timers cannot fade and get no links.
void ParticleEventLists::Finish() {
    DrawTimesAndSort(m_Size);
    DrawTimesAndSort(m_Color);
    DrawTimesAndSort(m_Velocity);
    DrawTimesAndSort(m_Position);
    DrawTimesAndSort(m_Timer);
    LinkFades(m_Size);
    LinkFades(m_Color);
    LinkFades(m_Velocity);
    LinkFades(m_Position);
}

CParticleEventSequence::CParticleEventSequence() : m_pEvents(std::make_shared<ParticleEventLists>()) {}

CParticleEventSequence::CParticleEventSequence(const CParticleEventSequence& other) { CopyFrom(other); }

CParticleEventSequence& CParticleEventSequence::operator=(const CParticleEventSequence& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// Live particles are not copied: the copy starts with an empty pool of the same size. The emitted
// total does carry over and counts towards the copy's loop limit. A new field must be added here
// by hand.
void CParticleEventSequence::CopyFrom(const CParticleEventSequence& other) {
    m_strName = other.m_strName;
    m_strTextureName = other.m_strTextureName;
    m_pTexture = other.m_pTexture;
    m_s32SourceBlend = other.m_s32SourceBlend;
    m_s32DestBlend = other.m_s32DestBlend;
    m_EmitRate = other.m_EmitRate;
    m_Lifetime = other.m_Lifetime;
    m_s32NumParticles = other.m_s32NumParticles;
    m_s32Loops = other.m_s32Loops;
    m_SpawnDir = other.m_SpawnDir;
    m_EmitRadius = other.m_EmitRadius;
    m_Gravity = other.m_Gravity;
    m_MatrixOrientation = other.m_MatrixOrientation;
    m_f32EmitRateMultiplier = other.m_f32EmitRateMultiplier;
    m_pEvents = other.m_pEvents;
    m_s64EmittedTotal = other.m_s64EmittedTotal;
    m_bStopEmitting = other.m_bStopEmitting;
    m_fEmitRemainder = other.m_fEmitRemainder;
    m_fEventTick = 0.0f;
    m_s32PoolSize = other.m_s32PoolSize;
    AllocateParticles();
}

void CParticleEventSequence::AllocateParticles() {
    const size_t size = static_cast<size_t>(std::max(m_s32PoolSize, 0));
    m_Particles.assign(size, CParticle{});
    m_Alive.assign(size, 0);
    m_s32LiveCount = 0;
}

void CParticleEventSequence::KillParticles() {
    std::fill(m_Alive.begin(), m_Alive.end(), 0);
    m_s32LiveCount = 0;
    m_s64EmittedTotal = 0;
}

int64_t CParticleEventSequence::EmissionsDue(float dt) {
    const float fRate = DrawRange(m_EmitRate);
    const float e = dt * fRate * m_f32EmitRateMultiplier;
    // A result that is not finite would spoil the remainder for good, so it returns early:
    // positive infinity fills the pool, the rest gives nothing.
    if (!std::isfinite(e)) return e > 0.0f ? m_s32PoolSize : 0;
    float fWhole = std::trunc(e);
    // Fractions are saved up so that low rates still emit. From 0, with 1.25 due per update, four
    // updates emit 1 and bring the remainder to 1.0, which is not above 1; the fifth makes it
    // 1.25, emits 2 and leaves 0.25.
    m_fEmitRemainder += e - fWhole;
    if (m_fEmitRemainder > 1.0f) {
        const float fExtra = std::trunc(m_fEmitRemainder);
        fWhole += fExtra;
        m_fEmitRemainder -= fExtra;
    }
    // No more can be born in one update than the pool holds.
    return static_cast<int64_t>(std::clamp(fWhole, 0.0f, static_cast<float>(m_s32PoolSize)));
}

void CParticleEventSequence::Update(float dt, const plat::Vec3& position, const plat::Matrix* pSpawnMatrix) {
    m_fEventTick += dt;
    if (m_fEventTick > EVENT_TICK_SECONDS) {
        m_fEventTick = 0.0f;
        ApplyEventsToLiveParticles();
    }

    int64_t n = EmissionsDue(dt);
    if (m_s32Loops > 0) {
        // With 2 loops of 100 particles and 195 emitted, 10 due are cut to 5. The product is
        // formed in 64 bits so large loop counts cannot overflow.
        const int64_t s64Cap = static_cast<int64_t>(m_s32Loops) * m_s32NumParticles;
        if (s64Cap < n + m_s64EmittedTotal) n = std::max<int64_t>(s64Cap - m_s64EmittedTotal, 0);
    }
    if (m_bStopEmitting) n = 0;

    plat::Vec3 spawnPoint = position;
    Vec3Range box = m_EmitRadius;
    if (pSpawnMatrix) {
        spawnPoint = plat::Vec3TransformCoord(position, *pSpawnMatrix);
        // The corners are turned as directions, since the matrix's translation is already in the
        // spawn point. A half turn makes -1 to 1 into 1 to -1, so the ends are put back in order.
        const plat::Vec3 a = plat::Vec3TransformNormal(m_EmitRadius.min, *pSpawnMatrix);
        const plat::Vec3 b = plat::Vec3TransformNormal(m_EmitRadius.max, *pSpawnMatrix);
        box.min = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
        box.max = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }

    const size_t size = m_Particles.size();
    size_t i = 0;
    // While births are due, dead slots are filled and expired particles are reborn in place, which
    // leaves the live count unchanged. Newborns do not move until the next update. Births that
    // find no slot are dropped, not saved.
    for (; i < size && n > 0; ++i) {
        CParticle& particle = m_Particles[i];
        if (!m_Alive[i]) {
            GiveBirth(particle, spawnPoint, box);
            m_Alive[i] = 1;
            ++m_s32LiveCount;
            --n;
            continue;
        }
        particle.m_fAge += dt;
        particle.m_fEventClock += dt;
        if (particle.m_fAge >= particle.m_fLifetime) {
            GiveBirth(particle, spawnPoint, box);
            --n;
        } else {
            Integrate(particle, dt);
        }
    }
    for (; i < size; ++i) {
        if (!m_Alive[i]) continue;
        CParticle& particle = m_Particles[i];
        particle.m_fAge += dt;
        particle.m_fEventClock += dt;
        if (particle.m_fAge >= particle.m_fLifetime) {
            m_Alive[i] = 0;
            --m_s32LiveCount;
        } else {
            Integrate(particle, dt);
        }
    }
}

void CParticleEventSequence::GiveBirth(CParticle& particle, const plat::Vec3& spawnPoint, const Vec3Range& box) {
    ++m_s64EmittedTotal;
    particle.m_fAge = 0.0f;
    particle.m_fEventClock = 0.0f;
    particle.m_fLifetime = DrawRange(m_Lifetime);
    particle.m_VecPos = DrawRange(box) + spawnPoint;
    // Both positions start equal, so Render does not blend from where the slot's last particle
    // died.
    particle.m_VecPosBefore = particle.m_VecPos;
    const ParticleEventLists& events = *m_pEvents;
    ApplyAtZero(events.m_Size, particle.m_Cursors[CParticle::LIST_SIZE], particle);
    ApplyAtZero(events.m_Color, particle.m_Cursors[CParticle::LIST_COLOR], particle);
    ApplyAtZero(events.m_Velocity, particle.m_Cursors[CParticle::LIST_VELOCITY], particle);
    // Position comes after velocity because its events overwrite the velocity; in the other order
    // a velocity event at the same time would win.
    ApplyAtZero(events.m_Position, particle.m_Cursors[CParticle::LIST_POSITION], particle);
    uint32_t& timer = particle.m_Cursors[CParticle::LIST_TIMER];
    timer = 0;
    while (timer < events.m_Timer.size() && events.m_Timer[timer].m_fTime == 0.0f) {
        // Sets the event clock but not the age, so the lifetime is unaffected. The other cursors
        // are not moved: with a start at 2, an event at 1 is still due on the next tick.
        particle.m_fEventClock = DrawRange(events.m_Timer[timer].m_Value);
        ++timer;
    }
}

void CParticleEventSequence::Integrate(CParticle& particle, float dt) {
    particle.m_VecPosBefore = particle.m_VecPos;
    // The move uses the velocity from before this step. From rest with gravity -10 and a step of
    // 0.1, the first step moves nothing and leaves velocity -1; the second moves by -0.1.
    particle.m_VecPos = particle.m_VecPos + particle.m_VecVelocity * dt;
    particle.m_Color = particle.m_Color + particle.m_ColorRate * dt;
    particle.m_VecVelocity = particle.m_VecVelocity + particle.m_VecVelocityRate * dt;
    particle.m_fSize += dt * particle.m_fSizeRate;
    const plat::Vec3 gravity = DrawRange(m_Gravity);
    particle.m_VecVelocity = particle.m_VecVelocity + gravity * dt;
}

void CParticleEventSequence::ApplyDueEvents(CParticle& particle) {
    const ParticleEventLists& events = *m_pEvents;
    ApplyDue(events.m_Size, particle.m_Cursors[CParticle::LIST_SIZE], particle);
    ApplyDue(events.m_Color, particle.m_Cursors[CParticle::LIST_COLOR], particle);
    ApplyDue(events.m_Velocity, particle.m_Cursors[CParticle::LIST_VELOCITY], particle);
    ApplyDue(events.m_Position, particle.m_Cursors[CParticle::LIST_POSITION], particle);

    const auto& timers = events.m_Timer;
    uint32_t& cursor = particle.m_Cursors[CParticle::LIST_TIMER];
    if (cursor >= timers.size() || timers[cursor].m_fTime > particle.m_fEventClock) return;
    // Timers that jump onto each other's times would loop for ever: each
    // applies at most once a call.
    std::vector<uint8_t>& applied = TimerScratch(timers.size());
    while (cursor < timers.size() && timers[cursor].m_fTime <= particle.m_fEventClock) {
        if (applied[cursor]) {
            ++cursor;
            continue;
        }
        applied[cursor] = 1;
        const float fOld = particle.m_fEventClock;
        const float fNew = DrawRange(timers[cursor].m_Value);
        particle.m_fEventClock = fNew;
        if (fNew == fOld) {
            ++cursor;
            continue;
        }
        // A changed clock moves the cursors to the new time. A timer at 2 with value 0 sends the
        // clock from 2.03 to 0, so the lists play again from the start on the next tick, and the
        // timer waits for 2 once more.
        particle.m_Cursors[CParticle::LIST_SIZE] = SeekTime(events.m_Size, fNew);
        particle.m_Cursors[CParticle::LIST_COLOR] = SeekTime(events.m_Color, fNew);
        particle.m_Cursors[CParticle::LIST_VELOCITY] = SeekTime(events.m_Velocity, fNew);
        particle.m_Cursors[CParticle::LIST_POSITION] = SeekTime(events.m_Position, fNew);
        cursor = SeekTime(timers, fNew);
    }
}

void CParticleEventSequence::ApplyEventsToLiveParticles() {
    for (size_t i = 0; i < m_Particles.size(); ++i) {
        if (m_Alive[i]) ApplyDueEvents(m_Particles[i]);
    }
}

void CParticleEventSequence::Render(plat::VertexBuffer* pBuffer, uint32_t u32Batch,
                                    const plat::Matrix* pRenderMatrix) {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice || !pBuffer || m_s32LiveCount <= 0) return;
    u32Batch = std::min<uint32_t>(u32Batch, pBuffer->Size() / sizeof(VERTEX_PARTICLE));
    if (u32Batch == 0) return;
    if (pRenderMatrix && !pDevice->SetTransform(plat::TransformType::World, m_MatrixOrientation * *pRenderMatrix)) {
        LOG_FAILED_CALL("pDevice->SetTransform(World, m_MatrixOrientation * *pRenderMatrix)", CALL_FAILED);
    }
    pDevice->SetTexture(0, m_pTexture);
    auto* pVertices = static_cast<VERTEX_PARTICLE*>(pBuffer->Lock(0, 0, plat::LOCK_DISCARD));
    if (!pVertices) return;

    const plat::Matrix& camera = g_ChaseCamera.m_CameraMatrix;
    const plat::Vec3 viewDir{camera.m[2][0], camera.m[2][1], camera.m[2][2]};
    const plat::Vec3 eye = g_ChaseCamera.m_VecEye;
    uint32_t u32Count = 0;
    for (size_t i = 0; i < m_Particles.size(); ++i) {
        if (!m_Alive[i]) continue;
        const CParticle& particle = m_Particles[i];
        // Skips points behind the eye. With a render matrix the positions are local to the owner
        // and cannot be compared with the camera's, so the test is left out.
        if (!pRenderMatrix && plat::Vec3Dot(viewDir, particle.m_VecPos - eye) < 0.0f) continue;
        VERTEX_PARTICLE& vertex = pVertices[u32Count++];
        const plat::Vec3 drawn =
            particle.m_VecPosBefore + (particle.m_VecPos - particle.m_VecPosBefore) * g_fLevelDrawBlend;
        vertex.x = drawn.x;
        vertex.y = drawn.y;
        vertex.z = drawn.z;
        vertex.size = particle.m_fSize;
        vertex.color = PackColor(particle.m_Color);
        // A pool larger than the buffer takes several draws, each filled from vertex 0. If the new
        // lock fails, the remaining particles are not drawn this time.
        if (u32Count == u32Batch) {
            pBuffer->Unlock();
            pDevice->DrawPrimitive(plat::PrimitiveType::PointList, 0, u32Count);
            u32Count = 0;
            pVertices = static_cast<VERTEX_PARTICLE*>(pBuffer->Lock(0, 0, plat::LOCK_DISCARD));
            if (!pVertices) return;
        }
    }
    pBuffer->Unlock();
    if (u32Count > 0) pDevice->DrawPrimitive(plat::PrimitiveType::PointList, 0, u32Count);
}
