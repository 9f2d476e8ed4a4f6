#include "Ships/Ship.h"

#include <algorithm>
#include <cmath>

#include "Application/Game.h"
#include "Core/Timer.h"
#include "Ships/HudSeams.h"

namespace {

constexpr uint16_t EXTRA_PREVENTS_FIRE = LookupNameValue("PREVENTS_FIRE", EXTRA_FLAGS);
constexpr float SHIP_EXTRA_MAX = 100.0f;
constexpr float SHIP_SPECIAL_MAX = 100.0f;
constexpr float HIT_CHARGE = 0.6f;
constexpr float HIT_STREAK_SECONDS = 1.0f;
constexpr float BIGBEAT_HIT_STREAK_SECONDS = 1.2f;
// Beams count one hit per twentieth of a second of contact.
constexpr float CONTINUOUS_HITS_PER_SECOND = 20.0f;

}  // namespace

CShip::CShip()
    : m_fAcceleration(0.0f),
      m_fDeceleration(0.0f),
      m_fTopSpeed(0.0f),
      m_fThrottle(0.0f),
      m_s32CharacterId(0),
      m_fWeaponEnergyMax(0.0f),
      m_fExtraEnergyMax(SHIP_EXTRA_MAX),
      m_fSpecialMax(SHIP_SPECIAL_MAX),
      m_fWeaponCharge(0.0f),
      m_u32WeaponGroups(0),
      m_u32Abilities(0),
      m_u8SlotIndex(SHIP_NO_SLOT),
      m_u8TargetSlot(SHIP_NO_SLOT),
      m_u8AimedShipSlot(SHIP_NO_SLOT),
      m_u8NetworkId(SHIP_NO_SLOT),
      m_s32Kills(0),
      m_s32Deaths(0),
      m_u8Team(SHIP_NO_SLOT),
      m_u16Status(0),
      m_fLockProgress(0.0f),
      m_fEmpLevel(0.0f),
      m_fWeaponEnergy(0.0f),
      m_fExtraEnergy(SHIP_EXTRA_MAX),
      m_fSpecialMeter(0.0f),
      m_u32HitCounter(0),
      m_fContinuousHitSeconds(0.0f),
      m_fHitStreakSeconds(0.0f),
      m_u32LastFireMs(0),
      m_VecEngineVelocity{0.0f, 0.0f, 0.0f},
      m_VecAimDirection{0.0f, 0.0f, 0.0f},
      m_VecAimOrigin{0.0f, 0.0f, 0.0f},
      m_pAimedObject(nullptr),
      m_VecAimPoint{0.0f, 0.0f, 0.0f},
      m_fAimedDistance(0.0f),
      m_pPilot(nullptr) {
    m_u8CollisionKind = COLLIDE_SHIP;
    m_u8CollidesWith = COLLIDE_ALL;
}

CShip::~CShip() = default;

plat::Vec3 CShip::GetDirection() const { return {m_WorldMatrix.m[2][0], m_WorldMatrix.m[2][1], m_WorldMatrix.m[2][2]}; }

void CShip::SetSlotIndex(uint8_t u8Slot) {
    m_u8SlotIndex = u8Slot;
    for (CWeapon& weapon : m_Weapons) {
        weapon.m_pOwner = this;
        if (weapon.m_bCreated) weapon.m_bReady = 1;
    }
}

void CShip::AdjustWeaponEnergy(float fAmount) {
    m_fWeaponEnergy = std::clamp(m_fWeaponEnergy + fAmount, 0.0f, std::max(m_fWeaponEnergyMax, 0.0f));
}

void CShip::AdjustExtraEnergy(float fAmount) {
    m_fExtraEnergy = std::clamp(m_fExtraEnergy + fAmount, 0.0f, std::max(m_fExtraEnergyMax, 0.0f));
}

void CShip::AdjustEmpLevel(float fAmount) { m_fEmpLevel = std::clamp(m_fEmpLevel + fAmount, 0.0f, SHIP_EMP_MAX); }

void CShip::AdjustShieldEnergy(float fAmount) { m_Shield.SetEnergy(m_Shield.m_fEnergy + fAmount); }

void CShip::AddSpecialCharge(float fAmount) {
    const float fMax = std::max(m_fSpecialMax, 0.0f);
    const float v = std::clamp(m_fSpecialMeter + fAmount, 0.0f, fMax);
    if (m_fSpecialMeter < fMax && v >= fMax && m_EffectVolumeFull.IsLoaded()) {
        m_EffectVolumeFull.Reset();
        m_EffectVolumeFull.Activate();
    }
    m_fSpecialMeter = v;
}

void CShip::CreditHit(bool bContinuous) {
    m_fHitStreakSeconds = HasAbility(ABILITY_BIGBEAT) ? BIGBEAT_HIT_STREAK_SECONDS : HIT_STREAK_SECONDS;
    if (!IsSpecialRunning()) AddSpecialCharge(HIT_CHARGE);
    if (!bContinuous) {
        ++m_u32HitCounter;
        return;
    }
    m_fContinuousHitSeconds += g_Game.m_fFrameSeconds;
    const float fHits = std::trunc(m_fContinuousHitSeconds * CONTINUOUS_HITS_PER_SECOND);
    m_u32HitCounter += static_cast<uint32_t>(fHits);
    m_fContinuousHitSeconds -= fHits / CONTINUOUS_HITS_PER_SECOND;
}

void CShip::FireBank(uint32_t u32Bank) {
    if (u32Bank >= SHIP_WEAPON_BANKS) return;
    CWeapon& weapon = m_Weapons[u32Bank];
    if (!weapon.m_bReady) return;
    if (m_fWeaponEnergy < weapon.m_fEnergyUse) return;
    if (weapon.m_bNeedsLock && m_fLockProgress != 1.0f) {
        if (m_u8SlotIndex == 0) HudFlashMessage(HUD_MESSAGE_NO_LOCK);
        return;
    }
    if (ExtraHasFlag(EXTRA_PREVENTS_FIRE) || SpecialHasFlag(EXTRA_PREVENTS_FIRE)) return;
    if (!weapon.TryFire(m_FinalMatrix)) return;
    m_fWeaponEnergy -= weapon.m_fEnergyUse;
    m_u32LastFireMs = g_Timer.GetElapsedMs();
}

void CShip::FireWeaponGroups() {
    for (uint32_t u32Bank = 0; u32Bank < SHIP_WEAPON_BANKS; ++u32Bank) {
        if (m_u32WeaponGroups & (1u << u32Bank)) FireBank(u32Bank);
    }
}
