#pragma once
#include "Pilots/Pilot.h"

// The player at this machine: the input's action bytes, the cursor as
// steering and the game camera's view.
class CLocalPilot : public CPilot {
public:
    CLocalPilot() : CPilot(PILOT_KIND_LOCAL) {}

    // Clears both flags; answers false even when there was something to
    // undo, as the local pilot is never released before the process ends.
    bool Release() override;
    // False when already created.
    bool Init() override;
    void Update() override {}
    // The cursor's position, kept while the cursor is hidden.
    float GetSteerX() const override;
    float GetSteerY() const override;
    const uint8_t* GetControls() const override;
    const plat::Matrix* GetViewMatrix() const override;
};

extern CLocalPilot g_LocalPilot;
