/*
 * Flies one shot through its scripted stages, from script text to hit and fade-out. Init fills the
 * stage records; Launch places the shot, works out its owner's damage bonuses and starts stage 0.
 * From then on Update moves it once a frame, CheckCollision and Collide turn contact into damage,
 * and the stage's flags decide whether a range end, a delay or a hit starts the next stage or ends
 * the flight. Rays need ResolveScanLineHit as well, after the frame's collision checks and before
 * the next Update. A dead shot still needs Update until m_bFinished is set.
 */
#include "Ships/Projectile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/StringUtils.h"
#include "Definitions/Abilities.h"
#include "Definitions/AssetTypes.h"
#include "Definitions/Combat.h"
#include "Display/ChaseCamera.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "Ships/DamageInfo.h"
#include "Ships/FlagWords.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Sound/Sound.h"
#include "Sound/SoundBuffer.h"

CCollisionObject g_ProjectileCollisionTemplate;

namespace {

constexpr uint8_t PROJECTILE_MASK = COLLIDE_LEVEL_OBJECT | COLLIDE_SHIP | COLLIDE_SHIELD;
// The kind value launched projectiles set their collision objects up with.
constexpr int32_t COLLISION_KIND_PROJECTILE = 1;
constexpr float ON_COURSE_ANGLE = 1e-6f;
constexpr int32_t DAMAGE_TYPE_DAMAGEOVERTIME = LookupNameValue("DAMAGEOVERTIME", DAMAGE_TYPES);

template <class T, std::size_t N>
T ReadNamed(CDataBuffer& buffer, const std::array<NameValueEntry<T>, N>& table) {
    return LookupNameValue(std::string_view(buffer.GetString()), table);
}

// Rows 0 to 2 hold the axes and row 3 the position; row 2 points backward along the flight.
plat::Vec3 Row(const plat::Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// The view matrix makes the position relative to the camera. It is taken once, when the sound
// starts. A missing sound, or a buffer that is not 3D, plays nothing.
void PlayAt(CSound3D* pSound, const plat::Vec3& position) {
    if (!pSound) return;
    if (auto* pVoice = dynamic_cast<CSoundBuffer3D*>(pSound->GetBuffer())) {
        pVoice->SetPosition(plat::Vec3TransformCoord(position, g_ChaseCamera.m_ViewMatrix));
        pVoice->Play();
    }
}

}  // namespace

// Must run before the first Launch, which copies this object. Launch points m_pfScale at the
// shot's own m_fRadius, so one box serves shots of different sizes and a growing blast needs no
// new shape.
void BuildProjectileCollisionTemplate() {
    CCollisionObject& tmpl = g_ProjectileCollisionTemplate;
    tmpl.Reset();
    tmpl.m_pfScale = nullptr;
    tmpl.m_Shape.m_fOuterRadius = tmpl.m_Shape.m_fOuterRadiusSq = 1.0f;
    tmpl.m_Shape.m_pRoot = std::make_shared<CollisionBoxNode>();
    tmpl.m_Shape.m_pRoot->m_VecMin = {-0.5f, -0.5f, -0.9f};
    tmpl.m_Shape.m_pRoot->m_VecMax = {0.5f, 0.5f, 0.9f};
}

bool ProjectileStage::ParseKeyword(CDataBuffer& buffer) {
    if (buffer.IsKeyword("DamageType")) {
        m_s32DamageType = ReadNamed(buffer, DAMAGE_TYPES);
    } else if (buffer.IsKeyword("SpecialDamageType")) {
        m_s32SpecialDamageType = ReadNamed(buffer, SPECIAL_DAMAGE_TYPES);
    } else if (buffer.IsKeyword("HullDamage")) {
        m_fHullDamage = buffer.GetFloat();
    } else if (buffer.IsKeyword("ShieldDamage")) {
        m_fShieldDamage = buffer.GetFloat();
    } else if (buffer.IsKeyword("SpecialDamage")) {
        m_fSpecialDamage = buffer.GetFloat();
    } else if (buffer.IsKeyword("HullDamageDec")) {
        m_fHullDamageDec = buffer.GetFloat();
    } else if (buffer.IsKeyword("ShieldDamageDec")) {
        m_fShieldDamageDec = buffer.GetFloat();
    } else if (buffer.IsKeyword("SpecialDamageDec")) {
        m_fSpecialDamageDec = buffer.GetFloat();
    } else if (buffer.IsKeyword("HullMax")) {
        m_fHullMax = buffer.GetFloat();
    } else if (buffer.IsKeyword("DamageProperties")) {
        ReadFlagWords(buffer, DAMAGE_PROPERTIES, m_u8DamageProperties);
    } else if (buffer.IsKeyword("SpreadType")) {
        m_u8SpreadType = ReadNamed(buffer, SPREAD_TYPES);
    } else if (buffer.IsKeyword("MovementType")) {
        m_s32MovementType = ReadNamed(buffer, MOVEMENT_TYPES);
    } else if (buffer.IsKeyword("Range")) {
        // Lengths and speeds are scaled to game units here, but the damage decreases above are
        // kept as written, so they count per game unit of distance, not per script unit.
        m_fRange = buffer.GetFloat() * SCRIPT_UNIT_SCALE;
    } else if (buffer.IsKeyword("Radius")) {
        m_fRadius = buffer.GetFloat() * SCRIPT_UNIT_SCALE;
    } else if (buffer.IsKeyword("TopSpeed")) {
        m_fSpeed = buffer.GetFloat() * SCRIPT_UNIT_SCALE;
    } else if (buffer.IsKeyword("TurnSpeed")) {
        m_fTurnRate = buffer.GetFloat() * plat::DEGREES_TO_RADIANS;
    } else if (buffer.IsKeyword("Effect")) {
        CopyEffectAsset(buffer.GetString(), m_Effect);
    } else if (buffer.IsKeyword("Duration")) {
        m_u32Duration = buffer.GetInt();
    } else if (buffer.IsKeyword("Delay")) {
        m_u32Delay = buffer.GetInt();
    } else if (buffer.IsKeyword("ClearCollisions")) {
        m_bClearCollisions = buffer.ReadBool() ? 1 : 0;
    } else if (buffer.IsKeyword("EffectEndFlags")) {
        ReadFlagWords(buffer, STAGE_FLAGS, m_u8EffectEndFlags);
    } else if (buffer.IsKeyword("DestroyFlags")) {
        ReadFlagWords(buffer, STAGE_FLAGS, m_u8DestroyFlags);
    } else if (buffer.IsKeyword("HitFlags")) {
        ReadFlagWords(buffer, STAGE_FLAGS, m_u8HitFlags);
    } else if (buffer.IsKeyword("DelayFlags")) {
        ReadFlagWords(buffer, STAGE_FLAGS, m_u8DelayFlags);
    } else if (buffer.IsKeyword("RadiusFlags")) {
        ReadFlagWords(buffer, STAGE_FLAGS, m_u8RadiusFlags);
    } else if (buffer.IsKeyword("RangeFlags")) {
        ReadFlagWords(buffer, STAGE_FLAGS, m_u8RangeFlags);
    } else if (buffer.IsKeyword("Sound")) {
        g_Assets.GetAsset(buffer.GetString(), m_pSound);
    } else {
        // The unknown word stays for the caller: CProjectile::ParseKeywords ends this stage's
        // block and the word is tried as a projectile keyword next.
        return false;
    }
    return true;
}

CProjectile::CProjectile() { Reset(); }

// Wipes the stage records too, so this is for loading, not for firing a pooled shot again; Launch
// renews the flight state and keeps the stages.
bool CProjectile::Reset() {
    m_u8NumStages = 0;
    for (ProjectileStage& stage : m_Stages) stage = ProjectileStage{};
    m_u8ProjectileType = PROJECTILE_TYPE_NONE;
    m_WorldMatrix = plat::MatrixIdentity();
    m_pAttachMatrix = nullptr;
    m_VecPosition = m_VecDirection = {0.0f, 0.0f, 0.0f};
    m_u8OwnerSlot = m_u8TargetSlot = DAMAGE_ATTACKER_NONE;
    m_s32WeaponId = 0;
    m_pOwner = m_pTarget = nullptr;
    m_u8CurrentStage = 0;
    m_fSpeed = m_fStageHull = m_fDistance = m_fRadius = 0.0f;
    m_u32DelayLeft = 0;
    m_fDamageFactor = m_fFalloffFactor = 1.0f;
    m_bAlive = m_bFinished = 0;
    m_AlreadyHit.clear();
    m_fScanLineHitDistance = SCANLINE_NO_HIT;
    m_fNearestScanDistance = SCANLINE_MAX_DISTANCE;
    m_pNearestScanObject = nullptr;
    m_CollisionObject.Reset();
    m_u8CollisionKind = COLLIDE_PROJECTILE;
    m_u8CollidesWith = PROJECTILE_MASK;
    m_bCreated = m_bReady = 0;
    return true;
}

bool CProjectile::Init(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("Projectile")) return false;
    Reset();
    m_strName = buffer.GetString();
    // A stage without a Radius keyword keeps this 1, which is in game units and not scaled.
    for (ProjectileStage& stage : m_Stages) stage.m_fRadius = 1.0f;
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_bCreated = m_bReady = 1;
    return true;
}

