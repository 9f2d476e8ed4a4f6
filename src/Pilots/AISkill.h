#pragma once
#include <cstdint>

// The skill-weighted random functions of the computer pilots, all drawing
// from the shared random table. With t = skill / 120, a draw r from 0 to 1
// is pulled up to at least t, so a better pilot lands nearer b and varies
// less; even skill 100 keeps some chance.

// (1 - u) a + u b with u = t + r (1 - t).
float SkillLerp(uint32_t u32Skill, float a, float b);
// The same for milliseconds, rounded to the nearest one.
uint32_t SkillLerpTime(uint32_t u32Skill, uint32_t a, uint32_t b);
// True x percent of the time, whatever the skill.
bool PercentChance(float x);
// True when SkillLerp(skill, 100, 0) falls below x: a better pilot passes
// more often.
bool SkillChance(uint32_t u32Skill, float x);
