#include "Core/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Platform/Clock.h"

CTimer g_Timer;

CTimer::CTimer()
    : m_u32ElapsedMs(0), m_u32LastTick(0), m_fElapsedSeconds(0.0f), m_bHeld(0), m_u32HeldMs(0), m_u32HoldBackMs(0) {
    Reset();
}

CTimer::~CTimer() { Release(); }

bool CTimer::Reset() {
    CStdInterface::Reset();
    m_u32ElapsedMs = 0;
    m_u32LastTick = 0;
    m_fElapsedSeconds = 0.0f;
    m_bHeld = 0;
    m_u32HeldMs = 0;
    m_u32HoldBackMs = 0;
    m_u32RunAheadMs = 0;
    return false;
}

bool CTimer::Release() {
    const bool wasStarted = m_bCreated != 0;
    m_bCreated = 0;
    m_bReady = 0;
    return wasStarted;
}

bool CTimer::Start() {
    if (m_bCreated) return false;
    m_bReady = 1;
    m_bCreated = 1;
    m_u32ElapsedMs = 0;
    m_fElapsedSeconds = 0.0f;
    m_u32LastTick = plat::TimeMs();
    return true;
}

void CTimer::Pause() { m_bReady = 0; }

void CTimer::Resume() {
    if (m_bReady) {
        Update();
        return;
    }
    m_u32LastTick = plat::TimeMs();
    m_bReady = 1;
}

void CTimer::Update() {
    if (!m_bReady) return;
    const uint32_t now = plat::TimeMs();
    // Unsigned difference: a wrap of the system counter is harmless.
    uint32_t u32Passed = now - m_u32LastTick;
    m_u32LastTick = now;
    if (m_u32HoldBackMs != 0) {
        const uint32_t u32Kept = std::min(m_u32HoldBackMs, u32Passed - u32Passed / 2);
        m_u32HoldBackMs -= u32Kept;
        u32Passed -= u32Kept;
    }
    // One more millisecond in every RUN_AHEAD_PACE_MS of this reading: a
    // reading shorter than that (a frame of a few milliseconds) gets none,
    // since even one more would show.
    const uint32_t u32Extra = std::min(m_u32RunAheadMs, u32Passed / RUN_AHEAD_PACE_MS);
    m_u32RunAheadMs -= u32Extra;
    u32Passed += u32Extra;
    m_u32ElapsedMs += u32Passed;
}

uint32_t CTimer::GetElapsedMs() {
    if (m_bHeld) return m_u32HeldMs;
    Update();
    return m_u32ElapsedMs;
}

float CTimer::GetElapsedSeconds() {
    if (m_bHeld) return static_cast<float>(m_u32HeldMs) * 0.001f;
    if (m_bReady) {
        Update();
        m_fElapsedSeconds = static_cast<float>(m_u32ElapsedMs) * 0.001f;
    }
    return m_fElapsedSeconds;
}

void CTimer::SetElapsedSeconds(float seconds) {
    // The value comes from the network host; it must not make the
    // conversion to milliseconds undefined.
    constexpr double kMaxSeconds = 4294967295.0 / 1000.0;
    double clamped = static_cast<double>(seconds);
    if (!(clamped > 0.0)) clamped = 0.0;
    if (clamped > kMaxSeconds) clamped = kMaxSeconds;
    m_u32ElapsedMs = static_cast<uint32_t>(clamped * 1000.0);
    m_fElapsedSeconds = static_cast<float>(clamped);
    m_u32LastTick = plat::TimeMs();
    m_u32HoldBackMs = 0;
    m_u32RunAheadMs = 0;
}

void CTimer::HoldAt(uint32_t u32Ms) {
    m_bHeld = 1;
    m_u32HeldMs = u32Ms;
}

void CTimer::EndHold() { m_bHeld = 0; }

void CTimer::Advance(uint32_t u32Ms) {
    Update();
    // What is still held back is given back first.
    const uint32_t u32Returned = std::min(u32Ms, m_u32HoldBackMs);
    m_u32HoldBackMs -= u32Returned;
    // A clock from outside cannot make it wrap: it stops at its largest.
    const uint64_t u64Advanced = static_cast<uint64_t>(m_u32ElapsedMs) + (u32Ms - u32Returned);
    m_u32ElapsedMs = static_cast<uint32_t>(std::min<uint64_t>(u64Advanced, UINT32_MAX));
    m_fElapsedSeconds = static_cast<float>(m_u32ElapsedMs) * 0.001f;
}

void CTimer::RunAhead(uint32_t u32Ms) {
    Update();
    const uint32_t u32Returned = std::min(u32Ms, m_u32HoldBackMs);
    m_u32HoldBackMs -= u32Returned;
    m_u32RunAheadMs += u32Ms - u32Returned;
}

void CTimer::HoldBack(uint32_t u32Ms) {
    Update();
    // What is still to be counted on is given up first.
    const uint32_t u32GivenUp = std::min(u32Ms, m_u32RunAheadMs);
    m_u32RunAheadMs -= u32GivenUp;
    u32Ms -= u32GivenUp;
    // Never more than the clock has counted: it cannot go below 0.
    const uint64_t u64Wanted = static_cast<uint64_t>(m_u32HoldBackMs) + u32Ms;
    m_u32HoldBackMs = static_cast<uint32_t>(std::min<uint64_t>(m_u32ElapsedMs, u64Wanted));
}

uint32_t CTimer::GetSteadyMs() {
    const uint32_t u32Elapsed = GetElapsedMs();
    return u32Elapsed - std::min(u32Elapsed, m_u32HoldBackMs) + m_u32RunAheadMs;
}
