/*
 * Implements a ship from script to wreck: loading, flight, aiming, firing, damage and death.
 * ProcessControls turns the pilot's action bytes into throttle, target and firing requests, while
 * Update moves speed towards the throttle, derives velocity and turn, and then runs weapons, aim
 * ray, shield, lock and abilities on the new pose. Hits come through the shield into TakeDamage,
 * which ends in Explode when the hull is gone. A ship is loaded or assigned from another, given
 * its slot by SetSlotIndex, which arms its weapons, and started by Spawn. Energy, charge and lock
 * values are shared by all these steps and kept in range by small Adjust methods.
 */
#include "Ships/Ship.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "Application/Console.h"
#include "Application/Emcee.h"
#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Random.h"
#include "Core/StringUtils.h"
#include "Core/Timer.h"
#include "Definitions/AssetTypes.h"
#include "Definitions/Characters.h"
#include "Definitions/Combat.h"
#include "Definitions/InputTables.h"
#include "Display/ChaseCamera.h"
#include "Display/DisplayMesh.h"
#include "Display/DisplayObject2D.h"
#include "Display/RenderStates.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/LevelMatchFacts.h"
#include "Input/Input.h"
#include "Pilots/Pilot.h"
#include "Ships/AbilityFactory.h"
#include "Ships/DamageInfo.h"
#include "Ships/Extra.h"
#include "Ships/FlagWords.h"
#include "Ships/LevelLookups.h"
#include "Ships/NetworkDeaths.h"
#include "Sound/Sound.h"
#include "Sound/SoundBuffer.h"

namespace {

constexpr float SHIP_EXTRA_MAX = 100.0f;
constexpr float SHIP_SPECIAL_MAX = 100.0f;
// Fractions of the turn speed, used when the script gives none; Init converts them to radians per
// second.
constexpr float DEFAULT_TURN_LOW = 0.6f;
constexpr float DEFAULT_TURN_HIGH = 0.8f;
constexpr float HIT_CHARGE = 0.6f;
constexpr float KILL_CHARGE = 10.0f;
constexpr float HIT_STREAK_SECONDS = 1.0f;
constexpr float BIGBEAT_HIT_STREAK_SECONDS = 1.2f;
// Beams count one hit per twentieth of a second of contact.
constexpr float CONTINUOUS_HITS_PER_SECOND = 20.0f;
constexpr float EMP_FALL_PER_SECOND = 10.0f;
// The velocity follows the engine this many times the acceleration.
constexpr float ENGINE_FOLLOW_FACTOR = 3.3f;
constexpr float ENGINE_SNAP_DISTANCE = 0.2f;
// Steering within 0.03 of the centre turns nothing; the rest of the range
// maps to the full turn.
constexpr float STEER_DEAD_LOW = 0.47f;
constexpr float STEER_DEAD_HIGH = 0.53f;
// The inverse of 0.47, the width of the range on either side of the dead zone: at the edge 0.47 x
// 2.12766 gives a full turn of 1.
constexpr float STEER_GAIN = 2.12766f;
constexpr float HAZE_RECHARGE_FACTOR = 1.75f;
constexpr float EXTRA_RECHARGE_PER_SECOND = 1.66f;
constexpr float NANOBOTS_REPAIR_PER_SECOND = 0.006f;
constexpr float KEY_THROTTLE_FACTOR = 2.0f;
constexpr float WHEEL_THROTTLE_FACTOR = 20.0f;
constexpr KeyBinding WHEEL_UP = 0x208;
constexpr KeyBinding WHEEL_DOWN = 0x209;
// Lock progress per second. From 0 to 1 takes about 2.2 seconds, or 1.7 with the ATS ability;
// losing a full lock takes about 2.7.
constexpr float LOCK_GAIN = 0.45f;
constexpr float ATS_LOCK_GAIN = 0.575f;
constexpr float LOCK_LOSS = 0.375f;
constexpr uint32_t SLOT_COUNT = 8;
constexpr uint32_t HIT_FADE_COLOR = 0x44BB0000;
constexpr uint32_t EXPLOSION_FADE_COLOR = 0xFFFFFFFF;
constexpr float DEATH_VECTOR_RANGE = 100.0f;

// An action byte of 0x10 counts as both held and pressed, 0x11 as held only. Toggles and one-shot
// actions use Pressed so they do not repeat while the byte stays at 0x11.
bool Held(uint8_t u8Action) { return (u8Action & 0x10) != 0; }
bool Pressed(uint8_t u8Action) { return (u8Action & 0x11) == 0x10; }

// A name that is no ability of the kind is left to be read as the next
// keyword, which ends the block.
void ReadAbility(CDataBuffer& buffer, std::unique_ptr<CExtra> (*pfnCopy)(std::string_view),
                 std::unique_ptr<CExtra>& ability) {
    if (std::unique_ptr<CExtra> pCopy = pfnCopy(buffer.GetToken())) {
        buffer.Advance();
        ability = std::move(pCopy);
    }
}

bool IsWheelBound(uint32_t u32Action) {
    const KeyBinding binding = g_Input.m_KeyBindings[u32Action];
    return binding == WHEEL_UP || binding == WHEEL_DOWN;
}

}  // namespace

// The voice pointer has to be null before Reset runs, because Reset stops the engine sound through
// it.
CShip::CShip() : m_pEngineVoice(nullptr) { CShip::Reset(); }

CShip::~CShip() { StopEngineSound(); }

bool CShip::Reset() {
    CLevelObject::Reset();
    m_fAcceleration = m_fDeceleration = m_fTopSpeed = 0.0f;
    m_s32CharacterId = 0;
    m_fWeaponEnergyMax = m_fWeaponCharge = 0.0f;
    m_fExtraEnergyMax = SHIP_EXTRA_MAX;
    m_fSpecialMax = SHIP_SPECIAL_MAX;
    for (CWeapon& weapon : m_Weapons) weapon.Reset();
    m_u32WeaponGroups = m_u32Abilities = 0;
    m_EffectEngine = CEffect{};
    m_EffectVolumeFull = CEffect{};
    // Must come before the voice pointer is cleared, or the sound could no longer be stopped from
    // here.
    StopEngineSound();
    m_pEngineSound = nullptr;
    m_pEngineVoice = nullptr;
    m_fTurnSpeed = 0.0f;
    m_fTurnLow = DEFAULT_TURN_LOW;
    m_fTurnHigh = DEFAULT_TURN_HIGH;
    m_strDisplayName.clear();
    m_u8SlotIndex = SHIP_NO_SLOT;
    m_u8Team = SHIP_NO_SLOT;
    // Who flies the ship on the network outlives its deaths: a respawn
    // keeps it, only a new player in the slot changes it.
    m_u8NetworkId = SHIP_NO_SLOT;
    m_s32Kills = m_s32Deaths = 0;
    m_VecDeath = {0.0f, 0.0f, 0.0f};
    m_pPilot = nullptr;
    m_pIcon = nullptr;
    m_Shield.Reset();
    m_pExtra.reset();
    m_pSpecial.reset();
    // Comes after the maxima and the shield are cleared, since it fills hull, energy and shield
    // from them.
    ResetState();
    m_bCreated = m_bReady = 0;
    return true;
}

