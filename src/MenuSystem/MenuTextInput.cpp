/*
 * Puts the HUD's text-input line into a menu as an editable box. The component holds the text, the
 * cursor and the font, and the box decides when keys reach it and where it stands. Update copies
 * the typed text into m_strData before running the box's action, and PostUpdate converts the menu
 * position and font size to pixels for drawing. Boxes bound to a setting reload their text from
 * the configuration.
 */
#include "MenuSystem/MenuTextInput.h"

#include "Application/FatalError.h"
#include "Application/FullKeyboard.h"
#include "Core/AssetStore.h"
#include "Core/Config.h"
#include "Definitions/MenuTables.h"
#include "MenuSystem/MenuSeams.h"
#include "MenuSystem/MenuText.h"

CMenuTextInput::CMenuTextInput() = default;

bool CMenuTextInput::Release() {
    m_Component.Release();
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

bool CMenuTextInput::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    MarkLoaded();
    return true;
}

bool CMenuTextInput::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Src")) {
        CHUDTextInputComponent* pSource = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pSource);
        // The box works on its own copy, so typing and the overrides that follow leave the stored
        // component unchanged. Those keywords go straight to the component until it refuses one.
        m_Component = *pSource;
        while (m_Component.ParseKeywords(buffer)) {
        }
    } else if (buffer.IsKeyword("define")) {
        // A box without its line's font or keyboard cannot be typed into.
        if (!m_Component.Init(buffer)) FatalError("Menu text box %s: its text-input block did not load", m_strName.c_str());
        // The store gets a separate copy, which a later "Src" can name.
        g_Assets.Add(new CHUDTextInputComponent(m_Component));
    } else if (buffer.IsKeyword("enter_clicks")) {
        m_strEnterClicks = buffer.GetString();
        return true;
    } else if (buffer.IsKeyword("width")) {
        m_fWidth = buffer.GetFloat();
        return true;
    } else {
        return CMenuObject::ParseKeywords(buffer);
    }
    // Reached only after "Src" or "define", the two keywords that replace the component; the
    // others return earlier.
    m_Component.Open();
    return true;
}

bool CMenuTextInput::OnEnter() {
    m_bTyping = 0;
    return CMenuObject::OnEnter();
}

void CMenuTextInput::Update() {
    CMenuObject::Update();
    m_Component.Update();
    m_Component.Rescale();
    m_strData = m_Component.m_strText;
    const bool bWasTyping = m_bTyping;
    // The box has to have an action, be activated and be interactive, all at once, before it takes
    // keys.
    m_bTyping = m_s32Action != BUTTON_ACTION_NONE && m_bActivated && m_bInteractive;
    if (!m_bTyping) return;
    if (!bWasTyping && m_Component.m_pKeyboard) m_Component.m_pKeyboard->SkipHeldKeys();
    const int32_t s32Key = m_Component.HandleKey();
    // Copied again because HandleKey may have edited the text, and the action must see this
    // frame's letters.
    m_strData = m_Component.m_strText;
    DoAction(false);
    // After the box's own action, so the text it stores is the one used.
    if (s32Key == CHUDTextInputComponent::KEY_SUBMITTED && !m_strEnterClicks.empty()) {
        CMenuText* pText = nullptr;
        g_Assets.GetAsset(m_strEnterClicks, pText);
        pText->DoAction(false);
    }
}

void CMenuTextInput::Render() {
    m_Component.m_bShowCursorImage = m_bActivated;
    m_Component.Draw();
}

void CMenuTextInput::PostUpdate() {
    g_MenuSeams.LayoutHUDForScreen();
    m_Component.Rescale();
    m_Component.m_s32ScreenX = static_cast<int32_t>(MenuPixelAcross(m_fX));
    m_Component.m_s32ScreenY = static_cast<int32_t>(MenuPixelDown(m_fY));
    // Scaled from the script's size, not from the last result, so repeated calls do not compound:
    // 10 points at 1280x960 is 20 every time.
    m_Component.m_Font.m_Spec = ScaledMenuFont(m_Component.m_Font.m_Spec, m_Component.m_Font.m_u32ScriptSize);
    m_Component.m_fRoom = MenuPixelAcross(m_fWidth);
}

// The cursor goes to the end, where typing goes on.
void CMenuTextInput::RefreshFromSettings() {
    CMenuObject::RefreshFromSettings();
    if (m_s32Action == BUTTON_ACTION_SET_SERVER_IP) m_Component.m_strText = g_Config.m_strServerAddress;
    if (m_s32Action == BUTTON_ACTION_SET_PLAYER_NAME) m_Component.m_strText = g_Config.m_strPlayerName;
    m_Component.m_u32Cursor = static_cast<uint32_t>(m_Component.m_strText.size());
}

void RefreshTextBoxes(const CMenuObject* pExcept) {
    // The group is missing when no box has been stored, and then there is nothing to refresh. A
    // null pExcept leaves no box out.
    const CAssetGroup* pGroup = g_Assets.FindTypeGroup(CMenuTextInput::TYPE_NAME);
    if (!pGroup) return;
    for (CAsset* pAsset : *pGroup)
        if (pAsset != pExcept) static_cast<CMenuTextInput*>(pAsset)->RefreshFromSettings();
}
