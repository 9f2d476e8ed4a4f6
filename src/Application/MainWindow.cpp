/*
 * Creates, sizes and destroys the single platform window, which one holder owns while g_hWnd and
 * the display are handed plain pointers to it.
 */
#include "Application/MainWindow.h"

#include <memory>

#include "Display/Display.h"
#include "Platform/DisplayLoss.h"
#include "Platform/Window.h"

plat::Window* g_hWnd = nullptr;
std::string g_WindowTitle;
uint8_t g_bShowFPS = 0;
uint8_t g_bHelpScreen[3] = {0, 0, 0};
uint8_t g_u8ViewedShip = 0;

namespace {

// The window's size until the first display mode sizes it.
constexpr uint32_t INITIAL_WIDTH = 640;
constexpr uint32_t INITIAL_HEIGHT = 480;

// Returns a reference, so callers replace or empty the one owner itself.
std::unique_ptr<plat::Window>& WindowHolder() {
    static std::unique_ptr<plat::Window> window;
    return window;
}

}  // namespace

bool CreateMainWindow() {
    g_WindowTitle = WINDOW_TITLE;
    std::unique_ptr<plat::Window>& window = WindowHolder();
    window = plat::CreateWindowService();
    // The null test runs first, so Create needs a window to exist; either failure leaves g_hWnd
    // null, and SetClientSize then returns false.
    if (!window || !window->Create(g_WindowTitle, INITIAL_WIDTH, INITIAL_HEIGHT)) {
        window.reset();
        g_hWnd = nullptr;
        return false;
    }
    g_hWnd = window.get();
    g_Display.SetWindow(g_hWnd);
    return true;
}

bool SetClientSize(uint32_t width, uint32_t height) { return g_hWnd && g_hWnd->SetClientSize(width, height); }

void DestroyMainWindow() {
    plat::HoldUntilDisplayLostAt("destroy");
    std::unique_ptr<plat::Window>& window = WindowHolder();
    // A repeated call finds the holder empty and skips this.
    if (window) window->Destroy();
    window.reset();
    g_hWnd = nullptr;
    g_Display.SetWindow(nullptr);
}
