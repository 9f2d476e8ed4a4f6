#include "Core/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Clock.h"

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { plat::InstallClock(&m_Clock); }
    void TearDown() override { plat::InstallClock(nullptr); }

    plat::FakeClock m_Clock{1000};
    CTimer m_Timer;
};

TEST_F(TimerTest, CountsOnlyWhileRunning) {
    EXPECT_EQ(m_Timer.GetElapsedMs(), 0u) << "not started";
    ASSERT_TRUE(m_Timer.Start());
    EXPECT_FALSE(m_Timer.Start());
    m_Clock.Advance(250);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 250u);
    m_Clock.Advance(50);
    m_Timer.Pause();  // the 50 ms since the last reading are not counted
    m_Clock.Advance(10000);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 250u);
    m_Timer.Resume();
    m_Clock.Advance(100);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 350u);
    EXPECT_FLOAT_EQ(m_Timer.GetElapsedSeconds(), 0.35f);
}

TEST_F(TimerTest, SecondsKeepTheLastValueWhilePaused) {
    ASSERT_TRUE(m_Timer.Start());
    m_Clock.Advance(1500);
    EXPECT_FLOAT_EQ(m_Timer.GetElapsedSeconds(), 1.5f);
    m_Clock.Advance(500);
    m_Timer.Pause();
    EXPECT_FLOAT_EQ(m_Timer.GetElapsedSeconds(), 1.5f);
}

TEST_F(TimerTest, SurvivesTheSystemCounterWrapping) {
    m_Clock.Set(0xFFFFFF00u);
    ASSERT_TRUE(m_Timer.Start());
    m_Clock.Advance(0x200);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 0x200u);
}

TEST_F(TimerTest, SettingSecondsClampsValuesFromOutside) {
    struct Case {
        float seconds;
        uint32_t ms;
        float stored;
    };
    const Case cases[] = {
        {12.5f, 12500, 12.5f},
        {0.0f, 0, 0.0f},
        {-3.0f, 0, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
        {-std::numeric_limits<float>::infinity(), 0, 0.0f},
        {1e30f, 4294967295u, 4294967.295f},
        {std::numeric_limits<float>::infinity(), 4294967295u, 4294967.295f},
    };
    ASSERT_TRUE(m_Timer.Start());
    for (const Case& c : cases) {
        m_Timer.SetElapsedSeconds(c.seconds);
        EXPECT_EQ(m_Timer.m_u32ElapsedMs, c.ms) << c.seconds;
        EXPECT_FLOAT_EQ(m_Timer.m_fElapsedSeconds, c.stored) << c.seconds;
    }
    m_Timer.SetElapsedSeconds(2.0f);
    m_Clock.Advance(250);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 2250u) << "counts on from the time it was set";
}

TEST_F(TimerTest, SettingSecondsLeavesAPausedClockPaused) {
    ASSERT_TRUE(m_Timer.Start());
    m_Timer.Pause();
    m_Timer.SetElapsedSeconds(4.0f);
    m_Clock.Advance(1000);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 4000u);
}

TEST_F(TimerTest, ReleaseAllowsAFreshStart) {
    ASSERT_TRUE(m_Timer.Start());
    m_Clock.Advance(700);
    m_Timer.GetElapsedMs();
    EXPECT_TRUE(m_Timer.Release());
    EXPECT_FALSE(m_Timer.m_bReady);
    ASSERT_TRUE(m_Timer.Start());
    EXPECT_EQ(m_Timer.GetElapsedMs(), 0u);
}

}  // namespace

namespace {

class TimerCorrectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::InstallClock(&m_Clock);
        ASSERT_TRUE(m_Timer.Start());
    }
    void TearDown() override { plat::InstallClock(nullptr); }

    plat::FakeClock m_Clock{1000};
    CTimer m_Timer;
};

