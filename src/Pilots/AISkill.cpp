/*
 * Turns draws from the shared random table into values and yes-or-no answers, which skill shifts
 * in all but PercentChance.
 */
#include "Pilots/AISkill.h"

#include <cmath>

#include "Core/Random.h"

namespace {

float NextUnit() { return static_cast<float>(g_RandomTable.Next()) / static_cast<float>(RANDOM_MAX); }

}  // namespace

float SkillLerp(uint32_t u32Skill, float a, float b) {
    const float t = static_cast<float>(u32Skill) / 120.0f;
    const float u = t < 1.0f ? t + NextUnit() * (1.0f - t) : t;
    return (1.0f - u) * a + u * b;
}

uint32_t SkillLerpTime(uint32_t u32Skill, uint32_t a, uint32_t b) {
    const float ms = SkillLerp(u32Skill, static_cast<float>(a), static_cast<float>(b));
    return static_cast<uint32_t>(std::lround(ms));
}

bool PercentChance(float x) { return NextUnit() * 100.0f <= x; }

// At skill 60 the value lies between 50 and 0, so x = 25 passes about half the time.
bool SkillChance(uint32_t u32Skill, float x) { return SkillLerp(u32Skill, 100.0f, 0.0f) < x; }
