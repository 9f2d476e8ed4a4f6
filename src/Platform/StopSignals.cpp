#include "Platform/StopSignals.h"

#include <time.h>

#include <csignal>

namespace plat {

namespace {

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t s_stopSignal = 0;
// When the first one came; only the handler reads and writes it, and the
// handlers never run into each other (each blocks the others).
timespec s_firstAt{};

void SetDisposition(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int other : STOP_SIGNALS) sigaddset(&action.sa_mask, other);
    // Interrupted file writes carry on; the waits that must notice the
    // request (a connect's poll) look at StopSignal themselves.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void OnStopSignal(int signal) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (s_stopSignal == 0) {
        s_firstAt = now;
        s_stopSignal = signal;
        return;
    }
    // Asked again long after the first request: the game is stuck, and the
    // sender means it. Sooner, the save is still running and must finish.
    const long long elapsedMs =
        (now.tv_sec - s_firstAt.tv_sec) * 1000LL + (now.tv_nsec - s_firstAt.tv_nsec) / 1000000;
    if (elapsedMs >= STOP_SIGNAL_GRACE_SECONDS * 1000LL) {
        SetDisposition(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

void InstallStopSignals() {
    s_stopSignal = 0;
    for (int signal : STOP_SIGNALS) SetDisposition(signal, OnStopSignal);
    SetDisposition(SIGPIPE, SIG_IGN);
}

int StopSignal() { return s_stopSignal; }

const char* StopSignalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

void RestoreDefaultStopSignals() {
    for (int signal : STOP_SIGNALS) SetDisposition(signal, SIG_DFL);
}

}  // namespace plat
