// What the match start, the fight and the game flow tell the HUD, and the
// weapon and score lists.
#include <algorithm>
#include <cmath>

#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "Definitions/Characters.h"
#include "Definitions/Combat.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "HUD/LevelMatchFacts.h"
#include "Networking/NetGameProtocol.h"
#include "Ships/LevelLookups.h"
#include "Ships/NetworkDeaths.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"

namespace {

constexpr uint8_t PROJECTILE_TYPE_ROCKET = LookupNameValue("ROCKET", PROJECTILE_TYPES);
constexpr uint8_t PROJECTILE_TYPE_BOMB = LookupNameValue("BOMB", PROJECTILE_TYPES);
constexpr size_t TEXT_ONE_WEAPON = 3;
constexpr size_t TEXT_TWO_WEAPONS = 4;
// The score list's title row and the row colour of a pilot who left.
constexpr uint32_t SCORE_TITLE_COLOR = 6;
constexpr uint32_t SCORE_LEFT_COLOR_OFFSET = 3;
// The second team's score line sits this far below the first.
constexpr int32_t TEAM_SCORE_LINE_STEP = 30;
// ARGB with alpha 0x7F, so about half of the scene shows through.
constexpr uint32_t SCORE_BACKGROUND_COLOR = 0x7F17175F;

// The ping column: whole milliseconds, which is what a player compares.
std::string FormatPing(float fSeconds) {
    return std::to_string(std::lround(std::max(0.0f, fSeconds) * 1000.0f)) + " ms";
}

// The game modes whose ship name shows the team colour.
bool ShowsTeamColor(int32_t s32Mode) { return s32Mode == 1 || s32Mode == 3 || s32Mode == 8 || s32Mode == 9; }

}  // namespace

// The cached pointers stay as they are until the next call. FillScoreList depends on that to keep
// a row for a pilot whom LevelGetShip no longer returns.
void CHUD::UpdatePilotSlots() {
    for (uint32_t slot = 0; slot < m_pShips.size(); ++slot) m_pShips[slot] = LevelGetShip(slot);
    CHUDSimpleTextComponent* pName = m_pSimpleTexts[0];
    if (!m_pShips[0] || !pName) return;
    pName->SetString(m_pShips[0]->m_strDisplayName);
    // Without a team the index wraps to the no-team colour.
    const uint32_t u32Index = ShowsTeamColor(g_GameSettings.m_s32GameMode) && m_bTeamGame
                                  ? HUDTeamIndex(m_pShips[0]->m_u8Team)
                                  : 0;
    pName->m_u32TextColor = HUD_TEAM_COLORS[u32Index];
    if (m_pSimpleTexts[4]) m_pSimpleTexts[4]->m_u32TextColor = HUD_TEAM_COLORS[u32Index];
}

// Writes what changes only with the weapons themselves, the icons and names, then leaves
// ammunition and colours to UpdateWeaponRows, which can run alone afterwards. The bank number is
// the row, so an empty bank keeps a blank row.
void CHUD::FillWeaponList(const CShip& ship) {
    for (uint32_t bank = 0; bank < SHIP_WEAPON_BANKS; ++bank) {
        const CWeapon& weapon = ship.m_Weapons[bank];
        if (weapon.m_s32WeaponId == 0) {
            m_pWeaponList->m_RowIcon[bank] = CHUDTextTableComponent::NO_ICON;
            m_pWeaponList->SetCell(bank, 0, "");
        } else {
            int16_t s16Icon = 0;
            // Only a weapon with limited ammunition and a projectile can leave icon 0: missiles
            // and rockets get 1, bombs and CMEASURE get 2.
            if (weapon.m_fAmmoMax != 0.0f && weapon.m_pProjectile) {
                const uint8_t u8Type = weapon.m_pProjectile->m_u8ProjectileType;
                if (u8Type == PROJECTILE_TYPE_MISSILE || u8Type == PROJECTILE_TYPE_ROCKET) s16Icon = 1;
                if (u8Type == PROJECTILE_TYPE_BOMB || u8Type == PROJECTILE_TYPE_CMEASURE) s16Icon = 2;
            }
            m_pWeaponList->m_RowIcon[bank] = s16Icon;
            m_pWeaponList->SetCell(
                bank, 0,
                std::string(HUD_TEAM_AND_COUNT_TEXTS[weapon.m_bPaired ? TEXT_TWO_WEAPONS : TEXT_ONE_WEAPON]) +
                    weapon.m_strName);
        }
        // UpdateWeaponRows writes this cell only for weapons with ammunition, so without the blank
        // an earlier weapon's count would stay.
        m_pWeaponList->SetCell(bank, 1, "");
    }
    m_pWeaponList->m_u32RowsInUse = WEAPON_ROWS;
    UpdateWeaponRows(ship);
}

