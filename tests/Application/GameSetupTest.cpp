/*
 * Checks the match settings record and the reader of the game's constants script. The settings
 * tests cover default values and copying. Most constants tests go through the fixture's Load,
 * which writes a script, runs LoadGameConstants in that folder and hands back the outcome as text;
 * the values then appear in the global map g_GameConstants. That map outlives a test, so the
 * fixture clears it before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "Application/GameSetup.h"
#include "Core/DataBuffer.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

namespace {

// The record is made without braces, so the zeros have to come from the class itself and not from
// the way the test creates it.
TEST(GameSettings, StartsEmptyAndZero) {
    const GameSettings s;
    EXPECT_TRUE(s.m_strPlayerShip.empty());
    EXPECT_TRUE(s.m_strPlayerName.empty());
    EXPECT_TRUE(s.m_strLevel.empty());
    EXPECT_TRUE(s.m_strServerAddress.empty());
    EXPECT_EQ(s.m_s32NumAIPlayers, 0);
    for (size_t i = 0; i < GAME_SETTINGS_SLOTS; ++i) {
        EXPECT_EQ(s.m_s32AISkill[i], 0);
        EXPECT_EQ(s.m_u8Team[i], 0);
        EXPECT_TRUE(s.m_strOpponentShips[i].empty());
        EXPECT_EQ(s.m_fStrengthCoefficient[i], 0.0f);
    }
    EXPECT_EQ(s.m_fDifficulty, 0.0f);
    EXPECT_EQ(s.m_s32GameMode, 0);
    EXPECT_EQ(s.m_s32RoundLength, 0);
    EXPECT_EQ(s.m_s32KillLimit, 0);
    EXPECT_EQ(s.m_s32RespawnLimit, 0);
    EXPECT_EQ(s.m_s32RespawnTime, 0);
    EXPECT_EQ(s.m_s32Points, 0);
}

TEST(GameSettings, AssignmentReplacesEveryFieldWithOwnCopies) {
    GameSettings stage;
    stage.m_strPlayerShip = "Wraith";
    stage.m_strPlayerName = "Stage Pilot";
    stage.m_strLevel = "Asteroids";
    stage.m_strServerAddress = "10.1.2.3";
    stage.m_s32NumAIPlayers = 3;
    stage.m_s32AISkill[7] = 100;
    stage.m_u8Team[2] = 1;
    stage.m_strOpponentShips[0] = "RANDOM";
    stage.m_strOpponentShips[7] = "NONE";
    stage.m_fDifficulty = 0.75f;
    stage.m_fStrengthCoefficient[4] = 1.5f;
    stage.m_s32GameMode = 0;
    stage.m_s32RoundLength = 300000;
    stage.m_s32KillLimit = 10;
    stage.m_s32RespawnLimit = 2;
    stage.m_s32RespawnTime = 5000;
    stage.m_s32Points = 40;

    // The target starts with other values, among them game mode 2 where the stage has 0, so a copy
    // that skipped zero fields would fail.
    GameSettings current;
    current.m_strPlayerName = "Menu Pilot";
    current.m_strServerAddress = "0.0.0.0";
    current.m_s32GameMode = 2;
    current = stage;

    EXPECT_EQ(current.m_strPlayerShip, "Wraith");
    EXPECT_EQ(current.m_strPlayerName, "Stage Pilot");
    EXPECT_EQ(current.m_strLevel, "Asteroids");
    EXPECT_EQ(current.m_strServerAddress, "10.1.2.3");
    EXPECT_EQ(current.m_s32NumAIPlayers, 3);
    EXPECT_EQ(current.m_s32AISkill[7], 100);
    EXPECT_EQ(current.m_u8Team[2], 1);
    EXPECT_EQ(current.m_strOpponentShips[0], "RANDOM");
    EXPECT_EQ(current.m_strOpponentShips[7], "NONE");
    EXPECT_EQ(current.m_fDifficulty, 0.75f);
    EXPECT_EQ(current.m_fStrengthCoefficient[4], 1.5f);
    EXPECT_EQ(current.m_s32GameMode, 0);
    EXPECT_EQ(current.m_s32RoundLength, 300000);
    EXPECT_EQ(current.m_s32KillLimit, 10);
    EXPECT_EQ(current.m_s32RespawnLimit, 2);
    EXPECT_EQ(current.m_s32RespawnTime, 5000);
    EXPECT_EQ(current.m_s32Points, 40);

    // The copy is deep: changing it leaves the stage's record as it was.
    current.m_strOpponentShips[0] = "Hornet";
    current.m_strLevel += "2";
    EXPECT_EQ(stage.m_strOpponentShips[0], "RANDOM");
    EXPECT_EQ(stage.m_strLevel, "Asteroids");

    const GameSettings copied(stage);
    EXPECT_EQ(copied.m_strPlayerName, "Stage Pilot");
    EXPECT_EQ(copied.m_s32Points, 40);
}

// Writes the constants file into a fresh game folder and loads it there.
class GameConstantsTest : public ::testing::Test {
protected:
    // An entry left in the map would win over a loaded one, since the first value of a name is
    // kept.
    void SetUp() override { g_GameConstants.clear(); }
    void TearDown() override { g_GameConstants.clear(); }

    std::string Load(const std::string& text) {
        m_Dir.Write("Scripts/GameConstants.txt", text);
        // The loader opens its script by relative path, so the folder is current for the length of
        // this call.
        ScopedWorkingDir cwd(m_Dir.Path());
        return CatchFatalError([] { LoadGameConstants(); });
    }

    TempDir m_Dir;
};

TEST_F(GameConstantsTest, ReadsEntriesAndKeepsTheFirstOfARepeatedName) {
    // The keyword matches in any letter case, but names do not: maxshots is a new entry, while the
    // second MaxShots, 99, is dropped. That leaves four entries. 2147483647 is the largest signed
    // 32-bit value.
    const std::string text =
        "; tuning\n"
        "Projectile: MaxShots, 12\n"
        "projectile\tNegative -7 ; comment after the value\n"
        "PROJECTILE Big 2147483647\n"
        "Projectile MaxShots 99\n"
        "Projectile maxshots 3\n";
    ASSERT_EQ(Load(text), kNoFatalError);
    ASSERT_EQ(g_GameConstants.size(), 4u);
    EXPECT_EQ(g_GameConstants.at("MaxShots"), 12);
    EXPECT_EQ(g_GameConstants.at("maxshots"), 3);  // names compare exactly
    EXPECT_EQ(g_GameConstants.at("Negative"), -7);
    EXPECT_EQ(g_GameConstants.at("Big"), 2147483647);
}

TEST_F(GameConstantsTest, ValuesTakeEveryFormOfAScriptInteger) {
    // The prefix picks the base: 0x1F is 16 + 15 = 31, b101 is 4 + 1 = 5, and 017 is octal, 8 + 7
    // = 15. A sign may come before the prefix, so -0x10 is -16.
    ASSERT_EQ(Load("Projectile Hex 0x1F\nProjectile Binary b101\nProjectile Octal 017\n"
                   "Projectile Minus -0x10\nProjectile Plus +8\n"),
              kNoFatalError);
    EXPECT_EQ(g_GameConstants.at("Hex"), 31);
    EXPECT_EQ(g_GameConstants.at("Binary"), 5);
    EXPECT_EQ(g_GameConstants.at("Octal"), 15);
    EXPECT_EQ(g_GameConstants.at("Minus"), -16);
    EXPECT_EQ(g_GameConstants.at("Plus"), 8);
}

TEST_F(GameConstantsTest, StopsQuietlyAtTheFirstOtherToken) {
    struct Case {
        const char* text;
        size_t loaded;
    };
    // Reading ends at the first token that is not the keyword, even when valid entries follow:
    // Constant in front hides B, and End leaves just A.
    const Case cases[] = {
        {"Constant A 1\nProjectile B 2\n", 0},
        {"Projectile A 1\nEnd\nProjectile B 2\n", 1},
        {"", 0},
        {"; only a comment\n", 0},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so without this the A of the second case would be
        // counted in the third.
        g_GameConstants.clear();
        EXPECT_EQ(Load(c.text), kNoFatalError) << c.text;
        EXPECT_EQ(g_GameConstants.size(), c.loaded) << c.text;
    }
}

TEST_F(GameConstantsTest, EntryCutShortIsFatal) {
    struct Case {
        const char* text;
        const char* message;
    };
    // After the keyword, a name and an integer must follow. In the third case the token after A is
    // the next Projectile, which counts as A's bad value and not as a new entry.
    const Case cases[] = {
        {"Projectile A 1\nProjectile",
         "Game constant without a name in Scripts\\GameConstants.txt"},
        {"Projectile A",
         "Game constant <A> has no integer value in Scripts\\GameConstants.txt"},
        {"Projectile A\nProjectile B 2\n",
         "Game constant <A> has no integer value in Scripts\\GameConstants.txt"},
        {"Projectile A bad\n", "Game constant <A> has no integer value in Scripts\\GameConstants.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.text), c.message) << c.text;
    }
}

TEST_F(GameConstantsTest, MissingFileIsFatal) {
    // Nothing was written to this folder; entering it keeps a Scripts folder in the starting
    // directory from being found.
    ScopedWorkingDir cwd(m_Dir.Path());
    EXPECT_FATAL(LoadGameConstants(), "Unable to initialize data buffer");
}

TEST(ReadGameConstant, LeavesAnotherTokenUnread) {
    TempDir dir;
    const auto path = dir.Write("c.txt", "Weapon X 1\n");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open(path.string(), ":,\t "));
    // The token must be looked at without being taken: after the false return, GetToken still
    // gives Weapon.
    EXPECT_FALSE(ReadGameConstant(buffer));
    EXPECT_STREQ(buffer.GetToken(), "Weapon");
}

}  // namespace
