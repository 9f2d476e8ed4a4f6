#pragma once
#include <array>
#include <cstdint>

#include "Definitions/NameValue.h"

// Names the weapon and projectile scripts give damage kinds, projectile
// behaviour and weapons. The flag tables (damage properties, stage flags)
// hold single bits that repeated keywords OR together.

inline constexpr std::array<NameValueEntry<int32_t>, 7> DAMAGE_TYPES{{
    {"NORMAL", 0},
    {"COLLISION", 1},
    {"PHASE", 2},
    {"EXPLOSION", 3},
    {"EXPLOSION_SELF", 4},
    {"DAMAGEOVERTIME", 5},
    {"SCANLINEPROBE", 6},
}};

inline constexpr std::array<NameValueEntry<int32_t>, 5> SPECIAL_DAMAGE_TYPES{{
    {"NONE", 0},
    {"DUMMY", 1},
    {"FORCE", 2},
    {"BOOTY_GET", 3},
    {"EMP", 4},
}};

inline constexpr std::array<NameValueEntry<uint8_t>, 4> DAMAGE_PROPERTIES{{
    {"NONE", 0},
    {"NO_REFLECT", 1},
    {"NO_NULLIFY", 2},
    {"DAMAGE_SELF", 4},
}};

inline constexpr std::array<NameValueEntry<uint8_t>, 3> STAGE_FLAGS{{
    {"NONE", 0},
    {"DELETE_SELF", 1},
    {"NEXT_STAGE", 2},
}};

inline constexpr std::array<NameValueEntry<uint8_t>, 7> PROJECTILE_TYPES{{
    {"NONE", 0},
    {"DIRECTFIRE", 1},
    {"MISSILE", 2},
    {"ROCKET", 3},
    {"BOMB", 4},
    {"CMEASURE", 5},
    {"SCANLINE", 6},
}};

inline constexpr std::array<NameValueEntry<uint8_t>, 2> SPREAD_TYPES{{
    {"NONE", 0},
    {"SPHERICAL", 1},
}};

inline constexpr std::array<NameValueEntry<uint8_t>, 2> MOVEMENT_TYPES{{
    {"NORMAL", 0},
    {"IR", 1},
}};

inline constexpr std::array<NameValueEntry<int32_t>, 3> FIRE_TYPES{{
    {"SHIP", 0},
    {"WEAPON", 1},
    {"FOCUS", 2},
}};

// Weapon kinds; the value is also the row, so a kind indexes its name. The
// announcer files kills under these kinds, collisions included.
inline constexpr std::array<NameValueEntry<int32_t>, 33> WEAPON_NAMES{{
    {"Invalid", 0},
    {"Mass Driver", 1},
    {"Pulse Wave", 2},
    {"Plasma Cannon", 3},
    {"G. Plasma Cannon", 4},
    {"Ion Cannon", 5},
    {"Neutron Projector", 6},
    {"Laser", 7},
    {"H. Laser", 8},
    {"S. Laser", 9},
    {"Shield Demodulator", 10},
    {"Particle Beam", 11},
    {"Scorpion", 12},
    {"Sidewinder Mk V", 13},
    {"Gravedigger", 14},
    {"Hellfire", 15},
    {"Phase Torpedo", 16},
    {"EMP Missile", 17},
    {"Force Missile", 18},
    {"Nova Bomb", 19},
    {"Plasma Bomb", 20},
    {"Ion Bomb", 21},
    {"Force Bomb", 22},
    {"Proximity Mine", 23},
    {"Wasted", 24},
    {"Ecstasy", 25},
    {"Laser Hammer", 26},
    {"Booty Get", 27},
    {"Steppin' Razor", 28},
    {"Police Brutality", 29},
    {"Space Mine", 30},
    {"Collision - Generic", 31},
    {"Collision - Black Hole", 32},
}};

// Contact damage per unit of speed difference, by mass type (Small,
// Medium, Large, Planet).
inline constexpr std::array<float, 4> COLLISION_SPEED_FACTORS{9.0f, 12.0f, 24.0f, 36.0f};

// The table values the ships' and pilots' rules test by name.
inline constexpr int32_t DAMAGE_TYPE_PHASE = LookupNameValue("PHASE", DAMAGE_TYPES);
inline constexpr int32_t DAMAGE_TYPE_EXPLOSION_SELF = LookupNameValue("EXPLOSION_SELF", DAMAGE_TYPES);
inline constexpr int32_t SPECIAL_DAMAGE_BOOTY_GET = LookupNameValue("BOOTY_GET", SPECIAL_DAMAGE_TYPES);
inline constexpr int32_t SPECIAL_DAMAGE_EMP = LookupNameValue("EMP", SPECIAL_DAMAGE_TYPES);
inline constexpr uint8_t PROPERTY_NO_REFLECT = LookupNameValue("NO_REFLECT", DAMAGE_PROPERTIES);
inline constexpr uint8_t PROPERTY_NO_NULLIFY = LookupNameValue("NO_NULLIFY", DAMAGE_PROPERTIES);
inline constexpr int32_t WEAPON_BOOTY_GET = LookupNameValue("Booty Get", WEAPON_NAMES);
