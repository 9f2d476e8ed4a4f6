// The level's pairwise collision test, one pair per iteration: pairs whose
// spheres are apart (the common case), pairs that touch through the fixed
// points, and pairs that need the full sweep of a fast object.
#include <benchmark/benchmark.h>

#include "Collision/CollisionObject.h"

namespace {

CollisionShape BoxShape(float half, float radius) {
    CollisionShape shape;
    shape.m_pRoot = std::make_shared<CollisionBoxNode>();
    shape.m_pRoot->m_VecMin = {-half, -half, -half};
    shape.m_pRoot->m_VecMax = {half, half, half};
    shape.m_fOuterRadius = radius;
    shape.m_fOuterRadiusSq = radius * radius;
    return shape;
}

void RunPair(benchmark::State& state, float distance, float speed) {
    plat::Matrix ma = plat::MatrixIdentity();
    plat::Matrix mb = plat::MatrixTranslation(0, 0, distance);
    float speedA = speed;
    CCollisionObject a, b;
    a.Setup(BoxShape(1.0f, 30.0f), &ma, 2, nullptr, &speedA, nullptr);
    b.Setup(BoxShape(0.1f, 0.2f), &mb, 8, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.TestCollision(b, 1.0f / 60.0f));
    }
}

void BM_PairSpheresApart(benchmark::State& state) { RunPair(state, 100.0f, 60.0f); }
void BM_PairFixedPointContact(benchmark::State& state) { RunPair(state, 1.2f, 60.0f); }
// A miss after sweeping: the ship is inside the sphere but not on a course
// into the box, so every step runs (speed 600 at 60 frames: 10 units).
void BM_PairFullSweepMiss(benchmark::State& state) { RunPair(state, 20.0f, 600.0f); }

BENCHMARK(BM_PairSpheresApart);
BENCHMARK(BM_PairFixedPointContact);
BENCHMARK(BM_PairFullSweepMiss);

}  // namespace
