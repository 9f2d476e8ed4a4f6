// One frame of a busy particle system: 5,000 live particles with size and
// colour fades updated at 1/60 s and drawn in batches into the null device.
// The budget is a tenth of a 60 Hz frame (1.7 ms) on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "Application/ParticleBuffer.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Effects/ParticleEmitter.h"
#include "Platform/NullGraphics.h"

namespace {

constexpr const char* SCRIPT =
    "ParticleSystem \"Bench\" 1.0 { EventSequence \"Cloud\" {"
    " EmitRate = 1000000 Lifetime = 1000000 NumParticles = 5000"
    " EmitRadius = XYZ(Random(-10, 10), Random(-10, 10), Random(5, 50)) Gravity = XYZ(0, Random(-1, 0), 0)"
    " initial Size = 1 initial Color = RGBA(1, 1, 1, 1) initial Velocity = XYZ(Random(-1, 1), 0, 0)"
    " fade so at 500000 Size = 3 fade so at 500000 Color = RGBA(1, 0, 0, 0) } }";

void BM_UpdateAndDraw5000Particles(benchmark::State& state) {
    plat::NullGraphicsSettings settings = plat::NullGraphicsSettings::Defaults();
    g_Display.m_pD3DDev = std::make_unique<plat::NullGraphicsDevice>(plat::PresentParams{}, settings);
    auto& device = static_cast<plat::NullGraphicsDevice&>(*g_Display.m_pD3DDev);
    device.SetRecording(false);
    g_vbParticles = device.CreateVertexBuffer(PARTICLE_VB_NUM * sizeof(VERTEX_PARTICLE), 0, D3DFVF_PARTICLE,
                                              plat::Pool::Default);
    device.SetStreamSource(g_vbParticles.get(), sizeof(VERTEX_PARTICLE));
    device.SetVertexFormat(D3DFVF_PARTICLE);
    g_ChaseCamera.m_CameraMatrix = plat::MatrixIdentity();

    CParticleEmitter emitter;
    if (!emitter.Compile(SCRIPT)) {
        state.SkipWithError(emitter.m_strStatus.c_str());
        return;
    }
    emitter.Activate();
    emitter.Update(1.0f / 60.0f);
    emitter.m_Sequences[0].m_bStopEmitting = true;
    for (auto _ : state) {
        emitter.Update(1.0f / 60.0f);
        emitter.Render();
    }
    state.counters["live"] = emitter.m_Sequences[0].m_s32LiveCount;
    g_vbParticles.reset();
    g_Display.m_pD3DDev.reset();
}
BENCHMARK(BM_UpdateAndDraw5000Particles)->Unit(benchmark::kMicrosecond);

}  // namespace
