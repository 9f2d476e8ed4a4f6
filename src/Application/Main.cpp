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
#include "Platform/PlatformLog.h"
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
// ends right after.
void SaveOnLostDisplay(const std::string& display) {
    g_Log.Write("The display " + display + " was lost: the game saves its settings and progress and ends");
    g_Config.Save();
    g_SaveState.Save();
}

}  // namespace

int main() {
    plat::InstallStopSignals();
    plat::SetDisplayLostHandler(SaveOnLostDisplay);
    if (!CreateMainWindow()) return 0;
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
    // The log outlives main only as a static; nothing may write through it
    // once static destruction begins.
    plat::SetLogSink(nullptr);
    return 0;
}