// Picks a colour index per bank: 0 ready, 1 repeat delay, 2 warm-up, 3 out of ammunition or short
// of energy. A bank outside the ship's current weapon groups gets 4 more, so an empty one there
// has 7.
void CHUD::UpdateWeaponRows(const CShip& ship) {
    const uint32_t now = g_Timer.GetElapsedMs();
    for (uint32_t bank = 0; bank < SHIP_WEAPON_BANKS; ++bank) {
        const CWeapon& weapon = ship.m_Weapons[bank];
        if (weapon.m_s32WeaponId == 0) continue;
        uint32_t u32State = 0;
        // Unsigned subtraction survives the millisecond counter wrapping: now = 5 and a shot at
        // 4294967290 give 11.
        const uint32_t u32SinceShot = now - weapon.m_u32LastShotMs;
        if (weapon.m_fAmmoMax != 0.0f) {
            // The fraction is cut off, so 0.5 shows as 0 and counts as empty.
            const int32_t s32Ammo = static_cast<int32_t>(weapon.m_fAmmo);
            m_pWeaponList->SetCell(bank, 1, std::to_string(s32Ammo));
            if (s32Ammo == 0) u32State = 3;
        } else if (weapon.m_fEnergyUse > ship.m_fWeaponEnergy) {
            u32State = 3;
        }
        if (u32State == 0) {
            // With a warm-up of 200 and a repeat delay of 500, 100 ms after a shot gives 2, 300 ms
            // gives 1 and 600 ms leaves 0.
            if (u32SinceShot < weapon.m_u32WarmUpMs) {
                u32State = 2;
            } else if (u32SinceShot < weapon.m_u32RepeatDelayMs) {
                u32State = 1;
            }
        }
        if ((ship.m_u32WeaponGroups & (1u << bank)) == 0) u32State += 4;
        m_pWeaponList->m_RowColorIndex[bank] = u32State;
    }
}

void CHUD::SetMeterMaximums(float fWeapon, float fExtra, float fSpecial, float fHull) {
    // The position in this array picks the status bar, so its order must match that of
    // m_pStatusBars, whose first four entries must exist.
    const float maxima[] = {fWeapon, fExtra, fSpecial, fHull};
    for (size_t meter = 0; meter < std::size(maxima); ++meter) m_pStatusBars[meter]->m_fMaximum = maxima[meter];
    m_bLockSoundPlayed = 0;
}

void CHUD::ResetMeters() {
    for (CHUDStatusBarComponent* pBar : m_pStatusBars) pBar->ResetAnimation();
}

void CHUD::SetScoreColumns(uint32_t u32Row) {
    // An unknown set leaves the columns as they were.
    if (u32Row >= HUD_SCORE_COLUMN_SETS.size()) return;
    for (size_t column = 0; column < SCORE_COLUMNS; ++column)
        m_pScoreList->m_ShowColumn[column] = HUD_SCORE_COLUMN_SETS[u32Row][column];
}

