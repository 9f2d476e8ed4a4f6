/*
 * Runs the ship's specials, from payment to clean-up. An Activate override charges the meter
 * through Pay and gives up if that fails; after it come the timers, status bits, shots and screen
 * fades, and CExtra::Activate closes the sequence. Update then drains the meter or advances a
 * clock by the frame time, and the clocked specials end themselves through Deactivate. Overrides
 * of Deactivate put back what the special changed on the ship before they hand over to
 * CExtra::Deactivate, because that undoing depends on m_bActive still being set.
 */
#include "Ships/Specials.h"

#include <algorithm>
#include <cmath>

#include "Application/Game.h"
#include "Definitions/AssetTypes.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "Ships/Projectile.h"

namespace {

constexpr uint32_t HAZE_FADE_COLOR = 0x32FF00FF;
constexpr float HAZE_FADE_IN = 1.0f;
// A negative hold keeps the fade up until it is told to fade out.
constexpr float FADE_HELD = -2.0f;
constexpr float FADE_OUT_ON_STOP = -1.0f;
constexpr float CLOAK_FADE_SECONDS = 0.75f;
// Cloak alpha is 1.2 - 1.3333 * t: still 1.0 at 0.15 s, then down to 0.2 at 0.75 s, when the fade
// stops.
constexpr float CLOAK_ALPHA_START = 1.2f;
constexpr float CLOAK_ALPHA_RATE = 1.3333334f;
constexpr float WASTED_SECONDS = 1.0f;
constexpr float ECSTASY_SECONDS = 0.5f;
constexpr float ECSTASY_ROLL = 0.3f;
constexpr float BOOTY_GET_SECONDS = 0.5f;
constexpr float DEF_CON_ONE_SECONDS = 0.8f;
constexpr float VOLLEY_TIMES[] = {0.18f, 0.36f, 0.54f};
constexpr float VOLLEY_SECONDS = 0.8f;
constexpr float RAZOR_SPEED = 2000.0f * SCRIPT_UNIT_SCALE;
constexpr uint8_t RAZOR_SHOTS = 15;
constexpr float RAZOR_SHOT_SECONDS = 0.033333335f;
constexpr float RAZOR_SECONDS = 0.5f;
constexpr uint32_t RAZOR_FADE_COLOR = 0x32FF0000;
constexpr float RAZOR_FADE_IN = 0.2f;
constexpr uint8_t MASK_LEVEL_OBJECTS_ONLY = 0x01;
constexpr float HAMMER_BEAM_DELAY = 0.35f;

}  // namespace

bool CPurpleHaze::Activate() {
    if (!Pay()) return false;
    m_pOwner->m_fWeaponEnergy = m_pOwner->m_fWeaponEnergyMax;
    SetStatus();
    if (CHUD* pHud = LocalPlayerHud()) pHud->m_SecondFade.Start(HAZE_FADE_COLOR, HAZE_FADE_IN, FADE_HELD, FADE_OUT_ON_STOP);
    return CExtra::Activate();
}

void CPurpleHaze::Deactivate(bool bSilent) {
    // An idle haze holds neither status bits nor a screen fade, so a Deactivate that comes then
    // must leave both alone.
    if (m_bActive) {
        ClearStatus();
        if (CHUD* pHud = LocalPlayerHud()) pHud->m_SecondFade.Stop(true);
    }
    CExtra::Deactivate(bSilent);
}

void CPurpleHaze::Update() {
    if (m_bActive) Drain();
    CExtra::Update();
}

bool CPlasmaCloak::Activate() {
    if (!Pay()) return false;
    m_fSecondsRunning = 0.0f;
    SetStatus();
    return CExtra::Activate();
}

void CPlasmaCloak::Deactivate(bool bSilent) {
    if (m_bActive) {
        ClearStatus();
        m_pOwner->m_fAlpha = 1.0f;
    }
    CExtra::Deactivate(bSilent);
}

