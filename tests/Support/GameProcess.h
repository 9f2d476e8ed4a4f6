#pragma once
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// Starts the real game binary headless (null video and audio) in dir with
// the test hooks given ("QUORVEX_EXIT_AFTER_FRAMES=5"); QUORVEX_ variables
// of the test's own environment are left out. Its pid, or -1.
inline pid_t SpawnGame(const std::filesystem::path& dir, const std::vector<std::string>& hooks) {
    std::vector<std::string> env = {"QUORVEX_VIDEO=null", "QUORVEX_AUDIO=null"};
    for (char** p = environ; *p; ++p) {
        if (std::string(*p).rfind("QUORVEX_", 0) != 0) env.emplace_back(*p);
    }
    env.insert(env.end(), hooks.begin(), hooks.end());
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string binary = QUORVEX_GAME_BINARY;
    char* argv[] = {binary.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
