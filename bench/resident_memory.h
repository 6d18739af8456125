#pragma once
// The resident memory of this process in KB, from /proc; -1 when it cannot be read. And that
// of the processes it started with it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// The proportional set size in KB of this process and every process it started, the web
// engine's among them, from /proc: pages they share are counted once between them.
inline long tree_proportional_kb() {
    std::map<long, std::vector<long>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid: the command may hold spaces and parentheses.
        const std::size_t end = line.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream rest(line.substr(end + 1));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        children[parent].push_back(std::atol(name.c_str()));
    }
    long total = 0;
    std::vector<long> pending = {static_cast<long>(::getpid())};
    while (!pending.empty()) {
        const long pid = pending.back();
        pending.pop_back();
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line))
            if (line.rfind("Pss:", 0) == 0)
                total += std::atol(line.c_str() + 4);
        for (const long child : children[pid])
            pending.push_back(child);
    }
    return total;
}