// Restores what a respawn renews: energies, meters, lock, target and hit history. Slot, team,
// network id, score and the values read from the script are left alone. Needs the maxima in place,
// because hull, weapon energy and shield are filled from them and speed starts at half the top
// speed.
void CShip::ResetState() {
    m_fThrottle = m_fCurSpeed = m_fTopSpeed * 0.5f;
    m_fExtraEnergy = SHIP_EXTRA_MAX;
    m_fSpecialMeter = SHIP_SPECIAL_START;
    m_fWeaponEnergy = m_fWeaponEnergyMax;
    // No real speed ratio is negative, so the next UpdateEngineSound sees a change and sets the
    // voice.
    m_fLastEngineRatio = -1.0f;
    m_u16Status = 0;
    m_fLockProgress = m_fEmpLevel = 0.0f;
    m_u32HitCounter = 0;
    m_fContinuousHitSeconds = m_fHitStreakSeconds = 0.0f;
    m_bContinuousHitCounted = 0;
    m_u32LastContinuousHitMs = 0;
    m_fTurn = 0.0f;
    m_u32LastFireMs = 0;
    m_bHitThisFrame = 0;
    m_u8TargetSlot = m_u8AimedShipSlot = SHIP_NO_SLOT;
    m_VecAimDirection = m_VecAimOrigin = m_VecAimPoint = {0.0f, 0.0f, 0.0f};
    m_pAimedObject = nullptr;
    m_fAimedDistance = 0.0f;
    m_u8LastAttacker = 0;
    m_u32LastHitMs = m_u32HitsInARow = 0;
    m_u8CollisionKind = COLLIDE_SHIP;
    m_u8CollidesWith = COLLIDE_ALL;
    m_Shield.m_fEnergy = m_Shield.m_fMaxEnergy;
    m_bRemoved = 0;
    m_fHull = m_fHullMax;
    m_VecEngineVelocity = m_Physics.m_VecVelocity = m_Physics.m_VecForce = {0.0f, 0.0f, 0.0f};
}

bool CShip::Release() {
    StopEngineSound();
    m_pEngineVoice = nullptr;
    m_pExtra.reset();
    m_pSpecial.reset();
    return CDisplayObject3D::Release();
}

// Makes an independent ship from a loaded or flying one. Pointers that lead back into the source,
// such as weapon owners, effect matrices and the shield's ship, are turned to this ship; left as
// they were, they would follow the other one. Abilities are cloned because each ship owns its own.
// Those clones learn their ship in SetSlotIndex, so call that after assigning.
CShip& CShip::operator=(const CShip& other) {
    if (this == &other) return *this;
    Release();
    CLevelObject::operator=(other);
    CAsset::operator=(other);
    m_s32CharacterId = other.m_s32CharacterId;
    m_fAcceleration = other.m_fAcceleration;
    m_fDeceleration = other.m_fDeceleration;
    m_fTopSpeed = other.m_fTopSpeed;
    m_fTurnSpeed = other.m_fTurnSpeed;
    m_fTurnLow = other.m_fTurnLow;
    m_fTurnHigh = other.m_fTurnHigh;
    m_fWeaponEnergyMax = other.m_fWeaponEnergyMax;
    m_fExtraEnergyMax = other.m_fExtraEnergyMax;
    m_fSpecialMax = other.m_fSpecialMax;
    m_fWeaponCharge = other.m_fWeaponCharge;
    for (uint32_t i = 0; i < SHIP_WEAPON_BANKS; ++i) {
        m_Weapons[i] = other.m_Weapons[i];
        if (m_Weapons[i].m_pOwner == &other) m_Weapons[i].m_pOwner = this;
    }
    m_u32WeaponGroups = other.m_u32WeaponGroups;
    m_u32Abilities = other.m_u32Abilities;
    m_pExtra = other.m_pExtra ? CloneAbility(*other.m_pExtra) : nullptr;
    m_pSpecial = other.m_pSpecial ? CloneAbility(*other.m_pSpecial) : nullptr;
    m_EffectEngine = other.m_EffectEngine;
    m_EffectVolumeFull = other.m_EffectVolumeFull;
    m_EffectEngine.SetOwnerMatrix(&m_FinalMatrix);
    m_EffectVolumeFull.SetOwnerMatrix(&m_FinalMatrix);
    m_pEngineSound = other.m_pEngineSound;
    m_strDisplayName = other.m_strDisplayName;
    m_u8TargetSlot = other.m_u8TargetSlot;
    m_u16Status = other.m_u16Status;
    m_fLockProgress = other.m_fLockProgress;
    m_fEmpLevel = other.m_fEmpLevel;
    m_fThrottle = other.m_fThrottle;
    m_fWeaponEnergy = other.m_fWeaponEnergy;
    m_fExtraEnergy = other.m_fExtraEnergy;
    m_fSpecialMeter = other.m_fSpecialMeter;
    m_u32HitCounter = other.m_u32HitCounter;
    m_fHitStreakSeconds = other.m_fHitStreakSeconds;
    m_s32Kills = other.m_s32Kills;
    // A slot refilled mid-match starts with none of the last occupant's.
    m_s32Deaths = other.m_s32Deaths;
    m_pPilot = nullptr;
    m_bCreated = other.m_bCreated;
    m_bReady = 0;
    m_Shield = other.m_Shield;
    // A shield that was not attached to the source stays unattached until Spawn.
    if (m_Shield.m_pOwner == &other && m_Shield.m_pMesh) m_Shield.AttachTo(*this);
    m_pIcon = other.m_pIcon;
    return *this;
}

// The low and high turn values are multiplied by the turn speed after all keywords are read, so
// their order in the script does not matter. A TurnSpeed of 90 degrees is 1.571 radians, and a low
// value of 0.6 then becomes 0.942.
bool CShip::Init(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("Ship")) return false;
    Reset();
    m_strName = m_strDisplayName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_bCreated = 1;
    m_fTurnLow *= m_fTurnSpeed;
    m_fTurnHigh *= m_fTurnSpeed;
    return true;
}

