/*
 * Carries out the protocol's requests on g_Game's level and HUD and on the menus. Level access
 * goes through RunningLevel, which yields null until the level is ready, so getters fall back to a
 * neutral value and setters leave things as they are. Work on a ship goes through OccupiedShip,
 * which adds the slot checks. The chat methods share the HUD's chat line and its visible flag: a
 * caller opens it, feeds it keys through UpdateChat, and closes it itself when a result comes
 * back.
 */
#include "Networking/NetMatch.h"

#include "Application/FullKeyboard.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/HudMessageBox.h"
#include "Core/AssetStore.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "MenuSystem/MenuSystem.h"
#include "Pilots/Pilot.h"
#include "World/Level.h"

CGameNetMatch g_GameNetMatch;

namespace {

// The level while a match runs on it.
CLevel* RunningLevel() {
    CLevel* pLevel = g_Game.m_pLevel;
    return pLevel && pLevel->m_bReady ? pLevel : nullptr;
}

// Null for a slot past the end or a free one. A ship returned here also means RunningLevel is not
// null, and RemoveShip and RespawnShip rely on that when they dereference it unchecked.
CShip* OccupiedShip(uint8_t u8Slot) {
    CLevel* pLevel = RunningLevel();
    if (!pLevel || u8Slot >= LEVEL_SHIP_SLOTS || pLevel->m_ShipSlots[u8Slot].m_bFree) return nullptr;
    return &pLevel->m_ShipSlots[u8Slot].m_Ship;
}

}  // namespace

bool CGameNetMatch::HasLevel() { return RunningLevel() != nullptr; }

std::string CGameNetMatch::GetLevelName() {
    const CLevel* pLevel = RunningLevel();
    return pLevel ? pLevel->m_strName : std::string();
}

bool CGameNetMatch::StartLevel(const std::string& strName) {
    CLevel* pLevel = nullptr;
    // The lookup comes before the setting and the start, so an unknown name leaves the settings
    // and the current game untouched.
    g_Assets.GetAsset(strName, pLevel, false);
    if (!pLevel) return false;
    g_GameSettings.m_strLevel = strName;
    g_Game.StartLevel();
    return true;
}

uint32_t CGameNetMatch::GetLevelStartMs() {
    const CLevel* pLevel = RunningLevel();
    return pLevel ? pLevel->m_u32StartTime : 0;
}

void CGameNetMatch::SetLevelStartMs(uint32_t u32Ms) {
    if (CLevel* pLevel = RunningLevel()) pLevel->m_u32StartTime = u32Ms;
}

void CGameNetMatch::SetLevelState(int32_t s32State) {
    if (CLevel* pLevel = RunningLevel()) pLevel->m_s32State = s32State;
}

void CGameNetMatch::SetLevelStarted() {
    if (CLevel* pLevel = RunningLevel()) pLevel->m_bStarted = 1;
}

bool CGameNetMatch::AddNetworkShip(const std::string& strShortName, const std::string& strPlayerName, uint8_t u8Team,
                                   uint8_t& u8Slot) {
    CLevel* pLevel = RunningLevel();
    uint32_t u32Slot = 0;
    // LEVEL_ANY_SLOT leaves the choice of slot to the level, which reports it in u32Slot. The
    // caller's u8Slot is written on success alone.
    if (!pLevel || !pLevel->AddNetworkShip(&u32Slot, strShortName, strPlayerName, u8Team, LEVEL_ANY_SLOT)) return false;
    u8Slot = static_cast<uint8_t>(u32Slot);
    return true;
}

void CGameNetMatch::NumberRepeatedName(uint8_t u8Slot, uint8_t u8Number) {
    if (CLevel* pLevel = RunningLevel()) pLevel->NumberRepeatedName(u8Slot, u8Number);
}

void CGameNetMatch::RemoveShip(uint8_t u8Slot) {
    CShip* pShip = OccupiedShip(u8Slot);
    if (!pShip) return;
    CLevel& level = *RunningLevel();
    // The pilot goes back to the pool of its kind; the network-AI pilot
    // gives itself back when released, as the AI pilot does.
    if (const CPilot* pPilot = pShip->m_pPilot) {
        // The pilot is reached through the ship, so it is released before the ship leaves its
        // slot.
        if (pPilot->m_u8Kind == PILOT_KIND_AI) level.ReleaseAIPilot(pPilot);
        if (pPilot->m_u8Kind == PILOT_KIND_NETWORK) level.ReleaseNetworkPilot(pPilot);
    }
    level.RemoveShip(*pShip);
}

void CGameNetMatch::RespawnShip(uint8_t u8Slot, const plat::Vec3& position) {
    if (!OccupiedShip(u8Slot)) return;
    CLevel& level = *RunningLevel();
    level.RespawnShip(u8Slot, position);
    // Team scores are brought up to date before the HUD refills its list, so the list is not
    // filled ahead of them.
    level.UpdateTeamScores();
    if (g_Game.m_pHUD) g_Game.m_pHUD->FillScoreList();
}

uint8_t CGameNetMatch::GetWinner() {
    const CLevel* pLevel = RunningLevel();
    return pLevel ? pLevel->m_u8Winner : LEVEL_NO_WINNER;
}

