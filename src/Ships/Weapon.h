#pragma once
#include <cstdint>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/Math.h"
#include "World/LevelObject.h"

class CProjectile;
class CShip;
class CSound3D;

inline constexpr int32_t FIRE_TYPE_SHIP = 0;
inline constexpr int32_t FIRE_TYPE_WEAPON = 1;
inline constexpr int32_t FIRE_TYPE_FOCUS = 2;
inline constexpr uint32_t WEAPON_MUZZLES = 2;

// One gun, launcher or bomb bay: the fire rules (repeat delay, ammunition,
// energy, lock), one or two muzzles, the fire type that aims a shot, a fire
// effect and sound, and the projectile template it launches. Ships copy the
// loaded weapons into their banks; only the copies fire.
class CWeapon;

// What a "Weapon" line holds after its index: the weapon asset's name, which
// is copied in, then "x2" to pair it.
void ReadWeaponCopy(CDataBuffer& buffer, CWeapon& weapon);
// What a "WeaponPos" line holds after its index: muzzle, x, y, z; false for
// a muzzle that no weapon has.
bool ReadMuzzleOffset(CDataBuffer& buffer, CWeapon& weapon);

class CWeapon : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CWeapon)

    CWeapon();

    bool Reset() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // The asset's check and a loaded projectile.
    bool Verify() override;

    // Fires from both muzzles from now on: twice the ammunition and energy
    // per trigger. A second call changes nothing.
    void Pair();
    // The fire gate: ready, no EMP, repeat delay, ammunition; then the shot
    // from muzzle 0 (and 1 when paired) and the fire sound.
    bool TryFire(const plat::Matrix& ownerMatrix);
    // Launches one projectile from the muzzle.
    bool Fire(uint32_t u32Muzzle);
    // Once per frame: ammunition regeneration and the fire effects.
    void Update(const plat::Matrix& ownerMatrix);
    // The muzzle's matrix: the owner's, moved to the muzzle.
    void UpdateMuzzle(uint32_t u32Muzzle, const plat::Matrix& ownerMatrix);

    void RenderEffectMeshesZWrite();
    void RenderEffectMeshes();
    void RenderEffectSprites();
    void RenderFollowParticles();
    void RenderEmitterParticles();

    int32_t m_s32WeaponId;
    int32_t m_s32FireType;
    uint32_t m_u32WarmUpMs;
    uint32_t m_u32RepeatDelayMs;
    float m_fAmmoMax;  // 0: unlimited
    float m_fAmmoPerShot;
    float m_fAmmoRegen;  // per second
    float m_fEnergyUse;
    uint8_t m_bNeedsLock;
    uint8_t m_bSmartTargeting;
    CEffect m_EffectFire[WEAPON_MUZZLES];
    uint8_t m_u8ShotTarget;
    CSound3D* m_pFireSound;
    float m_fFireVolume;
    float m_fFireVolumePair;
    uint8_t m_bPaired;
    CShip* m_pOwner;
    uint32_t m_u32LastShotMs;
    float m_fAmmo;
    CProjectile* m_pLastProjectile;
    plat::Matrix m_MuzzleMatrix[WEAPON_MUZZLES];
    plat::Vec3 m_VecMuzzleOffset[WEAPON_MUZZLES];
    plat::Vec3 m_VecMuzzlePosition[WEAPON_MUZZLES];
    CProjectile* m_pProjectile;

private:
    template <class F>
    void ForEachPlayingEffect(F draw);
};
