/*
 * Turns the dragging of a knob into a float setting and places the knob from a stored setting. The
 * float lives as raw bits in the inherited 32-bit data value, which parsing, dragging and
 * refreshing all write. Knob place and value are tied by the left end, the minimum and the
 * resolution, so a change to the mapping in Update needs its inverse in RefreshFromSettings.
 */
#include "MenuSystem/MenuSlider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Config.h"
#include "Definitions/MenuTables.h"
#include "Display/Cursor.h"
#include "Input/Input.h"

CMenuSlider::CMenuSlider() { CMenuSlider::Reset(); }

bool CMenuSlider::Reset() {
    CMenuImage::Reset();
    m_fTrackLength = 0.0f;
    m_fResolution = 0.0f;
    m_fDisplacement = 0.0f;
    m_fLeftEnd = 0.0f;
    m_fGrabPoint = 0.0f;
    m_fGrabOffset = 0.0f;
    m_fMinimum = 0.0f;
    return true;
}

bool CMenuSlider::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    // The start place is final only after the whole block, including a copied base, has been read.
    m_fLeftEnd = m_fStartX;
    MarkLoaded();
    return true;
}

void CMenuSlider::AddToValue(float fDelta) {
    // Adds to what is already there, so repeated "min" or "displacement_x" keywords accumulate,
    // also on top of a value copied from a base.
    const float fValue = DataFloat() + fDelta;
    std::memcpy(&m_u32Data, &fValue, sizeof m_u32Data);
}

bool CMenuSlider::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("steps_x")) {
        m_fTrackLength = buffer.GetFloat();
    } else if (buffer.IsKeyword("resolution_x")) {
        m_fResolution = buffer.GetFloat();
    } else if (buffer.IsKeyword("displacement_x")) {
        m_fDisplacement = buffer.GetFloat();
        AddToValue(m_fDisplacement);
    } else if (buffer.IsKeyword("min")) {
        m_fMinimum = buffer.GetFloat();
        AddToValue(m_fMinimum);
    } else {
        return CMenuImage::ParseKeywords(buffer);
    }
    return true;
}

float CMenuSlider::ClampToTrack(float fX) const {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a negative length pins the knob to the left end.
    return std::clamp(fX, m_fLeftEnd, m_fLeftEnd + std::max(m_fTrackLength, 0.0f));
}

// The value moves with the knob and stays within the track's range.
void CMenuSlider::Update() {
    const uint8_t u8Left = g_Input.m_Mouse.m_u8History[0];
    if (m_bActivated && (u8Left & KEY_HISTORY_DOWN)) {
        const float fOldX = m_fX;
        m_fX = ClampToTrack(g_Cursor.m_fX * MENU_SCREEN_WIDTH - m_fGrabOffset);
        // The clamped movement is what counts, so pulling past an end adds nothing. At a
        // resolution of 0.005, a knob going from 150 to 170 adds 0.1.
        AddToValue((m_fX - fOldX) * m_fResolution);
        const float fTop = m_fMinimum + std::max(m_fTrackLength, 0.0f) * m_fResolution;
        // A negative resolution puts the top below the minimum, hence the ordering of the bounds.
        const float fValue = std::clamp(DataFloat(), std::min(m_fMinimum, fTop), std::max(m_fMinimum, fTop));
        std::memcpy(&m_u32Data, &fValue, sizeof m_u32Data);
        return;
    }
    CMenuImage::Update();
    if (m_bActivated && IsNewPress(u8Left)) {
        m_fGrabPoint = g_Cursor.m_fX;
        m_fGrabOffset = g_Cursor.m_fX * MENU_SCREEN_WIDTH - m_fX;
    }
}

// Without a resolution every value sits at the left end.
void CMenuSlider::RefreshFromSettings() {
    float fSetting;
    switch (m_s32Action) {
        case BUTTON_ACTION_SET_SFX_VOLUME:
            fSetting = g_Config.m_fSoundVolume;
            break;
        case BUTTON_ACTION_SET_MUSIC_VOLUME:
            fSetting = g_Config.m_fMusicVolume;
            break;
        case BUTTON_ACTION_SET_MOUSE_SENSITIVITY:
            fSetting = g_Config.m_fMouseSensitivity;
            break;
        default:
            return;
    }
    std::memcpy(&m_u32Data, &fSetting, sizeof m_u32Data);
    // With left end 100, minimum 0 and resolution 0.005, a setting of 0.5 gives offset 100 and
    // place 200. The finite check below matters because std::clamp would let a NaN through.
    const float fOffset = m_fResolution != 0.0f ? (fSetting - m_fMinimum) / m_fResolution : 0.0f;
    m_fX = ClampToTrack(std::isfinite(fOffset) ? fOffset + m_fLeftEnd : m_fLeftEnd);
}
