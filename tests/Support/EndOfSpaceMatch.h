#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Application/GameSetup.h"

// A free-for-all on the pack's "End of Space": the player's "Beth" against
// seven random computer ships of skill 50, shared by the tests and
// benchmarks that play a whole match.
inline void SetUpEndOfSpaceMatch(int32_t s32RespawnMs) {
    g_GameSettings.m_s32GameMode = 2;
    g_GameSettings.m_strLevel = "End of Space";
    g_GameSettings.m_strPlayerShip = "Beth";
    for (std::string& name : g_GameSettings.m_strOpponentShips) name = "RANDOM";
    g_GameSettings.m_s32AISkill.fill(50);
    g_GameSettings.m_fStrengthCoefficient.fill(1.0f);
    g_GameSettings.m_s32RespawnTime = s32RespawnMs;
}

// Raises the debris field of the level script in a copy of the game folder
// to the count; false when the script has no such field.
inline bool RaiseEndOfSpaceDebris(const std::filesystem::path& gameDir, int count) {
    const std::filesystem::path path = gameDir / "Scripts" / "Levels" / "EndOfSpace.txt";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string from = "Generate Field 60 ";
    const size_t at = script.find(from);
    if (at == std::string::npos) return false;
    script.replace(at, from.size(), "Generate Field " + std::to_string(count) + " ");
    std::ofstream(path, std::ios::trunc) << script;
    return true;
}
