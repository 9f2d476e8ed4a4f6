// The HUD drawn every frame after the 3D scene, in its fixed order.
#include <cmath>

#include "Core/Timer.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "Display/RenderStates.h"
#include "Display/TextMaster.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDRadarComponent.h"
#include "HUD/HUDScreenEdge.h"
#include "HUD/HUDShipStatusComponent.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "HUD/LevelMatchFacts.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Sound/Sound.h"

namespace {

// Slots of m_pTags. The plain arrow and tag are tinted for each ship; the target's versions are
// drawn over them in their own colour.
constexpr size_t TAG_ARROW = 0;
constexpr size_t TAG_TARGET_ARROW = 1;
constexpr size_t TAG_ON_SCREEN = 2;
constexpr size_t TAG_TARGET_ON_SCREEN = 3;
// The arena centre's mark blinks between these while the ship is out of
// bounds.
constexpr uint32_t BOUNDS_MARK_DIM = 0xCCCCCC44;
constexpr uint32_t BOUNDS_MARK_BRIGHT = 0xFFFFFFAA;
// Cursor offset at the very start of a lock, as a fraction of the screen's width and height: about
// 77 pixels across on a 1024-pixel-wide screen.
constexpr float LOCK_SLIDE = 0.075f;

uint32_t TeamColor(const CShip& ship, bool bTeamGame) { return HUD_TEAM_COLORS[HUDTeamIndex(ship.m_u8Team, bTeamGame)]; }

// Lets slots that may be empty be drawn without a test at each call. Inside CHUD the member Draw
// hides this one, hence the :: in front of the calls.
void Draw(CHUDComponent* pComponent) {
    if (pComponent) pComponent->Draw();
}

HUDShipStatusView StatusView(const CShip& ship) {
    return {ship.m_Shield.m_fEnergy, ship.m_Shield.m_fMaxEnergy, ship.m_pIcon, ship.m_bHitThisFrame != 0};
}

}  // namespace

// Later images cover earlier ones, so the order of the calls matters. Without a ship only the text
// flush, the fades and box 10 remain. Parts called directly, such as the message box, the status
// bars and the radar, must be bound; those passed to ::Draw may be null.
void CHUD::Draw(CShip* pShip) {
    if (pShip) {
        CShip& ship = *pShip;
        DrawTags(ship);
        m_pMessageBox->Draw();
        // Box 9, the dialog's "press a key" prompt, is drawn flat where its
        // script puts it: turned about its middle its words would be
        // unreadable most of the time. Its frames make it blink.
        for (size_t box = 0; box <= 9; ++box) ::Draw(m_pBoxes[box]);
        ::Draw(CurrentPortrait());
        // Has to come before the simple texts below, because it decides which of them are visible
        // and fills in the target's name.
        DrawTarget();
        if (CShip* pFocus = FocusShip(ship)) {
            // Each bar goes before its frame, so the frame lies on top.
            for (CDisplayObject2D* image : {m_pFocusHullBar, m_pFocusHullFrame, m_pFocusShieldBar, m_pFocusShieldFrame})
                image->Draw();
            // The lock progress belongs to the local ship and concerns its target, so the cursor
            // is left out while another ship is in focus.
            if (pFocus == m_pTarget) DrawLockOnCursor(ship.m_fLockProgress);
        }
        // Numbers 2 and 3 and status bar 4 are missing here because DrawTarget draws them, and
        // only for a target that can be shown.
        for (size_t number : {1, 0, 4, 5}) ::Draw(m_pNumberStrings[number]);
        for (size_t bar = 0; bar <= 3; ++bar) m_pStatusBars[bar]->Draw();
        const HUDShipStatusView own = StatusView(ship);
        m_pShipStatus[0]->DrawShip(&own);
        m_pWeaponList->Draw();
        if (m_pScoreList->m_bVisible) DrawScoreList();
        ::Draw(m_pChatLine);
        DrawRadar(ship);
        for (size_t text = 0; text <= 12; ++text) ::Draw(m_pSimpleTexts[text]);
        for (CHUDSimpleTextComponent* pText : m_FurtherTexts) ::Draw(pText);
    }
    // Flushed before the fades so that they cover the text as well. Box 10 follows the fades and
    // so is not tinted by them.
    g_TextMaster.Flush();
    if (m_SecondFade.m_bReady) m_SecondFade.Render();
    if (m_FlashFade.m_bReady) m_FlashFade.Render();
    if (m_pBoxes[10] && m_pBoxes[10]->m_bVisible) m_pBoxes[10]->Draw();
}

