// A start with a fixed seed plays the same match whatever the process ran
// before it: the spawn ring's cursor, the shared random table and the C
// library's generator all outlive a match, and each start takes them from
// its own seed.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/TestHooks.h"
#include "Core/Random.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Support/FatalErrorHook.h"
#include "Support/GameGlobals.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

namespace {

class SeededStartTest : public ShippedGameTest {
protected:
    void SetUp() override {
        setenv("QUORVEX_SEED", "4242", 1);
        ShippedGameTest::SetUp();
    }

    // Ten seconds of the hook's match, in which one ship is lost at once and
    // comes back at the spawn ring; every ship's place at the end.
    std::vector<float> PlayMatch() {
        setenv("QUORVEX_START_MATCH", "End of Space", 1);
        EXPECT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
        std::vector<float> places;
        if (!g_Game.m_pLevel) return places;
        g_Game.m_pLevel->GetShip(3)->AdjustHull(-1.0e6f);
        EXPECT_EQ(CatchFatalError([this] {
                      for (int i = 0; i < 600; ++i) {
                          m_Clock.Advance(16);
                          g_Game.RunFrame();
                      }
                  }),
                  kNoFatalError);
        for (uint32_t g = 0; g < 8; ++g) {
            if (const CShip* pShip = g_Game.m_pLevel->GetShip(g)) {
                places.insert(places.end(), {pShip->m_VecPosition.x, pShip->m_VecPosition.y, pShip->m_VecPosition.z});
            }
        }
        return places;
    }

    void StartAgain() {
        ShutDownGameAndSettings();
        ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
    }
};

TEST_F(SeededStartTest, PlaysTheSameMatchWhateverRanBeforeIt) {
    const std::vector<float> first = PlayMatch();
    ASSERT_EQ(first.size(), 24u);
    // What an earlier match leaves behind: one respawn moved the ring on,
    // pirate luck drew once, an effect took a table entry.
    ASSERT_TRUE(g_LevelLookups.pfnNextSpawnPoint);
    g_LevelLookups.pfnNextSpawnPoint();
    std::rand();
    g_RandomTable.Next();
    StartAgain();
    EXPECT_EQ(PlayMatch(), first);
}

}  // namespace
