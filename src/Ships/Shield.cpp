/*
 * Runs the energy bubble that stands in for a ship in collisions. CheckCollision finds a touch,
 * Collide hands the other object a damage record, and if that is accepted the other object strikes
 * back; between two shields both directions end in TakeDamage. TakeDamage drains m_fEnergy and
 * passes the hit, or just the attacker's identity, on to the owning ship. Update fades the hit
 * flash, recharges and copies the ship's pose. AttachTo has to come first, since it supplies the
 * owner and the matrix.
 */
#include "Ships/Shield.h"

#include <algorithm>
#include <cmath>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Definitions/Abilities.h"
#include "Definitions/Combat.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "Ships/DamageInfo.h"
#include "Ships/Extra.h"
#include "Ships/LevelLookups.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"

plat::Texture* g_pShieldTexture = nullptr;

namespace {

// The shield asset that set g_pShieldTexture; its copies on ships share the
// texture but do not own it.
const CShield* s_pShieldTextureOwner = nullptr;

// Called for a shield that is being reset or destroyed. If it is not the registered owner nothing
// happens, so destroying a ship's copy leaves the global pointer in place for the shields still
// drawn with it.
void LetGoOfShieldTexture(const CShield* pShield) {
    if (s_pShieldTextureOwner != pShield) return;
    s_pShieldTextureOwner = nullptr;
    g_pShieldTexture = nullptr;
}

// The kind value a ship's shield collision is set up with.
constexpr int32_t COLLISION_KIND_SHIP = 8;
// With both bits set, a reflecting or nullifying shield halves contact damage in TakeDamage
// instead of cancelling it.
constexpr uint8_t CONTACT_PROPERTIES = 1 | 2;  // NO_REFLECT | NO_NULLIFY
constexpr float SHIELD_CONTACT_SECONDS = 0.5f;

// A colour row of the shield's state: resting and hit values per channel,
// alpha = base + gain x fraction x flash.
struct ShieldTint {
    float red[2], green[2], blue[2];
    float alphaBase, alphaGain;
    bool fullFraction;  // the fraction is 1 whatever the energy
};
constexpr ShieldTint TINT_REFLECT{{0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.5f, 0.4f, true};
constexpr ShieldTint TINT_NULLIFY{{0.7f, 0.7f}, {1.0f, 1.0f}, {0.9f, 0.9f}, 0.75f, 0.15f, true};
constexpr ShieldTint TINT_EMPTY{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 0.0f, false};
constexpr ShieldTint TINT_HAZE{{1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.5f, 0.4f, false};
// Yellow at rest, red at full flash. At half energy alpha is 0.15 at rest and 0.15 + 0.6 x 0.5 =
// 0.45 at the moment of a hit.
constexpr ShieldTint TINT_NORMAL{{0.8f, 1.0f}, {0.8f, 0.0f}, {0.0f, 0.0f}, 0.15f, 0.6f, false};

uint32_t ColorByte(float fChannel) {
    if (fChannel >= 1.0f) return 255;
    if (fChannel <= 0.0f) return 0;
    return static_cast<uint32_t>(fChannel * 255.0f + 0.5f);
}

// Collide casts to CProjectile on the strength of this answer, so a kind added here must belong to
// that class.
bool IsProjectile(const CCollidableObject& object) {
    return object.m_u8CollisionKind == COLLIDE_PROJECTILE || object.m_u8CollisionKind == COLLIDE_ORDNANCE;
}

}  // namespace

CShield::CShield() { Reset(); }

CShield::CShield(const CShield& other)
    : CCollidableObject(other), CStdInterface(other), CAsset(other) {
    *this = other;
}

// The self test matters because ClearContacts would otherwise wipe the contacts before they are
// copied. Registration as owner of the global texture is not transferred.
CShield& CShield::operator=(const CShield& other) {
    if (this == &other) return *this;
    ClearContacts();
    CCollidableObject::operator=(other);
    CStdInterface::operator=(other);
    CAsset::operator=(other);
    m_VecPosition = other.m_VecPosition;
    m_fEnergy = other.m_fEnergy;
    m_fMaxEnergy = other.m_fMaxEnergy;
    m_fRecharge = other.m_fRecharge;
    std::copy(std::begin(other.m_fCoefs), std::end(other.m_fCoefs), std::begin(m_fCoefs));
    m_fSizeX = other.m_fSizeX;
    m_fSizeY = other.m_fSizeY;
    m_fSizeZ = other.m_fSizeZ;
    m_pFullTexture = other.m_pFullTexture;
    m_fHitFlash = other.m_fHitFlash;
    m_fRed = other.m_fRed;
    m_fGreen = other.m_fGreen;
    m_fBlue = other.m_fBlue;
    m_fAlpha = other.m_fAlpha;
    CopyContactsFrom(other);
    m_pMesh = other.m_pMesh;
    m_pShipMatrix = other.m_pShipMatrix;
    m_WorldMatrix = other.m_WorldMatrix;
    m_pOwner = other.m_pOwner;
    // The box is placed by the shield's own matrix, not the original's.
    if (m_CollisionObject.m_pFinalMatrix == &other.m_WorldMatrix) m_CollisionObject.m_pFinalMatrix = &m_WorldMatrix;
    return *this;
}

CShield::~CShield() { LetGoOfShieldTexture(this); }

bool CShield::Reset() {
    LetGoOfShieldTexture(this);
    ClearContacts();
    m_VecPosition = {0.0f, 0.0f, 0.0f};
    m_fEnergy = m_fMaxEnergy = m_fRecharge = 0.0f;
    // A ship script without "ShieldCoefs" takes every hit in full.
    std::fill(std::begin(m_fCoefs), std::end(m_fCoefs), 1.0f);
    m_fSizeX = m_fSizeY = m_fSizeZ = 1.0f;
    m_pFullTexture = nullptr;
    m_fHitFlash = 0.0f;
    m_fRed = m_fGreen = m_fBlue = m_fAlpha = 0.0f;
    m_pMesh = nullptr;
    m_pShipMatrix = nullptr;
    m_WorldMatrix = plat::MatrixIdentity();
    m_pOwner = nullptr;
    m_CollisionObject.Reset();
    m_u8CollisionKind = COLLIDE_SHIELD;
    m_u8CollidesWith = COLLIDE_ALL;
    m_bCreated = m_bReady = 0;
    return true;
}

// Reads keywords until one is not recognised. The created flag is set only after Verify, and
// CShip::Verify depends on it.
bool CShield::Init(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("Shield")) return false;
    Reset();
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_bCreated = m_bReady = 1;
    return true;
}

bool CShield::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("Mesh")) {
        g_Assets.GetAsset(buffer.GetString(), m_pMesh);
    } else if (buffer.IsKeyword("Full")) {
        CDisplayAnim* pAnim = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pAnim);
        m_pFullTexture = pAnim->GetTexture(0);
        g_pShieldTexture = m_pFullTexture;
        s_pShieldTextureOwner = this;
    } else if (buffer.IsKeyword("SizeX")) {
        m_fSizeX = buffer.GetFloat();
    } else if (buffer.IsKeyword("SizeY")) {
        m_fSizeY = buffer.GetFloat();
    } else if (buffer.IsKeyword("SizeZ")) {
        m_fSizeZ = buffer.GetFloat();
    } else {
        return false;
    }
    return true;
}

