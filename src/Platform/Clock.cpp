#include "Platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace plat {

uint32_t SystemClock::NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Keeping only the low 32 bits gives the wrap-around the game expects.
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u +
                        static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void SystemClock::SleepMs(uint32_t ms) {
    timespec left{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    // A signal may cut the sleep short; sleep out the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

namespace {

// Function-local statics so the clock works from static initialisers too
// (the shared random table is filled before main).
SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

IClock*& InstalledClock() {
    static IClock* clock = nullptr;
    return clock;
}

}  // namespace

void InstallClock(IClock* clock) { InstalledClock() = clock; }

IClock& GetClock() {
    IClock* clock = InstalledClock();
    return clock ? *clock : TheSystemClock();
}

}  // namespace plat
