#pragma once
#include <string>

#include "Platform/Math.h"

class C3DAnimSequence;

// A camera-facing square in the world playing a flipbook; a part of an
// effect, whose events switch it and set and fade its size and alpha.
class C3DSprite {
public:
    virtual ~C3DSprite() = default;

    // The flipbook of that name; a missing one is fatal.
    void SetAnimSequence(const std::string& strName);
    void Update(float dt);
    void Render();

    const plat::Matrix* m_pOwnerMatrix = nullptr;
    float m_fSizeRate = 0.0f;
    float m_fAlphaRate = 0.0f;
    float m_fAlpha = 1.0f;
    bool m_bActive = false;
    float m_fSize = 1.0f;  // half the edge, in world units
    plat::Vec3 m_VecPosition{0.0f, 0.0f, 0.0f};  // in the owner's space when there is one
    float m_fAnimClock = 0.0f;
    C3DAnimSequence* m_pAnimSequence = nullptr;
};