// Without a mesh there is nothing to collide with or draw.
bool CShield::Verify() { return m_pMesh && CAsset::Verify(); }

// Needs a mesh, which Verify guarantees for a loaded shield. The shield keeps pointers into the
// ship, so a copied ship must attach its own shield again, as CShip::operator= does.
void CShield::AttachTo(CShip& ship) {
    m_pShipMatrix = &ship.m_FinalMatrix;
    m_pOwner = &ship;
    m_CollisionObject.Setup(m_pMesh->m_CollisionShape, &ship.m_WorldMatrix, COLLISION_KIND_SHIP, &ship.m_fScale,
                            &ship.m_fCurSpeed, &m_WorldMatrix);
    FollowShip();
}

// Scaling the three axis rows stretches the bubble along the ship's own axes; the fourth row, the
// position, stays as it is. A SizeX of 2 doubles row 0.
void CShield::FollowShip() {
    if (m_pShipMatrix) {
        m_WorldMatrix = *m_pShipMatrix;
        const float sizes[3] = {m_fSizeX, m_fSizeY, m_fSizeZ};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) m_WorldMatrix.m[row][col] *= sizes[row];
        }
        m_VecPosition = {m_WorldMatrix.m[3][0], m_WorldMatrix.m[3][1], m_WorldMatrix.m[3][2]};
    }
    if (m_pOwner) m_Physics.m_VecVelocity = m_pOwner->m_Physics.m_VecVelocity;
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp does not
// allow.
void CShield::SetEnergy(float fEnergy) { m_fEnergy = std::clamp(fEnergy, 0.0f, std::max(m_fMaxEnergy, 0.0f)); }

bool CShield::CheckCollision(CCollidableObject& other) {
    if (!m_CollisionObject.TestCollision(other.m_CollisionObject, g_Game.m_fFrameSeconds)) return false;
    if (!Collide(other)) return false;
    return other.Collide(*this);
}

