#pragma once
#include "Display/Camera.h"
#include "Platform/Math.h"

// A free-flying camera: velocity and turn rates fed in from outside, eased
// off after every update.
class CUserControlledCamera : public CCamera {
public:
    CUserControlledCamera();

    // A step of 0 or less counts as 0.05 s.
    void Update(float fSeconds) override;

    plat::Matrix m_ViewMatrix;
    plat::Matrix m_WorldMatrix;
    plat::Vec3 m_VecPosition;
    plat::Vec3 m_VecVelocity;
    float m_fYaw;
    float m_fYawRate;
    float m_fPitch;
    float m_fPitchRate;
};

// Nothing drives or reads it yet; it lives with the program.
extern CUserControlledCamera g_UserControlledCamera;
