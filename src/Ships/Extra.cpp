/*
 * Holds what the abilities share: reading a script block, binding a copy to a ship, paying and
 * draining a meter, and starting and stopping effects and sounds. A template is read by Init,
 * copied, and tied to its ship by SetShip before it can run. A derived Activate calls Pay, changes
 * the ship and then calls CExtra::Activate, which sets m_bActive; Deactivate clears it last. A
 * ship's extra and special can run together, so status bits and collision masks are settled
 * between the two through OtherAbility.
 */
#include "Ships/Extra.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Random.h"
#include "Display/ChaseCamera.h"
#include "Ships/FlagWords.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Sound/Sound.h"
#include "Sound/SoundBuffer.h"

namespace {

// Gives null when there is no sound or its buffer is not a 3D one, so callers can store the result
// as it is. The position is set before Play so that the sound starts in the right place.
CSoundBuffer3D* PlayVoice(CSound3D* pSound, const plat::Vec3& position) {
    if (!pSound) return nullptr;
    auto* pVoice = dynamic_cast<CSoundBuffer3D*>(pSound->GetBuffer());
    if (!pVoice) return nullptr;
    pVoice->SetPosition(position);
    pVoice->Play();
    return pVoice;
}

}  // namespace

CExtra::CExtra() { CExtra::Reset(); }

CExtra::CExtra(const CExtra& other)
    : CStdInterface(other),
      CAsset(other),
      m_s32Id(other.m_s32Id),
      m_u8NumWeapons(other.m_u8NumWeapons),
      m_fCostPerUse(other.m_fCostPerUse),
      m_fCostPerSecond(other.m_fCostPerSecond),
      m_fMin(other.m_fMin),
      m_bContinuous(other.m_bContinuous),
      m_u16Flags(other.m_u16Flags),
      m_EffectStart(other.m_EffectStart),
      m_EffectEnd(other.m_EffectEnd),
      m_pSoundStart(other.m_pSoundStart),
      m_pSoundConstant(other.m_pSoundConstant),
      m_pSoundEnd(other.m_pSoundEnd),
      m_pOwner(nullptr),
      m_bActive(other.m_bActive),
      m_pStartVoice(nullptr) {
    // The assignment brings the template's owner along with each weapon, so it is cleared again;
    // SetShip fills in the new one.
    for (uint32_t i = 0; i < EXTRA_WEAPONS; ++i) {
        m_Weapons[i] = other.m_Weapons[i];
        m_Weapons[i].m_pOwner = nullptr;
    }
    m_bReady = 0;
}

// Leaves the weapons array and the two effects as they are; only the weapon count goes back to
// zero.
bool CExtra::Reset() {
    m_bCreated = m_bReady = 0;
    m_s32Id = 0;
    m_u8NumWeapons = 0;
    m_fCostPerUse = m_fCostPerSecond = m_fMin = 0.0f;
    m_bContinuous = 0;
    m_u16Flags = 0;
    m_pSoundStart = m_pSoundConstant = m_pSoundEnd = nullptr;
    m_pOwner = nullptr;
    m_bActive = 0;
    m_pStartVoice = nullptr;
    return true;
}

bool CExtra::Init(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("Extra")) return false;
    Reset();
    m_strName = buffer.GetString();
    m_s32Id = LookupNameValue(std::string_view(m_strName), EXTRA_SPECIAL_NAMES);
    // The block ends at the first token ParseKeywords declines, normally the "Extra" of the next
    // block, which stays in the buffer for the caller. A refused weapon count or index ends it the
    // same way, and Verify then decides on what was read.
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_bCreated = 1;
    return true;
}

