#pragma once
#include "Ships/Extra.h"
#include "Ships/Ship.h"

// The eleven extras, paid from the ship's extra energy.

// A speed boost past the top speed; the ship keeps the speed it reached and
// then falls back to its throttle.
class CAfterburner : public CExtra {
public:
    ASSET_TYPE_NAME(CAfterburner)
    bool Activate() override;
    void Update() override;

    float m_fBoostTopSpeed = 0.0f;
    float m_fBoostAcceleration = 0.0f;

protected:
    virtual float AccelerationFactor() const { return 1.75f; }
};

class CBlazingStar : public CAfterburner {
public:
    ASSET_TYPE_NAME(CBlazingStar)

protected:
    float AccelerationFactor() const override { return 2.25f; }
};

// Holds status bits while it drains.
class CStatusExtra : public CExtra {
public:
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    void Update() override;
};

class CSensorJammer : public CStatusExtra {
public:
    ASSET_TYPE_NAME(CSensorJammer)
    uint16_t GetStatusBits() const override { return SHIP_STATUS_UNTARGETABLE | SHIP_STATUS_RADAR_HIDDEN; }
};

class CShieldRelay : public CStatusExtra {
public:
    ASSET_TYPE_NAME(CShieldRelay)
    uint16_t GetStatusBits() const override { return SHIP_STATUS_REFLECT; }
};

class CNullField : public CStatusExtra {
public:
    ASSET_TYPE_NAME(CNullField)
    uint16_t GetStatusBits() const override { return SHIP_STATUS_NULLIFY; }
};

// Brakes the ship to rest.
class CInertialDamper : public CExtra {
public:
    ASSET_TYPE_NAME(CInertialDamper)
    bool Activate() override;
    void Update() override;
};

// A half-second dash that passes through ships and shots.
class CSpatialShift : public CExtra {
public:
    ASSET_TYPE_NAME(CSpatialShift)
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    void Update() override;
    const HeldCollisionMasks* GetHeldMasks() const override { return m_bActive ? &m_Masks : nullptr; }

    float m_fSecondsLeft = 0.0f;
    float m_fSavedSpeed = 0.0f;
    HeldCollisionMasks m_Masks;
};

// Counts its seconds while it drains.
class CDrainingExtra : public CExtra {
public:
    void Update() override;

    float m_fSecondsRunning = 0.0f;
};

// Nothing collides with the ship; it shows half faded.
class CShadowPhase : public CDrainingExtra {
public:
    ASSET_TYPE_NAME(CShadowPhase)
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    const HeldCollisionMasks* GetHeldMasks() const override { return m_bActive ? &m_Masks : nullptr; }

    HeldCollisionMasks m_Masks;
};

// Untargetable while it drains.
class CDreadIllusion : public CDrainingExtra {
public:
    ASSET_TYPE_NAME(CDreadIllusion)
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    uint16_t GetStatusBits() const override { return SHIP_STATUS_UNTARGETABLE; }
};

// One blast from its weapon 0.
class CRiptide : public CExtra {
public:
    ASSET_TYPE_NAME(CRiptide)
    bool Activate() override;
    void Update() override;

    float m_fSecondsLeft = 0.0f;
};

// Fades out, jumps to the next spawn point, fades back in.
class CChaosGate : public CExtra {
public:
    ASSET_TYPE_NAME(CChaosGate)
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    void Update() override;

    float m_fSecondsRunning = 0.0f;
    uint8_t m_bJumped = 0;
};
