#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/TestHooks.h"

#include <cerrno>
#include <cstdlib>

#include "Core/AssetStore.h"
#include "Core/Random.h"
#include "HUD/HUDTextBoxComponent.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "Platform/Clock.h"

std::optional<uint32_t> ReadHookNumber(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(value);
}

uint32_t SeedStartupRandom() {
    const uint32_t seed = ReadHookNumber("QUORVEX_SEED").value_or(plat::TimeMs());
    g_RandomTable.Fill(seed);
    SeedRandom(seed);
    // Pirate luck draws from the C library's generator.
    std::srand(seed);
    return seed;
}

namespace {

// As a launch menu does: the menus show the playing screen (when the
// scripts have one), so Esc pauses and the title does not cover the fight.
void ShowPlayingMenu() {
    CMenu* pPlaying = nullptr;
    g_Assets.GetAsset("playing", pPlaying, false);
    if (pPlaying) g_MenuSystem.ChangeMenu(pPlaying, true);
}

}  // namespace

void StartMatchFromHook() {
    CHUDTextBoxComponent::m_bLogLines = ReadHookNumber("QUORVEX_LOG_HUD_TEXT").value_or(0) != 0;
    GameSettings& settings = g_GameSettings;
    settings.m_strPlayerShip = "Beth";
    if (const char* pszServer = std::getenv("QUORVEX_NET_JOIN"); pszServer && *pszServer) {
        settings.m_s32GameMode = 6;
        settings.m_strServerAddress = pszServer;
        if (settings.m_strPlayerName.empty()) settings.m_strPlayerName = "Client";
        g_Game.StartGame();
        // A join that found no server has shown why; that screen stays.
        if (g_Game.m_pStateFunction == &CGame::ClientState) ShowPlayingMenu();
        return;
    }
    const char* pszLevel = std::getenv("QUORVEX_START_MATCH");
    if (!pszLevel || !*pszLevel) return;
    const bool bHost = ReadHookNumber("QUORVEX_NET_HOST").value_or(0) == 1;
    settings.m_s32GameMode = bHost ? 5 : 2;
    if (bHost && settings.m_strPlayerName.empty()) settings.m_strPlayerName = "Host";
    settings.m_strLevel = pszLevel;
    const int32_t skills[GAME_SETTINGS_SLOTS - 1] = {10, 30, 50, 50, 70, 90, 100};
    for (size_t i = 0; i + 1 < GAME_SETTINGS_SLOTS; ++i) {
        // A host keeps all but one of the slots for the players who join.
        settings.m_strOpponentShips[i] = bHost && i > 0 ? "NONE" : "RANDOM";
        settings.m_s32AISkill[i] = skills[i];
    }
    settings.m_s32KillLimit = 10;
    settings.m_s32RespawnTime = 3000;
    settings.m_s32RoundLength = static_cast<int32_t>(ReadHookNumber("QUORVEX_ROUND_SECONDS").value_or(0) * 1000u);
    settings.m_fStrengthCoefficient.fill(1.0f);
    g_Game.StartGame();
    ShowPlayingMenu();
}
