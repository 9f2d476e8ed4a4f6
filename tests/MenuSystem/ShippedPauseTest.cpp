// The pause menu of a fast-action match over the held fight: the time the
// player spends in it costs nothing of the match, beyond the edge or not.
#include "ShippedMenusFixture.h"

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "HUD/HUD.h"
#include "HUD/HUDNumberStringComponent.h"
#include "Ships/Ship.h"
#include "World/Level.h"

namespace {

constexpr uint8_t PAUSE_TEST_SCAN_TAB = 15;
constexpr uint32_t PAUSE_TEST_HELD_MS = 15000;
constexpr uint32_t PAUSE_TEST_TIMER_SLOT = 5;

class ShippedPauseTest : public ShippedMenusTest {
protected:
    void StartFastActionByKeys() {
        Frames(2);
        Tap(SCAN_ESC);
        Tap(SCAN_1);
        Tap(SCAN_1);
        ASSERT_EQ(Current(), "playing");
        ASSERT_TRUE(g_Game.m_pLevel && g_Game.m_pLevel->m_bReady);
    }

    // The round's time left as the HUD's timer shows it (over the score
    // list, which Tab shows).
    static float TimerShown() {
        const CHUDNumberStringComponent* pTimer = g_Game.m_pHUD->m_pNumberStrings[PAUSE_TEST_TIMER_SLOT];
        return pTimer && pTimer->m_bVisible ? pTimer->m_fValue : -1.0f;
    }

    // The first computer ship in the level.
    static uint32_t FirstOpponentSlot() {
        for (uint32_t g = 1; g < LEVEL_SHIP_SLOTS; ++g)
            if (!g_Game.m_pLevel->m_ShipSlots[g].m_bFree) return g;
        return 0;
    }
};

// Beyond the edge, a rival just shot down: 15 s in the pause menu, then
// back in the fight, the ship has the hull it had, the rival still waits
// for its respawn and the round's clock stands where it stood.
TEST_F(ShippedPauseTest, TheMenuOverTheHeldFightCostsNoTimeOfTheMatch) {
    StartFastActionByKeys();
    CLevel& level = *g_Game.m_pLevel;
    CShip& ship = *g_Game.GetPlayerShip();
    const uint32_t u32Rival = FirstOpponentSlot();
    ASSERT_NE(u32Rival, 0u) << "no computer ship in the match";
    const uint32_t u32RespawnMs = static_cast<uint32_t>(g_GameSettings.m_s32RespawnTime);
    ASSERT_GE(u32RespawnMs, 2000u) << "the set-up's respawn delay";
    ASSERT_GT(g_GameSettings.m_s32RoundLength, 0) << "the set-up's round length";
    Tap(PAUSE_TEST_SCAN_TAB);

    // The rival's wreck gone, its respawn delay running.
    level.m_ShipSlots[u32Rival].m_Ship.AdjustHull(-1.0e9f);
    for (int frame = 0; frame < 1000 && level.m_SlotInfo[u32Rival].m_u32DeathTime == 0; ++frame) Frame(16);
    ASSERT_NE(level.m_SlotInfo[u32Rival].m_u32DeathTime, 0u) << "the rival's death was not counted";
    // Far beyond the edge, flying on outwards.
    const plat::Vec3 forward{-ship.m_WorldMatrix.m[2][0], -ship.m_WorldMatrix.m[2][1], -ship.m_WorldMatrix.m[2][2]};
    const plat::Vec3 outside = forward * (level.m_fRadius * 1.5f);
    ship.SetPosition(&outside);
    ship.UpdateMatrix();
    Frames(2);
    ASSERT_TRUE(level.m_SlotInfo[0].m_bOutOfBounds) << "the ship is not beyond the edge";
    const float fHull = ship.m_fHull;
    const float fTimeLeft = TimerShown();
    ASSERT_GT(fTimeLeft, 0.0f) << "the HUD shows no round timer";

    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "pause");
    Frames(PAUSE_TEST_HELD_MS / 16);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "playing");

    EXPECT_TRUE(ship.IsActive()) << "the ship was lost to the edge over the pause";
    EXPECT_FLOAT_EQ(ship.m_fHull, fHull) << "the edge counted the time in the pause menu as time outside";
    EXPECT_NE(level.m_SlotInfo[u32Rival].m_u32DeathTime, 0u)
        << "the rival's respawn delay ran on in the pause menu: it is back already";
    EXPECT_GT(TimerShown(), fTimeLeft - 2.0f) << "the round's timer ran on in the pause menu: " << fTimeLeft
                                              << " s left before it, " << TimerShown() << " s after";
    // The delay runs on in the fight.
    int frames = 0;
    while (level.m_SlotInfo[u32Rival].m_u32DeathTime != 0 && frames < 1000) {
        Frame(16);
        ++frames;
    }
    EXPECT_LT(frames, 1000) << "the rival never came back";
}

}  // namespace