bool CProjectile::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("NumStages")) {
        m_u8NumStages = buffer.GetByte();
    } else if (buffer.IsKeyword("Stage")) {
        const uint8_t u8Stage = buffer.GetByte();
        // NumStages must come before the first Stage, since the count starts at 0 and would refuse
        // stage 0. The second test guards the array, because Verify checks the count only after
        // parsing.
        if (u8Stage >= m_u8NumStages || u8Stage >= PROJECTILE_MAX_STAGES) return false;
        while (!buffer.IsEnd() && m_Stages[u8Stage].ParseKeyword(buffer)) {
        }
    } else if (buffer.IsKeyword("ProjectileType")) {
        m_u8ProjectileType = ReadNamed(buffer, PROJECTILE_TYPES);
        // Relies on the order of the type values: every type from MISSILE to CMEASURE counts as
        // ordnance, so a type added between them does too.
        if (m_u8ProjectileType >= PROJECTILE_TYPE_MISSILE && m_u8ProjectileType <= PROJECTILE_TYPE_CMEASURE) {
            m_u8CollisionKind = COLLIDE_ORDNANCE;
        }
    } else {
        return false;
    }
    return true;
}

bool CProjectile::Verify() {
    // A flight needs a stage, and there are records for three.
    if (m_u8NumStages < 1 || m_u8NumStages > PROJECTILE_MAX_STAGES) return false;
    return CAsset::Verify();
}

