#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "Application/FatalError.h"

// What FatalError throws while a ScopedFatalErrorHook is alive; what() is the
// exact formatted message.
class FatalErrorThrown : public std::runtime_error {
public:
    explicit FatalErrorThrown(const std::string& message) : std::runtime_error(message) {}
};

// Replaces the fatal-error reporter with one that throws FatalErrorThrown,
// for the lifetime of the object; the previous reporter comes back after.
// A fatal error raised inside a destructor cannot be caught this way (the
// throw ends the process); test such paths with a death test.
class ScopedFatalErrorHook {
public:
    ScopedFatalErrorHook();
    ~ScopedFatalErrorHook();
    ScopedFatalErrorHook(const ScopedFatalErrorHook&) = delete;
    ScopedFatalErrorHook& operator=(const ScopedFatalErrorHook&) = delete;

private:
    FatalErrorHandler m_Previous;
};

// Runs the code with the throwing reporter and returns the fatal message it
// raised, or kNoFatalError when it finished without one.
inline constexpr const char* kNoFatalError = "(no fatal error)";
std::string CatchFatalError(const std::function<void()>& code);

// EXPECT_FATAL(statement, "exact message")
#define EXPECT_FATAL(statement, message) EXPECT_EQ(CatchFatalError([&] { statement; }), (message))
