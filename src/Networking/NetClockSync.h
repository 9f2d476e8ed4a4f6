#pragma once
#include <cstddef>
#include <cstdint>

// A client keeps its game clock on its host's all match long, however late
// the host's settings (message 8, whose clock is as old as the accept) were
// read and however long the frames were meanwhile.
//
// Every ping of the client (the keep-alive, and one at entering the map and
// whenever 2 s passed without one) is answered by the host's pong; the
// client echoes it, and the host answers the echo with its clock (message
// 11). The host read that clock after the echo left (t1 by the client's
// clock) and before the answer was read (t3), so the host's clock less the
// client's lies between S - t3 and S - t1 (S the host's reading). The
// bounds of every answer together narrow the difference to within a few
// milliseconds whatever the two copies' frame lengths: a long frame only
// gives a wide answer, never a wrong one. Each new answer moves the client's
// clock to the middle of what is known, when that is more than a few
// milliseconds off.
//
// Every time here is the client's steady clock (CTimer::GetSteadyMs), which
// keeps the system clock's pace while the game clock slows to fall back.
class CNetClockSync {
public:
    // A ping goes out at once when the client enters the map, then after
    // this long without one.
    static constexpr uint32_t PING_INTERVAL_MS = 2000;
    // A correction smaller than this is not made.
    static constexpr int64_t DEADBAND_MS = 4;
    // A clock behind by no more than this counts the time on over the
    // next frames (CTimer::RunAhead), so the ships are not seen to leap;
    // further behind, it jumps.
    static constexpr int64_t RUN_AHEAD_MOST_MS = 50;

    // Nothing known: a new clock (the host's settings set it) or a new
    // session. Answers still due to echoes sent before are passed over.
    void Reset();
    // The client's clock was set from the host's settings: what came before
    // counts no more, and a ping is due at once.
    void ClockSet();
    // A ping went out now, of either kind.
    void PingSent(uint32_t u32Now);
    bool IsPingDue(uint32_t u32Now) const;
    // The client echoed the host's pong now.
    void EchoSent(uint32_t u32Now);
    // The host's clock arrived (message 11, in seconds) now: the
    // milliseconds to move the client's clock by, 0 for none. The caller
    // moves it (CTimer::Advance or CTimer::HoldBack). A reading that is not
    // a number, below 0 or past what the clock holds is passed over.
    int64_t HostClock(float fHostSeconds, uint32_t u32Now);

    // What is known of the host's clock less the client's, in milliseconds,
    // after the corrections made; valid once an answer came.
    bool IsKnown() const { return m_bKnown; }
    int64_t Low() const { return m_s64Low; }
    int64_t High() const { return m_s64High; }
    // The answers that narrowed it, since the last Reset or ClockSet.
    uint32_t Answers() const { return m_u32Answers; }

private:
    static constexpr size_t MAX_ECHOES = 8;
    // The echoes the host has yet to answer, oldest first: the host answers
    // each in turn.
    uint32_t m_u32Echoes[MAX_ECHOES] = {};
    size_t m_uEchoes = 0;
    // Answers still to come to echoes that belong to an older clock.
    uint32_t m_u32StaleAnswers = 0;
    bool m_bKnown = false;
    int64_t m_s64Low = 0;
    int64_t m_s64High = 0;
    uint32_t m_u32LastAnswerMs = 0;
    uint32_t m_u32Answers = 0;
    bool m_bPingDue = false;
    uint32_t m_u32LastPingMs = 0;
};