void CPlasmaCloak::Update() {
    if (m_bActive) {
        m_fSecondsRunning += g_Game.m_fFrameSeconds;
        // Drain stands first so that it runs in every active frame, also after the fade is over.
        // When it returns false the alpha is not written, so a value restored by Deactivate is not
        // overwritten here.
        if (Drain() && m_fSecondsRunning <= CLOAK_FADE_SECONDS) {
            m_pOwner->m_fAlpha = CLOAK_ALPHA_START - CLOAK_ALPHA_RATE * m_fSecondsRunning;
        }
    }
    CExtra::Update();
}

void CTimedSpecial::Update() {
    if (m_bActive) {
        m_fSecondsLeft -= g_Game.m_fFrameSeconds;
        // The call is virtual: a derived special's own clean-up, such as the roll reset in
        // CEcstasy, runs when the time is up.
        if (m_fSecondsLeft <= 0.0f) Deactivate(false);
    }
    CExtra::Update();
}

bool CWasted::Activate() {
    if (!Pay()) return false;
    m_fSecondsLeft = WASTED_SECONDS;
    // Firing comes before the jump, so the shot belongs to the place the ship is leaving.
    FireWeapon(0);
    Teleport();
    return CExtra::Activate();
}

bool CEcstasy::Activate() {
    if (m_bActive || !m_pOwner) return false;
    // The lock must be complete, exactly 1.0, and is tested before Pay so that a refused attempt
    // costs no meter.
    if (m_pOwner->m_fLockProgress != 1.0f) {
        if (CHUD* pHud = LocalPlayerHud()) pHud->FlashMessage(HUD_MESSAGE_NO_LOCK);
        return false;
    }
    if (!Pay()) return false;
    m_fSecondsLeft = ECSTASY_SECONDS;
    for (uint32_t u32Weapon = 0; u32Weapon < 4; ++u32Weapon) FireWeapon(u32Weapon);
    return CExtra::Activate();
}

void CEcstasy::Deactivate(bool bSilent) {
    if (m_bActive) m_pOwner->m_fRoll = 0.0f;
    CExtra::Deactivate(bSilent);
}

void CEcstasy::Update() {
    // The roll rises and falls in a triangle over the half second: 0 with 0.5 s left, 0.5 * 0.3 =
    // 0.15 with 0.25 s left, and 0 again at the end. It is written before the base update, so that
    // a Deactivate in there has the last word and leaves the ship level.
    if (m_bActive) m_pOwner->m_fRoll = (0.5f - std::fabs(2.0f * m_fSecondsLeft - 0.5f)) * ECSTASY_ROLL;
    CTimedSpecial::Update();
}

bool CBootyGet::Activate() {
    if (!Pay()) return false;
    m_fSecondsLeft = BOOTY_GET_SECONDS;
    for (uint32_t u32Weapon = 0; u32Weapon < 4; ++u32Weapon) FireWeapon(u32Weapon);
    return CExtra::Activate();
}

bool CDefConOne::Activate() {
    if (!Pay()) return false;
    m_fSecondsRunning = 0.0f;
    for (uint32_t u32Weapon = 0; u32Weapon < 4; ++u32Weapon) FireWeapon(u32Weapon);
    return CExtra::Activate();
}

void CDefConOne::Update() {
    if (m_bActive) {
        m_fSecondsRunning += g_Game.m_fFrameSeconds;
        if (m_fSecondsRunning >= DEF_CON_ONE_SECONDS) Deactivate(false);
    }
    CExtra::Update();
}

bool CVolleySpecial::Activate() {
    // This test precedes the stage reset; otherwise a second use during a run would set the stage
    // back to 0, and no stage in Update matches 0.
    if (m_bActive) return false;
    m_u8VolleyStage = 0;
    if (!Pay()) return false;
    m_fSecondsRunning = 0.0f;
    FireWeapon(0);
    m_u8VolleyStage = 1;
    return CExtra::Activate();
}

