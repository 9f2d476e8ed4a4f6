#pragma once
// This copy of the game hosting the LAN match the tests play.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Support/FreePort.h"

inline constexpr const char* NET_TEST_LEVEL = "End of Space";

// Hosts the mode on the tests' level under the player's name, with no kill
// limit, a round of the length given (0: no end) and the computer ships
// given (skills; their ships drawn at random), on a free port that
// QUORVEX_NET_PORT names for the copies that join; the port. The caller
// checks the game is in its host state.
inline uint16_t HostLanMatch(int32_t s32Mode, const std::string& strName, int32_t s32RoundMs,
                             std::initializer_list<int32_t> computerSkills = {}) {
    const uint16_t u16Port = FreePort();
    setenv("QUORVEX_NET_PORT", std::to_string(u16Port).c_str(), 1);
    g_GameSettings.m_s32GameMode = s32Mode;
    g_GameSettings.m_strPlayerName = strName;
    g_GameSettings.m_strPlayerShip = "Beth";
    g_GameSettings.m_strLevel = NET_TEST_LEVEL;
    g_GameSettings.m_s32RoundLength = s32RoundMs;
    g_GameSettings.m_s32KillLimit = 0;
    for (std::string& strShip : g_GameSettings.m_strOpponentShips) strShip = "NONE";
    size_t i = 0;
    for (int32_t s32Skill : computerSkills) {
        g_GameSettings.m_strOpponentShips[i] = "RANDOM";
        g_GameSettings.m_s32AISkill[i++] = s32Skill;
    }
    g_Game.StartGame();
    return u16Port;
}
