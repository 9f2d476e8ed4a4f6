// The same seeded five-minute fights of the shipped pack played through the
// game's own frame at frame lengths from 1 to 50 ms (a thousand to twenty
// frames a second), eight computer pilots, the player's ship flown by one of
// skill 70, three seeds on each of the two arenas. For each frame length it
// reports the deaths a match and what share of them weapons, ramming and
// the well caused, and the processor time of the level's steps and of whole
// frames per second of game time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>

#include "Application/TestHooks.h"
#include "PackGame.h"
#include "Support/DeathTally.h"
#include "Support/FramePacedMatch.h"

namespace {

constexpr uint32_t kFiveMinutesMs = 5 * 60 * 1000;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_FiveMinuteFights(benchmark::State& state) {
    const uint32_t u32FrameMs = static_cast<uint32_t>(state.range(0));
    PackGame game;
    DeathTally tally;
    ScopedDeathTally counting(tally);
    CAIPilot playerPilot;
    int deaths = 0, matches = 0;
    double frameCpu = 0.0, levelCpu = 0.0, gameSeconds = 0.0;
    for (auto _ : state) {
        for (const char* arena : {"End of Space", "Broken Moon"}) {
            for (const char* seed : {"4242", "77", "2027"}) {
                setenv("QUORVEX_SEED", seed, 1);
                setenv("QUORVEX_START_MATCH", arena, 1);
                g_Game.Shutdown();
                g_GameSettings = GameSettings{};
                g_Game.Init();
                ScopedDeathTally::ReadKillLines();
                StartMatchFromHook();
                const uint64_t u64LevelNs = g_Game.m_u64LevelStepCpuNs;
                const double start = ThreadCpuSeconds();
                const FramePacedMatch match = PlayFramePaced(game.m_Clock, playerPilot, u32FrameMs, kFiveMinutesMs);
                frameCpu += ThreadCpuSeconds() - start;
                levelCpu += static_cast<double>(g_Game.m_u64LevelStepCpuNs - u64LevelNs) * 1e-9;
                gameSeconds += static_cast<double>(match.frames * u32FrameMs) * 0.001;
                deaths += match.deaths;
                ++matches;
            }
        }
    }
    g_Game.Shutdown();
    playerPilot.m_pHomeLevel = nullptr;
    unsetenv("QUORVEX_SEED");
    unsetenv("QUORVEX_START_MATCH");
    const double d = deaths > 0 ? deaths : 1;
    state.counters["deaths_a_match"] = static_cast<double>(deaths) / matches;
    state.counters["weapons_pct"] = 100.0 * tally.weapons / d;
    state.counters["contact_pct"] = 100.0 * tally.shipContact / d;
    state.counters["well_pct"] = 100.0 * tally.well / d;
    state.counters["level_cpu_ms_per_game_s"] = 1000.0 * levelCpu / gameSeconds;
    state.counters["frame_cpu_ms_per_game_s"] = 1000.0 * frameCpu / gameSeconds;
}

BENCHMARK(BM_FiveMinuteFights)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(33)->Arg(50)->Iterations(1)->Unit(
    benchmark::kSecond);

}  // namespace
