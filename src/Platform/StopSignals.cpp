#include "Platform/StopSignals.h"

#include <csignal>

namespace plat {

namespace {

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t s_stopSignal = 0;

void SetDisposition(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted file writes carry on; the waits that must notice the
    // request (a connect's poll) look at StopSignal themselves.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void OnStopSignal(int signal) {
    if (s_stopSignal != 0) {
        // Asked again while the first request is still being acted on: the
        // game may be stuck, and the sender means it.
        SetDisposition(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    s_stopSignal = signal;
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
