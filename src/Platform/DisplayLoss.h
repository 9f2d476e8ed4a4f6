#pragma once
#include <string>

// When the display goes away under the game (its X server stopped, the
// session logged out), every later call that touches it would wait for
// ever, at exit too. So the game is told at once, saves what it can
// without the display, and the process ends there with
// DISPLAY_LOST_EXIT_STATUS, skipping the static destructors.
namespace plat {

inline constexpr int DISPLAY_LOST_EXIT_STATUS = 1;

// The game's last word: given the display's name (":0"); it must not touch
// the window, the graphics device or anything else on the display.
using DisplayLostHandler = void (*)(const std::string& display);
void SetDisplayLostHandler(DisplayLostHandler handler);

// Starts watching the display SDL's video opened. Only an X display can
// break under the game this way; other drivers report a lost display as a
// quit request.
void WatchDisplayConnection();

// What the watch does when the display is gone: the handler, then the end.
[[noreturn]] void EndOnLostDisplay(const std::string& display);

}  // namespace plat
