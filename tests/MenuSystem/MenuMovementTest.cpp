#include "Display/Display.h"
#include "MenuFixture.h"

namespace {

struct MoveCase {
    const char* what;
    uint16_t width;
    float startX, finalX, finalY, speed;
    bool additive, loop;
    uint32_t tweenDelay;
    // x after the first update (which only starts the clock) and each of
    // three 100 ms updates.
    std::vector<float> xs;
};

class MenuMovementTest : public MenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMovementTest, MovesAsItShould) {
    const MoveCase& c = GetParam();
    ASSERT_EQ(StartWith("; no menus\n"), kNoFatalError);
    ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{c.width, static_cast<uint16_t>(c.width * 3 / 4), 0, 0, 32, 0}));
    CMenuObject object;
    object.m_fStartX = object.m_fX = c.startX;
    object.m_fFinalX = c.finalX;
    object.m_fFinalY = c.finalY;
    object.m_fSpeed = object.m_fInitialSpeed = c.speed;
    object.m_bAdditiveSpeed = c.additive;
    object.m_bLoop = c.loop;
    object.m_u32TweenDelay = c.tweenDelay;
    object.m_bStatic = 0;
    g_Game.m_u32FrameMs = 100;
    std::vector<float> xs;
    m_Clock.Advance(16);  // a start time of 0 would mean "not started"
    object.Update();
    xs.push_back(object.m_fX);
    for (int i = 0; i < 3; ++i) {
        m_Clock.Advance(100);
        object.Update();
        xs.push_back(object.m_fX);
    }
    ASSERT_EQ(xs.size(), c.xs.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-4) << c.what << ", update " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuMovementTest,
    ::testing::Values(
        // 100 pixels a second at 640 wide: 10 units per 100 ms.
        MoveCase{"640 wide", 640, 0, 100, 100, 100, false, false, 0, {0, 10, 20, 30}},
        // Twice the pixels: half the units.
        MoveCase{"1280 wide", 1280, 0, 100, 100, 100, false, false, 0, {0, 5, 10, 15}},
        // The speed grows by W/640 x speed x 0.1 after each step: 100, 110, 121.
        MoveCase{"additive", 640, 0, 100, 100, 100, true, false, 0, {0, 10, 21, 33.1f}},
        MoveCase{"snaps to its final x", 640, 0, 15, 100, 100, false, false, 0, {0, 10, 15, 15}},
        MoveCase{"starts past its final x", 640, 50, 20, 100, 100, false, false, 0, {50, 20, 20, 20}},
        MoveCase{"moving left", 640, 50, 0, -100, -100, false, false, 0, {50, 40, 30, 20}},
        // Both coordinates reach their ends at 20: back to the start.
        MoveCase{"loop", 640, 0, 20, 20, 100, false, true, 0, {0, 10, 0, 10}},
        MoveCase{"tween delay", 640, 0, 100, 100, 100, false, false, 150, {0, 0, 10, 20}},
        MoveCase{"no speed", 640, 0, 100, 100, 0, false, false, 0, {0, 0, 0, 0}}));

}  // namespace
