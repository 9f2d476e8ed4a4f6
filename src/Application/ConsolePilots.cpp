#include "Application/ConsolePilots.h"

#include "Application/Game.h"
#include "Pilots/AIPilot.h"
#include "Pilots/NetworkPilot.h"
#include "Ships/Ship.h"
#include "World/Level.h"

namespace {

// What "AIINPUT" changed, so that "PLAYERINPUT" undoes exactly that: on
// another ship or a pilot the level has since handed out again, it would
// put a stale pilot in place.
struct GivenShip {
    CShip* pShip = nullptr;
    CAIPilot* pComputer = nullptr;
    CPilot* pKept = nullptr;
};
GivenShip s_Given;

CShip* PlayerShip() { return g_Game.m_pLevel ? g_Game.m_pLevel->GetShip(0) : nullptr; }

// The computer pilot flying the ship, itself or through the own network
// pilot; none while the player flies it.
CAIPilot* ComputerFlying(CShip& ship) {
    if (CNetworkPilot* pNetwork = AsNetworkPilot(ship.m_pPilot)) return pNetwork->m_pComputer;
    return dynamic_cast<CAIPilot*>(ship.m_pPilot);
}

}  // namespace

void GivePlayerShipToComputer() {
    CShip* pShip = PlayerShip();
    if (!pShip || ComputerFlying(*pShip)) return;
    CAIPilot* pComputer = g_Game.m_pLevel->AcquireAIPilot();
    if (!pComputer) return;
    CPilot* pKept = pShip->m_pPilot;
    pComputer->AttachToShip(*pShip, 20);
    // In a LAN match the own network pilot stays the ship's pilot: it is
    // what tells the peers how the ship is flown, and their copies of it
    // fly only by what they are told.
    if (CNetworkPilot* pNetwork = AsNetworkPilot(pKept)) {
        pShip->m_pPilot = pNetwork;
        pNetwork->HandControlsTo(pComputer);
    }
    s_Given = {pShip, pComputer, pKept};
}

void GivePlayerShipBack() {
    CShip* pShip = PlayerShip();
    if (!pShip || pShip != s_Given.pShip || ComputerFlying(*pShip) != s_Given.pComputer) return;
    g_Game.m_pLevel->ReleaseAIPilot(s_Given.pComputer);
    if (CNetworkPilot* pNetwork = AsNetworkPilot(pShip->m_pPilot)) pNetwork->HandControlsTo(nullptr);
    pShip->m_pPilot = s_Given.pKept;
    s_Given = {};
}
