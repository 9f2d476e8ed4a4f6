#pragma once
#include <cstdint>

#include "Core/Config.h"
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

private:
    // The press a capture takes: any key or button but Alt at once; Alt
    // only when it is let go with no chord of the window's taken while it
    // was down, since the key of an Alt chord is the window's alone.
    uint16_t CapturedPress();
    // The Alt that went down during the capture, and the window's chord
    // count then.
    KeyBinding m_AltDown = 0;
    uint32_t m_u32ChordsAtAlt = 0;
};

// Every key text, as the set-up actions reach them.
void ResetKeyTextsToDefaults();
void ShowKeyOnKeyTexts(uint32_t u32Action, uint32_t u32Data);
