/*
 * Runs the full-screen fade through its in, hold, out and done phases on a fake clock, so that the
 * timing is exact and needs no waiting. The fixture's Frame moves the clock and the global frame
 * time together and then updates the fade; the tests read the fade's fields and the colours in its
 * vertex buffer between frames. Further tests cover zero, negative and special durations, stopping
 * and restarting, the draw itself and a buffer that can't be filled.
 */
#include "Display/ScreenFade.h"

#include <cmath>

#include "Application/Game.h"
#include "Core/Timer.h"
#include "Display/DisplayAnimFixture.h"
#include "Platform/Clock.h"

namespace {

// Alpha is the top byte, so a fade to this colour ends at a quad alpha of 255.
constexpr uint32_t BLACK = 0xFF000000;

class ScreenFadeTest : public DisplayAssetTest {
protected:
    ScreenFadeTest() {
        // The fake clock is installed before the timer starts and, in the destructor, removed only
        // after the timer is released, so the timer runs on this clock alone.
        plat::InstallClock(&m_Clock);
        g_Timer.Start();
        // The fade sizes its quad from the current mode, so one must be set before a fade starts.
        g_Display.m_CurrentMode = DisplayModeRecord{800, 600, 0, 0, 32, 0};
        m_Fade.Create();
    }
    // Takes the clock out because m_Clock dies with the fixture, and clears the frame time because
    // that is a global other tests share.
    ~ScreenFadeTest() override {
        m_Fade.Release();
        g_Timer.Release();
        plat::InstallClock(nullptr);
        g_Game.m_fFrameSeconds = 0.0f;
    }

    // One frame of ms milliseconds on the game clock.
    void Frame(uint32_t ms) {
        m_Clock.Advance(ms);
        g_Game.m_fFrameSeconds = float(ms) * 0.001f;
        // A fade that has ended clears m_bReady, and from then on further frames must not update
        // it.
        if (m_Fade.m_bReady) m_Fade.Update();
    }
    // Runs frames of ms until total milliseconds have passed.
    void Run(uint32_t total, uint32_t ms = 50) {
        // Whole frames only: a total that is no multiple of ms overshoots, so Run(120) would run
        // three frames of 50, or 150 ms.
        for (uint32_t t = 0; t < total; t += ms) Frame(ms);
    }
    // Needs a vertex buffer, which exists only while a fade runs and its quad could be filled.
    const FadeVertexFormatStruct* Quad() const {
        return reinterpret_cast<const FadeVertexFormatStruct*>(m_Fade.m_pVB->Data());
    }
    uint32_t QuadAlpha() const { return Quad()[0].color >> 24; }

