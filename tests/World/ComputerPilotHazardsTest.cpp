// A computer pilot flung at the arena's edge or at the well, in the shipped
// arenas with its target beyond the danger: it turns back in time, however
// fast it was going.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/TestHooks.h"
#include "Ships/Ship.h"
#include "Support/FatalErrorHook.h"
#include "Support/GameGlobals.h"
#include "Support/LevelDeaths.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"
#include "World/PhysicEffectObject.h"

namespace {

constexpr plat::Vec3 kUp{0, 1, 0};

// A distance as the messages give it.
std::string Units(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", f);
    return text;
}

class ComputerPilotHazardsTest : public ShippedGameTest {
protected:
    void TearDown() override {
        ShippedGameTest::TearDown();
        unsetenv("QUORVEX_START_MATCH");
    }

    // The hook's match on the arena with only the player's idle ship (slot
    // 0) and one computer pilot (slot 1) left in it; the others are shot
    // down and never come back.
    CLevel& StartDuel(const char* arena) {
        if (g_Game.m_pLevel) {
            ShutDownGameAndSettings();
            EXPECT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
        }
        setenv("QUORVEX_START_MATCH", arena, 1);
        EXPECT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
        CLevel& level = *g_Game.m_pLevel;
        g_GameSettings.m_s32RespawnTime = 1000000000;
        for (uint32_t g = 2; g < LEVEL_SHIP_SLOTS; ++g) level.GetShip(g)->AdjustHull(-1.0e6f);
        // The idle target may not be shot down while the pilot is watched;
        // the pilot keeps its own hull, so a hazard that gets it kills it.
        level.GetShip(0)->m_fHullMax = level.GetShip(0)->m_fHull = 1.0e6f;
        return level;
    }

    // The ship at the place, its nose and its way along the direction at
    // the speed.
    static void Fling(CShip& ship, const plat::Vec3& at, const plat::Vec3& direction, float fSpeed) {
        ship.SetPosition(&at);
        const plat::Vec3 back = direction * -1.0f;
        ship.SetDirection(&back, &kUp);
        ship.UpdateMatrix();
        ship.m_fCurSpeed = ship.m_fThrottle = std::min(fSpeed, ship.m_fTopSpeed);
        ship.m_Physics.m_VecVelocity = ship.m_VecEngineVelocity = direction * fSpeed;
    }

    template <class EachFrame>
    void Play(CLevel& level, int seconds, EachFrame eachFrame) {
        ASSERT_EQ(CatchFatalError([&] {
                      PlayCountingDeaths(
                          level, m_Clock, seconds * 1000 / 16, [](uint32_t) {},
                          [&] {
                              eachFrame();
                              return false;
                          });
                  }),
                  kNoFatalError);
    }
};

TEST_F(ComputerPilotHazardsTest, APilotFlyingOutPastTheEdgeTurnsBack) {
    struct Case {
        const char* what;
        float fStart;  // share of the radius
        float fSlant;  // of its way, sideways to straight out
    };
    const Case cases[] = {
        {"straight out from well inside", 0.8f, 0.0f},
        {"slanting out from near the edge", 0.9f, 1.0f},
        {"straight out, already beyond the edge", 1.05f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLevel& level = StartDuel("Broken Moon");
        const float R = level.m_fRadius;
        ASSERT_GT(R, 0.0f);
        // Its target drifts away far outside, as an idle player might.
        const plat::Vec3 out{0.6f, 0.0f, -0.8f};
        Fling(*level.GetShip(0), out * (R * 1.3f), out, 20.0f);
        CShip& pilot = *level.GetShip(1);
        const plat::Vec3 way = plat::Vec3Normalize(out + plat::Vec3{0.8f, 0.0f, 0.6f} * c.fSlant);
        Fling(pilot, out * (R * c.fStart), way, pilot.m_fTopSpeed);
        float fFarthest = 0.0f;
        int framesOutside = 0;
        Play(level, 30, [&] {
            const float r = plat::Vec3Length(pilot.m_VecPosition);
            fFarthest = std::max(fFarthest, r);
            if (r > R) ++framesOutside;
        });
        EXPECT_TRUE(pilot.IsActive()) << "it was lost, having gone out as far as " << fFarthest << " of " << R;
        EXPECT_LT(plat::Vec3Length(pilot.m_VecPosition), R) << "it stays inside";
        if (c.fStart < 1.0f) {
            EXPECT_EQ(framesOutside, 0) << "it went out as far as " << fFarthest << " of " << R;
        } else {
            // Beyond the edge the hull drains ever faster after two seconds:
            // it is back before the drain has come to much.
            EXPECT_LT(framesOutside, 5000 / 16) << "it went out as far as " << fFarthest << " of " << R;
        }
    }
}

TEST_F(ComputerPilotHazardsTest, APilotFlungAtTheWellClimbsOut) {
    CLevel& level = StartDuel("End of Space");
    ASSERT_FALSE(level.m_PhysicObjects.empty());
    const plat::Vec3 well = level.m_PhysicObjects.front()->m_VecPosition;
    // Its target beyond the well: the way to it lies straight across.
    const plat::Vec3 across{1.0f, 0.0f, 0.0f};
    Fling(*level.GetShip(0), well + across * 300.0f, across, 0.0f);
    CShip& pilot = *level.GetShip(1);
    Fling(pilot, well - across * 300.0f, across, 100.0f);
    // Where the well's escape speed is the pilot's top speed: from inside
    // it the ship cannot climb out.
    const CPhysicEffectObject& hole = *level.m_PhysicObjects.front();
    const float fReach = 2.0f * hole.m_fGravityConstant * hole.m_Physics.m_fMass * pilot.m_Physics.m_fMass /
                         (pilot.m_fTopSpeed * pilot.m_fTopSpeed);
    ASSERT_GT(fReach, 0.0f);
    float fNearest = 1e9f;
    bool bLost = false;
    Play(level, 20, [&] {
        fNearest = std::min(fNearest, plat::Vec3Length(pilot.m_VecPosition - well));
        bLost = bLost || !pilot.IsActive();
    });
    EXPECT_GT(fNearest, fReach) << "came within " << Units(fNearest) << " of the well's reach of " << Units(fReach);
    EXPECT_FALSE(bLost) << "it was lost, coming within " << Units(fNearest) << " of the well";
}

}  // namespace
