// The arenas of the default content pack against the ships that fly them:
// room to find the keys before the edge, and computer pilots that die in
// fights, not by leaving the arena.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/TestHooks.h"
#include "Core/AssetStore.h"
#include "Core/Timer.h"
#include "Pilots/AIPilot.h"
#include "Ships/Ship.h"
#include "Support/FatalErrorHook.h"
#include "Support/LevelDeaths.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"
#include "World/LevelObject.h"
#include "World/PhysicEffectObject.h"

namespace {

const char* const kShippedArenas[] = {"End of Space", "Broken Moon"};

class ShippedArenasTest : public ShippedGameTest {
protected:
    void SetUp() override {
        setenv("QUORVEX_SEED", "4242", 1);
        ShippedGameTest::SetUp();
        g_Game.m_fFrameSeconds = 1.0f / 60.0f;
    }
};

// A ship left alone after its spawn keeps its starting throttle and its
// heading; the black hole still pulls it. For 20 s it must stay inside the
// arena and keep off the planets and the well's core.
TEST_F(ShippedArenasTest, EveryShipLeftAloneAtItsSpawnStaysInBoundsAndClearOfPlanetsAndWellFor20s) {
    const CAssetGroup* pShips = g_Assets.FindTypeGroup(CShip::TYPE_NAME);
    ASSERT_NE(pShips, nullptr);
    for (const char* arena : kShippedArenas) {
        CLevel* pLevel = nullptr;
        g_Assets.GetAsset<CLevel>(arena, pLevel);
        ASSERT_EQ(CatchFatalError([&] { pLevel->BuildFromScript(); }), kNoFatalError) << arena;
        ASSERT_GT(pLevel->m_fRadius, 0.0f) << arena;
        // What a ship must keep off: every planet and every well's core.
        struct Obstacle {
            plat::Vec3 centre;
            float fRadius;
            std::string name;
        };
        std::vector<Obstacle> obstacles;
        for (auto it = pLevel->LevelObjectsBegin(); it != pLevel->LevelObjectsEnd(); ++it) {
            if ((*it)->m_strName == "Planet")
                obstacles.push_back({(*it)->m_VecPosition, (*it)->m_CollisionObject.GetScaledRadius(), "Planet"});
        }
        for (CPhysicEffectObject* pWell : pLevel->m_PhysicObjects)
            obstacles.push_back({pWell->m_VecPosition, pWell->m_CollisionObject.GetScaledRadius(), pWell->m_strName});
        ASSERT_FALSE(obstacles.empty()) << arena;

        for (CAsset* pAsset : *pShips) {
            const CShip& shipAsset = *static_cast<CShip*>(pAsset);
            for (size_t point = 0; point < LEVEL_SHIP_SLOTS; ++point) {
                CShip ship;
                ship = shipAsset;
                ship.Spawn();
                ship.SetPosition(&pLevel->m_VecSpawnPoints[point]);
                ship.UpdateMatrix();
                const float fShipRadius = ship.m_Shield.m_CollisionObject.GetScaledRadius();
                int frame = 0;
                for (; frame < 60 * 20; ++frame) {
                    for (CPhysicEffectObject* pWell : pLevel->m_PhysicObjects) pWell->ApplyForce(ship);
                    ship.Update();
                    if (plat::Vec3Length(ship.m_VecPosition) > pLevel->m_fRadius) break;
                    bool bStruck = false;
                    for (const Obstacle& o : obstacles) {
                        const float fGap = plat::Vec3Length(ship.m_VecPosition - o.centre) - o.fRadius - fShipRadius;
                        EXPECT_GT(fGap, 0.0f) << arena << ": " << shipAsset.m_strName << " from spawn point " << point
                                              << " meets the " << o.name << " after " << frame / 60.0f << " s";
                        bStruck |= fGap <= 0.0f;
                    }
                    if (bStruck) break;
                }
                EXPECT_EQ(frame, 60 * 20) << arena << ": " << shipAsset.m_strName << " from spawn point " << point
                                          << " is out of bounds after " << frame / 60.0f << " s";
            }
        }
        pLevel->Release();
    }
}

// Five minutes of eight computer pilots on each arena, the player's ship
// flown by one as well. A death counts as out of bounds when the ship went
// while outside past the grace and no hit struck it that frame.
class ComputerPilotMatchTest : public ShippedArenasTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Outlives the game's shutdown, which still sees the player's ship.
    CAIPilot m_PlayerPilot;
};

TEST_P(ComputerPilotMatchTest, OutOfBoundsIsAtMostOneDeathInTen) {
    setenv("QUORVEX_START_MATCH", GetParam(), 1);
    ASSERT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
    ASSERT_NE(g_Game.m_pLevel, nullptr);
    CLevel& level = *g_Game.m_pLevel;
    g_GameSettings.m_s32KillLimit = 1000000;  // no one wins: the fight goes on
    CShip& player = *level.GetShip(0);
    ASSERT_TRUE(m_PlayerPilot.AttachToShip(player, 70));

    int outOfBounds = 0;
    int struck = 0;  // by shots, rocks, mines or the well
    ASSERT_EQ(CatchFatalError([&] {
                  PlayCountingDeaths(
                      level, m_Clock, 5 * 60 * 1000 / 16,
                      [&](uint32_t g) {
                          const ShipSlotInfo& info = level.m_SlotInfo[g];
                          const bool bOutside = info.m_bOutOfBounds &&
                                                g_Timer.GetElapsedMs() - info.m_u32OutOfBoundsSince > 2000;
                          (bOutside && !level.GetShip(g)->m_bHitThisFrame ? outOfBounds : struck) += 1;
                      },
                      [] { return false; });
              }),
              kNoFatalError);
    EXPECT_FALSE(level.m_bDecided);
    EXPECT_EQ(player.m_pPilot, &m_PlayerPilot);
    const int deaths = outOfBounds + struck;
    EXPECT_GE(deaths, 10) << "the pilots fight";
    EXPECT_LE(outOfBounds * 10, deaths) << GetParam() << ": " << outOfBounds << " of " << deaths
                                        << " deaths out of bounds";
}

INSTANTIATE_TEST_SUITE_P(Arenas, ComputerPilotMatchTest, ::testing::ValuesIn(kShippedArenas));

}  // namespace
