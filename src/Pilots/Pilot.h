#pragma once
#include <cstdint>

#include "Core/StdInterface.h"
#include "Platform/Math.h"

class CShip;

// Which kind of pilot an object is, set by each constructor.
inline constexpr uint8_t PILOT_KIND_BASE = 0;
inline constexpr uint8_t PILOT_KIND_LOCAL = 1;
inline constexpr uint8_t PILOT_KIND_AI = 2;
inline constexpr uint8_t PILOT_KIND_NETWORK = 3;
inline constexpr uint8_t PILOT_KIND_NETWORK_AI = 4;

// What a ship asks every frame for its 23 action bytes (key history
// encoding, in game-action order) and its two steering values (0 to 1, 0.5
// straight). The local player's input, the computer and the network peers
// each answer through their own kind.
class CPilot : public CStdInterface {
public:
    explicit CPilot(uint8_t u8Kind = PILOT_KIND_BASE) : m_u8Kind(u8Kind) {}

    bool Release() override = 0;
    virtual bool Init() = 0;
    // One frame of thinking.
    virtual void Update() = 0;
    virtual float GetSteerX() const = 0;
    virtual float GetSteerY() const = 0;
    virtual bool IsActionHeld(uint32_t /*u32Action*/) const { return false; }
    virtual const uint8_t* GetControls() const = 0;
    virtual const plat::Matrix* GetViewMatrix() const = 0;
    // Steering as last sent or received over the network.
    virtual float GetSentSteerX() const { return 0.0f; }
    virtual float GetSentSteerY() const { return 0.0f; }
    // Steering not sent yet.
    virtual float GetPendingSteerX() const { return 0.0f; }
    virtual float GetPendingSteerY() const { return 0.0f; }
    // Whether the action changed since it was last sent.
    virtual bool IsControlChanged(uint32_t /*u32Action*/) const { return false; }
    virtual CShip* GetShip() const { return nullptr; }

    uint8_t m_u8Kind;
};