// A negative number turns into a very large unsigned one and fails the same test as a bank that is
// too high.
bool CShip::ReadBank(CDataBuffer& buffer, uint32_t& u32Bank) {
    u32Bank = buffer.GetInt();
    return u32Bank < SHIP_WEAPON_BANKS;
}

bool CShip::ParseKeywords(CDataBuffer& buffer) {
    if (CLevelObject::ParseKeywords(buffer)) return true;
    uint32_t u32Bank = 0;
    if (buffer.IsKeyword("CharacterID")) {
        const std::string strName = buffer.GetString();
        // A match also replaces the display name that Init took from the asset name. An unknown
        // character returns false and so ends the ship's block.
        for (size_t i = 0; i < CHARACTER_SHORT_NAMES.size(); ++i) {
            if (EqualsNoCase(strName, CHARACTER_SHORT_NAMES[i])) {
                m_s32CharacterId = static_cast<int32_t>(i);
                m_strDisplayName = CHARACTER_NAMES[i];
                return true;
            }
        }
        return false;
    } else if (buffer.IsKeyword("Abilities")) {
        ReadFlagWords(buffer, ABILITY_FLAGS, m_u32Abilities);
    } else if (buffer.IsKeyword("Extra")) {
        ReadAbility(buffer, CopyExtraAsset, m_pExtra);
    } else if (buffer.IsKeyword("Special")) {
        ReadAbility(buffer, CopySpecialAsset, m_pSpecial);
    } else if (buffer.IsKeyword("Acceleration")) {
        m_fAcceleration = buffer.GetFloat() * SCRIPT_UNIT_SCALE;
    } else if (buffer.IsKeyword("Deceleration")) {
        m_fDeceleration = buffer.GetFloat() * SCRIPT_UNIT_SCALE;
    } else if (buffer.IsKeyword("TopSpeed")) {
        m_fTopSpeed = buffer.GetFloat() * SCRIPT_UNIT_SCALE;
    } else if (buffer.IsKeyword("TurnSpeed")) {
        m_fTurnSpeed = buffer.GetFloat() * plat::DEGREES_TO_RADIANS;
    } else if (buffer.IsKeyword("TurnSpeedLow")) {
        m_fTurnLow = buffer.GetFloat();
    } else if (buffer.IsKeyword("TurnSpeedHigh")) {
        m_fTurnHigh = buffer.GetFloat();
    } else if (buffer.IsKeyword("WeaponEnergyMax")) {
        m_fWeaponEnergyMax = m_fWeaponEnergy = buffer.GetFloat();
    } else if (buffer.IsKeyword("WeaponCharge")) {
        m_fWeaponCharge = buffer.GetFloat();
    } else if (buffer.IsKeyword("Weapon")) {
        if (!ReadBank(buffer, u32Bank)) return false;
        ReadWeaponCopy(buffer, m_Weapons[u32Bank]);
    } else if (buffer.IsKeyword("WeaponPos")) {
        if (!ReadBank(buffer, u32Bank) || !ReadMuzzleOffset(buffer, m_Weapons[u32Bank])) return false;
    } else if (buffer.IsKeyword("WeaponAmmoMax")) {
        if (!ReadBank(buffer, u32Bank)) return false;
        m_Weapons[u32Bank].m_fAmmoMax = m_Weapons[u32Bank].m_fAmmo = buffer.GetFloat();
    } else if (buffer.IsKeyword("WeaponAmmoRegen")) {
        if (!ReadBank(buffer, u32Bank)) return false;
        m_Weapons[u32Bank].m_fAmmoRegen = buffer.GetFloat();
    } else if (buffer.IsKeyword("WeaponBank")) {
        // Takes numbers until the first token that does not start with a digit. Each sets one bit:
        // "0 2" gives the mask 5. Numbers above 5 are consumed without effect.
        while (!buffer.IsEnd()) {
            const char* pszToken = buffer.GetToken();
            if (pszToken[0] < '0' || pszToken[0] > '9') break;
            const uint32_t u32Value = buffer.GetInt();
            if (u32Value <= 5) m_u32WeaponGroups |= 1u << u32Value;
        }
    } else if (buffer.IsKeyword("SoundEngine")) {
        g_Assets.GetAsset(buffer.GetString(), m_pEngineSound);
    } else if (buffer.IsKeyword("EffectEngine")) {
        CopyEffectAsset(buffer.GetString(), m_EffectEngine);
    } else if (buffer.IsKeyword("EffectVolumeFull")) {
        CopyEffectAsset(buffer.GetString(), m_EffectVolumeFull);
    } else if (buffer.IsKeyword("Shield")) {
        CShield* pShield = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pShield);
        // Overwrites the whole shield, including energy, recharge and coefficients, so ShieldMax,
        // ShieldCharge and ShieldCoefs must follow this keyword in the script.
        m_Shield = *pShield;
    } else if (buffer.IsKeyword("ShieldMax")) {
        m_Shield.m_fMaxEnergy = m_Shield.m_fEnergy = buffer.GetFloat();
    } else if (buffer.IsKeyword("ShieldCharge")) {
        m_Shield.m_fRecharge = buffer.GetFloat();
    } else if (buffer.IsKeyword("ShieldCoefs")) {
        // Six values, indexed by the face code of the collision in CShield::TakeDamage.
        for (float& coef : m_Shield.m_fCoefs) coef = buffer.GetFloat();
    } else if (buffer.IsKeyword("Icon")) {
        g_Assets.GetAsset(buffer.GetString(), m_pIcon);
    } else {
        return false;
    }
    return true;
}

// The shield is what collides and what spawning sets up, so it must exist.
bool CShip::Verify() { return m_Shield.m_bCreated && m_Shield.m_pMesh && CLevelObject::Verify(); }

// Also serves respawns, as ResetState leaves score and identity alone. The shield is attached here
// because a ship assigned from a template may hold one that has no owner yet.
void CShip::Spawn() {
    ResetState();
    m_EffectEngine.SetOwnerMatrix(&m_FinalMatrix);
    m_EffectVolumeFull.SetOwnerMatrix(&m_FinalMatrix);
    if (IsEffectLoaded(m_EffectEngine)) {
        m_EffectEngine.Reset();
        m_EffectEngine.Activate();
    }
    m_Shield.AttachTo(*this);
    m_fTurn = 0.0f;
    CLevelObject::Spawn();
    if (m_u8SlotIndex == 0 && g_Game.m_pHUD) g_Game.m_pHUD->ShowPortrait(static_cast<uint32_t>(m_s32CharacterId));
}

