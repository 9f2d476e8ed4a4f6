// Glyphs per second through the text master: queueing a HUD's worth of text
// each frame and flushing it, on the null device with the fixed-cell fonts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Display/TextMaster.h"
#include "NullDisplay.h"

namespace {

void BM_QueuedTextPerFrame(benchmark::State& state) {
    NullDisplay display;
    const int texts = static_cast<int>(state.range(0));
    std::vector<std::string> lines;
    size_t glyphs = 0;
    for (int i = 0; i < texts; ++i) {
        lines.push_back("Ship " + std::to_string(i) + ": hull 100% shield 75%");
        for (char ch : lines.back()) glyphs += ch != ' ';
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < texts; ++i)
            g_TextMaster.TextOut(lines[i].c_str(), 10.0f, 12.0f * i, (i & 1) ? 0xFFFFFFFF : 0xFF00FF00);
        // One text that changes every frame, like the frame rate.
        g_TextMaster.TextOut(("FPS " + std::to_string(frame++ % 1000)).c_str(), 0, 0, 0xFFFFFFFF);
        g_TextMaster.Flush();
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(glyphs) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueuedTextPerFrame)->Arg(10)->Arg(60);

void BM_LayOutNewText(benchmark::State& state) {
    NullDisplay display;
    CFont2D* font = g_TextMaster.GetFont(g_DefaultFont);
    const char* text = "The quick brown fox jumps over the lazy dog";  // 35 glyphs
    for (auto _ : state) benchmark::DoNotOptimize(font->BuildText(text));
    state.counters["glyphs/s"] = benchmark::Counter(35.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayOutNewText);

}  // namespace
