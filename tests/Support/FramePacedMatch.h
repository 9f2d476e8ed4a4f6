#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Pilots/AIPilot.h"
#include "Platform/Clock.h"
#include "Ships/Ship.h"
#include "World/Level.h"

// A running match played through the game's own frame (CGame::RunFrame)
// with the fake clock moved a fixed number of milliseconds a frame, as a
// display of that rate runs it; shared by the tests and the benchmark that
// compare frame rates.
struct FramePacedMatch {
    int deaths = 0;
    uint64_t frames = 0;
    uint64_t steps = 0;
    // Where every ship ended and what it scored, to the last bit.
    std::string state;
};

inline std::string LevelStateText(CLevel& level) {
    std::string text;
    char buffer[160];
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        if (level.m_ShipSlots[g].m_bFree) continue;
        const CShip& ship = *level.GetShip(g);
        std::snprintf(buffer, sizeof buffer, "slot %u: kills %d deaths %d at %a %a %a\n", g, ship.m_s32Kills,
                      level.m_SlotInfo[g].m_s32Deaths, ship.m_VecPosition.x, ship.m_VecPosition.y,
                      ship.m_VecPosition.z);
        text += buffer;
    }
    return text;
}

// The match the hooks started, with no kill limit (the fight goes on) and
// the player's ship flown by the pilot given, a computer pilot of skill 70.
// The pilot outlives the game's shutdown, which still sees the player's
// ship, so the caller keeps it.
inline FramePacedMatch PlayFramePaced(plat::FakeClock& clock, CAIPilot& playerPilot, uint32_t u32FrameMs,
                                      uint32_t u32GameMs) {
    FramePacedMatch match;
    CLevel& level = *g_Game.m_pLevel;
    g_GameSettings.m_s32KillLimit = 1000000;
    playerPilot.m_pHomeLevel = &level;
    playerPilot.AttachToShip(*level.GetShip(0), 70);
    const uint64_t u64StepsBefore = g_Game.m_u64LevelSteps;
    bool wasActive[LEVEL_SHIP_SLOTS] = {};
    for (uint32_t u32Played = 0; u32Played < u32GameMs; u32Played += u32FrameMs) {
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g)
            wasActive[g] = !level.m_ShipSlots[g].m_bFree && level.GetShip(g)->IsActive();
        clock.Advance(u32FrameMs);
        g_Game.RunFrame();
        ++match.frames;
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g)
            if (wasActive[g] && !level.GetShip(g)->IsActive()) ++match.deaths;
    }
    match.steps = g_Game.m_u64LevelSteps - u64StepsBefore;
    match.state = LevelStateText(level);
    return match;
}