void CProjectile::Launch(const plat::Matrix& from, CShip* pOwner, uint8_t u8TargetSlot) {
    // A pooled shot that was a beam before flies free now.
    m_pAttachMatrix = nullptr;
    m_AlreadyHit.clear();
    m_bAlive = 1;
    m_WorldMatrix = from;
    // A fresh copy brings back the box that a spherical stage may have dropped in an earlier
    // flight. It has to come before SetStage(0), which may drop the box again.
    m_CollisionObject = g_ProjectileCollisionTemplate;
    // These pointers lead into this very object. A shot copied from a template still holds the
    // template's pointers until Launch sets them.
    m_CollisionObject.m_pObjectMatrix = m_CollisionObject.m_pFinalMatrix = &m_WorldMatrix;
    m_CollisionObject.m_pfScale = &m_fRadius;
    m_CollisionObject.m_s32Kind = COLLISION_KIND_PROJECTILE;
    m_CollisionObject.m_bRay = m_u8ProjectileType == PROJECTILE_TYPE_SCANLINE;
    m_u8TargetSlot = u8TargetSlot;
    m_fDamageFactor = m_fFalloffFactor = 1.0f;
    if (pOwner) {
        m_u8OwnerSlot = pOwner->m_u8SlotIndex;
        m_pOwner = pOwner;
        m_pTarget = LevelGetShip(u8TargetSlot);
        // The weaker the hull, the harder the hit: a full hull gives 1.0, half a hull 1.25 and an
        // almost empty one nearly 1.5. The bonuses below multiply with this one.
        if (pOwner->HasAbility(ABILITY_RESOLVE) && pOwner->m_fHullMax != 0.0f) {
            m_fDamageFactor *= 1.5f - 0.5f * pOwner->m_fHull / pOwner->m_fHullMax;
        }
        // Five of the hundred remainders, 0 to 4, double the damage, so about one shot in twenty.
        if (pOwner->HasAbility(ABILITY_PIRATELUCK) && std::rand() % 100 <= 4) m_fDamageFactor *= 2.0f;
        // Half a percent per counted hit, up to 50 percent: 20 hits give 1.1, and from 100 hits on
        // it stays at 1.5.
        if (pOwner->HasAbility(ABILITY_FINESSE) && pOwner->m_u32HitCounter > 1) {
            m_fDamageFactor *= 1.0f + std::min(0.005f * static_cast<float>(pOwner->m_u32HitCounter), 0.5f);
        }
        if (pOwner->HasAbility(ABILITY_SNIPER) && m_u8ProjectileType == PROJECTILE_TYPE_DIRECTFIRE) {
            m_fFalloffFactor *= 0.5f;
        }
        if (m_u8ProjectileType == PROJECTILE_TYPE_MISSILE && u8TargetSlot == 0 && g_Game.m_pHUD) g_Game.m_pHUD->ShowMissileWarning();
    } else {
        // Without an owner no target ship is looked up either, so Steer returns at once and a
        // homing shot flies straight.
        m_u8OwnerSlot = DAMAGE_ATTACKER_NONE;
        m_pOwner = m_pTarget = nullptr;
    }
    m_bFinished = 0;
    // The stage sound plays where the flight starts.
    CopyMatrixRows();
    SetStage(0);
    for (ProjectileStage& stage : m_Stages) stage.m_Effect.SetOwnerMatrix(&m_WorldMatrix);
    CopyMatrixRows();
}

