// The arenas of the default content pack, as the build lays them out, build
// and run headless without a fatal message.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Application/TestHooks.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Display/ChaseCamera.h"
#include "Platform/Clock.h"
#include "Ships/Ship.h"
#include "Support/FatalErrorHook.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"
#include "World/LevelObject.h"
#include "World/PhysicEffectObject.h"

namespace {

class ShippedLevelsTest : public ShippedGameTest {
protected:
    void SetUp() override {
        setenv("QUORVEX_SEED", "4242", 1);
        ShippedGameTest::SetUp();
    }

    // Builds the level and runs it for the frames at 60 a second.
    CLevel* BuildAndRun(const std::string& name, int frames) {
        CLevel* pLevel = nullptr;
        g_Assets.GetAsset<CLevel>(name, pLevel, false);
        EXPECT_NE(pLevel, nullptr) << name;
        if (!pLevel) return nullptr;
        g_Game.m_fFrameSeconds = 1.0f / 60.0f;
        EXPECT_EQ(CatchFatalError([&] {
                      pLevel->BuildFromScript();
                      for (int i = 0; i < frames; ++i) pLevel->Update();
                      pLevel->Render();
                  }),
                  kNoFatalError)
            << name;
        return pLevel;
    }
};

TEST_F(ShippedLevelsTest, EndOfSpaceHasItsWellRingFieldsAndPlanet) {
    CLevel* pLevel = BuildAndRun("End of Space", 600);
    ASSERT_NE(pLevel, nullptr);
    EXPECT_FLOAT_EQ(pLevel->m_fRadius, 800.0f);
    ASSERT_EQ(pLevel->m_PhysicObjects.size(), 1u);
    EXPECT_EQ(pLevel->m_PhysicObjects[0]->m_strName, "BlackHole");
    EXPECT_EQ(pLevel->m_PhysicObjects[0]->m_VecPosition, (plat::Vec3{0, 0, 0}));
    size_t planets = 0, debris = 0;
    for (auto it = pLevel->LevelObjectsBegin(); it != pLevel->LevelObjectsEnd(); ++it) {
        planets += (*it)->m_strName == "Planet";
        debris += (*it)->m_strName == "Debris";
    }
    EXPECT_EQ(planets, 1u);
    EXPECT_GT(debris, 0u);
    // A ship starts flying along -z: from every spawn point that line
    // passes the well well clear, so no one dies before they steer.
    for (const plat::Vec3& point : pLevel->m_VecSpawnPoints)
        EXPECT_GE(std::hypot(point.x, point.y), 200.0f) << point.x << " " << point.y << " " << point.z;
    pLevel->Release();
}

TEST_F(ShippedLevelsTest, BrokenMoonHasItsPlacedRocks) {
    CLevel* pLevel = BuildAndRun("Broken Moon", 600);
    ASSERT_NE(pLevel, nullptr);
    EXPECT_FLOAT_EQ(pLevel->m_fRadius, 800.0f);
    EXPECT_TRUE(pLevel->m_PhysicObjects.empty());
    EXPECT_EQ(std::distance(pLevel->LevelObjectsBegin(), pLevel->LevelObjectsEnd()), 12);
    EXPECT_EQ(pLevel->m_LiveProjectiles.size(), 24u);  // the mines hang where they were sown
    EXPECT_NE(pLevel->m_pSkyBox, nullptr);
    EXPECT_EQ(pLevel->m_LensFlares.size(), 1u);
    pLevel->Release();
}

TEST_F(ShippedLevelsTest, TheBlackHoleHoldsAHalfThrottleShipAThirdOutButNotAFullThrottleOne) {
    CPhysicEffectObject* pWellAsset = nullptr;
    CShip* pShipAsset = nullptr;
    g_Assets.GetAsset("BlackHole", pWellAsset);
    g_Assets.GetAsset("Beth", pShipAsset);
    g_Game.m_fFrameSeconds = 1.0f / 60.0f;
    struct Case {
        float throttle;  // of the top speed
        bool held;
    };
    for (const Case& c : {Case{0.5f, true}, Case{1.0f, false}}) {
        CPhysicEffectObject well(*pWellAsset);
        well.Spawn();
        CShip ship;
        ship = *pShipAsset;
        ship.Spawn();
        // A third of the way out from the well, flying straight away from it.
        const plat::Vec3 start{0, 0, -400.0f / 3.0f};
        ship.SetPosition(&start);
        ship.UpdateMatrix();
        ship.SetThrottle(ship.m_fTopSpeed * c.throttle);
        ship.m_fCurSpeed = ship.m_fThrottle;
        for (int i = 0; i < 60 * 30; ++i) {
            well.ApplyForce(ship);
            ship.Update();
        }
        // Held: stopped inside the arena and drifting back in; free: gone
        // past the arena's edge.
        const float fDistance = plat::Vec3Length(ship.m_VecPosition);
        const bool bHeld = fDistance < 400.0f && plat::Vec3Dot(ship.m_Physics.m_VecVelocity, ship.m_VecPosition) < 0.0f;
        EXPECT_EQ(bHeld, c.held) << c.throttle << ": at " << fDistance;
        EXPECT_EQ(fDistance > 400.0f, !c.held) << c.throttle;
    }
}

// The start-match hook on every arena of the pack: the whole game runs the
// match headless with all eight ships until the kill limit ends it.
class StartMatchHookTest : public ShippedLevelsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartMatchHookTest, RunsAFullMatchOfEightShips) {
    setenv("QUORVEX_START_MATCH", GetParam(), 1);
    ASSERT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
    ASSERT_NE(g_Game.m_pLevel, nullptr);
    CLevel& level = *g_Game.m_pLevel;
    EXPECT_EQ(level.m_strName, GetParam());
    EXPECT_EQ(level.m_ProjectilePool.size() + level.m_LiveProjectiles.size(), level.m_ProjectileStore.size());
    EXPECT_EQ(CatchFatalError([this] {
                  for (int i = 0; i < 2000; ++i) {
                      m_Clock.Advance(16);
                      g_Game.RunFrame();
                  }
              }),
              kNoFatalError);
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) EXPECT_FALSE(level.m_ShipSlots[g].m_bFree) << g;
    // Ships that fly on out of the arena (or into the well) die and come back.
    bool bRespawned = false;
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        bRespawned |= level.m_SlotInfo[g].m_s32Deaths > 0 && level.GetShip(g)->IsActive();
    }
    EXPECT_TRUE(bRespawned);
    EXPECT_FALSE(g_Game.m_bMatchOver);

    // The player reaches the kill limit: the match is over once, the view
    // holds its last steering.
    level.GetShip(0)->m_s32Kills = 5 + (level.GetShip(0)->m_s32Deaths + 1) / 2;
    for (int i = 0; i < 3; ++i) {
        m_Clock.Advance(16);
        g_Game.RunFrame();
        EXPECT_TRUE(g_Game.m_bMatchOver) << i;
        EXPECT_TRUE(level.m_bDecided);
        EXPECT_EQ(level.m_u8Winner, 0);
        EXPECT_TRUE(g_ChaseCamera.m_bFixedSteering);
    }
}

INSTANTIATE_TEST_SUITE_P(Arenas, StartMatchHookTest, ::testing::Values("End of Space", "Broken Moon"));

}  // namespace
