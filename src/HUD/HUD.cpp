/*
 * Reads a HUD's script block, binds the components, images and sound it names, and fits them to
 * the screen. Init drives this: it parses until a keyword is not taken, verifies the result,
 * creates the two fades and then lays everything out. Bindings sit in fixed slots whose index is
 * the name's place in a name list, so lists and slot arrays must keep the same order. The pointers
 * come from the asset store; Reset drops them without deleting anything.
 */
#include "HUD/HUD.h"

#include <algorithm>
#include <cstring>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDRadarComponent.h"
#include "HUD/HUDShipStatusComponent.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "Sound/Sound.h"

namespace {

constexpr int32_t NO_SLOT = -1;
// Lists of one name let single pointers go through the same slot lookup as the arrays. The order
// in TABLE_NAMES must match the local table array in ParseSlotKeyword: weapon list first, score
// list second.
constexpr std::array<const char*, 1> INFOBOX_NAMES{HUD_INFOBOX_NAME};
constexpr std::array<const char*, 1> TEXTINPUT_NAMES{HUD_TEXTINPUT_NAME};
constexpr std::array<const char*, 1> RADAR_NAMES{HUD_RADAR_NAME};
constexpr std::array<const char*, 2> TABLE_NAMES{HUD_WEAPONLIST_NAME, HUD_SCORELIST_NAME};

// The slot of a name, letter case included; NO_SLOT for none.
template <size_t N>
int32_t FindSlot(const std::array<const char*, N>& names, const char* name) {
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], name) == 0) return static_cast<int32_t>(i);
    return NO_SLOT;
}

// The reader stands on a binding keyword. When the name after it has a
// slot, both are consumed and the slot is answered; otherwise the reader is
// left on the keyword.
template <size_t N>
int32_t TakeSlot(CDataBuffer& buffer, const std::array<const char*, N>& names) {
    buffer.Advance();
    const int32_t slot = FindSlot(names, buffer.GetToken());
    if (slot == NO_SLOT) {
        buffer.StepBack();
        return NO_SLOT;
    }
    buffer.Advance();
    return slot;
}

// Four bytes R G B A, every one read.
uint32_t ReadFullColor(CDataBuffer& buffer) {
    // Read in separate statements because the operands of | have no fixed order of evaluation, and
    // each call takes the next byte. Bytes 255, 128, 0, 64 give 0x40FF8000, with alpha on top.
    const uint32_t r = buffer.GetByte();
    const uint32_t g = buffer.GetByte();
    const uint32_t b = buffer.GetByte();
    const uint32_t a = buffer.GetByte();
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Counts the first animation only. A missing image or animation gives 0 and so fails the minimum
// checks in VerifyImages without a null test of its own.
uint32_t FrameCount(const CDisplayObject2D* image) {
    if (!image || image->m_ppAnims.empty() || !image->m_ppAnims[0]) return 0;
    return image->m_ppAnims[0]->m_u16NumFrames;
}

// The type of the pointer passed in selects the kind of asset. Each call reads one name from the
// buffer, so consecutive calls must follow the order of the names in the script.
template <class T>
void Lookup(CDataBuffer& buffer, T*& out) {
    g_Assets.GetAsset(buffer.GetString(), out);
}

}  // namespace

CHUD::CHUD() { Reset(); }

CHUD::~CHUD() { m_FurtherTexts.clear(); }

bool CHUD::Reset() {
    m_pBoxes.fill(nullptr);
    m_pPortraits.fill(nullptr);
    m_pNumberStrings.fill(nullptr);
    m_pStatusBars.fill(nullptr);
    m_pShipStatus.fill(nullptr);
    m_pSimpleTexts.fill(nullptr);
    m_FurtherTexts.clear();
    m_pMessageBox = nullptr;
    m_pChatLine = nullptr;
    m_pWeaponList = m_pScoreList = nullptr;
    m_pRadar = nullptr;
    m_pLockOnCursor = nullptr;
    m_pFocusHullFrame = m_pFocusHullBar = m_pFocusShieldFrame = m_pFocusShieldBar = nullptr;
    m_pTags.fill(nullptr);
    m_fTagRect.fill(0.0f);
    m_fTagRectPixels.fill(0.0f);
    m_fArrowHalfWidth = m_fArrowHalfHeight = m_fTagHalfWidth = m_fTagHalfHeight = 0.0f;
    m_s32TopTeamScoreY = 0;
    m_pLockOnSound = nullptr;
    m_ScoreOrder.fill(255);
    m_u32PortraitIndex = 0;
    m_fPortraitTimeout = 0.0f;
    m_u32BlinkStep = 0;
    m_u32BlinkMs = 0;
    m_u32BlinkRolledStep = 0;
    m_BlinkRandom.seed();
    m_bLockSoundPlayed = 0;
    m_bPortraitTimeout = 0;
    m_bSuppressMeterFlash = 0;
    m_bTeamGame = 0;
    m_bFocusInfo = 1;
    m_bScoresLevel = 0;
    m_bShowsResult = 0;
    // Opaque white in the layout of ReadFullColor; a meter whose colour keyword is absent from the
    // script keeps it.
    m_u32MeterColors.fill(0xFFFFFFFF);
    m_u32MissileWarningMs = 0;
    m_u32TextShownMs.fill(0);
    m_pShips.fill(nullptr);
    m_pTarget = nullptr;
    return CStdInterface::Reset();
}

