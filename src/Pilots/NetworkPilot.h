#pragma once
#include <cstdint>

#include "Definitions/InputTables.h"
#include "Display/ChaseCamera.h"
#include "Pilots/Pilot.h"

// Flies a ship whose input comes from elsewhere: a remote player's input
// messages, or, with the local flag, this machine's own input, so that the
// local player's changes can be collected and sent.
class CNetworkPilot : public CPilot {
public:
    CNetworkPilot();

    bool Reset() override;
    bool Release() override;
    // Never called: a network pilot is bound by AttachToShip.
    bool Init() override;
    // The pilot's camera follows its ship.
    void Update() override;
    // The local player's cursor, else the steering last received.
    float GetSteerX() const override;
    float GetSteerY() const override;
    // The local player's input, else the bytes last received.
    const uint8_t* GetControls() const override;
    const plat::Matrix* GetViewMatrix() const override { return &m_ChaseCamera.m_ViewMatrix; }
    float GetSentSteerX() const override { return m_fSentSteerX; }
    float GetSentSteerY() const override { return m_fSentSteerY; }
    float GetPendingSteerX() const override { return m_fPendingSteerX; }
    float GetPendingSteerY() const override { return m_fPendingSteerY; }
    bool IsControlChanged(uint32_t u32Action) const override {
        return u32Action < GAME_ACTION_COUNT && m_u8Changed[u32Action] != 0;
    }
    CShip* GetShip() const override { return m_pShip; }

    // False when already bound.
    bool AttachToShip(CShip* pShip);
    // Nothing is waiting to be sent any more.
    void MarkSent();
    void ClearControls();
    // Whether a change of EXTRA may be sent; each sent change uses it up.
    bool MaySendExtra() const { return m_u8ExtraSendAllowed[GAME_ACTION_EXTRA] != 0; }
    void AllowExtraSend(bool bAllowed) { m_u8ExtraSendAllowed[GAME_ACTION_EXTRA] = bAllowed ? 1 : 0; }

    uint8_t m_u8Controls[GAME_ACTION_COUNT];
    uint8_t m_u8Changed[GAME_ACTION_COUNT];
    uint8_t m_u8ExtraSendAllowed[GAME_ACTION_COUNT];
    float m_fSentSteerX;
    float m_fSentSteerY;
    float m_fPendingSteerX;
    float m_fPendingSteerY;
    CChaseCamera m_ChaseCamera;
    uint8_t m_bLocal;
    CShip* m_pShip;
};

// The network pilot flying the ship, or null for any other kind of pilot.
CNetworkPilot* AsNetworkPilot(CPilot* pPilot);
