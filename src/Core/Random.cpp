/*
 * Runs two separate splitmix64 streams and a table of values drawn in advance. One 32-bit seed
 * sets both streams; RandomInt, RandomFloat and the table fill draw from the main one, while
 * SongRandomValue advances only its own. The table is filled during static initialisation, which
 * also seeds both streams.
 */
#include "Core/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Platform/Clock.h"

namespace {

// splitmix64: any seed, 0 included, gives a well-mixed sequence.
uint64_t g_u64RandomState = 0;
uint64_t g_u64SongRandomState = 0;

uint64_t NextState(uint64_t& state = g_u64RandomState) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

RandomTable FilledAtStart() {
    RandomTable table;
    table.Fill(plat::TimeMs());
    return table;
}

}  // namespace

RandomTable g_RandomTable = FilledAtStart();

void SeedRandom(uint32_t seed) {
    g_u64RandomState = seed;
    // The complement gives the second stream another start: seed 0 gives 0 and 0xFFFFFFFFFFFFFFFF.
    g_u64SongRandomState = ~uint64_t{seed};
}

// Dropping 49 of 64 bits leaves the top 15, so 0 to 32767.
int32_t RandomValue() { return static_cast<int32_t>(NextState() >> 49); }

int32_t SongRandomValue() { return static_cast<int32_t>(NextState(g_u64SongRandomState) >> 49); }

int32_t RandomInt(int32_t a, int32_t b) {
    if (a == b) return a;
    // Taken in 64 bits, since b - a can overflow 32.
    const int64_t span = std::llabs(int64_t{b} - int64_t{a}) + 1;
    const int64_t value = int64_t{a} + RandomValue() % span;
    // Only a range starting near the top can leave 32 bits.
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

float RandomFloat(float a, float b) {
    if (a == b) return a;
    return a + static_cast<float>(RandomValue()) / static_cast<float>(RANDOM_MAX) * std::fabs(b - a);
}

void RandomTable::Fill(uint32_t seed) {
    SeedRandom(seed);
    for (int32_t& value : m_Values) value = RandomValue();
    m_s32Cursor = -1;
}
