#pragma once
// Memory figures the benchmarks report beside their times.

#include <fstream>
#include <string>

// A figure of this process's /proc status in bytes (Linux), 0 when unknown.
inline long long procStatusBytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            long long kb = 0;
            status >> kb;
            return kb * 1024;
        }
        std::string rest;
        std::getline(status, rest);
    }
    return 0;
}

// Peak resident memory of this process in bytes, since it started or since resetPeakResident.
inline long long peakResidentBytes()
{
    return procStatusBytes("VmHWM:");
}

// Resident memory of this process now, in bytes.
inline long long residentBytes()
{
    return procStatusBytes("VmRSS:");
}

// Starts the peak afresh from the memory resident now, so that a benchmark's peak is its own and not
// that of a benchmark run before it in the same process. False where the system cannot.
inline bool resetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}
