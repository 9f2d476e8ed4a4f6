#pragma once
#include <cstdint>

#include "MenuSystem/MenuText.h"

// The name of a game action's binding; clicked, it captures the next key
// or mouse input as the new binding. The data value holds the default
// binding in its low half and the current one in its high half.
class CMenuInputConfigText : public CMenuText {
public:
    ASSET_TYPE_NAME(CMenuInputConfigText)

    CMenuInputConfigText();
    bool Reset() override;
    void Update() override;
    bool Init(CDataBuffer& buffer) override;
    int32_t GetKeyActionIndex() const override { return m_s32ActionIndex; }

    // The text from the current binding; nothing while capturing.
    void UpdateKeyText();
    // A copy of a base starts where its base started, and shows.
    void OnBaseCopied() {
        CMenuText::OnBaseCopied();
        m_bVisible = 1;
    }

    uint8_t m_bCapturing;
    int32_t m_s32ActionIndex;
};

// Every key text, as the set-up actions reach them.
void ResetKeyTextsToDefaults();
void ShowKeyOnKeyTexts(uint32_t u32Action, uint32_t u32Data);
