/*
 * Holds the behaviour menu items share: script keywords, locking, movement, the pointer test,
 * click firing and the highlight fade. ParseKeywords tries its own words, then position words,
 * then data words, and last those of the asset base. In a frame, Update moves the item, after
 * which a derived type can test PointerOver, light itself with LightUnderPointer and call
 * FireOnClick, which leads to DoAction. OnEnter puts items with m_bResetOnEnter back to their
 * start values. The data keywords write one 32-bit cell, m_u32Data, in several forms.
 */
#include "MenuSystem/MenuObject.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "Application/FatalError.h"
#include "Application/Game.h"
#include "Application/SaveState.h"
#include "Core/Config.h"
#include "Core/Timer.h"
#include "Definitions/MenuTables.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "MenuSystem/ConfigurationLink.h"
#include "MenuSystem/MenuColor.h"
#include "MenuSystem/MenuSeams.h"
#include "MenuSystem/MenuSystem.h"

namespace {

// A fade takes at most one step per call, so a frame of 90 ms still makes one step and does not
// catch up.
constexpr uint32_t FADE_STEP_MS = 30;

// "NOT_VALID_NAME" and a Shift-JIS tail, a name no script uses.
const char DEFAULT_OBJECT_NAME[] = "NOT_VALID_NAME\x82\xF0\x90\x4B\x82\xBD\x82\xA2";

// Clamps to the nearest limit where a plain cast would wrap to an unrelated number.
int32_t Saturate32(int64_t s64Value) {
    if (s64Value > INT32_MAX) return INT32_MAX;
    if (s64Value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(s64Value);
}

// A position mode word: "relative" 0, "absolute" 1; another word is left
// for the next keyword.
void ReadPosMode(CDataBuffer& buffer, int32_t& s32Mode) {
    if (buffer.IsKeyword("relative")) {
        s32Mode = 0;
    } else if (buffer.IsKeyword("absolute")) {
        s32Mode = 1;
    }
}

// Used by Final_Pos alone; final_pos_x and final_pos_y read plain numbers and do not know
// "center".
float ReadFinalCoordinate(CDataBuffer& buffer) {
    if (buffer.IsKeyword("center")) return MENU_POS_CENTER;
    return buffer.GetFloat();
}

// atoi, kept in 64 bits.
int64_t MenuDecimal64(const std::string& strText) {
    const char* p = strText.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    // The value stops growing soon after 2^40, far below the 64-bit limit, so a digit string of
    // any length cannot overflow it.
    int64_t s64Value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Past 32 bits the value only has to stay past them.
        if (s64Value < (int64_t{1} << 40)) s64Value = s64Value * 10 + (*p - '0');
    }
    return bNegative ? -s64Value : s64Value;
}

}  // namespace

// "-12abc" gives -12, an empty text gives 0, and "99999999999" gives 2147483647.
int32_t MenuDecimal(const std::string& strText) { return Saturate32(MenuDecimal64(strText)); }

// The text is clamped to 32 bits before the 64-bit product, which therefore cannot overflow for a
// unit that fits in 32 bits. "3000000" times 1000 gives 2147483647.
int32_t MenuDecimalTimes(const std::string& strText, int64_t s64Unit) {
    return Saturate32(static_cast<int64_t>(MenuDecimal(strText)) * s64Unit);
}

// Inside a constructor a virtual call does not reach a derived override, so derived types with
// fields of their own call their own Reset.
CMenuObject::CMenuObject() { CMenuObject::Reset(); }

CMenuObject::~CMenuObject() = default;

