#include "Platform/SdlVideo.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/DisplayLoss.h"
#include "Platform/Failure.h"

namespace plat {

namespace {

// What a player is told when no display can show the game.
std::string NoDisplayWords() {
    const char* display = std::getenv("DISPLAY");
    const std::string where = display && *display ? std::string("no display answers at DISPLAY=") + display
                                                  : std::string("DISPLAY is not set");
    return "There is no display to open the game's window on (" + where +
           "); QUORVEX_VIDEO=null runs the game headless";
}

bool DrawsNowhere(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

bool StartSdlVideo() {
    // The game takes the stop signals itself (StopSignals.h); SDL's own
    // would only queue a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Watched from before SDL opens the display: a server that stops while
    // SDL talks to it for the first time is a lost display too.
    WatchDisplayConnection();
    bool started = false;
    {
        const DisplayCrashGuard guard;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        const std::string why = SDL_GetError();
        return Fail(Failure::NoDisplay, NoDisplayWords() + ": " + why);
    }
    if (DrawsNowhere(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail(Failure::NoDisplay, NoDisplayWords());
    }
    return true;
}

void StopSdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

void QuitSdl() { SDL_Quit(); }

}  // namespace plat
