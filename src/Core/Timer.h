#pragma once
#include <cstdint>

#include "Core/StdInterface.h"

// The pausable game clock every frame takes its time step from. It counts
// only while running; m_bCreated means started, m_bReady running. Time is
// read from the installed platform clock, so tests drive it with a fake one.
class CTimer : public CStdInterface {
public:
    CTimer();
    ~CTimer() override;

    bool Reset() override;
    bool Release() override;

    // False when already started; otherwise running from 0.
    bool Start();
    // Stops counting; time since the last reading is not counted.
    void Pause();
    // Counts on from now. A running clock goes on as it was: the time since
    // its last reading still counts (a network match's clock never stops,
    // so closing its help screen must not drop the time it showed).
    void Resume();
    uint32_t GetElapsedMs();
    float GetElapsedSeconds();
    // NaN and negative values give 0, values past the 32-bit millisecond
    // range give the largest; running is not changed.
    void SetElapsedSeconds(float seconds);
    // A match's level moves in whole steps of its own clock, and one frame
    // may run several of them: while a step runs, the clock reads that
    // step's time, so each step sees its own moment and not the frame's.
    void HoldAt(uint32_t u32Ms);
    void EndHold();
    // A network client keeps its clock on its host's. Behind, it counts the
    // milliseconds on at once; ahead, it never goes back (every time taken
    // from it would read as an age of four billion milliseconds), but counts
    // that much less over the time to come, at most half of each reading's
    // time, until it is on the host's.
    void Advance(uint32_t u32Ms);
    void HoldBack(uint32_t u32Ms);
    // A few milliseconds behind, it counts them on over the time to come,
    // one more in every RUN_AHEAD_PACE_MS it reads, so nothing drawn by it
    // is seen to leap.
    static constexpr uint32_t RUN_AHEAD_PACE_MS = 8;
    void RunAhead(uint32_t u32Ms);
    // Where the clock is headed: the elapsed time less what is still held
    // back, and with what is still to be counted on. It moves on at the system clock's pace while the clock slows.
    uint32_t GetSteadyMs();

    uint32_t m_u32ElapsedMs;
    uint32_t m_u32LastTick;
    float m_fElapsedSeconds;
    uint8_t m_bHeld;
    uint32_t m_u32HeldMs;
    uint32_t m_u32HoldBackMs;
    uint32_t m_u32RunAheadMs = 0;

private:
    void Update();
};

extern CTimer g_Timer;
