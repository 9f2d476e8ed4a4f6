// The HUD fed every frame from the local player's ship and the level.
#include <algorithm>
#include <cmath>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "Display/Cursor.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "HUD/LevelMatchFacts.h"
#include "Ships/Extra.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"

namespace {

// Places in m_pStatusBars, so the order here has to agree with the order in which that array is
// filled.
enum Meter : size_t { METER_WEAPON, METER_EXTRA, METER_SPECIAL, METER_HULL, METER_TARGET_HULL };
// Colours 1 to 3 of a meter, from the meter colour table. The third is the
// low hull and the blink of a full special meter; on the extra meter it
// says the extra cannot start on what the meter holds.
enum MeterColor : size_t { COLOR_FULL, COLOR_NORMAL, COLOR_LOW, COLOR_SHORT = COLOR_LOW };
// Where each meter's three colours begin in m_u32MeterColors. A MeterColor is added to this, so
// the special meter's COLOR_LOW is entry 9 + 2 = 11.
constexpr size_t HULL_METER_COLORS = 0;
constexpr size_t WEAPON_METER_COLORS = 3;
constexpr size_t EXTRA_METER_COLORS = 6;
constexpr size_t SPECIAL_METER_COLORS = 9;

constexpr uint32_t METER_FLASH_COLOR = 0xFFF0F0FF;
// Distances in the 1024 x 768 layout, not in pixels: UpdateFocus adds them before it scales.
constexpr int32_t FOCUS_NAME_DROP = 20;
constexpr int32_t FOCUS_BARS_DROP = 14;
constexpr float PORTRAIT_SECONDS_NONE = 0.0f;
constexpr uint32_t PORTRAIT_BLINK_FRAMES = 3;

// Compares the length shown with the full length, not the value with its maximum; UpdateMeters
// tests the value as well where that matters.
bool IsFull(const CHUDStatusBarComponent& bar) { return bar.m_s32ShownLength == bar.m_s32FullLength; }

// The meter holds too little for the ship's extra to start. Without an
// extra nothing is short.
bool IsShortOfExtraStart(const CShip& ship) { return ship.m_pExtra && !ship.m_pExtra->CanStartWith(ship.m_fExtraEnergy); }

void SetNumber(CHUDNumberStringComponent* pNumber, float fValue) {
    if (pNumber) pNumber->SetValue(fValue);
}

}  // namespace

// The boxes and the timed hiding run even without a ship. All that follows the null test, the
// message box, chat line and fades included, waits until there is one.
void CHUD::Update(CShip* pShip) {
    for (size_t box = 0; box <= 8; ++box)
        if (m_pBoxes[box]) m_pBoxes[box]->Update();
    const uint32_t now = g_Timer.GetElapsedMs();
    // Unsigned subtraction gives the right age even after the millisecond counter has wrapped past
    // its end.
    if (m_pBoxes[6] && m_pBoxes[6]->m_bVisible && now - m_u32MissileWarningMs >= HUD_MISSILE_WARNING_MS)
        m_pBoxes[6]->m_bVisible = 0;
    for (size_t text = 9; text <= 12; ++text) {
        if (m_pSimpleTexts[text] && now - m_u32TextShownMs[text] >= HUD_FLASH_MESSAGE_MS)
            m_pSimpleTexts[text]->m_bVisible = 0;
    }
    if (!pShip) return;
    CShip& ship = *pShip;
    // The level keeps the flag of a ship that died outside until it spawns
    // again; a wreck waiting for that has nothing to turn back from.
    ShowComponent(m_pBoxes[7], ship.IsActive() && LevelIsOutOfBounds(ship.m_u8SlotIndex));
    ShowComponent(m_pBoxes[8], ship.m_fEmpLevel > 0.0f);
    SetNumber(m_pNumberStrings[1], ship.m_fCurSpeed * HUD_DISTANCE_SCALE);
    SetNumber(m_pNumberStrings[0], ship.m_fThrottle * HUD_DISTANCE_SCALE);

    const int32_t s32Mode = g_GameSettings.m_s32GameMode;
    // Mode 0 shows no score, and further down no clock either; mode 7 has a score but no clock.
    ShowComponent(m_pNumberStrings[4], s32Mode != 0);
    ShowComponent(m_pSimpleTexts[6], s32Mode != 0);
    if (s32Mode != 0) SetNumber(m_pNumberStrings[4], static_cast<float>(LevelGetScore(ship.m_u8SlotIndex)));

    if (CHUDSimpleTextComponent* pCombo = m_pSimpleTexts[5]) {
        // A single hit is no combo yet, so the text appears from the second on.
        pCombo->m_bVisible = ship.m_u32HitCounter >= 2;
        if (pCombo->m_bVisible) pCombo->SetString(std::to_string(ship.m_u32HitCounter) + " Beats!");
    }

    if (CHUDNumberStringComponent* pTimer = m_pNumberStrings[5]) {
        if (LevelIsDecided() || s32Mode == 0 || s32Mode == 7) {
            pTimer->m_bVisible = 0;
        } else {
            // Added up in double, so start and length cannot wrap. A start at 10000 ms, a round of
            // 300000 ms and 70 s elapsed leave 310 - 70 = 240 seconds.
            const double remaining =
                (static_cast<double>(LevelGetStartMs()) + g_GameSettings.m_s32RoundLength) * 0.001 -
                static_cast<double>(g_Timer.GetElapsedSeconds());
            // Once the time has run out nothing changes here: the clock keeps its last number and
            // visibility until the level is decided, which hides it.
            if (remaining > 0.0) {
                // Above a minute the clock shows only together with the score list; in the last 60
                // seconds it shows by itself.
                pTimer->m_bVisible = remaining <= 60.0 || m_pScoreList->m_bVisible;
                if (pTimer->m_bVisible) pTimer->SetValue(static_cast<float>(remaining));
            }
        }
    }

    UpdateMeters(ship);
    UpdateTarget(ship);
    UpdateFocus(ship);
    UpdateWeaponRows(ship);
    m_pMessageBox->Update();
    if (m_pChatLine) m_pChatLine->Update();
    UpdatePortrait(ship);
    if (m_FlashFade.m_bReady) m_FlashFade.Update();
    if (m_SecondFade.m_bReady) m_SecondFade.Update();
}

