#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Core/Timer.h"
#include "GameHarness.h"
#include "Support/FatalErrorHook.h"

namespace {

using FrameTest = GameHarness;

TEST_F(FrameTest, FrameTimeIsTheGameClockStepInMillisecondsAndSeconds) {
    StartGame();
    Frame(0);
    struct Step {
        uint32_t u32AdvanceMs;
        uint32_t u32ExpectedMs;
    };
    // Variable steps, nothing capped: a long stall is one long frame.
    const Step steps[] = {{16, 16}, {33, 33}, {0, 0}, {5000, 5000}, {1, 1}};
    for (const Step& step : steps) {
        Frame(step.u32AdvanceMs);
        EXPECT_EQ(g_Game.m_u32FrameMs, step.u32ExpectedMs);
        EXPECT_FLOAT_EQ(g_Game.m_fFrameSeconds, static_cast<float>(step.u32ExpectedMs) * 0.001f);
    }
}

// In a match the level moves in whole 16 ms steps of the game clock: short
// frames add up, frames of 0 ms lose nothing, a long one runs its steps, and
// a stall runs no more than fifteen, so no ship leaps across the arena.
TEST_F(FrameTest, AMatchAdvancesInWholeStepsAtMostFifteenAFrame) {
    StartGame();
    g_GameSettings.m_s32GameMode = 2;
    g_Game.StartGame();
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
    struct Case {
        uint32_t u32Frames, u32FrameMs;
        uint64_t u64Steps;
    };
    const Case cases[] = {{15, 1, 0}, {1, 1, 1}, {1000, 0, 0}, {3, 5, 0}, {1, 1, 1}, {1, 40, 2},
                          {1, 8, 1},  {1, 5000, 15}, {1, 16, 1}, {62, 16, 62}};
    for (const Case& c : cases) {
        const uint64_t u64Before = g_Game.m_u64LevelSteps;
        for (uint32_t i = 0; i < c.u32Frames; ++i) Frame(c.u32FrameMs);
        EXPECT_EQ(g_Game.m_u64LevelSteps - u64Before, c.u64Steps)
            << c.u32Frames << " frames of " << c.u32FrameMs << " ms ran the wrong number of level steps";
    }
    // The stall's rules clock went on with the game clock: the level is not
    // left seconds behind it.
    EXPECT_LT(g_Timer.GetElapsedMs() - g_Game.m_u32LevelClockMs, LEVEL_STEP_MS);
}

TEST_F(FrameTest, TimeWhilePausedIsNotCountedAndThePausedMenuStateSleeps) {
    StartGame();
    Frame(10);
    g_Game.Pause(PAUSE_KEY);
    const uint32_t u32Before = m_Clock.NowMs();
    Frame(500);
    // The paused frame slept 10 ms on the clock and counted nothing.
    EXPECT_EQ(m_Clock.NowMs() - u32Before, 510u);
    EXPECT_EQ(g_Game.m_u32FrameMs, 0u);
    g_Game.Resume(PAUSE_KEY);
    Frame(20);
    EXPECT_EQ(g_Game.m_u32FrameMs, 20u);
}

// What the pause reasons do, step by step: bit 1 is every window reason,
// bit 2 the Pause key, and the game runs again only when no bit is left.
enum class Act { Pause1, Resume1, Toggle2, Toggle1 };
struct PauseCase {
    const char* pszName;
    std::vector<Act> acts;
    uint8_t u8Reasons;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.pszName; }


class PauseTableTest : public GameHarness, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTableTest, LeavesTheExpectedReasonsAndClock) {
    StartGame();
    for (Act act : GetParam().acts) {
        switch (act) {
            case Act::Pause1: g_Game.Pause(PAUSE_WINDOW); break;
            case Act::Resume1: g_Game.Resume(PAUSE_WINDOW); break;
            case Act::Toggle2: g_Game.TogglePause(PAUSE_KEY); break;
            case Act::Toggle1: g_Game.TogglePause(PAUSE_WINDOW); break;
        }
    }
    EXPECT_EQ(g_Game.m_u8PauseReasons, GetParam().u8Reasons);
    EXPECT_EQ(g_Game.IsPaused(), GetParam().u8Reasons != 0);
    // The game clock runs exactly when nothing pauses the game.
    const uint32_t u32Before = g_Timer.GetElapsedMs();
    m_Clock.Advance(100);
    EXPECT_EQ(g_Timer.GetElapsedMs() - u32Before, GetParam().u8Reasons ? 0u : 100u);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, PauseTableTest,
    ::testing::Values(PauseCase{"NothingRuns", {}, 0}, PauseCase{"WindowPauses", {Act::Pause1}, 1},
                      PauseCase{"WindowResumes", {Act::Pause1, Act::Resume1}, 0},
                      PauseCase{"KeyToggles", {Act::Toggle2}, 2},
                      PauseCase{"KeyTogglesBack", {Act::Toggle2, Act::Toggle2}, 0},
                      // Pause held, then the window deactivated and back:
                      // still paused until Pause is pressed again.
                      PauseCase{"KeyOutlastsWindow", {Act::Toggle2, Act::Pause1, Act::Resume1}, 2},
                      PauseCase{"KeyThenWindowThenKey", {Act::Toggle2, Act::Pause1, Act::Toggle2}, 1},
                      // One resume with bit 1 ends every window reason.
                      PauseCase{"OneResumeEndsAllWindowReasons", {Act::Pause1, Act::Pause1, Act::Resume1}, 0},
                      PauseCase{"ResumeWithoutPause", {Act::Resume1}, 0},
                      PauseCase{"BothToggled", {Act::Toggle1, Act::Toggle2}, 3}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.pszName); });

