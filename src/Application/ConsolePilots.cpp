#include "Application/ConsolePilots.h"

#include "Application/Game.h"
#include "Pilots/AIPilot.h"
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

}  // namespace

void GivePlayerShipToComputer() {
    CShip* pShip = PlayerShip();
    if (!pShip || dynamic_cast<CAIPilot*>(pShip->m_pPilot)) return;
    CAIPilot* pComputer = g_Game.m_pLevel->AcquireAIPilot();
    if (!pComputer) return;
    CPilot* pKept = pShip->m_pPilot;
    pComputer->AttachToShip(*pShip, 20);
    s_Given = {pShip, pComputer, pKept};
}

void GivePlayerShipBack() {
    CShip* pShip = PlayerShip();
    if (!pShip || pShip != s_Given.pShip || pShip->m_pPilot != s_Given.pComputer) return;
    g_Game.m_pLevel->ReleaseAIPilot(s_Given.pComputer);
    pShip->m_pPilot = s_Given.pKept;
    s_Given = {};
}
