// The program: the window, the run log, the game's start-up, the main loop
// and the shutdown. The game takes no command-line options; tests steer it
// through the environment (TestHooks.h).
#include <cstdio>
#include <string>

#include "Application/FatalError.h"
#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Application/MessageLoop.h"
#include "Application/SaveState.h"
#include "Application/TestHooks.h"
#include "Core/Config.h"
#include "Core/Log.h"
#include "Platform/NullGraphics.h"
#include "Platform/DisplayLoss.h"
#include "Platform/Failure.h"
#include "Platform/PlatformLog.h"
#include "Platform/SdlVideo.h"
#include "Platform/StopSignals.h"
#include "Platform/Window.h"

namespace {

void PresentFatalError(const std::string& message) {
    // The game is saved and shut down by now; a session ending while the
    // box waits for a click must still end the process.
    plat::RestoreDefaultStopSignals();
    // Also on standard error: a box nobody sees (a headless run) must not
    // be the only trace.
    std::fprintf(stderr, "%s: %s\n", g_WindowTitle.c_str(), message.c_str());
    if (g_hWnd) g_hWnd->ShowMessageBox(g_WindowTitle, message, plat::MessageBoxKind::Error);
}

// Only files are written: the window, the device and every object that
// holds something of the display are left as they are, and the process
// ends right after. A display lost while the window is made, before the
// log is open, is told on standard error instead.
void SaveOnLostDisplay(const std::string& display) {
    const std::string line = "The display " + display + " was lost: the game saves its settings and progress and ends";
    if (!g_Log.Write(line)) std::fprintf(stderr, "%s\n", line.c_str());
    SaveSettingsAndProgress();
}

constexpr int NO_WINDOW_EXIT_STATUS = 1;

// Without a window there is no game: the reason goes to standard error,
// where whoever started the game looks, and to the log.
int EndWithoutWindow() {
    const std::string& why = plat::LastFailureDetail();
    const std::string line = why.empty() ? std::string("Couldn't open the game's window") : why;
    std::fprintf(stderr, "%s\n", line.c_str());
    if (g_Log.Open("log.txt")) g_Log.Write(line);
    return NO_WINDOW_EXIT_STATUS;
}

}  // namespace

int main() {
    plat::InstallStopSignals();
    plat::SetDisplayLostHandler(SaveOnLostDisplay);
    if (!CreateMainWindow()) return EndWithoutWindow();
    if (!g_Log.Open("log.txt")) g_Log.UseStandardError();
    plat::SetLogSink([](const std::string& line) { g_Log.Write(line); });
    SetFatalErrorShutdown([] { g_Game.Shutdown(); });
    SetFatalErrorPresenter(PresentFatalError);
    // Nothing reads back what a headless run drew.
    plat::NullGraphicsDefaults().record = false;

    g_Game.Init();
    StartMatchFromHook();
    g_hWnd->Show();
    RunMessageLoop();
    g_Game.Shutdown();
    DestroyMainWindow();
    plat::QuitSdl();
    // The log outlives main only as a static; nothing may write through it
    // once static destruction begins.
    plat::SetLogSink(nullptr);
    return 0;
}