// A network match's clock never stops; resuming it (the help screen closed,
// the window back in front) must not drop the time since its last reading.
TEST_F(TimerCorrectionTest, ResumingARunningClockKeepsTheTimeSinceItsLastReading) {
    m_Clock.Advance(100);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 100u);
    m_Clock.Advance(30000);
    m_Timer.Resume();
    EXPECT_EQ(m_Timer.GetElapsedMs(), 30100u);
}

TEST_F(TimerCorrectionTest, AdvanceCountsOnAtOnce) {
    m_Clock.Advance(100);
    m_Timer.Advance(1080);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1180u);
    EXPECT_FLOAT_EQ(m_Timer.GetElapsedSeconds(), 1.18f);
    EXPECT_EQ(m_Timer.GetSteadyMs(), 1180u);
}

// Held back, the clock counts at half pace and never goes back, while its
// steady time keeps the system clock's pace from the corrected value.
TEST_F(TimerCorrectionTest, HoldBackSlowsTheClockWithoutGoingBack) {
    m_Clock.Advance(1000);
    m_Timer.HoldBack(300);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1000u);
    EXPECT_EQ(m_Timer.GetSteadyMs(), 700u);
    uint32_t u32Last = m_Timer.GetElapsedMs();
    for (int i = 0; i < 100; ++i) {
        m_Clock.Advance(7);
        const uint32_t u32Now = m_Timer.GetElapsedMs();
        EXPECT_GE(u32Now, u32Last);
        EXPECT_LE(u32Now - u32Last, 7u);
        u32Last = u32Now;
        EXPECT_EQ(m_Timer.GetSteadyMs(), 700u + 7u * (i + 1));
    }
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1400u) << "300 ms held back over 525 ms, 4 of every 7";
    EXPECT_EQ(m_Timer.m_u32HoldBackMs, 0u);
    // Advancing gives back what is still held first.
    m_Timer.HoldBack(50);
    m_Timer.Advance(80);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1430u);
    EXPECT_EQ(m_Timer.GetSteadyMs(), 1430u);
    // Setting the clock drops what was held back.
    m_Timer.HoldBack(50);
    m_Timer.SetElapsedSeconds(2.0f);
    EXPECT_EQ(m_Timer.GetSteadyMs(), 2000u);
}

// A few milliseconds behind, the clock counts them on one in every 8 it
// reads, and none in readings too short for one more not to show.
TEST_F(TimerCorrectionTest, RunAheadCountsOnAMillisecondInEveryEight) {
    m_Clock.Advance(1000);
    m_Timer.RunAhead(5);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1000u);
    EXPECT_EQ(m_Timer.GetSteadyMs(), 1005u);
    for (int i = 0; i < 10; ++i) {
        m_Clock.Advance(2);
        EXPECT_EQ(m_Timer.GetElapsedMs(), 1002u + 2u * i) << "a 2 ms reading was lengthened";
    }
    m_Clock.Advance(16);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1038u);
    m_Clock.Advance(16);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1056u);
    m_Clock.Advance(16);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1073u);
    m_Clock.Advance(16);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1089u);
    EXPECT_EQ(m_Timer.GetSteadyMs(), 1089u);
    // Held back, what is still to come is given up first; run ahead, what
    // is still held back is given back first.
    m_Timer.RunAhead(6);
    m_Timer.HoldBack(10);
    EXPECT_EQ(m_Timer.GetSteadyMs(), 1085u);
    m_Timer.RunAhead(4);
    EXPECT_EQ(m_Timer.GetSteadyMs(), 1089u);
    m_Clock.Advance(16);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 1105u);
}

}  // namespace

namespace {

TEST_F(TimerCorrectionTest, AdvanceStopsAtTheLargestTime) {
    m_Clock.Advance(100);
    m_Timer.Advance(0xFFFFFFF0u);
    EXPECT_EQ(m_Timer.GetElapsedMs(), 0xFFFFFFFFu);
}

}  // namespace
