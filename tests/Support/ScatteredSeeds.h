#pragma once
#include <vector>

// Seeds far apart for the pools of seeded fights: seeds in a row (1 to 13)
// draw alike, and a pool of them says little.
inline const std::vector<const char*> kScatteredSeeds = {
    "22066122",   "203686896",  "283244767",  "355722517",  "484814527",
    "625736910",  "728195154",  "910064969",  "1067206562", "1177126938",
    "1305859599", "1443686340", "1636956771", "1707235570", "1893488176"};