// Hull and shield take the full factor, weapon energy and recharging half of its distance from 1:
// b = 0.5 gives c = 0.75, b = 1.5 gives c = 1.25. Turning is reduced for weaker ships but not
// raised for stronger ones. The values are changed in place, so repeated calls multiply.
void CShip::ScaleStrength(float b) {
    const float c = 1.0f - (1.0f - b) * 0.5f;
    m_fWeaponEnergyMax *= c;
    m_fWeaponEnergy *= c;
    m_fWeaponCharge *= c;
    m_fHullMax *= b;
    m_fHull *= b;
    m_Shield.m_fMaxEnergy *= b;
    m_Shield.m_fEnergy = m_Shield.m_fMaxEnergy;
    m_Shield.m_fRecharge *= c;
    if (b < 1.0f) {
        m_fTurnSpeed *= c;
        m_fTurnLow *= c;
        m_fTurnHigh *= c;
    }
}

// Sets the speed to aim for; Update brings the current speed there at the ship's acceleration or
// deceleration.
void CShip::SetThrottle(float fThrottle) { m_fThrottle = std::clamp(fThrottle, 0.0f, std::max(m_fTopSpeed, 0.0f)); }

void CShip::AdjustThrottle(float fDelta) { SetThrottle(m_fThrottle + fDelta); }

// Firing is handled before the group toggles, so a toggle in the same frame affects the next one.
// The toggles reach banks 0 to 2 only; the other banks join a group through the script's
// WeaponBank.
void CShip::ProcessControls() {
    if (!IsActive() || !m_pPilot) return;
    const uint8_t* a = m_pPilot->GetControls();
    if (!a) return;
    const float dt = g_Game.m_fFrameSeconds;
    if (Held(a[GAME_ACTION_FIRE])) FireWeaponGroups();
    if (Pressed(a[GAME_ACTION_EXTRA])) UseExtra();
    if (Pressed(a[GAME_ACTION_SPECIAL])) UseSpecial();
    if (Pressed(a[GAME_ACTION_WGROUP_SELECT_1])) m_u32WeaponGroups ^= 1;
    if (Pressed(a[GAME_ACTION_WGROUP_SELECT_2])) m_u32WeaponGroups ^= 2;
    if (Pressed(a[GAME_ACTION_WGROUP_SELECT_3])) m_u32WeaponGroups ^= 4;
    const uint32_t banks[SHIP_WEAPON_BANKS] = {GAME_ACTION_WEAPON_FIRE_1, GAME_ACTION_WEAPON_FIRE_2,
                                               GAME_ACTION_WEAPON_FIRE_3, GAME_ACTION_WEAPON_FIRE_MISSILE,
                                               GAME_ACTION_WEAPON_FIRE_BOMB};
    for (uint32_t u32Bank = 0; u32Bank < SHIP_WEAPON_BANKS; ++u32Bank) {
        if (Held(a[banks[u32Bank]])) FireBank(u32Bank);
    }
    if (Pressed(a[GAME_ACTION_THROTTLE_MAX])) SetThrottle(m_fTopSpeed);
    if (Pressed(a[GAME_ACTION_THROTTLE_ZERO])) SetThrottle(0.0f);
    if (Pressed(a[GAME_ACTION_THROTTLE_MATCH_TARGET])) {
        CShip* pTarget = LevelGetShip(m_u8TargetSlot);
        // Copies the target's speed once per press, limited to this ship's top speed; it does not
        // follow later changes.
        if (pTarget && pTarget->IsActive()) SetThrottle(pTarget->m_fCurSpeed);
    }
    if (Pressed(a[GAME_ACTION_TARGET_NEXT])) TargetNext();
    if (Pressed(a[GAME_ACTION_TARGET_PREV])) TargetPrevious();
    if (Pressed(a[GAME_ACTION_TARGET_SELECTED])) TargetAimed();
    if (Held(a[GAME_ACTION_THROTTLE_ACCELERATE])) {
        // The bindings are those of the local player in slot 0, so other ships get the key factor.
        // With an acceleration of 50 and a frame of 0.02 seconds a key adds 2, the wheel 20.
        const bool bWheel = m_u8SlotIndex == 0 && IsWheelBound(GAME_ACTION_THROTTLE_ACCELERATE);
        AdjustThrottle(dt * m_fAcceleration * (bWheel ? WHEEL_THROTTLE_FACTOR : KEY_THROTTLE_FACTOR));
    }
    if (Held(a[GAME_ACTION_THROTTLE_DECELERATE])) {
        // The wheel moves the throttle by the same amount both ways.
        if (m_u8SlotIndex == 0 && IsWheelBound(GAME_ACTION_THROTTLE_DECELERATE)) {
            AdjustThrottle(-dt * m_fAcceleration * WHEEL_THROTTLE_FACTOR);
        } else {
            AdjustThrottle(-dt * m_fDeceleration * KEY_THROTTLE_FACTOR);
        }
    }
}

float CShip::GetSpeedRatio() const {
    return m_fTopSpeed > 0.0f ? std::clamp(m_fCurSpeed / m_fTopSpeed, 0.0f, 1.0f) : 0.0f;
}

// W is the wanted velocity, against the forward row; E is what the engine has reached and V the
// ship's real velocity. Both E and V get the same step, so a push that is in V alone is kept and
// not steered away.
void CShip::ApplyVelocityModel(float dt, const plat::Vec3& forward) {
    const plat::Vec3 W = forward * -m_fCurSpeed;
    plat::Vec3& E = m_VecEngineVelocity;
    plat::Vec3& V = m_Physics.m_VecVelocity;
    const float WW = plat::Vec3Dot(W, W);
    float d = plat::Vec3Dot(W, E);
    // With no wanted speed both dot products are 0 and would look settled while the engine still
    // moves; setting d to 1 forces the braking branch.
    if (WW == 0.0f && plat::Vec3LengthSq(E) != 0.0f) d = 1.0f;
    if (d != WW) {
        const plat::Vec3 D = W - E;
        const float fLength = plat::Vec3Length(D);
        // The step has a fixed length: acceleration 30 and a 0.02 second frame give 3.3 x 0.02 x
        // 30 = 1.98. Gaps of 0.2 or less are closed at once, which also avoids dividing by a
        // length near zero.
        if (fLength > ENGINE_SNAP_DISTANCE) {
            const float fRate = d < WW ? m_fAcceleration : m_fDeceleration;
            const plat::Vec3 step = D / fLength * (ENGINE_FOLLOW_FACTOR * dt * fRate);
            E = E + step;
            V = V + step;
        } else {
            E = E + D;
            V = V + D;
        }
    }
    const float fVE = plat::Vec3Dot(V, E);
    // A ship thrown against its engine loses engine velocity in proportion. With E = 10 and V = -4
    // on one axis, k is -0.4 and E drops to 6; with V = -12 it becomes zero. A negative product
    // means E is not zero, so the division holds.
    if (fVE < 0.0f) {
        const float k = fVE / plat::Vec3Dot(E, E);
        E = k < -1.0f ? plat::Vec3{0.0f, 0.0f, 0.0f} : E + E * k;
    }
}

