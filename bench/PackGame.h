#pragma once
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Core/AssetStore.h"
#include "Platform/Clock.h"
#include "Platform/NullGraphics.h"

// The shipped game started headless in a copy of its folder, on a fake
// clock, its device keeping no record of the draw calls, as the game's own
// headless runs do.
class PackGame {
public:
    // prepare may edit the copied folder before the game starts on it.
    explicit PackGame(const std::function<void(const std::filesystem::path&)>& prepare = {}) {
        setenv("QUORVEX_VIDEO", "null", 1);
        setenv("QUORVEX_AUDIO", "null", 1);
        m_Dir = std::filesystem::temp_directory_path() / ("quorvex_bench_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_Dir);
        std::filesystem::copy(QUORVEX_GAME_DIR, m_Dir, std::filesystem::copy_options::recursive);
        if (prepare) prepare(m_Dir);
        std::filesystem::current_path(m_Dir);
        plat::InstallClock(&m_Clock);
        plat::NullGraphicsDefaults().record = false;
        CreateMainWindow();
        g_Game.Init();
    }
    ~PackGame() {
        g_Game.Shutdown();
        DestroyMainWindow();
        plat::InstallClock(nullptr);
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(m_Dir);
    }
    PackGame(const PackGame&) = delete;
    PackGame& operator=(const PackGame&) = delete;

    void Advance(uint32_t u32Ms) { m_Clock.Advance(u32Ms); }

    plat::FakeClock m_Clock{100000};

private:
    std::filesystem::path m_Dir;
};

template <class T>
T* Find(const char* name) {
    T* pAsset = nullptr;
    g_Assets.GetAsset(name, pAsset);
    return pAsset;
}
