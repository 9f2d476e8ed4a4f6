// The same seeded fight played through the game's own frame at frame
// lengths from a display of a thousand frames a second to one of twenty:
// the pilots fight as hard, and die of the same things, at every rate.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/TestHooks.h"
#include "Support/BuildKind.h"
#include "Support/DeathTally.h"
#include "Support/FatalErrorHook.h"
#include "Support/ForkedRuns.h"
#include "Support/FramePacedMatch.h"
#include "Support/GameGlobals.h"
#include "Support/ScatteredSeeds.h"
#include "Support/ShippedGameFixture.h"

namespace {

constexpr uint32_t kFiveMinutesMs = 5 * 60 * 1000;
const char* const kArenas[] = {"End of Space", "Broken Moon"};

class FrameRateMatchTest : public ShippedGameTest {
protected:
    void TearDown() override {
        ShippedGameTest::TearDown();
        m_PlayerPilot.m_pHomeLevel = nullptr;
    }

    FramePacedMatch Play(const char* arena, const char* seed, uint32_t u32FrameMs, uint32_t u32GameMs) {
        setenv("QUORVEX_SEED", seed, 1);
        setenv("QUORVEX_START_MATCH", arena, 1);
        // A start takes its seed afresh: the game is started again for it.
        ShutDownGameAndSettings();
        EXPECT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
        ScopedDeathTally::ReadKillLines();
        EXPECT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
        if (!g_Game.m_pLevel) {
            ADD_FAILURE() << arena << " did not start";
            return {};
        }
        FramePacedMatch match;
        EXPECT_EQ(CatchFatalError([&] { match = PlayFramePaced(m_Clock, m_PlayerPilot, u32FrameMs, u32GameMs); }),
                  kNoFatalError);
        std::printf("%s seed %s, %u ms frames: %d deaths in %llu frames, %llu level steps\n", arena, seed, u32FrameMs,
                    match.deaths, static_cast<unsigned long long>(match.frames),
                    static_cast<unsigned long long>(match.steps));
        return match;
    }

    DeathTally m_Tally;
    ScopedDeathTally m_Counting{m_Tally};
    CAIPilot m_PlayerPilot;
};

// The fight the pilots are tuned for, at sixty frames a second: the pilots
// kill each other with their weapons, rarely by ramming, never much by the
// well. Single matches scatter (13 to 37 deaths, none to over a third by
// contact), so the goals are held by a pool of the 15 scattered seeds on each
// arena. It is the fight ComputerPilotDeathsTest measured over 240 matches
// (End of Space 21.0 deaths a match, 14.5% by contact; Broken Moon 24.3 and
// 5.8%; 25 other seeds played here gave End of Space 21.6 and 16.5%, a
// match's deaths scattering by 5.2): over both arenas 22.7 deaths a match,
// 9.8% contact and 89% weapons, and a pool of this size scatters by 0.84
// deaths a match, 1.3 points of contact and 1.3 of weapons. The goals stand
// 3.2 of those deviations below the deaths (20 a match), 4 above the contact
// (15%) and 11 below the weapons (75%). This pool: 22.7 deaths a match, 8.1%
// contact, 90.7% weapons, none by the well.
TEST_F(FrameRateMatchTest, TheSixtyHertzFightMeetsItsGoal) {
    // Each arena's pool plays in a process of its own, side by side.
    std::vector<std::string> names;
    for (const char* arena : kArenas) names.push_back(std::string("the pool of ") + arena);
    const std::vector<std::string> pools = PlayForked(names, [&](size_t a, std::ostream& out) {
        int matches = 0, deaths = 0;
        for (const char* seed : kScatteredSeeds) {
            deaths += Play(kArenas[a], seed, 16, kFiveMinutesMs).deaths;
            ++matches;
            if (HasFailure() || kSanitizedBuild) break;
        }
        out << matches << ' ' << deaths << ' ' << m_Tally.Numbers();
    });
    if (HasFailure()) return;
    int matches = 0, deaths = 0;
    for (const std::string& pool : pools) {
        std::istringstream in(pool);
        int poolMatches = 0, poolDeaths = 0;
        in >> poolMatches >> poolDeaths;
        matches += poolMatches;
        deaths += poolDeaths;
        m_Tally += DeathTally::FromNumbers(in);
    }
    const DeathTally& t = m_Tally;
    const std::string figures = std::to_string(matches) + " matches at 16 ms frames: " + t.Figures();
    std::printf("%s\n", figures.c_str());
    EXPECT_EQ(t.Total(), deaths) << "every death has its kill line; " << figures;
    // One match an arena is no pool: the goals are the normal build's.
    if (kSanitizedBuild) return;
    EXPECT_GE(deaths, 20 * matches) << "the pilots fight; " << figures;
    EXPECT_GE(t.weapons * 100, deaths * 75) << figures;
    EXPECT_LE(t.shipContact * 100, deaths * 15) << figures;
    EXPECT_LE(t.well * 10, deaths) << figures;
}

// At any other frame length the level runs the same steps: the fight ends
// with every ship where it ended at sixty frames a second, with the same
// kills and deaths, to the last bit.
class FrameLengthTest : public FrameRateMatchTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(FrameLengthTest, PlaysTheSixtyHertzFightStepForStep) {
    const uint32_t u32FrameMs = GetParam();
    // A minute holds a few deaths on each arena; a thousand frames a second
    // costs the most to draw, and half a minute holds a death or two.
    const uint32_t u32GameMs = (kSanitizedBuild ? 30 : 60) * 1000;
    for (const char* arena : kArenas) {
        const FramePacedMatch reference = Play(arena, "4242", 16, u32GameMs);
        const FramePacedMatch match = Play(arena, "4242", u32FrameMs, u32GameMs);
        EXPECT_EQ(match.steps, reference.steps) << arena << ": the level moved on by other steps";
        EXPECT_EQ(match.deaths, reference.deaths) << arena << ": " << match.deaths << " deaths at " << u32FrameMs
                                                  << " ms frames, " << reference.deaths << " at 16 ms";
        EXPECT_EQ(match.state, reference.state) << arena << " at " << u32FrameMs
                                                << " ms frames ended elsewhere than at 16 ms";
        if (!kSanitizedBuild) {
            EXPECT_GT(reference.deaths, 0) << arena << ": a fight with no deaths shows little";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameLengthTest, ::testing::Values(1u, 4u, 50u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return std::to_string(info.param) + "ms";
                         });

}  // namespace
