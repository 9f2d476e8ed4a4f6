/*
 * Checks the random number functions and the table of prepared values for their ranges, their
 * repeatability and their behaviour at the limits. The functions share one seeded state, so a test
 * seeds it before drawing and gets the same sequence in every run. The table has its own cursor,
 * which both of its drawing methods advance.
 */
#include "Core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// With 32768 possible values this gives about six draws for each, enough to expect both extremes
// to turn up.
constexpr int kDraws = 200000;

TEST(RandomTest, ValuesCoverFifteenBitsAndRepeatForASeed) {
    SeedRandom(1234);
    std::vector<int32_t> first;
    // Each bound starts at the opposite extreme, so the draws alone must move it to its final
    // place.
    int32_t low = RANDOM_MAX, high = 0;
    for (int i = 0; i < kDraws; ++i) {
        const int32_t value = RandomValue();
        if (i < 100) first.push_back(value);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, RANDOM_MAX);
    SeedRandom(1234);
    for (int32_t expected : first) ASSERT_EQ(RandomValue(), expected);
    SeedRandom(1235);
    std::vector<int32_t> other;
    for (size_t i = 0; i < first.size(); ++i) other.push_back(RandomValue());
    EXPECT_NE(other, first);
}

TEST(RandomTest, RandomIntRanges) {
    struct Case {
        int32_t a, b, low, high;
    };
    // The range runs from a to a + |b - a|, so a smaller second argument does not swap the ends:
    // 100 and 50 give 100 to 150, and -3 and -7 give -3 to 1.
    const Case cases[] = {
        {5, 5, 5, 5}, {0, 300, 0, 300}, {100, 50, 100, 150}, {-10, 10, -10, 10}, {-3, -7, -3, 1},
    };
    SeedRandom(99);
    for (const Case& c : cases) {
        int32_t low = c.high, high = c.low;
        for (int i = 0; i < kDraws; ++i) {
            const int32_t value = RandomInt(c.a, c.b);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        EXPECT_EQ(low, c.low) << c.a << ".." << c.b;
        EXPECT_EQ(high, c.high) << c.a << ".." << c.b;
    }
}

TEST(RandomTest, RandomIntNeverOverflows) {
    SeedRandom(7);
    for (int i = 0; i < 1000; ++i) {
        const int32_t top = RandomInt(2147483647 - 5, 0);
        EXPECT_GE(top, 2147483647 - 5);
        // The span is wider than a 32-bit signed difference can hold. A draw adds at most
        // RANDOM_MAX to the lower end, which sets the bound checked below.
        const int32_t wide = RandomInt(-2147483647 - 1, 2147483647);
        EXPECT_LE(wide, -2147483647 - 1 + RANDOM_MAX);
    }
}

TEST(RandomTest, RandomFloatReachesBothEnds) {
    SeedRandom(5);
    EXPECT_EQ(RandomFloat(2.5f, 2.5f), 2.5f);
    float low = 1.0f, high = -1.0f;
    // Reaching an end exactly takes the lowest or highest raw draw, so twice as many are made.
    for (int i = 0; i < kDraws * 2; ++i) {
        const float value = RandomFloat(-1.0f, 1.0f);
        ASSERT_GE(value, -1.0f);
        ASSERT_LE(value, 1.0f);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_EQ(low, -1.0f);
    EXPECT_EQ(high, 1.0f);
    for (int i = 0; i < 1000; ++i) {
        const float value = RandomFloat(3.0f, 1.0f);  // from a to a + |b - a|
        ASSERT_GE(value, 3.0f);
        ASSERT_LE(value, 5.0f);
    }
}

TEST(RandomTest, TheTableWrapsAndEveryDrawMovesOneCursor) {
    RandomTable table;
    table.Fill(42);
    // Next moves the cursor before it reads, so starting at -1 makes the first draw the value at
    // index 0.
    EXPECT_EQ(table.m_s32Cursor, -1);
    EXPECT_TRUE(std::all_of(table.m_Values.begin(), table.m_Values.end(),
                            [](int32_t v) { return v >= 0 && v <= RANDOM_MAX; }));
    for (int i = 0; i < RandomTable::SIZE; ++i) ASSERT_EQ(table.Next(), table.m_Values[static_cast<size_t>(i)]);
    EXPECT_EQ(table.Next(), table.m_Values[0]) << "the 5001st draw";
    EXPECT_EQ(table.Next(), table.m_Values[1]) << "the 5002nd draw";
    // Two draws after the wrap used indexes 0 and 1, so this one has to scale the value at index
    // 2.
    const float scaled = table.NextFloat(10.0f, 20.0f);
    EXPECT_FLOAT_EQ(scaled, 10.0f + static_cast<float>(table.m_Values[2]) / 32767.0f * 10.0f);

    RandomTable same;
    same.Fill(42);
    EXPECT_EQ(same.m_Values, table.m_Values);
    // A table that was never filled would hold one value throughout, and the count would equal its
    // size.
    EXPECT_NE(std::count(g_RandomTable.m_Values.begin(), g_RandomTable.m_Values.end(), g_RandomTable.m_Values[0]),
              RandomTable::SIZE)
        << "the global table is filled before main";
}

}  // namespace
