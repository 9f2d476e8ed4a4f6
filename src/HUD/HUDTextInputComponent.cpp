#include "HUD/HUDTextInputComponent.h"

#include <algorithm>

#include "Core/DataBuffer.h"
#include "Core/Timer.h"
#include "Definitions/HUDNames.h"
#include "Display/DisplayObject2D.h"
#include "Display/FitText.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "Display/RenderStates.h"
#include "HUD/HUDScript.h"
#include "Application/FullKeyboard.h"

namespace {

constexpr const char* KEYWORD_MAX_CHARS = "Max_Chars";
constexpr uint32_t OPEN_GRACE_MS = 150;
constexpr uint8_t SCAN_ESCAPE = 0x01;
// The key that opens the chat line is held when it opens.
constexpr uint8_t SCAN_CHAT_KEY = 0x2B;
constexpr int32_t EDIT_ENTER = 1;
constexpr int32_t EDIT_LEFT = 4;
constexpr int32_t EDIT_RIGHT = 5;
constexpr uint32_t LAST_CURSOR = CHUDTextInputComponent::MAX_LENGTH - 1;

}  // namespace

CHUDTextInputComponent::CHUDTextInputComponent() { Reset(); }

bool CHUDTextInputComponent::Reset() {
    m_strPrefix.clear();
    m_u32PrefixColor = m_u32TextColor = 0xFFFFFFFF;
    m_Font = HUDFont{};
    m_u32Cursor = 0;
    m_strText.clear();
    m_pKeyboard = nullptr;
    m_u32OpenedMs = 0;
    m_bShowCursorImage = 1;
    m_u32MaxLength = MAX_LENGTH;
    m_fRoom = m_fScriptRoom = 0.0f;
    return CHUDComponent::Reset();
}

const char* CHUDTextInputComponent::GetBlockKeyword() const { return HUD_KEYWORD_TEXT_INPUT; }

bool CHUDTextInputComponent::ParseKeywords(CDataBuffer& buffer) {
    if (CHUDComponent::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(KEYWORD_MAX_CHARS)) {
        m_u32MaxLength = std::min(buffer.GetInt(), MAX_LENGTH);
    } else if (buffer.IsKeyword(HUD_KEYWORD_FONT)) {
        ReadFontSpec(buffer, m_Font.m_Spec, m_Font.m_u32ScriptSize);
    } else if (buffer.IsKeyword(HUD_KEYWORD_PREFIX)) {
        m_strPrefix = buffer.GetString();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TEXT_COLOR)) {
        m_u32TextColor = ReadColor(buffer);
    } else if (buffer.IsKeyword(HUD_KEYWORD_PREFIX_COLOR)) {
        m_u32PrefixColor = ReadColor(buffer);
    } else if (buffer.IsKeyword(HUD_KEYWORD_MAX_WIDTH)) {
        m_fScriptRoom = buffer.GetFloat();
    } else {
        return false;
    }
    return true;
}

bool CHUDTextInputComponent::Verify() {
    return CHUDComponent::Verify() && !m_Font.m_Spec.m_strFaceName.empty() && m_Font.m_u32ScriptSize != 0;
}

void CHUDTextInputComponent::FinishInit() {
    m_Font.Fit();
    m_pKeyboard = &g_FullKeyboard;
}

void CHUDTextInputComponent::Rescale() {
    CHUDComponent::Rescale();
    m_Font.Fit();
    // A text box of the menus sets its room itself.
    if (m_fScriptRoom > 0.0f)
        m_fRoom = std::max(1.0f, ScaleXf(m_fScriptRoom) - static_cast<float>(m_Font.GetTextWidth(m_strPrefix)));
}

void CHUDTextInputComponent::Open() {
    m_bVisible = 1;
    m_pKeyboard->BeginTyping();
    m_pKeyboard->m_fHoldTime[SCAN_CHAT_KEY] = 1.0f;
    m_u32OpenedMs = g_Timer.GetElapsedMs();
    Clear();
}

