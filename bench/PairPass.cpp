// The level's pair pass alone, on the pack's "End of Space" with its
// debris field raised so the level holds about 300, 1,000 and 3,000
// collidables (the generators' own placement), after ten simulated seconds
// of a match of eight ships that hold their fire. Each size runs with the
// broad phase and with the plain all-pairs loop; the counter collidables
// is the size of the pass, overlapping_pairs what survives the broad phase.
#include <benchmark/benchmark.h>

#include <string>

#include "Core/AssetStore.h"
#include "Core/Random.h"
#include "Ships/ScriptedPilot.h"
#include "World/BroadPhase.h"
#include "World/Level.h"
#include "PackGame.h"
#include "Support/EndOfSpaceMatch.h"

namespace {

constexpr uint32_t kFrameMs = 16;
constexpr int kWarmUpFrames = 10000 / kFrameMs;

void BM_PairPass(benchmark::State& state) {
    const int field = static_cast<int>(state.range(0));
    PackGame game([field](const std::filesystem::path& dir) { RaiseEndOfSpaceDebris(dir, field); });
    SetUpEndOfSpaceMatch(3000);
    CLevel* pLevel = nullptr;
    g_Assets.GetAsset(g_GameSettings.m_strLevel, pLevel);
    pLevel->Start();
    ScriptedPilot pilots[LEVEL_SHIP_SLOTS];
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        pilots[g].m_fX = 0.5f + (static_cast<float>(g_RandomTable.Next()) / RANDOM_MAX - 0.5f) * 0.6f;
        pilots[g].m_fY = 0.5f;
        CShip& ship = *pLevel->GetShip(g);
        ship.m_pPilot = &pilots[g];
        ship.SetThrottle(ship.m_fTopSpeed * 0.5f);
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
        game.Advance(kFrameMs);
        g_Game.UpdateFrameTime();
        pLevel->Update();
    }
    pLevel->m_bBroadPhase = state.range(1) != 0;
    for (auto _ : state) pLevel->CheckPairs();
    state.counters["collidables"] = static_cast<double>(pLevel->m_Collidables.size());
    // The pairs whose spheres overlap: what the exact test still has to run
    // whatever the broad phase, so it tells how crowded the field is.
    CBroadPhase overlaps;
    state.counters["overlapping_pairs"] =
        static_cast<double>(overlaps.FindPairs(pLevel->m_Collidables, g_Game.m_fFrameSeconds).size());
    pLevel->Unload();
}

// Field counts that make about 300, 1,000 and 3,000 collidables; broad
// phase on (1) and off (0).
BENCHMARK(BM_PairPass)
    ->ArgsProduct({{290, 1150, 3600}, {1, 0}})
    ->ArgNames({"field", "broad_phase"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
