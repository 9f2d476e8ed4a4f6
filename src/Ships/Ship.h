#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Definitions/Abilities.h"
#include "Platform/Math.h"
#include "Ships/Shield.h"
#include "Ships/Weapon.h"
#include "World/LevelObject.h"

class CDisplayObject2D;
class CExtra;
class CPilot;
class CSound3D;
class CSoundBuffer3D;
struct ChaseCameraSubject;

// Ship status bits, set and cleared by extras and specials.
inline constexpr uint16_t SHIP_STATUS_UNTARGETABLE = 0x01;
inline constexpr uint16_t SHIP_STATUS_RADAR_HIDDEN = 0x02;
inline constexpr uint16_t SHIP_STATUS_REFLECT = 0x04;
inline constexpr uint16_t SHIP_STATUS_HAZE = 0x08;
inline constexpr uint16_t SHIP_STATUS_NULLIFY = 0x10;

inline constexpr int32_t ABILITY_ATS = LookupNameValue("ATS", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_BIGBEAT = LookupNameValue("BIGBEAT", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_FINESSE = LookupNameValue("FINESSE", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_RESOLVE = LookupNameValue("RESOLVE", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_NANOBOTS = LookupNameValue("NANOBOTS", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_PIRATELUCK = LookupNameValue("PIRATELUCK", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_GUTS = LookupNameValue("GUTS", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_RAGE = LookupNameValue("RAGE", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_SNIPER = LookupNameValue("SNIPER", ABILITY_FLAGS);
inline constexpr int32_t ABILITY_CUSTOM_WEAPONS = LookupNameValue("CUSTOM_WEAPONS", ABILITY_FLAGS);

inline constexpr uint32_t SHIP_WEAPON_BANKS = 5;
inline constexpr uint8_t SHIP_NO_SLOT = 255;
inline constexpr float SHIP_EMP_MAX = 50.0f;
inline constexpr float SHIP_SPECIAL_START = 80.0f;

// A pilot's fighter: a level object with five weapon banks, energy meters,
// a target and an embedded shield, which is all the collision pass sees of
// it.
class CShip : public CLevelObject {
public:
    ASSET_TYPE_NAME(CShip)

    CShip();
    CShip(const CShip&) = delete;
    // A template filling a level slot: the copy's collision objects, shield,
    // effects and weapons are its own; it has no pilot and no deaths yet.
    CShip& operator=(const CShip& other);
    ~CShip() override;

    bool Reset() override;
    // Stops the engine voice and lets go of the display object.
    bool Release() override;
    // Block "Ship"; the turn factors become rates of the turn speed.
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // The level object's check and a shield, the ship's only collidable.
    bool Verify() override;

    // The hull never starts a contact; the shield does.
    bool CheckCollision(CCollidableObject& other) override { return m_Shield.CheckCollision(other); }
    bool TakeDamage(DamageInfo& info) override;
    bool Collide(CCollidableObject& /*other*/) override { return false; }
    void Update() override;

    // The state every spawn starts from.
    void ResetState();
    void Spawn();
    // Computer ships by difficulty: b scales the hull and the shield, the
    // rest by half as much.
    void ScaleStrength(float b);
    // The pilot's actions and steering of this frame, before the update.
    void ProcessControls();
    void SetThrottle(float fThrottle);
    void AdjustThrottle(float fDelta);
    void UseExtra();
    void UseSpecial();
    // Starts the special whatever the extra holds back (UseSpecial less
    // its checks): a LAN client's copy runs what its host's copy runs.
    void StartSpecial();

    void PlayEngineSound();
    void StopEngineSound();
    // Pitch and volume of the engine by speed (the local player's ship).
    void UpdateEngineSound();

    void RenderEffectMeshesZWrite();
    void RenderEffectMeshes();
    void RenderEffectSprites();
    void RenderFollowParticles();
    void RenderEmitterParticles();

    // Aiming and targeting.
    void UpdateAimRay();
    void UpdateAimTarget(CCollidableObject& candidate);
    // The same for a candidate known to be active, at its position and
    // scaled radius: the level asks every ship about each object in turn.
    void UpdateAimTarget(CCollidableObject& candidate, const plat::Vec3& position, float fScaledRadius);
    void UpdateLockOn();
    bool SetTarget(uint8_t u8Slot);
    void TargetNext();
    void TargetPrevious();
    void TargetAimed();

    // Hull += amount, capped; at 0 the ship explodes (nobody is credited).
    void AdjustHull(float fAmount);
    void CreditKill();
    void Explode();

    // Stores the slot; the weapons belong to this ship from now on and
    // those that loaded become ready.
    void SetSlotIndex(uint8_t u8Slot);

    // Each clamped to its range.
    void AdjustWeaponEnergy(float fAmount);
    void AdjustExtraEnergy(float fAmount);
    void AdjustEmpLevel(float fAmount);
    void AdjustShieldEnergy(float fAmount);
    // Charges the special meter; reaching the maximum plays the meter-full
    // effect once.
    void AddSpecialCharge(float fAmount);
    // This ship's shot hit a ship; continuous for beams, once a frame.
    void CreditHit(bool bContinuous);

    // Fires one bank through its gates: energy, lock, running abilities.
    void FireBank(uint32_t u32Bank);
    // Every bank of the selected weapon groups.
    void FireWeaponGroups();

    bool HasAbility(int32_t s32Ability) const { return (m_u32Abilities & static_cast<uint32_t>(s32Ability)) != 0; }
    bool HasStatus(uint16_t u16Status) const { return (m_u16Status & u16Status) != 0; }
    // Whether the extra or special runs with the flag.
    bool ExtraHasFlag(uint16_t u16Flag) const;
    bool SpecialHasFlag(uint16_t u16Flag) const;
    bool IsExtraRunning() const;
    bool IsSpecialRunning() const;
    // Both abilities' frame, whether the ship flies or not.
    void UpdateAbilities();
    // At the explosion: both stop without a sound or end effect.
    void StopAbilitiesSilently();
    // The world matrix's third row, against which the ship flies.
    plat::Vec3 GetDirection() const;
    // The point the console's CURSORDIST ahead along the aim ray, where
    // shots go when the ray touches nothing.
    plat::Vec3 GetCursorAimPoint() const;
    // Speed over top speed, 0 for a ship that cannot move.
    float GetSpeedRatio() const;

    float m_fAcceleration;
    float m_fDeceleration;
    float m_fTopSpeed;
    float m_fThrottle;
    int32_t m_s32CharacterId;
    float m_fWeaponEnergyMax;
    float m_fExtraEnergyMax;
    float m_fSpecialMax;
    float m_fWeaponCharge;  // per second
    CWeapon m_Weapons[SHIP_WEAPON_BANKS];
    uint32_t m_u32WeaponGroups;  // bit b: bank b fires with FIRE
    uint32_t m_u32Abilities;
    CEffect m_EffectEngine;
    CEffect m_EffectVolumeFull;
    CSound3D* m_pEngineSound;
    CSoundBuffer3D* m_pEngineVoice;
    float m_fTurnSpeed;  // radians per second
    float m_fTurnLow;
    float m_fTurnHigh;
    std::string m_strDisplayName;
    uint8_t m_u8SlotIndex;
    uint8_t m_u8TargetSlot;
    uint8_t m_u8AimedShipSlot;
    uint8_t m_u8NetworkId;
    int32_t m_s32Kills;
    int32_t m_s32Deaths;
    uint8_t m_u8Team;
    uint16_t m_u16Status;
    float m_fLockProgress;
    float m_fEmpLevel;
    float m_fWeaponEnergy;
    float m_fExtraEnergy;
    float m_fSpecialMeter;
    uint32_t m_u32HitCounter;
    float m_fContinuousHitSeconds;
    float m_fHitStreakSeconds;
    // The game-clock time of the frame whose contact was last counted.
    uint32_t m_u32LastContinuousHitMs;
    uint8_t m_bContinuousHitCounted;
    float m_fLastEngineRatio;
    float m_fTurn;  // this frame's
    plat::Vec3 m_VecDeath;
    uint32_t m_u32LastFireMs;
    plat::Vec3 m_VecEngineVelocity;
    plat::Vec3 m_VecAimDirection;
    plat::Vec3 m_VecAimOrigin;
    CCollidableObject* m_pAimedObject;
    plat::Vec3 m_VecAimPoint;
    float m_fAimedDistance;
    uint8_t m_u8LastAttacker;
    uint32_t m_u32LastHitMs;
    uint32_t m_u32HitsInARow;
    CPilot* m_pPilot;
    CDisplayObject2D* m_pIcon;
    uint8_t m_bHitThisFrame;
    CShield m_Shield;
    std::unique_ptr<CExtra> m_pExtra;
    std::unique_ptr<CExtra> m_pSpecial;

private:
    // Every loaded weapon the ship holds: its banks', then its extra's and
    // its special's own.
    template <class F>
    void ForEachWeapon(F visit);
    template <class EffectPass, class WeaponPass>
    void RenderPass(EffectPass effectPass, WeaponPass weaponPass);
    bool ReadBank(CDataBuffer& buffer, uint32_t& u32Bank);
    void ApplyVelocityModel(float dt, const plat::Vec3& forward);
    void ApplySteering(float dt);
    // Where a point lands on this ship's pilot's screen: false when it is
    // behind the camera (or at its eye) or off the screen.
    bool IsOnScreen(const plat::Vec3& point) const;
};

// What the chase camera asks of the ship in a level slot. The level
// installs this as the camera's slot lookup.
ChaseCameraSubject FindShipChaseSubject(uint32_t u32Slot);
