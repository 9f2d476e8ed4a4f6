#include "MenuSystem/MenuInputConfigText.h"

#include "Application/FatalError.h"
#include "Core/AssetStore.h"
#include "Core/Config.h"
#include "Definitions/InputTables.h"
#include "Input/Input.h"

namespace {

template <class F>
void ForEachKeyText(F&& f) {
    const CAssetGroup* pGroup = g_Assets.FindTypeGroup(CMenuInputConfigText::TYPE_NAME);
    if (!pGroup) return;
    for (CAsset* pAsset : *pGroup) f(*static_cast<CMenuInputConfigText*>(pAsset));
}

template <size_t N>
const char* FindName(const std::array<NameValueEntry<uint8_t>, N>& table, uint8_t u8Code) {
    for (const NameValueEntry<uint8_t>& row : table)
        if (row.value == u8Code) return row.name;
    return nullptr;
}

}  // namespace

CMenuInputConfigText::CMenuInputConfigText() { CMenuInputConfigText::Reset(); }

bool CMenuInputConfigText::Reset() {
    CMenuText::Reset();
    m_bCapturing = 0;
    m_s32ActionIndex = 0;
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
    const uint8_t u8Device = static_cast<uint8_t>(binding >> 8);
    const uint8_t u8Code = static_cast<uint8_t>(binding);
    const char* pszName = nullptr;
    if (u8Device & KEY_DEVICE_KEYBOARD) {
        pszName = FindName(KEY_NAMES, u8Code);
    } else if (u8Device & KEY_DEVICE_MOUSE) {
        pszName = FindName(MOUSE_INPUT_NAMES, u8Code);
    } else {
        FatalError("CMenuInputConfigText::Update - Unknown Device Specifed");
    }
    if (pszName) m_strText = pszName;
}

void CMenuInputConfigText::Update() {
    if (m_bCapturing) {
        const uint16_t u16Pressed = g_Input.GetFirstPressed(false);
        if (u16Pressed != 0) {
            m_bCapturing = 0;
            m_u32Data = (m_u32Data & 0xFFFFu) | (static_cast<uint32_t>(u16Pressed) << 16);
            UpdateKeyText();
            if (!m_strText.empty()) m_s32Width = ScaledWidth();
        }
    } else if (m_bActivated && IsNewPress(g_Input.m_Mouse.m_u8History[0]) &&
               PointerOver(static_cast<float>(ScaledWidth()), static_cast<float>(ScaledLineHeight()))) {
        // Only a click on the key itself: its row lights up with the rest
        // of its button, and a click elsewhere must not take the next key.
        m_bCapturing = 1;
        m_strText.clear();
        g_Input.m_bWaitForNewPress = 1;
    }
    CMenuText::Update();
}

void ResetKeyTextsToDefaults() {
    ForEachKeyText([](CMenuInputConfigText& text) {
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
