// The shipped campaign's three stages flown by a computer pilot in the
// player's seat: a stage is won by fighting, so every won stage saw the
// player shoot down at least one rival. Leading the rivals into the well or
// out past the arena's edge wins nothing: the pilots stay clear of both.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Campaign.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Pilots/AIPilot.h"
#include "Ships/Ship.h"
#include "Support/DeathTally.h"
#include "Support/FatalErrorHook.h"
#include "Support/ForkedRuns.h"
#include "Support/GameGlobals.h"
#include "Support/LevelDeaths.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

namespace {

const char* const kSeeds[] = {"4242", "77", "2027", "9001"};

class CampaignFightTest : public ShippedGameTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        setenv("QUORVEX_SEED", kSeeds[0], 1);
        ShippedGameTest::SetUp();
    }
    void TearDown() override {
        ShippedGameTest::TearDown();
        unsetenv("QUORVEX_SEED");
    }

    // The campaign from its first stage with the seed, the pilot in the
    // player's seat of the test's skill, at the difficulty a first start
    // gives and the menus keep: Normal (the rivals at half their stage's
    // skill and 0.7 of their strength).
    void PlayCampaign(const char* seed) {
        setenv("QUORVEX_SEED", seed, 1);
        ShutDownGameAndSettings();
        ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
        ASSERT_EQ(g_GameSettings.m_fDifficulty, 0.5f) << "a first start's difficulty is Normal";
        ScopedDeathTally::ReadKillLines();
        g_GameSettings.m_s32GameMode = 0;
        g_GameSettings.m_strPlayerShip = "Jessica";
        ASSERT_EQ(CatchFatalError([] { g_Game.StartGame(); }), kNoFatalError);
        ASSERT_EQ(g_Campaign.m_Stages.size(), 3u);
        int won = 0;
        for (uint8_t u8Stage = 0; u8Stage < g_Campaign.m_Stages.size(); ++u8Stage) {
            SCOPED_TRACE(std::string("seed ") + seed + ", " + g_Campaign.m_Stages[u8Stage].m_strName);
            // The game's own step to the stage (the start took the first),
            // whatever became of the one before; then its match as its menu
            // starts it, running as when its opening dialog has been read.
            if (u8Stage > 0) {
                g_Campaign.m_u8CurrentStage = u8Stage - 1;
                g_Game.NextCampaignStage();
            }
            ASSERT_EQ(g_Campaign.m_u8CurrentStage, u8Stage);
            ASSERT_EQ(g_GameSettings.m_fDifficulty, 0.5f) << "the stage keeps the menus' difficulty";
            // The game's frames ran up to here: the start's own frame is short.
            g_Game.UpdateFrameTime();
            m_Clock.Advance(16);
            ASSERT_EQ(CatchFatalError([] { g_Game.StartLevel(); }), kNoFatalError);
            CLevel& level = *g_Game.m_pLevel;
            level.m_s32State = LEVEL_STATE_RUNNING;
            // Frames of 16 ms from here on (the start read its own from the clock).
            g_Game.m_u32FrameMs = 16;
            g_Game.m_fFrameSeconds = 0.016f;
            CShip& player = *level.GetShip(0);
            CAIPilot* pPilot = level.AcquireAIPilot();
            ASSERT_NE(pPilot, nullptr);
            ASSERT_TRUE(pPilot->AttachToShip(player, GetParam()));

            // Up to three quarters of an hour of the level alone on the fake
            // clock: two poor computer pilots miss each other a great deal,
            // and their duel may take half of it.
            const int announced = m_Tally.Total();
            const int contacts = m_Tally.shipContact;
            int deaths = 0;
            int frames = 0;
            ASSERT_EQ(CatchFatalError([&] {
                          PlayCountingDeaths(
                              level, m_Clock, 45 * 60 * 1000 / 16,
                              [&](uint32_t g) {
                                  ++deaths;
                                  if (DiedBeyondTheEdgeHeadingOut(level, g)) ++m_OutsideHeadingOut;
                              },
                              [&] { return level.m_bDecided != 0 || (++frames, false); });
                      }),
                      kNoFatalError);
            m_Tally.unannounced += deaths - (m_Tally.Total() - announced);
            m_StageMinutes[u8Stage] += float(frames) * 0.016f / 60.0f;
            m_StageDeaths[u8Stage] += deaths;
            m_StageContacts[u8Stage] += m_Tally.shipContact - contacts;
            EXPECT_TRUE(level.m_bDecided);
            if (level.m_bDecided && level.m_u8Winner == player.m_u8Team) {
                ++won;
                EXPECT_GE(player.m_s32Kills, 1) << "a stage won without a kill by the player";
            }
        }
        std::printf("seed %s, skill %d: %d of 3 stages won\n", seed, GetParam(), won);
    }

    // Each stage's figures summed over the seeds.
    std::string StageFigures() const {
        std::string text;
        const float fRuns = float(std::size(kSeeds));
        for (size_t i = 0; i < std::size(m_StageMinutes); ++i) {
            char line[160];
            std::snprintf(line, sizeof line, "\n  stage %zu: %.1f min a run, %d deaths, %d by ship contact", i + 1,
                          double(m_StageMinutes[i] / fRuns), m_StageDeaths[i], m_StageContacts[i]);
            text += line;
        }
        return text;
    }

    DeathTally m_Tally;
    ScopedDeathTally m_Counting{m_Tally};
    int m_OutsideHeadingOut = 0;  // ships lost beyond the edge on their way out
    float m_StageMinutes[3] = {};
    int m_StageDeaths[3] = {};
    int m_StageContacts[3] = {};
};

// Single campaigns scatter: the well's share is that of a pool of seeds.
TEST_P(CampaignFightTest, EveryWonStageHadAKillAndFewDieInTheWellOrOutside) {
    // Each seed's campaign plays in a process of its own, side by side.
    std::vector<std::string> names;
    for (const char* seed : kSeeds) names.push_back(std::string("the campaign of seed ") + seed);
    const std::vector<std::string> runs = PlayForked(names, [&](size_t i, std::ostream& out) {
        PlayCampaign(kSeeds[i]);
        out << m_Tally.Numbers() << ' ' << m_OutsideHeadingOut;
        for (size_t u = 0; u < std::size(m_StageMinutes); ++u)
            out << ' ' << m_StageMinutes[u] << ' ' << m_StageDeaths[u] << ' ' << m_StageContacts[u];
    });
    for (const std::string& run : runs) {
        std::istringstream in(run);
        m_Tally += DeathTally::FromNumbers(in);
        int outside = 0;
        in >> outside;
        m_OutsideHeadingOut += outside;
        for (size_t u = 0; u < std::size(m_StageMinutes); ++u) {
            float minutes = 0.0f;
            int deaths = 0, contacts = 0;
            in >> minutes >> deaths >> contacts;
            m_StageMinutes[u] += minutes;
            m_StageDeaths[u] += deaths;
            m_StageContacts[u] += contacts;
        }
    }
    const std::string figures = "skill " + std::to_string(GetParam()) + ": " + m_Tally.Figures() + ", " +
                                std::to_string(m_OutsideHeadingOut) + " beyond the edge heading out";
    std::printf("%s%s\n", figures.c_str(), StageFigures().c_str());
    EXPECT_LE(m_Tally.well * 100, m_Tally.Total() * 2) << figures;
    EXPECT_EQ(m_OutsideHeadingOut, 0) << figures;
}

INSTANTIATE_TEST_SUITE_P(Skills, CampaignFightTest, ::testing::Values(30, 50, 90),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "Skill" + std::to_string(info.param);
                         });

}  // namespace
