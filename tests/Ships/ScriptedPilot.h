/*
 * Stands in for a player or an AI: whatever a test writes into its public fields is what the
 * getters hand out, and Update changes nothing. A pressed action therefore stays set over later
 * frames until Clear is called.
 */
#pragma once
#include <cstdint>
#include <cstring>

#include "Definitions/InputTables.h"
#include "Pilots/Pilot.h"
#include "Platform/Math.h"

// A pilot whose actions, steering and view the test sets.
class ScriptedPilot : public CPilot {
public:
    bool Release() override { return true; }
    bool Init() override { return true; }
    void Update() override {}
    float GetSteerX() const override { return m_fX; }
    float GetSteerY() const override { return m_fY; }
    const uint8_t* GetControls() const override { return m_u8Actions; }
    const plat::Matrix* GetViewMatrix() const override { return &m_View; }

    void Clear() { std::memset(m_u8Actions, 0, sizeof m_u8Actions); }
    // The action must be below GAME_ACTION_COUNT. Hold writes the same bit as Press plus the
    // lowest one.
    void Press(uint32_t u32Action) { m_u8Actions[u32Action] = 0x10; }
    void Hold(uint32_t u32Action) { m_u8Actions[u32Action] = 0x11; }
    // The camera at the eye looking at the point.
    void LookFrom(const plat::Vec3& eye, const plat::Vec3& at) { m_View = plat::MatrixLookAtLH(eye, at, {0, 1, 0}); }

    uint8_t m_u8Actions[GAME_ACTION_COUNT] = {};
    float m_fX = 0.5f;
    float m_fY = 0.5f;
    plat::Matrix m_View = plat::MatrixIdentity();
};
