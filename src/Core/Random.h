#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// The game's random numbers: a generator of its own giving 15-bit values
// (0 to RANDOM_MAX), so every range computed as value / RANDOM_MAX stays in
// range. The start-up seeds it with the millisecond time; tests seed it with
// a fixed value to repeat a run.
inline constexpr int32_t RANDOM_MAX = 32767;

void SeedRandom(uint32_t seed);
// The next value, 0 to RANDOM_MAX.
int32_t RandomValue();

// The next value, 0 to RANDOM_MAX, of a stream of its own for what plays
// by the wall clock (the song picked when the last one ends, its
// announcement): when a song happens to end takes no number from the
// fight's. Seeded with the fight's stream.
int32_t SongRandomValue();

// a when a == b, else a + RandomValue() mod (|b - a| + 1): a to b for
// b > a, a to a + (a - b) for b < a. Ranges wider than RANDOM_MAX reach only
// a + RANDOM_MAX.
int32_t RandomInt(int32_t a, int32_t b);
// a when a == b, else a to a + |b - a|, both ends included.
float RandomFloat(float a, float b);

// 5000 values drawn once, shared by the particle and effect systems, the
// level set-up and the tip of the day; every draw moves the one cursor.
struct RandomTable {
    static constexpr int32_t SIZE = 5000;

    // Seeds the generator with the value and draws the table afresh; the
    // next draw is entry 0.
    void Fill(uint32_t seed);

    // The next entry, wrapping from the last to the first.
    int32_t Next() {
        m_s32Cursor = (m_s32Cursor + 1 >= SIZE || m_s32Cursor < 0) ? 0 : m_s32Cursor + 1;
        return m_Values[static_cast<size_t>(m_s32Cursor)];
    }
    // The next entry as lower + value / RANDOM_MAX * (upper - lower).
    float NextFloat(float lower, float upper) {
        return lower + static_cast<float>(Next()) / static_cast<float>(RANDOM_MAX) * (upper - lower);
    }

    std::array<int32_t, SIZE> m_Values{};
    int32_t m_s32Cursor = -1;
};

// Filled with the millisecond time before the program starts.
extern RandomTable g_RandomTable;