bool CExtra::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("Weapons")) {
        // Held unsigned and checked before the cast to eight bits: -1 becomes a huge number and is
        // refused, and 257 cannot slip through as 1.
        const uint32_t u32Count = buffer.GetInt();
        if (u32Count > EXTRA_WEAPONS) return false;
        m_u8NumWeapons = static_cast<uint8_t>(u32Count);
    } else if (buffer.IsKeyword("Weapon")) {
        const uint32_t u32Index = buffer.GetInt();
        // "Weapons" has to come before "Weapon" and "WeaponPos", because the count starts at zero
        // and even index 0 is then refused. With "Weapons 2", indices 0 and 1 pass.
        if (u32Index >= m_u8NumWeapons) return false;
        ReadWeaponCopy(buffer, m_Weapons[u32Index]);
    } else if (buffer.IsKeyword("WeaponPos")) {
        const uint32_t u32Index = buffer.GetInt();
        if (u32Index >= m_u8NumWeapons || !ReadMuzzleOffset(buffer, m_Weapons[u32Index])) return false;
    } else if (buffer.IsKeyword("CostPerUse")) {
        m_fCostPerUse = buffer.GetFloat();
    } else if (buffer.IsKeyword("CostPerSecond")) {
        m_fCostPerSecond = buffer.GetFloat();
    } else if (buffer.IsKeyword("ExtraMin")) {
        m_fMin = buffer.GetFloat();
    } else if (buffer.IsKeyword("Continuous")) {
        m_bContinuous = buffer.ReadBool() ? 1 : 0;
    } else if (buffer.IsKeyword("ExtraFlags")) {
        ReadFlagWords(buffer, EXTRA_FLAGS, m_u16Flags);
    } else if (buffer.IsKeyword("Proj Type")) {
        // Older scripts carry it; nothing reads it.
    } else if (buffer.IsKeyword("EffectStart")) {
        CopyEffectAsset(buffer.GetString(), m_EffectStart);
    } else if (buffer.IsKeyword("EffectEnd")) {
        CopyEffectAsset(buffer.GetString(), m_EffectEnd);
    } else if (buffer.IsKeyword("SoundStart")) {
        g_Assets.GetAsset(buffer.GetString(), m_pSoundStart);
    } else if (buffer.IsKeyword("SoundConstant")) {
        g_Assets.GetAsset(buffer.GetString(), m_pSoundConstant);
    } else if (buffer.IsKeyword("SoundEnd")) {
        g_Assets.GetAsset(buffer.GetString(), m_pSoundEnd);
    } else {
        return false;
    }
    return true;
}

// The effects keep a pointer to the ship's matrix and follow it from then on, so the ship must
// outlive this ability or be replaced by another SetShip call. Weapon slots the script left empty
// do not become ready.
void CExtra::SetShip(CShip& ship) {
    m_pOwner = &ship;
    for (CWeapon& weapon : m_Weapons) {
        weapon.m_pOwner = &ship;
        if (weapon.m_bCreated) weapon.m_bReady = 1;
    }
    m_EffectStart.SetOwnerMatrix(&ship.m_FinalMatrix);
    m_EffectEnd.SetOwnerMatrix(&ship.m_FinalMatrix);
    m_bReady = m_bCreated;
}

plat::Vec3 CExtra::SoundPosition() const {
    // Slot 0 is the local player's ship, heard at the listener itself; other ships are moved from
    // world space into the camera's space. An owner is required.
    if (m_pOwner->m_u8SlotIndex == 0) return {0.0f, 0.0f, 0.0f};
    return plat::Vec3TransformCoord(m_pOwner->m_VecPosition, g_ChaseCamera.m_ViewMatrix);
}

// Takes no payment and checks no meter; derived classes call Pay before they get here.
bool CExtra::Activate() {
    if (IsEffectLoaded(m_EffectStart)) {
        m_EffectStart.Reset();
        m_EffectStart.Activate();
    }
    if ((m_u16Flags & EXTRA_FLAG_STOPS_ENGINE_TRAILS) && m_pOwner) m_pOwner->m_EffectEngine.Reset();
    if (m_pSoundStart && m_pOwner) m_pStartVoice = PlayVoice(m_pSoundStart, SoundPosition());
    m_bActive = 1;
    return true;
}

void CExtra::Deactivate(bool bSilent) {
    if (!m_bActive) return;
    if (IsEffectLoaded(m_EffectStart)) m_EffectStart.Stop();
    // The end effect is reset even for a silent stop, but started again only for an audible one.
    if (IsEffectLoaded(m_EffectEnd)) m_EffectEnd.Reset();
    if ((m_u16Flags & EXTRA_FLAG_STOPS_ENGINE_TRAILS) && m_pOwner && IsEffectLoaded(m_pOwner->m_EffectEngine)) {
        m_pOwner->m_EffectEngine.Activate();
    }
    if (!bSilent) {
        if (m_pOwner) PlayVoice(m_pSoundEnd, SoundPosition());
        if (IsEffectLoaded(m_EffectEnd)) m_EffectEnd.Activate();
    }
    m_bActive = 0;
}

// Runs whether or not the ability is active, so that the end effect can play on after Deactivate.
void CExtra::Update() {
    const float dt = g_Game.m_fFrameSeconds;
    if (IsEffectLoaded(m_EffectStart)) m_EffectStart.Update(dt);
    if (IsEffectLoaded(m_EffectEnd)) m_EffectEnd.Update(dt);
}

float& CExtra::Meter() const { return m_pOwner->m_fExtraEnergy; }

float& CSpecial::Meter() const { return m_pOwner->m_fSpecialMeter; }

bool CExtra::Pay() {
    if (m_bActive || !m_pOwner) return false;
    float& fMeter = Meter();
    if (!CanStartWith(fMeter)) return false;
    // The minimum may be lower than the cost, so the meter stops at zero: with a minimum of 3, a
    // cost of 8 and a meter of 5, the ability starts and leaves 0.
    fMeter = std::max(fMeter - m_fCostPerUse, 0.0f);
    return true;
}

