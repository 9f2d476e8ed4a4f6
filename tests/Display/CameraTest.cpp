/*
 * Drives the chase camera and the user controlled camera with known inputs and compares their
 * matrices with ones built by hand. The chase camera reaches its pilot and speeds through a global
 * finder function, which the fixture points at a stub pilot in slot 3. Follow builds the camera
 * and view matrices from the ship, while UpdateOffsets is also called alone to look at the
 * steering offsets. The lag test times its frames through the global timer and game objects on a
 * fake clock, so it has to put those back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Application/Game.h"
#include "Core/Timer.h"
#include "Display/ChaseCamera.h"
#include "Display/UserControlledCamera.h"
#include "Pilots/Pilot.h"
#include "Platform/Clock.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A pilot whose stick position the tests set directly. 0.5 on both axes is the centre, and the
// chase camera steers towards the negated X, so 0.9 gives a yaw target of -0.9.
class SteeringPilot : public CPilot {
public:
    bool Release() override { return true; }
    bool Init() override { return true; }
    void Update() override {}
    float GetSteerX() const override { return m_fX; }
    float GetSteerY() const override { return m_fY; }
    const uint8_t* GetControls() const override { return nullptr; }
    const plat::Matrix* GetViewMatrix() const override { return nullptr; }
    float m_fX = 0.5f;
    float m_fY = 0.5f;
};

SteeringPilot g_TestPilot;
ChaseCameraSubject g_Subject;

// Only slot 3 is occupied; other slots get a default subject. The camera takes a plain function
// pointer, so the subject has to live in a global.
ChaseCameraSubject FindSubject(uint32_t slot) { return slot == 3 ? g_Subject : ChaseCameraSubject{}; }

void ExpectMatrixNear(const plat::Matrix& actual, const plat::Matrix& expected) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
}

class ChaseCameraTest : public ::testing::Test {
protected:
    // The finder, pilot and subject are globals, so each test starts by setting them again. The
    // last row of m_Ship holds its position, (5, -2, 40).
    ChaseCameraTest() {
        g_pfnFindChaseSubject = &FindSubject;
        g_Subject = {&g_TestPilot, 30.0f, 60.0f};
        g_TestPilot.m_fX = g_TestPilot.m_fY = 0.5f;
        m_Ship = plat::MatrixRotationY(0.3f) * plat::MatrixTranslation(5.0f, -2.0f, 40.0f);
    }
    ~ChaseCameraTest() override { g_pfnFindChaseSubject = nullptr; }

    CChaseCamera m_Camera;
    plat::Matrix m_Ship;
};

// With no time passed the camera takes the ship's matrix turned half round about Y, moved 8 units
// along the ship's third row. Here its z becomes 40 + 8 * cos(0.3), about 47.64.
TEST_F(ChaseCameraTest, ZeroStepSitsTheFollowDistanceAlongTheShipsThirdRowWithoutOffsets) {
    m_Camera.Follow(3, m_Ship, 0.0f);
    plat::Matrix expected = plat::MatrixRotationY(kPi) * m_Ship;
    for (int c = 0; c < 3; ++c) expected.m[3][c] += 8.0f * m_Ship.m[2][c];
    ExpectMatrixNear(m_Camera.m_CameraMatrix, expected);
    ExpectMatrixNear(m_Camera.m_ViewMatrix, *plat::MatrixInverse(expected));
    EXPECT_EQ(m_Camera.m_VecEye, (plat::Vec3{expected.m[3][0], expected.m[3][1], expected.m[3][2]}));
    // The lagged steering was not touched.
    EXPECT_EQ(m_Camera.m_fLaggedYaw, -0.5f);
    EXPECT_EQ(m_Camera.m_fLaggedPitch, 0.8f);
}

TEST_F(ChaseCameraTest, CentredSteeringOffsetsStraightUpWithTheSpeedRatio) {
    struct Case {
        float speed, topSpeed, ratio;
    };
    // A top speed of 0 must not divide by zero.
    const Case cases[] = {{30.0f, 60.0f, 0.5f}, {90.0f, 60.0f, 1.0f}, {10.0f, 0.0f, 0.0f}};
    // The ratio is speed over top speed, held to at most 1: 30 / 60 gives 0.5 and 90 / 60 gives 1.
    // The height is 12 * 0.33 = 3.96 in each case.
    for (const Case& c : cases) {
        g_Subject.fSpeed = c.speed;
        g_Subject.fTopSpeed = c.topSpeed;
        // Matches the stick's 0.5, so the lag has nothing to cover during the 0.016 s step.
        m_Camera.m_fLaggedPitch = 0.5f;
        m_Camera.UpdateOffsets(3, 0.016f);
        const float v = 0.58f - 0.25f;
        const plat::Matrix expected =
            plat::MatrixTranslation(0.0f, 12.0f * v, c.ratio) * plat::MatrixRotationYawPitchRoll(0.0f, -v * kPi / 4, 0.0f);
        ExpectMatrixNear(m_Camera.m_CameraMatrix, expected);
    }
}

TEST_F(ChaseCameraTest, SteeringLagCoversPointEightPerSecondAtAnyFrameRateWithoutOvershoot) {
    struct Case {
        int frames;
        uint32_t frameMs;
    };
    // Each case adds up to 500 ms, just long enough to cover 0.4 at 0.8 per second.
    const Case cases[] = {{1, 500}, {5, 100}, {50, 10}, {250, 2}};
    plat::FakeClock clock;
    plat::InstallClock(&clock);
    for (const Case& c : cases) {
        // Frames timed by the game clock, as the play states time them.
        g_Timer.Release();
        ASSERT_TRUE(g_Timer.Start());
        // The timer restarts for each case, so a reading kept from the case before would spoil the
        // first frame's length.
        g_Game.m_u32LastClockReading = 0;
        CChaseCamera camera;
        g_TestPilot.m_fX = 0.9f;  // yaw target -0.9, 0.4 from the start
        g_TestPilot.m_fY = 0.8f;  // pitch already there
        const int half = c.frames / 2;
        auto frame = [&] {
            clock.Advance(c.frameMs);
            g_Game.UpdateFrameTime();
            camera.Follow(3, m_Ship, g_Game.m_fFrameSeconds);
        };
        for (int i = 0; i < c.frames; ++i) {
            frame();
            // Five frames have their half at 2, so after 200 ms the yaw is -0.5 - 0.16 = -0.66. A
            // single frame has half 0 and skips this check.
            if (i + 1 == half) {
                EXPECT_NEAR(camera.m_fLaggedYaw, -0.5f - 0.8f * 0.001f * float(half * c.frameMs), 1e-4f);
            }
        }
        EXPECT_NEAR(camera.m_fLaggedYaw, -0.9f, 1e-4f) << c.frames;
        // A further 500 ms frame could move the yaw by another 0.4, so the step must be cut off at
        // the target. That is why the final comparison is exact.
        for (int i = 0; i < 10; ++i) {
            frame();
            EXPECT_GE(camera.m_fLaggedYaw, -0.9f);
        }
        EXPECT_EQ(camera.m_fLaggedYaw, -0.9f);
        EXPECT_EQ(camera.m_fLaggedPitch, 0.8f);
    }
    // The fake clock is a local, so it is uninstalled before it goes out of scope.
    g_Timer.Release();
    plat::InstallClock(nullptr);
}

TEST_F(ChaseCameraTest, FixedSteeringAndLookAtOverrideThePilot) {
    g_TestPilot.m_fX = 1.0f;
    // The fixed values act at once, without lag: the pitch starts at 0.8 and could only reach 0.72
    // in 0.1 s, yet the result is that of 0.5. The yaw also ignores the pilot's 1.0.
    m_Camera.SetFixedSteering(0.5f, 0.5f);
    m_Camera.UpdateOffsets(3, 0.1f);
    const float v = 0.58f - 0.25f;
    ExpectMatrixNear(m_Camera.m_CameraMatrix, plat::MatrixTranslation(0.0f, 12.0f * v, 0.5f) *
                                                  plat::MatrixRotationYawPitchRoll(0.0f, -v * kPi / 4, 0.0f));
    EXPECT_EQ(m_Camera.m_fLaggedYaw, -0.5f);

    const plat::Vec3 eye{0, 10, -20}, at{0, 0, 0}, up{0, 1, 0};
    m_Camera.LookAt(eye, at, up);
    const plat::Matrix view = m_Camera.m_ViewMatrix;
    ExpectMatrixNear(view, plat::MatrixLookAtLH(eye, at, up));
    // The view set by LookAt survives a later Follow, even with a valid subject and a nonzero
    // step.
    m_Camera.Follow(3, m_Ship, 0.1f);
    ExpectMatrixNear(m_Camera.m_ViewMatrix, view);
}

TEST_F(ChaseCameraTest, ASlotWithoutAPilotGetsNoOffsets) {
    // A leftover translation shows that the matrix is reset to identity and not merely left alone.
    m_Camera.m_CameraMatrix = plat::MatrixTranslation(1, 2, 3);
    m_Camera.UpdateOffsets(5, 0.1f);
    ExpectMatrixNear(m_Camera.m_CameraMatrix, plat::MatrixIdentity());
    g_pfnFindChaseSubject = nullptr;
    m_Camera.UpdateOffsets(3, 0.1f);
    ExpectMatrixNear(m_Camera.m_CameraMatrix, plat::MatrixIdentity());
}

TEST(UserControlledCameraTest, MovesAlongItsAxesTurnsAndEasesOff) {
    CUserControlledCamera camera;
    camera.m_VecVelocity = {0.0f, 0.0f, 2.0f};
    camera.m_fYawRate = 10.0f;
    camera.Update(0.0f);  // counts as 0.05 s
    EXPECT_NEAR(camera.m_VecPosition.z, 2.0f * 0.05f * 3.0f, 1e-6f);
    // The move uses the axes from before the turn, so it runs straight along z. The turn is 10 *
    // 0.05 = 0.5 radians.
    const plat::Matrix expected = plat::MatrixRotationY(0.5f) * plat::MatrixTranslation(0.0f, 0.0f, 0.3f);
    ExpectMatrixNear(camera.m_WorldMatrix, expected);
    ExpectMatrixNear(camera.m_ViewMatrix, *plat::MatrixInverse(expected));
    // Velocity fades to nine tenths per update, while the turn rates drop straight to 0. The yaw
    // is cleared too, since the world matrix already contains it.
    EXPECT_FLOAT_EQ(camera.m_VecVelocity.z, 1.8f);
    EXPECT_EQ(camera.m_fYaw, 0.0f);
    EXPECT_EQ(camera.m_fYawRate, 0.0f);
    EXPECT_EQ(camera.m_fPitchRate, 0.0f);
}

}  // namespace
