// How close to their host and how smoothly LAN clients draw the ships they
// are told of: a host and three forked clients of the shipped pack, computer
// pilots flying every ship, three seeded fights of 40 s each over links of
// 0, 15 +- 10 and 40 +- 20 ms (the last two now and then holding a burst for
// 200 to 400 ms), in 16 ms frames. For each link it reports the remote
// ships' drift from the host's (90th and 99th percentile, most), the longest
// one ship stayed over 50 units off, the most a ship moved in a frame as a
// share of its speed times the frame (and the frames above 1.5), the most it
// turned beyond its host's turn (and the frames above 5 degrees), the
// outright placements (and those neither at a ship's coming nor
// after a stall), and the longest a client ran a remote ship's extra or
// special apart from the host's copy. A fourth run stops a client or the host for 1, 2 and
// 3 s and reports, per stall, how long after it every ship was back within
// 5 units; the last two play the 15 ms link in frames of 2 and 33 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "PackGame.h"
#include "Support/GameGlobals.h"
#include "Support/LanTrack.h"

namespace {

void Report(benchmark::State& state, const LanTrackFigures& pooled) {
    if (!pooled.strError.empty()) state.SkipWithError(pooled.strError.c_str());
    state.counters["drift_p90"] = pooled.fDriftP90;
    state.counters["drift_p99"] = pooled.fDriftP99;
    state.counters["drift_max"] = pooled.fDriftMax;
    state.counters["longest_off_50_ms"] = pooled.u32LongestOffMs;
    state.counters["worst_move_x_speed"] = pooled.fWorstMoveShare;
    state.counters["frames_over_1_5_x_speed"] = pooled.fastFrames;
    state.counters["worst_turn_beyond_host_deg"] = pooled.fWorstTurnExcessDeg;
    state.counters["frames_over_5_deg_beyond_host"] = pooled.sharpFrames;
    state.counters["placements"] = pooled.placements;
    state.counters["stray_placements"] = pooled.strayPlacements;
    state.counters["abilities_apart_ms"] = pooled.u32LongestAbilityApartMs;
    for (size_t i = 0; i < pooled.catchUpMs.size(); ++i)
        state.counters["catch_up_ms_" + std::to_string(i)] = pooled.catchUpMs[i];
}

LanTrackFigures Fights(PackGame& game, const LanLink& link, const std::vector<const char*>& seeds,
                       const std::vector<LanStall>& stalls, uint32_t u32FrameMs = 16) {
    LanTrackFigures pooled;
    for (const char* seed : seeds) {
        setenv("QUORVEX_SEED", seed, 1);
        ShutDownGameAndSettings();
        g_Game.Init();
        pooled.Add(PlayLanTrack(game.m_Clock, u32FrameMs, 40 * 1000, link, stalls));
    }
    unsetenv("QUORVEX_SEED");
    return pooled;
}

void BM_LanShipTrack(benchmark::State& state) {
    const LanLink link{static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)),
                       static_cast<double>(state.range(2)) / 1000.0};
    PackGame game;
    LanTrackFigures pooled;
    for (auto _ : state) pooled = Fights(game, link, {"4242", "77", "2027"}, {});
    Report(state, pooled);
}

// Client 0, the host, client 1, the host, client 2, the host: 1, 1, 2, 2,
// 3 and 3 s.
void BM_LanShipTrackStalls(benchmark::State& state) {
    PackGame game;
    LanTrackFigures pooled;
    for (auto _ : state)
        pooled = Fights(game, {}, {"4242"},
                        {{0, 5000, 1000}, {-1, 10000, 1000}, {1, 15000, 2000}, {-1, 21000, 2000}, {2, 27000, 3000},
                         {-1, 34000, 3000}});
    Report(state, pooled);
}

// The 15 +- 10 ms link in frames of 2 and 33 ms.
void BM_LanShipTrackFrames(benchmark::State& state) {
    PackGame game;
    LanTrackFigures pooled;
    for (auto _ : state) pooled = Fights(game, {15, 10, 0.005}, {"4242"}, {}, static_cast<uint32_t>(state.range(0)));
    Report(state, pooled);
}

BENCHMARK(BM_LanShipTrack)
    ->Args({0, 0, 0})
    ->Args({15, 10, 5})
    ->Args({40, 20, 10})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_LanShipTrackStalls)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LanShipTrackFrames)->Arg(2)->Arg(33)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