// Starts a stage from its beginning. Distance returns to zero, so Range and the damage decrease
// count from where this stage began, not from the muzzle. The old effect must be stopped before
// m_u8CurrentStage changes, because StopCurrentEffect goes by that index.
void CProjectile::SetStage(uint8_t u8Stage) {
    if (u8Stage != m_u8CurrentStage) {
        StopCurrentEffect();
        m_u8CurrentStage = u8Stage;
    }
    ProjectileStage& stage = m_Stages[m_u8CurrentStage];
    if (IsEffectLoaded(stage.m_Effect)) {
        stage.m_Effect.Reset();
        stage.m_Effect.Activate();
    }
    m_fSpeed = stage.m_fSpeed;
    m_fRadius = stage.m_fRadius;
    m_fDistance = 0.0f;
    m_fStageHull = stage.m_fHullMax;
    m_u32DelayLeft = stage.m_u32Delay;
    PlayAt(stage.m_pSound, m_VecPosition);
    // A blast is a growing sphere; the box would only cut it short.
    if (stage.m_u8SpreadType == SPREAD_SPHERICAL) m_CollisionObject.m_Shape.m_pRoot.reset();
    if (stage.m_bClearCollisions) m_AlreadyHit.clear();
}

// Returns true only if the shot carries on in the same stage; false means a new stage began or the
// flight ended. Going on wins over deleting when both flags are set and a stage is left. With
// three stages, NEXT_STAGE in stage 1 starts stage 2, and in stage 2 it ends the flight.
bool CProjectile::ApplyStageFlags(uint8_t u8Flags) {
    if (u8Flags == 0) return true;
    // The script's last stage has nothing to go on to: it ends the flight.
    if ((u8Flags & STAGE_FLAG_NEXT_STAGE) && m_u8CurrentStage + 1 < m_u8NumStages) {
        SetStage(static_cast<uint8_t>(m_u8CurrentStage + 1));
        return false;
    }
    if (u8Flags & (STAGE_FLAG_DELETE_SELF | STAGE_FLAG_NEXT_STAGE)) {
        StopCurrentEffect();
        m_bAlive = 0;
        return false;
    }
    return true;
}

