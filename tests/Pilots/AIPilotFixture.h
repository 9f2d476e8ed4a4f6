#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Config.h"
#include "Core/Random.h"
#include "Display/RenderStates.h"
#include "Pilots/AIPilot.h"
#include "Pilots/AITemplate.h"
#include "Ships/ShipsFixture.h"

// Computer pilots in the stand-in arena: ships that can fly, a perspective
// projection, the shared random table filled from a fixed seed and frames of
// 16 ms on the fake clock.
class AIPilotTest : public ShipsTest {
protected:
    AIPilotTest() {
        g_RandomTable.Fill(7);
        g_bUseAI = 1;
        g_ProjectionMat = plat::MatrixPerspectiveFovLH(0.785f, 4.0f / 3.0f, 1.0f, 20000.0f);
    }
    ~AIPilotTest() override {
        g_bUseAI = 0;
        g_ProjectionMat = plat::MatrixIdentity();
    }

    static void LoadDefaultTemplate() {
        auto pTemplate = std::make_unique<CAITemplate>();
        pTemplate->m_strName = DEFAULT_AI_TEMPLATE_NAME;
        g_Assets.Add(pTemplate.release());
    }

    // A ship of the slot that flies like the pack's fighters, facing -Z.
    CShip& AddFlyer(uint8_t u8Slot, const plat::Vec3& position, float fTopSpeed = 80.0f) {
        CShip& ship = AddShip(u8Slot, position);
        ship.m_fTopSpeed = fTopSpeed;
        ship.m_fAcceleration = ship.m_fDeceleration = 20.0f;
        ship.m_fTurnSpeed = 1.75f;
        ship.m_fTurnLow = 0.6f * ship.m_fTurnSpeed;
        ship.m_fTurnHigh = 0.8f * ship.m_fTurnSpeed;
        ship.ResetState();
        return ship;
    }

    // A computer pilot of the skill flying the ship.
    CAIPilot& Pilot(CShip& ship, int32_t s32Skill) {
        m_Pilots.push_back(std::make_unique<CAIPilot>());
        m_Pilots.back()->AttachToShip(ship, s32Skill);
        return *m_Pilots.back();
    }

    void Frame(uint32_t u32Ms = 16) {
        m_Clock.Advance(u32Ms);
        g_Game.m_u32FrameMs = u32Ms;
        g_Game.m_fFrameSeconds = static_cast<float>(u32Ms) * 0.001f;
        m_Arena.Frame();
    }

    std::vector<std::unique_ptr<CAIPilot>> m_Pilots;
};