// Sets yaw and pitch for this frame from the speed ratio and the pilot's steering. When an extra
// controls turning it returns without touching them, so the extra's values stand.
void CShip::ApplySteering(float dt) {
    if (ExtraHasFlag(EXTRA_FLAG_CONTROLS_TURNING)) return;
    const float r = GetSpeedRatio();
    float fTurn = m_fTurnSpeed;
    if (!ExtraHasFlag(EXTRA_FLAG_OPTIMIZES_TURNING)) {
        // For a turn speed of 1, low 0.6 and high 0.8, a standing ship turns at 0.6, at a quarter
        // of top speed at 0.7 and at three quarters at 0.85.
        fTurn = r <= 0.5f ? (1.0f - r) * m_fTurnLow + r * m_fTurnSpeed : (1.0f - r) * m_fTurnSpeed + r * m_fTurnHigh;
    }
    m_fTurn = fTurn * dt;
    // Without a pilot the ship flies straight.
    const float x = m_pPilot ? m_pPilot->GetSteerX() : 0.5f;
    const float y = m_pPilot ? m_pPilot->GetSteerY() : 0.5f;
    // Steering runs from 0 to 1 with the centre at 0.5: 0 gives minus the full turn, 1 plus the
    // full turn.
    auto axis = [this](float s) {
        if (s < STEER_DEAD_LOW) return (s - STEER_DEAD_LOW) * m_fTurn * STEER_GAIN;
        if (s > STEER_DEAD_HIGH) return (s - STEER_DEAD_HIGH) * m_fTurn * STEER_GAIN;
        return 0.0f;
    };
    m_fYaw = axis(x);
    m_fPitch = -axis(y);
}

// The base update runs first, so weapons, aim ray and shield work with the matrices it leaves
// behind. A destroyed ship still updates its base and abilities but skips flight, weapons and
// shield. The hit flag is cleared at the start and stays set after a hit until the next update.
void CShip::Update() {
    const float dt = g_Game.m_fFrameSeconds;
    m_bHitThisFrame = 0;
    if (!IsActive()) {
        CLevelObject::Update();
        UpdateAbilities();
        return;
    }
    CShip* pTarget = LevelGetShip(m_u8TargetSlot);
    if (!pTarget || !pTarget->IsActive()) m_u8TargetSlot = SHIP_NO_SLOT;
    CLevelObject::Update();
    AdjustEmpLevel(-dt * EMP_FALL_PER_SECOND);
    const plat::Vec3 forward = GetDirection();
    if (m_pPilot) m_pPilot->Update();
    if (!ExtraHasFlag(EXTRA_FLAG_CONTROLS_SPEED) && !SpecialHasFlag(EXTRA_FLAG_CONTROLS_SPEED)) {
        if (m_fThrottle > m_fCurSpeed) {
            // The limit stops the speed at the throttle instead of letting it swing around it.
            m_fCurSpeed = std::min(m_fCurSpeed + dt * m_fAcceleration, m_fThrottle);
        } else if (m_fThrottle < m_fCurSpeed) {
            m_fCurSpeed = std::max(m_fCurSpeed - dt * m_fDeceleration, m_fThrottle);
        }
    }
    ApplyVelocityModel(dt, forward);
    ApplySteering(dt);
    if (!ExtraHasFlag(EXTRA_FLAG_CONTROLS_WEAP_CHARGE)) {
        AdjustWeaponEnergy(dt * m_fWeaponCharge * (HasStatus(SHIP_STATUS_HAZE) ? HAZE_RECHARGE_FACTOR : 1.0f));
    }
    // An empty extra needs about 60 seconds to fill, and the time it runs does not count.
    if (m_pExtra && !IsExtraRunning()) AdjustExtraEnergy(dt * EXTRA_RECHARGE_PER_SECOND);
    ForEachWeapon([this](CWeapon& weapon) { weapon.Update(m_FinalMatrix); });
    UpdateAimRay();
    m_EffectEngine.Update(dt);
    if (IsEffectLoaded(m_EffectVolumeFull)) m_EffectVolumeFull.Update(dt);
    m_Shield.Update();
    if (HasAbility(ABILITY_NANOBOTS)) AdjustHull(dt * m_fHullMax * NANOBOTS_REPAIR_PER_SECOND);
    // Depends on the ray that UpdateAimRay has set earlier in this update.
    UpdateLockOn();
    m_fHitStreakSeconds -= dt;
    if (m_fHitStreakSeconds <= 0.0f) {
        m_fHitStreakSeconds = 0.0f;
        m_u32HitCounter = 0;
    }
    UpdateAbilities();
}

// The voice is fetched on first use and kept. A buffer that is not a CSoundBuffer3D leaves the
// pointer null, and the engine is then silent.
void CShip::PlayEngineSound() {
    if (!m_pEngineVoice && m_pEngineSound) m_pEngineVoice = dynamic_cast<CSoundBuffer3D*>(m_pEngineSound->GetBuffer());
    if (!m_pEngineVoice) return;
    m_pEngineVoice->SetPosition({0.0f, 0.0f, 0.0f});
    m_pEngineVoice->Play();
}

void CShip::StopEngineSound() {
    if (m_pEngineVoice) m_pEngineVoice->Stop();
}

// Touches the voice only when the speed ratio changes. From standstill to top speed the frequency
// goes from 0.7 to 0.95 and the volume from 0.5 to 0.85.
void CShip::UpdateEngineSound() {
    if (ExtraHasFlag(EXTRA_FLAG_LOCKS_ENGINE_RATIO) || SpecialHasFlag(EXTRA_FLAG_LOCKS_ENGINE_RATIO)) return;
    const float r = m_fTopSpeed > 0.0f ? m_fCurSpeed / m_fTopSpeed : 0.0f;
    if (r == m_fLastEngineRatio) return;
    m_fLastEngineRatio = r;
    if (!m_pEngineVoice) return;
    m_pEngineVoice->SetFrequency(r * 0.25f + 0.7f);
    m_pEngineVoice->SetVolume(r * 0.35f + 0.5f);
    m_pEngineVoice->SetPosition({0.0f, 0.0f, 0.0f});
}

// Covers the ship's banks and the weapons inside its extra and special, so updating and drawing
// reach the same set. Banks the script left empty are skipped.
template <class F>
void CShip::ForEachWeapon(F visit) {
    for (CWeapon& weapon : m_Weapons) {
        if (weapon.m_bCreated) visit(weapon);
    }
    for (CExtra* pAbility : {m_pExtra.get(), m_pSpecial.get()}) {
        if (!pAbility) continue;
        for (CWeapon& weapon : pAbility->m_Weapons) {
            if (weapon.m_bCreated) visit(weapon);
        }
    }
}

