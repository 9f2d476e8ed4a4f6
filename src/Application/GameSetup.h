#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class CDataBuffer;

// Every per-opponent and per-slot array of the setup record has this many
// entries.
inline constexpr std::size_t GAME_SETTINGS_SLOTS = 8;

// The match the player is about to start or is playing. The menus fill it
// field by field, a campaign stage replaces it whole, the network host sends
// its rules to the clients. Copies are deep, so a stage's copy never shares
// text with the global record.
struct GameSettings {
    // The player's ship asset; while the campaign mode is being chosen, the
    // campaign to start.
    std::string m_strPlayerShip;
    std::string m_strPlayerName;
    std::string m_strLevel;
    std::string m_strServerAddress;
    // Computer opponents asked for in network matches.
    int32_t m_s32NumAIPlayers = 0;
    // Skill 0 to 100 of opponent i, who plays in ship slot i + 1.
    std::array<int32_t, GAME_SETTINGS_SLOTS> m_s32AISkill{};
    // Entry 0 is the player's team, entry i + 1 opponent i's; teams are 0 and 1.
    std::array<uint8_t, GAME_SETTINGS_SLOTS> m_u8Team{};
    // Ship asset of opponent i; "NONE" leaves the slot empty, "RANDOM" lets
    // the level start pick one.
    std::array<std::string, GAME_SETTINGS_SLOTS> m_strOpponentShips;
    float m_fDifficulty = 0.0f;
    // By ship slot: how a campaign stage scales the computer ship's strength.
    std::array<float, GAME_SETTINGS_SLOTS> m_fStrengthCoefficient{};
    // 0 to 9, which game state a new game enters.
    int32_t m_s32GameMode = 0;
    // Game-clock milliseconds from the level start to the round's end; 0 is
    // no limit.
    int32_t m_s32RoundLength = 0;
    int32_t m_s32KillLimit = 0;
    int32_t m_s32RespawnLimit = 0;
    // Milliseconds between a death and the respawn.
    int32_t m_s32RespawnTime = 0;
    int32_t m_s32Points = 0;
};

extern GameSettings g_GameSettings;

// Named integers read at start-up; names compare exactly.
extern std::map<std::string, int32_t> g_GameConstants;

inline constexpr const char* GAME_CONSTANTS_SCRIPT = "Scripts\\GameConstants.txt";

// Reads the game constants file into g_GameConstants; fatal when it cannot
// be opened or an entry is cut short.
void LoadGameConstants();

// One "Projectile <name> <integer>" entry; false, consuming nothing, on any
// other token, which ends the file. A name already present keeps its first
// value.
bool ReadGameConstant(CDataBuffer& buffer);