void CHUDTextInputComponent::Clear() {
    m_strText.clear();
    m_u32Cursor = 0;
}

int32_t CHUDTextInputComponent::HandleKey() {
    if (g_Timer.GetElapsedMs() - m_u32OpenedMs <= OPEN_GRACE_MS) return KEY_NONE;
    if (m_pKeyboard->m_fHoldTime[SCAN_ESCAPE] != 0.0f) return KEY_CANCELLED;
    // The line editor stops typing at this many characters; a line takes at
    // least one, whatever the script's maximum.
    const uint32_t limit = std::max(m_u32MaxLength, 2u) - 1;
    switch (EditTextLine(*m_pKeyboard, m_strText, m_u32Cursor, limit)) {
    case EDIT_ENTER:
        return m_strText.empty() ? KEY_CANCELLED : KEY_SUBMITTED;
    case EDIT_LEFT:
        if (m_u32Cursor > 0) --m_u32Cursor;
        break;
    case EDIT_RIGHT:
        if (m_u32Cursor < LAST_CURSOR && m_u32Cursor < m_strText.size()) ++m_u32Cursor;
        break;
    default:
        break;
    }
    return KEY_NONE;
}

void CHUDTextInputComponent::Draw() {
    if (!m_bVisible) return;
    const float x = static_cast<float>(m_s32ScreenX);
    const float y = static_cast<float>(m_s32ScreenY);
    const float textX = x + static_cast<float>(m_Font.GetTextWidth(m_strPrefix));
    // A line being typed stays whole, so the caret stands where the letters
    // go; a shown one (a set-up's name) is cut to its room.
    const bool bEditing = m_bShowCursorImage && m_pImage;
    const FittedText fitted = FitTextToRoom(m_Font.m_Spec, m_strText, m_fRoom, !bEditing);
    const CFont2D* pFont = g_TextMaster.GetFont(fitted.m_Spec);
    const size_t uCursor = std::min<size_t>(m_u32Cursor, m_strText.size());
    size_t uFirst = 0;
    std::string strShown = fitted.m_strText;
    if (bEditing && pFont && m_fRoom > 0.0f) {
        // Too long even in the smallest letters: the part up to the caret
        // that fits, or from the caret on when it was moved back.
        const auto fits = [&](const std::string& text) { return static_cast<float>(pFont->GetTextWidth(text.c_str())) <= m_fRoom; };
        while (uFirst < uCursor && !fits(strShown)) strShown = m_strText.substr(++uFirst);
        while (!strShown.empty() && !fits(strShown)) strShown.pop_back();
    }
    ApplyStateBlockFont();
    DrawHUDTextNow(m_strPrefix, x, y, m_u32PrefixColor, m_Font.m_Spec);
    DrawHUDTextNow(strShown, textX, y + fitted.m_fDown, m_u32TextColor, fitted.m_Spec);
    ApplyStateBlockObject2D();
    if (m_bShowCursorImage && m_pImage && pFont) {
        const std::string beforeCursor = m_strText.substr(uFirst, uCursor - uFirst);
        // A letter's ink reaches the end of its cell: the caret stands a
        // pixel or two (by the size) after it, not against it.
        const float fGap = 1.0f + static_cast<float>(fitted.m_Spec.m_u32PointSize / 12);
        m_pImage->SetPosition(TruncToInt(textX + static_cast<float>(pFont->GetTextWidth(beforeCursor.c_str())) + fGap),
                              TruncToInt(y + fitted.m_fDown));
        // The caret stands the line's whole height, whatever the font: a
        // short mark at the top of the line reads as an apostrophe after
        // the last letter.
        if (m_pImage->m_u32Height)
            m_pImage->SetScale(m_fScaleX, static_cast<float>(pFont->m_u32LineHeight) /
                                              static_cast<float>(m_pImage->m_u32Height));
        m_pImage->Draw();
    }
}
