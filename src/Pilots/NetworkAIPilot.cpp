#include "Pilots/NetworkAIPilot.h"

#include <cstring>

#include "Application/Game.h"
#include "World/Level.h"

namespace {

// The actions a peer's copy of the ship needs; the chat, scores and menu
// keys stay on the host.
constexpr uint32_t SENT_ACTIONS = GAME_ACTION_TARGET_SELECTED + 1;

}  // namespace

CNetworkAIPilot::CNetworkAIPilot() : CAIPilot(PILOT_KIND_NETWORK_AI) { CNetworkAIPilot::Reset(); }

bool CNetworkAIPilot::Reset() {
    CAIPilot::Reset();
    std::memset(m_u8Controls, 0, sizeof(m_u8Controls));
    std::memset(m_u8Changed, 0, sizeof(m_u8Changed));
    m_fSentSteerX = m_fSentSteerY = 0.5f;
    return true;
}

bool CNetworkAIPilot::Release() {
    if (!m_bCreated) return false;
    CAIPilot::Release();
    if (m_pHomeLevel) m_pHomeLevel->ReleaseNetworkAIPilot(this);
    Reset();
    return true;
}

bool CNetworkAIPilot::AttachToShip(CShip& ship, int32_t s32Skill) {
    CAIPilot::AttachToShip(ship, s32Skill);
    std::memset(m_u8Controls, 0, sizeof(m_u8Controls));
    std::memset(m_u8Changed, 0, sizeof(m_u8Changed));
    m_fSentSteerX = m_fSteerX;
    m_fSentSteerY = m_fSteerY;
    return true;
}

void CNetworkAIPilot::Update() {
    uint8_t u8Before[GAME_ACTION_COUNT];
    std::memcpy(u8Before, m_u8Controls, sizeof(u8Before));
    std::memset(m_u8Changed, 0, sizeof(m_u8Changed));
    m_fSentSteerX = m_fSteerX;
    m_fSentSteerY = m_fSteerY;
    Think();
    for (uint32_t u32Action = 0; u32Action < SENT_ACTIONS; ++u32Action) {
        if (m_u8Controls[u32Action] != u8Before[u32Action]) m_u8Changed[u32Action] = 1;
    }
    g_Game.SendControls(*this, 0, m_u8Controls, true);
}
