/*
 * Holds a text, its font, colour and room, and queues it fitted to that room whenever it is drawn.
 * FinishInit and Rescale keep the font size and room in step with the HUD scale, while the fitting
 * itself waits for Draw, so a changed string needs no other call.
 */
#include "HUD/HUDSimpleTextComponent.h"

#include "Core/DataBuffer.h"
#include "Definitions/HUDNames.h"
#include "Display/FitText.h"
#include "HUD/HUDScript.h"

CHUDSimpleTextComponent::CHUDSimpleTextComponent() { Reset(); }

bool CHUDSimpleTextComponent::Reset() {
    m_u32TextColor = 0xFFFFFFFF;
    m_Font = HUDFont{};
    m_strText.clear();
    m_fRoom = m_fScriptRoom = 0.0f;
    return CHUDComponent::Reset();
}

const char* CHUDSimpleTextComponent::GetBlockKeyword() const { return HUD_KEYWORD_SIMPLE_TEXT; }

bool CHUDSimpleTextComponent::ParseKeywords(CDataBuffer& buffer) {
    if (CHUDComponent::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(HUD_KEYWORD_FONT)) {
        ReadFontSpec(buffer, m_Font.m_Spec, m_Font.m_u32ScriptSize);
    } else if (buffer.IsKeyword(HUD_KEYWORD_STRING)) {
        m_strText = buffer.GetString();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TEXT_COLOR)) {
        m_u32TextColor = ReadColor(buffer);
    } else if (buffer.IsKeyword(HUD_KEYWORD_MAX_WIDTH)) {
        // The drawn room starts equal to the script's and is replaced by the scaled one in
        // Rescale.
        m_fRoom = m_fScriptRoom = buffer.GetFloat();
    } else {
        return false;
    }
    return true;
}

bool CHUDSimpleTextComponent::Verify() {
    // A font needs both a face name and a size other than zero, as Fit derives the drawn size from
    // the script's.
    return CHUDComponent::Verify() && !m_Font.m_Spec.m_strFaceName.empty() && m_Font.m_u32ScriptSize != 0;
}

void CHUDSimpleTextComponent::FinishInit() { m_Font.Fit(); }

void CHUDSimpleTextComponent::Rescale() {
    CHUDComponent::Rescale();
    m_Font.Fit();
    m_fRoom = ScaleXf(m_fScriptRoom);
}

void CHUDSimpleTextComponent::Draw() {
    if (!m_bVisible) return;
    const FittedText fitted = FitTextToRoom(m_Font.m_Spec, m_strText, m_fRoom);
    // m_fDown shifts the fitted text down from the component's own y.
    QueueHUDText(fitted.m_strText, static_cast<float>(m_s32ScreenX), static_cast<float>(m_s32ScreenY) + fitted.m_fDown,
                 m_u32TextColor, fitted.m_Spec);
}
