#pragma once
#include <cstdint>

#include "Definitions/InputTables.h"
#include "Pilots/AIPilot.h"

// A computer opponent on a network host: it flies exactly as a computer
// pilot does, and after each think sends the clients what it pressed and
// how it steered, so their copies of its ship fly the same way.
class CNetworkAIPilot : public CAIPilot {
public:
    CNetworkAIPilot();

    bool Reset() override;
    // Back to its level's network-AI pool, then reset.
    bool Release() override;
    // Think, then send what changed.
    void Update() override;
    float GetSentSteerX() const override { return m_fSentSteerX; }
    float GetSentSteerY() const override { return m_fSentSteerY; }
    float GetPendingSteerX() const override { return m_fSteerX; }
    float GetPendingSteerY() const override { return m_fSteerY; }
    bool IsControlChanged(uint32_t u32Action) const override {
        return u32Action < GAME_ACTION_COUNT && m_u8Changed[u32Action] != 0;
    }
    CShip* GetShip() const override { return m_pShip; }

    // The computer pilot's binding; nothing is waiting to be sent.
    bool AttachToShip(CShip& ship, int32_t s32Skill);

    uint8_t m_u8Changed[GAME_ACTION_COUNT];
    float m_fSentSteerX;
    float m_fSentSteerY;
};
