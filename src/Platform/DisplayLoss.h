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

// Starts watching the X display: called before SDL's video starts, so a
// display lost while SDL opens it is met here too, not by the X library's
// own words and exit(). Only an X display can break under the game this
// way; other drivers report a lost display as a quit request.
void WatchDisplayConnection();

// The system's GL library reads its own replies from the X server, past the
// watch: when the server goes away while a window or a GL context is made,
// it reads the empty reply of the dead connection and crashes. While a
// guard lives, such a crash is taken for what it is, a lost display, when
// an X connection of this process to DISPLAY's server is found closed by
// the server; any other crash stays a crash, with the action it had.
class DisplayCrashGuard {
public:
    DisplayCrashGuard();
    ~DisplayCrashGuard();
    DisplayCrashGuard(const DisplayCrashGuard&) = delete;
    DisplayCrashGuard& operator=(const DisplayCrashGuard&) = delete;
};

// What the watch does when the display is gone: the handler, then the end.
[[noreturn]] void EndOnLostDisplay(const std::string& display);

// The test hook QUORVEX_LOSE_DISPLAY_AT=<point>, for the tests that take the
// display away at one exact moment: at the point it names, the game says
// "Waiting at <point> for the display to go" on standard error and waits
// until the X server has closed its connection, then carries on and meets
// the dead display. The points: "window" (the window about to be made),
// "context" (the GL context about to be made), "saved" (the shutdown's
// saves done) and "destroy" (the window about to go).
void HoldUntilDisplayLostAt(const char* point);

}  // namespace plat