bool CMenuObject::Reset() {
    m_s32Action = BUTTON_ACTION_NONE;
    m_bActivated = 0;
    m_bInteractive = 1;
    m_u32UnlockType = 0;
    m_u32UnlockValue = 0;
    m_u32Data = 0;
    m_pListLink = nullptr;
    m_strData.clear();
    m_fStartX = m_fStartY = 0.0f;
    m_fX = m_fY = 0.0f;
    m_fFinalX = m_fFinalY = 0.0f;
    m_fSpeed = 0.0f;
    m_fInitialSpeed = 0.0f;
    m_bAdditiveSpeed = 0;
    m_s32RefWidth = 640;
    m_s32RefHeight = 480;
    m_s32XMode = m_s32YMode = m_s32FinalXMode = m_s32FinalYMode = 0;
    m_u32TweenDelay = 0;
    m_u32TweenStart = 0;
    m_u32LastUpdate = 0;
    m_u32PressTime = 0;
    // Items stand still unless the script turns static off.
    m_bStatic = 1;
    m_bLoop = 0;
    m_bResetOnEnter = 0;
    m_u32AssetType = 2;  // the "Menu" release group
    SetDefaultName();
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

void CMenuObject::SetDefaultName() { m_strName = DEFAULT_OBJECT_NAME; }

// The progress file only knows byte-sized kinds; a wider one is never open.
bool CMenuObject::IsLocked() const {
    // Type 0 means no lock. The range test must come before the cast, which would otherwise turn
    // type 257 into kind 1.
    return m_u32UnlockType != 0 &&
           (m_u32UnlockType > 0xFFu || !g_SaveState.IsUnlocked(static_cast<uint8_t>(m_u32UnlockType), m_u32UnlockValue));
}

float CMenuObject::DataFloat() const {
    float fValue;
    // Copies the bits unchanged, the counterpart of the f32_data keyword; a numeric cast would
    // convert the value instead.
    std::memcpy(&fValue, &m_u32Data, sizeof fValue);
    return fValue;
}

bool CMenuObject::OnEnter() {
    // The result tells a link whether the item went back to its start and so needs the link's
    // offset again.
    if (!m_bResetOnEnter) return false;
    m_fX = m_fStartX;
    m_fY = m_fStartY;
    // Zero marks the movement as not started, so the tween delay runs again from the next Update.
    m_u32TweenStart = 0;
    m_u32LastUpdate = 0;
    m_bActivated = 0;
    m_fSpeed = m_fInitialSpeed;
    return true;
}

void CMenuObject::RefreshFromSettings() {
    if (m_s32Action == BUTTON_ACTION_SET_SERVER_IP) m_strData = g_Config.m_strServerAddress;
}

// The target moves along with the item, so the distance still to travel is unchanged. The start
// stays as it was, which is why a link adds its offset again after a restart.
void CMenuObject::MoveBy(float fDx, float fDy) {
    m_fX += fDx;
    m_fY += fDy;
    m_fFinalX += fDx;
    m_fFinalY += fDy;
}

// Shifts the start instead of the target, so the shift survives a restart or a loop.
void CMenuObject::MoveStartBy(float fDx, float fDy) {
    m_fX += fDx;
    m_fY += fDy;
    m_fStartX += fDx;
    m_fStartY += fDy;
}

void CMenuObject::Update() {
    // Setting actions follow their object every frame.
    if (m_s32Action > 16) DoAction(true);
    // Comes after the setting action, so items that never move still apply theirs.
    if (m_bStatic) return;
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    // The first update only stamps the time; movement begins on a later one, once the delay has
    // passed.
    if (m_u32TweenStart == 0) {
        m_u32TweenStart = m_u32LastUpdate = u32Now;
        return;
    }
    // The unsigned difference stays right when the timer wraps. A delay of 500 started at 1000
    // holds the item until 1500.
    if (u32Now - m_u32TweenStart < m_u32TweenDelay) return;

    const float fWidth = static_cast<float>(g_Display.GetDisplayMode().m_u16Width);
    const float fMs = static_cast<float>(g_Game.m_u32FrameMs);
    // The speed is in display pixels per second, converted to virtual-screen units: at speed 100 a
    // frame of 20 ms moves 2 units on a display as wide as the virtual screen and 1 unit on one
    // twice as wide. A display width of 0 gives no movement.
    const float fStep = fWidth > 0.0f ? (MENU_SCREEN_WIDTH / fWidth) * m_fSpeed * 0.001f * fMs : 0.0f;
    // Growth is in proportion to the speed itself: at a width of 640 the first factor is 1, so 20
    // ms takes 100 to 102. A speed of 0 stays 0. The step above was computed first, so the gain
    // shows from the next frame.
    if (m_bAdditiveSpeed) m_fSpeed += fWidth * 0.0015625f * m_fSpeed * 0.001f * fMs;

    m_fX += fStep;
    m_fY += fStep;
    // Both axes take the same signed step and each stops at its own target: from 98 toward 100, a
    // step of 5 ends at 100. An axis already beyond its target in the direction of travel is set
    // to it at once.
    for (auto [pCurrent, fFinal] : {std::pair{&m_fX, m_fFinalX}, std::pair{&m_fY, m_fFinalY}}) {
        if ((fStep > 0.0f && *pCurrent >= fFinal) || (fStep < 0.0f && *pCurrent <= fFinal)) *pCurrent = fFinal;
    }
    // Exact comparison works because the clamp above assigns the target value itself on arrival.
    if (m_fX == m_fFinalX && m_fY == m_fFinalY && m_bLoop) {
        m_fX = m_fStartX;
        m_fY = m_fStartY;
        m_fSpeed = m_fInitialSpeed;
    }
    m_u32LastUpdate = u32Now;
}

bool CMenuObject::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    MarkLoaded();
    return true;
}

