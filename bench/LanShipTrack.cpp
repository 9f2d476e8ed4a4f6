// How smoothly and how close to its host a LAN client draws the ships it
// is told of: a host and a forked client of the shipped pack in three
// seeded fights of 30 s each, both drawing frames of 2, 16 or 33 ms. For each
// frame length it reports the most a remote ship moved in one frame as a
// share of its speed times the frame's length, the frames above 1.5 of it,
// and the client's drift from the host's copy at the same clock (units).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "PackGame.h"
#include "Support/GameGlobals.h"
#include "Support/LanTrack.h"

namespace {

void BM_LanShipTrack(benchmark::State& state) {
    const uint32_t u32FrameMs = static_cast<uint32_t>(state.range(0));
    PackGame game;
    LanTrackFigures pooled;
    for (auto _ : state) {
        for (const char* seed : {"4242", "77", "2027"}) {
            setenv("QUORVEX_SEED", seed, 1);
            ShutDownGameAndSettings();
            g_Game.Init();
            pooled.Add(PlayLanTrack(game.m_Clock, u32FrameMs, 30 * 1000));
        }
    }
    unsetenv("QUORVEX_SEED");
    if (!pooled.strError.empty()) state.SkipWithError(pooled.strError.c_str());
    state.counters["worst_move_x_speed"] = pooled.fWorstMoveShare;
    state.counters["frames_above_1_5"] = pooled.fastFrames;
    state.counters["drift_median"] = pooled.fDriftMedian;
    state.counters["drift_p90"] = pooled.fDriftP90;
    state.counters["drift_max"] = pooled.fDriftMax;
}

BENCHMARK(BM_LanShipTrack)->Arg(2)->Arg(16)->Arg(33)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
