#include "Application/MessageLoop.h"

#include <cstdint>
#include <optional>
#include <string>

#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Application/TestHooks.h"
#include "Core/Log.h"
#include "Display/Display.h"
#include "Platform/Clock.h"
#include "Platform/StopSignals.h"
#include "Platform/Window.h"
#include "Sound/Music.h"

namespace {

// Ends the run exactly as closing the window would.
void CloseAsTheWindowWould() {
    plat::WindowEvent close;
    close.type = plat::WindowEventType::Close;
    HandleWindowEvent(close);
}

// Drains the window's queue; false once a quit request was taken.
bool PumpEvents() {
    plat::WindowEvent event;
    while (g_hWnd->PollEvent(event)) {
        if (!HandleWindowEvent(event)) return false;
    }
    return true;
}

// A display's vertical sync paces a player's game; a headless copy has none
// and would spin through thousands of frames a second. With the hook it
// waits out the rest of each frame instead.
void WaitOutTheFrame(uint32_t u32FrameStartMs, uint32_t u32FrameMs) {
    const uint32_t u32Spent = plat::TimeMs() - u32FrameStartMs;
    if (u32Spent < u32FrameMs) plat::SleepMs(u32FrameMs - u32Spent);
}

}  // namespace

void RunMessageLoop() {
    if (!g_hWnd) return;
    const std::optional<uint32_t> exitAfter = ReadHookNumber("QUORVEX_EXIT_AFTER_FRAMES");
    const std::optional<uint32_t> shotAt = ReadHookNumber("QUORVEX_SCREENSHOT_AT_FRAME");
    const bool bHangOnStop = ReadHookNumber("QUORVEX_HANG_AFTER_STOP_SIGNAL").value_or(0) != 0;
    const uint32_t u32Shots = ReadHookNumber("QUORVEX_SCREENSHOT_COUNT").value_or(1);
    const uint32_t u32FrameMs = ReadHookNumber("QUORVEX_FRAME_MS").value_or(0);
    uint64_t u64Frames = 0;
    bool bCloseSent = false;
    CFrameHooks hooks;
    for (;;) {
        const uint32_t u32FrameStartMs = plat::TimeMs();
        hooks.BeforeEvents();
        if (!PumpEvents()) break;
        if (plat::StopSignal() != 0 && !bCloseSent) {
            // The session ending or a kill: saved and ended in order, the
            // same in a match, a menu or a network game.
            bCloseSent = true;
            g_Log.Write(std::string(plat::StopSignalName(plat::StopSignal())) +
                        " received: the game ends as if its window were closed");
            // A game stuck in its shutdown, for the test that a later signal
            // still ends it.
            while (bHangOnStop) plat::SleepMs(100);
            CloseAsTheWindowWould();
        }
        // A song's end is handled between the events and the frame.
        if (g_Music.IsGraphEventWaiting()) g_Music.HandleGraphEvent();
        g_Game.RunFrame();
        hooks.AfterFrame();
        ++u64Frames;
        if (shotAt && u64Frames >= *shotAt && u64Frames < uint64_t{*shotAt} + u32Shots &&
            !g_Display.SaveScreenshot()) {
            g_Log.Write("Screenshot failed");
        }
        if (exitAfter && u64Frames >= *exitAfter && !bCloseSent) {
            bCloseSent = true;
            CloseAsTheWindowWould();
        }
        if (u32FrameMs > 0) WaitOutTheFrame(u32FrameStartMs, u32FrameMs);
    }
}
