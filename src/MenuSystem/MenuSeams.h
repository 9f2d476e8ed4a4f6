#pragma once
#include <cstdint>
#include <string>

// Where the menus reach the running game: its level and its HUD. Tests replace entries to watch what the menus ask for.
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
    // CHUD::LayoutForScreen on the game's HUD, which places the HUD pieces
    // the text boxes are made of.
    void (*LayoutHUDForScreen)();
};

// The entries that call the game.
MenuSeams DefaultMenuSeams();

extern MenuSeams g_MenuSeams;
