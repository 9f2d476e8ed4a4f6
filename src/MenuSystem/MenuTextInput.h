#pragma once
#include <string>

#include "HUD/HUDTextInputComponent.h"
#include "MenuSystem/MenuObject.h"

// An editable text box: the HUD's text-input line, edited while the box is
// activated (a text-input link turns it on and off). It stands at its own
// place on the menu screen and its font size is in menu points, as a menu
// text's is, so its text keeps to the baseline of a label of the same size
// at every screen size.
class CMenuTextInput : public CMenuObject {
public:
    ASSET_TYPE_NAME(CMenuTextInput)

    CMenuTextInput();
    bool Release() override;
    void Render() override;
    bool OnEnter() override;
    void Update() override;
    void PostUpdate() override;
    void RefreshFromSettings() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    CHUDTextInputComponent m_Component;
    // Whether the box took keys last frame: the key that opened its page or
    // turned it on is still down when it starts, and is no letter typed.
    // A page left while its box typed leaves this set, so entering the
    // page clears it.
    uint8_t m_bTyping = 0;
    // The room of the typed text, in virtual units ("width"; 0: no limit).
    float m_fWidth = 0.0f;
    // The text whose action Enter carries out once a line is typed, as a
    // click on that text would ("enter_clicks"); none when empty.
    std::string m_strEnterClicks;
};

// After the player name changed: every text box but the one that changed
// it shows the settings again.
void RefreshTextBoxes(const CMenuObject* pExcept);
