#pragma once
#include <cstdint>
#include <string>

namespace plat {
class Window;
struct WindowEvent;
}  // namespace plat

// The game's one window, made by the entry point before the game starts up
// and kept until the process ends. The display sizes it for windowed modes
// and covers the screen with it in full-screen modes.
extern plat::Window* g_hWnd;
// The window's title, also the caption of every fatal-error box.
extern std::string g_WindowTitle;
inline constexpr const char* WINDOW_TITLE = "Quorvex 0.70";

// Options the play states read: the frame-rate text (loaded from config.ini)
// and the three help screens "help-1" to "help-3", of which F1 flips the first.
extern uint8_t g_bShowFPS;
extern uint8_t g_bHelpScreen[3];
// The ship slot the chase camera follows: 0, the player, unless the console
// changes it.
extern uint8_t g_u8ViewedShip;

// Creates the window of the backend QUORVEX_VIDEO names, hidden and of size
// 0 x 0 until the display mode sizes it. False when it cannot be made.
bool CreateMainWindow();
// Makes the client area width x height pixels, keeping the position.
bool SetClientSize(uint32_t width, uint32_t height);
// Destroys the window; the entry point's last step.
void DestroyMainWindow();

// What one window event does to the game (pause reasons, display changes,
// hot keys). Events that arrive before the game is ready do nothing, except
// that a closed window still ends the program. Returns false once the event
// loop should stop (a quit request).
bool HandleWindowEvent(const plat::WindowEvent& event);
