#pragma once
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Definitions/HUDNames.h"
#include "Display/ScreenFade.h"

class CDisplayObject2D;
class CHUDComponent;
class CHUDNumberStringComponent;
class CHUDRadarComponent;
class CHUDShipStatusComponent;
class CHUDSimpleTextComponent;
class CHUDStatusBarComponent;
class CHUDTextBoxComponent;
class CHUDTextInputComponent;
class CHUDTextTableComponent;
class CShip;
class CSound2D;

// The in-flight display: the HUD script binds named components to fixed
// element slots and names the HUD's own images, sound and colours.
class CHUD : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CHUD)

    // Frames the HUD draws of the images it is given.
    static constexpr uint32_t DIGIT_FRAMES = 13;
    static constexpr uint32_t LOCK_ON_FRAMES = 2;
    static constexpr uint32_t SHIP_STATUS_FRAMES = 6;
    static constexpr uint32_t WEAPON_ICON_FRAMES = 3;
    // What the weapon and score lists are filled with.
    static constexpr uint32_t WEAPON_ROWS = 5;
    static constexpr uint32_t WEAPON_COLORS = 8;
    static constexpr uint32_t WEAPON_COLUMNS = 3;
    static constexpr uint32_t SCORE_ROWS = 9;
    static constexpr uint32_t SCORE_COLUMNS = 7;
    static constexpr uint32_t SCORE_COLORS = 7;

    CHUD();
    ~CHUD() override;

    bool Reset() override;
    bool Release() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // Scale for the back buffer, and every bound component and image placed
    // for it.
    void LayoutForScreen();

    // What the match start, the fight and the game flow tell the HUD. The
    // level is read through its lookups (ship slots, team rule) and its
    // match facts (scores, clock, decision, bounds).
    void UpdatePilotSlots();
    void FillWeaponList(const CShip& ship);
    void SetMeterMaximums(float fWeapon, float fExtra, float fSpecial, float fHull);
    void ResetMeters();
    void SetTeamGame(bool bTeamGame) { m_bTeamGame = bTeamGame; }
    void SetScoreColumns(uint32_t u32Row);
    void FillScoreList();
    void ToggleScoreList();
    void ShowScoreList();
    // The score list as the match's result: shown, and drawn saying so when
    // no one is ahead at the top. Hiding the list ends that.
    void ShowMatchResult();
    void HideScoreList();
    void DrawScoreList();
    void SetFocusInfoVisible(bool bVisible) { m_bFocusInfo = bVisible; }
    void ShowPortrait(uint32_t u32Slot);
    // Simple text n shown now; 9 to 12 hide again after a moment.
    void FlashMessage(uint32_t u32Text);
    void ShowMissileWarning();
    void OpenChatInput();
    void ShowCharacterMessage(uint32_t u32Character, const std::string& text);
    // The pause message, shown and hidden by the game flow.
    void SetPauseMessageVisible(bool bVisible);

    // Every frame of play, for the local player's ship: fed between the
    // level update and its render, drawn after it. The draw flushes the
    // text queue itself.
    void Update(CShip* pShip);
    void Draw(CShip* pShip);

    std::array<CHUDComponent*, HUD_BOX_NAMES.size()> m_pBoxes;
    // Slot = character number; empty slots take the generic portrait.
    std::array<CHUDComponent*, HUD_PORTRAIT_NAMES.size()> m_pPortraits;
    std::array<CHUDNumberStringComponent*, HUD_NUMBER_STRING_NAMES.size()> m_pNumberStrings;
    std::array<CHUDStatusBarComponent*, HUD_STATUS_BAR_NAMES.size()> m_pStatusBars;
    std::array<CHUDShipStatusComponent*, HUD_SHIP_STATUS_NAMES.size()> m_pShipStatus;
    std::array<CHUDSimpleTextComponent*, HUD_SIMPLE_TEXT_NAMES.size()> m_pSimpleTexts;
    // Simple texts of other names: drawn, never fed.
    std::vector<CHUDSimpleTextComponent*> m_FurtherTexts;
    CHUDTextBoxComponent* m_pMessageBox;
    CHUDTextInputComponent* m_pChatLine;
    CHUDTextTableComponent* m_pWeaponList;
    CHUDTextTableComponent* m_pScoreList;
    CHUDRadarComponent* m_pRadar;
    // Frame 0 locked, 1 locking.
    CDisplayObject2D* m_pLockOnCursor;
    CDisplayObject2D* m_pFocusHullFrame;
    CDisplayObject2D* m_pFocusHullBar;
    CDisplayObject2D* m_pFocusShieldFrame;
    CDisplayObject2D* m_pFocusShieldBar;
    // Off-screen arrow, the target's off-screen arrow, on-screen tag, the
    // target's on-screen tag.
    std::array<CDisplayObject2D*, 4> m_pTags;
    // Left, top, right, bottom: in 1024 x 768 units and in pixels.
    std::array<float, 4> m_fTagRect;
    std::array<float, 4> m_fTagRectPixels;
    float m_fArrowHalfWidth;
    float m_fArrowHalfHeight;
    float m_fTagHalfWidth;
    float m_fTagHalfHeight;
    int32_t m_s32TopTeamScoreY;
    CSound2D* m_pLockOnSound;
    std::array<uint8_t, 8> m_ScoreOrder;
    uint32_t m_u32PortraitIndex;
    float m_fPortraitTimeout;
    uint32_t m_u32BlinkStep;
    uint32_t m_u32BlinkMs;
    // The blink's rolls: one per level step of the clock, however many
    // frames are drawn, from a generator of the HUD's own, so drawing takes
    // no number from the fight's.
    uint32_t m_u32BlinkRolledStep;
    std::minstd_rand m_BlinkRandom;
    uint8_t m_bLockSoundPlayed;
    uint8_t m_bPortraitTimeout;
    uint8_t m_bSuppressMeterFlash;
    uint8_t m_bTeamGame;
    uint8_t m_bFocusInfo;
    // As the score list was last filled: no one ahead at the top.
    uint8_t m_bScoresLevel;
    // The score list shows the match's result.
    uint8_t m_bShowsResult;
    // Three each for hull, weapon energy, extra energy and special meter.
    std::array<uint32_t, 12> m_u32MeterColors;
    // Game-clock times the missile warning and each simple text were shown.
    uint32_t m_u32MissileWarningMs;
    std::array<uint32_t, HUD_SIMPLE_TEXT_NAMES.size()> m_u32TextShownMs;
    // The ship of every level slot as last cached; null for a free slot.
    std::array<CShip*, 8> m_pShips;
    CShip* m_pTarget;
    // The full-meter flash and the local ship's hit and explosion flashes.
    CScreenFade m_FlashFade;
    // The held full-screen tint of the specials.
    CScreenFade m_SecondFade;

private:
    bool ParseSlotKeyword(CDataBuffer& buffer, bool& bEndsBlock);
    bool VerifyImages() const;
    // Every bound component, once each.
    std::vector<CHUDComponent*> BoundComponents() const;

    void UpdateMeters(const CShip& ship);
    uint32_t HullColor(const CHUDStatusBarComponent& bar) const;
    void UpdateTarget(const CShip& ship);
    void UpdateFocus(CShip& ship);
    void UpdateWeaponRows(const CShip& ship);
    void UpdatePortrait(CShip& ship);
    bool RollBlink(uint32_t u32Now);
    // The ship under the aim when the focus overlay shows it, else null.
    CShip* FocusShip(CShip& ship) const;
    void DrawTags(CShip& ship);
    void DrawTarget();
    void DrawLockOnCursor(float fProgress);
    void DrawRadar(const CShip& ship);
    CHUDComponent* CurrentPortrait() const;
};
