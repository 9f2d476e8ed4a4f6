/*
 * Starts and clears a match on a level and fills its numbered ship slots. Start unloads what was
 * there, points the global lookup tables at this level, builds the script, then puts the player in
 * slot 0 and the opponents in the free slots after it. AddAIShip chooses a slot and a pooled
 * pilot, and PlaceShip does the placing that network ships use too. The lookups reach the level
 * through one shared pointer, so they answer for a single level at a time, until RemoveLookups
 * clears it.
 */
#include <cmath>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/AssetStore.h"
#include "Core/Random.h"
#include "Core/StringUtils.h"
#include "Core/Timer.h"
#include "Definitions/Characters.h"
#include "Display/ChaseCamera.h"
#include "Display/DisplayMesh.h"
#include "Display/SpaceDust.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/LevelMatchFacts.h"
#include "Pilots/LocalPilot.h"
#include "Ships/LevelLookups.h"
#include "World/Level.h"

namespace {

// The level a match runs on, which the ships' lookups answer for.
CLevel* s_pMatchLevel = nullptr;

// The lambdas capture nothing and read s_pMatchLevel at each call, so none may be called once
// RemoveLookups has set it to null.
void InstallLookups(CLevel& level) {
    s_pMatchLevel = &level;
    g_LevelLookups.pfnGetShip = [](uint32_t u32Slot) -> CShip* {
        // Ships ask only for ships in play: a free slot has none.
        const bool bHeld = u32Slot < LEVEL_SHIP_SLOTS && !s_pMatchLevel->m_ShipSlots[u32Slot].m_bFree;
        return bHeld ? s_pMatchLevel->GetShip(u32Slot) : nullptr;
    };
    g_LevelLookups.pfnIsShip = [](const CCollidableObject* pObject) { return s_pMatchLevel->IsShip(pObject); };
    g_LevelLookups.pfnIsTeamGame = [] { return s_pMatchLevel->IsTeamGame(); };
    g_LevelLookups.pfnGetFreeProjectile = [](const CProjectile& tmpl) {
        return s_pMatchLevel->GetFreeProjectile(tmpl);
    };
    g_LevelLookups.pfnForEachLiveProjectile = [](const std::function<void(CProjectile&)>& visit) {
        for (CProjectile* pShot : s_pMatchLevel->m_LiveProjectiles) visit(*pShot);
    };
    // A LAN client's copy of a ship that jumps lands where the host's did,
    // by the host's next snapshot; a jump to a spawn point of its own would
    // first throw it somewhere else.
    g_LevelLookups.pfnNextSpawnPoint = IsNetworkClientMode(g_GameSettings.m_s32GameMode)
                                           ? nullptr
                                           : +[] { return s_pMatchLevel->NextSpawnPoint(); };
    g_LevelMatchFacts.pfnGetScore = [](uint32_t u32Slot) { return s_pMatchLevel->GetScore(u32Slot); };
    g_LevelMatchFacts.pfnGetTeamScore = [](uint32_t u32Team) {
        return u32Team < 2 ? s_pMatchLevel->m_s32TeamScore[u32Team] : 0;
    };
    g_LevelMatchFacts.pfnIsDecided = [] { return s_pMatchLevel->m_bDecided != 0; };
    g_LevelMatchFacts.pfnIsOutOfBounds = [](uint32_t u32Slot) {
        return u32Slot < LEVEL_SHIP_SLOTS && s_pMatchLevel->m_SlotInfo[u32Slot].m_bOutOfBounds != 0;
    };
    g_LevelMatchFacts.pfnGetStartMs = [] { return s_pMatchLevel->m_u32StartTime; };
    g_pfnFindChaseSubject = FindShipChaseSubject;
    g_NearFadeView.pView = &g_ChaseCamera.m_ViewMatrix;
    g_NearFadeView.pPlayerShip = level.GetShip(0);
}

bool IsTeamColourMode(int32_t s32Mode) { return s32Mode == 1 || s32Mode == 3; }

}  // namespace

// Does nothing for a level that does not own the lookups, so unloading one level leaves another's
// running match alone.
void CLevel::RemoveLookups() const {
    if (s_pMatchLevel != this) return;
    s_pMatchLevel = nullptr;
    g_LevelLookups = {};
    g_LevelMatchFacts = {};
    g_pfnFindChaseSubject = nullptr;
    g_NearFadeView = {};
    DetachSpaceDust();
}