// Serves the player's own hull bar and the target's, so both change colour by the same rules.
uint32_t CHUD::HullColor(const CHUDStatusBarComponent& bar) const {
    if (IsFull(bar)) return m_u32MeterColors[HULL_METER_COLORS + COLOR_FULL];
    // Low hull blinks.
    if (bar.m_s32ShownLength > bar.m_s32FullLength / 4 || g_Timer.GetElapsedMs() % 100 >= 50)
        return m_u32MeterColors[HULL_METER_COLORS + COLOR_NORMAL];
    return m_u32MeterColors[HULL_METER_COLORS + COLOR_LOW];
}

void CHUD::UpdateMeters(const CShip& ship) {
    CHUDStatusBarComponent& weapon = *m_pStatusBars[METER_WEAPON];
    CHUDStatusBarComponent& extra = *m_pStatusBars[METER_EXTRA];
    CHUDStatusBarComponent& special = *m_pStatusBars[METER_SPECIAL];
    CHUDStatusBarComponent& hull = *m_pStatusBars[METER_HULL];
    // Has to be read before SetValue below moves the bar; it tells a meter that has just filled up
    // from one that was full already.
    const bool bSpecialWasFull = IsFull(special);
    weapon.SetValue(ship.m_fWeaponEnergy);
    extra.SetValue(ship.m_fExtraEnergy);
    special.SetValue(ship.m_fSpecialMeter);
    hull.SetValue(ship.m_fHull);
    // Takes the first index of a meter's colours and the colour wanted; a bar without an image is
    // passed over.
    const auto color = [this](CHUDStatusBarComponent& bar, size_t colors, size_t which) {
        if (bar.m_pBarImage) bar.m_pBarImage->m_D3DCDiffuseColor = m_u32MeterColors[colors + which];
    };

    color(weapon, WEAPON_METER_COLORS, IsFull(weapon) ? COLOR_FULL : COLOR_NORMAL);
    // Full is tested first, so a full extra meter never takes the short colour, even if the extra
    // cannot start on it.
    color(extra, EXTRA_METER_COLORS, IsFull(extra)             ? COLOR_FULL
                                     : IsShortOfExtraStart(ship) ? COLOR_SHORT
                                                                       : COLOR_NORMAL);

    // Both the shown length and the value have to be at their top before the special meter blinks
    // or flashes.
    if (IsFull(special) && special.m_fValue == special.m_fMaximum) {
        if (!bSpecialWasFull) {
            // The meter that is full at a level start does not flash.
            if (m_bSuppressMeterFlash) {
                // The flag is used up by the first fill, so the next time the meter fills up it
                // flashes. A flash still running is not started again.
                m_bSuppressMeterFlash = 0;
            } else if (!m_FlashFade.m_bReady) {
                m_FlashFade.Start(METER_FLASH_COLOR, 0.002f, 0.002f, 0.7f);
            }
        }
        // Of every 100 ms the full colour takes the first 70 and the low colour the other 30.
        color(special, SPECIAL_METER_COLORS, g_Timer.GetElapsedMs() % 100 >= 70 ? COLOR_LOW : COLOR_FULL);
    } else {
        color(special, SPECIAL_METER_COLORS, COLOR_NORMAL);
    }
    if (hull.m_pBarImage) hull.m_pBarImage->m_D3DCDiffuseColor = HullColor(hull);
}

