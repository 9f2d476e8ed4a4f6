/*
 * Fills the table of function pointers through which the menus act on the game. The entries are
 * lambdas without captures that look up g_Game at each call, so a level or HUD created or replaced
 * later is picked up. Those that read or write level data go through ReadyLevel and have a
 * fallback for null.
 */
#include "MenuSystem/MenuSeams.h"

#include "Application/Game.h"
#include "HUD/HUD.h"
#include "Ships/Ship.h"
#include "World/Level.h"

namespace {

// The running level the menus may read, or null while none is ready.
CLevel* ReadyLevel() { return g_Game.m_pLevel && g_Game.m_pLevel->m_bReady ? g_Game.m_pLevel : nullptr; }

}  // namespace

MenuSeams DefaultMenuSeams() {
    MenuSeams seams;
    seams.StartLevel = [] { g_Game.StartLevel(); };
    // On false both outputs keep whatever the caller had put in them.
    seams.GetLevelState = [](uint32_t& u32State, uint32_t& u32SavedState) {
        CLevel* pLevel = ReadyLevel();
        if (!pLevel) return false;
        u32State = static_cast<uint32_t>(pLevel->m_s32State);
        u32SavedState = static_cast<uint32_t>(pLevel->m_s32SavedState);
        return true;
    };
    seams.SetLevelState = [](uint32_t u32State, uint32_t u32SavedState) {
        CLevel* pLevel = ReadyLevel();
        if (!pLevel) return;
        pLevel->m_s32State = static_cast<int32_t>(u32State);
        pLevel->m_s32SavedState = static_cast<int32_t>(u32SavedState);
    };
    // Needs a HUD but no ready level; without a HUD the request is dropped.
    seams.SetFocusInfoVisible = [](bool bVisible) {
        if (g_Game.m_pHUD) g_Game.m_pHUD->SetFocusInfoVisible(bVisible);
    };
    seams.PlayerCharacter = [] {
        CLevel* pLevel = ReadyLevel();
        return pLevel ? pLevel->GetShip(0)->m_s32CharacterId : -1;
    };
    seams.RunningLevelName = [] {
        CLevel* pLevel = ReadyLevel();
        return pLevel ? pLevel->m_strName : std::string();
    };
    seams.LayoutHUDForScreen = [] {
        if (g_Game.m_pHUD) g_Game.m_pHUD->LayoutForScreen();
    };
    return seams;
}

MenuSeams g_MenuSeams = DefaultMenuSeams();