bool CHUD::Release() {
    // The fades that Init created are released before Reset clears the rest.
    m_FlashFade.Release();
    m_SecondFade.Release();
    return Reset();
}

bool CHUD::Init(CDataBuffer& buffer) {
    // A HUD already created refuses before anything is read from the buffer.
    if (m_bCreated) return false;
    if (!buffer.IsKeyword(HUD_KEYWORD_HUD)) return false;
    m_strName = buffer.GetString();
    // The loop body is empty because ParseKeywords does the reading; the first token it does not
    // take ends the block.
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    // On failure the slots bound so far stay filled, but the fades are not created and the HUD is
    // not marked ready.
    if (!Verify()) return false;
    m_FlashFade.Create();
    m_SecondFade.Create();
    LayoutForScreen();
    m_bPortraitTimeout = 1;
    m_bCreated = m_bReady = 1;
    return true;
}

// There are three outcomes: true when the keyword and its name were taken, false with bEndsBlock
// set when the keyword is known but the name has no slot, and plain false when the keyword is not
// one of these and the caller may try others.
bool CHUD::ParseSlotKeyword(CDataBuffer& buffer, bool& bEndsBlock) {
    const char* token = buffer.GetToken();
    const auto is = [token](const char* keyword) { return EqualsNoCase(token, keyword); };
    // Binds the named component of the slot's class into the slot; a name
    // of no slot ends the block at its keyword.
    const auto bind = [&](const auto& names, auto* slots) {
        const int32_t slot = TakeSlot(buffer, names);
        if (slot == NO_SLOT) {
            bEndsBlock = true;
            return false;
        }
        // TakeSlot has already moved past the name, so it is taken from the list here. slots must
        // have at least as many entries as names.
        g_Assets.GetAsset(names[size_t(slot)], slots[slot]);
        return true;
    };
    if (is(HUD_KEYWORD_COMPONENT)) return bind(HUD_BOX_NAMES, m_pBoxes.data());
    if (is(HUD_KEYWORD_PORTRAIT)) return bind(HUD_PORTRAIT_NAMES, m_pPortraits.data());
    if (is(HUD_KEYWORD_TEXTBOX)) return bind(INFOBOX_NAMES, &m_pMessageBox);
    if (is(HUD_KEYWORD_TEXT_INPUT)) return bind(TEXTINPUT_NAMES, &m_pChatLine);
    if (is(HUD_KEYWORD_RADAR)) return bind(RADAR_NAMES, &m_pRadar);
    if (is(HUD_KEYWORD_NUMBER_STRING)) return bind(HUD_NUMBER_STRING_NAMES, m_pNumberStrings.data());
    if (is(HUD_KEYWORD_STATUS_BAR)) return bind(HUD_STATUS_BAR_NAMES, m_pStatusBars.data());
    if (is(HUD_KEYWORD_SHIP_STATUS)) return bind(HUD_SHIP_STATUS_NAMES, m_pShipStatus.data());
    if (is(HUD_KEYWORD_TEXT_TABLE)) {
        // The two tables are separate members, so they are bound through a local array and copied
        // back. Starting from the current values keeps the table that this keyword does not name.
        CHUDTextTableComponent* tables[2] = {m_pWeaponList, m_pScoreList};
        if (!bind(TABLE_NAMES, tables)) return false;
        m_pWeaponList = tables[0];
        m_pScoreList = tables[1];
        return true;
    }
    if (is(HUD_KEYWORD_SIMPLE_TEXT)) {
        buffer.Advance();
        const std::string name = buffer.GetString();
        // Unlike the other components, a simple text whose name has no slot does not end the
        // block: it goes to m_FurtherTexts, where BoundComponents still finds it for rescaling.
        const int32_t slot = FindSlot(HUD_SIMPLE_TEXT_NAMES, name.c_str());
        if (slot != NO_SLOT) {
            g_Assets.GetAsset(name, m_pSimpleTexts[size_t(slot)]);
        } else {
            CHUDSimpleTextComponent* text = nullptr;
            g_Assets.GetAsset(name, text);
            m_FurtherTexts.push_back(text);
        }
        return true;
    }
    return false;
}

