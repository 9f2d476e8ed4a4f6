#pragma once
#include <cstdint>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Definitions/Abilities.h"
#include "Effects/Effect.h"
#include "Ships/Weapon.h"

class CHUD;
class CShip;
class CSound3D;
class CSoundBuffer3D;

inline constexpr uint32_t EXTRA_WEAPONS = 16;

inline constexpr uint16_t EXTRA_FLAG_CONTROLS_SPEED = LookupNameValue("CONTROLS_SPEED", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_PREVENTS_FIRE = LookupNameValue("PREVENTS_FIRE", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_LOCKS_ENGINE_RATIO = LookupNameValue("LOCKS_ENGINE_RATIO", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_STOPS_ENGINE_TRAILS = LookupNameValue("STOPS_ENGINE_TRAILS", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_CONTROLS_TURNING = LookupNameValue("CONTROLS_TURNING", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_CONTROLS_WEAP_CHARGE = LookupNameValue("CONTROLS_WEAP_CHARGE", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_PREVENTS_TECHNIQUES = LookupNameValue("PREVENTS_TECHNIQUES", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_CONTROLS_SHIELD_CHARGE = LookupNameValue("CONTROLS_SHIELD_CHARGE", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_HIDES_SHIELDS = LookupNameValue("HIDES_SHIELDS", EXTRA_FLAGS);
inline constexpr uint16_t EXTRA_FLAG_OPTIMIZES_TURNING = LookupNameValue("OPTIMIZES_TURNING", EXTRA_FLAGS);

// The collision masks an ability takes over while it runs: what the hull and
// the shield had before, and what the ability puts in their place.
struct HeldCollisionMasks {
    uint8_t u8Hull = 0;
    uint8_t u8Shield = 0;
    uint8_t u8Override = 0;
};

// An ability a ship carries: an extra paid from extra energy, or (through
// CSpecial) a special paid from the special meter. The loaded asset is a
// template; each ship runs a copy of its own.
class CExtra : public CStdInterface, public CAsset {
public:
    CExtra();
    // Everything but the ship: the copy belongs to none until SetShip, and
    // plays no voice of the template's.
    CExtra(const CExtra& other);
    CExtra& operator=(const CExtra&) = delete;
    ~CExtra() override = default;

    bool Reset() override;
    bool Release() override { return true; }
    // False when refused; the meters are then untouched.
    virtual bool Activate();
    // Silent at the explosion: no end sound, no end effect. Nothing when
    // not running.
    virtual void Deactivate(bool bSilent);
    // Once per frame, active or not.
    virtual void Update();

    // Block "Extra" <name>.
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    void SetShip(CShip& ship);
    bool IsRunning() const { return m_bActive != 0; }
    // Whether a meter holding this much lets the ability start.
    bool CanStartWith(float fMeter) const { return fMeter >= m_fMin; }
    bool HasFlag(uint16_t u16Flag) const { return m_bActive && (m_u16Flags & u16Flag) != 0; }
    // The status bits this ability holds on its ship while it runs.
    virtual uint16_t GetStatusBits() const { return 0; }
    // The collision masks it holds on its ship while it runs, if any.
    virtual const HeldCollisionMasks* GetHeldMasks() const { return nullptr; }

    // The start and end effects that play, for the ship's render passes.
    template <class F>
    void ForEachPlayingEffect(F draw) {
        if (m_EffectStart.IsActive()) draw(m_EffectStart);
        if (m_EffectEnd.IsActive()) draw(m_EffectEnd);
    }

    int32_t m_s32Id;
    CWeapon m_Weapons[EXTRA_WEAPONS];
    uint8_t m_u8NumWeapons;
    float m_fCostPerUse;
    float m_fCostPerSecond;
    float m_fMin;
    uint8_t m_bContinuous;
    uint16_t m_u16Flags;
    CEffect m_EffectStart;
    CEffect m_EffectEnd;
    CSound3D* m_pSoundStart;
    CSound3D* m_pSoundConstant;
    CSound3D* m_pSoundEnd;
    CShip* m_pOwner;
    uint8_t m_bActive;
    CSoundBuffer3D* m_pStartVoice;

protected:
    // Extra energy; the special meter for specials.
    virtual float& Meter() const;
    // The common first steps of every activation: not running yet, an owner,
    // the meter at its minimum; then the cost.
    bool Pay();
    // Continuous drain; false when the meter ran dry and the ability ended.
    bool Drain();
    void FireWeapon(uint32_t u32Weapon);
    // The ship jumps to the level's next spawn point and faces a random way.
    void Teleport();
    // Where a sound of this ship is heard, in the listener's space.
    plat::Vec3 SoundPosition() const;
    CExtra* OtherAbility() const;
    void SetStatus();
    // Keeps the bits that the other running ability holds too.
    void ClearStatus();
    // The ship's masks become the override, saving what was there unless
    // the other running ability saved it first.
    void HoldMasks(HeldCollisionMasks& held, uint8_t u8Override);
    // The other running ability's override, or what was saved.
    void ReleaseMasks(const HeldCollisionMasks& held);
    // Speed, velocity and engine velocity along the flight direction.
    void SetFlightSpeed(float fSpeed);
    // The HUD when the owner is the local player's ship, else none.
    CHUD* LocalPlayerHud() const;
};

// The characters' signature attacks and tricks; paid from the special meter.
class CSpecial : public CExtra {
protected:
    CSpecial() = default;
    CSpecial(const CSpecial&) = default;
    float& Meter() const override;
};
