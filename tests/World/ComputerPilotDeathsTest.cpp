// Five minutes of eight computer pilots on each shipped arena, the player's
// ship flown by one as well, every death sorted by what the announcer is
// told killed it: the pilots die by each other's weapons, not by ramming
// each other, falling into the well or flying off past the edge, and they
// still fight hard enough for a few deaths a minute.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/TestHooks.h"
#include "Pilots/AIPilot.h"
#include "Ships/Ship.h"
#include "Support/BuildKind.h"
#include "Support/DeathTally.h"
#include "Support/FatalErrorHook.h"
#include "Support/GameGlobals.h"
#include "Support/LevelDeaths.h"
#include "Support/ScatteredSeeds.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

namespace {

struct ArenaCase {
    const char* arena;
    std::vector<const char*> seeds;
};

class ComputerPilotDeathsTest : public ShippedGameTest, public ::testing::WithParamInterface<ArenaCase> {
protected:
    void SetUp() override {
        setenv("QUORVEX_SEED", GetParam().seeds.front(), 1);
        ShippedGameTest::SetUp();
    }
    void TearDown() override {
        ShippedGameTest::TearDown();
        m_PlayerPilot.m_pHomeLevel = nullptr;
        unsetenv("QUORVEX_START_MATCH");
        unsetenv("QUORVEX_SEED");
    }

    // Five minutes of one seed's match; its deaths join the tally.
    void PlayFiveMinutes(const char* seed) {
        setenv("QUORVEX_SEED", seed, 1);
        setenv("QUORVEX_START_MATCH", GetParam().arena, 1);
        // A start takes its seed afresh: the game is started again for it.
        ShutDownGameAndSettings();
        ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
        ScopedDeathTally::ReadKillLines();
        ASSERT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
        ASSERT_NE(g_Game.m_pLevel, nullptr);
        CLevel& level = *g_Game.m_pLevel;
        g_GameSettings.m_s32KillLimit = 1000000;  // no one wins: the fight goes on
        // The player's pilot sees the level's wells and rocks as the level's
        // own computer pilots do.
        m_PlayerPilot.m_pHomeLevel = &level;
        ASSERT_TRUE(m_PlayerPilot.AttachToShip(*level.GetShip(0), 70));
        const DeathTally before = m_Tally;
        int deaths = 0;
        ASSERT_EQ(CatchFatalError([&] {
                      PlayCountingDeaths(
                          level, m_Clock, 5 * 60 * 1000 / 16, 
                          [&](uint32_t g) {
                              ++deaths;
                              if (DiedBeyondTheEdgeHeadingOut(level, g)) ++m_OutsideHeadingOut;
                          },
                          [] { return false; });
                  }),
                  kNoFatalError);
        m_Tally.unannounced += deaths - (m_Tally.Total() - before.Total());
        ++m_Matches;
        std::printf("%s seed %s: %d deaths\n", GetParam().arena, seed, deaths);
    }

    DeathTally m_Tally;
    ScopedDeathTally m_Counting{m_Tally};
    int m_Matches = 0;
    int m_OutsideHeadingOut = 0;  // ships lost beyond the edge on their way out
    // Outlives the game's shutdown, which still sees the player's ship.
    CAIPilot m_PlayerPilot;
};

// Single matches scatter (from 12 to 37 deaths, and from none to half of
// them by contact), so the goals are held by a pool of 15 scattered seeds
// an arena, set so that the scatter of such a pool stays well inside them.
// Measured over 240 matches of other scattered seeds (140 on End of Space,
// 100 on Broken Moon), pools of 15 came out at (mean, standard deviation):
//   End of Space: 21.0 deaths a match (1.05), 14.5% contact (2.3), 84% weapons (2.4);
//     nine disjoint pools ranged over 19.1-22.9 deaths, 11.7-17.2% contact.
//   Broken Moon:  24.3 deaths a match (1.3), 5.8% contact (1.3), 94% weapons (1.3);
//     six disjoint pools ranged over 23.1-26.5 deaths, 3.7-8.8% contact.
// The goals stand at least three of those deviations from End of Space's
// means: 18 deaths a match (3.0 below), 22% contact (7.5 above), 75% weapons
// (9 below); no match of the 240 lost a ship to the well or beyond the
// edge. This pool: End of Space 21.1 deaths a match, 11.1% contact; Broken
// Moon 24.3 and 5.5%. Pilots who ignore a touch die 64 a match, 68% by
// contact, on End of Space; seeds in a row (1 to 13) draw alike, and a pool
// of them says little.
TEST_P(ComputerPilotDeathsTest, MostDeathsAreByWeaponsFewByRammingOrTheWell) {
    const size_t uSeeds = kSanitizedBuild ? 2 : GetParam().seeds.size();
    for (size_t i = 0; i < uSeeds; ++i) {
        PlayFiveMinutes(GetParam().seeds[i]);
        if (HasFatalFailure()) return;
    }
    const DeathTally& t = m_Tally;
    const int deaths = t.Total();
    const std::string figures =
        std::string(GetParam().arena) + ", " + std::to_string(m_Matches) + " matches: " + t.Figures() + ", " +
        std::to_string(m_OutsideHeadingOut) + " beyond the edge heading out";
    std::printf("%s\n", figures.c_str());
    EXPECT_EQ(m_OutsideHeadingOut, 0) << figures;
    EXPECT_GT(deaths, 0) << "the pilots fight; " << figures;
    // Two matches are no pool: the goals are the normal build's.
    if (kSanitizedBuild) return;
    EXPECT_GE(deaths, 18 * m_Matches) << "the pilots fight; " << figures;
    EXPECT_GE(t.weapons * 100, deaths * 75) << figures;
    EXPECT_LE(t.shipContact * 100, deaths * 22) << figures;
    EXPECT_LE(t.well * 10, deaths) << figures;
}

const ArenaCase kArenas[] = {
    {"End of Space", kScatteredSeeds},
    {"Broken Moon", kScatteredSeeds},
};

INSTANTIATE_TEST_SUITE_P(Arenas, ComputerPilotDeathsTest, ::testing::ValuesIn(kArenas),
                         [](const ::testing::TestParamInfo<ArenaCase>& info) {
                             std::string name = info.param.arena;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