bool CHUD::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    bool bEndsBlock = false;
    if (ParseSlotKeyword(buffer, bEndsBlock)) return true;
    // Stops before the keywords below are tried, so the reader stays on the slot keyword that
    // ended the block.
    if (bEndsBlock) return false;

    if (buffer.IsKeyword(HUD_KEYWORD_LOCK_ON_CURSOR)) {
        Lookup(buffer, m_pLockOnCursor);
    } else if (buffer.IsKeyword(HUD_KEYWORD_LOCK_ON_SOUND)) {
        Lookup(buffer, m_pLockOnSound);
    } else if (buffer.IsKeyword(HUD_KEYWORD_MINI_HULL_METER)) {
        Lookup(buffer, m_pFocusHullFrame);
        Lookup(buffer, m_pFocusHullBar);
    } else if (buffer.IsKeyword(HUD_KEYWORD_MINI_SHIELD_METER)) {
        Lookup(buffer, m_pFocusShieldFrame);
        Lookup(buffer, m_pFocusShieldBar);
    } else if (buffer.IsKeyword(HUD_KEYWORD_TAG)) {
        // The script gives all tag images first and the rectangle's edges after them, in unscaled
        // units.
        for (CDisplayObject2D*& tag : m_pTags) Lookup(buffer, tag);
        for (float& edge : m_fTagRect) edge = buffer.GetFloat();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TOP_TEAM_SCORE_Y)) {
        m_s32TopTeamScoreY = buffer.GetSignedInt();
    } else {
        const char* meterKeywords[] = {HUD_KEYWORD_HULL_METER_COLORS, HUD_KEYWORD_WEAPON_METER_COLORS,
                                       HUD_KEYWORD_EXTRA_METER_COLORS, HUD_KEYWORD_SPECIAL_METER_COLORS};
        for (size_t meter = 0; meter < std::size(meterKeywords); ++meter) {
            if (!buffer.IsKeyword(meterKeywords[meter])) continue;
            // Each meter owns three consecutive colours in the order of meterKeywords: the extra
            // meter, index 2, fills entries 6 to 8.
            for (size_t i = 0; i < 3; ++i) m_u32MeterColors[meter * 3 + i] = ReadFullColor(buffer);
            return true;
        }
        return false;
    }
    return true;
}

// Number strings may be unbound, but a bound one needs its digits. Ship statuses and the weapon
// list are used without a null test, so Verify must have checked them before it calls this.
bool CHUD::VerifyImages() const {
    for (const CHUDNumberStringComponent* number : m_pNumberStrings)
        if (number && FrameCount(number->m_pDigits) < DIGIT_FRAMES) return false;
    for (const CHUDShipStatusComponent* status : m_pShipStatus)
        if (FrameCount(status->m_pImage) < SHIP_STATUS_FRAMES) return false;
    return FrameCount(m_pLockOnCursor) >= LOCK_ON_FRAMES && FrameCount(m_pWeaponList->m_pIcons) >= WEAPON_ICON_FRAMES;
}