void CProjectile::Update() {
    const float dt = g_Game.m_fFrameSeconds;
    if (m_pTarget && !m_pTarget->IsActive()) m_pTarget = nullptr;
    m_fNearestScanDistance = SCANLINE_MAX_DISTANCE;
    m_pNearestScanObject = nullptr;

    // A dead shot no longer moves, but its effects play out. m_bFinished is set in the first
    // update that finds none of them active.
    if (!m_bAlive) {
        m_bFinished = 1;
        for (uint8_t i = 0; i < m_u8NumStages; ++i) {
            CEffect& effect = m_Stages[i].m_Effect;
            if (IsEffectLoaded(effect) && effect.IsActive()) {
                effect.Update(dt);
                m_bFinished = 0;
            }
        }
        return;
    }

    ProjectileStage* pStage = &m_Stages[m_u8CurrentStage];
    const float fStep = dt * m_fSpeed;
    m_fDistance += fStep;
    if (pStage->m_s32MovementType == MOVEMENT_IR) Steer();
    if (pStage->m_u8SpreadType == SPREAD_SPHERICAL) {
        // A blast stays in place and its speed widens the radius instead. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp does not allow.
        m_fRadius = std::clamp(m_fRadius + fStep, 0.0f, std::max(pStage->m_fRange, 0.0f));
    } else {
        const plat::Vec3 back = Row(m_WorldMatrix, 2) * fStep;
        m_WorldMatrix.m[3][0] -= back.x;
        m_WorldMatrix.m[3][1] -= back.y;
        m_WorldMatrix.m[3][2] -= back.z;
    }
    // Subtracting at most what is left stops the unsigned counter at 0; a long frame would
    // otherwise wrap it to a huge delay.
    m_u32DelayLeft -= std::min(m_u32DelayLeft, g_Game.m_u32FrameMs);
    // Earlier stages are included so that their stopped effects can still fade out.
    for (uint8_t i = 0; i <= m_u8CurrentStage; ++i) {
        if (IsEffectLoaded(m_Stages[i].m_Effect)) m_Stages[i].m_Effect.Update(dt);
    }

    bool bGo = true;
    if (IsEffectLoaded(pStage->m_Effect) && !pStage->m_Effect.IsActive()) {
        bGo = ApplyStageFlags(pStage->m_u8EffectEndFlags);
    }
    if (bGo) {
        // The flags may have moved on to another stage; its rules apply.
        pStage = &m_Stages[m_u8CurrentStage];
        // Once a rule has changed the stage or ended the flight, the remaining rules wait for the
        // next frame. A new stage is therefore not tested against its range in the frame it
        // starts.
        if (m_fDistance >= pStage->m_fRange) bGo = ApplyStageFlags(pStage->m_u8RangeFlags);
        // A stage with no delay also has 0 left, so the scripted value has to be tested to tell it
        // from a delay that ran out.
        if (bGo && pStage->m_u32Delay != 0 && m_u32DelayLeft == 0) ApplyStageFlags(pStage->m_u8DelayFlags);
    }
    // An attached beam takes its place from the other matrix, overriding this frame's step and
    // steering. m_fDistance has still grown, so Range can end the beam.
    if (m_pAttachMatrix) m_WorldMatrix = *m_pAttachMatrix;
    CopyMatrixRows();
}

