/*
 * Reads weapon definitions and turns trigger pulls into projectiles. Init parses a "Weapon" block
 * into a template, and ReadWeaponCopy assigns that template to a ship's weapon and may pair it.
 * TryFire passes the gates, refreshes the muzzle matrices and calls Fire, which takes a free
 * projectile from the level, aims it and starts the muzzle's effect. Update must run each frame:
 * it refills ammunition and moves the muzzle matrices, which the fire effects follow through
 * pointers.
 */
#include "Ships/Weapon.h"

#include <string_view>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Timer.h"
#include "Definitions/Combat.h"
#include "Display/ChaseCamera.h"
#include "Application/Game.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "Ships/DamageInfo.h"
#include "Ships/LevelLookups.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"
#include "Sound/Sound.h"
#include "Sound/SoundBuffer.h"

namespace {

// Regeneration an "AmmoMax" gives unless "AmmoRegen" follows.
constexpr float AMMO_REGEN_PER_MAX = 0.025f;
constexpr float AMMO_REGEN_BASE = 0.05f;
constexpr float HAZE_DELAY_FACTOR = 0.75f;
constexpr float CUSTOM_WEAPONS_DELAY_FACTOR = 0.9f;

// Rows 0 to 2 of a matrix are its axes and row 3 is its position; these helpers leave the fourth
// column alone.
plat::Vec3 Row(const plat::Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }
void SetRow(plat::Matrix& m, int row, const plat::Vec3& v) {
    m.m[row][0] = v.x;
    m.m[row][1] = v.y;
    m.m[row][2] = v.z;
}

// Turns the matrix so its third row is the unit vector z, keeping the other
// rows square to it and to each other.
void AlignThirdRow(plat::Matrix& m, const plat::Vec3& z) {
    plat::Vec3 x = plat::Vec3Normalize(plat::Vec3Cross(Row(m, 1), z));
    // If the old second row lies along z, the first cross product is zero; the old first row then
    // supplies an axis square to z. These tests count on Vec3Normalize returning zero for a zero
    // vector.
    if (plat::Vec3LengthSq(x) == 0.0f) x = plat::Vec3Normalize(plat::Vec3Cross(z, Row(m, 0)));
    if (plat::Vec3LengthSq(x) == 0.0f) {
        // The matrix had no rotation left to go by.
        const plat::Vec3 hint = std::abs(z.y) < 0.9f ? plat::Vec3{0.0f, 1.0f, 0.0f} : plat::Vec3{1.0f, 0.0f, 0.0f};
        // The hint is never close to parallel with z, so this product cannot vanish. For z = (0,
        // 1, 0) the hint is (1, 0, 0) and x becomes (0, 0, 1).
        x = plat::Vec3Normalize(plat::Vec3Cross(hint, z));
    }
    SetRow(m, 0, x);
    // Needs no normalizing: z and x are unit vectors at right angles.
    SetRow(m, 1, plat::Vec3Cross(z, x));
    SetRow(m, 2, z);
}

}  // namespace

CWeapon::CWeapon() { Reset(); }

// The class's fields have no initialisers and the constructor relies on this method, so a new
// field needs a line here too.
bool CWeapon::Reset() {
    m_s32WeaponId = 0;
    m_s32FireType = FIRE_TYPE_FOCUS;
    m_u32WarmUpMs = m_u32RepeatDelayMs = 0;
    m_fAmmoMax = 0.0f;
    m_fAmmoPerShot = 1.0f;
    m_fAmmoRegen = m_fEnergyUse = 0.0f;
    m_bNeedsLock = m_bSmartTargeting = 0;
    for (CEffect& effect : m_EffectFire) effect = CEffect{};
    m_u8ShotTarget = DAMAGE_ATTACKER_NONE;
    m_pFireSound = nullptr;
    m_fFireVolume = m_fFireVolumePair = 0.0f;
    m_bPaired = 0;
    m_pOwner = nullptr;
    m_u32LastShotMs = 0;
    m_fAmmo = 0.0f;
    m_pLastProjectile = nullptr;
    for (uint32_t i = 0; i < WEAPON_MUZZLES; ++i) {
        m_MuzzleMatrix[i] = plat::MatrixIdentity();
        m_VecMuzzleOffset[i] = m_VecMuzzlePosition[i] = {0.0f, 0.0f, 0.0f};
    }
    m_pProjectile = nullptr;
    m_bCreated = m_bReady = 0;
    return true;
}

