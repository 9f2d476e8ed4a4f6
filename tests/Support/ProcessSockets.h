#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Whether the process itself holds a TCP socket in the given state of the
// kernel's table ("0A" listening, "02" a connection's first step sent) with
// the port on its local or its remote end. The table lists every socket of
// the machine; only those among the process's open files count, so another
// program's socket on the same port never passes for the game's.
inline bool HoldsSocket(pid_t pid, uint16_t u16Port, bool bRemoteEnd, const std::string& state) {
    std::ifstream table("/proc/net/tcp");
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", u16Port);
    std::vector<std::string> sockets;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, entryState, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> entryState >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const std::string& end = bRemoteEnd ? remote : local;
        if (end.size() > 5 && end.substr(end.size() - 5) == wanted && entryState == state)
            sockets.push_back("socket:[" + inode + "]");
    }
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(fd.path(), linkError).string();
        for (const std::string& socket : sockets) {
            if (target == socket) return true;
        }
    }
    return false;
}
