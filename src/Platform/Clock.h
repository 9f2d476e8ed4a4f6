#pragma once
#include <cstdint>

// The system millisecond time the game paces itself by. It is a 32-bit count
// that wraps after about 49.7 days, so every user takes differences of two
// readings in unsigned arithmetic and never compares readings directly.
namespace plat {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The real clock: CLOCK_MONOTONIC, so changes of the wall clock never make
// the game jump.
class SystemClock final : public IClock {
public:
    uint32_t NowMs() override;
    void SleepMs(uint32_t ms) override;
};

// A clock that only moves when told: tests advance it to drive frames, and a
// sleep advances it by the time slept instead of waiting.
class FakeClock final : public IClock {
public:
    explicit FakeClock(uint32_t startMs = 0) : m_u32NowMs(startMs) {}
    uint32_t NowMs() override { return m_u32NowMs; }
    void SleepMs(uint32_t ms) override { m_u32NowMs += ms; }
    void Advance(uint32_t ms) { m_u32NowMs += ms; }
    void Set(uint32_t nowMs) { m_u32NowMs = nowMs; }

private:
    uint32_t m_u32NowMs;
};

// Every clock read of the game goes through the installed clock. Installing
// nullptr puts the system clock back. The caller keeps the clock alive while
// it is installed.
void InstallClock(IClock* clock);
IClock& GetClock();

// Shorthands for the installed clock.
inline uint32_t TimeMs() { return GetClock().NowMs(); }
inline void SleepMs(uint32_t ms) { GetClock().SleepMs(ms); }

}  // namespace plat
