#pragma once
#include <functional>
#include <string>

// The one way an unrecoverable error reaches the player: the message is
// logged as the run log's last line, the game is shut down, the message is
// shown, and the process exits with status 255. The message is formatted
// printf-style into 512 characters; longer ones are cut.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The steps the reporter takes after logging. Each is replaceable because
// the parts it needs come up late in the start-up: the display installs a
// step that leaves full screen, the game object its shutdown, the window
// service a message box. An empty function skips the step, except the
// presenter, which falls back to standard error.
void SetFatalErrorLeaveFullScreen(std::function<void()> step);
void SetFatalErrorShutdown(std::function<void()> step);
void SetFatalErrorPresenter(std::function<void(const std::string& message)> present);

// Replaces the whole reporter once the message is formatted: nothing is
// logged, shut down or shown, and the handler decides what happens (tests
// throw the message). A handler that returns falls through to the normal
// reporter, so FatalError still never returns. Returns the previous handler.
using FatalErrorHandler = std::function<void(const std::string& message)>;
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);
