#pragma once
#include <cstdint>
#include <string>

// Where the menus reach the running game. The campaign's entry stands in
// for the call named beside it and does nothing until the campaign lands.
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
    // The running level's ship slot 0 (the player's): its character, -1
    // without a ready level; and the level's name, empty without one.
    int32_t (*PlayerCharacter)();
    std::string (*RunningLevelName)();
    // The current campaign's title, stage, quote and quote origin for the
    // special texts 3 to 6.
    std::string (*CampaignText)(int32_t s32SpecialText);
    // CHUD::LayoutForScreen on the game's HUD, which places the HUD pieces
    // the text boxes are made of.
    void (*LayoutHUDForScreen)();
};

// The do-nothing entries.
MenuSeams DefaultMenuSeams();

extern MenuSeams g_MenuSeams;
