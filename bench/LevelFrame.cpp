// One frame of a whole match on the pack's "End of Space": eight ships
// under bench pilots that hold their fire and a turn each, after ten
// simulated seconds of play, so shots, deaths and respawns are under way.
// The frame is the level's update, the chase camera and the level's render
// on the null device. It runs on the level as shipped (field 0) and with
// its debris field raised to 3,000 (about 2,950 collidables after the
// warm-up). The counter share_of_frame is the time of one frame over a
// 16.7 ms frame, on one core.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Core/AssetStore.h"
#include "Core/Random.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Platform/NullGraphics.h"
#include "Ships/ScriptedPilot.h"
#include "World/Level.h"
#include "PackGame.h"
#include "Support/EndOfSpaceMatch.h"

namespace {

constexpr uint32_t kFrameMs = 16;
constexpr int kWarmUpFrames = 10000 / kFrameMs;

class Match {
public:
    explicit Match(PackGame& game) : m_Game(game) {
        SetUpEndOfSpaceMatch(3000);
        // The null device's call record is for tests; here it would only grow.
        static_cast<plat::NullGraphicsDevice*>(g_Display.GetD3DDevice())->SetRecording(false);
        g_Assets.GetAsset(g_GameSettings.m_strLevel, m_pLevel);
        m_pLevel->Start();
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            ScriptedPilot& pilot = m_Pilots[g];
            pilot.Hold(GAME_ACTION_FIRE);
            pilot.m_fX = 0.5f + (static_cast<float>(g_RandomTable.Next()) / RANDOM_MAX - 0.5f) * 0.6f;
            pilot.m_fY = 0.5f + (static_cast<float>(g_RandomTable.Next()) / RANDOM_MAX - 0.5f) * 0.2f;
            CShip& ship = *m_pLevel->GetShip(g);
            ship.m_pPilot = &pilot;
            ship.m_u32WeaponGroups = 1;
            ship.SetThrottle(ship.m_fTopSpeed * 0.5f);
        }
        for (int i = 0; i < kWarmUpFrames; ++i) Frame();
    }
    ~Match() { m_pLevel->Unload(); }
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    void Frame() {
        m_Game.Advance(kFrameMs);
        g_Game.UpdateFrameTime();
        m_pLevel->Update();
        g_ChaseCamera.Follow(0, m_pLevel->GetShip(0)->m_WorldMatrix, g_Game.m_fFrameSeconds);
        m_pLevel->Render();
    }

    CLevel* m_pLevel = nullptr;

private:
    PackGame& m_Game;
    ScriptedPilot m_Pilots[LEVEL_SHIP_SLOTS];
};

void BM_LevelFrame(benchmark::State& state) {
    const int field = static_cast<int>(state.range(0));
    PackGame game([field](const std::filesystem::path& dir) {
        if (field > 0) RaiseEndOfSpaceDebris(dir, field);
    });
    Match match(game);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        match.Frame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["share_of_frame"] = seconds / static_cast<double>(state.iterations()) / 0.0167;
    state.counters["live_projectiles"] = static_cast<double>(match.m_pLevel->m_LiveProjectiles.size());
    state.counters["collidables"] = static_cast<double>(match.m_pLevel->m_Collidables.size());
}

BENCHMARK(BM_LevelFrame)->ArgName("field")->Arg(0)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