void CLevel::Start() {
    // Unload also takes down this level's lookups, so it has to run before they are installed.
    Unload();
    // Ships placed from here on already find this level's slots.
    InstallLookups(*this);
    BuildFromScript();
    if (g_Game.m_pHUD && g_Game.m_pHUD->m_pMessageBox) g_Game.m_pHUD->m_pMessageBox->Clear();
    // The player comes first: the opponents below take the lowest free slot, which would otherwise
    // be slot 0.
    SpawnLocalPlayer(g_GameSettings.m_strPlayerShip, g_GameSettings.m_u8Team[0]);
    // A network client's opponents are the host's ships, which arrive as
    // players; ships of its own would exist on this copy alone.
    const bool bNetworkClient = IsNetworkClientMode(g_GameSettings.m_s32GameMode);
    // Slot 0 is the player's, so opponent i reads ship i and skill i but team i + 1; the bound
    // keeps i + 1 below the slot count.
    for (size_t i = 0; i + 1 < LEVEL_SHIP_SLOTS && !bNetworkClient; ++i) {
        std::string name = g_GameSettings.m_strOpponentShips[i];
        // A slot the setup never filled holds no ship, as "NONE" says.
        if (name.empty() || EqualsNoCase(name, "NONE")) continue;
        if (EqualsNoCase(name, "RANDOM")) {
            const uint32_t v = static_cast<uint32_t>(g_RandomTable.Next());
            // Entry 0 is never drawn: v = 13 gives 13 % 8 = 5 and so entry 6. The unsigned cast
            // keeps the remainder from going negative.
            name = CHARACTER_SHORT_NAMES[1 + v % 8];
        }
        AddAIShip(name, g_GameSettings.m_u8Team[i + 1], g_GameSettings.m_s32AISkill[i], LEVEL_ANY_SLOT);
    }
    CShip& player = m_ShipSlots[0].m_Ship;
    CEffect* pDust = nullptr;
    g_Assets.GetAsset("SpaceDust", pDust);
    if (pDust) g_SpaceDust.Start(player.m_fTopSpeed, &player.m_fCurSpeed, &player.m_FinalMatrix, *pDust);
    m_s32TeamScore[0] = m_s32TeamScore[1] = 0;
    m_u32StartTime = g_Timer.GetElapsedMs();
    m_bStarted = 1;
    m_bReady = 1;
}

void CLevel::Unload() {
    const std::string name = m_strName;
    for (ShipSlot& slot : m_ShipSlots) {
        slot.m_Ship.m_bTeamColor = 0;
        // Team colours were written into the mesh's shared working materials.
        if (CDisplayMesh* pMesh = slot.m_Ship.m_pMesh) pMesh->m_pD3DMaterials = pMesh->m_LoadedMaterials;
    }
    RemoveLookups();
    Release();
    m_strName = name;
    m_bCreated = 1;
}

// The assignment overwrites the whole ship, so slot index, team, pilot and colour must all be set
// after it. The ship object itself stays at the same address, which keeps pointers to it valid.
CShip& CLevel::FillSlot(uint32_t u32Slot, const std::string& shipName, uint8_t u8Team) {
    CShip* pTemplate = nullptr;
    g_Assets.GetAsset(shipName, pTemplate);
    CShip& ship = m_ShipSlots[u32Slot].m_Ship;
    ship.Release();
    ship = *pTemplate;
    ship.SetSlotIndex(static_cast<uint8_t>(u32Slot));
    ship.m_u8Team = u8Team;
    return ship;
}

// Team 0 is red and team 1 blue. In a team colour mode, any other team keeps whatever colour the
// ship already had.
void CLevel::SetTeamColour(CShip& ship, uint8_t u8Team) const {
    if (!IsTeamColourMode(g_GameSettings.m_s32GameMode)) {
        ship.m_bTeamColor = 0;
    } else if (u8Team == 0) {
        ship.m_bTeamColor = 1;
        ship.m_TeamColor = {1.0f, 0.0f, 0.0f, 1.0f};
    } else if (u8Team == 1) {
        ship.m_bTeamColor = 1;
        ship.m_TeamColor = {0.0f, 0.0f, 1.0f, 1.0f};
    }
}

void CLevel::SpawnLocalPlayer(const std::string& shipName, uint8_t u8Team) {
    CShip& ship = FillSlot(0, shipName, u8Team);
    // With the socket active the ship gets no pilot here and is not marked ready;
    // SetLocalNetworkPilot does both.
    if (!g_Game.m_NetSocket.m_bActive) {
        ship.m_pPilot = &g_LocalPilot;
        ship.m_bReady = 1;
    }
    m_ShipSlots[0].m_bFree = 0;
    m_SlotInfo[0].m_bOccupied = 1;
    m_SlotInfo[0].m_u8Team = u8Team;
    ship.Spawn();
    ship.SetPosition(&m_VecSpawnPoints[0]);
    ship.UpdateMatrix();
    g_SpaceDust.Attach(ship.m_fTopSpeed, &ship.m_fCurSpeed, &ship.m_FinalMatrix);
    // The player wears the colour of the team picked, like the team mates.
    SetTeamColour(ship, u8Team);
}

// Returns -1 when nothing fits. A request for one particular slot never falls back to another.
int32_t CLevel::PickFreeSlot(int32_t s32Slot) const {
    if (s32Slot == LEVEL_ANY_SLOT) {
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            if (m_ShipSlots[g].m_bFree) return static_cast<int32_t>(g);
        }
        return -1;
    }
    if (s32Slot < 0 || s32Slot >= static_cast<int32_t>(LEVEL_SHIP_SLOTS)) return -1;
    return m_ShipSlots[static_cast<size_t>(s32Slot)].m_bFree ? s32Slot : -1;
}