    plat::FakeClock m_Clock;
    CScreenFade m_Fade;
};

TEST_F(ScreenFadeTest, HalfSecondInHoldOutEndsByItselfAfterOneAndAHalfSeconds) {
    // Hold and fade-out both take over the 0.5 seconds of the fade-in, which makes 1.5 seconds in
    // all.
    m_Fade.Start(BLACK, 0.5f, FADE_TIME_AS_FADE_IN, FADE_TIME_AS_FADE_IN);
    EXPECT_EQ(m_Fade.m_u32Phase, FADE_PHASE_IN);
    EXPECT_EQ(QuadAlpha(), 0u);
    // Four frames of 50 ms reach 0.4 of the ramp, and 0.4 * 255 = 102.
    Run(200);
    // 0.2 s of a 0.5 s ramp to full.
    EXPECT_EQ(QuadAlpha(), 102u);
    EXPECT_FALSE(m_Fade.m_bCovered);
    Run(300);
    EXPECT_EQ(m_Fade.m_u32Phase, FADE_PHASE_HOLD);
    EXPECT_TRUE(m_Fade.m_bCovered);
    EXPECT_EQ(QuadAlpha(), 255u);
    Run(500);
    EXPECT_EQ(m_Fade.m_u32Phase, FADE_PHASE_OUT);
    Run(250);
    EXPECT_TRUE(m_Fade.m_bReady);
    EXPECT_LT(QuadAlpha(), 255u);
    // Ends 50 ms past the 1.5 seconds, so rounding in the summed frame times can't leave the fade
    // one frame short.
    Run(300);
    EXPECT_FALSE(m_Fade.m_bReady);
    EXPECT_FALSE(m_Fade.m_bCovered);
    EXPECT_EQ(m_Fade.m_u32Phase, FADE_PHASE_DONE);
    // The end frees the buffer but keeps the object created, so it can be started again.
    EXPECT_FALSE(m_Fade.m_pVB);
    EXPECT_TRUE(m_Fade.m_bCreated);
}

TEST_F(ScreenFadeTest, HoldUntilStoppedThenStopTrueFadesOutOverTheFadeOutTime) {
    m_Fade.Start(BLACK, 0.2f, FADE_HOLD_UNTIL_STOPPED, 0.4f);
    Run(5000, 100);
    EXPECT_EQ(m_Fade.m_u32Phase, FADE_PHASE_HOLD);
    EXPECT_TRUE(m_Fade.m_bCovered);
    // The phase changes within the call, without waiting for the next update.
    m_Fade.Stop(true);
    EXPECT_EQ(m_Fade.m_u32Phase, FADE_PHASE_OUT);
    // Half of the 0.4 second fade-out: 255 * 0.5 = 127.5, hence the tolerance of 1 below.
    Run(200);
    EXPECT_TRUE(m_Fade.m_bReady);
    // Halfway down from the full colour.
    EXPECT_NEAR(int(QuadAlpha()), 128, 1);
    Run(250);
    EXPECT_FALSE(m_Fade.m_bReady);
}

TEST_F(ScreenFadeTest, ZeroFadeInCoversAtTheFirstUpdateEvenWithNoFrameTime) {
    m_Fade.Start(0x80FF0000, 0.0f, FADE_HOLD_UNTIL_STOPPED, 0.0f);
    Frame(0);
    EXPECT_TRUE(m_Fade.m_bCovered);
    EXPECT_EQ(Quad()[5].color, 0x80FF0000u);
    // Dividing by a duration of zero would give an infinite rate, and infinity times a frame time
    // of zero is not a number.
    EXPECT_TRUE(std::isfinite(m_Fade.m_fCurrentAlpha));
    EXPECT_FLOAT_EQ(m_Fade.m_fCurrentAlpha, 128.0f / 255.0f);
    // A zero fade-out is a step too.
    m_Fade.Stop(true);
    Frame(0);
    EXPECT_FALSE(m_Fade.m_bReady);
}

TEST_F(ScreenFadeTest, SpecialAndNegativeTimes) {
    struct Case {
        float in, hold, out;
        float wantIn, wantHold, wantOut;
    };
    // In the hold or out place, -1 copies the fade-in time after that has been corrected, so a
    // fade-in of -1 becomes 0 and the copies do too. A hold of -2 is kept as the mark for holding
    // until stopped, while -2 as fade-out falls back to the fade-in time. Other negative times
    // become 0.
    const Case cases[] = {
        {0.5f, -1.0f, -1.0f, 0.5f, 0.5f, 0.5f},
        {0.5f, -2.0f, -2.0f, 0.5f, -2.0f, 0.5f},
        {-1.0f, -1.0f, 0.3f, 0.0f, 0.0f, 0.3f},
        {-3.0f, -5.0f, -7.0f, 0.0f, 0.0f, 0.0f},
        {0.25f, 1.0f, 2.0f, 0.25f, 1.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " " << c.hold << " " << c.out);
        m_Fade.Start(BLACK, c.in, c.hold, c.out);
        EXPECT_EQ(m_Fade.m_fPhaseDurations[0], c.wantIn);
        EXPECT_EQ(m_Fade.m_fPhaseDurations[1], c.wantHold);
        EXPECT_EQ(m_Fade.m_fPhaseDurations[2], c.wantOut);
        EXPECT_TRUE(std::isfinite(m_Fade.m_fFadeInRate));
        EXPECT_TRUE(std::isfinite(m_Fade.m_fFadeOutRate));
    }
}

TEST_F(ScreenFadeTest, StopFalseEndsAtOnceAndStartingAgainStopsTheRunningFade) {
    m_Fade.Stop(false);  // nothing runs: nothing happens
    EXPECT_TRUE(m_Fade.m_bCreated);
    m_Fade.Start(BLACK, 0.0f, FADE_HOLD_UNTIL_STOPPED, 1.0f);
    Frame(10);
    ASSERT_TRUE(m_Fade.m_bCovered);
    // A new fade starts uncovered from the alpha the old one left.
    m_Fade.Start(0xFFFFFFFF, 1.0f, 0.0f, 1.0f);
    EXPECT_FALSE(m_Fade.m_bCovered);
    EXPECT_EQ(m_Fade.m_u32Phase, FADE_PHASE_IN);
    EXPECT_FLOAT_EQ(m_Fade.m_fCurrentAlpha, 1.0f);
    // Skips the one-second fade-out and leaves the same end state as a fade that ran its course.
    m_Fade.Stop(false);
    EXPECT_FALSE(m_Fade.m_bReady);
    EXPECT_FALSE(m_Fade.m_bCovered);
    EXPECT_EQ(m_Fade.m_u32Phase, FADE_PHASE_DONE);
    EXPECT_FALSE(m_Fade.m_pVB);
}

TEST_F(ScreenFadeTest, RenderDrawsTheQuadAndPutsTheTransformsBack) {
    plat::GraphicsDevice& device = Device();
    // None of the three is the identity or a screen projection, so a transform left behind by
    // Render would show.
    const plat::Matrix view = plat::MatrixTranslation(1, 2, 3);
    const plat::Matrix world = plat::MatrixScaling(2, 2, 2);
    const plat::Matrix projection = plat::MatrixPerspectiveFovLH(1.0f, 1.333f, 1.0f, 100.0f);
    device.SetTransform(plat::TransformType::View, view);
    device.SetTransform(plat::TransformType::World, world);
    device.SetTransform(plat::TransformType::Projection, projection);

    m_Fade.Start(0x80000000, 0.0f, 1.0f, 1.0f);
    Frame(10);
    // The mode changed since the start: the quad follows it.
    g_Display.m_CurrentMode.m_u16Width = 1024;
    g_Display.m_CurrentMode.m_u16Height = 768;
    Device().StartRecording();
    m_Fade.Render();

    const auto draws = Device().CallsOf(plat::NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, plat::PrimitiveType::TriangleList);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_TRUE(draws[0].fromBuffer);
    EXPECT_EQ(draws[0].texture, nullptr);
    EXPECT_EQ(draws[0].states.vertexFormat, FADE_VERTEX_FORMAT);
    EXPECT_EQ(draws[0].states.render[uint32_t(plat::RenderState::AlphaBlendEnable)], 1u);
    EXPECT_EQ(draws[0].states.render[uint32_t(plat::RenderState::ZEnable)], 0u);
    // Two listed triangles make six vertices, and the last is the bottom right corner, at the new
    // mode's size.
    EXPECT_EQ(Quad()[5].x, 1024.0f);
    EXPECT_EQ(Quad()[5].y, 768.0f);
    EXPECT_EQ(Quad()[5].color, 0x80000000u);
    uint32_t stride = 1;
    // Render must also unbind its buffer from the device.
    EXPECT_EQ(device.GetStreamSource(stride), nullptr);

    for (auto [type, m] : {std::pair{plat::TransformType::View, view}, {plat::TransformType::World, world},
                           {plat::TransformType::Projection, projection}}) {
        const plat::Matrix& now = device.Transform(type);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(now.m[r][c], m.m[r][c]);
    }
}

TEST_F(ScreenFadeTest, AQuadThatCannotBeFilledRunsThePhasesAndDrawsNothing) {
    // The quad can't be written, so Start drops the buffer but keeps the phases going. Code that
    // waits for m_bCovered or for the end of the fade still gets there.
    m_Settings.failLocks = true;
    m_Fade.Start(BLACK, 0.1f, 0.1f, 0.1f);
    EXPECT_FALSE(m_Fade.m_pVB);
    EXPECT_TRUE(m_Fade.m_bReady);
    Run(150);
    EXPECT_TRUE(m_Fade.m_bCovered);
    Device().StartRecording();
    m_Fade.Render();
    EXPECT_TRUE(Device().CallsOf(plat::NullCallKind::Draw).empty());
    Run(300);
    EXPECT_FALSE(m_Fade.m_bReady);
}

}  // namespace
