// One frame of the HUD: its update and its draw with the text flush, the
// shipped layout over eight ships with the score list, a target and the
// focus overlay on, on the null device and through OpenGL (skipped without
// a display). "frame %" is the share of a 60 Hz frame on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include "Core/AssetStore.h"
#include "Core/PackedFile.h"
#include "Core/Timer.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/LoadShippedHUD.h"
#include "NullDisplay.h"
#include "Platform/WindowSdl.h"
#include "Ships/StandInArena.h"

namespace {

// The OpenGL device in a real 1024 x 768 window with the real fonts.
struct GLDisplay {
    GLDisplay() {
        if (!window.Create("bench", 1024, 768)) return;
        g_Display.SetWindow(&window);
        ready = g_Display.Create() && g_Display.SetDisplayMode(DisplayModeRecord{1024, 768, 0, 0, 32, 0}) &&
                g_TextMaster.Create();
    }
    ~GLDisplay() {
        g_TextMaster.Release();
        g_Display.Release();
        g_Display.SetWindow(nullptr);
    }
    plat::SdlWindow window;
    bool ready = false;
};

template <class Display>
struct ShippedHUD {
    ShippedHUD() {
        if constexpr (std::is_same_v<Display, GLDisplay>) {
            if (!display.ready) return;
        }
        std::filesystem::current_path(QUORVEX_GAME_DIR);
        if (!g_Timer.Start()) std::abort();
        g_GraphicsPack.Open("Graphics.zip");
        hud = LoadShippedHUD();
        if (!hud) std::abort();
        for (uint8_t slot = 0; slot < 8; ++slot) {
            CShip& ship = ships[slot];
            ship.m_strDisplayName = "Pilot " + std::to_string(slot);
            ship.m_u8SlotIndex = slot;
            ship.m_u8Team = slot % 2;
            ship.m_u8Flags = 0;
            ship.m_fHull = ship.m_fHullMax = 100.0f;
            ship.m_Shield.m_fEnergy = ship.m_Shield.m_fMaxEnergy = 50.0f;
            ship.m_WorldMatrix = plat::MatrixIdentity();
            ship.m_VecPosition = {slot * 40.0f - 140.0f, slot * 5.0f, 200.0f + slot * 30.0f};
            arena.m_pSlots[slot] = &ship;
        }
        ships[0].m_u8TargetSlot = ships[0].m_u8AimedShipSlot = 1;
        ships[0].m_fLockProgress = 0.5f;
        arena.m_bTeamGame = true;
        hud->SetTeamGame(true);
        hud->SetScoreColumns(3);
        hud->UpdatePilotSlots();
        hud->FillScoreList();
        hud->ShowScoreList();
        for (int i = 0; i < 8; ++i) hud->m_pMessageBox->AddLine("Pilot " + std::to_string(i) + " scored a kill");
    }
    ~ShippedHUD() {
        g_Assets.FreeAll();
        g_GraphicsPack.Close();
        g_Timer.Release();
    }
    Display display;
    StandInArena arena;
    CShip ships[8];
    CHUD* hud = nullptr;
};

template <class Display>
void BM_HUDFrame(benchmark::State& state) {
    ShippedHUD<Display> shipped;
    if (!shipped.hud) {
        state.SkipWithError("no display");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g_Display.BeginScene();
        shipped.hud->Update(&shipped.ships[0]);
        shipped.hud->Draw(&shipped.ships[0]);
        g_Display.EndScene();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["frame %"] = elapsed.count() / static_cast<double>(state.iterations()) * 60.0 * 100.0;
}
BENCHMARK_TEMPLATE(BM_HUDFrame, NullDisplay);
BENCHMARK_TEMPLATE(BM_HUDFrame, GLDisplay);

}  // namespace
