/*
 * Shows the key bound to a game action and lets a click on it start the capture of a new one. The
 * click empties the text, and each later Update asks CapturedPress for input until it returns a
 * nonzero binding, which goes into the high half of m_u32Data and back into text. The free
 * functions reach the texts of this type through the asset store.
 */
#include "MenuSystem/MenuInputConfigText.h"

#include "Application/FatalError.h"
#include "Core/AssetStore.h"
#include "Core/Config.h"
#include "Input/Input.h"
#include "Input/KeyNames.h"

namespace {

template <class F>
void ForEachKeyText(F&& f) {
    const CAssetGroup* pGroup = g_Assets.FindTypeGroup(CMenuInputConfigText::TYPE_NAME);
    if (!pGroup) return;
    for (CAsset* pAsset : *pGroup) f(*static_cast<CMenuInputConfigText*>(pAsset));
}

}  // namespace

CMenuInputConfigText::CMenuInputConfigText() { CMenuInputConfigText::Reset(); }

bool CMenuInputConfigText::Reset() {
    CMenuText::Reset();
    m_bCapturing = 0;
    m_s32ActionIndex = 0;
    m_AltDown = 0;
    return true;
}

bool CMenuInputConfigText::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    FinishBlock();
    m_s32Width = ScaledWidth();
    MarkLoaded();
    return true;
}

void CMenuInputConfigText::UpdateKeyText() {
    if (m_bCapturing) return;
    const KeyBinding binding = DataHigh();
    // The device bits sit in the high byte of a binding and the key code in the low byte.
    if (!(binding >> 8 & (KEY_DEVICE_KEYBOARD | KEY_DEVICE_MOUSE)))
        FatalError("CMenuInputConfigText::Update - Unknown Device Specifed");
    if (const char* pszName = BindingName(binding)) m_strText = pszName;
}

uint16_t CMenuInputConfigText::CapturedPress() {
    if (const uint16_t u16Pressed = g_Input.GetFirstPressedBesidesAlt()) return u16Pressed;
    const CKeyboard& keyboard = g_Input.m_Keyboard;
    for (const uint8_t u8Alt : {KEY_LEFT_ALT, KEY_RIGHT_ALT}) {
        if (!IsNewPress(keyboard.m_u8KeyHistory[u8Alt])) continue;
        m_AltDown = static_cast<KeyBinding>(KEY_DEVICE_KEYBOARD << 8 | u8Alt);
        m_u32ChordsAtAlt = keyboard.m_u32ChordsTaken;
    }
    // An Alt is judged only on release, by which time the chord count shows whether it was part of
    // a chord; if it was, 0 is returned and the capture goes on.
    if (!m_AltDown || keyboard.m_u8KeyHistory[m_AltDown & 0xFF] & KEY_HISTORY_DOWN) return 0;
    const KeyBinding alt = m_AltDown;
    m_AltDown = 0;
    return keyboard.m_u32ChordsTaken == m_u32ChordsAtAlt ? alt : 0;
}

void CMenuInputConfigText::Update() {
    if (m_bCapturing) {
        const uint16_t u16Pressed = CapturedPress();
        if (u16Pressed != 0) {
            // Cleared first, because UpdateKeyText does nothing while a capture runs.
            m_bCapturing = 0;
            // Only the current half changes: 0x01C80111 with a press of 0x011E becomes 0x011E0111.
            m_u32Data = (m_u32Data & 0xFFFFu) | (static_cast<uint32_t>(u16Pressed) << 16);
            UpdateKeyText();
            if (!m_strText.empty()) m_s32Width = ScaledWidth();
        }
    } else if (m_bActivated && IsNewPress(g_Input.m_Mouse.m_u8History[0]) &&
               PointerOver(static_cast<float>(ScaledWidth()), static_cast<float>(ScaledLineHeight()))) {
        // Only a click on the key itself: its row lights up with the rest
        // of its button, and a click elsewhere must not take the next key.
        m_bCapturing = 1;
        m_AltDown = 0;
        m_strText.clear();
        g_Input.m_bWaitForNewPress = 1;
    }
    CMenuText::Update();
}

void ResetKeyTextsToDefaults() {
    ForEachKeyText([](CMenuInputConfigText& text) {
        // The shift pushes the old current binding out and puts the default in its place:
        // 0x011E0111 becomes 0x01110111.
        text.m_u32Data = (text.m_u32Data & 0xFFFFu) | (text.m_u32Data << 16);
        text.UpdateKeyText();
    });
}

void ShowKeyOnKeyTexts(uint32_t u32Action, uint32_t u32Data) {
    ForEachKeyText([&](CMenuInputConfigText& text) {
        if (text.m_s32ActionIndex != static_cast<int32_t>(u32Action)) return;
        text.m_u32Data = u32Data;
        text.UpdateKeyText();
    });
}
