// Compiling particle scripts at start-up: a script of 100 sequences of 20
// events, and one ten times as large, in the same run, so the two times
// show how the compile grows with the script (it should grow in step).
#include <benchmark/benchmark.h>

#include <string>

#include "Effects/ParticleEmitter.h"

namespace {

std::string MakeScript(int sequences) {
    std::string text = "ParticleSystem \"Bench\" 1.0 {\n Position = XYZ(0, 1, 2)\n";
    for (int s = 0; s < sequences; ++s) {
        text += " EventSequence \"Seq" + std::to_string(s) + "\" {\n"
                "  EmitRate = Random(10, 20) Lifetime = 2 NumParticles = 10\n"
                "  Gravity = XYZ(0, -1, 0) EmitRadius = XYZ(Random(-1, 1), 0, Random(-1, 1))\n";
        for (int e = 0; e < 5; ++e) {
            const std::string t = std::to_string(e * 0.4);
            text += "  at " + t + " Size = Random(1, 2)  // grow\n";
            text += "  fade so at " + t + " Color = RGBA(1, 0.5, Random(0, 1), 1)\n";
            text += "  at Random(" + t + ", 2) Velocity = XYZ(Random(-1, 1), 2, 0)\n";
            text += "  fade so final ParticlePos = XYZ(0, 0, " + t + ")\n";
        }
        text += " }\n";
    }
    return text + "}\n";
}

void BM_CompileParticleScript(benchmark::State& state) {
    const std::string text = MakeScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CParticleEmitter emitter;
        if (!emitter.Compile(text.c_str())) {
            state.SkipWithError(emitter.m_strStatus.c_str());
            return;
        }
        benchmark::DoNotOptimize(emitter.m_Sequences.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
// 100 sequences of 20 events should compile well within one 60 Hz frame
// (16.7 ms); 1000 should take about ten times as long.
BENCHMARK(BM_CompileParticleScript)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