// Collects the occupied slots, sorts them by score into m_ScoreOrder, and rebuilds the table from
// that order. It also sets m_bScoresLevel, which DrawScoreList reads later, so a result needs a
// fill before it is drawn.
void CHUD::FillScoreList() {
    // Room for eight slots, so m_pShips must not grow beyond that.
    std::array<uint8_t, 8> slots{};
    size_t uCount = 0;
    for (uint8_t slot = 0; slot < m_pShips.size(); ++slot)
        if (m_pShips[slot]) slots[uCount++] = slot;
    // Equal scores go by the id every copy of a network match knows a
    // player by (the host's slot); the local slot would put each copy's own
    // ship first. A copy that plays alone has only its slots.
    const bool bClient = IsNetworkClient();
    const auto sharedId = [this, bClient](uint8_t slot) { return bClient ? m_pShips[slot]->m_u8NetworkId : slot; };
    std::stable_sort(slots.begin(), slots.begin() + uCount, [&sharedId](uint8_t a, uint8_t b) {
        const int32_t s32A = LevelGetScore(a), s32B = LevelGetScore(b);
        // Higher scores come first. On a client, two pilots with 5 points and network ids 3 and 1
        // are listed with id 1 first.
        return s32A != s32B ? s32A > s32B : sharedId(a) < sharedId(b);
    });
    // 255 marks a place without a pilot; the row loop below skips it.
    m_ScoreOrder.fill(255);
    std::copy(slots.begin(), slots.begin() + uCount, m_ScoreOrder.begin());

    m_pScoreList->Clear();
    if (m_bTeamGame) {
        const int32_t s32Red = LevelGetTeamScore(0);
        const int32_t s32Blue = LevelGetTeamScore(1);
        // The leading team takes the upper line, and red takes it on a tie. With red 3 and blue 5,
        // blue is at the top and red 30 below.
        const int32_t s32RedY = s32Red < s32Blue ? m_s32TopTeamScoreY + TEAM_SCORE_LINE_STEP : m_s32TopTeamScoreY;
        const int32_t s32BlueY = s32Red < s32Blue ? m_s32TopTeamScoreY : m_s32TopTeamScoreY + TEAM_SCORE_LINE_STEP;
        const auto line = [](CHUDSimpleTextComponent* pText, int32_t y) {
            if (pText) pText->SetY(y);
        };
        line(m_pSimpleTexts[13], s32RedY);
        line(m_pSimpleTexts[15], s32RedY);
        line(m_pSimpleTexts[14], s32BlueY);
        line(m_pSimpleTexts[16], s32BlueY);
        if (m_pSimpleTexts[15]) m_pSimpleTexts[15]->SetString(std::to_string(s32Red));
        if (m_pSimpleTexts[16]) m_pSimpleTexts[16]->SetString(std::to_string(s32Blue));
        m_bScoresLevel = s32Red == s32Blue;
    } else {
        // After the sort the first two entries are enough to tell a tie for first place. A lone
        // pilot is never level.
        m_bScoresLevel = uCount > 1 && LevelGetScore(slots[0]) == LevelGetScore(slots[1]);
    }

    CHUDTextTableComponent& list = *m_pScoreList;
    // Hidden columns get no text, so SetScoreColumns must run before the fill for a newly shown
    // column to have any.
    const auto cell = [&list](uint32_t row, uint32_t column, const std::string& text) {
        if (list.m_ShowColumn[column]) list.SetCell(row, column, text);
    };
    for (uint32_t column = 0; column < SCORE_COLUMNS; ++column) cell(0, column, HUD_SCORE_COLUMN_TITLES[column]);
    list.m_RowColorIndex[0] = SCORE_TITLE_COLOR;
    // Once the match is decided no row is faded, even when the level no longer returns the ship.
    const bool bDecided = LevelIsDecided();
    for (uint32_t place = 0; place < m_ScoreOrder.size(); ++place) {
        const uint8_t slot = m_ScoreOrder[place];
        if (slot == 255 || !m_pShips[slot]) continue;
        const CShip& ship = *m_pShips[slot];
        // Row 0 holds the titles, so first place goes to row 1.
        const uint32_t row = place + 1;
        cell(row, 0, std::to_string(IsNetworkClient() ? ship.m_u8NetworkId : slot));
        cell(row, 1, std::to_string(slot));
        cell(row, 2, ship.m_strDisplayName);
        const bool bKnownCharacter = ship.m_s32CharacterId >= 0 &&
                                     static_cast<size_t>(ship.m_s32CharacterId) < CHARACTER_SHORT_NAMES.size();
        cell(row, 3, bKnownCharacter ? CHARACTER_SHORT_NAMES[size_t(ship.m_s32CharacterId)] : "");
        uint32_t u32Color = HUDTeamIndex(ship.m_u8Team, m_bTeamGame);
        // A pilot who left keeps the row, in the faded colour of its team.
        if (!bDecided && !LevelGetShip(slot)) u32Color += SCORE_LEFT_COLOR_OFFSET;
        list.m_RowColorIndex[row] = u32Color;
        cell(row, 4, HUD_TEAM_AND_COUNT_TEXTS[HUDTeamIndex(ship.m_u8Team)]);
        cell(row, 5, std::to_string(LevelGetScore(slot)));
        cell(row, 6, FormatPing(NetSlotLatency(slot)));
    }
}