void CProjectile::Steer() {
    if (!m_pTarget) return;
    const plat::Vec3* pTarget = m_pTarget->GetCollisionData();
    if (!pTarget) return;
    const plat::Vec3 toTarget = plat::Vec3Normalize(*pTarget - m_VecPosition);
    // The flight runs against the third row.
    const plat::Vec3 flight = plat::Vec3Normalize(-Row(m_WorldMatrix, 2));
    // Rounding can push the dot product just past 1, where acos gives no number, hence the clamp.
    const float fAngle = std::acos(std::clamp(plat::Vec3Dot(toTarget, flight), -1.0f, 1.0f));
    if (!std::isfinite(fAngle) || fAngle < ON_COURSE_ANGLE) return;
    const plat::Vec3 axis = plat::Vec3Cross(flight, toTarget);
    // The smaller of the angle and the turn rate is scaled by the frame time, so the turn eases
    // off near the target. With a rate of 2, an angle of 0.5 and a frame of 0.02 seconds, it turns
    // 0.01 radians.
    const float fTurn = std::min(fAngle, m_Stages[m_u8CurrentStage].m_fTurnRate) * g_Game.m_fFrameSeconds;
    const plat::Vec3 position = Row(m_WorldMatrix, 3);
    // The position is taken out for the rotation and put back after it; otherwise the shot would
    // swing around the world's origin.
    m_WorldMatrix.m[3][0] = m_WorldMatrix.m[3][1] = m_WorldMatrix.m[3][2] = 0.0f;
    // Straight away from the target any axis will do; a zero one turns
    // nothing, so take the matrix's own up axis.
    m_WorldMatrix = m_WorldMatrix * plat::MatrixRotationAxis(
                                        plat::Vec3LengthSq(axis) > 0.0f ? axis : Row(m_WorldMatrix, 1), fTurn);
    m_WorldMatrix.m[3][0] = position.x;
    m_WorldMatrix.m[3][1] = position.y;
    m_WorldMatrix.m[3][2] = position.z;
}

bool CProjectile::HasHit(const CCollidableObject* pObject) const {
    return std::find(m_AlreadyHit.begin(), m_AlreadyHit.end(), pObject) != m_AlreadyHit.end();
}

bool CProjectile::IsOwnersShield(CCollidableObject& other) const {
    return m_pOwner && &other == &m_pOwner->m_Shield;
}

bool CProjectile::CheckCollision(CCollidableObject& other) {
    if (!m_bAlive) return false;
    if (!m_CollisionObject.TestCollision(other.m_CollisionObject, g_Game.m_fFrameSeconds)) return false;
    // Collide answers true for an object already hit, so without this test the other side's
    // Collide would run again in every frame of overlap.
    if (HasHit(&other)) return false;
    if (!Collide(other)) return false;
    return other.Collide(*this);
}

