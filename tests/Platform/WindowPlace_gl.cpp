// Where the window stands on a real (virtual) desktop after each size change:
// centred on the desktop at every size the display list offers, and at the
// desktop's top-left corner when it is larger than the desktop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/GraphicsDevice.h"
#include "Platform/WindowSdl.h"

using namespace plat;

namespace {

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window's client rectangle on the desktop once the display has carried
// out the last request: its size has arrived and its position stopped moving.
Frame SettledFrame(SdlWindow& window, uint32_t width, uint32_t height) {
    Frame last{-1, -1, 0, 0};
    int still = 0;
    for (int i = 0; i < 300 && still < 3; ++i) {
        WindowEvent e;
        while (window.PollEvent(e)) {
        }
        Frame now;
        SDL_GetWindowPosition(window.SdlHandle(), &now.x, &now.y);
        SDL_GetWindowSize(window.SdlHandle(), &now.width, &now.height);
        const bool sized = uint32_t(now.width) == width && uint32_t(now.height) == height;
        still = sized && now.x == last.x && now.y == last.y ? still + 1 : 0;
        last = now;
        SDL_Delay(5);
    }
    return last;
}

class WindowPlace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!window.Create("placement", 640, 480)) GTEST_SKIP() << "no display";
        window.Show();
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window.SdlHandle()));
        ASSERT_EQ(SDL_GetDisplayUsableBounds(display, &desk), 0);
    }
    SdlWindow window;
    SDL_Rect desk{};
};

TEST_F(WindowPlace, EveryOfferedSizeIsCentredInsideTheDesktopWhateverSizeCameBefore) {
    DisplayMode desktop{uint32_t(desk.w), uint32_t(desk.h), 60, PixelFormat::X8R8G8B8};
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (const DisplayMode& m : StandardDisplayModes(desktop))
        if (std::find(sizes.begin(), sizes.end(), std::pair{m.width, m.height}) == sizes.end())
            sizes.push_back({m.width, m.height});
    ASSERT_GE(sizes.size(), 2u);
    // Up the list, then down it: a window centred for one size must move
    // when it grows or shrinks.
    std::vector<std::pair<uint32_t, uint32_t>> order = sizes;
    order.insert(order.end(), sizes.rbegin(), sizes.rend());
    for (auto [w, h] : order) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ASSERT_TRUE(window.SetFullScreen(false));
        ASSERT_TRUE(window.SetClientSize(w, h));
        const Frame f = SettledFrame(window, w, h);
        ASSERT_EQ(f.width, int(w));
        ASSERT_EQ(f.height, int(h));
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(window.SdlHandle(), &top, &left, &bottom, &right);
        EXPECT_GE(f.x - left, desk.x);
        EXPECT_GE(f.y - top, desk.y);
        EXPECT_LE(f.x + f.width + right, desk.x + desk.w);
        EXPECT_LE(f.y + f.height + bottom, desk.y + desk.h);
        // Equal room on either side, to the pixel an odd difference leaves.
        EXPECT_NEAR((f.x - left - desk.x) - (desk.x + desk.w - f.x - f.width - right), 0, 1);
        EXPECT_NEAR((f.y - top - desk.y) - (desk.y + desk.h - f.y - f.height - bottom), 0, 1);
    }
}

TEST_F(WindowPlace, AWindowLargerThanTheDesktopStandsAtItsTopLeftCorner) {
    const uint32_t w = uint32_t(desk.w) + 160, h = uint32_t(desk.h) + 120;
    ASSERT_TRUE(window.SetClientSize(w, h));
    const Frame f = SettledFrame(window, w, h);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window.SdlHandle(), &top, &left, &bottom, &right);
    EXPECT_EQ(f.x - left, desk.x);
    EXPECT_EQ(f.y - top, desk.y);

    // Back to the smallest size, it is centred again.
    ASSERT_TRUE(window.SetClientSize(640, 480));
    const Frame g = SettledFrame(window, 640, 480);
    EXPECT_NEAR(g.x - left - desk.x, desk.x + desk.w - g.x - 640 - right, 1);
    EXPECT_NEAR(g.y - top - desk.y, desk.y + desk.h - g.y - 480 - bottom, 1);
}

TEST_F(WindowPlace, LeavingFullScreenCentresTheWindowAtItsClientSize) {
    ASSERT_TRUE(window.SetClientSize(1024, 768));
    ASSERT_TRUE(window.SetFullScreen(true));
    SettledFrame(window, uint32_t(desk.w), uint32_t(desk.h));
    ASSERT_TRUE(window.SetFullScreen(false));
    const uint32_t w = std::min<uint32_t>(1024, uint32_t(desk.w)), h = std::min<uint32_t>(768, uint32_t(desk.h));
    const Frame f = SettledFrame(window, 1024, 768);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window.SdlHandle(), &top, &left, &bottom, &right);
    if (w == 1024 && h == 768) {
        EXPECT_NEAR(f.x - left - desk.x, desk.x + desk.w - f.x - f.width - right, 1);
        EXPECT_NEAR(f.y - top - desk.y, desk.y + desk.h - f.y - f.height - bottom, 1);
    } else {
        EXPECT_EQ(f.x - left, desk.x);
        EXPECT_EQ(f.y - top, desk.y);
    }
}

}  // namespace
