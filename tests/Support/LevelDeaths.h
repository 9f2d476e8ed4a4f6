#pragma once
#include "Application/Game.h"
#include "Platform/Clock.h"
#include "Ships/Ship.h"
#include "World/Level.h"

// The level alone, 16 ms a frame on the fake clock, for the frames given or
// until stop() holds: drawing adds nothing to who dies of what. onDeath(g)
// is called for each slot whose ship went out of play in a frame, while
// the frame's state (the hit flag, the out-of-bounds time) is still there.
template <class OnDeath, class Stop>
void PlayCountingDeaths(CLevel& level, plat::FakeClock& clock, int frames, OnDeath onDeath, Stop stop) {
    g_Game.m_u32FrameMs = 16;
    g_Game.m_fFrameSeconds = 0.016f;
    bool wasActive[LEVEL_SHIP_SLOTS] = {};
    for (int i = 0; i < frames && !stop(); ++i) {
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g)
            wasActive[g] = !level.m_ShipSlots[g].m_bFree && level.GetShip(g)->IsActive();
        clock.Advance(16);
        level.Update();
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            if (wasActive[g] && !level.GetShip(g)->IsActive()) onDeath(g);
        }
    }
}

// A ship lost beyond the arena's edge while its way still took it further
// out: nothing turned it back in time.
inline bool DiedBeyondTheEdgeHeadingOut(CLevel& level, uint32_t g) {
    const CShip& ship = *level.GetShip(g);
    return level.m_SlotInfo[g].m_bOutOfBounds &&
           plat::Vec3Dot(ship.m_Physics.m_VecVelocity, ship.m_VecPosition) > 0.0f;
}