// The normal n points from the other object to this shield, and the impulse is that object's
// closing speed along n. A struck shield subtracts it: moving at 30 straight towards this one, it
// is left with 0. An object moving away gets the bare unit normal, a nudge of 1 outwards.
bool CShield::Collide(CCollidableObject& other) {
    DamageInfo info;
    info.Clear();
    info.m_u8AttackerSlot = m_pOwner ? m_pOwner->m_u8SlotIndex : DAMAGE_ATTACKER_NONE;
    info.m_s32WeaponId = WEAPON_ID_COLLISION_GENERIC;
    info.m_s32DamageType = DAMAGE_TYPE_COLLISION;
    info.m_u8Properties = CONTACT_PROPERTIES;
    info.m_pSource = this;
    const bool bProjectile = IsProjectile(other);
    if (!bProjectile) {
        const plat::Vec3* pOther = other.GetCollisionData();
        const plat::Vec3 n = pOther ? plat::Vec3Normalize(m_VecPosition - *pOther) : plat::Vec3{0.0f, 0.0f, 0.0f};
        const float a = plat::Vec3Dot(other.m_Physics.m_VecVelocity, n);
        info.m_VecImpulse = a > 0.0f ? n * a : n;
        info.m_VecStrikerVelocity = m_Physics.m_VecVelocity;
    }
    // The ship's own shots leave its shield untouched and unturned.
    const bool bOwnShot = bProjectile && m_pOwner && static_cast<CProjectile&>(other).m_pOwner == m_pOwner;
    if (!bOwnShot) {
        // A remembered contact still receives the impulse but no further damage, so two shields
        // grinding together do not pay for every frame.
        if (!IsRecentContact(&other)) {
            info.m_fHullDamage = info.m_fShieldDamage = ContactDamage(plat::Vec3Length(other.m_Physics.m_VecVelocity),
                                                                     plat::Vec3Length(m_Physics.m_VecVelocity));
            AddContact(&other, SHIELD_CONTACT_SECONDS);
        }
        if (m_pOwner && m_pOwner->HasStatus(SHIP_STATUS_REFLECT)) info.m_bReflect = 1;
    }
    return other.TakeDamage(info);
}

// Returning false means the hit is refused, and CheckCollision then goes no further. A ship's own
// hits and those of team mates are refused, except its self blast.
bool CShield::TakeDamage(DamageInfo& info) {
    if (!m_pOwner) return false;
    CShip& owner = *m_pOwner;
    const bool bSelfBlast = info.m_s32DamageType == DAMAGE_TYPE_EXPLOSION_SELF;
    if (info.m_u8AttackerSlot == owner.m_u8SlotIndex && info.m_u8AttackerSlot != DAMAGE_ATTACKER_NONE && !bSelfBlast) {
        return false;
    }
    CShip* pAttacker = LevelGetShip(info.m_u8AttackerSlot);
    if (LevelIsTeamGame() && pAttacker && pAttacker->m_u8Team == owner.m_u8Team && !bSelfBlast) return false;

    float s = info.m_fShieldDamage;
    const float p = info.m_fSpecialDamage;
    // The states multiply. A hit of 100 marked NO_REFLECT leaves 50 under reflect, and haze on top
    // leaves 32.5. Special damage is not reduced.
    if (owner.HasStatus(SHIP_STATUS_REFLECT)) s *= (info.m_u8Properties & PROPERTY_NO_REFLECT) ? 0.5f : 0.0f;
    if (owner.HasStatus(SHIP_STATUS_NULLIFY)) {
        owner.AddSpecialCharge(s * 0.1f);
        if (info.m_u8Properties & PROPERTY_NO_NULLIFY) {
            s *= 0.5f;
        } else {
            s = 0.0f;
            if (info.m_u8AttackerSlot == 0 && g_Game.m_pHUD) g_Game.m_pHUD->FlashMessage(HUD_MESSAGE_ABSORBED);
        }
    }
    if (owner.HasStatus(SHIP_STATUS_HAZE)) s *= 0.65f;

    // The engine velocity loses the same impulse; otherwise ApplyVelocityModel would see no gap to
    // the wanted speed and would not rebuild what the bump took away.
    owner.m_Physics.m_VecVelocity = owner.m_Physics.m_VecVelocity - info.m_VecImpulse;
    owner.m_VecEngineVelocity = owner.m_VecEngineVelocity - info.m_VecImpulse;
    owner.m_Physics.m_fPushDuration = info.m_fPushDuration;
    owner.m_Physics.m_VecPushVelocity = info.m_VecPushVelocity;

    // Hits without damage skip the flash, which would hold back recharging.
    if (s > 0.0f || p > 0.0f) {
        m_fHitFlash = SHIELD_HIT_FLASH_SECONDS;
        const int32_t s32Face = std::clamp(m_CollisionObject.m_s32FaceCode, 0, static_cast<int32_t>(SHIELD_FACES) - 1);
        const float c = m_fCoefs[s32Face];
        if (info.m_s32SpecialDamageType == SPECIAL_DAMAGE_BOOTY_GET) {
            if (pAttacker) {
                pAttacker->AdjustShieldEnergy(s * c);
                pAttacker->AdjustExtraEnergy(p * 0.1f);
                pAttacker->AdjustWeaponEnergy(p * 0.5f);
            }
            owner.AdjustExtraEnergy(-p * 0.1f);
            owner.AdjustWeaponEnergy(-p * 0.5f);
        } else if (info.m_s32SpecialDamageType == SPECIAL_DAMAGE_EMP) {
            owner.AdjustEmpLevel(p);
        }
        m_fEnergy = std::max(m_fEnergy - s * c, 0.0f);
    }
    // The hit that empties the shield also reaches the ship with its full hull damage; nothing is
    // deducted for what the shield absorbed.
    if (m_fEnergy == 0.0f || info.m_s32DamageType == DAMAGE_TYPE_PHASE) return owner.TakeDamage(info);
    // The ship still learns who hit it.
    DamageInfo who;
    who.Clear();
    who.m_u8AttackerSlot = info.m_u8AttackerSlot;
    who.m_pSource = info.m_pSource;
    owner.TakeDamage(who);
    return true;
}

