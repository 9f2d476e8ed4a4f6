#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/TempDir.h"

// Plays the named runs side by side, each in a process forked from this one
// (the game's globals are the process's own, so runs in one process could
// only follow each other): body(i, out) plays run i and writes what the
// test pools to out. Where there are cores to spare the runs take the time
// of the longest. Returns what each run wrote, in order; a run's failures
// show in its own output as it plays, and the test fails naming the run.
template <class Body>
std::vector<std::string> PlayForked(const std::vector<std::string>& names, Body body) {
    TempDir dir;
    std::vector<pid_t> runs;
    for (size_t i = 0; i < names.size(); ++i) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            {
                std::ofstream out(dir.Path() / std::to_string(i));
                body(i, out);
            }
            std::fflush(stdout);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        EXPECT_GT(pid, 0) << "no process for " << names[i];
        runs.push_back(pid);
    }
    std::vector<std::string> results;
    for (size_t i = 0; i < runs.size(); ++i) {
        int status = -1;
        if (runs[i] > 0) {
            EXPECT_EQ(waitpid(runs[i], &status, 0), runs[i]);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << names[i]
            << (WIFSIGNALED(status) ? " was ended by signal " + std::to_string(WTERMSIG(status))
                                    : std::string(" failed in its process (its failures are above)"));
        std::ifstream in(dir.Path() / std::to_string(i));
        std::stringstream text;
        text << in.rdbuf();
        results.push_back(text.str());
    }
    return results;
}
