#pragma once
#include <cstdint>

#include "Definitions/InputTables.h"
#include "Display/ChaseCamera.h"
#include "Pilots/Pilot.h"

class CLevel;

// A computer opponent: it presses the same action bytes and sets the same
// steering a player would, and keeps a chase camera of its own to aim with.
// The level owns a pool of these and binds one to each computer ship. The
// thinking is not built yet: a bound pilot keeps its camera behind its ship
// and lets it fly straight on.
class CAIPilot : public CPilot {
public:
    CAIPilot() : CPilot(PILOT_KIND_AI) { CAIPilot::Reset(); }

    bool Reset() override;
    // Back to its own level's pool (not the running level's: a pilot may
    // outlive a level it was lent to), created and ready cleared.
    bool Release() override;
    // Fatal: an AI pilot is only ever bound to a ship.
    bool Init() override;
    void Update() override;
    float GetSteerX() const override { return m_fSteerX; }
    float GetSteerY() const override { return m_fSteerY; }
    const uint8_t* GetControls() const override { return m_u8Controls; }
    const plat::Matrix* GetViewMatrix() const override { return &m_ChaseCamera.m_ViewMatrix; }

    // Reset, the ship and the skill (at most 100), attack mode; this pilot
    // becomes the ship's, ready and created.
    bool AttachToShip(CShip& ship, uint32_t u32Skill);

    uint8_t m_u8Controls[GAME_ACTION_COUNT];
    float m_fSteerX;
    float m_fSteerY;
    CChaseCamera m_ChaseCamera;
    uint32_t m_u32Skill;
    CShip* m_pShip;
    int32_t m_s32Mode;
    // The level whose pool holds this pilot; set once by that level.
    CLevel* m_pHomeLevel = nullptr;
};

inline constexpr int32_t AI_MODE_ATTACK = 0;
inline constexpr int32_t AI_MODE_EVADE = 1;
inline constexpr int32_t AI_MODE_WANDER = 2;
inline constexpr uint32_t AI_MAX_SKILL = 100;
