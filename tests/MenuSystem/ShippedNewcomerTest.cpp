// A new player's first starts: no saved settings, no progress, every list
// of the set-up left on the entry the shipped menus open it on, and nothing
// pressed once the fight begins. His ship must live long enough for him to
// find the controls, while the stronger skills stay on offer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "MenuSystem/MenuImage.h"
#include "Ships/Ship.h"
#include "ShippedMenusFixture.h"
#include "World/Level.h"

namespace {

// Game time a fight is watched for at most; a ship alive at its end counts
// as living that long.
constexpr uint32_t WATCH_MS = 60000;

class ShippedNewcomerTest : public ShippedMenusTest {
protected:
    // The game started afresh on the copied folder with this seed, as a
    // first run finds it: no config.ini, no progress file.
    void StartAsNewcomer(uint32_t u32Seed) {
        ShutDownGameAndSettings();
        std::filesystem::remove(m_Dir.Path() / "config.ini");
        std::filesystem::remove(m_Dir.Path() / "Quorvex.dat");
        setenv("QUORVEX_SEED", std::to_string(u32Seed).c_str(), 1);
        ASSERT_EQ(CatchFatalError([] { ASSERT_TRUE(g_Game.Init()); }), kNoFatalError);
    }

    // From the intro to the title.
    void ToTitle() {
        Frames(2);
        Tap(SCAN_ESC);
        ASSERT_EQ(Current(), "main");
    }

    // The strongest skill left on the LAN host's list, which sets both of
    // its computer pilots, and the player back on the title without a
    // match: what a player who looked round the set-ups before training
    // leaves behind.
    void LeaveTheStrongestSkillOnTheLanHost() {
        Tap(SCAN_W);
        ASSERT_EQ(Current(), "lan_host");
        const CMenuImage* pNext = Object<CMenuImage>("HostSkillsNext");
        ASSERT_NE(pNext, nullptr);
        for (int i = 0; i < 3; ++i) ClickOn(*pNext);
        ASSERT_EQ(g_GameSettings.m_s32AISkill[0], 100);
        Tap(SCAN_ESC);
        ASSERT_EQ(Current(), "main");
    }

    // From the title to the screen behind its key, then its own start key.
    void StartFromTitle(uint8_t u8TitleKey, const char* pszScreen) {
        Tap(u8TitleKey);
        ASSERT_EQ(Current(), pszScreen);
        Tap(SCAN_1);
        ASSERT_TRUE(g_Game.m_pLevel && g_Game.m_pLevel->m_bReady);
    }

    // Game milliseconds from the level's start until the player's ship is
    // first lost, the player pressing nothing; WATCH_MS when it outlives the
    // watch, or the fight ends first.
    uint32_t FirstDeathMs() {
        CLevel* pLevel = g_Game.m_pLevel;
        const uint32_t u32Start = pLevel->m_u32StartTime;
        const auto elapsed = [&] { return g_Timer.GetElapsedMs() - u32Start; };
        while (elapsed() < WATCH_MS && g_Game.m_pLevel == pLevel && pLevel->GetShip(0)->IsActive()) Frame(16);
        return g_Game.m_pLevel == pLevel ? std::min(elapsed(), WATCH_MS) : WATCH_MS;
    }

    // The median over ten seeds of the first death, each seed's figure
    // printed for whoever changes the pilots or the content. The route is
    // what the player does on the title first.
    template <class Route>
    uint32_t MedianFirstDeathMs(uint8_t u8TitleKey, const char* pszScreen, Route route) {
        std::vector<uint32_t> times;
        for (uint32_t u32Seed = 1; u32Seed <= 10; ++u32Seed) {
            StartAsNewcomer(u32Seed);
            ToTitle();
            route();
            if (::testing::Test::HasFatalFailure()) return 0;
            StartFromTitle(u8TitleKey, pszScreen);
            if (::testing::Test::HasFatalFailure()) return 0;
            times.push_back(FirstDeathMs());
            std::printf("%s seed %u: first death at %u ms\n", pszScreen, u32Seed, times.back());
        }
        std::sort(times.begin(), times.end());
        return (times[4] + times[5]) / 2;
    }
};

TEST_F(ShippedNewcomerTest, AnIdleNewcomerLivesTwentySecondsInFastAction) {
    EXPECT_GE(MedianFirstDeathMs(SCAN_1, "fast_action", [] {}), 20000u);
}

// Training sets its own rival and skill, so it is the same fight whatever
// the set-up screens were left on; a fresh start alone would not show that,
// since the skill list already opens on the gentlest.
TEST_F(ShippedNewcomerTest, AnIdleNewcomerLivesTwentySecondsInTrainingWhateverASetUpWasLeftOn) {
    const uint32_t u32Median =
        MedianFirstDeathMs(SCAN_3, "training", [this] { LeaveTheStrongestSkillOnTheLanHost(); });
    EXPECT_GE(u32Median, 20000u) << "training's rival flew at skill " << g_GameSettings.m_s32AISkill[0] << " in "
                                 << g_GameSettings.m_strOpponentShips[0];
}

// Each skill list opens on its gentlest entry, and stepping on offers the
// stronger skills a practised player knows, to every computer pilot the
// list sets.
TEST_F(ShippedNewcomerTest, EachSkillListOpensOnTheGentlestAndKeepsTheStrongerOnes) {
    struct SkillList {
        uint8_t u8TitleKey;
        const char* pszScreen;
        const char* pszNextArrow;
        std::vector<size_t> opponents;
    };
    const SkillList lists[] = {
        {SCAN_1, "fast_action", "FastActionSkillsNext", {1}},
        {SCAN_W, "lan_host", "HostSkillsNext", {0, 1}},
    };
    for (const SkillList& list : lists) {
        SCOPED_TRACE(list.pszScreen);
        StartAsNewcomer(1);
        Frames(2);
        Tap(SCAN_ESC);
        Tap(list.u8TitleKey);
        ASSERT_EQ(Current(), list.pszScreen);
        const CMenuImage* pNext = Object<CMenuImage>(list.pszNextArrow);
        ASSERT_NE(pNext, nullptr);
        std::vector<int32_t> skills;
        for (int i = 0; i < 5; ++i) {
            const int32_t s32Skill = g_GameSettings.m_s32AISkill[list.opponents[0]];
            for (size_t uOpponent : list.opponents) EXPECT_EQ(g_GameSettings.m_s32AISkill[uOpponent], s32Skill);
            skills.push_back(s32Skill);
            ClickOn(*pNext);
        }
        EXPECT_EQ(skills.back(), skills.front()) << "the list goes round";
        EXPECT_LT(skills[0], 50);
        EXPECT_EQ(std::vector<int32_t>(skills.begin() + 1, skills.end() - 1), (std::vector<int32_t>{50, 75, 100}));
    }
}

}  // namespace
