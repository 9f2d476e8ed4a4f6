/*
 * Pins down a fake clock that moves on command and a system clock that must not step back. The
 * installed clock is shared state behind GetClock, TimeMs and SleepMs, so the test that installs
 * its local fake removes it before returning.
 */
#include "Platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTest, FakeClockMovesOnlyWhenToldAndSleepAdvancesIt) {
    plat::FakeClock clock(0xFFFFFFF0u);
    EXPECT_EQ(clock.NowMs(), 0xFFFFFFF0u);
    EXPECT_EQ(clock.NowMs(), 0xFFFFFFF0u);
    clock.SleepMs(10);
    EXPECT_EQ(clock.NowMs(), 0xFFFFFFFAu);
    // 0xFFFFFFFA + 0x16 is 0x100000010, of which 32 bits keep 0x10.
    clock.Advance(0x16);
    EXPECT_EQ(clock.NowMs(), 0x10u) << "wraps like a 32-bit counter";
    clock.Set(5);
    EXPECT_EQ(clock.NowMs(), 5u);
}

TEST(ClockTest, TheInstalledClockServesEveryReadUntilRemoved) {
    plat::FakeClock clock(777);
    plat::InstallClock(&clock);
    EXPECT_EQ(&plat::GetClock(), &clock);
    EXPECT_EQ(plat::TimeMs(), 777u);
    plat::SleepMs(23);
    EXPECT_EQ(plat::TimeMs(), 800u);
    plat::InstallClock(nullptr);
    EXPECT_NE(dynamic_cast<plat::SystemClock*>(&plat::GetClock()), nullptr);
}

TEST(ClockTest, SystemClockNeverRunsBackAndSleepsAtLeastAsLongAsAsked) {
    plat::SystemClock clock;
    const uint32_t start = clock.NowMs();
    uint32_t previous = start;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t now = clock.NowMs();
        // Unsigned subtraction survives a counter wrap, while a step back of 1 gives 0xFFFFFFFF
        // and fails.
        ASSERT_LE(static_cast<uint32_t>(now - previous), 1000u);
        previous = now;
    }
    clock.SleepMs(15);
    EXPECT_GE(static_cast<uint32_t>(clock.NowMs() - start), 15u);
}

}  // namespace
