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
    // A step takes the ships' controls only when a poll or an input message
    // came since the last one; a press of the extra or the special lasts one
    // think, and every client starts the ability as it reads the press. The
    // host's ship takes a press that its step passed by now, before the
    // think lets it go, or the clients would run an ability the host never
    // ran.
    if (m_pHomeLevel && !m_pHomeLevel->m_bStarted) {
        if (m_u8Controls[GAME_ACTION_EXTRA] == 0x10) m_pShip->UseExtra();
        if (m_u8Controls[GAME_ACTION_SPECIAL] == 0x10) m_pShip->UseSpecial();
    }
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