void CHUD::DrawTarget() {
    CHUDSimpleTextComponent* pLost = m_pSimpleTexts[3];
    CHUDSimpleTextComponent* pNone = m_pSimpleTexts[4];
    const bool bTarget = m_pTarget != nullptr;
    const bool bLost = bTarget && m_pTarget->HasStatus(SHIP_STATUS_UNTARGETABLE);
    // One of three states holds: no target shows text 4, an untargetable one shows text 3, and any
    // other shows texts 7 and 8 along with the target's status, bar and numbers.
    ShowComponent(pLost, bLost);
    ShowComponent(pNone, !bTarget);
    ShowComponent(m_pSimpleTexts[7], bTarget && !bLost);
    ShowComponent(m_pSimpleTexts[8], bTarget && !bLost);
    if (!bTarget || bLost) return;
    const HUDShipStatusView target = StatusView(*m_pTarget);
    m_pShipStatus[1]->DrawShip(&target);
    if (CHUDSimpleTextComponent* pName = m_pSimpleTexts[1]) {
        pName->SetString(m_pTarget->m_strDisplayName);
        pName->m_u32TextColor = TeamColor(*m_pTarget, m_bTeamGame);
    }
    m_pStatusBars[4]->Draw();
    ::Draw(m_pNumberStrings[3]);
    ::Draw(m_pNumberStrings[2]);
}

void CHUD::DrawRadar(const CShip& ship) {
    HUDRadarView view;
    view.m_bTeamGame = m_bTeamGame;
    for (uint32_t slot = 0; slot < HUD_RADAR_SLOTS; ++slot) {
        CShip* pOther = LevelGetShip(slot);
        // An empty slot keeps the view's default entry. The local ship is entered like the others
        // and is told apart by the slot number passed to DrawShips.
        if (!pOther) continue;
        HUDRadarShip& blip = view.m_Ships[slot];
        blip.m_bPresent = true;
        blip.m_bDestroyed = !pOther->IsActive();
        blip.m_u16Status = pOther->m_u16Status;
        blip.m_u8Team = pOther->m_u8Team;
        blip.m_Position = pOther->m_VecPosition;
        blip.m_World = pOther->m_WorldMatrix;
    }
    m_pRadar->DrawShips(view, ship.m_u8SlotIndex,
                        m_pTarget ? m_pTarget->m_u8SlotIndex : static_cast<uint8_t>(HUD_NO_SLOT));
}

