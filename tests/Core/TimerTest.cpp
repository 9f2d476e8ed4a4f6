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
