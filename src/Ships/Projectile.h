#pragma once
#include <cstdint>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/Math.h"
#include "World/CollidableObject.h"
#include "World/LevelObject.h"

class CDataBuffer;
class CShip;
class CSound3D;

// Stage flag bits: what happens when a stage's effect ends, its range or
// delay runs out, it is shot down or it hits.
inline constexpr uint8_t STAGE_FLAG_DELETE_SELF = 1;
inline constexpr uint8_t STAGE_FLAG_NEXT_STAGE = 2;

inline constexpr uint8_t PROJECTILE_TYPE_NONE = 0;
inline constexpr uint8_t PROJECTILE_TYPE_DIRECTFIRE = 1;
inline constexpr uint8_t PROJECTILE_TYPE_MISSILE = 2;
inline constexpr uint8_t PROJECTILE_TYPE_CMEASURE = 5;
inline constexpr uint8_t PROJECTILE_TYPE_SCANLINE = 6;

inline constexpr uint8_t SPREAD_NONE = 0;
inline constexpr uint8_t SPREAD_SPHERICAL = 1;
inline constexpr int32_t MOVEMENT_NORMAL = 0;
inline constexpr int32_t MOVEMENT_IR = 1;

inline constexpr uint8_t PROJECTILE_MAX_STAGES = 3;
// No single hit deals more than this of any damage.
inline constexpr float PROJECTILE_MAX_DAMAGE = 1000.0f;
// The scan-line hit distance of a ray that hit nothing this frame.
inline constexpr float SCANLINE_NO_HIT = 123456792.0f;
// Rays see nothing farther away than this.
inline constexpr float SCANLINE_MAX_DISTANCE = 50000.0f;

// One stage of a projectile's flight: its damage, movement, size, lifetime
// rules, effect and sound.
struct ProjectileStage {
    // Reads one stage keyword with its values; false, consuming nothing, for
    // a word that is none.
    bool ParseKeyword(CDataBuffer& buffer);

    int32_t m_s32DamageType = 0;
    int32_t m_s32SpecialDamageType = 0;
    float m_fHullDamage = 0.0f;
    float m_fShieldDamage = 0.0f;
    float m_fSpecialDamage = 0.0f;
    // Damage lost per unit of distance.
    float m_fHullDamageDec = 0.0f;
    float m_fShieldDamageDec = 0.0f;
    float m_fSpecialDamageDec = 0.0f;
    uint8_t m_u8DamageProperties = 0;
    uint8_t m_u8SpreadType = SPREAD_NONE;
    float m_fRange = 0.0f;
    float m_fRadius = 0.0f;
    float m_fSpeed = 0.0f;
    int32_t m_s32MovementType = MOVEMENT_NORMAL;
    float m_fTurnRate = 0.0f;  // radians per second
    CEffect m_Effect;
    float m_fHullMax = 0.0f;  // 0: cannot be shot down
    uint32_t m_u32Duration = 0;
    uint32_t m_u32Delay = 0;  // ms
    uint8_t m_bClearCollisions = 0;
    uint8_t m_u8EffectEndFlags = 0;
    uint8_t m_u8DestroyFlags = 0;
    uint8_t m_u8HitFlags = 0;
    uint8_t m_u8DelayFlags = 0;
    uint8_t m_u8RadiusFlags = 0;  // kept; no rule reads it
    uint8_t m_u8RangeFlags = 0;
    CSound3D* m_pSound = nullptr;
};

// The collision object every launch starts from: a unit sphere around a
// small box stretched along the flight axis. The game builds it after
// start-up.
extern CCollisionObject g_ProjectileCollisionTemplate;
void BuildProjectileCollisionTemplate();

// Every shot: bolts, beams, missiles, bombs, countermeasures, blasts and scan
// rays. The level pools copies of the loaded templates; a weapon takes one
// and launches it from a matrix. It flies in up to three stages and hands a
// damage record to whatever it hits.
class CProjectile : public CCollidableObject, public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CProjectile)

    CProjectile();
    CProjectile(const CProjectile&) = default;
    CProjectile& operator=(const CProjectile&) = default;
    ~CProjectile() override = default;

    bool Reset() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // The asset's check and a stage count of 1 to 3.
    bool Verify() override;

    bool CheckCollision(CCollidableObject& other) override;
    bool TakeDamage(DamageInfo& info) override;
    bool Collide(CCollidableObject& other) override;
    bool IsActive() override { return m_bAlive != 0; }
    const plat::Vec3* GetCollisionData() override { return &m_VecPosition; }

    // Starts a flight from the matrix; without an owner nobody is credited.
    void Launch(const plat::Matrix& from, CShip* pOwner, uint8_t u8TargetSlot);
    void SetStage(uint8_t u8Stage);
    // True when the projectile goes on with its current stage.
    bool ApplyStageFlags(uint8_t u8Flags);
    // Once per frame, before the collision pass.
    void Update();
    // Turns towards the target ship.
    void Steer();
    // After the collision pass: the nearest object a scan ray met takes the
    // hit.
    bool ResolveScanLineHit();

    void RenderEffectMeshesZWrite();
    void RenderEffectMeshes();
    void RenderEffectSprites();
    void RenderFollowParticles();
    void RenderEmitterParticles();

    bool IsOwnersShield(CCollidableObject& other) const;

    uint8_t m_u8NumStages;
    ProjectileStage m_Stages[PROJECTILE_MAX_STAGES];
    uint8_t m_u8ProjectileType;
    plat::Matrix m_WorldMatrix;  // flies along the negative third row
    const plat::Matrix* m_pAttachMatrix;
    plat::Vec3 m_VecPosition;
    plat::Vec3 m_VecDirection;  // the third row
    uint8_t m_u8OwnerSlot;
    uint8_t m_u8TargetSlot;
    int32_t m_s32WeaponId;
    CShip* m_pOwner;
    uint8_t m_u8CurrentStage;
    float m_fSpeed;
    float m_fStageHull;
    float m_fDistance;
    float m_fRadius;  // the collision sphere's scale
    uint32_t m_u32DelayLeft;
    float m_fDamageFactor;
    float m_fFalloffFactor;
    uint8_t m_bAlive;
    uint8_t m_bFinished;  // not alive and every stage effect over: back to the pool
    std::vector<CCollidableObject*> m_AlreadyHit;
    CShip* m_pTarget;
    float m_fScanLineHitDistance;
    float m_fNearestScanDistance;
    CCollidableObject* m_pNearestScanObject;

private:
    bool HasHit(const CCollidableObject* pObject) const;
    void StopCurrentEffect();
    void CopyMatrixRows();
    template <class F>
    void ForEachPlayingEffect(F draw);
};