void CVolleySpecial::Update() {
    if (m_bActive) {
        const float t = m_fSecondsRunning += g_Game.m_fFrameSeconds;
        // Weapons 1, 0, 1 in turn; a long frame lets every due volley go.
        for (uint8_t u8Stage = 1; u8Stage <= 3; ++u8Stage) {
            // The stage is the number of volleys already fired. If a frame takes t from 0.10 to
            // 0.40, stage 1 (due at 0.18) fires weapon 1, stage 2 (due at 0.36) fires weapon 0,
            // and stage 3 waits for 0.54.
            if (m_u8VolleyStage == u8Stage && t >= VOLLEY_TIMES[u8Stage - 1]) {
                FireWeapon(u8Stage % 2);
                ++m_u8VolleyStage;
            }
        }
        // Tested after the loop, so a frame that jumps past 0.8 s still fires the volleys that
        // were due.
        if (t >= VOLLEY_SECONDS) Deactivate(false);
    }
    CExtra::Update();
}

bool CSteppinRazor::Activate() {
    if (m_bActive) return false;
    m_u8ShotsFired = 0;
    if (!Pay()) return false;
    m_fSecondsRunning = 0.0f;
    // Taken before the dash speed is set, since Deactivate restores the flight speed from this
    // value.
    m_fSavedSpeed = m_pOwner->m_fCurSpeed;
    SetFlightSpeed(RAZOR_SPEED);
    FireWeapon(0);
    m_u8ShotsFired = 1;
    // Pairs with ReleaseMasks in Deactivate, which needs the same m_Masks; GetHeldMasks shows them
    // to others while the dash is active.
    HoldMasks(m_Masks, MASK_LEVEL_OBJECTS_ONLY);
    if (CHUD* pHud = LocalPlayerHud()) pHud->m_SecondFade.Start(RAZOR_FADE_COLOR, RAZOR_FADE_IN, FADE_HELD, FADE_OUT_ON_STOP);
    return CExtra::Activate();
}

void CSteppinRazor::Deactivate(bool bSilent) {
    if (m_bActive) {
        SetFlightSpeed(m_fSavedSpeed);
        if (CHUD* pHud = LocalPlayerHud()) pHud->m_SecondFade.Stop(true);
        ReleaseMasks(m_Masks);
    }
    CExtra::Deactivate(bSilent);
}

void CSteppinRazor::Update() {
    if (m_bActive) {
        m_fSecondsRunning += g_Game.m_fFrameSeconds;
        // One shot at most leaves per frame. With n shots fired the next is due at n/30 s, so the
        // fifteenth (n = 14) falls due at about 0.467 s, inside the 0.5 s run.
        if (m_u8ShotsFired < RAZOR_SHOTS && m_fSecondsRunning >= m_u8ShotsFired * RAZOR_SHOT_SECONDS) {
            FireWeapon(0);
            ++m_u8ShotsFired;
        }
        if (m_fSecondsRunning >= RAZOR_SECONDS) Deactivate(false);
    }
    CExtra::Update();
}

CLaserHammer::CLaserHammer(const CLaserHammer& other)
    : CSpecial(other), m_fSecondsRunning(other.m_fSecondsRunning), m_HammerMatrix(other.m_HammerMatrix) {
    // The copied start effect may still follow the matrix inside the other hammer, which would
    // dangle once that hammer is deleted, so it is turned to this one's. m_pBeam and m_bFired are
    // missing from the initialiser list on purpose of ownership: they take their defaults, null
    // and 0.
    if (IsEffectLoaded(m_EffectStart) && other.m_EffectStart.GetOwnerMatrix() == &other.m_HammerMatrix) {
        m_EffectStart.SetOwnerMatrix(&m_HammerMatrix);
    }
}

// With nothing left to follow, the beam goes back to the pool.
CLaserHammer::~CLaserHammer() { StopBeam(); }

bool CLaserHammer::IsBeamOurs() const {
    // The matrix address tells this hammer's beam from a later shot of the same ship that reuses
    // the pooled projectile.
    return m_pBeam && m_pBeam->m_bAlive && m_pBeam->m_pOwner == m_pOwner && m_pBeam->m_pAttachMatrix == &m_HammerMatrix;
}

