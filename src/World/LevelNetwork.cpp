/*
 * Puts networked players into the level's slots: AddNetworkShip places a player's ship through
 * PlaceShip, and SetLocalNetworkPilot hands the ship already in slot 0 a pooled pilot marked as
 * local.
 */
#include <string>

#include "Application/GameSetup.h"
#include "Pilots/NetworkPilot.h"
#include "World/Level.h"

bool CLevel::AddNetworkShip(uint32_t* pu32Slot, const std::string& shipName, const std::string& playerName,
                            uint8_t u8Team, int32_t s32Slot) {
    // The slot is checked before a pilot is taken, so a full level leaves the pool untouched.
    const int32_t s32Picked = PickFreeSlot(s32Slot);
    if (s32Picked < 0) return false;
    CNetworkPilot* pPilot = AcquireNetworkPilot();
    if (!pPilot) return false;
    const uint32_t u32Slot = static_cast<uint32_t>(s32Picked);
    CShip& ship = PlaceShip(u32Slot, shipName, u8Team, [&](CShip& placed) {
        pPilot->AttachToShip(&placed);
        placed.m_pPilot = pPilot;
    });
    // PlaceShip has copied the asset's display name, so the player's name goes in after it and the
    // check for repeats runs again.
    ship.m_strDisplayName = playerName;
    // The host names every player; a client shows the names the host sent.
    const int32_t s32Mode = g_GameSettings.m_s32GameMode;
    if (s32Mode == 5 || s32Mode == 8) NumberRepeatedName(u32Slot, u32Slot);
    if (pu32Slot) *pu32Slot = u32Slot;
    return true;
}

bool CLevel::SetLocalNetworkPilot() {
    CNetworkPilot* pPilot = AcquireNetworkPilot();
    if (!pPilot) return false;
    CShip& ship = m_ShipSlots[0].m_Ship;
    pPilot->Release();
    pPilot->AttachToShip(&ship);
    pPilot->m_bLocal = 1;
    ship.m_pPilot = pPilot;
    ship.m_bReady = 1;
    return true;
}

CNetworkPilot* CLevel::AcquireNetworkPilot() { return TakePooledPilot(m_NetworkPilots); }

void CLevel::ReleaseNetworkPilot(const CPilot* pPilot) { FreePooledPilot(m_NetworkPilots, pPilot); }