// Holds the visibility rule for the five drawing passes in one place: a destroyed ship shows just
// its destroy effect, an active one its own effects, its weapons and its abilities' effects.
template <class EffectPass, class WeaponPass>
void CShip::RenderPass(EffectPass effectPass, WeaponPass weaponPass) {
    if (!IsActive()) {
        if (m_EffectDestroy.IsActive()) effectPass(m_EffectDestroy);
        return;
    }
    if (m_EffectTravel.IsActive()) effectPass(m_EffectTravel);
    if (m_EffectEngine.IsActive()) effectPass(m_EffectEngine);
    if (m_EffectVolumeFull.IsActive()) effectPass(m_EffectVolumeFull);
    ForEachWeapon([weaponPass](CWeapon& weapon) { (weapon.*weaponPass)(); });
    if (m_pExtra) m_pExtra->ForEachPlayingEffect(effectPass);
    if (m_pSpecial) m_pSpecial->ForEachPlayingEffect(effectPass);
}

void CShip::RenderEffectMeshesZWrite() {
    RenderPass([](CEffect& e) { e.RenderZWriteMeshes(); }, &CWeapon::RenderEffectMeshesZWrite);
}
void CShip::RenderEffectMeshes() {
    RenderPass([](CEffect& e) { e.RenderMeshes(); }, &CWeapon::RenderEffectMeshes);
}
void CShip::RenderEffectSprites() {
    RenderPass([](CEffect& e) { e.RenderSpritesAndLasers(); }, &CWeapon::RenderEffectSprites);
}
void CShip::RenderFollowParticles() {
    RenderPass([](CEffect& e) { RenderFollowEmitters(e); }, &CWeapon::RenderFollowParticles);
}
void CShip::RenderEmitterParticles() {
    RenderPass([](CEffect& e) { RenderJustEmitters(e); }, &CWeapon::RenderEmitterParticles);
}

// Turns the steering position into a world-space ray by undoing projection and view. The centre,
// 0.5, gives an offset of 0; y is flipped because it grows downwards on screen. The direction has
// depth 1 in view space and is not normalised. If the view or projection cannot be used, the
// previous ray stays.
void CShip::UpdateAimRay() {
    if (!m_pPilot) return;
    const plat::Matrix* pView = m_pPilot->GetViewMatrix();
    if (!pView) return;
    const std::optional<plat::Matrix> inverse = plat::MatrixInverse(*pView);
    if (!inverse) return;
    const plat::Matrix& P = g_ProjectionMat;
    if (P.m[0][0] == 0.0f || P.m[1][1] == 0.0f) return;
    const float px = (2.0f * m_pPilot->GetSteerX() - 1.0f) / P.m[0][0];
    const float py = (1.0f - 2.0f * m_pPilot->GetSteerY()) / P.m[1][1];
    const plat::Matrix& M = *inverse;
    m_VecAimDirection = plat::Vec3{M.m[0][0], M.m[0][1], M.m[0][2]} * px +
                        plat::Vec3{M.m[1][0], M.m[1][1], M.m[1][2]} * py + plat::Vec3{M.m[2][0], M.m[2][1], M.m[2][2]};
    m_VecAimOrigin = {M.m[3][0], M.m[3][1], M.m[3][2]};
}

// Tests the point itself, not the object's extent, so something large counts as off screen once
// its centre leaves the view.
bool CShip::IsOnScreen(const plat::Vec3& point) const {
    const plat::Matrix* pView = m_pPilot ? m_pPilot->GetViewMatrix() : nullptr;
    if (!pView) return false;
    const plat::Vec3 inView = plat::Vec3TransformCoord(point, *pView);
    // At the eye itself there is no screen position.
    if (!(inView.z > 0.0f)) return false;
    const plat::Vec4 clip = plat::Vec3Transform(inView, g_ProjectionMat);
    if (clip.w == 0.0f) return false;
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    return x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f;
}

void CShip::UpdateAimTarget(CCollidableObject& candidate) {
    if (!candidate.IsActive()) return;
    const plat::Vec3* pPosition = candidate.GetCollisionData();
    if (!pPosition) return;
    UpdateAimTarget(candidate, *pPosition, candidate.m_CollisionObject.GetScaledRadius());
}

// Keeps the nearest object on the ray over a series of calls. The comparison starts afresh only
// when m_pAimedObject is null. The sphere tested has twice the object's radius, so a near miss
// still counts as aimed at.
void CShip::UpdateAimTarget(CCollidableObject& candidate, const plat::Vec3& position, float fScaledRadius) {
    // Both must pass; the ray test is a few multiplies, the screen test two
    // transforms, and almost every object is off the aim.
    if (!RaySphereTest(m_VecAimOrigin, m_VecAimDirection, position, 2.0f * fScaledRadius)) return;
    if (!IsOnScreen(position)) return;
    const float fDistance = plat::Vec3Length(position - m_VecAimOrigin);
    if (m_pAimedObject && !(fDistance < m_fAimedDistance)) return;
    m_pAimedObject = &candidate;
    m_fAimedDistance = fDistance;
    // The type is checked before the cast because the candidate may be another kind of object,
    // which leaves no ship slot.
    m_u8AimedShipSlot =
        LevelIsShip(&candidate) ? static_cast<CShip&>(candidate).m_u8SlotIndex : SHIP_NO_SLOT;
    // At the object's distance along the aim, not along the unnormalised ray.
    m_VecAimPoint = m_VecAimOrigin + plat::Vec3Normalize(m_VecAimDirection) * fDistance;
}

void CShip::UpdateLockOn() {
    const float dt = g_Game.m_fFrameSeconds;
    CShip* pTarget = LevelGetShip(m_u8TargetSlot);
    if (!pTarget || !pTarget->IsActive() || pTarget->HasStatus(SHIP_STATUS_UNTARGETABLE)) {
        m_fLockProgress = 0.0f;
        return;
    }
    if (!IsOnScreen(pTarget->m_VecPosition)) {
        // A long absence delays the next lock.
        m_fLockProgress -= dt * LOCK_LOSS;
        return;
    }
    const float d = plat::Vec3Length(pTarget->m_VecPosition - m_VecPosition);
    // The tolerance grows with distance: 1.5 radii close up, 2.5 at a distance of 100.
    const float fReach = (d * 0.01f + 1.5f) * pTarget->m_CollisionObject.GetScaledRadius();
    if (RaySphereTest(m_VecAimOrigin, m_VecAimDirection, pTarget->m_VecPosition, fReach)) {
        // Capped at exactly 1, the value FireBank compares with before it releases a weapon that
        // needs a lock.
        m_fLockProgress = std::min(m_fLockProgress + dt * (HasAbility(ABILITY_ATS) ? ATS_LOCK_GAIN : LOCK_GAIN), 1.0f);
    } else {
        // The floor also lifts a negative value back to 0 once the target is on screen but off the
        // aim.
        m_fLockProgress = std::max(m_fLockProgress - dt * LOCK_LOSS, 0.0f);
    }
}

