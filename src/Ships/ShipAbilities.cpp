/*
 * Starts, stops and updates a ship's two optional abilities, the extra and the special, and
 * refuses to start either while the other reports the prevents-techniques flag.
 */
#include "Application/Emcee.h"
#include "Ships/Extra.h"
#include "Ships/Ship.h"

bool CShip::ExtraHasFlag(uint16_t u16Flag) const { return m_pExtra && m_pExtra->HasFlag(u16Flag); }

bool CShip::SpecialHasFlag(uint16_t u16Flag) const { return m_pSpecial && m_pSpecial->HasFlag(u16Flag); }

bool CShip::IsExtraRunning() const { return m_pExtra && m_pExtra->IsRunning(); }

bool CShip::IsSpecialRunning() const { return m_pSpecial && m_pSpecial->IsRunning(); }

void CShip::UseExtra() {
    if (!m_pExtra) return;
    if (m_pExtra->IsRunning()) {
        // A second use ends a continuous extra; one that is not continuous runs on untouched.
        if (m_pExtra->m_bContinuous) m_pExtra->Deactivate(false);
        return;
    }
    if (SpecialHasFlag(EXTRA_FLAG_PREVENTS_TECHNIQUES)) return;
    m_pExtra->Activate();
}

void CShip::UseSpecial() {
    if (!m_pSpecial || m_pSpecial->IsRunning()) return;
    if (ExtraHasFlag(EXTRA_FLAG_PREVENTS_TECHNIQUES)) return;
    StartSpecial();
}

void CShip::StartSpecial() {
    // Callers must have checked m_pSpecial; the announcer speaks just when Activate succeeds.
    if (m_pSpecial->Activate()) g_Emcee.SaySpecialLine(m_u8SlotIndex);
}

void CShip::UpdateAbilities() {
    if (m_pExtra) m_pExtra->Update();
    if (m_pSpecial) m_pSpecial->Update();
}

void CShip::StopAbilitiesSilently() {
    if (m_pExtra) m_pExtra->Deactivate(true);
    if (m_pSpecial) m_pSpecial->Deactivate(true);
}
