#include "Networking/NetClockSync.h"

#include <algorithm>
#include <cmath>

namespace {

// Two clocks on different machines may run apart a little: what is known
// widens by a millisecond a second (1000 ppm, far more than a quartz drifts).
constexpr int64_t DRIFT_ALLOWANCE_MS_PER_S = 1;
// What is known within this many milliseconds is known closely.
constexpr int64_t CLOSE_MS = 250;

}  // namespace

void CNetClockSync::Reset() {
    m_u32StaleAnswers += static_cast<uint32_t>(m_uEchoes);
    m_uEchoes = 0;
    m_bKnown = false;
    m_s64Low = m_s64High = 0;
    m_u32Answers = 0;
    m_bPingDue = false;
}

void CNetClockSync::ClockSet() {
    Reset();
    m_bPingDue = true;
}

void CNetClockSync::PingSent(uint32_t u32Now) {
    m_u32LastPingMs = u32Now;
    m_bPingDue = false;
}

bool CNetClockSync::IsPingDue(uint32_t u32Now) const {
    return m_bPingDue || u32Now - m_u32LastPingMs >= PING_INTERVAL_MS;
}

void CNetClockSync::EchoSent(uint32_t u32Now) {
    if (m_uEchoes == MAX_ECHOES) {
        // A host that answers none: the oldest are given up for stale.
        m_u32StaleAnswers += 1;
        std::copy(m_u32Echoes + 1, m_u32Echoes + MAX_ECHOES, m_u32Echoes);
        --m_uEchoes;
    }
    m_u32Echoes[m_uEchoes++] = u32Now;
}

int64_t CNetClockSync::HostClock(float fHostSeconds, uint32_t u32Now) {
    // Answers come in the order of the echoes: the stale ones first.
    if (m_u32StaleAnswers > 0) {
        --m_u32StaleAnswers;
        return 0;
    }
    if (m_uEchoes == 0) return 0;
    const uint32_t u32EchoMs = m_u32Echoes[0];
    std::copy(m_u32Echoes + 1, m_u32Echoes + m_uEchoes, m_u32Echoes);
    --m_uEchoes;
    // The host's reading in milliseconds, give or take half a float step
    // and the host's own rounding to whole milliseconds. A reading no game
    // clock can hold (past its 32 bits of milliseconds) is no host's: it
    // tells nothing, and the client's clock stays as it was.
    const double dHostMs = static_cast<double>(fHostSeconds) * 1000.0;
    if (!(dHostMs >= 0.0 && dHostMs <= static_cast<double>(UINT32_MAX))) return 0;
    const int64_t s64Slack = static_cast<int64_t>(std::ceil(dHostMs * std::ldexp(1.0, -24))) + 1;
    const int64_t s64HostMs = std::llround(dHostMs);
    // Unsigned difference: the client's clock wraps as the host's does.
    const int64_t s64Waited = static_cast<int64_t>(static_cast<uint32_t>(u32Now - u32EchoMs));
    int64_t s64Low = s64HostMs - static_cast<int64_t>(u32Now) - s64Slack;
    int64_t s64High = s64Low + s64Waited + 2 * s64Slack;
    if (m_bKnown) {
        const int64_t s64Drift =
            static_cast<int64_t>(static_cast<uint32_t>(u32Now - m_u32LastAnswerMs)) * DRIFT_ALLOWANCE_MS_PER_S / 1000 + 1;
        const int64_t s64KnownLow = m_s64Low - s64Drift;
        const int64_t s64KnownHigh = m_s64High + s64Drift;
        // A host's clock that no longer fits what was known (it was set
        // anew) starts the knowledge afresh from this answer.
        if (s64Low <= s64KnownHigh && s64KnownLow <= s64High) {
            s64Low = std::max(s64Low, s64KnownLow);
            s64High = std::min(s64High, s64KnownHigh);
        }
    }
    m_bKnown = true;
    m_u32LastAnswerMs = u32Now;
    ++m_u32Answers;
    // Known closely, the client's clock goes to the middle of what is known;
    // known only roughly (a long frame came between), only as far as it
    // must to be inside, so it never overshoots. What is known moves with
    // the clock; a few milliseconds are left as they are.
    const int64_t s64Target = s64High - s64Low <= CLOSE_MS ? s64Low + (s64High - s64Low) / 2
                                                            : std::clamp<int64_t>(0, s64Low, s64High);
    const int64_t s64Correction = std::abs(s64Target) >= DEADBAND_MS ? s64Target : 0;
    m_s64Low = s64Low - s64Correction;
    m_s64High = s64High - s64Correction;
    return s64Correction;
}
