#include "World/Level.h"

bool CLevel::AddNetworkAIShip(uint8_t* pu8Slot, const std::string& shipName, uint8_t u8Team, int32_t s32Skill,
                              int32_t s32Slot) {
    const int32_t s32Picked = PickFreeSlot(s32Slot);
    if (s32Picked < 0) return false;
    CNetworkAIPilot* pPilot = AcquireNetworkAIPilot();
    if (!pPilot) return false;
    const uint32_t u32Slot = static_cast<uint32_t>(s32Picked);
    // The clients build their copies from the ship asset as it is; a copy
    // weakened here by skill would take hits the clients' copies survive.
    PlaceShip(u32Slot, shipName, u8Team, [&](CShip& ship) { pPilot->AttachToShip(ship, s32Skill); });
    if (pu8Slot) *pu8Slot = static_cast<uint8_t>(u32Slot);
    return true;
}

CNetworkAIPilot* CLevel::AcquireNetworkAIPilot() { return TakePooledPilot(m_NetworkAIPilots); }

void CLevel::ReleaseNetworkAIPilot(const CPilot* pPilot) { FreePooledPilot(m_NetworkAIPilots, pPilot); }
