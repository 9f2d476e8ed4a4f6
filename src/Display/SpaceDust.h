#pragma once
#include "Core/StdInterface.h"
#include "Effects/Effect.h"
#include "Platform/Math.h"

// The dust around the player's ship: an effect that lives in the ship's
// space and emits the more the faster the ship flies, so that speed can be
// seen against the far-away sky. The level starts it at a match start,
// attaches it again whenever the player's ship is placed, updates it every
// level update and draws its emitters in the following-particle pass. The
// ship lives in the level, so the level detaches the dust when it goes.
class CSpaceDust : public CStdInterface {
public:
    CSpaceDust() = default;
    ~CSpaceDust() override;

    // The effect becomes a running copy of the template, following the owner
    // matrix. A top speed of 0 counts as 1, so a ship that cannot move
    // divides by nothing.
    void Start(float fTopSpeed, const float* pCurrentSpeed, const plat::Matrix* pOwnerMatrix,
               const CEffect& effectTemplate);
    // Follows another ship (or the same one placed again).
    void Attach(float fTopSpeed, const float* pCurrentSpeed, const plat::Matrix* pOwnerMatrix);
    // Lets go of the ship: nothing is updated or drawn until the next Start.
    void Detach();
    // One frame of the game's frame time, every sequence emitting at its
    // rate times current speed over top speed. Nothing before Start.
    void Update();

    float m_fTopSpeed = 1.0f;
    const float* m_pCurrentSpeed = nullptr;
    CEffect m_Effect;
};

extern CSpaceDust g_SpaceDust;

// Lets g_SpaceDust go of the player's ship. A level the asset store frees at
// the program's exit may go after the dust itself: then there is nothing
// left to let go of.
void DetachSpaceDust();