void CHUD::DrawTags(CShip& ship) {
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    const ScreenEdgeLayout layout{static_cast<float>(mode.m_u16Width / 2),
                                  static_cast<float>(mode.m_u16Height / 2),
                                  m_fTagRectPixels[0],
                                  m_fTagRectPixels[1],
                                  m_fTagRectPixels[2],
                                  m_fTagRectPixels[3],
                                  m_fArrowHalfWidth,
                                  m_fArrowHalfHeight,
                                  m_fTagHalfWidth,
                                  m_fTagHalfHeight};
    const plat::Matrix viewProjection = g_ChaseCamera.m_ViewMatrix * g_ProjectionMat;
    // Draws the tag or arrow of a point; a point that does not project
    // gets none.
    const auto place = [&](const plat::Vec3& point, uint32_t u32Color, bool bTargetable, bool bTarget) {
        const plat::Vec3 projected = plat::Vec3TransformCoord(point, viewProjection);
        // Without this test an infinite or undefined coordinate would go on into the placement and
        // its integer positions.
        if (!std::isfinite(projected.x) || !std::isfinite(projected.y) || !std::isfinite(projected.z)) return;
        const ScreenEdgePlacement at = PlaceOnScreenEdge(projected, layout);
        // The place is the first image's corner; the target's larger image
        // is centred on the same point, and turns about it.
        const float fCentreX = float(at.m_s32X) + (at.m_bOnScreen ? m_fTagHalfWidth : m_fArrowHalfWidth);
        const float fCentreY = float(at.m_s32Y) + (at.m_bOnScreen ? m_fTagHalfHeight : m_fArrowHalfHeight);
        const auto draw = [&](CDisplayObject2D* pTag, uint32_t color, float rotation) {
            // If the first image's corner is at 100 and its half width is 16, the centre is 116; a
            // target image with a half width of 24 then starts at 92.
            const float fHalfW = float(pTag->m_u32Width / 2) * CHUDComponent::m_fScaleX;
            const float fHalfH = float(pTag->m_u32Height / 2) * CHUDComponent::m_fScaleY;
            // One image serves several ships in a frame, so its colour is set anew for each draw.
            // The target's images are handed their own current colour and so keep it.
            pTag->m_D3DCDiffuseColor = color;
            pTag->SetRotation(fHalfW, fHalfH, rotation);
            pTag->SetPosition(static_cast<int32_t>(std::lround(fCentreX - fHalfW)),
                              static_cast<int32_t>(std::lround(fCentreY - fHalfH)));
            pTag->Draw();
        };
        // Off screen, an untargetable ship still gets the plain arrow but not the target's; on
        // screen it gets no tag at all.
        if (!at.m_bOnScreen) {
            draw(m_pTags[TAG_ARROW], u32Color, at.m_fRotation);
            if (bTarget && bTargetable)
                draw(m_pTags[TAG_TARGET_ARROW], m_pTags[TAG_TARGET_ARROW]->m_D3DCDiffuseColor, at.m_fRotation);
        } else if (bTargetable) {
            draw(m_pTags[TAG_ON_SCREEN], u32Color, 0.0f);
            if (bTarget) draw(m_pTags[TAG_TARGET_ON_SCREEN], m_pTags[TAG_TARGET_ON_SCREEN]->m_D3DCDiffuseColor, 0.0f);
        }
    };
    for (uint32_t slot = 0; slot < 8; ++slot) {
        CShip* pOther = LevelGetShip(slot);
        if (!pOther || pOther == &ship || !pOther->IsActive() || pOther->HasStatus(SHIP_STATUS_RADAR_HIDDEN)) continue;
        place(pOther->m_VecPosition, TeamColor(*pOther, m_bTeamGame), !pOther->HasStatus(SHIP_STATUS_UNTARGETABLE),
              pOther == m_pTarget);
    }
    if (LevelIsOutOfBounds(ship.m_u8SlotIndex)) {
        // The colours swap every 100 ms: at 1250 ms the remainder is 50, which gives the dim one,
        // and at 1350 ms it is 150, which gives the bright one.
        const uint32_t u32Color = g_Timer.GetElapsedMs() % 200 < 100 ? BOUNDS_MARK_DIM : BOUNDS_MARK_BRIGHT;
        // The arena centre is the world origin. Passing it as targetable gives it a tag on screen
        // as well as an arrow off it, and it never counts as the target.
        place({0.0f, 0.0f, 0.0f}, u32Color, true, false);
    }
}

void CHUD::DrawLockOnCursor(float fProgress) {
    if (fProgress == 0.0f) return;
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    const float w = mode.m_u16Width;
    const float h = mode.m_u16Height;
    const int32_t halfW = static_cast<int32_t>(m_pLockOnCursor->m_u32Width / 2);
    const int32_t halfH = static_cast<int32_t>(m_pLockOnCursor->m_u32Height / 2);
    float k = 0.0f;
    // Only exactly 1 counts as locked, so the code that advances the progress has to end on that
    // value. A partial lock also clears the sound flag, letting the next full lock be heard.
    if (fProgress != 1.0f) {
        m_bLockSoundPlayed = 0;
        m_pLockOnCursor->m_u16CurrentFrame = 1;
        // Slides onto the cursor from the upper right as the lock grows.
        k = (1.0f - fProgress) * LOCK_SLIDE;
    } else {
        // Plays once per full lock, not on each frame it is held. The flag is set even when no
        // buffer is returned, so the sound is not tried again later in that lock.
        if (!m_bLockSoundPlayed) {
            if (CSoundBuffer* pVoice = m_pLockOnSound->GetBuffer()) pVoice->Play();
            m_bLockSoundPlayed = 1;
        }
        m_pLockOnCursor->m_u16CurrentFrame = 0;
    }
    // The cursor position is a fraction of the screen. At half progress k is 0.0375, which on a
    // 1024 x 768 screen puts the image about 38 pixels right of the aim and 29 above it;
    // subtracting the half sizes centres it there.
    m_pLockOnCursor->SetPosition(static_cast<int32_t>(std::lround((g_Cursor.m_fX + k) * w)) - halfW,
                                 static_cast<int32_t>(std::lround((g_Cursor.m_fY - k) * h)) - halfH);
    m_pLockOnCursor->Draw();
}