// Returns true only when the target really changes. Choosing the same ship again keeps its lock
// progress, and TargetNext and TargetPrevious take false as the sign to try the next slot.
bool CShip::SetTarget(uint8_t u8Slot) {
    // Its own slot would make its missiles home on their launcher.
    if (u8Slot == m_u8SlotIndex) return false;
    CShip* pShip = LevelGetShip(u8Slot);
    if (!pShip || !pShip->IsActive()) return false;
    if (LevelIsTeamGame() && pShip->m_u8Team == m_u8Team) return false;
    if (pShip->HasStatus(SHIP_STATUS_UNTARGETABLE)) return false;
    if (u8Slot == m_u8TargetSlot) return false;
    m_u8TargetSlot = u8Slot;
    m_fLockProgress = 0.0f;
    return true;
}

// Tries slots 1 to 7 once each, starting after the current one. Slot 0 is passed over without
// using up a try: from 7 the search goes on with 1. If no slot qualifies the target stays.
void CShip::TargetNext() {
    uint8_t u8Slot = m_u8TargetSlot;
    for (uint32_t u32Tried = 0; u32Tried < SLOT_COUNT - 1;) {
        u8Slot = static_cast<uint8_t>((u8Slot + 1) % SLOT_COUNT);
        if (u8Slot == 0) continue;
        ++u32Tried;
        if (SetTarget(u8Slot)) return;
    }
}

void CShip::TargetPrevious() {
    uint8_t u8Slot = m_u8TargetSlot;
    for (uint32_t u32Tried = 0; u32Tried < SLOT_COUNT - 1;) {
        // Adding 7 modulo 8 goes one slot back: 3 becomes 2 and 0 becomes 7.
        u8Slot = static_cast<uint8_t>((u8Slot + SLOT_COUNT - 1) % SLOT_COUNT);
        if (u8Slot == 0) continue;
        ++u32Tried;
        if (SetTarget(u8Slot)) return;
    }
}

void CShip::TargetAimed() {
    if (m_pAimedObject && LevelIsShip(m_pAimedObject)) SetTarget(static_cast<CShip*>(m_pAimedObject)->m_u8SlotIndex);
}

// Reached from the shield, with the full record when the shield is empty or the damage is of the
// phase type, otherwise with a record that just names the attacker. False means the hit was
// refused.
bool CShip::TakeDamage(DamageInfo& info) {
    CShip* pAttacker = LevelGetShip(info.m_u8AttackerSlot);
    const bool bSelfBlast = info.m_s32DamageType == DAMAGE_TYPE_EXPLOSION_SELF;
    if (info.m_u8AttackerSlot == m_u8SlotIndex && !bSelfBlast) return false;
    if (LevelIsTeamGame() && pAttacker && pAttacker->m_u8Team == m_u8Team && !bSelfBlast) return false;
    if (!IsActive()) return false;

    float h = info.m_fHullDamage;
    const float p = info.m_fSpecialDamage;
    if (HasStatus(SHIP_STATUS_REFLECT)) h *= (info.m_u8Properties & PROPERTY_NO_REFLECT) ? 0.5f : 0.0f;
    if (HasStatus(SHIP_STATUS_NULLIFY)) {
        // A tenth of the hull damage that would have landed feeds the special meter, before the
        // hit is halved or cancelled.
        AddSpecialCharge(h * 0.1f);
        h *= (info.m_u8Properties & PROPERTY_NO_NULLIFY) ? 0.5f : 0.0f;
    }
    // Stands before the test for harmless hits so that the shield's record without damage still
    // counts. Hits from slots 3, 3 and 5 give a row of 1, 2 and 1.
    if (info.m_u8AttackerSlot < SLOT_COUNT) {
        m_u32HitsInARow = info.m_u8AttackerSlot == m_u8LastAttacker ? m_u32HitsInARow + 1 : 1;
        m_u8LastAttacker = info.m_u8AttackerSlot;
        m_u32LastHitMs = g_Timer.GetElapsedMs();
    }
    if (h == 0.0f && (p == 0.0f || info.m_s32SpecialDamageType == SPECIAL_DAMAGE_NONE)) return true;
    if (m_u8SlotIndex == 0 && m_Shield.m_fEnergy == 0.0f && g_Game.m_pHUD)
        g_Game.m_pHUD->m_FlashFade.Start(HIT_FADE_COLOR, 0.002f, 0.002f, 0.5f);
    if (info.m_s32SpecialDamageType == SPECIAL_DAMAGE_BOOTY_GET) {
        if (pAttacker) {
            pAttacker->AdjustHull(h);
            pAttacker->AdjustExtraEnergy(p * 0.1f);
            pAttacker->AdjustWeaponEnergy(p * 0.5f);
        }
        AdjustExtraEnergy(-p * 0.1f);
        AdjustWeaponEnergy(-p * 0.5f);
    } else if (info.m_s32SpecialDamageType == SPECIAL_DAMAGE_EMP) {
        AdjustEmpLevel(p);
    }
    m_fHull = std::max(m_fHull - h, 0.0f);
    if (HasAbility(ABILITY_GUTS)) AdjustExtraEnergy(h * 0.2f);
    if (HasAbility(ABILITY_RAGE)) AddSpecialCharge(h * 0.2f);
    // A network client does not decide deaths itself, so there the hull can stand at 0 with the
    // ship still active; the host reports the kill.
    if (m_fHull == 0.0f && m_fHullMax != 0.0f && IsActive() && !IsNetworkClient()) {
        Explode();
        g_Emcee.AnnounceEvent(info.m_u8AttackerSlot, m_u8SlotIndex, info.m_s32WeaponId);
        // A ship that destroys itself is announced but gets no kill, and no death is counted.
        if (pAttacker && pAttacker != this) {
            g_Emcee.SayKillLine(info.m_u8AttackerSlot);
            // The result stands as it was announced: a shot still flying at
            // the decision destroys its target but counts for nobody, here
            // or in the counts the host sends its clients.
            if (!LevelIsDecided()) {
                pAttacker->CreditKill();
                ++m_s32Deaths;
            }
        }
        if (IsNetworkHost()) {
            // Drawn once on the host and sent with the kill event, so the receivers need not roll
            // their own.
            m_VecDeath = {RandomFloat(-DEATH_VECTOR_RANGE, DEATH_VECTOR_RANGE),
                          RandomFloat(-DEATH_VECTOR_RANGE, DEATH_VECTOR_RANGE),
                          RandomFloat(-DEATH_VECTOR_RANGE, DEATH_VECTOR_RANGE)};
            SendKillEvent(info.m_u8AttackerSlot, m_u8SlotIndex, info.m_s32WeaponId, m_VecDeath);
        }
    }
    m_bHitThisFrame = 1;
    return true;
}

