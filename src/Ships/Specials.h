#pragma once
#include "Ships/Extra.h"
#include "Ships/Ship.h"

class CProjectile;

// The ten specials, paid from the special meter; most fire the special's own
// weapons.

// Full weapon energy and faster guns while it drains; the screen turns
// purple.
class CPurpleHaze : public CSpecial {
public:
    ASSET_TYPE_NAME(CPurpleHaze)
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    void Update() override;
    uint16_t GetStatusBits() const override { return SHIP_STATUS_HAZE; }
};

// Fades the ship nearly out; hidden from targeting and radar while it
// drains.
class CPlasmaCloak : public CSpecial {
public:
    ASSET_TYPE_NAME(CPlasmaCloak)
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    void Update() override;
    uint16_t GetStatusBits() const override { return SHIP_STATUS_UNTARGETABLE | SHIP_STATUS_RADAR_HIDDEN; }

    float m_fSecondsRunning = 0.0f;
};

// Counts down, then ends.
class CTimedSpecial : public CSpecial {
public:
    void Update() override;

    float m_fSecondsLeft = 0.0f;
};

// Fires, then jumps away.
class CWasted : public CTimedSpecial {
public:
    ASSET_TYPE_NAME(CWasted)
    bool Activate() override;
};

// Four shots at a locked target, with a roll.
class CEcstasy : public CTimedSpecial {
public:
    ASSET_TYPE_NAME(CEcstasy)
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    void Update() override;
};

class CBootyGet : public CTimedSpecial {
public:
    ASSET_TYPE_NAME(CBootyGet)
    bool Activate() override;
};

class CDefConOne : public CSpecial {
public:
    ASSET_TYPE_NAME(CDefConOne)
    bool Activate() override;
    void Update() override;

    float m_fSecondsRunning = 0.0f;
};

// Four volleys from weapons 0 and 1 in turn.
class CVolleySpecial : public CSpecial {
public:
    bool Activate() override;
    void Update() override;

    float m_fSecondsRunning = 0.0f;
    uint8_t m_u8VolleyStage = 0;
};

class CPoliceBrutality : public CVolleySpecial {
public:
    ASSET_TYPE_NAME(CPoliceBrutality)
};

class CDevilsRain : public CVolleySpecial {
public:
    ASSET_TYPE_NAME(CDevilsRain)
};

// A half-second dash through ships and shots, firing all the way.
class CSteppinRazor : public CSpecial {
public:
    ASSET_TYPE_NAME(CSteppinRazor)
    bool Activate() override;
    void Deactivate(bool bSilent) override;
    void Update() override;
    const HeldCollisionMasks* GetHeldMasks() const override { return m_bActive ? &m_Masks : nullptr; }

    float m_fSecondsRunning = 0.0f;
    float m_fSavedSpeed = 0.0f;
    uint8_t m_u8ShotsFired = 0;
    HeldCollisionMasks m_Masks;
};

// A held beam from weapon 0's muzzle to the aim point. The beam is a pooled
// projectile attached to the hammer's matrix: no projectile is ever left
// pointing at a hammer that stopped, was deleted or copied.
class CLaserHammer : public CSpecial {
public:
    ASSET_TYPE_NAME(CLaserHammer)
    CLaserHammer() = default;
    // A copy has no beam.
    CLaserHammer(const CLaserHammer& other);
    ~CLaserHammer() override;

    bool Activate() override;
    // Stops the beam at once, running or not.
    void Deactivate(bool bSilent) override;
    void Update() override;

    float m_fSecondsRunning = 0.0f;
    plat::Matrix m_HammerMatrix = plat::MatrixIdentity();
    CProjectile* m_pBeam = nullptr;
    uint8_t m_bFired = 0;

private:
    // The beam still flies for this hammer; one that went back to the pool
    // (or flies for someone else now) is dropped, never touched.
    bool IsBeamOurs() const;
    void TakeLastProjectile();
    void StopBeam();
    void RebuildHammerMatrix();
};
