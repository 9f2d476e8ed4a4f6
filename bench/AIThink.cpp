// Seven of the pack's ships under computer pilots in "End of Space", with
// the player's ship flying straight in slot 0, in the stand-in arena.
// think_share is the thinking of all seven pilots in one frame over a
// 16.7 ms frame: averaged over a simulated minute of frames, and for a frame
// in which all seven decide at once. level_objects is what each obstacle
// check walks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Core/Config.h"
#include "Core/Random.h"
#include "Pilots/AIPilot.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/StandInArena.h"
#include "World/Level.h"

#include "PackGame.h"

namespace {

constexpr int kPilots = 7;
constexpr double kFrameSeconds = 1.0 / 60.0;

// A computer pilot that keeps the time its thinking took.
class TimedAIPilot : public CAIPilot {
public:
    void Update() override {
        const auto start = std::chrono::steady_clock::now();
        CAIPilot::Update();
        m_fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double m_fSeconds = 0.0;
};

class Match {
public:
    Match() {
        g_RandomTable.Fill(11);
        g_bUseAI = 1;
        m_pLevel = Find<CLevel>("End of Space");
        m_pLevel->BuildFromScript();
        const char* names[kPilots + 1] = {"Beth", "Chief", "Jessica", "Jazz", "Laura", "Maelcum", "Miranda", "Razor"};
        for (int i = 0; i <= kPilots; ++i) {
            auto ship = std::make_unique<CShip>();
            *ship = *Find<CShip>(names[i]);
            ship->SetSlotIndex(static_cast<uint8_t>(i));
            ship->Spawn();
            // Spawn points are on a wide ring; half way in they meet sooner.
            const plat::Vec3 at = m_pLevel->m_VecSpawnPoints[static_cast<size_t>(i)] * 0.5f;
            ship->SetPosition(&at);
            ship->UpdateMatrix();
            if (i == 0) {
                ship->m_pPilot = &m_Player;
            } else {
                m_Pilots[i - 1].m_pHomeLevel = m_pLevel;
                m_Pilots[i - 1].AttachToShip(*ship, 10 + 15 * i);
            }
            m_Arena.m_pSlots[i] = ship.get();
            m_Ships.push_back(std::move(ship));
        }
        for (auto it = m_pLevel->LevelObjectsBegin(); it != m_pLevel->LevelObjectsEnd(); ++it) {
            m_LevelObjects.push_back(*it);
        }
    }
    ~Match() {
        for (auto& ship : m_Ships) ship->m_pPilot = nullptr;
        m_pLevel->Release();
    }

    void Frame() {
        m_Clock.Advance(16);
        g_Game.UpdateFrameTime();
        // Nobody stays dead, so all seven keep thinking about somebody.
        for (auto& ship : m_Ships) {
            if (!ship->IsActive()) ship->Spawn();
            ship->m_fHull = ship->m_fHullMax;
            ship->m_Shield.m_fEnergy = ship->m_Shield.m_fMaxEnergy;
        }
        m_Arena.Frame(m_LevelObjects);
    }

    double ThinkSeconds() const {
        double seconds = 0.0;
        for (const TimedAIPilot& pilot : m_Pilots) seconds += pilot.m_fSeconds;
        return seconds;
    }

    PackGame m_Game;
    plat::FakeClock& m_Clock = m_Game.m_Clock;
    CLevel* m_pLevel = nullptr;
    StandInArena m_Arena;
    ScriptedPilot m_Player;
    TimedAIPilot m_Pilots[kPilots];
    std::vector<std::unique_ptr<CShip>> m_Ships;
    std::vector<CCollidableObject*> m_LevelObjects;
};

// One frame per iteration, a simulated minute of them.
void BM_AIThinkPerFrame(benchmark::State& state) {
    Match match;
    for (auto _ : state) match.Frame();
    state.counters["think_share"] = match.ThinkSeconds() / static_cast<double>(state.iterations()) / kFrameSeconds;
    state.counters["level_objects"] = static_cast<double>(match.m_LevelObjects.size());
}
BENCHMARK(BM_AIThinkPerFrame)->Iterations(60 * 60)->Unit(benchmark::kMicrosecond);

// All seven decide in the same frame: every decision timer run out.
void BM_AIThinkAllDecide(benchmark::State& state) {
    Match match;
    for (int i = 0; i < 120; ++i) match.Frame();
    double seconds = 0.0;
    for (auto _ : state) {
        for (TimedAIPilot& pilot : match.m_Pilots) pilot.m_u32DecisionTimer = 0;
        const auto start = std::chrono::steady_clock::now();
        for (TimedAIPilot& pilot : match.m_Pilots) pilot.Think();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["think_share"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    state.counters["level_objects"] = static_cast<double>(match.m_LevelObjects.size());
}
BENCHMARK(BM_AIThinkAllDecide)->Unit(benchmark::kMicrosecond);

}  // namespace
