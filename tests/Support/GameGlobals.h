#pragma once
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Display/Display.h"

// The game's test hooks (QUORVEX_* variables) as they were when the object
// was made, put back when it goes: a hook one test sets does not start the
// next test's game.
class ScopedHookEnvironment {
public:
    ScopedHookEnvironment() : m_Saved(HookVariables()) {}
    ~ScopedHookEnvironment() {
        for (const auto& [name, value] : HookVariables()) {
            if (!m_Saved.count(name)) unsetenv(name.c_str());
        }
        for (const auto& [name, value] : m_Saved) setenv(name.c_str(), value.c_str(), 1);
    }
    ScopedHookEnvironment(const ScopedHookEnvironment&) = delete;
    ScopedHookEnvironment& operator=(const ScopedHookEnvironment&) = delete;

private:
    static std::map<std::string, std::string> HookVariables() {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const size_t equals = text.find('=');
            if (text.rfind("QUORVEX_", 0) == 0 && equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        return variables;
    }

    std::map<std::string, std::string> m_Saved;
};

// Shuts the game down and puts back the set-up a test chose. A start that
// stopped at a fatal error (the game itself would have exited there) has
// made its display and whatever came before; the shutdown releases those
// too, so the next test's start finds nothing made.
inline void ShutDownGameAndSettings() {
    if (!g_Game.m_bCreated && g_Display.m_bCreated) g_Game.m_bCreated = 1;
    g_Game.Shutdown();
    g_GameSettings = GameSettings{};
}
