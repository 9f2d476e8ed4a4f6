/*
 * Gives a ship its controls and steering from one of two sources: the buffers held here, or, while
 * m_bLocal is set, live values from the attached computer pilot or else this machine's input.
 * AttachToShip has to come first, since it resets everything and binds the ship; Update then moves
 * the camera and lets the computer think.
 */
#include "Pilots/NetworkPilot.h"

#include <cstring>

#include "Application/FatalError.h"
#include "Application/Game.h"
#include "Display/Cursor.h"
#include "Input/Input.h"
#include "Pilots/AIPilot.h"
#include "Ships/Ship.h"

CNetworkPilot::CNetworkPilot() : CPilot(PILOT_KIND_NETWORK) { Reset(); }

bool CNetworkPilot::Reset() {
    CStdInterface::Reset();
    m_bLocal = 0;
    std::memset(m_u8Controls, 0, sizeof(m_u8Controls));
    std::memset(m_u8Changed, 0, sizeof(m_u8Changed));
    std::memset(m_u8ExtraSendAllowed, 0, sizeof(m_u8ExtraSendAllowed));
    // Steering runs from 0 to 1, so straight ahead is 0.5; zeroing these like the bytes above
    // would mean a full turn.
    m_fSentSteerX = m_fSentSteerY = m_fPendingSteerX = m_fPendingSteerY = 0.5f;
    m_pShip = nullptr;
    m_pComputer = nullptr;
    return true;
}

bool CNetworkPilot::Release() {
    if (!m_bCreated) return false;
    Reset();
    return true;
}

bool CNetworkPilot::Init() {
    FatalError("CNetworkPilot::Init - Use the constructor that takes a CShip *");
    return false;
}

void CNetworkPilot::Update() {
    if (m_pShip) m_ChaseCamera.Follow(m_pShip->m_u8SlotIndex, m_pShip->m_WorldMatrix, g_Game.m_fFrameSeconds);
    if (m_pComputer) m_pComputer->Update();
}

float CNetworkPilot::GetSteerX() const { return m_bLocal ? LocalSteerX() : m_fSentSteerX; }

float CNetworkPilot::GetSteerY() const { return m_bLocal ? LocalSteerY() : m_fSentSteerY; }

const uint8_t* CNetworkPilot::GetControls() const { return m_bLocal ? LocalControls() : m_u8Controls; }

// The computer aims from its own camera, as it would flying the ship itself.
const plat::Matrix* CNetworkPilot::GetViewMatrix() const {
    return m_pComputer ? m_pComputer->GetViewMatrix() : &m_ChaseCamera.m_ViewMatrix;
}

uint8_t* CNetworkPilot::LocalControls() const { return m_pComputer ? m_pComputer->m_u8Controls : g_Input.m_u8Actions; }

float CNetworkPilot::LocalSteerX() const { return m_pComputer ? m_pComputer->GetSteerX() : g_Cursor.m_fX; }

float CNetworkPilot::LocalSteerY() const { return m_pComputer ? m_pComputer->GetSteerY() : g_Cursor.m_fY; }

bool CNetworkPilot::AttachToShip(CShip* pShip) {
    if (m_bCreated) return false;
    // Reset nulls the ship and the computer, so it has to run before the new ship is stored.
    Reset();
    m_pShip = pShip;
    m_ChaseCamera.m_bLookAt = 0;
    m_bCreated = m_bReady = 1;
    return true;
}

void CNetworkPilot::MarkSent() {
    // Only the change marks go; the control bytes and the permission to send EXTRA stay as they
    // are.
    std::memset(m_u8Changed, 0, sizeof(m_u8Changed));
    m_fSentSteerX = m_fPendingSteerX;
    m_fSentSteerY = m_fPendingSteerY;
}

void CNetworkPilot::ClearControls() { std::memset(m_u8Controls, 0, sizeof(m_u8Controls)); }

CNetworkPilot* AsNetworkPilot(CPilot* pPilot) {
    // The kind must match exactly: a network AI pilot has kind 4, not 3, and yields null, as its
    // class does not derive from CNetworkPilot.
    return pPilot && pPilot->m_u8Kind == PILOT_KIND_NETWORK ? static_cast<CNetworkPilot*>(pPilot) : nullptr;
}