// Leaves m_bShowsResult alone, unlike HideScoreList: toggling the list off and on keeps the result
// state.
void CHUD::ToggleScoreList() { m_pScoreList->m_bVisible = !m_pScoreList->m_bVisible; }
void CHUD::ShowScoreList() { m_pScoreList->m_bVisible = 1; }

void CHUD::ShowMatchResult() {
    ShowScoreList();
    m_bShowsResult = 1;
}

void CHUD::HideScoreList() {
    m_pScoreList->m_bVisible = 0;
    m_bShowsResult = 0;
}

// Marks the list visible before drawing and leaves it so; callers that want it gone again must use
// HideScoreList or the toggle.
void CHUD::DrawScoreList() {
    m_pScoreList->m_bVisible = 1;
    // The image is stretched to the panel's size whatever its own dimensions; the size checks
    // prevent a division by zero.
    if (CDisplayObject2D* pBack = m_pScoreList->m_pImage; pBack && pBack->m_u32Width && pBack->m_u32Height) {
        pBack->m_D3DCDiffuseColor = SCORE_BACKGROUND_COLOR;
        pBack->SetScale(CHUDComponent::m_fScaleX * HUD_SCORE_PANEL_WIDTH / static_cast<float>(pBack->m_u32Width),
                        CHUDComponent::m_fScaleY * HUD_SCORE_PANEL_HEIGHT / static_cast<float>(pBack->m_u32Height));
    }
    m_pScoreList->Draw();
    if (m_bTeamGame) {
        for (size_t text : {15, 13, 16, 14})
            if (m_pSimpleTexts[text]) m_pSimpleTexts[text]->Draw();
    }
    // The level text belongs only to a shown result that ended in a tie.
    if (!m_bShowsResult || !m_bScoresLevel) return;
    const HUDFont& font = m_pScoreList->m_Font;
    const float fWidth = static_cast<float>(font.GetTextWidth(HUD_LEVEL_END_TEXT));
    // Centres the text under the panel on a whole pixel: a scaled width of 600 and a text of 101
    // give 249.5, floored to 249.
    const float fX = static_cast<float>(m_pScoreList->m_s32ScreenX) +
                     std::floor((HUD_SCORE_PANEL_WIDTH * CHUDComponent::m_fScaleX - fWidth) / 2.0f);
    const float fY = static_cast<float>(m_pScoreList->m_s32ScreenY) +
                     std::floor((HUD_SCORE_PANEL_HEIGHT + HUD_LEVEL_END_GAP) * CHUDComponent::m_fScaleY);
    const std::vector<uint32_t>& colors = m_pScoreList->m_Colors;
    // A list with fewer than seven colours has no entry 6, so the text falls back to white.
    QueueHUDText(HUD_LEVEL_END_TEXT, fX, fY, SCORE_TITLE_COLOR < colors.size() ? colors[SCORE_TITLE_COLOR] : 0xFFFFFFFF,
                 font.m_Spec);
}

void CHUD::ShowPortrait(uint32_t u32Slot) {
    // A slot without a portrait falls back to the first one instead of indexing past the array.
    m_u32PortraitIndex = u32Slot < m_pPortraits.size() ? u32Slot : 0;
    m_fPortraitTimeout = 2.0f;
}

void CHUD::FlashMessage(uint32_t u32Text) {
    if (u32Text >= m_pSimpleTexts.size() || !m_pSimpleTexts[u32Text]) return;
    m_pSimpleTexts[u32Text]->m_bVisible = 1;
    // The start time is kept per text, so messages can overlap, and flashing one again restarts
    // its time.
    m_u32TextShownMs[u32Text] = g_Timer.GetElapsedMs();
}

void CHUD::ShowMissileWarning() {
    ShowComponent(m_pBoxes[6], true);
    // A repeated warning renews the time stamp.
    m_u32MissileWarningMs = g_Timer.GetElapsedMs();
}

void CHUD::OpenChatInput() {
    if (m_pChatLine) m_pChatLine->Open();
}

// The same character number picks the message's speaker and the portrait. ShowPortrait replaces a
// number beyond the portraits with 0, but the message box receives it unchanged.
void CHUD::ShowCharacterMessage(uint32_t u32Character, const std::string& text) {
    m_pMessageBox->AddCharacterMessage(u32Character, text);
    ShowPortrait(u32Character);
}

void CHUD::SetPauseMessageVisible(bool bVisible) { ShowComponent(m_pBoxes[10], bVisible); }
