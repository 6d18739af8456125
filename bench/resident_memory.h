#pragma once
// The resident memory of this process in KB, from /proc; -1 when it cannot be read.

#include <cstdlib>
#include <fstream>
#include <string>

inline long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}
