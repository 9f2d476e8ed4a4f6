#include <string>

#include "Pilots/NetworkPilot.h"
#include "World/Level.h"

bool CLevel::AddNetworkShip(uint32_t* pu32Slot, const std::string& shipName, const std::string& playerName,
                            uint8_t u8Team, int32_t s32Slot) {
    const int32_t s32Picked = PickFreeSlot(s32Slot);
    if (s32Picked < 0) return false;
    CNetworkPilot* pPilot = AcquireNetworkPilot();
    if (!pPilot) return false;
    const uint32_t u32Slot = static_cast<uint32_t>(s32Picked);
    CShip& ship = OccupySlot(u32Slot, shipName, u8Team);
    pPilot->AttachToShip(&ship);
    ship.m_pPilot = pPilot;
    SpawnInSlot(ship, u32Slot);
    ship.m_strDisplayName = playerName;
    SetTeamColour(ship, u8Team);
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

CNetworkPilot* CLevel::AcquireNetworkPilot() {
    for (PoolSlot<CNetworkPilot>& slot : m_NetworkPilots) {
        if (!slot.m_bFree) continue;
        slot.m_bFree = 0;
        return &slot.m_Pilot;
    }
    return nullptr;
}

void CLevel::ReleaseNetworkPilot(const CPilot* pPilot) {
    for (PoolSlot<CNetworkPilot>& slot : m_NetworkPilots) {
        if (&slot.m_Pilot == pPilot) slot.m_bFree = 1;
    }
}
