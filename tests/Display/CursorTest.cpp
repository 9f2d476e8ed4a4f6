/*
 * Tests a cursor that stores its position as fractions of the screen, moves it by mouse counts and
 * places a sprite at the matching pixel. Create takes over from the system cursor and Release
 * gives it back, both seen through a scripted window. In full screen the position is clamped to
 * the edges; in a window, pushing past an edge shows the system cursor and warps it just outside.
 * The display mode and mouse movement live in globals that the fixture sets up and clears.
 */
#include "Display/Cursor.h"

#include <gtest/gtest.h>

#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "Input/Input.h"
#include "Platform/Window.h"

namespace {

// A cursor on an 800 x 600 mode with a 32 x 32 sprite frame, in the
// scripted window.
class CursorTest : public ::testing::Test {
protected:
    CursorTest() {
        m_Window.Create("test", 800, 600);
        g_Display.SetWindow(&m_Window);
        SetMode(true);
        m_Anim.m_u16FrameWidth = 32;
        m_Anim.m_u16FrameHeight = 32;
        m_Sprite.m_ppAnims.push_back(&m_Anim);
        m_Sprite.m_u16NumAnims = 1;
        m_Sprite.m_u32Width = m_Sprite.m_u32Height = 32;
        Move(0, 0);
    }
    ~CursorTest() override {
        // Released while g_Display still has the window, because Release shows the system cursor
        // again.
        m_Cursor.Release();
        g_Display.SetWindow(nullptr);
        g_Display.m_CurrentMode = DisplayModeRecord{};
        Move(0, 0);
    }

    void SetMode(bool fullScreen) {
        g_Display.m_CurrentMode.m_u16Width = 800;
        g_Display.m_CurrentMode.m_u16Height = 600;
        g_Display.m_CurrentMode.m_bFullScreen = fullScreen;
    }
    static void Move(int32_t dx, int32_t dy) {
        g_Input.m_Mouse.m_s32MoveX = dx;
        g_Input.m_Mouse.m_s32MoveY = dy;
    }

