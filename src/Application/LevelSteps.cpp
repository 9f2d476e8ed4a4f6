// A match plays the same at any frame rate: the level, its pilots' rolls and
// its objects' turns are tuned per update, so the level is advanced in whole
// steps of one length, as many as the game clock has passed, however many
// frames a display draws in between.
#include <time.h>

#include "Application/Game.h"
#include "Core/Timer.h"
#include "Input/Input.h"
#include "World/Level.h"

namespace {

uint64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

void CGame::StartLevelClock() {
    m_u32LevelClockMs = m_u32LastHeldReading = g_Timer.GetElapsedMs();
    m_u32LevelHeldMs = 0;
    g_Input.SyncStepActions();
}

uint32_t CGame::FightClockMs() { return g_Timer.GetElapsedMs() - m_u32LevelHeldMs; }

bool CGame::CountHeldTime() {
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    const uint32_t u32Passed = u32Now - m_u32LastHeldReading;
    m_u32LastHeldReading = u32Now;
    // A network match's peers play on behind any menu: its time counts.
    const bool bHeld = m_pLevel && m_pLevel->m_s32State == LEVEL_STATE_HELD && !m_NetSocket.m_bActive;
    if (bHeld) m_u32LevelHeldMs += u32Passed;
    return bHeld;
}

void CGame::StepLevel(void (CGame::*pfnStep)()) {
    if (CountHeldTime()) {
        // Nothing pressed in the menus over the held level acts when it
        // goes on.
        g_Input.SyncStepActions();
        return;
    }
    const uint32_t u32Now = FightClockMs();
    // Signed: a client's clock set back by its host must not read as four
    // billion milliseconds to catch up.
    const int64_t s64Behind = static_cast<int64_t>(u32Now) - static_cast<int64_t>(m_u32LevelClockMs);
    if (s64Behind < 0) {
        m_u32LevelClockMs = u32Now;
        return;
    }
    constexpr int64_t s64MaxBehind = static_cast<int64_t>(LEVEL_STEP_MS) * LEVEL_STEPS_PER_FRAME_MAX;
    // A stall: the rules' clocks go on with the game clock, the ships move
    // only as far as the steps one frame may run.
    if (s64Behind > s64MaxBehind) m_u32LevelClockMs = u32Now - static_cast<uint32_t>(s64MaxBehind);
    if (u32Now - m_u32LevelClockMs < LEVEL_STEP_MS) return;
    const uint32_t u32FrameMs = m_u32FrameMs;
    const float fFrameSeconds = m_fFrameSeconds;
    m_u32FrameMs = LEVEL_STEP_MS;
    m_fFrameSeconds = static_cast<float>(LEVEL_STEP_MS) * 0.001f;
    const uint64_t u64CpuBefore = ThreadCpuNs();
    while (u32Now - m_u32LevelClockMs >= LEVEL_STEP_MS && m_pLevel && m_pLevel->m_bReady) {
        m_u32LevelClockMs += LEVEL_STEP_MS;
        g_Timer.HoldAt(m_u32LevelClockMs);
        (this->*pfnStep)();
        ++m_u64LevelSteps;
    }
    m_u64LevelStepCpuNs += ThreadCpuNs() - u64CpuBefore;
    g_Timer.EndHold();
    m_u32FrameMs = u32FrameMs;
    m_fFrameSeconds = fFrameSeconds;
}

void CGame::LocalLevelStep() {
    g_Input.BeginStepActions();
    m_pLevel->Update();
    g_Input.EndStepActions();
}

float CGame::DrawBlend() {
    const int64_t s64Since = static_cast<int64_t>(FightClockMs()) - static_cast<int64_t>(m_u32LevelClockMs);
    if (s64Since <= 0) return 0.0f;
    if (s64Since >= LEVEL_STEP_MS) return 1.0f;
    return static_cast<float>(s64Since) / static_cast<float>(LEVEL_STEP_MS);
}