bool CWeapon::Init(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("Weapon")) return false;
    // Clears m_bCreated as well, so a definition that fails Verify is left marked as not created.
    Reset();
    m_strName = buffer.GetString();
    m_s32WeaponId = LookupNameValue(std::string_view(m_strName), WEAPON_NAMES);
    // The first word that neither CAsset nor this class knows ends the block and is not treated as
    // an error.
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_pProjectile->m_s32WeaponId = m_s32WeaponId;
    m_bCreated = 1;
    return true;
}

bool CWeapon::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("FireType")) {
        m_s32FireType = LookupNameValue(std::string_view(buffer.GetString()), FIRE_TYPES);
    } else if (buffer.IsKeyword("WarmUpTime")) {
        m_u32WarmUpMs = buffer.GetInt();
    } else if (buffer.IsKeyword("RepeatDelay")) {
        m_u32RepeatDelayMs = buffer.GetInt();
    } else if (buffer.IsKeyword("AmmoMax")) {
        m_fAmmoMax = m_fAmmo = buffer.GetFloat();
        // An AmmoMax of 100 gives 0.025 * 100 + 0.05 = 2.55 rounds per second. The line also
        // replaces an AmmoRegen read earlier.
        m_fAmmoRegen = AMMO_REGEN_PER_MAX * m_fAmmoMax + AMMO_REGEN_BASE;
    } else if (buffer.IsKeyword("AmmoRegen")) {
        m_fAmmoRegen = buffer.GetFloat();
    } else if (buffer.IsKeyword("EnergyUse")) {
        m_fEnergyUse = buffer.GetFloat();
    } else if (buffer.IsKeyword("NeedsLock")) {
        m_bNeedsLock = buffer.ReadBool() ? 1 : 0;
    } else if (buffer.IsKeyword("SmartTargeting")) {
        m_bSmartTargeting = buffer.ReadBool() ? 1 : 0;
    } else if (buffer.IsKeyword("Projectile")) {
        g_Assets.GetAsset(buffer.GetString(), m_pProjectile);
    } else if (buffer.IsKeyword("SoundFire")) {
        g_Assets.GetAsset(buffer.GetString(), m_pFireSound);
    } else if (buffer.IsKeyword("SoundFireVol")) {
        m_fFireVolume = buffer.GetFloat();
    } else if (buffer.IsKeyword("SoundFireVolPair")) {
        m_fFireVolumePair = buffer.GetFloat();
    } else if (buffer.IsKeyword("EffectFire")) {
        const std::string strEffect = buffer.GetString();
        // Each muzzle gets its own copy, because Fire ties each effect to a different matrix.
        for (CEffect& effect : m_EffectFire) CopyEffectAsset(strEffect, effect);
    } else {
        return false;
    }
    return true;
}

bool CWeapon::Verify() { return m_pProjectile && m_pProjectile->m_bCreated && CAsset::Verify(); }

void CWeapon::Pair() {
    if (m_bPaired) return;
    m_bPaired = 1;
    // The cost of a shot doubles along with the store and the regeneration, so a pair has as many
    // trigger pulls as a single weapon: 10 rounds at 1 each become 20 rounds at 2 each. The repeat
    // delay is unchanged.
    m_fFireVolume = m_fFireVolumePair;
    m_fAmmoMax *= 2.0f;
    m_fAmmo *= 2.0f;
    m_fAmmoPerShot *= 2.0f;
    m_fAmmoRegen *= 2.0f;
    m_fEnergyUse *= 2.0f;
}

void CWeapon::UpdateMuzzle(uint32_t u32Muzzle, const plat::Matrix& ownerMatrix) {
    const plat::Vec3 position = plat::Vec3TransformCoord(m_VecMuzzleOffset[u32Muzzle], ownerMatrix);
    m_VecMuzzlePosition[u32Muzzle] = position;
    m_MuzzleMatrix[u32Muzzle] = ownerMatrix;
    SetRow(m_MuzzleMatrix[u32Muzzle], 3, position);
}

