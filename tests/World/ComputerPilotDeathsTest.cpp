// Five minutes of eight computer pilots on each shipped arena, the player's
// ship flown by one as well, every death sorted by what the announcer is
// told killed it: the pilots die by each other's weapons, not by ramming
// each other or falling into the well.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Application/Emcee.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/HudMessageBox.h"
#include "Application/TestHooks.h"
#include "Core/Timer.h"
#include "Ships/DamageInfo.h"
#include "Pilots/AIPilot.h"
#include "Ships/Ship.h"
#include "Support/FatalErrorHook.h"
#include "Support/LevelDeaths.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"
#include "World/PhysicEffectObject.h"

namespace {

// What a match's deaths came from.
struct DeathTally {
    int weapons = 0;       // a ship's shot, missile, bomb or special
    int shipContact = 0;   // two ships' shields touching
    int well = 0;          // the black hole
    int scenery = 0;       // rocks, planets and the field's mines, nobody's
    int unannounced = 0;   // hull run out outside the arena
    int Total() const { return weapons + shipContact + well + scenery + unannounced; }
};

DeathTally* s_pTally = nullptr;

// Every kill line becomes "actor|category": an actor left as "%actor" means
// no ship struck the blow.
void CountKillLine(const std::string&, const std::string& text, int32_t) {
    const size_t bar = text.rfind('|');
    if (!s_pTally || bar == std::string::npos) return;
    const bool bByShip = text.compare(0, bar, "%actor") != 0;
    const int category = std::atoi(text.c_str() + bar + 1);
    if (category == WEAPON_ID_COLLISION_BLACK_HOLE) {
        ++s_pTally->well;
    } else if (category == WEAPON_ID_COLLISION_GENERIC && bByShip) {
        ++s_pTally->shipContact;
    } else if (bByShip) {
        ++s_pTally->weapons;
    } else {
        ++s_pTally->scenery;
    }
}

struct MatchCase {
    const char* arena;
    const char* seed;
};

class ComputerPilotDeathsTest : public ShippedGameTest, public ::testing::WithParamInterface<MatchCase> {
protected:
    void SetUp() override {
        setenv("QUORVEX_SEED", GetParam().seed, 1);
        ShippedGameTest::SetUp();
        m_SavedLines = g_Emcee.m_WeaponKillLines;
        for (size_t i = 0; i < g_Emcee.m_WeaponKillLines.size(); ++i)
            g_Emcee.m_WeaponKillLines[i] = {"%actor|" + std::to_string(i)};
        s_pTally = &m_Tally;
        g_pfnHudMessageBox = CountKillLine;
    }
    void TearDown() override {
        g_pfnHudMessageBox = nullptr;
        s_pTally = nullptr;
        g_Emcee.m_WeaponKillLines = m_SavedLines;
        ShippedGameTest::TearDown();
        m_PlayerPilot.m_pHomeLevel = nullptr;
        unsetenv("QUORVEX_START_MATCH");
        unsetenv("QUORVEX_SEED");
    }

    DeathTally m_Tally;
    decltype(g_Emcee.m_WeaponKillLines) m_SavedLines;
    // Outlives the game's shutdown, which still sees the player's ship.
    CAIPilot m_PlayerPilot;
};

TEST_P(ComputerPilotDeathsTest, MostDeathsAreByWeaponsFewByRammingOrTheWell) {
    setenv("QUORVEX_START_MATCH", GetParam().arena, 1);
    ASSERT_EQ(CatchFatalError([] { StartMatchFromHook(); }), kNoFatalError);
    ASSERT_NE(g_Game.m_pLevel, nullptr);
    CLevel& level = *g_Game.m_pLevel;
    g_GameSettings.m_s32KillLimit = 1000000;  // no one wins: the fight goes on
    // The player's pilot sees the level's wells and rocks as the level's own
    // computer pilots do.
    m_PlayerPilot.m_pHomeLevel = &level;
    ASSERT_TRUE(m_PlayerPilot.AttachToShip(*level.GetShip(0), 70));

    int deaths = 0;
    ASSERT_EQ(CatchFatalError([&] {
                  PlayCountingDeaths(
                      level, m_Clock, 5 * 60 * 1000 / 16, [&](uint32_t) { ++deaths; }, [] { return false; });
              }),
              kNoFatalError);
    DeathTally& t = m_Tally;
    t.unannounced = deaths - t.Total();
    const std::string figures = std::string(GetParam().arena) + " seed " + GetParam().seed + ": " +
                                std::to_string(deaths) + " deaths, weapons " + std::to_string(t.weapons) +
                                ", ship contact " + std::to_string(t.shipContact) + ", well " +
                                std::to_string(t.well) + ", scenery " + std::to_string(t.scenery) +
                                ", unannounced " + std::to_string(t.unannounced);
    std::printf("%s\n", figures.c_str());
    EXPECT_GE(deaths, 10) << "the pilots fight; " << figures;
    EXPECT_GE(t.weapons * 10, deaths * 6) << figures;
    EXPECT_LE(t.shipContact * 10, deaths * 2) << figures;
    EXPECT_LE(t.well * 10, deaths) << figures;
}

const MatchCase kMatches[] = {
    {"End of Space", "4242"}, {"End of Space", "77"}, {"End of Space", "2027"},
    {"Broken Moon", "4242"},  {"Broken Moon", "77"},  {"Broken Moon", "2027"},
};

INSTANTIATE_TEST_SUITE_P(Arenas, ComputerPilotDeathsTest, ::testing::ValuesIn(kMatches),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             std::string name = std::string(info.param.arena) + "_" + info.param.seed;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
