#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "Definitions/NameValue.h"

// Pilot characters by number: 0 is no valid character, 1 to 15 the
// characters, 16 a speaker or pilot without one. HUD portrait slots use
// the same numbers.
inline constexpr int32_t CHARACTER_INVALID = 0;
inline constexpr int32_t CHARACTER_NONE = 16;
inline constexpr std::size_t CHARACTER_COUNT = 17;

inline constexpr std::array<const char*, CHARACTER_COUNT> CHARACTER_NAMES{
    "Invalid",
    "Beth Morgan",
    "Chief Six Strings",
    "Jessica Johnson",
    "Jimmy Jazz",
    "Laura DeDidivar",
    "Maelcum Ranx",
    "Miranda Rights",
    "Razor",
    "Jake",
    "The Man",
    "Ray",
    "Ed",
    "Jimmy Dread",
    "Officer",
    "Cap'n Flint",
    "None",
};

inline constexpr std::array<const char*, CHARACTER_COUNT> CHARACTER_SHORT_NAMES{
    "Invalid",
    "Beth",
    "Chief",
    "Jessica",
    "Jazz",
    "Laura",
    "Maelcum",
    "Miranda",
    "Razor",
    "Jake",
    "The Man",
    "Ray",
    "Ed",
    "Dread",
    "Officer",
    "Flint",
    "None",
};

// The words dialog scripts and the progress file name characters by. No
// word gives 0, so a lookup answering 0 found nothing; "TheMan" is one word
// because a script token cannot hold a blank.
inline constexpr std::array<NameValueEntry<int32_t>, 16> CHARACTER_KEYWORDS{{
    {"NONE", 16},
    {"Beth", 1},
    {"Chief", 2},
    {"Jessica", 3},
    {"Jazz", 4},
    {"Laura", 5},
    {"Maelcum", 6},
    {"Miranda", 7},
    {"Razor", 8},
    {"Jake", 9},
    {"TheMan", 10},
    {"Ray", 11},
    {"Ed", 12},
    {"Dread", 13},
    {"Officer", 14},
    {"Flint", 15},
}};