bool CExtra::Drain() {
    float& fMeter = Meter();
    // The cost is scaled by the frame time: 20 per second over a frame of 0.05 seconds takes 1. A
    // meter at exactly zero counts as dry.
    fMeter -= g_Game.m_fFrameSeconds * m_fCostPerSecond;
    if (fMeter > 0.0f) return true;
    fMeter = 0.0f;
    // The virtual call lets the derived class undo its changes to the ship. Callers must not apply
    // further effects after a false result.
    Deactivate(false);
    return false;
}

void CExtra::FireWeapon(uint32_t u32Weapon) {
    if (u32Weapon < EXTRA_WEAPONS && m_Weapons[u32Weapon].m_bCreated) {
        m_Weapons[u32Weapon].TryFire(m_pOwner->m_FinalMatrix);
    }
}

CHUD* CExtra::LocalPlayerHud() const {
    return m_pOwner && m_pOwner->m_u8SlotIndex == 0 ? g_Game.m_pHUD : nullptr;
}

void CExtra::Teleport() {
    CShip& ship = *m_pOwner;
    const std::optional<plat::Vec3> spawn = LevelNextSpawnPoint();
    // Without a spawn point the ship keeps both its place and its heading.
    if (!spawn) return;
    ship.SetPosition(&*spawn);
    plat::Vec3 forward{RandomFloat(-1.0f, 1.0f), RandomFloat(-1.0f, 1.0f), RandomFloat(-1.0f, 1.0f)};
    forward = plat::Vec3Normalize(forward);
    // Three zeros give no heading; the ship keeps its own.
    if (plat::Vec3LengthSq(forward) == 0.0f) forward = ship.GetDirection();
    const plat::Vec3 up{0.0f, 0.0f, 1.0f};
    ship.SetDirection(&forward, &up);
    ship.UpdateMatrix();
}

// Null also when the other ability is there but idle, so a result always means that its bits and
// masks are in force.
CExtra* CExtra::OtherAbility() const {
    if (!m_pOwner) return nullptr;
    CExtra* pOther = m_pOwner->m_pExtra.get() == this ? m_pOwner->m_pSpecial.get() : m_pOwner->m_pExtra.get();
    return pOther && pOther->m_bActive ? pOther : nullptr;
}

void CExtra::SetStatus() { m_pOwner->m_u16Status |= GetStatusBits(); }

void CExtra::ClearStatus() {
    uint16_t u16Bits = GetStatusBits();
    // Bits the other ability still needs are taken out of the set to clear: with 0x06 here and
    // 0x02 there, just 0x04 goes.
    if (const CExtra* pOther = OtherAbility()) u16Bits &= static_cast<uint16_t>(~pOther->GetStatusBits());
    m_pOwner->m_u16Status &= static_cast<uint16_t>(~u16Bits);
}

// If the other ability already holds masks, the ship shows that ability's override, so the
// originals are taken from its record. With originals 0x0F and 0x07, a first override 0x01 and a
// second 0x00, both records hold 0x0F and 0x07.
void CExtra::HoldMasks(HeldCollisionMasks& held, uint8_t u8Override) {
    const CExtra* pOther = OtherAbility();
    if (const HeldCollisionMasks* pTheirs = pOther ? pOther->GetHeldMasks() : nullptr) {
        held.u8Hull = pTheirs->u8Hull;
        held.u8Shield = pTheirs->u8Shield;
    } else {
        held.u8Hull = m_pOwner->m_u8CollidesWith;
        held.u8Shield = m_pOwner->m_Shield.m_u8CollidesWith;
    }
    held.u8Override = u8Override;
    m_pOwner->m_u8CollidesWith = m_pOwner->m_Shield.m_u8CollidesWith = u8Override;
}

// Works in whichever order the two abilities end: the first to stop leaves the other's override in
// place, and the last one puts the originals back.
void CExtra::ReleaseMasks(const HeldCollisionMasks& held) {
    const CExtra* pOther = OtherAbility();
    if (const HeldCollisionMasks* pTheirs = pOther ? pOther->GetHeldMasks() : nullptr) {
        m_pOwner->m_u8CollidesWith = m_pOwner->m_Shield.m_u8CollidesWith = pTheirs->u8Override;
        return;
    }
    m_pOwner->m_u8CollidesWith = held.u8Hull;
    m_pOwner->m_Shield.m_u8CollidesWith = held.u8Shield;
}

void CExtra::SetFlightSpeed(float fSpeed) {
    CShip& ship = *m_pOwner;
    ship.m_fCurSpeed = fSpeed;
    // Flight runs against GetDirection, hence the minus sign: direction (0, 1, 0) at speed 10
    // gives velocity (0, -10, 0).
    ship.m_Physics.m_VecVelocity = ship.GetDirection() * -fSpeed;
    ship.m_VecEngineVelocity = ship.m_Physics.m_VecVelocity;
}