    plat::ScriptedWindow m_Window;
    CDisplayAnim m_Anim;
    CDisplayObject2D m_Sprite;
    CCursor m_Cursor;
};

TEST_F(CursorTest, CreateHidesTheSystemCursorAndReleaseShowsItAgain) {
    EXPECT_TRUE(m_Cursor.Create(CURSOR_MODE_CENTRED, &m_Sprite));
    EXPECT_FALSE(m_Window.IsCursorShown());
    // A cursor that is already ready refuses a second Create, so a new mode needs a Release first.
    EXPECT_FALSE(m_Cursor.Create(CURSOR_MODE_CENTRED, &m_Sprite));
    EXPECT_EQ(m_Cursor.m_fX, 0.5f);
    EXPECT_EQ(m_Cursor.m_fSpeed, CURSOR_BASE_SPEED);
    m_Cursor.Release();
    EXPECT_TRUE(m_Window.IsCursorShown());
    EXPECT_FALSE(m_Cursor.m_bReady);
    // A cursor that is not ready ignores the mouse.
    Move(100, 100);
    m_Cursor.Update();
    EXPECT_EQ(m_Cursor.m_fX, 0.5f);
}

TEST_F(CursorTest, FullScreenPlacementByModeAndClamping) {
    struct Case {
        int32_t mode;
        float x, y;
        int32_t spriteX, spriteY;
        float storedX, storedY;
    };
    const Case cases[] = {
        {CURSOR_MODE_CENTRED, 0.5f, 0.5f, 384, 284, 0.5f, 0.5f},
        {CURSOR_MODE_TOP_LEFT, 0.5f, 0.5f, 400, 300, 0.5f, 0.5f},
        {CURSOR_MODE_TOP_LEFT, -0.2f, 1.7f, 0, 600, 0.0f, 1.0f},
        {CURSOR_MODE_TOP_LEFT, 0.3333f, 0.999f, 266, 599, 0.3333f, 0.999f},
    };
    for (const Case& c : cases) {
        m_Cursor.Release();
        ASSERT_TRUE(m_Cursor.Create(c.mode, &m_Sprite));
        m_Cursor.SetPos(c.x, c.y);
        EXPECT_EQ(m_Cursor.m_fX, c.storedX);
        EXPECT_EQ(m_Cursor.m_fY, c.storedY);
        EXPECT_EQ(m_Sprite.m_s32X, c.spriteX);
        EXPECT_EQ(m_Sprite.m_s32Y, c.spriteY);
    }
}

// From the centre, 10 counts at 0.01 give 0.5 + 0.1 = 0.6 and -20 give 0.3. The next -100 would
// reach -0.4 and is clamped to exactly 0.
TEST_F(CursorTest, UpdateMovesByTheMouseCountsTimesTheSpeed) {
    ASSERT_TRUE(m_Cursor.Create(CURSOR_MODE_TOP_LEFT, &m_Sprite));
    m_Cursor.m_fSpeed = 0.01f;
    Move(10, -20);
    m_Cursor.Update();
    EXPECT_FLOAT_EQ(m_Cursor.m_fX, 0.6f);
    EXPECT_FLOAT_EQ(m_Cursor.m_fY, 0.3f);
    Move(-100, 0);
    m_Cursor.Update();
    EXPECT_EQ(m_Cursor.m_fX, 0.0f);
}

// Each case sits at an edge with the mouse moving outward. The warp goes one pixel outside, to -1
// or to the full width or height, and the other axis keeps its place: 0.25 * 600 = 150.
TEST_F(CursorTest, WindowedEdgesHandTheMouseBackToTheDesktop) {
    SetMode(false);
    struct Case {
        float x, y;
        int32_t dx, dy;
        int32_t warpX, warpY;
    };
    const Case cases[] = {
        {-0.2f, 0.5f, -5, 0, -1, 300},
        {1.0f, 0.25f, 5, 0, 800, 150},
        {0.5f, 0.0f, 0, -5, 400, -1},
        {0.25f, 1.0f, 0, 5, 200, 600},
    };
    for (const Case& c : cases) {
        m_Cursor.Release();
        ASSERT_TRUE(m_Cursor.Create(CURSOR_MODE_TOP_LEFT, &m_Sprite));
        // An arbitrary spot that no case would compute, so a sprite that moved anyway would show.
        m_Sprite.SetPosition(7, 7);
        // The window lives through all the cases, so the warp count is compared with its value
        // before this one.
        const uint32_t warps = m_Window.WarpCount();
        Move(c.dx, c.dy);
        m_Cursor.SetPos(c.x, c.y);
        EXPECT_EQ(m_Window.WarpCount(), warps + 1);
        EXPECT_EQ(m_Window.WarpX(), c.warpX);
        EXPECT_EQ(m_Window.WarpY(), c.warpY);
        EXPECT_TRUE(m_Window.IsCursorShown());
        EXPECT_EQ(m_Sprite.m_s32X, 7);  // the sprite stays where it was
    }
}

// Three steps in order: leaving at the left edge, resting outside, and coming back. The state must
// carry over between the SetPos calls, as both the position and the mouse movement decide what
// happens.
TEST_F(CursorTest, WindowedCursorComesBackWhenThePointerReturns) {
    SetMode(false);
    ASSERT_TRUE(m_Cursor.Create(CURSOR_MODE_TOP_LEFT, &m_Sprite));
    Move(-5, 0);
    m_Cursor.SetPos(0.0f, 0.5f);
    ASSERT_TRUE(m_Window.IsCursorShown());
    // Over the desktop the game's mouse does not move: nothing happens,
    // and the position stays stored.
    Move(0, 0);
    m_Cursor.SetPos(0.0f, 0.4f);
    EXPECT_TRUE(m_Window.IsCursorShown());
    EXPECT_EQ(m_Cursor.m_fY, 0.4f);
    // Back over the window and moving inward: the game takes over again.
    Move(4, 0);
    // The sprite is placed again from the new position: 0.1 * 800 = 80 and 0.4 * 600 = 240.
    m_Cursor.SetPos(0.1f, 0.4f);
    EXPECT_FALSE(m_Window.IsCursorShown());
    EXPECT_EQ(m_Sprite.m_s32X, 80);
    EXPECT_EQ(m_Sprite.m_s32Y, 240);
}

}  // namespace
