#pragma once
#include <string>

#include "Platform/Math.h"

// Stands in for the straight laser beam an effect's laser parts will be:
// it keeps what the effect script gives a laser (its template's name and
// its end speed, start speed and lifetime) and draws and moves nothing
// until the beams are built.
struct EffectLaserBeam {
    void SetOwnerMatrix(const plat::Matrix* /*pMatrix*/) {}
    // Switched on from the start of the beam.
    void Start() {}
    // Fading out over the seconds.
    void StartFade(float /*fSeconds*/) {}
    // Off, both offsets back to 0.
    void SwitchOff() {}
    void Update() {}
    void Render() {}

    std::string m_strName;
    float m_fEndSpeed = 0.0f;
    float m_fStartSpeed = 0.0f;
    float m_fLifetime = 0.0f;
    float m_fEndOffset = 0.0f;  // local z of the far end
};