TEST_F(FrameTest, PausingBeforeStartUpDoesNothing) {
    g_Game.Pause(PAUSE_KEY);
    EXPECT_EQ(g_Game.m_u8PauseReasons, 0);
}

// The game mode of the set-up record picks the state a new game enters.
struct ModeCase {
    int32_t s32Mode;
    CGame::StateFunction pState;
    const char* pszName;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.pszName; }


class StartGameModeTest : public GameHarness, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StartGameModeTest, ChoosesTheStateFunction) {
    StartGame();
    g_GameSettings.m_s32GameMode = GetParam().s32Mode;
    g_Game.StartGame();
    EXPECT_TRUE(g_Game.m_pStateFunction == GetParam().pState);
    // The state runs its frames.
    Frame(16);
    Frame(16);
    EXPECT_EQ(g_Game.m_u32FrameMs, 16u);
}

INSTANTIATE_TEST_SUITE_P(Modes, StartGameModeTest,
                         ::testing::Values(ModeCase{1, &CGame::FastActionState, "FastActionTeams"},
                                           ModeCase{2, &CGame::FastActionState, "FastActionFreeForAll"},
                                           ModeCase{3, &CGame::MenuState, "ThreeStartsNothing"},
                                           ModeCase{4, &CGame::MenuState, "FourStartsNothing"},
                                           ModeCase{7, &CGame::Mode7State, "MenuControlledLevel"},
                                           ModeCase{-1, &CGame::MenuState, "UnknownNegative"},
                                           ModeCase{42, &CGame::MenuState, "UnknownLarge"}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.pszName); });

TEST_F(FrameTest, EndGameReturnsEveryMatchStateToTheMenus) {
    StartGame();
    for (int32_t s32Mode : {1, 2, 7}) {
        g_GameSettings.m_s32GameMode = s32Mode;
        g_Game.StartGame();
        ASSERT_FALSE(g_Game.m_pStateFunction == &CGame::MenuState) << s32Mode;
        g_Game.EndGame();
        EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState) << s32Mode;
    }
    // In the menus there is nothing to end.
    g_Game.EndGame();
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
}

TEST_F(FrameTest, TheFastActionEndRefusesOtherModes) {
    StartGame();
    g_GameSettings.m_s32GameMode = 2;
    g_Game.StartGame();
    g_GameSettings.m_s32GameMode = 3;
    EXPECT_FATAL(g_Game.EndGame(), "CGame::CleanUpFastActionGame - Unsupported Game Mode");
}

TEST_F(FrameTest, TheHelpScreenReplacesTheStateFunction) {
    m_Dir.Write("Scripts/Menus/Main.txt", "menu help-1\n");
    StartGame();
    Frame(16);
    g_bHelpScreen[0] = 1;
    Frame(50);
    // The state did not run, so the frame time was not taken.
    EXPECT_EQ(g_Game.m_u32FrameMs, 16u);
    g_bHelpScreen[0] = 0;
    Frame(20);
    EXPECT_EQ(g_Game.m_u32FrameMs, 70u);
}

TEST_F(FrameTest, TheFrameRateTextCountsTheFramesOfTheLastSecond) {
    StartGame();
    g_bShowFPS = 1;
    // The first frame prints at once; then 60 ms frames print again once
    // more than 1000 ms have passed, at the 17th frame after it.
    Frame(60);
    EXPECT_EQ(g_Game.GetFpsText(), "fps: 1");
    for (int i = 0; i < 16; ++i) Frame(60);
    EXPECT_EQ(g_Game.GetFpsText(), "fps: 1");
    Frame(60);
    EXPECT_EQ(g_Game.GetFpsText(), "fps: 17");
}

}  // namespace
