#pragma once
#include <array>
#include <cstdint>

#include "Definitions/NameValue.h"

// Pilot abilities of a ship, one bit each.
inline constexpr std::array<NameValueEntry<int32_t>, 14> ABILITY_FLAGS{{
    {"NONE", 0},
    {"ATS", 1},
    {"BERSERKER", 2},
    {"BIGBEAT", 4},
    {"FINESSE", 8},
    {"RESOLVE", 16},
    {"NANOBOTS", 32},
    {"OPPORTUNIST", 64},
    {"PIRATELUCK", 128},
    {"EFFICIENCY", 256},
    {"GUTS", 512},
    {"RAGE", 1024},
    {"SNIPER", 2048},
    {"CUSTOM_WEAPONS", 4096},
}};

// What a running extra or special takes over from the ship, one bit each.
inline constexpr std::array<NameValueEntry<uint16_t>, 11> EXTRA_FLAGS{{
    {"NONE", 0},
    {"CONTROLS_SPEED", 1},
    {"PREVENTS_FIRE", 2},
    {"LOCKS_ENGINE_RATIO", 4},
    {"STOPS_ENGINE_TRAILS", 8},
    {"CONTROLS_TURNING", 16},
    {"CONTROLS_WEAP_CHARGE", 32},
    {"PREVENTS_TECHNIQUES", 64},
    {"CONTROLS_SHIELD_CHARGE", 128},
    {"HIDES_SHIELDS", 256},
    {"OPTIMIZES_TURNING", 512},
}};

// Extras (ids 0 to 9) and specials (10 to 19); the id is also the row.
inline constexpr std::array<NameValueEntry<int32_t>, 20> EXTRA_SPECIAL_NAMES{{
    {"Afterburner", 0},
    {"Sensor Jammer", 1},
    {"Spatial Shift", 2},
    {"Shield Relay", 3},
    {"Inertial Damper", 4},
    {"Shadow Phase", 5},
    {"Riptide", 6},
    {"Chaos Gate", 7},
    {"Dread Illusion", 8},
    {"Null Field", 9},
    {"Booty Get", 10},
    {"Ecstasy", 11},
    {"Plasma Cloak", 12},
    {"Police Brutality", 13},
    {"Purple Haze", 14},
    {"Wasted", 15},
    {"Laser Hammer", 16},
    {"Steppin' Razor", 17},
    {"Devil's Rain", 18},
    {"Def Con One", 19},
}};