void CMenuObject::MarkLoaded() {
    m_bCreated = 1;
    m_bReady = 1;
}

bool CMenuObject::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("interactive")) {
        m_bInteractive = buffer.ReadBool();
    } else if (buffer.IsKeyword("Reset")) {
        m_bResetOnEnter = buffer.ReadBool();
    } else if (buffer.IsKeyword("Movement_Speed")) {
        // The scripted speed is kept apart because additive speed changes m_fSpeed, and a restart
        // or loop needs the first value.
        m_fSpeed = m_fInitialSpeed = buffer.GetFloat();
    } else if (buffer.IsKeyword("Additive_Speed")) {
        m_bAdditiveSpeed = buffer.ReadBool();
    } else if (buffer.IsKeyword("tween_delay")) {
        m_u32TweenDelay = buffer.GetInt();
    } else if (buffer.IsKeyword("static")) {
        m_bStatic = buffer.ReadBool();
    } else if (buffer.IsKeyword("loop")) {
        m_bLoop = buffer.ReadBool();
    } else if (buffer.IsKeyword("action")) {
        std::string strAction = buffer.GetString();
        // Makes action names independent of case; the cast to unsigned char is needed because
        // toupper is undefined for negative characters.
        for (char& c : strAction) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        m_s32Action = LookupNameValue(strAction, BUTTON_ACTIONS);
        if (m_s32Action == 0) FatalError("CMenuObject::ParseKeywords - Unknown Button Action");
    } else if (buffer.IsKeyword("unlock_type")) {
        m_u32UnlockType = buffer.GetInt();
    } else if (buffer.IsKeyword("unlock_value")) {
        m_u32UnlockValue = buffer.GetInt();
    } else if (!ReadPositionKeyword(buffer) && !ReadDataKeyword(buffer)) {
        return CAsset::ParseKeywords(buffer);
    }
    return true;
}

