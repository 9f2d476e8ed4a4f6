// One frame of shots as the level will run it: eight of the pack's ships
// flying under steering pilots (their controls and updates), 200 live
// projectiles (bolts, homing missiles, four scan rays and a blast) updated,
// the pair pass over the ships' shields, twenty of the pack's level objects (one split into
// leaf boxes) and the projectiles, then the rays resolved. Spent shots are
// launched again, so 200 stay live and some hit every frame. The counter
// share_of_frame is the time of one such frame over a 16.7 ms frame;
// relaunched counts the shots spent per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/Random.h"
#include "Display/DisplayMesh.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/StandInArena.h"
#include "World/LevelObject.h"

#include "PackGame.h"

namespace {

constexpr size_t kShots = 200;
constexpr size_t kRays = 4;
constexpr int kShips = 8;

float Spread(float range) { return (static_cast<float>(g_RandomTable.Next()) / RANDOM_MAX * 2.0f - 1.0f) * range; }

class Battle {
public:
    Battle() {
        const char* names[kShips] = {"Beth", "Chief", "Jessica", "Jazz", "Laura", "Maelcum", "Miranda", "Razor"};
        for (int i = 0; i < kShips; ++i) {
            auto ship = std::make_unique<CShip>();
            *ship = *Find<CShip>(names[i]);
            ship->SetSlotIndex(static_cast<uint8_t>(i));
            ship->Spawn();
            const plat::Vec3 at{Spread(120.0f), Spread(60.0f), Spread(120.0f)};
            ship->SetPosition(&at);
            ship->UpdateMatrix();
            // Each pilot holds its own gentle turn, so the ships circle.
            m_Pilots[i].m_fX = 0.5f + Spread(0.3f);
            m_Pilots[i].m_fY = 0.5f + Spread(0.1f);
            ship->m_pPilot = &m_Pilots[i];
            m_Arena.m_pSlots[i] = ship.get();
            m_Ships.push_back(std::move(ship));
        }
        const char* kinds[] = {"AsteroidSmall", "AsteroidMedium", "AsteroidSmall", "AsteroidMedium"};
        for (int i = 0; i < 20; ++i) {
            CLevelObject* pTemplate = Find<CLevelObject>(i == 0 ? "AsteroidLarge" : kinds[i % 4]);
            auto rock = std::make_unique<CLevelObject>(*pTemplate);
            const plat::Vec3 at{Spread(150.0f), Spread(80.0f), Spread(150.0f)};
            rock->SetPosition(&at);
            rock->UpdateMatrix();
            rock->Spawn();
            m_LevelObjects.push_back(rock.get());
            m_Rocks.push_back(std::move(rock));
        }
        m_pBolt = Find<CProjectile>("LaserBolt");
        m_pMissile = Find<CProjectile>("SidewinderMissile");
        m_pRay = Find<CProjectile>("NeutronRay");
        for (size_t i = 0; i < kShots; ++i) {
            m_Arena.m_Projectiles.push_back(std::make_unique<CProjectile>());
            Relaunch(i);
        }
    }

    void Frame() {
        // Keep everybody alive and shielded, so the pass keeps its size.
        for (auto& ship : m_Ships) {
            ship->m_fHull = ship->m_fHullMax;
            ship->m_Shield.m_fEnergy = ship->m_Shield.m_fMaxEnergy;
        }
        for (auto& rock : m_Rocks) rock->m_fHull = rock->m_fHullMax;
        m_Arena.Frame(m_LevelObjects);
        for (size_t i = 0; i < kShots; ++i) {
            if (!m_Arena.m_Projectiles[i]->m_bFinished) continue;
            Relaunch(i);
            ++m_u64Relaunched;
        }
    }

    uint64_t m_u64Relaunched = 0;

private:
    // Shot i again: from 60 to 100 units off a ship, aimed at it roughly.
    void Relaunch(size_t i) {
        const CProjectile* pTemplate = i < kRays ? m_pRay : (i % 5 == 0 || i == kRays ? m_pMissile : m_pBolt);
        CProjectile& shot = *m_Arena.m_Projectiles[i];
        shot = *pTemplate;
        const int owner = static_cast<int>(i % kShips);
        const int target = (owner + 1 + static_cast<int>(i % (kShips - 1))) % kShips;
        const plat::Vec3 aim = m_Ships[target]->m_VecPosition;
        const plat::Vec3 from = aim + plat::Vec3Normalize({Spread(1.0f), Spread(1.0f), Spread(1.0f) + 0.01f}) * 80.0f;
        const plat::Vec3 z = plat::Vec3Normalize(from - aim + plat::Vec3{Spread(3.0f), Spread(3.0f), Spread(3.0f)});
        plat::Matrix launch = plat::MatrixLookAtLH({0, 0, 0}, z, {0.3f, 1, 0.1f});
        launch = plat::MatrixTranspose(launch);
        launch.m[0][3] = launch.m[1][3] = launch.m[2][3] = 0.0f;
        launch.m[3][0] = from.x;
        launch.m[3][1] = from.y;
        launch.m[3][2] = from.z;
        launch.m[3][3] = 1.0f;
        shot.Launch(launch, m_Ships[owner].get(), static_cast<uint8_t>(target));
        if (i == kRays) shot.SetStage(2);  // the blast
    }

    StandInArena m_Arena;
    ScriptedPilot m_Pilots[kShips];
    std::vector<std::unique_ptr<CShip>> m_Ships;
    std::vector<std::unique_ptr<CLevelObject>> m_Rocks;
    std::vector<CCollidableObject*> m_LevelObjects;
    const CProjectile* m_pBolt = nullptr;
    const CProjectile* m_pMissile = nullptr;
    const CProjectile* m_pRay = nullptr;
};

void BM_ProjectileFrame(benchmark::State& state) {
    PackGame game;
    Battle battle;
    g_Game.m_u32FrameMs = 16;
    g_Game.m_fFrameSeconds = 0.016f;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        battle.Frame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["share_of_frame"] = seconds / static_cast<double>(state.iterations()) / 0.0167;
    // Shots spent (most of them on a hit) and launched again, per frame.
    state.counters["relaunched"] =
        benchmark::Counter(static_cast<double>(battle.m_u64Relaunched), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ProjectileFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