void CWeapon::Update(const plat::Matrix& ownerMatrix) {
    // A maximum of 0 means unlimited ammunition, so there is nothing to refill.
    if (m_fAmmoMax != 0.0f) m_fAmmo = std::min(m_fAmmo + g_Game.m_fFrameSeconds * m_fAmmoRegen, m_fAmmoMax);
    // The muzzles follow the ship in every update, not only while a flash
    // plays: the picture blends them between the last two, and a stale one
    // would draw the next flash partway back where the ship fired before.
    UpdateMuzzle(0, ownerMatrix);
    if (m_bPaired) UpdateMuzzle(1, ownerMatrix);
    // The first effect answers for both: the two are copies of one asset, and TryFire starts
    // muzzle 0 before muzzle 1.
    if (m_EffectFire[0].IsActive()) {
        for (CEffect& effect : m_EffectFire) effect.Update(g_Game.m_fFrameSeconds);
    }
}

bool CWeapon::TryFire(const plat::Matrix& ownerMatrix) {
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    // Only a weapon in a ship's bank is ready, and so has an owner.
    if (!m_bReady || !m_pOwner) return false;
    if (m_pOwner->m_fEmpLevel != 0.0f) return false;
    uint32_t u32Delay = m_u32RepeatDelayMs;
    // The two reductions multiply, and each result is cut to whole milliseconds: a delay of 200
    // becomes 150 under haze and 135 with custom weapons as well.
    if (m_pOwner->HasStatus(SHIP_STATUS_HAZE)) u32Delay = static_cast<uint32_t>(u32Delay * HAZE_DELAY_FACTOR);
    if (m_pOwner->HasAbility(ABILITY_CUSTOM_WEAPONS)) {
        u32Delay = static_cast<uint32_t>(u32Delay * CUSTOM_WEAPONS_DELAY_FACTOR);
    }
    // With the last shot at 1000 ms and a delay of 150, a try at 1149 is refused and one at 1150
    // passes.
    if (u32Now < m_u32LastShotMs + u32Delay) return false;
    if (m_fAmmoMax != 0.0f) {
        if (m_fAmmo < m_fAmmoPerShot) {
            if (m_pOwner->m_u8SlotIndex == 0 && g_Game.m_pHUD) g_Game.m_pHUD->FlashMessage(HUD_MESSAGE_NO_AMMO);
            return false;
        }
        // Ammunition and the shot time are charged before Fire, so a trigger pull that finds no
        // free projectile has still used both.
        m_fAmmo -= m_fAmmoPerShot;
    }
    m_u32LastShotMs = u32Now;
    UpdateMuzzle(0, ownerMatrix);
    // Smart targeting prefers the ship under the aim and falls back on the selected target when
    // there is none. The choice is made once, so both muzzles of a pair shoot at the same slot.
    m_u8ShotTarget = m_bSmartTargeting && m_pOwner->m_u8AimedShipSlot != SHIP_NO_SLOT ? m_pOwner->m_u8AimedShipSlot
                                                                                       : m_pOwner->m_u8TargetSlot;
    if (!Fire(0)) return false;
    if (m_bPaired) {
        UpdateMuzzle(1, ownerMatrix);
        if (!Fire(1)) return false;
    }
    if (m_pFireSound) {
        // The cast also yields null for a null buffer, so one test covers a missing voice and one
        // that is not 3D.
        if (auto* pVoice = dynamic_cast<CSoundBuffer3D*>(m_pFireSound->GetBuffer())) {
            const plat::Vec3 ownerPosition = m_pOwner->m_VecPosition;
            // Positions are given in camera space: the shots of slot 0 sound at the origin, where
            // the listener is, and other ships go through the view matrix.
            pVoice->SetPosition(m_pOwner->m_u8SlotIndex == 0
                                    ? plat::Vec3{0.0f, 0.0f, 0.0f}
                                    : plat::Vec3TransformCoord(ownerPosition, g_ChaseCamera.m_ViewMatrix));
            pVoice->SetVolume(m_fFireVolume);
            pVoice->Play();
        }
    }
    return true;
}