bool CMenuObject::ReadPositionKeyword(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Pos")) {
        // The start is set along with the current position, since restarts and loops return to it.
        m_fStartX = m_fX = buffer.GetFloat();
        m_fStartY = m_fY = buffer.GetFloat();
    } else if (buffer.IsKeyword("Pos_X")) {
        m_fStartX = m_fX = buffer.GetFloat();
    } else if (buffer.IsKeyword("Pos_Y")) {
        m_fStartY = m_fY = buffer.GetFloat();
    } else if (buffer.IsKeyword("Inc_Pos_X")) {
        // Counts from the position read so far, so order matters: Pos_X 100 followed by Inc_Pos_X
        // 20 gives 120.
        m_fStartX = m_fX = m_fX + buffer.GetFloat();
    } else if (buffer.IsKeyword("Inc_Pos_Y")) {
        m_fStartY = m_fY = m_fY + buffer.GetFloat();
    } else if (buffer.IsKeyword("Final_Pos")) {
        m_fFinalX = ReadFinalCoordinate(buffer);
        m_fFinalY = ReadFinalCoordinate(buffer);
    } else if (buffer.IsKeyword("final_pos_x")) {
        m_fFinalX = buffer.GetFloat();
        // Pins the other axis where it stands, so that the shared step in Update does not carry it
        // away. The position must therefore be read before this keyword.
        m_fFinalY = m_fY;
    } else if (buffer.IsKeyword("final_pos_y")) {
        m_fFinalY = buffer.GetFloat();
        m_fFinalX = m_fX;
    } else if (buffer.IsKeyword("Pos_Type")) {
        // One word per axis, X first: "absolute relative" gives 1 and 0.
        ReadPosMode(buffer, m_s32XMode);
        ReadPosMode(buffer, m_s32YMode);
    } else if (buffer.IsKeyword("Final_Pos_Type")) {
        ReadPosMode(buffer, m_s32FinalXMode);
        ReadPosMode(buffer, m_s32FinalYMode);
    } else {
        return false;
    }
    return true;
}

void CMenuObject::SetDataByte(CDataBuffer& buffer, bool bChar) {
    const uint32_t u32Index = buffer.GetInt();
    // An index above 3 would shift by 32 or more, which is undefined for a 32-bit value.
    if (u32Index > 3) FatalError("Menu object %s: data byte index %u is above 3", m_strName.c_str(), u32Index);
    const uint8_t u8Value = bChar ? static_cast<uint8_t>(buffer.GetChar()) : buffer.GetByte();
    const uint32_t u32Shift = 8 * u32Index;
    // Clears the chosen byte and then fills it: 0x7F at index 2 turns 0x11223344 into 0x117F3344.
    m_u32Data = (m_u32Data & ~(0xFFu << u32Shift)) | (static_cast<uint32_t>(u8Value) << u32Shift);
}

template <class T>
void CMenuObject::FindListLink(CDataBuffer& buffer) {
    // The lookup needs the concrete type, while the result is kept as a common base pointer. The
    // three link keywords share that field, so the last one read wins.
    T* pLink = nullptr;
    g_Assets.GetAsset(buffer.GetString(), pLink);
    m_pListLink = pLink;
}

bool CMenuObject::ReadDataKeyword(CDataBuffer& buffer) {
    if (buffer.IsKeyword("data")) {
        m_u32Data = buffer.GetInt();
    } else if (buffer.IsKeyword("f32_data")) {
        const float fValue = buffer.GetFloat();
        // Stores the float's bits, so 1.0 becomes 0x3F800000; DataFloat reads them back.
        std::memcpy(&m_u32Data, &fValue, sizeof m_u32Data);
    } else if (buffer.IsKeyword("s32_data")) {
        m_u32Data = static_cast<uint32_t>(buffer.GetSignedInt());
    } else if (buffer.IsKeyword("c8_data")) {
        SetDataByte(buffer, true);
    } else if (buffer.IsKeyword("u8_data")) {
        SetDataByte(buffer, false);
    } else if (buffer.IsKeyword("u16_data")) {
        const uint32_t u32Index = buffer.GetInt();
        if (u32Index > 1) FatalError("Menu object %s: data half index %u is above 1", m_strName.c_str(), u32Index);
        // Index 0 is the low half and 1 the high half; the other half is kept.
        const uint32_t u32Shift = 16 * u32Index;
        m_u32Data = (m_u32Data & ~(0xFFFFu << u32Shift)) | (static_cast<uint32_t>(buffer.GetWord()) << u32Shift);
    } else if (buffer.IsKeyword("data_link")) {
        m_u32Data = static_cast<uint32_t>(buffer.GetSymbol());
    } else if (buffer.IsKeyword("data_list_link")) {
        FindListLink<CListLink>(buffer);
    } else if (buffer.IsKeyword("data_auto_text_list")) {
        FindListLink<CAutoTextList>(buffer);
    } else if (buffer.IsKeyword("data_config_link")) {
        FindListLink<CConfigurationLink>(buffer);
    } else if (buffer.IsKeyword("data_string")) {
        m_strData = buffer.GetString();
    } else {
        return false;
    }
    return true;
}

