#include "Pilots/AIPilot.h"

#include <algorithm>
#include <cstring>

#include "Application/FatalError.h"
#include "Ships/Ship.h"
#include "World/Level.h"

bool CAIPilot::Reset() {
    CStdInterface::Reset();
    std::memset(m_u8Controls, 0, sizeof m_u8Controls);
    m_fSteerX = m_fSteerY = 0.5f;
    m_ChaseCamera = CChaseCamera();
    m_u32Skill = 0;
    m_pShip = nullptr;
    m_s32Mode = AI_MODE_WANDER;
    return true;
}

bool CAIPilot::Release() {
    if (!m_bCreated) return false;
    if (m_pHomeLevel) m_pHomeLevel->ReleaseAIPilot(this);
    m_bCreated = m_bReady = 0;
    return true;
}

bool CAIPilot::Init() {
    FatalError("CAIPilot::Init - Use the one that takes a ship.");
    return false;
}

void CAIPilot::Update() {
    if (m_pShip) m_ChaseCamera.FollowShip(*m_pShip);
}

bool CAIPilot::AttachToShip(CShip& ship, uint32_t u32Skill) {
    Reset();
    m_pShip = &ship;
    m_u32Skill = std::min(u32Skill, AI_MAX_SKILL);
    m_s32Mode = AI_MODE_ATTACK;
    ship.m_pPilot = this;
    m_bReady = m_bCreated = 1;
    return true;
}