void CShield::Update() {
    const float dt = g_Game.m_fFrameSeconds;
    m_fHitFlash = std::max(m_fHitFlash - dt, 0.0f);
    UpdateColor();
    const bool bHeld = m_pOwner && (m_pOwner->ExtraHasFlag(EXTRA_FLAG_CONTROLS_SHIELD_CHARGE) ||
                                    m_pOwner->SpecialHasFlag(EXTRA_FLAG_CONTROLS_SHIELD_CHARGE));
    // The flash starts at one second and each damaging hit restarts it, so recharging resumes a
    // second after the last one.
    if (m_fHitFlash == 0.0f && !bHeld) m_fEnergy = std::min(m_fEnergy + dt * m_fRecharge, m_fMaxEnergy);
    FollowShip();
    TickContacts(dt);
}

void CShield::UpdateColor() {
    const uint16_t u16Status = m_pOwner ? m_pOwner->m_u16Status : 0;
    // The order of the tests is the priority: reflect and nullify show even on an empty shield,
    // while haze does not.
    const ShieldTint* pTint = &TINT_NORMAL;
    if (u16Status & SHIP_STATUS_REFLECT) {
        pTint = &TINT_REFLECT;
    } else if (u16Status & SHIP_STATUS_NULLIFY) {
        pTint = &TINT_NULLIFY;
    } else if (m_fEnergy == 0.0f) {
        pTint = &TINT_EMPTY;
    } else if (u16Status & SHIP_STATUS_HAZE) {
        pTint = &TINT_HAZE;
    }
    // The seconds left double as the blend weight, which works because the flash lasts exactly
    // 1.0; a longer flash would push the weights outside 0 to 1.
    const float F = m_fHitFlash;
    const float fFraction = pTint->fullFraction ? 1.0f : (m_fMaxEnergy > 0.0f ? m_fEnergy / m_fMaxEnergy : 0.0f);
    m_fRed = pTint->red[0] * (1.0f - F) + pTint->red[1] * F;
    m_fGreen = pTint->green[0] * (1.0f - F) + pTint->green[1] * F;
    m_fBlue = pTint->blue[0] * (1.0f - F) + pTint->blue[1] * F;
    m_fAlpha = pTint->alphaBase + pTint->alphaGain * fFraction * F;
    if (m_pOwner &&
        (m_pOwner->ExtraHasFlag(EXTRA_FLAG_HIDES_SHIELDS) || m_pOwner->SpecialHasFlag(EXTRA_FLAG_HIDES_SHIELDS))) {
        m_fAlpha *= 0.5f;
    }
}

uint32_t CShield::GetColorArgb() const {
    return plat::ColorArgb(ColorByte(m_fAlpha), ColorByte(m_fRed), ColorByte(m_fGreen), ColorByte(m_fBlue));
}

void CShield::Render() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice || !m_pMesh) return;
    pDevice->SetTransform(plat::TransformType::World, m_WorldMatrix);
    pDevice->SetRenderState(plat::RenderState::TextureFactor, GetColorArgb());
    m_pMesh->Render();
}