// Stops at the first failure and logs it. Besides checking, it fills the empty portrait slots, so
// later code can count on every portrait being set once it succeeds.
bool CHUD::Verify() {
    const auto fail = [this](const char* what) {
        g_Log.Write("CHUD::Verify: <" + m_strName + "> " + what);
        return false;
    };
    if (!CAsset::Verify()) return fail("has no name or asset type");
    // Must come before the loop below, which copies this portrait into the empty slots.
    if (!m_pPortraits[0]) return fail("has no generic portrait");
    for (CHUDComponent*& portrait : m_pPortraits)
        if (!portrait) portrait = m_pPortraits[0];
    // Boxes, number strings, simple texts and the chat line are not demanded here, so they can be
    // null even in a ready HUD.
    const bool bSlots = std::none_of(m_pStatusBars.begin(), m_pStatusBars.end(), [](auto* p) { return !p; }) &&
                        std::none_of(m_pShipStatus.begin(), m_pShipStatus.end(), [](auto* p) { return !p; }) &&
                        m_pMessageBox && m_pRadar && m_pLockOnCursor && m_pLockOnSound && m_pFocusHullFrame &&
                        m_pFocusHullBar && m_pFocusShieldFrame && m_pFocusShieldBar &&
                        std::none_of(m_pTags.begin(), m_pTags.end(), [](auto* p) { return !p; });
    if (!bSlots) return fail("lacks a status bar, ship status, message box, radar, lock-on, focus or tag element");
    // The lists are filled with this many rows, columns and row colours.
    if (!m_pWeaponList || m_pWeaponList->m_u32NumColumns < WEAPON_COLUMNS ||
        m_pWeaponList->m_u32NumRows < WEAPON_ROWS || m_pWeaponList->m_u32NumColors < WEAPON_COLORS)
        return fail("needs a weapon list of 5 rows, 3 columns and 8 colours");
    if (!m_pScoreList || m_pScoreList->m_u32NumRows < SCORE_ROWS || m_pScoreList->m_u32NumColumns < SCORE_COLUMNS ||
        m_pScoreList->m_u32NumColors < SCORE_COLORS)
        return fail("needs a score list of 9 rows, 7 columns and 7 colours");
    if (!VerifyImages())
        return fail("needs 13 digit frames, 2 lock-on frames, 6 ship-status parts and 3 weapon icons");
    return true;
}

// Gathers the bound components as base pointers, without nulls or repeats, in address order rather
// than slot order.
std::vector<CHUDComponent*> CHUD::BoundComponents() const {
    std::vector<CHUDComponent*> all;
    const auto add = [&all](auto& slots) { all.insert(all.end(), slots.begin(), slots.end()); };
    add(m_pBoxes);
    add(m_pPortraits);
    add(m_pNumberStrings);
    add(m_pSimpleTexts);
    add(m_pStatusBars);
    add(m_pShipStatus);
    add(m_FurtherTexts);
    all.insert(all.end(), {m_pMessageBox, m_pChatLine, m_pRadar, m_pWeaponList, m_pScoreList});
    // Empty portrait slots share the generic one: rescale each once.
    std::sort(all.begin(), all.end());
    // unique removes only neighbouring repeats, which is why the list is sorted first. It also
    // folds the empty slots into one null, taken out next.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
    return all;
}

void CHUD::LayoutForScreen() {
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    // The layout is designed for 1024 by 768. Each axis scales on its own, so 1920 by 1080 gives
    // 1.875 across and 1.40625 down, and the picture stretches with the screen's shape.
    const float scaleX = static_cast<float>(mode.m_u16Width) * (1.0f / 1024.0f);
    const float scaleY = static_cast<float>(mode.m_u16Height) * (1.0f / 768.0f);
    // These scales are shared by the components and are set before the Rescale calls, so that
    // those find the new mode's values.
    CHUDComponent::m_fScaleX = scaleX;
    CHUDComponent::m_fScaleY = scaleY;
    for (CHUDComponent* component : BoundComponents()) component->Rescale();
    // These are plain images and not components, so Rescale does not reach them and they get their
    // scale directly.
    for (CDisplayObject2D* image : {m_pFocusHullFrame, m_pFocusHullBar, m_pFocusShieldFrame, m_pFocusShieldBar})
        if (image) image->SetScale(scaleX, scaleY);
    for (CDisplayObject2D* tag : m_pTags)
        if (tag) tag->SetScale(scaleX, scaleY);
    // Computed from the script's own rectangle and not from the last pixel values, so a repeated
    // layout does not add up scales. Entries 0 and 2 are horizontal, 1 and 3 vertical.
    m_fTagRectPixels = {m_fTagRect[0] * scaleX, m_fTagRect[1] * scaleY, m_fTagRect[2] * scaleX, m_fTagRect[3] * scaleY};
    const auto half = [](const CDisplayObject2D* image, bool height, float scale) {
        // The halving is done in integers before the scaling: a width of 33 at scale 1.25 gives 16
        // and then 20. A missing image gives 0.
        return image ? static_cast<float>((height ? image->m_u32Height : image->m_u32Width) / 2) * scale : 0.0f;
    };
    // The arrow sizes come from tag image 0 and the tag sizes from image 2; the other tag images
    // are not measured.
    m_fArrowHalfWidth = half(m_pTags[0], false, scaleX);
    m_fArrowHalfHeight = half(m_pTags[0], true, scaleY);
    m_fTagHalfWidth = half(m_pTags[2], false, scaleX);
    m_fTagHalfHeight = half(m_pTags[2], true, scaleY);
}
