/*
 * Gives the individual extras their behaviour on top of CExtra. Activate pays first and leaves the
 * ship untouched if refused, then records state, changes the ship and calls the base. Deactivate
 * undoes those changes only while m_bActive is set, and before the base call that clears it.
 * Update drains the meter or counts time, and ends with CExtra::Update so that the effects advance
 * in idle frames too.
 */
#include "Ships/Extras.h"

#include <algorithm>

#include "Application/Game.h"
#include "Definitions/AssetTypes.h"
#include "Sound/SoundBuffer.h"

namespace {

constexpr float AFTERBURNER_TOP_SPEED_FACTOR = 1.5f;
constexpr float DAMPER_BRAKE_FACTOR = 2.0f;
constexpr float SPATIAL_SHIFT_SECONDS = 0.5f;
constexpr float SPATIAL_SHIFT_SPEED = 3000.0f * SCRIPT_UNIT_SCALE;
constexpr uint8_t MASK_LEVEL_OBJECTS_ONLY = 0x01;
constexpr uint8_t MASK_NOTHING = 0x00;
constexpr float SHADOW_PHASE_ALPHA = 0.6f;
constexpr float RIPTIDE_SECONDS = 0.8f;
constexpr float CHAOS_FADE_OUT_END = 0.3f;
// One divided by CHAOS_FADE_OUT_END, so that alpha reaches zero just as the fade ends.
constexpr float CHAOS_FADE_OUT_RATE = 3.3333333f;
constexpr float CHAOS_FADE_IN_START = 0.5f;
constexpr float CHAOS_FADE_IN_RATE = 1.25f;
constexpr float CHAOS_JUMP_SECONDS = 0.4f;
constexpr float CHAOS_SECONDS = 0.8f;

}  // namespace

bool CAfterburner::Activate() {
    if (!Pay()) return false;
    // The limits are taken from the ship once, at the start: a top speed of 100 gives 150 for the
    // whole run.
    m_fBoostTopSpeed = m_pOwner->m_fTopSpeed * AFTERBURNER_TOP_SPEED_FACTOR;
    m_fBoostAcceleration = m_pOwner->m_fAcceleration * AccelerationFactor();
    return CExtra::Activate();
}

void CAfterburner::Update() {
    // When Drain runs the meter dry it has already ended the ability, so that frame adds no speed.
    if (m_bActive && Drain()) {
        float& fSpeed = m_pOwner->m_fCurSpeed;
        fSpeed = std::min(fSpeed + g_Game.m_fFrameSeconds * m_fBoostAcceleration, m_fBoostTopSpeed);
    }
    CExtra::Update();
}

bool CStatusExtra::Activate() {
    if (!Pay()) return false;
    SetStatus();
    return CExtra::Activate();
}

void CStatusExtra::Deactivate(bool bSilent) {
    // The check keeps a call on an idle ability from clearing status bits it does not hold.
    if (m_bActive) ClearStatus();
    CExtra::Deactivate(bSilent);
}

void CStatusExtra::Update() {
    if (m_bActive) Drain();
    CExtra::Update();
}

bool CInertialDamper::Activate() {
    if (!Pay()) return false;
    m_pOwner->m_fThrottle = 0.0f;
    return CExtra::Activate();
}

// Does its own draining instead of calling Drain, because a full stop ends the ability as well as
// an empty meter.
void CInertialDamper::Update() {
    if (m_bActive) {
        const float dt = g_Game.m_fFrameSeconds;
        float& fMeter = Meter();
        fMeter -= dt * m_fCostPerSecond;
        float& fSpeed = m_pOwner->m_fCurSpeed;
        // Braking takes twice the top speed per second, so a ship at top speed stands still after
        // half a second.
        fSpeed -= dt * m_pOwner->m_fTopSpeed * DAMPER_BRAKE_FACTOR;
        if (fSpeed <= 0.0f) {
            fSpeed = 0.0f;
            // The same frame may have taken the meter below zero as well.
            fMeter = std::max(fMeter, 0.0f);
            Deactivate(false);
        } else if (fMeter <= 0.0f) {
            fMeter = 0.0f;
            Deactivate(false);
        }
    }
    CExtra::Update();
}

