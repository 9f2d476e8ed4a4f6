#pragma once
#include <cstdint>

#include "Platform/Math.h"

class CPilot;
class CShip;

// What the chase camera needs of the ship in a level slot: who steers it and
// how fast it flies against its top speed.
struct ChaseCameraSubject {
    CPilot* pPilot = nullptr;  // null: no ship (or no pilot) in the slot
    float fSpeed = 0.0f;
    float fTopSpeed = 0.0f;
    float fRadius = 0.0f;  // the model's bounding sphere; 0: unknown
};
// Installed by the level, which owns the ship slots; while none is
// installed no slot has a ship.
using FindChaseSubjectFn = ChaseCameraSubject (*)(uint32_t u32Slot);
extern FindChaseSubjectFn g_pfnFindChaseSubject;

// Sits behind a ship and swings with its pilot's steering, the steering
// followed with a lag of 0.8 per second. Its view is the view of every play
// frame; computer and network pilots keep one each to aim with.
class CChaseCamera {
public:
    CChaseCamera();

    // Steering held at these values until the flag is cleared.
    void SetFixedSteering(float fYaw, float fPitch);
    // A fixed view; Follow does nothing until the look-at flag is cleared.
    void LookAt(const plat::Vec3& eye, const plat::Vec3& target, const plat::Vec3& up);
    // Behind the ship in the slot, whose world matrix is given. A step of 0
    // puts the camera straight behind the ship, without offsets.
    void Follow(uint32_t u32Slot, const plat::Matrix& shipWorld, float fSeconds);
    // Behind the ship, by the game's frame time (computer pilots' cameras).
    void FollowShip(const CShip& ship);
    // The offset from the ship by its pilot's lagged steering and its speed,
    // into the camera matrix.
    void UpdateOffsets(uint32_t u32Slot, float fSeconds);
    // How far behind the subject the camera stands: the set distance, or
    // farther for a big model, so that no ship covers the middle of the view.
    float FollowDistance(const ChaseCameraSubject& subject) const;

    plat::Vec3 m_VecEye;
    float m_fLaggedYaw;
    float m_fLaggedPitch;
    uint8_t m_bFixedSteering;
    float m_fFixedYaw;
    float m_fFixedPitch;
    uint8_t m_bLookAt;
    plat::Vec3 m_VecLookAtTarget;
    plat::Vec3 m_VecLookAtEye;
    plat::Vec3 m_VecLookAtUp;
    plat::Matrix m_ViewMatrix;
    // The offsets during an update, the camera's world matrix after it: rows
    // right, up, forward (viewing direction) and the eye.
    plat::Matrix m_CameraMatrix;
    float m_fDistance;
};

extern CChaseCamera g_ChaseCamera;
