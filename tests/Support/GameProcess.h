#pragma once
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// How to start the game beyond its folder and hooks.
struct SpawnOptions {
    // Standard error goes to this file (created or truncated) when given.
    std::filesystem::path stderrFile;
    // A command the game runs under ("setpriv", "--reuid=65534", ...,
    // "--"): the game binary follows its last word.
    std::vector<std::string> wrapper;
};

// Starts the real game binary headless (null video and audio, frames of at
// least 16 ms) in dir with the test hooks given
// ("QUORVEX_EXIT_AFTER_FRAMES=5"); QUORVEX_ variables of the test's own
// environment are left out. A hook of a variable the environment already
// has takes its place ("QUORVEX_VIDEO=gl" runs the GL game on the test's
// display). Its pid, or -1 with errno set to why it could not start.
inline pid_t SpawnGame(const std::filesystem::path& dir, const std::vector<std::string>& hooks,
                       const SpawnOptions& options = {}) {
    // Paced as a display's vertical sync paces a player's game: a headless
    // copy would spin through thousands of frames a second, and take the
    // processor from the tests that run beside it.
    std::vector<std::string> env = {"QUORVEX_VIDEO=null", "QUORVEX_AUDIO=null", "QUORVEX_FRAME_MS=16"};
    for (char** p = environ; *p; ++p) {
        if (std::string(*p).rfind("QUORVEX_", 0) != 0) env.emplace_back(*p);
    }
    const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (const std::string& hook : hooks) {
        std::erase_if(env, [&](const std::string& entry) { return name(entry) == name(hook); });
        env.push_back(hook);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = options.wrapper;
    words.emplace_back(QUORVEX_GAME_BINARY);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (!options.stderrFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return pid;
}

// Progress files as the game writes them: pilots unlocked, and a first
// run's, with only the first pilot.
inline const std::string PROGRESS = "1 1 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 ";
inline const std::string FIRST_RUN_PROGRESS = "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
