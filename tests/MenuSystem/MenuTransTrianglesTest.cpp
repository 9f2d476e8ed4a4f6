/*
 * Checks the triangles that cover the screen while menus change: their number, place, colour and
 * opacity at the ends of a transition, and the limits on the grid.
 */
#include <gtest/gtest.h>

#include "MenuSystem/MenuTransTriangles.h"

namespace {

uint8_t Alpha(const PrimitiveVertex& v) { return static_cast<uint8_t>(v.color >> 24); }

TEST(MenuTransition, ATwentyByFifteenGridCoversTheScreenAtTheStartOfATransitionOutAndClearsAtItsEnd) {
    const MenuColor grey{0.8f, 0.8667f, 0.8f, 1.0f};
    const auto start = BuildTransitionTriangles(800, 600, 20, 15, 0, 500, false, grey);
    // Each row has 2 * 20 + 1 = 41 triangles of three vertices, and 15 rows make 615.
    ASSERT_EQ(start.size(), 615u * 3);
    for (const PrimitiveVertex& v : start) {
        ASSERT_EQ(Alpha(v), 255);
        ASSERT_EQ(v.rhw, 0.0f);
    }
    EXPECT_EQ(start[0].color & 0x00FFFFFFu, 0x00CCDDCCu);
    // The first triangle of a row hangs from the top edge across a whole cell.
    EXPECT_FLOAT_EQ(start[0].x, -20.0f);
    // A cell is 800 / 20 = 40 wide and 600 / 15 = 40 high, so this triangle, centred on x 0, ends
    // at 20.
    EXPECT_FLOAT_EQ(start[1].x, 20.0f);
    EXPECT_FLOAT_EQ(start[2].y, 40.0f);
    const auto end = BuildTransitionTriangles(800, 600, 20, 15, 500, 500, false, grey);
    for (const PrimitiveVertex& v : end) ASSERT_EQ(Alpha(v), 0);
    const auto in = BuildTransitionTriangles(800, 600, 20, 15, 500, 500, true, grey);
    EXPECT_EQ(Alpha(in[0]), 255) << "a transition in ends covered";
}

TEST(MenuTransition, EmptyGridsAndLengthsDrawNothingAndHugeGridsAreCapped) {
    const MenuColor white;
    EXPECT_TRUE(BuildTransitionTriangles(800, 600, 0, 15, 0, 500, false, white).empty());
    EXPECT_TRUE(BuildTransitionTriangles(800, 600, 20, 0, 0, 500, false, white).empty());
    EXPECT_TRUE(BuildTransitionTriangles(800, 600, 20, 15, 0, 0, false, white).empty());
    // The 100000 columns are cut to 256, giving 513 triangles in the one row.
    EXPECT_EQ(BuildTransitionTriangles(800, 600, 100000, 1, 0, 500, false, white).size(), (2u * 256 + 1) * 3);
}

}  // namespace
