/*
 * Moves and turns a free camera one step at a time. Update applies velocity and turn rates to the
 * world matrix, then derives the view matrix as its inverse.
 */
#include "Display/UserControlledCamera.h"

CUserControlledCamera g_UserControlledCamera;

namespace {

constexpr float DEFAULT_STEP_SECONDS = 0.05f;
constexpr float SPEED_FACTOR = 3.0f;
constexpr float VELOCITY_DAMPING = 0.9f;

plat::Vec3 Row(const plat::Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

void SetRow(plat::Matrix& m, int row, const plat::Vec3& v) {
    m.m[row][0] = v.x;
    m.m[row][1] = v.y;
    m.m[row][2] = v.z;
}

}  // namespace

CUserControlledCamera::CUserControlledCamera()
    : m_ViewMatrix(plat::MatrixIdentity()),
      m_WorldMatrix(plat::MatrixIdentity()),
      m_VecPosition{0.0f, 0.0f, 0.0f},
      m_VecVelocity{0.0f, 0.0f, 0.0f},
      m_fYaw(0.0f),
      m_fYawRate(0.0f),
      m_fPitch(0.0f),
      m_fPitchRate(0.0f) {}

void CUserControlledCamera::Update(float fSeconds) {
    const float fStep = fSeconds > 0.0f ? fSeconds : DEFAULT_STEP_SECONDS;
    // The velocity is in the camera's own axes and is turned into world space by the orientation
    // from before this step's turn.
    m_VecPosition = m_VecPosition + plat::Vec3TransformNormal(m_VecVelocity * (fStep * SPEED_FACTOR), m_WorldMatrix);
    m_fYaw += fStep * m_fYawRate;
    m_fPitch += fStep * m_fPitchRate;
    // The position is taken out during the turn, or the rotation would swing the camera around the
    // world origin; it is put back afterwards.
    SetRow(m_WorldMatrix, 3, {0.0f, 0.0f, 0.0f});
    const plat::Matrix turn = plat::MatrixRotationAxis(Row(m_WorldMatrix, 0), m_fPitch) *
                              plat::MatrixRotationAxis(Row(m_WorldMatrix, 1), m_fYaw);
    m_WorldMatrix = m_WorldMatrix * turn;
    SetRow(m_WorldMatrix, 3, m_VecPosition);
    // A world matrix is always invertible (a rotation and a translation).
    if (const auto inverse = plat::MatrixInverse(m_WorldMatrix)) m_ViewMatrix = *inverse;
    // Damping is per call, not per second: a velocity of 10 becomes 9 after one update, whatever
    // its length.
    m_VecVelocity = m_VecVelocity * VELOCITY_DAMPING;
    m_fYaw = m_fYawRate = m_fPitch = m_fPitchRate = 0.0f;
}