bool CWeapon::Fire(uint32_t u32Muzzle) {
    if (!m_pOwner || !m_pProjectile) return false;
    CProjectile* pShot = LevelGetFreeProjectile(*m_pProjectile);
    if (!pShot) return false;
    plat::Matrix launch = m_MuzzleMatrix[u32Muzzle];
    plat::Vec3 v;
    if (m_s32FireType == FIRE_TYPE_FOCUS) {
        const plat::Vec3 aim = m_pOwner->m_pAimedObject ? m_pOwner->m_VecAimPoint : m_pOwner->GetCursorAimPoint();
        // The vector points from the aim point back to the muzzle. With the muzzle at the origin
        // and the aim at (0, 0, -100) it normalizes to (0, 0, 1), so the launch matrix's third row
        // faces away from the target.
        v = m_VecMuzzlePosition[u32Muzzle] - aim;
    } else if (m_s32FireType == FIRE_TYPE_WEAPON) {
        // Transformed as a direction, without the ship's position: the shot is aligned with the
        // line from the ship's centre to the muzzle.
        v = plat::Vec3TransformNormal(m_VecMuzzleOffset[u32Muzzle], m_pOwner->m_FinalMatrix);
    } else {
        v = m_pOwner->GetDirection();
    }
    v = plat::Vec3Normalize(v);
    // A muzzle on the aim point, or at the ship's centre, gives no direction.
    if (plat::Vec3LengthSq(v) == 0.0f) v = plat::Vec3Normalize(m_pOwner->GetDirection());
    // If even the ship's direction is zero, the launch keeps the orientation of the muzzle matrix.
    if (plat::Vec3LengthSq(v) != 0.0f) AlignThirdRow(launch, v);
    pShot->Launch(launch, m_pOwner, m_u8ShotTarget);
    // A template shared by two weapons carries only one of their ids.
    pShot->m_s32WeaponId = m_s32WeaponId;
    // CLaserHammer finds its beam here. The object is pooled, so a reader must check that it is
    // alive and whose it is before using it.
    m_pLastProjectile = pShot;
    CEffect& effect = m_EffectFire[u32Muzzle];
    if (IsEffectLoaded(effect)) {
        // Set anew at each shot, because weapons are copied by assignment and an older pointer
        // could lead into another weapon's matrices.
        effect.SetOwnerMatrix(&m_MuzzleMatrix[u32Muzzle]);
        effect.Reset();
        effect.Activate();
    }
    return true;
}

// The template can live here instead of in the header because it is private and its callers are
// all below.
template <class F>
void CWeapon::ForEachPlayingEffect(F draw) {
    for (CEffect& effect : m_EffectFire) {
        if (effect.IsActive()) draw(effect);
    }
}

void CWeapon::RenderEffectMeshesZWrite() {
    ForEachPlayingEffect([](CEffect& effect) { effect.RenderZWriteMeshes(); });
}
void CWeapon::RenderEffectMeshes() {
    ForEachPlayingEffect([](CEffect& effect) { effect.RenderMeshes(); });
}
void CWeapon::RenderEffectSprites() {
    ForEachPlayingEffect([](CEffect& effect) { effect.RenderSpritesAndLasers(); });
}
void CWeapon::RenderFollowParticles() {
    ForEachPlayingEffect([](CEffect& effect) { RenderFollowEmitters(effect); });
}
void CWeapon::RenderEmitterParticles() {
    ForEachPlayingEffect([](CEffect& effect) { RenderJustEmitters(effect); });
}

void ReadWeaponCopy(CDataBuffer& buffer, CWeapon& weapon) {
    CWeapon* pWeapon = nullptr;
    g_Assets.GetAsset(buffer.GetString(), pWeapon);
    // The assignment replaces the whole weapon, muzzle offsets included, so ReadMuzzleOffset has
    // to come after it.
    weapon = *pWeapon;
    // The token is consumed only when it is "x2"; anything else stays for the next reader.
    if (std::string_view(buffer.GetToken()) == "x2") {
        buffer.Advance();
        weapon.Pair();
    }
}

bool ReadMuzzleOffset(CDataBuffer& buffer, CWeapon& weapon) {
    const uint32_t u32Muzzle = buffer.GetInt();
    // A negative index is caught as well: -1 turns into 4294967295 when stored unsigned. On
    // failure the three coordinates are left unread.
    if (u32Muzzle >= WEAPON_MUZZLES) return false;
    plat::Vec3& offset = weapon.m_VecMuzzleOffset[u32Muzzle];
    offset.x = buffer.GetFloat();
    offset.y = buffer.GetFloat();
    offset.z = buffer.GetFloat();
    return true;
}
