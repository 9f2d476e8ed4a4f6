// One game frame in the menus of the shipped pack on the null device: the
// title, the fast-action set-up and the controls screen, against an empty
// menu in the same run. "frame %" is the share of a 60 Hz frame on one
// core.
#include <benchmark/benchmark.h>

#include <chrono>

#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "PackGame.h"

namespace {

void MenuFrame(benchmark::State& state, const char* pszMenu) {
    // Outlives the game, which lets go of it at shutdown.
    CMenu empty;
    empty.m_strName = "empty";
    PackGame game;
    CMenu* pMenu = *pszMenu ? Find<CMenu>(pszMenu) : &empty;
    g_MenuSystem.ChangeMenu(pMenu, true);
    for (int i = 0; i < 60; ++i) {
        game.Advance(16);
        g_Game.RunFrame();
    }
    double seconds = 0.0;
    for (auto _ : state) {
        game.Advance(16);
        const auto start = std::chrono::steady_clock::now();
        g_Game.RunFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frame %"] = benchmark::Counter(seconds * 100.0 * 60.0 / static_cast<double>(state.iterations()));
}

BENCHMARK_CAPTURE(MenuFrame, empty, "");
BENCHMARK_CAPTURE(MenuFrame, title, "main");
BENCHMARK_CAPTURE(MenuFrame, fast_action, "fast_action");
BENCHMARK_CAPTURE(MenuFrame, controls, "options_controls");

}  // namespace