// Repairs for positive amounts and damages for negative ones. A death caused here explodes the
// ship without an announcement, a credited kill or a network event.
void CShip::AdjustHull(float fAmount) {
    // A destroyed ship never explodes twice.
    if (!IsActive()) return;
    m_fHull = std::min(m_fHull + fAmount, m_fHullMax);
    if (m_fHull <= 0.0f) {
        m_fHull = 0.0f;
        Explode();
    }
}

void CShip::CreditKill() {
    if (!IsSpecialRunning()) AddSpecialCharge(KILL_CHARGE);
    ++m_s32Kills;
}

// Harmless to call again, because an inactive ship returns at once. Abilities are stopped while
// the ship still counts as active, and Destroy comes last.
void CShip::Explode() {
    if (!IsActive()) return;
    // The engine goes out at once, not gracefully.
    m_EffectEngine.m_bActive = false;
    StopEngineSound();
    if (m_u8SlotIndex == 0 && g_Game.m_pHUD) {
        g_Game.m_pHUD->m_SecondFade.Stop(true);
        g_Game.m_pHUD->m_FlashFade.Start(EXPLOSION_FADE_COLOR, 0.02f, 0.04f, 2.0f);
    }
    StopAbilitiesSilently();
    Destroy();
}

// The ship flies along the negative of this row; ApplyVelocityModel multiplies it by minus the
// speed.
plat::Vec3 CShip::GetDirection() const { return {m_WorldMatrix.m[2][0], m_WorldMatrix.m[2][1], m_WorldMatrix.m[2][2]}; }

// The ray has depth 1 in view space, so the cursor distance is measured along the view axis and
// not along the ray.
plat::Vec3 CShip::GetCursorAimPoint() const { return m_VecAimOrigin + m_VecAimDirection * g_fCursorDist; }

// Weapons become ready here, and FireBank refuses those that are not. Abilities must already be in
// place, as this is where they are told their ship.
void CShip::SetSlotIndex(uint8_t u8Slot) {
    m_u8SlotIndex = u8Slot;
    for (CWeapon& weapon : m_Weapons) {
        weapon.m_pOwner = this;
        if (weapon.m_bCreated) weapon.m_bReady = 1;
    }
    if (m_pExtra) m_pExtra->SetShip(*this);
    if (m_pSpecial) m_pSpecial->SetShip(*this);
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
    // The effect starts only on the step from below the maximum to full: 95 plus 10 triggers it, a
    // further 10 does not.
    if (m_fSpecialMeter < fMax && v >= fMax && IsEffectLoaded(m_EffectVolumeFull)) {
        m_EffectVolumeFull.Reset();
        m_EffectVolumeFull.Activate();
    }
    m_fSpecialMeter = v;
}

// Every credited hit restarts the streak timer; when it runs out, Update clears the hit counter.
void CShip::CreditHit(bool bContinuous) {
    m_fHitStreakSeconds = HasAbility(ABILITY_BIGBEAT) ? BIGBEAT_HIT_STREAK_SECONDS : HIT_STREAK_SECONDS;
    if (!IsSpecialRunning()) AddSpecialCharge(HIT_CHARGE);
    if (!bContinuous) {
        ++m_u32HitCounter;
        return;
    }
    // Seconds of contact: a second beam on the same frame adds no time.
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    // The flag is needed because a stored time of 0 could otherwise be taken for a beam already
    // counted at time 0.
    if (m_bContinuousHitCounted && u32Now == m_u32LastContinuousHitMs) return;
    m_bContinuousHitCounted = 1;
    m_u32LastContinuousHitMs = u32Now;
    m_fContinuousHitSeconds += g_Game.m_fFrameSeconds;
    // Whole hits are paid out and the rest is kept. With frames of 0.03 seconds the first gives
    // 0.6 and no hit, the second 1.2 and one hit, leaving 0.01 seconds.
    const float fHits = std::trunc(m_fContinuousHitSeconds * CONTINUOUS_HITS_PER_SECOND);
    m_u32HitCounter += static_cast<uint32_t>(fHits);
    m_fContinuousHitSeconds -= fHits / CONTINUOUS_HITS_PER_SECOND;
}

// Energy is tested before the lock, so the no-lock message appears only when the shot could be
// paid for. The cost is taken after TryFire succeeds; a weapon that declines costs nothing.
void CShip::FireBank(uint32_t u32Bank) {
    if (u32Bank >= SHIP_WEAPON_BANKS) return;
    CWeapon& weapon = m_Weapons[u32Bank];
    if (!weapon.m_bReady) return;
    if (m_fWeaponEnergy < weapon.m_fEnergyUse) return;
    if (weapon.m_bNeedsLock && m_fLockProgress != 1.0f) {
        if (m_u8SlotIndex == 0 && g_Game.m_pHUD) g_Game.m_pHUD->FlashMessage(HUD_MESSAGE_NO_LOCK);
        return;
    }
    if (ExtraHasFlag(EXTRA_FLAG_PREVENTS_FIRE) || SpecialHasFlag(EXTRA_FLAG_PREVENTS_FIRE)) return;
    if (!weapon.TryFire(m_FinalMatrix)) return;
    m_fWeaponEnergy -= weapon.m_fEnergyUse;
    m_u32LastFireMs = g_Timer.GetElapsedMs();
}

void CShip::FireWeaponGroups() {
    for (uint32_t u32Bank = 0; u32Bank < SHIP_WEAPON_BANKS; ++u32Bank) {
        if (m_u32WeaponGroups & (1u << u32Bank)) FireBank(u32Bank);
    }
}

// An empty slot gives a default subject, and a ship without a mesh a radius of 0.
ChaseCameraSubject FindShipChaseSubject(uint32_t u32Slot) {
    const CShip* pShip = LevelGetShip(u32Slot);
    if (!pShip) return {};
    const float fRadius = pShip->m_pMesh ? pShip->m_pMesh->m_CollisionShape.m_fOuterRadius * pShip->m_fScale : 0.0f;
    return {pShip->m_pPilot, pShip->m_fCurSpeed, pShip->m_fTopSpeed, fRadius};
}
