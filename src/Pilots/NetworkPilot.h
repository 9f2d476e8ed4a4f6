#pragma once
#include <cstdint>

#include "Definitions/InputTables.h"
#include "Display/ChaseCamera.h"
#include "Pilots/Pilot.h"

class CAIPilot;

// Flies a ship whose input comes from elsewhere: a remote player's input
// messages, or, with the local flag, this machine's own input, so that the
// local player's changes can be collected and sent. The local player may
// hand the ship to a computer pilot: this pilot stays the ship's, flies it
// by what the computer presses and steers, and so sends that to the peers
// in the player's place.
class CNetworkPilot : public CPilot {
public:
    CNetworkPilot();

    bool Reset() override;
    bool Release() override;
    // Never called: a network pilot is bound by AttachToShip.
    bool Init() override;
    // The pilot's camera follows its ship; a computer at the controls
    // thinks.
    void Update() override;
    // The local steering, else the steering last received.
    float GetSteerX() const override;
    float GetSteerY() const override;
    // The local controls, else the bytes last received.
    const uint8_t* GetControls() const override;
    const plat::Matrix* GetViewMatrix() const override;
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
    // The computer pilot, bound to the ship, that flies it from now on;
    // none gives the controls back to the player.
    void HandControlsTo(CAIPilot* pComputer) { m_pComputer = pComputer; }
    // What this machine flies its own ship by and tells the peers of: the
    // player's input and cursor, or the computer's keys and steering.
    uint8_t* LocalControls() const;
    float LocalSteerX() const;
    float LocalSteerY() const;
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
    CAIPilot* m_pComputer;
};

// The network pilot flying the ship, or null for any other kind of pilot.
CNetworkPilot* AsNetworkPilot(CPilot* pPilot);