bool CSpatialShift::Activate() {
    if (!Pay()) return false;
    m_fSecondsLeft = SPATIAL_SHIFT_SECONDS;
    // Must be read before SetFlightSpeed overwrites it. Deactivate applies it along the heading
    // the ship has by then.
    m_fSavedSpeed = m_pOwner->m_fCurSpeed;
    SetFlightSpeed(SPATIAL_SHIFT_SPEED);
    HoldMasks(m_Masks, MASK_LEVEL_OBJECTS_ONLY);
    return CExtra::Activate();
}

void CSpatialShift::Deactivate(bool bSilent) {
    if (m_bActive) {
        SetFlightSpeed(m_fSavedSpeed);
        ReleaseMasks(m_Masks);
    }
    CExtra::Deactivate(bSilent);
}

void CSpatialShift::Update() {
    if (m_bActive) {
        // Time alone ends the shift; the meter pays just the cost of starting.
        m_fSecondsLeft -= g_Game.m_fFrameSeconds;
        if (m_fSecondsLeft <= 0.0f) Deactivate(false);
    }
    CExtra::Update();
}

bool CShadowPhase::Activate() {
    if (!Pay()) return false;
    m_fSecondsRunning = 0.0f;
    HoldMasks(m_Masks, MASK_NOTHING);
    m_pOwner->m_fAlpha = SHADOW_PHASE_ALPHA;
    return CExtra::Activate();
}

void CShadowPhase::Deactivate(bool bSilent) {
    if (m_bActive) {
        ReleaseMasks(m_Masks);
        m_pOwner->m_fAlpha = 1.0f;
    }
    CExtra::Deactivate(bSilent);
}

void CDrainingExtra::Update() {
    if (m_bActive) {
        m_fSecondsRunning += g_Game.m_fFrameSeconds;
        // The result can be ignored, as nothing after it depends on the ability still running.
        Drain();
    }
    CExtra::Update();
}

bool CDreadIllusion::Activate() {
    if (!Pay()) return false;
    m_fSecondsRunning = 0.0f;
    SetStatus();
    return CExtra::Activate();
}

void CDreadIllusion::Deactivate(bool bSilent) {
    if (m_bActive) ClearStatus();
    CExtra::Deactivate(bSilent);
}

bool CRiptide::Activate() {
    if (!Pay()) return false;
    m_fSecondsLeft = RIPTIDE_SECONDS;
    // The weapon is tried once per activation; the remaining time only keeps the ability active.
    FireWeapon(0);
    return CExtra::Activate();
}

void CRiptide::Update() {
    if (m_bActive) {
        m_fSecondsLeft -= g_Game.m_fFrameSeconds;
        if (m_fSecondsLeft <= 0.0f) Deactivate(false);
    }
    CExtra::Update();
}

bool CChaosGate::Activate() {
    if (!Pay()) return false;
    m_fSecondsRunning = 0.0f;
    m_bJumped = 0;
    return CExtra::Activate();
}

void CChaosGate::Deactivate(bool bSilent) {
    if (m_bActive) m_pOwner->m_fAlpha = 1.0f;
    CExtra::Deactivate(bSilent);
}

// Alpha falls from 1 to 0 in the first 0.3 seconds, stays at 0 until 0.5 and then rises: at 0.7 it
// is 0.25. The jump at 0.4 falls in the invisible stretch, and Deactivate sets full alpha at the
// end.
void CChaosGate::Update() {
    if (m_bActive) {
        const float t = m_fSecondsRunning += g_Game.m_fFrameSeconds;
        if (t <= CHAOS_FADE_OUT_END) {
            m_pOwner->m_fAlpha = 1.0f - CHAOS_FADE_OUT_RATE * t;
        } else if (t >= CHAOS_FADE_IN_START) {
            m_pOwner->m_fAlpha = (t - CHAOS_FADE_IN_START) * CHAOS_FADE_IN_RATE;
        } else {
            m_pOwner->m_fAlpha = 0.0f;
        }
        // m_bJumped limits the run to one jump. The test comes before the end check, so a long
        // frame from 0.35 to 0.9 still moves the ship.
        if (!m_bJumped && t >= CHAOS_JUMP_SECONDS) {
            // The gate's sound stays where the ship left.
            if (m_pOwner->m_u8SlotIndex != 0 && m_pSoundStart && m_pStartVoice) {
                // This has to come before Teleport, since SoundPosition reads the ship's current
                // place.
                m_pStartVoice->SetPosition(SoundPosition());
            }
            Teleport();
            m_bJumped = 1;
        }
        if (t >= CHAOS_SECONDS) Deactivate(false);
    }
    CExtra::Update();
}