bool CProjectile::Collide(CCollidableObject& other) {
    if (HasHit(&other)) return true;
    // A ray first gathers candidates and damages nothing. Objects at 40, 25 and 60 leave the one
    // at 25 as nearest. ResolveScanLineHit then calls Collide with that object, which gets past
    // this test and takes the damage.
    if (m_u8ProjectileType == PROJECTILE_TYPE_SCANLINE && &other != m_pNearestScanObject) {
        // The ray starts inside its own ship's shield.
        if (IsOwnersShield(other)) return false;
        const float fDistance = m_CollisionObject.m_fHitDistance;
        if (fDistance < m_fNearestScanDistance) {
            m_fNearestScanDistance = fDistance;
            m_pNearestScanObject = &other;
        }
        return true;
    }

    const ProjectileStage& stage = m_Stages[m_u8CurrentStage];
    float fDistance = m_fDistance;
    if (stage.m_u8SpreadType == SPREAD_SPHERICAL) {
        const float fRange = stage.m_fRange;
        const plat::Vec3* pOther = other.GetCollisionData();
        if (!pOther) return false;
        const plat::Vec3 between = *pOther - m_VecPosition;
        // Comparing the three axes first rules out far objects without a square root.
        if (std::fabs(between.x) > fRange || std::fabs(between.y) > fRange || std::fabs(between.z) > fRange) {
            return false;
        }
        // A blast weakens with the distance from its centre to the object, other shots with the
        // distance they have flown in this stage.
        fDistance = plat::Vec3Length(between);
        if (fDistance > fRange) return false;
    }
    const float fFalloff = m_fFalloffFactor * fDistance;
    DamageInfo info;
    info.Clear();
    // With 50 damage, a decrease of 0.5 and a distance of 40, 30 is left; a falloff factor of 0.5
    // makes that 40. The floor at 0 keeps a distant hit from turning into negative damage.
    info.m_fHullDamage = std::max(stage.m_fHullDamage - stage.m_fHullDamageDec * fFalloff, 0.0f);
    info.m_fShieldDamage = std::max(stage.m_fShieldDamage - stage.m_fShieldDamageDec * fFalloff, 0.0f);
    info.m_fSpecialDamage = stage.m_fSpecialDamage - stage.m_fSpecialDamageDec * fFalloff;
    // Force alone may go below zero with distance, so its sign survives.
    if (stage.m_s32SpecialDamageType != SPECIAL_DAMAGE_FORCE) info.m_fSpecialDamage = std::max(info.m_fSpecialDamage, 0.0f);
    info.m_s32DamageType = stage.m_s32DamageType;
    info.m_s32SpecialDamageType = stage.m_s32SpecialDamageType;
    info.m_u8Properties = stage.m_u8DamageProperties;
    info.m_u8AttackerSlot = m_u8OwnerSlot;
    info.m_s32WeaponId = m_s32WeaponId;
    info.m_pSource = this;

    info.m_fHullDamage *= m_fDamageFactor;
    info.m_fShieldDamage *= m_fDamageFactor;
    info.m_fSpecialDamage *= m_fDamageFactor;
    // A hit without effect is not recorded and triggers no hit flags, so the shot passes through.
    // The next test treats a special amount without a type the same way.
    if (info.m_fHullDamage == 0.0f && info.m_fShieldDamage == 0.0f && info.m_fSpecialDamage == 0.0f) return false;
    if (info.m_fHullDamage == 0.0f && info.m_fShieldDamage == 0.0f && info.m_s32SpecialDamageType == SPECIAL_DAMAGE_NONE) {
        return false;
    }
    // The cap comes after the owner's bonuses, so they cannot lift a hit above it.
    info.m_fHullDamage = std::min(info.m_fHullDamage, PROJECTILE_MAX_DAMAGE);
    info.m_fShieldDamage = std::min(info.m_fShieldDamage, PROJECTILE_MAX_DAMAGE);
    info.m_fSpecialDamage = std::min(info.m_fSpecialDamage, PROJECTILE_MAX_DAMAGE);
    if (info.m_s32SpecialDamageType == SPECIAL_DAMAGE_FORCE) {
        const plat::Vec3* pOther = other.GetCollisionData();
        info.SetForcePush(pOther ? *pOther - m_VecPosition : plat::Vec3{0.0f, 0.0f, 0.0f});
    }

    const bool bShipHit = other.m_u8CollisionKind == COLLIDE_SHIP || other.m_u8CollisionKind == COLLIDE_SHIELD;
    // These amounts are per second: 30 in a frame of 0.02 seconds deals 0.6. The object is not
    // recorded, so it is hit again each frame it touches, and the hit flags are never applied.
    if (info.m_s32DamageType == DAMAGE_TYPE_DAMAGEOVERTIME) {
        info.m_fHullDamage *= g_Game.m_fFrameSeconds;
        info.m_fShieldDamage *= g_Game.m_fFrameSeconds;
        if (!other.TakeDamage(info)) return false;
        if (m_pOwner && bShipHit) m_pOwner->CreditHit(true);
        return true;
    }
    // Recorded before the object answers, so a refused hit counts as well and is not retried until
    // the list is cleared.
    m_AlreadyHit.push_back(&other);
    if (!other.TakeDamage(info)) return false;
    if (m_pOwner && bShipHit) m_pOwner->CreditHit(false);
    // Must follow the recording above: a next stage with ClearCollisions then empties the list,
    // and a blast can strike the object that set it off. Without that setting the object is
    // spared.
    ApplyStageFlags(m_Stages[m_u8CurrentStage].m_u8HitFlags);
    return true;
}

