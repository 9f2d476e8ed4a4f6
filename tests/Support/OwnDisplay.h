#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

// An X server of the test's own (Xvfb, on a display number it picks
// itself), for the tests that stop the server under the game as a session
// that ends does. Ready once the server said its number; Name() is ":N".
class OwnDisplay {
public:
    OwnDisplay() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The number comes on descriptor 3, which the copy keeps open.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                        const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1280x1024x24"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
        if (posix_spawnp(&m_Pid, "Xvfb", &actions, nullptr, argv, environ) != 0) m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // Read until the line ends: the server writes it once it listens,
        // and the pipe closes without it when the server fails.
        char c = 0;
        std::string number;
        while (m_Pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) m_Name = ":" + number;
    }
    ~OwnDisplay() { Stop(SIGKILL); }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    bool Ready() const { return !m_Name.empty(); }
    const std::string& Name() const { return m_Name; }

    // Stops the server with the signal and waits until it is gone.
    void Stop(int signal) {
        if (m_Pid <= 0) return;
        ::kill(m_Pid, signal);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }

private:
    pid_t m_Pid = -1;
    std::string m_Name;
};
