#include "Platform/DisplayLoss.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// The most descriptors the crash guard looks through for the X connection;
// the game holds a few dozen.
constexpr int GUARD_MAX_DESCRIPTORS = 1024;

// DISPLAY's server socket as its path ends ("/.X11-unix/X63" for ":63" or
// "unix:63.0"); false for a display reached over the network, whose
// connection the guard does not look for.
bool LocalServerSocketTail(const char* display, char (&tail)[32]) {
    if (!display) return false;
    const char* colon = std::strchr(display, ':');
    if (!colon || !(colon == display || std::strncmp(display, "unix:", 5) == 0)) return false;
    const char prefix[] = "/.X11-unix/X";
    size_t length = sizeof prefix - 1;
    std::memcpy(tail, prefix, length);
    for (const char* digit = colon + 1; *digit >= '0' && *digit <= '9'; ++digit) {
        if (length + 1 >= sizeof tail) return false;
        tail[length++] = *digit;
    }
    if (length == sizeof prefix - 1) return false;
    tail[length] = '\0';
    return true;
}

// Whether this process holds a connection to DISPLAY's server that the
// server has closed. Only calls that are safe in a signal handler: each
// descriptor's peer is asked for its address and polled without waiting.
bool XServerClosedTheConnection() {
    char tail[32];
    if (!LocalServerSocketTail(std::getenv("DISPLAY"), tail)) return false;
    const size_t tailLength = std::strlen(tail);
    for (int fd = 0; fd < GUARD_MAX_DESCRIPTORS; ++fd) {
        sockaddr_un peer{};
        socklen_t size = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX) continue;
        // An abstract address starts with a zero byte and is not terminated.
        const size_t pathSize = size > offsetof(sockaddr_un, sun_path) ? size - offsetof(sockaddr_un, sun_path) : 0;
        const char* path = peer.sun_path;
        size_t pathLength = strnlen(path, pathSize);
        if (pathSize > 0 && path[0] == '\0') {
            ++path;
            pathLength = pathSize - 1;
        }
        if (pathLength < tailLength || std::memcmp(path + pathLength - tailLength, tail, tailLength) != 0) continue;
        pollfd entry{fd, POLLIN | POLLRDHUP, 0};
        if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
    }
    return false;
}

int s_guards = 0;
struct sigaction s_crashAction {};

void OnCrashWhileMaking(int signal, siginfo_t* info, void*) {
    if (XServerClosedTheConnection()) {
        const char* name = std::getenv("DISPLAY");
        EndOnLostDisplay(name ? name : "");
    }
    // Not the display: the crash goes on as it would have without the
    // guard. A fault happens again as the handler returns; a signal sent
    // from outside is sent again.
    sigaction(signal, &s_crashAction, nullptr);
    if (info->si_code <= 0) std::raise(signal);
}

}  // namespace

void SetDisplayLostHandler(DisplayLostHandler handler) { s_handler = handler; }

void WatchDisplayConnection() { XSetIOErrorHandler(OnXConnectionLost); }

void EndOnLostDisplay(const std::string& display) {
    if (s_handler) s_handler(display);
    std::fflush(nullptr);
    std::_Exit(DISPLAY_LOST_EXIT_STATUS);
}

DisplayCrashGuard::DisplayCrashGuard() {
    if (s_guards++ > 0) return;
    struct sigaction action {};
    action.sa_sigaction = OnCrashWhileMaking;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &action, &s_crashAction);
}

DisplayCrashGuard::~DisplayCrashGuard() {
    if (--s_guards > 0) return;
    sigaction(SIGSEGV, &s_crashAction, nullptr);
}

void HoldUntilDisplayLostAt(const char* point) {
    const char* wanted = std::getenv("QUORVEX_LOSE_DISPLAY_AT");
    if (!wanted || std::strcmp(wanted, point) != 0) return;
    std::fprintf(stderr, "Waiting at %s for the display to go\n", point);
    std::fflush(stderr);
    const timespec step{0, 10 * 1000 * 1000};
    while (!XServerClosedTheConnection()) nanosleep(&step, nullptr);
}

}  // namespace plat
