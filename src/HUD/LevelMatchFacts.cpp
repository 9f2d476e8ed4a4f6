/*
 * Passes each question about the running match to its own pointer in one global struct, tested at
 * every call, so the pointers can be set or cleared one by one between calls.
 */
#include "HUD/LevelMatchFacts.h"

LevelMatchFacts g_LevelMatchFacts;

int32_t LevelGetScore(uint32_t u32Slot) {
    return g_LevelMatchFacts.pfnGetScore ? g_LevelMatchFacts.pfnGetScore(u32Slot) : 0;
}

int32_t LevelGetTeamScore(uint32_t u32Team) {
    return g_LevelMatchFacts.pfnGetTeamScore ? g_LevelMatchFacts.pfnGetTeamScore(u32Team) : 0;
}

bool LevelIsDecided() { return g_LevelMatchFacts.pfnIsDecided && g_LevelMatchFacts.pfnIsDecided(); }

bool LevelIsOutOfBounds(uint32_t u32Slot) {
    return g_LevelMatchFacts.pfnIsOutOfBounds && g_LevelMatchFacts.pfnIsOutOfBounds(u32Slot);
}

uint32_t LevelGetStartMs() { return g_LevelMatchFacts.pfnGetStartMs ? g_LevelMatchFacts.pfnGetStartMs() : 0; }