bool CLevel::AddAIShip(const std::string& shipName, uint8_t u8Team, int32_t s32Skill, int32_t s32Slot) {
    const int32_t s32Mode = g_GameSettings.m_s32GameMode;
    // Skill 20 at difficulty 0.5 becomes 10, and ScaleAIShip below compares this scaled value, not
    // the one passed in.
    if (s32Mode == 0) s32Skill = static_cast<int32_t>(std::lround(s32Skill * g_GameSettings.m_fDifficulty));
    if (s32Mode == 5 || s32Mode == 8) return AddNetworkAIShip(nullptr, shipName, u8Team, s32Skill, s32Slot);
    const int32_t s32Picked = PickFreeSlot(s32Slot);
    if (s32Picked < 0) return false;
    CAIPilot* pPilot = AcquireAIPilot();
    if (!pPilot) return false;
    const uint32_t u32Slot = static_cast<uint32_t>(s32Picked);
    CShip& ship = PlaceShip(u32Slot, shipName, u8Team, [&](CShip& s) { pPilot->AttachToShip(s, s32Skill); });
    // Strength is scaled last, because PlaceShip copies the asset over the ship.
    ScaleAIShip(ship, static_cast<uint8_t>(u32Slot), s32Skill);
    return true;
}

CShip& CLevel::PlaceShip(uint32_t u32Slot, const std::string& shipName, uint8_t u8Team,
                         const std::function<void(CShip&)>& attachPilot) {
    m_ShipSlots[u32Slot].m_bFree = 0;
    m_SlotInfo[u32Slot].m_u8Team = u8Team;
    m_SlotInfo[u32Slot].m_bOccupied = 1;
    CShip& ship = FillSlot(u32Slot, shipName, u8Team);
    attachPilot(ship);
    ship.m_bReady = 1;
    ship.Spawn();
    ship.SetPosition(&m_VecSpawnPoints[u32Slot]);
    ship.UpdateMatrix();
    // The campaign keeps the asset's name; elsewhere two copies of one ship
    // are told apart by their slot, both inside and on screen.
    if (g_GameSettings.m_s32GameMode != 0) ship.m_strName = shipName + " " + std::to_string(u32Slot);
    NumberRepeatedName(u32Slot, u32Slot);
    SetTeamColour(ship, u8Team);
    return ship;
}

// Only the later ship is changed: with the same display name in slots 1 and 3, the one placed
// second in slot 3 gains " 3". The longer name is not checked again.
void CLevel::NumberRepeatedName(uint32_t u32Slot, uint32_t u32Number) {
    if (g_GameSettings.m_s32GameMode == 0 || u32Slot >= LEVEL_SHIP_SLOTS) return;
    std::string& name = m_ShipSlots[u32Slot].m_Ship.m_strDisplayName;
    if (IsDisplayNameTaken(u32Slot, name)) name += " " + std::to_string(u32Number);
}

bool CLevel::IsDisplayNameTaken(uint32_t u32Slot, const std::string& displayName) const {
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        // A freed slot still holds its old ship and name, so free slots are left out.
        if (g != u32Slot && !m_ShipSlots[g].m_bFree && m_ShipSlots[g].m_Ship.m_strDisplayName == displayName) return true;
    }
    return false;
}

void CLevel::ScaleAIShip(CShip& ship, uint8_t u8Slot, int32_t s32Skill) {
    if (g_GameSettings.m_s32GameMode == 0) {
        float f = g_GameSettings.m_fStrengthCoefficient[u8Slot];
        // 0.5 and 0.75 are exact as floats, so equality works; difficulties in between get no
        // factor.
        if (g_GameSettings.m_fDifficulty == 0.5f) f *= 0.7f;
        if (g_GameSettings.m_fDifficulty == 0.75f) f *= 0.8f;
        if (f != 1.0f) ship.ScaleStrength(f);
    }
    // This applies in any mode and on top of the factor above: a campaign ship with coefficient 1,
    // difficulty 0.5 and skill 10 gets ScaleStrength(0.7) twice.
    if (s32Skill == 10) ship.ScaleStrength(0.7f);
    if (s32Skill == 30) ship.ScaleStrength(0.8f);
}

// Finds the slot by the ship's address; a ship that sits in no slot is ignored. The ship's data
// stays until FillSlot reuses the slot.
void CLevel::RemoveShip(CShip& ship) {
    for (ShipSlot& slot : m_ShipSlots) {
        if (&slot.m_Ship != &ship) continue;
        if (ship.m_pPilot) ship.m_pPilot->Release();
        slot.m_bFree = 1;
        return;
    }
}

CAIPilot* CLevel::AcquireAIPilot() { return TakePooledPilot(m_AIPilots); }

void CLevel::ReleaseAIPilot(const CPilot* pPilot) { FreePooledPilot(m_AIPilots, pPilot); }
