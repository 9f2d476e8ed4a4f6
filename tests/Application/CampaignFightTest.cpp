// The shipped campaign's three stages flown by a computer pilot in the
// player's seat: a stage is won by fighting, so every won stage saw the
// player shoot down at least one rival. Leading the rivals into the well or
// out past the arena's edge wins nothing: the pilots stay clear of both.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Application/Campaign.h"
#include "Core/Timer.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Pilots/AIPilot.h"
#include "Ships/Ship.h"
#include "Support/FatalErrorHook.h"
#include "Support/LevelDeaths.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

namespace {

struct CampaignCase {
    const char* seed;
    int32_t s32Skill;  // of the pilot in the player's seat
};

class CampaignFightTest : public ShippedGameTest, public ::testing::WithParamInterface<CampaignCase> {
protected:
    void SetUp() override {
        setenv("QUORVEX_SEED", GetParam().seed, 1);
        ShippedGameTest::SetUp();
    }
    void TearDown() override {
        ShippedGameTest::TearDown();
        unsetenv("QUORVEX_SEED");
    }
};

TEST_P(CampaignFightTest, EveryWonStageHadAKillByThePlayer) {
    g_GameSettings.m_s32GameMode = 0;
    g_GameSettings.m_strPlayerShip = "Jessica";
    ASSERT_EQ(CatchFatalError([] { g_Game.StartGame(); }), kNoFatalError);
    ASSERT_EQ(g_Campaign.m_Stages.size(), 3u);
    int won = 0;
    int deaths = 0;
    int outside = 0;  // ships lost to the drain beyond the arena's edge
    for (uint8_t u8Stage = 0; u8Stage < g_Campaign.m_Stages.size(); ++u8Stage) {
        SCOPED_TRACE(g_Campaign.m_Stages[u8Stage].m_strName);
        // The stage's match as its menu starts it, then running as when its
        // opening dialog has been read.
        g_Campaign.m_u8CurrentStage = u8Stage;
        g_GameSettings = g_Campaign.m_Stages[u8Stage].m_Settings;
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
        ASSERT_TRUE(pPilot->AttachToShip(player, GetParam().s32Skill));

        // Up to twenty minutes of the level alone on the fake clock; a duel
        // of two computer pilots is decided in a few.
        ASSERT_EQ(CatchFatalError([&] {
                      PlayCountingDeaths(
                          level, m_Clock, 20 * 60 * 1000 / 16,
                          [&](uint32_t g) {
                              ++deaths;
                              if (level.m_SlotInfo[g].m_bOutOfBounds && !level.GetShip(g)->m_bHitThisFrame) ++outside;
                          },
                          [&] { return level.m_bDecided != 0; });
                  }),
                  kNoFatalError);
        EXPECT_TRUE(level.m_bDecided);
        if (level.m_bDecided && level.m_u8Winner == player.m_u8Team) {
            ++won;
            EXPECT_GE(player.m_s32Kills, 1) << "a stage won without a kill by the player";
        }
        std::printf("%s: %s, player's kills %d\n", g_Campaign.m_Stages[u8Stage].m_strName.c_str(),
                    !level.m_bDecided ? "undecided" : level.m_u8Winner == player.m_u8Team ? "won" : "lost",
                    player.m_s32Kills);
    }
    std::printf("seed %s, skill %d: %d of 3 stages won; %d of %d deaths beyond the edge\n", GetParam().seed,
                GetParam().s32Skill, won, outside, deaths);
    EXPECT_LE(outside, 1) << outside << " of " << deaths << " deaths beyond the arena's edge";
}

INSTANTIATE_TEST_SUITE_P(Seeds, CampaignFightTest,
                         ::testing::Values(CampaignCase{"4242", 50}, CampaignCase{"77", 50}, CampaignCase{"2027", 50},
                                           CampaignCase{"4242", 90}, CampaignCase{"77", 90}, CampaignCase{"2027", 90}),
                         [](const ::testing::TestParamInfo<CampaignCase>& info) {
                             return std::string("Seed") + info.param.seed + "_Skill" + std::to_string(info.param.s32Skill);
                         });

}  // namespace
