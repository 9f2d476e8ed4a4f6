// What the sanitizer build's game binary (and only it) tells the leak
// checker that runs at its exit, so that what it reports is what the game
// itself lost.

// At the exit SDL unloads the libraries it loaded (the desktop bus library,
// the GL library and with it the GL driver). What those libraries kept for
// the life of the process (a driver's tables) is then referenced from
// nowhere, and the checker would report it at every exit without even a name
// for who allocated it. Here no library is ever unloaded, as if the process
// had ended first: those blocks stay reachable.
extern "C" int dlclose(void*) { return 0; }

// With no session bus to reach (no DBUS_SESSION_BUS_ADDRESS, as under
// xvfb-run or over a remote shell) the desktop bus library loses the buffer
// of its failed attempt to start one, inside SDL's video start: not the
// game's to free, and not a leak that grows.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