void CGameNetMatch::SetWinner(uint8_t u8Winner) {
    if (CLevel* pLevel = RunningLevel()) pLevel->m_u8Winner = u8Winner;
}

uint8_t CGameNetMatch::GetSlotValue(uint8_t u8Slot) {
    const CLevel* pLevel = RunningLevel();
    // The range is checked but not m_bFree, so the record of a slot whose ship has gone can still
    // be read, and SetSlotValue can still write it.
    return pLevel && u8Slot < LEVEL_SHIP_SLOTS ? pLevel->m_SlotInfo[u8Slot].m_u8ResultValue : 0;
}

void CGameNetMatch::SetSlotValue(uint8_t u8Slot, uint8_t u8Value) {
    CLevel* pLevel = RunningLevel();
    if (pLevel && u8Slot < LEVEL_SHIP_SLOTS) pLevel->m_SlotInfo[u8Slot].m_u8ResultValue = u8Value;
}

void CGameNetMatch::InfoLine(const std::string& strLine) {
    CHUD* pHUD = g_Game.m_pHUD;
    if (pHUD && pHUD->m_pMessageBox) pHUD->m_pMessageBox->AddLine(strLine);
}

void CGameNetMatch::CharacterLine(int32_t s32Character, const std::string& strSpeaker, const std::string& strLine) {
    HudShowMessage(strSpeaker, strLine, s32Character);
}

// The HUD refresh takes no slot, so setting and clearing one come to the same call. It has to
// follow the change to the level: CGame::RemoveNetworkPlayer takes the ship out first and clears
// the slot after.
void CGameNetMatch::SetPilotSlot(uint8_t) { UpdatePilotSlots(); }

void CGameNetMatch::ClearPilotSlot(uint8_t) { UpdatePilotSlots(); }

void CGameNetMatch::UpdatePilotSlots() {
    if (g_Game.m_pHUD) g_Game.m_pHUD->UpdatePilotSlots();
}

void CGameNetMatch::ResetMeters() {
    CHUD* pHUD = g_Game.m_pHUD;
    const CShip* pShip = OccupiedShip(0);
    if (!pHUD || !pShip) return;
    // Slot 0 holds the own ship. Its maximums are handed over before the meters are reset.
    pHUD->SetMeterMaximums(pShip->m_fWeaponEnergyMax, pShip->m_fExtraEnergyMax, pShip->m_fSpecialMax,
                           pShip->m_fHullMax);
    pHUD->ResetMeters();
}

void CGameNetMatch::SetTeamScores(bool bTeam) {
    if (!g_Game.m_pHUD) return;
    g_Game.m_pHUD->SetTeamGame(bTeam);
    g_Game.m_pHUD->SetScoreColumns(bTeam ? 3 : 2);
}

void CGameNetMatch::RefillScoreList() {
    if (g_Game.m_pHUD) g_Game.m_pHUD->FillScoreList();
}

void CGameNetMatch::ShowMatchResult() {
    if (g_Game.m_pHUD) g_Game.m_pHUD->ShowMatchResult();
}

void CGameNetMatch::ToggleScoreList() {
    if (g_Game.m_pHUD) g_Game.m_pHUD->ToggleScoreList();
}

// CloseChat and UpdateChat dereference the HUD and the chat line on the strength of this test, so
// it must keep checking both pointers as well as the flag.
bool CGameNetMatch::IsChatOpen() {
    const CHUD* pHUD = g_Game.m_pHUD;
    return pHUD && pHUD->m_pChatLine && pHUD->m_pChatLine->m_bVisible;
}

void CGameNetMatch::OpenChat() {
    if (g_Game.m_pHUD) g_Game.m_pHUD->OpenChatInput();
}

void CGameNetMatch::CloseChat() {
    if (!IsChatOpen()) return;
    CHUDTextInputComponent& line = *g_Game.m_pHUD->m_pChatLine;
    // From here IsChatOpen is false, so a second CloseChat returns early and the keyboard gets one
    // release for one closing.
    line.m_bVisible = 0;
    line.Clear();
    // Open took the text-entry keyboard; it is let go the way the console
    // lets it go, or the game keys would stay dead after the first chat.
    if (line.m_pKeyboard) ++line.m_pKeyboard->m_s32PendingReleases;
}

int32_t CGameNetMatch::UpdateChat(std::string& strText) {
    if (!IsChatOpen()) return CHUDTextInputComponent::KEY_NONE;
    CHUDTextInputComponent& line = *g_Game.m_pHUD->m_pChatLine;
    const int32_t s32Result = line.HandleKey();
    // The text is copied out on every call with the line open, half-typed or not, so the result
    // code decides whether it counts. The copy also outlives CloseChat, which clears the line.
    strText = line.m_strText;
    return s32Result;
}

void CGameNetMatch::ShowSpecialMenu(int32_t s32Menu, bool bFlag) { g_MenuSystem.ShowSpecialMenu(s32Menu, bFlag); }

bool CGameNetMatch::IsMenuFading() { return g_MenuSystem.IsFading(); }

void CGameNetMatch::EndNetworkGame() { g_Game.EndNetworkGame(); }