// m_pTarget outlives the ship's target slot: when the slot is empty, the bar goes on following the
// last target until its hull is gone.
void CHUD::UpdateTarget(const CShip& ship) {
    CHUDStatusBarComponent& bar = *m_pStatusBars[METER_TARGET_HULL];
    // Runs before the slot is looked up, so speed and distance belong to the target of the last
    // update; a newly chosen one gets its numbers on the next.
    if (m_pTarget) {
        SetNumber(m_pNumberStrings[3], m_pTarget->m_fCurSpeed * HUD_DISTANCE_SCALE);
        SetNumber(m_pNumberStrings[2],
                  plat::Vec3Length(m_pTarget->m_VecPosition - ship.m_VecPosition) * HUD_DISTANCE_SCALE);
    }
    if (ship.m_u8TargetSlot != SHIP_NO_SLOT) {
        if (CShip* pTarget = LevelGetShip(ship.m_u8TargetSlot)) {
            m_pTarget = pTarget;
            bar.m_fMaximum = pTarget->m_fHullMax;
            // A target named by the slot has its hull set at once on each update; one that is
            // merely remembered goes through SetValue alone.
            bar.SetValueNow(pTarget->m_fHull);
            bar.m_bVisible = 1;
            if (CHUDSimpleTextComponent* pName = m_pSimpleTexts[1]) {
                pName->SetString(pTarget->m_strDisplayName);
                pName->m_bVisible = 1;
            }
            if (bar.m_pBarImage) bar.m_pBarImage->m_D3DCDiffuseColor = HullColor(bar);
        }
    }
    if (!m_pTarget) return;
    // The block above shows the slot's ship without looking at its hull, so a wreck still in the
    // slot is hidden again here within the same call.
    if (m_pTarget->m_fHull <= 0.0f) {
        bar.m_bVisible = 0;
        ShowComponent(m_pSimpleTexts[1], false);
        m_pTarget = nullptr;
    } else {
        bar.SetValue(m_pTarget->m_fHull);
    }
}

// Gives null when focus info is off, the player's ship is not active, nothing is aimed at, the
// slot has no ship, or the aimed ship is untargetable.
CShip* CHUD::FocusShip(CShip& ship) const {
    if (!m_bFocusInfo || !ship.IsActive() || ship.m_u8AimedShipSlot == SHIP_NO_SLOT)
        return nullptr;
    CShip* pFocus = LevelGetShip(ship.m_u8AimedShipSlot);
    return pFocus && !pFocus->HasStatus(SHIP_STATUS_UNTARGETABLE) ? pFocus : nullptr;
}

void CHUD::UpdateFocus(CShip& ship) {
    CHUDSimpleTextComponent* pName = m_pSimpleTexts[2];
    CShip* pFocus = FocusShip(ship);
    if (!pFocus) {
        // Only the name is hidden; the bar images keep their last colour, size and place.
        ShowComponent(pName, false);
        return;
    }
    const float sx = CHUDComponent::m_fScaleX;
    const float sy = CHUDComponent::m_fScaleY;
    // Layout units, centred under the cursor: with m_fX at 0.5 and a bar 60 wide, x is 512 - 30 =
    // 482.
    const int32_t x = static_cast<int32_t>(g_Cursor.m_fX * 1024.0f) - static_cast<int32_t>(m_pFocusHullBar->m_u32Width / 2);
    const int32_t y = static_cast<int32_t>(g_Cursor.m_fY * 768.0f) + FOCUS_NAME_DROP;
    const uint32_t u32Team = HUDTeamIndex(pFocus->m_u8Team, m_bTeamGame);
    // A ship without a shield can have a maximum of 0; the answer is then an empty bar instead of
    // a division by 0.
    const auto ratio = [](float v, float max) { return max == 0.0f ? 0.0f : v / max; };
    m_pFocusHullBar->m_D3DCDiffuseColor = HUD_FOCUS_HULL_COLORS[u32Team];
    // Only the width follows the hull: 30 of 120 gives a quarter of the normal width at the same
    // height.
    m_pFocusHullBar->SetScale(ratio(pFocus->m_fHull, pFocus->m_fHullMax) * sx, sy);
    m_pFocusShieldBar->m_D3DCDiffuseColor = HUD_FOCUS_SHIELD_COLOR;
    m_pFocusShieldBar->SetScale(ratio(pFocus->m_Shield.m_fEnergy, pFocus->m_Shield.m_fMaxEnergy) * sx, sy);
    if (pName) {
        pName->SetString(pFocus->m_strDisplayName);
        pName->m_u32TextColor = HUD_TEAM_COLORS[u32Team];
        pName->SetScreenPos(x, y);
        pName->m_bVisible = 1;
    }
    // The name was given layout units, while the images get positions already multiplied by the
    // scale, so the two must not be mixed.
    const int32_t barX = static_cast<int32_t>(static_cast<float>(x) * sx);
    const int32_t hullY = static_cast<int32_t>(static_cast<float>(y + FOCUS_BARS_DROP) * sy);
    // The frame's unscaled height is added before scaling, which puts the shield bar right below
    // the hull frame at any resolution.
    const int32_t shieldY =
        static_cast<int32_t>(static_cast<float>(y + FOCUS_BARS_DROP + static_cast<int32_t>(m_pFocusHullFrame->m_u32Height)) * sy);
    m_pFocusHullBar->SetPosition(barX, hullY);
    m_pFocusHullFrame->SetPosition(barX, hullY);
    m_pFocusShieldBar->SetPosition(barX, shieldY);
    m_pFocusShieldFrame->SetPosition(barX, shieldY);
}

