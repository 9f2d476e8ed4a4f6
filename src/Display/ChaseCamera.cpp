/*
 * Turns a ship's world matrix and its pilot's steering into a view from behind that ship. Follow
 * drives the work: it asks the installed callback for pilot, speed and radius, lets UpdateOffsets
 * put a local offset into m_CameraMatrix, then carries that matrix into the world and inverts it
 * into m_ViewMatrix. The lagged steering stays in the object between calls, so the result depends
 * on earlier updates. LookAt pins a view instead, and Follow returns at once while m_bLookAt is
 * set.
 */
#include "Display/ChaseCamera.h"

#include <algorithm>
#include <numbers>

#include "Application/Game.h"
#include "Pilots/Pilot.h"
#include "Ships/Ship.h"

CChaseCamera g_ChaseCamera;
FindChaseSubjectFn g_pfnFindChaseSubject = nullptr;

namespace {

constexpr float STEERING_LAG_PER_SECOND = 0.8f;
constexpr float QUARTER_PI = std::numbers::pi_v<float> / 4.0f;
// The camera stands at least this many bounding radii behind its ship: a
// model then takes under a quarter of the view's height, below its middle.
constexpr float DISTANCE_PER_RADIUS = 2.4f;

ChaseCameraSubject FindSubject(uint32_t u32Slot) {
    return g_pfnFindChaseSubject ? g_pfnFindChaseSubject(u32Slot) : ChaseCameraSubject{};
}

// Moves toward the target by at most the step, never past it.
float Approach(float fValue, float fTarget, float fStep) {
    if (fValue < fTarget) return std::min(fValue + fStep, fTarget);
    return std::max(fValue - fStep, fTarget);
}

}  // namespace

CChaseCamera::CChaseCamera()
    : m_VecEye{0.0f, 0.0f, 0.0f},
      m_fLaggedYaw(-0.5f),
      m_fLaggedPitch(0.8f),
      m_bFixedSteering(0),
      m_fFixedYaw(0.5f),
      m_fFixedPitch(0.5f),
      m_bLookAt(0),
      m_VecLookAtTarget{0.0f, 0.0f, 0.0f},
      m_VecLookAtEye{0.0f, 0.0f, 0.0f},
      m_VecLookAtUp{0.0f, 0.0f, 0.0f},
      m_ViewMatrix(plat::MatrixIdentity()),
      m_CameraMatrix(plat::MatrixIdentity()),
      m_fDistance(8.0f) {}

void CChaseCamera::SetFixedSteering(float fYaw, float fPitch) {
    m_fFixedYaw = fYaw;
    m_fFixedPitch = fPitch;
    m_bFixedSteering = 1;
}

void CChaseCamera::FollowShip(const CShip& ship) { Follow(ship.m_u8SlotIndex, ship.m_WorldMatrix, g_Game.m_fFrameSeconds); }

void CChaseCamera::LookAt(const plat::Vec3& eye, const plat::Vec3& target, const plat::Vec3& up) {
    m_ViewMatrix = plat::MatrixLookAtLH(eye, target, up);
    m_VecLookAtEye = eye;
    m_VecLookAtTarget = target;
    m_VecLookAtUp = up;
    m_bLookAt = 1;
}

void CChaseCamera::UpdateOffsets(uint32_t u32Slot, float fSeconds) {
    const ChaseCameraSubject subject = FindSubject(u32Slot);
    if (!subject.pPilot) {
        m_CameraMatrix = plat::MatrixIdentity();
        return;
    }
    const float fYawTarget = -subject.pPilot->GetSteerX();
    const float fPitchTarget = subject.pPilot->GetSteerY();
    const float fStep = fSeconds * STEERING_LAG_PER_SECOND;
    float fYaw, fPitch;
    // Held steering skips the lag, and the lagged values stand still meanwhile, so the swing
    // resumes from them once the flag is cleared.
    if (m_bFixedSteering) {
        fYaw = -m_fFixedYaw;
        fPitch = m_fFixedPitch;
    } else {
        // A step of 0 or less cannot approach anything, so the values jump to their targets. A
        // frame of 0.02 seconds moves them by at most 0.016.
        if (fStep <= 0.0f) {
            m_fLaggedYaw = fYawTarget;
            m_fLaggedPitch = fPitchTarget;
        } else {
            m_fLaggedYaw = Approach(m_fLaggedYaw, fYawTarget, fStep);
            m_fLaggedPitch = Approach(m_fLaggedPitch, fPitchTarget, fStep);
        }
        fYaw = m_fLaggedYaw;
        fPitch = m_fLaggedPitch;
    }
    // A ship that cannot move at all is treated as standing still.
    const float fRatio = subject.fTopSpeed > 0.0f ? std::min(subject.fSpeed / subject.fTopSpeed, 1.0f) : 0.0f;
    // Steering X of 0.5 gives t = 0: no sideways shift, turn or roll. Pitch 0.5 makes v 0.33, and
    // at distance 8 u is 12, an upward offset of 3.96 before the rotation.
    const float t = fYaw + 0.5f;
    const float v = 0.58f - fPitch * fPitch;
    const float u = 1.5f * FollowDistance(subject);
    const float w = t * QUARTER_PI;
    m_CameraMatrix = plat::MatrixTranslation(u * t, u * v, fRatio) *
                     plat::MatrixRotationYawPitchRoll(w, -v * QUARTER_PI, -w / 2.0f);
}

float CChaseCamera::FollowDistance(const ChaseCameraSubject& subject) const {
    // A radius of 5 asks for 12 units and overrides the initial 8; an unknown radius of 0 leaves
    // m_fDistance in force.
    return std::max(m_fDistance, DISTANCE_PER_RADIUS * subject.fRadius);
}

void CChaseCamera::Follow(uint32_t u32Slot, const plat::Matrix& shipWorld, float fSeconds) {
    if (m_bLookAt) return;
    const float fDistance = FollowDistance(FindSubject(u32Slot));
    if (fSeconds != 0.0f) {
        UpdateOffsets(u32Slot, fSeconds);
        m_CameraMatrix = m_CameraMatrix * shipWorld;
    } else {
        m_CameraMatrix = shipWorld;
    }
    // As the left factor, the half turn spins the camera about its own eye without moving it.
    // Without offsets it then looks against the ship's third row, and the loop below moves the eye
    // along that row, which leaves the ship in front.
    m_CameraMatrix = plat::MatrixRotationY(std::numbers::pi_v<float>) * m_CameraMatrix;
    for (int col = 0; col < 3; ++col) m_CameraMatrix.m[3][col] += fDistance * shipWorld.m[2][col];
    // A ship matrix scaled to nothing has no inverse; the last view stands.
    if (const auto inverse = plat::MatrixInverse(m_CameraMatrix)) m_ViewMatrix = *inverse;
    m_VecEye = {m_CameraMatrix.m[3][0], m_CameraMatrix.m[3][1], m_CameraMatrix.m[3][2]};
}