bool CMenuObject::PointerOver(float fW, float fH) const {
    // Brings the pointer into the virtual-screen units of m_fX and m_fY.
    const float fPointerX = g_Cursor.m_fX * MENU_SCREEN_WIDTH;
    const float fPointerY = g_Cursor.m_fY * MENU_SCREEN_HEIGHT;
    // A negative size, as a flipped picture has, reaches back from the position: x 200 with width
    // -50 covers 150 to 200. Both edges count as inside.
    const bool bInsideX = fW >= 0.0f ? fPointerX >= m_fX && fPointerX <= m_fX + fW : fPointerX >= m_fX + fW && fPointerX <= m_fX;
    const bool bInsideY = fH >= 0.0f ? fPointerY >= m_fY && fPointerY <= m_fY + fH : fPointerY >= m_fY + fH && fPointerY <= m_fY;
    return bInsideX && bInsideY;
}

bool CMenuObject::LightUnderPointer(bool bWasActivated) {
    m_bActivated = 1;
    // Only the first frame under the pointer returns true and may play the sound; the flag is set
    // either way.
    if (bWasActivated) return false;
    if (m_s32Action != BUTTON_ACTION_ROLL_OVER) g_MenuSystem.PlaySound(MENU_SOUND_ACTIVATE);
    return true;
}

void CMenuObject::FireOnClick() {
    // The press time belongs to the item, so each one's repeat while the button is held runs on
    // its own.
    uint32_t u32Fires = MenuClickFires(m_u32PressTime);
    if (u32Fires == 0) return;
    // A list's arrow steps once for every click, however many one slow
    // frame holds; any other action answers the first, since what it does
    // (another screen, a setting) is the whole answer to a click.
    if (m_s32Action != BUTTON_ACTION_NEXT_IN_LIST && m_s32Action != BUTTON_ACTION_PREV_IN_LIST) u32Fires = 1;
    for (uint32_t i = 0; i < u32Fires; ++i) DoAction(false);
    // Sounds once however often the action fired: three clicks in a slow frame step a list three
    // times with one sound.
    if (m_s32Action != BUTTON_ACTION_ROLL_OVER) g_MenuSystem.PlaySound(MENU_SOUND_CLICK);
}

void CMenuObject::FadeHighlight(uint32_t u32Now, MenuColor& current, const MenuColor& highlight, const MenuColor& rest,
                                uint32_t u32FadeSteps, uint32_t& u32LastFadeTime) const {
    if (u32Now - u32LastFadeTime < FADE_STEP_MS) return;
    // Stamped even when there is nothing to fade, so CMenuImage::FadeStep does not take an idle
    // picture for one long undrawn.
    u32LastFadeTime = u32Now;
    if (highlight == rest) return;
    // An item that is not interactive fades to rest even when a link has lit it.
    const bool bHighlight = m_bActivated && m_bInteractive;
    MenuColorFadeStep(current, bHighlight ? highlight : rest, bHighlight ? rest : highlight, u32FadeSteps);
}
