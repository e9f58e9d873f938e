#pragma once
// Memory figures the benchmarks report beside their times.

#include <fstream>
#include <string>

// Peak resident memory of this process in bytes (Linux), 0 when unknown.
inline long long peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long long kb = 0;
            status >> kb;
            return kb * 1024;
        }
        std::string rest;
        std::getline(status, rest);
    }
    return 0;
}
