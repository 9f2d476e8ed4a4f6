#include "Core/Timer.h"

#include <cmath>

#include "Platform/Clock.h"

CTimer g_Timer;

CTimer::CTimer() : m_u32ElapsedMs(0), m_u32LastTick(0), m_fElapsedSeconds(0.0f), m_bHeld(0), m_u32HeldMs(0) {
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
    m_u32LastTick = plat::TimeMs();
    m_bReady = 1;
}

void CTimer::Update() {
    if (!m_bReady) return;
    const uint32_t now = plat::TimeMs();
    // Unsigned difference: a wrap of the system counter is harmless.
    m_u32ElapsedMs += now - m_u32LastTick;
    m_u32LastTick = now;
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
}

void CTimer::HoldAt(uint32_t u32Ms) {
    m_bHeld = 1;
    m_u32HeldMs = u32Ms;
}

void CTimer::EndHold() { m_bHeld = 0; }
