#include "Platform/DisplayLoss.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

DisplayLostHandler s_handler = nullptr;

// Xlib calls this when the connection to the X server broke. Its own
// default ends the process through exit(), whose static destructors then
// wait on the dead connection for ever; this one never returns.
int OnXConnectionLost(Display* display) {
    const char* name = display ? XDisplayString(display) : nullptr;
    EndOnLostDisplay(name ? name : "");
}

}  // namespace

void SetDisplayLostHandler(DisplayLostHandler handler) { s_handler = handler; }

void WatchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(OnXConnectionLost);
}

void EndOnLostDisplay(const std::string& display) {
    if (s_handler) s_handler(display);
    std::fflush(nullptr);
    std::_Exit(DISPLAY_LOST_EXIT_STATUS);
}

}  // namespace plat
