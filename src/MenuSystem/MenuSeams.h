#pragma once
#include <cstdint>
#include <string>

class CListLink;

// Where the menus reach subsystems that are not built yet. Each entry
// stands in for the call named beside it and does nothing (or answers as a
// first run) until that subsystem lands and the entry is pointed at it.
// Tests replace entries to watch what the menus ask for.
struct MenuSeams {
    // CGame::StartLevel: load and start the level of the setup record.
    void (*StartLevel)();
    // The running level (CGame::m_pLevel): false when there is none or it is
    // not ready; otherwise its state and saved state.
    bool (*GetLevelState)(uint32_t& u32State, uint32_t& u32SavedState);
    void (*SetLevelState)(uint32_t u32State, uint32_t u32SavedState);
    // CHUD::SetFocusInfoVisible on the game's HUD.
    void (*SetFocusInfoVisible)(bool bVisible);
    // The list links' lookup by class ("class CListLink", "class
    // CAutoTextList", "class CConfigurationLink") and CListLink::Next/Prev.
    CListLink* (*FindListLink)(const char* pszTypeName, const std::string& strName);
    void (*StepListLink)(CListLink& link, bool bForward);
    // SET_DEFUALT_INPUT over every key text (CMenuInputConfigText).
    void (*ResetKeyTextsToDefaults)();
    // SET_KEY: every key text of this action takes the binding and rebuilds
    // its text.
    void (*ShowKeyOnKeyTexts)(uint32_t u32Action, uint32_t u32Data);
    // SET_PLAYER_NAME: every other text box (CMenuTextInput) reloads.
    void (*RefreshTextBoxes)();
};

// The do-nothing entries.
MenuSeams DefaultMenuSeams();

extern MenuSeams g_MenuSeams;
