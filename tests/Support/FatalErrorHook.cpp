/*
 * Fatal errors become exceptions while the hook lives, which lets CatchFatalError hand their
 * message back as a string.
 */
#include "Support/FatalErrorHook.h"

ScopedFatalErrorHook::ScopedFatalErrorHook()
    : m_Previous(SetFatalErrorHandler([](const std::string& message) { throw FatalErrorThrown(message); })) {}

ScopedFatalErrorHook::~ScopedFatalErrorHook() { SetFatalErrorHandler(std::move(m_Previous)); }

std::string CatchFatalError(const std::function<void()>& code) {
    // Outside the try, so the earlier handler also returns when some other exception escapes.
    ScopedFatalErrorHook hook;
    try {
        code();
    } catch (const FatalErrorThrown& error) {
        return error.what();
    }
    return kNoFatalError;
}
