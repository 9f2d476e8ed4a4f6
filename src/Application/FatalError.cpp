#include "Application/FatalError.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Core/Log.h"

namespace {

constexpr size_t kMessageSize = 512;

struct FatalErrorSteps {
    std::function<void()> leaveFullScreen;
    std::function<void()> shutdown;
    std::function<void(const std::string&)> present;
    FatalErrorHandler handler;
    // Set while the shutdown runs: a fatal error raised from inside it must
    // not start the shutdown again.
    bool shuttingDown = false;
};

FatalErrorSteps& Steps() {
    static FatalErrorSteps steps;
    return steps;
}

void PresentOnStandardError(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

void SetFatalErrorLeaveFullScreen(std::function<void()> step) { Steps().leaveFullScreen = std::move(step); }

void SetFatalErrorShutdown(std::function<void()> step) { Steps().shutdown = std::move(step); }

void SetFatalErrorPresenter(std::function<void(const std::string&)> present) {
    Steps().present = std::move(present);
}

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler) {
    FatalErrorHandler previous = std::move(Steps().handler);
    Steps().handler = std::move(handler);
    return previous;
}

void FatalError(const char* format, ...) {
    char buffer[kMessageSize];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    va_end(args);
    if (written < 0) buffer[0] = '\0';
    const std::string message(buffer);

    FatalErrorSteps& steps = Steps();
    if (steps.handler) steps.handler(message);

    // Logged before the shutdown, in case the shutdown never returns...
    g_Log.Write(message);
    const uint32_t linesAfterMessage = g_Log.LinesWritten();
    if (steps.leaveFullScreen) steps.leaveFullScreen();
    if (!steps.shuttingDown && steps.shutdown) {
        steps.shuttingDown = true;
        steps.shutdown();
    }
    // ...and again when the shutdown logged more, so the reason stays the
    // log's last line.
    if (g_Log.LinesWritten() != linesAfterMessage) g_Log.Write(message);
    if (steps.present) {
        steps.present(message);
    } else {
        PresentOnStandardError(message);
    }
    // Static destructors are skipped on purpose: the error may have struck
    // in the middle of any of them. Flushing keeps every stream complete.
    std::fflush(nullptr);
    std::_Exit(255);
}
