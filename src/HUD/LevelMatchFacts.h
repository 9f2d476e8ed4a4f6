#pragma once
#include <cstdint>

// What the HUD reads of the running level's match rules beyond its ship
// slots (those come through g_LevelLookups): the scores, the match clock,
// the decision and the arena bounds. The level installs these when a match
// starts; while one is missing the answer is the empty one: score 0, not
// decided, in bounds, started at 0 ms.
struct LevelMatchFacts {
    int32_t (*pfnGetScore)(uint32_t u32Slot) = nullptr;
    // Team 0 ("Red") or 1 ("Blue").
    int32_t (*pfnGetTeamScore)(uint32_t u32Team) = nullptr;
    bool (*pfnIsDecided)() = nullptr;
    bool (*pfnIsOutOfBounds)(uint32_t u32Slot) = nullptr;
    // Game-clock milliseconds at which the level started.
    uint32_t (*pfnGetStartMs)() = nullptr;
};
extern LevelMatchFacts g_LevelMatchFacts;

int32_t LevelGetScore(uint32_t u32Slot);
int32_t LevelGetTeamScore(uint32_t u32Team);
bool LevelIsDecided();
bool LevelIsOutOfBounds(uint32_t u32Slot);
uint32_t LevelGetStartMs();
