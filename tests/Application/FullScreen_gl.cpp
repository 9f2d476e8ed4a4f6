// The game started with its default settings (full screen) on a real
// virtual display, then Alt+Enter and a focus change as the window system
// delivers them.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Display/Display.h"
#include "GameHarness.h"
#include "Platform/Window.h"

namespace {

class GlFullScreenGame : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        DestroyMainWindow();
        setenv("QUORVEX_VIDEO", "gl", 1);
        if (!CreateMainWindow()) GTEST_SKIP() << "no display";
    }

    // Queues an event as the window system would and hands every waiting
    // event to the game, as the entry point's loop does.
    void Deliver(SDL_Event event) {
        SDL_PushEvent(&event);
        plat::WindowEvent e;
        while (g_hWnd->PollEvent(e)) HandleWindowEvent(e);
    }
    void AltEnter() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(g_hWnd->SdlHandle());
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        e.key.keysym.mod = KMOD_LALT;
        Deliver(e);
    }
    void Focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(g_hWnd->SdlHandle());
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Deliver(e);
    }

    void ExpectFullScreenAtTheMode() {
        ASSERT_TRUE(g_Display.GetDisplayMode().m_bFullScreen);
        EXPECT_TRUE(g_hWnd->IsFullScreen());
        uint32_t cw = 0, ch = 0;
        g_hWnd->GetClientSize(cw, ch);
        EXPECT_EQ(cw, g_Display.GetDisplayMode().m_u16Width);
        EXPECT_EQ(ch, g_Display.GetDisplayMode().m_u16Height);
        // The window covers the desktop, whose own mode stays as it was.
        SDL_DisplayMode desktop{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
        uint32_t ow = 0, oh = 0;
        g_hWnd->GetOutputSize(ow, oh);
        EXPECT_EQ(ow, uint32_t(desktop.w));
        EXPECT_EQ(oh, uint32_t(desktop.h));
        ExpectAFrameOfTheModesSize();
    }
    void ExpectAFrameOfTheModesSize() {
        Frame(16);
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(g_Display.GetD3DDevice()->ReadFrontBuffer(pixels, w, h));
        EXPECT_EQ(w, g_Display.GetDisplayMode().m_u16Width);
        EXPECT_EQ(h, g_Display.GetDisplayMode().m_u16Height);
    }
};

TEST_F(GlFullScreenGame, StartsFullScreenAndKeepsThroughAltEnterAndFocus) {
    StartGame();
    ExpectFullScreenAtTheMode();

    AltEnter();
    EXPECT_FALSE(g_Display.GetDisplayMode().m_bFullScreen);
    EXPECT_FALSE(g_hWnd->IsFullScreen());
    ExpectAFrameOfTheModesSize();

    AltEnter();
    ExpectFullScreenAtTheMode();

    Focus(false);
    EXPECT_NE(g_Game.m_u8PauseReasons, 0);
    Focus(true);
    EXPECT_EQ(g_Game.m_u8PauseReasons, 0);
    ExpectFullScreenAtTheMode();
}

}  // namespace