// Deals the ray's damage to the nearest object Collide gathered this frame. Update forgets that
// object, so calling this after the next Update finds nothing.
bool CProjectile::ResolveScanLineHit() {
    m_fScanLineHitDistance = SCANLINE_NO_HIT;
    if (m_pNearestScanObject && Collide(*m_pNearestScanObject)) {
        m_fScanLineHitDistance = m_fNearestScanDistance;
        return true;
    }
    return false;
}

bool CProjectile::TakeDamage(DamageInfo& info) {
    if (!m_bAlive) return false;
    if (m_u8ProjectileType == PROJECTILE_TYPE_SCANLINE) return true;
    // If this shot has already struck the source, it loses no hull to it in return.
    if (HasHit(info.m_pSource)) return true;
    // A stage hull maximum of 0 means the shot cannot be shot down, and only such a shot gets as
    // far as the reflection below.
    if (m_Stages[m_u8CurrentStage].m_fHullMax != 0.0f) {
        m_fStageHull -= info.m_fHullDamage;
        if (m_fStageHull <= 0.0f) {
            // Zeroed before the flags are applied, since a next stage fills in its own hull there.
            m_fStageHull = 0.0f;
            ApplyStageFlags(m_Stages[m_u8CurrentStage].m_u8DestroyFlags);
        }
        return true;
    }
    if (info.m_bReflect && m_u8ProjectileType == PROJECTILE_TYPE_DIRECTFIRE) {
        // Turning both the side and the backward axis around is a half turn about the up axis. It
        // sends the shot back the way it came and, unlike flipping one axis, does not mirror the
        // matrix.
        for (int row : {0, 2}) {
            for (int col = 0; col < 3; ++col) m_WorldMatrix.m[row][col] = -m_WorldMatrix.m[row][col];
        }
        CopyMatrixRows();
        const uint8_t u8OldOwner = m_u8OwnerSlot;
        if (u8OldOwner == 0 && g_Game.m_pHUD) g_Game.m_pHUD->FlashMessage(HUD_MESSAGE_REFLECTED);
        // The old owner becomes the target and the reflecting side the owner, so later hits are
        // credited to the reflecting ship. The damage factor stays as launched.
        m_u8TargetSlot = u8OldOwner;
        m_u8OwnerSlot = info.m_u8AttackerSlot;
        m_pOwner = LevelGetShip(m_u8OwnerSlot);
        m_pTarget = LevelGetShip(u8OldOwner);
        return false;
    }
    return true;
}

void CProjectile::StopCurrentEffect() {
    CEffect& effect = m_Stages[m_u8CurrentStage].m_Effect;
    if (IsEffectLoaded(effect)) effect.Stop();
}

void CProjectile::CopyMatrixRows() {
    m_VecPosition = Row(m_WorldMatrix, 3);
    m_VecDirection = Row(m_WorldMatrix, 2);
}

// Goes by the effects and not by m_bAlive, so the fading effects of a dead shot or an earlier
// stage are still drawn.
template <class F>
void CProjectile::ForEachPlayingEffect(F draw) {
    for (uint8_t i = 0; i < m_u8NumStages; ++i) {
        CEffect& effect = m_Stages[i].m_Effect;
        if (IsEffectLoaded(effect) && effect.IsActive()) draw(effect);
    }
}

void CProjectile::RenderEffectMeshesZWrite() {
    ForEachPlayingEffect([](CEffect& effect) { effect.RenderZWriteMeshes(); });
}
void CProjectile::RenderEffectMeshes() {
    ForEachPlayingEffect([](CEffect& effect) { effect.RenderMeshes(); });
}
void CProjectile::RenderEffectSprites() {
    ForEachPlayingEffect([](CEffect& effect) { effect.RenderSpritesAndLasers(); });
}
void CProjectile::RenderFollowParticles() {
    ForEachPlayingEffect([](CEffect& effect) { RenderFollowEmitters(effect); });
}
void CProjectile::RenderEmitterParticles() {
    ForEachPlayingEffect([](CEffect& effect) { RenderJustEmitters(effect); });
}
