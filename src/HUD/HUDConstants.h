#pragma once
#include <array>
#include <cstdint>

// Fixed values of the HUD manager.

// Team colours by index: 0 no team, 1 team 0 ("Red"), 2 team 1 ("Blue").
inline constexpr std::array<uint32_t, 3> HUD_TEAM_COLORS{0xFFBFBFFF, 0xFFFF9F9F, 0xFF9F9FFF};
// The colour index of a team: 1 and 2 for teams 0 and 1, 0 without a team
// or outside a team game.
inline constexpr uint32_t HUDTeamIndex(uint8_t u8Team, bool bTeamGame = true) {
    return bTeamGame && u8Team < 2 ? u8Team + 1u : 0u;
}
// The focus overlay's hull bar by the same index, and its shield bar.
inline constexpr std::array<uint32_t, 3> HUD_FOCUS_HULL_COLORS{0xFFFF9F9F, 0xFFFF9F9F, 0xFF9F9FFF};
inline constexpr uint32_t HUD_FOCUS_SHIELD_COLOR = 0xFFEEEE22;

// Team names by team index, then the weapon-count prefixes of the weapon list.
inline constexpr std::array<const char*, 5> HUD_TEAM_AND_COUNT_TEXTS{"None", "Red", "Blue", "1x ", "2x "};

inline constexpr std::array<const char*, 7> HUD_SCORE_COLUMN_TITLES{
    "Remote ID", "Local ID", "Player", "Character", "Team", "Score", "Ping",
};
// Which score-list columns each column set shows, in title order.
inline constexpr std::array<std::array<uint8_t, 7>, 4> HUD_SCORE_COLUMN_SETS{{
    {0, 1, 1, 1, 0, 1, 0},
    {0, 1, 1, 1, 1, 1, 0},
    {1, 1, 1, 1, 0, 1, 1},
    {1, 1, 1, 1, 1, 1, 1},
}};

// The score list's background, from the list's position (1024 x 768
// units): narrow enough to stay clear of the target box on its right and
// the combo count on its left, tall enough for the title, eight pilots and
// the two team totals below them.
inline constexpr float HUD_SCORE_PANEL_WIDTH = 688.0f;
inline constexpr float HUD_SCORE_PANEL_HEIGHT = 320.0f;

// Under the score list of a match that ended with no one ahead: the top
// scores in a free-for-all, or the team totals, equal.
inline constexpr const char* HUD_LEVEL_END_TEXT = "The match ended level: no winner";
// Its gap below the list's background (1024 x 768 units).
inline constexpr float HUD_LEVEL_END_GAP = 6.0f;

// Simple texts 9 to 12 hide this long after they were shown, the missile
// warning after the second.
inline constexpr uint32_t HUD_FLASH_MESSAGE_MS = 500;
inline constexpr uint32_t HUD_MISSILE_WARNING_MS = 3000;

// The portrait blink: wait before each step and the frame it shows.
inline constexpr std::array<uint32_t, 4> HUD_BLINK_WAIT_MS{0, 20, 40, 100};
inline constexpr std::array<uint16_t, 4> HUD_BLINK_FRAMES{0, 1, 2, 1};

// The HUD shows speeds and distances in script units.
inline constexpr float HUD_DISTANCE_SCALE = 12.0f;

// The simple texts the fight flashes for the local player.
inline constexpr uint32_t HUD_MESSAGE_ABSORBED = 9;
inline constexpr uint32_t HUD_MESSAGE_REFLECTED = 10;
inline constexpr uint32_t HUD_MESSAGE_NO_AMMO = 11;
inline constexpr uint32_t HUD_MESSAGE_NO_LOCK = 12;