// An index past the end falls back to the first portrait. The entry itself may be null, so callers
// have to test it.
CHUDComponent* CHUD::CurrentPortrait() const {
    return m_pPortraits[m_u32PortraitIndex < m_pPortraits.size() ? m_u32PortraitIndex : 0];
}

// A blink starts in the first half second of every three, with a chance of
// 3 in 100 for each level step: a frame rolls for the steps it passed.
bool CHUD::RollBlink(uint32_t u32Now) {
    // Caps the rolls at about one blink window's worth of steps; otherwise a long frame, or the
    // time a blink itself took, would pile up rolls and make the next blink nearly certain.
    constexpr uint32_t BLINK_ROLLS_MAX = 500 / LEVEL_STEP_MS + 1;
    const uint32_t u32Step = u32Now / LEVEL_STEP_MS;
    const uint32_t u32Rolls = std::min(u32Step - m_u32BlinkRolledStep, BLINK_ROLLS_MAX);
    // Stored before the window test, so steps that pass outside the window are used up and not
    // rolled later.
    m_u32BlinkRolledStep = u32Step;
    if (u32Now % 3000 > 500) return false;
    for (uint32_t i = 0; i < u32Rolls; ++i) {
        if (m_BlinkRandom() % 100 <= 2) return true;
    }
    return false;
}

void CHUD::UpdatePortrait(CShip& ship) {
    if (!ship.IsActive()) {
        // A ship that is not active ends the countdown without changing the portrait index.
        m_fPortraitTimeout = PORTRAIT_SECONDS_NONE;
        return;
    }
    if (m_bPortraitTimeout && m_fPortraitTimeout > 0.0f) {
        m_fPortraitTimeout -= g_Game.m_fFrameSeconds;
        if (m_fPortraitTimeout <= 0.0f) {
            // When the time is up, the ship's own character comes back; a negative id means the
            // first portrait.
            m_u32PortraitIndex = ship.m_s32CharacterId >= 0 ? static_cast<uint32_t>(ship.m_s32CharacterId) : 0;
            m_fPortraitTimeout = PORTRAIT_SECONDS_NONE;
        }
    }
    CHUDComponent* pPortrait = CurrentPortrait();
    if (!pPortrait || !pPortrait->m_pImage || pPortrait->m_pImage->m_ppAnims.empty() ||
        !pPortrait->m_pImage->m_ppAnims[0] || pPortrait->m_pImage->m_ppAnims[0]->m_u16NumFrames < PORTRAIT_BLINK_FRAMES)
        return;
    const uint32_t now = g_Timer.GetElapsedMs();
    // Step 0 is the open-eyed rest, left only by a lucky roll. The other steps each wait their own
    // time from the table.
    if (m_u32BlinkStep == 0) {
        if (!RollBlink(now)) return;
        m_u32BlinkStep = 1;
    } else {
        if (now - m_u32BlinkMs < HUD_BLINK_WAIT_MS[m_u32BlinkStep]) return;
        // After the last entry the step returns to 0: with four entries it goes 1, 2, 3, 0.
        m_u32BlinkStep = (m_u32BlinkStep + 1) % HUD_BLINK_WAIT_MS.size();
    }
    m_u32BlinkMs = now;
    // The step indexes both tables, so HUD_BLINK_FRAMES needs an entry for each one in
    // HUD_BLINK_WAIT_MS.
    pPortrait->m_u16CurrentFrame = HUD_BLINK_FRAMES[m_u32BlinkStep];
    pPortrait->m_pImage->m_u16CurrentFrame = pPortrait->m_u16CurrentFrame;
}