void CLaserHammer::TakeLastProjectile() {
    CProjectile* pShot = m_Weapons[0].m_pLastProjectile;
    // CWeapon::Fire leaves this pointer behind, and the pooled object may have been reused since,
    // so it counts only while alive and owned by this ship.
    m_pBeam = pShot && pShot->m_bAlive && pShot->m_pOwner == m_pOwner ? pShot : nullptr;
    if (!m_pBeam) return;
    m_pBeam->m_CollisionObject.m_bRay = true;
    m_pBeam->m_pAttachMatrix = &m_HammerMatrix;
}

void CLaserHammer::StopBeam() {
    // A projectile that is no longer this hammer's is just forgotten; writing to it would end
    // another shot.
    if (IsBeamOurs()) {
        m_pBeam->m_bAlive = 0;
        m_pBeam->m_bFinished = 1;
        m_pBeam->m_pAttachMatrix = nullptr;
    }
    m_pBeam = nullptr;
}

bool CLaserHammer::Activate() {
    if (!Pay()) return false;
    m_fSecondsRunning = 0.0f;
    m_pBeam = nullptr;
    m_bFired = 0;
    // Rebuilt before the start effect is attached, so the effect does not begin at the place where
    // the last run ended.
    RebuildHammerMatrix();
    m_EffectStart.SetOwnerMatrix(&m_HammerMatrix);
    return CExtra::Activate();
}

void CLaserHammer::Deactivate(bool bSilent) {
    StopBeam();
    m_bFired = 0;
    CExtra::Deactivate(bSilent);
}

void CLaserHammer::Update() {
    if (m_bActive) {
        const float dt = g_Game.m_fFrameSeconds;
        m_fSecondsRunning += dt;
        // A reference, so the drain and the clamp to zero below change the special meter itself.
        float& fMeter = Meter();
        fMeter -= dt * m_fCostPerSecond;
        if (!IsBeamOurs()) m_pBeam = nullptr;
        if (!m_bFired) {
            // TryFire stands last because it spends ammunition and starts the repeat delay. If it
            // refuses, m_bFired stays 0 and the next frame tries again.
            if (m_fSecondsRunning >= HAMMER_BEAM_DELAY && m_Weapons[0].m_bCreated &&
                m_Weapons[0].TryFire(m_pOwner->m_FinalMatrix)) {
                m_bFired = 1;
                TakeLastProjectile();
            }
        } else if (m_pBeam) {
            CEffect& effect = m_pBeam->m_Stages[0].m_Effect;
            if (!IsEffectLoaded(effect) || effect.m_Lasers.empty()) {
                TakeLastProjectile();
            } else if (m_pBeam->m_fScanLineHitDistance > effect.m_Lasers[0].m_fEndOffset) {
                // The drawn beam ends where the ray hits.
                effect.m_Lasers[0].m_fEndOffset = -m_pBeam->m_fScanLineHitDistance;
            }
        }
        RebuildHammerMatrix();
        if (fMeter <= 0.0f) {
            fMeter = 0.0f;
            Deactivate(false);
        }
    }
    CExtra::Update();
}

void CLaserHammer::RebuildHammerMatrix() {
    const CShip& ship = *m_pOwner;
    m_HammerMatrix = ship.m_FinalMatrix;
    const plat::Vec3 muzzle = plat::Vec3TransformCoord(m_Weapons[0].m_VecMuzzleOffset[0], ship.m_FinalMatrix);
    m_HammerMatrix.m[3][0] = muzzle.x;
    m_HammerMatrix.m[3][1] = muzzle.y;
    m_HammerMatrix.m[3][2] = muzzle.z;
    // This vector runs from the aim point back to the muzzle, so the target lies along the
    // negative third row. That is why Update stores the laser's end negated: a hit at distance 300
    // becomes an end offset of -300.
    const plat::Vec3 back = plat::Vec3Normalize(muzzle - ship.GetCursorAimPoint());
    // On the aim point there is no direction: the ship's own stays.
    if (plat::Vec3LengthSq(back) == 0.0f) return;
    m_HammerMatrix.m[2][0] = back.x;
    m_HammerMatrix.m[2][1] = back.y;
    m_HammerMatrix.m[2][2] = back.z;
}
