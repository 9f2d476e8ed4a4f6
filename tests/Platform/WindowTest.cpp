/*
 * Checks the scripted window, which stands in for a real one by replaying pushed events, and the
 * arithmetic that fits a client area onto a screen. Events pass through a queue and come out of
 * PollEvent in the order they went in. In full screen the client size stays as it was, and mouse
 * positions are converted from screen to client pixels on the way through.
 */
#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace plat;

namespace {

TEST(ScriptedWindow, EventsComeOutInOrderAndTrackFocus) {
    ScriptedWindow w;
    ASSERT_TRUE(w.Create("t", 320, 200));
    // A window that already exists refuses a second Create.
    EXPECT_FALSE(w.Create("t", 1, 1));
    w.Push({WindowEventType::FocusLost});
    w.PushKey(0x1F, true, true);
    w.RequestQuit();
    w.PushKey(0x1F, false);
    WindowEvent e;
    ASSERT_TRUE(w.PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::FocusLost);
    EXPECT_FALSE(w.HasFocus());
    ASSERT_TRUE(w.PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::KeyDown);
    EXPECT_EQ(e.scanCode, 0x1F);
    EXPECT_TRUE(e.alt);
    // The quit request keeps its place between the two key events instead of overtaking them.
    ASSERT_TRUE(w.PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::Quit);
    ASSERT_TRUE(w.PollEvent(e));
    EXPECT_EQ(e.type, WindowEventType::KeyUp);
    EXPECT_FALSE(e.alt);
    EXPECT_FALSE(w.PollEvent(e));
    w.SetClientSize(640, 480);
    uint32_t cw = 0, ch = 0;
    w.GetClientSize(cw, ch);
    EXPECT_EQ(cw, 640u);
    EXPECT_EQ(ch, 480u);
}

TEST(FullScreenFit, KeepsTheAspectAndCentresWithBars) {
    struct Case {
        uint32_t cw, ch, sw, sh;
        ScreenRect want;
    };
    // The smaller of the two ratios sets the scale. For 1920 x 1080 they are 2.4 and 1.8, so the
    // picture is 1440 x 1080 and each bar is (1920 - 1440) / 2 = 240 wide.
    const Case cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},        // exact
        {800, 600, 1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {800, 600, 1280, 1024, {0, 32, 1280, 960}},    // bars above and below
        {640, 480, 1366, 768, {171, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh));
        EXPECT_EQ(FitOnScreen(c.cw, c.ch, c.sw, c.sh), c.want);
    }
}

TEST(ScriptedWindow, FullScreenKeepsTheClientSizeAndMapsTheMouseThroughTheFit) {
    ScriptedWindow w;
    ASSERT_TRUE(w.Create("t", 800, 600));
    w.SetScreenSize(1920, 1080);
    // Windowed: window pixels are client pixels.
    int32_t x = 10, y = 20;
    w.OutputToClient(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    ASSERT_TRUE(w.SetFullScreen(true));
    uint32_t cw = 0, ch = 0, ow = 0, oh = 0;
    w.GetClientSize(cw, ch);
    w.GetOutputSize(ow, oh);
    EXPECT_EQ(cw, 800u);
    EXPECT_EQ(ch, 600u);
    EXPECT_EQ(ow, 1920u);
    EXPECT_EQ(oh, 1080u);
    WindowEvent move;
    move.type = WindowEventType::MouseMove;
    for (auto [sx, sy, wantX, wantY] : {std::tuple{240, 0, 0, 0}, {960, 540, 400, 300}, {1679, 1079, 799, 599},
                                        {100, 540, -78, 300}}) {  // over the left bar: outside the client
        // At scale 1.8 with a bar of 240, x = 960 becomes 720 / 1.8 = 400. Over the bar, (100 -
        // 240) / 1.8 is -77.8 and must round down to -78, not towards zero.
        move.x = sx;
        move.y = sy;
        w.Push(move);
        WindowEvent e;
        ASSERT_TRUE(w.PollEvent(e));
        EXPECT_EQ(e.x, wantX);
        EXPECT_EQ(e.y, wantY);
    }
    // Every client pixel maps to a screen pixel and back to itself.
    for (int32_t cx : {0, 1, 399, 799}) {
        int32_t px = cx, py = cx % 600;
        // Rounding matters here: client x = 1 lies at 241.8 on screen. Pixel 241 would map back to
        // 0, while 242 maps back to 1.
        w.ClientToOutput(px, py);
        w.OutputToClient(px, py);
        EXPECT_EQ(px, cx);
        EXPECT_EQ(py, cx % 600);
    }
}

}  // namespace
