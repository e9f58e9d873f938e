#pragma once
// How much memory this process holds: the bytes its heap has in use now, for tests that check what a
// stopped piece of work gives back, and the bytes resident, what the user sees the program hold. Under
// AddressSanitizer the sanitizer's allocator answers the first; it holds freed blocks back for a while
// (resident too) until ReleaseFreedMemory lets them go. Otherwise the C library's allocator answers.

#if defined(__SANITIZE_ADDRESS__)
#define WF_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WF_HEAP_FROM_SANITIZER 1
#endif
#endif

#include <cstddef>
#include <cstdio>
#include <unistd.h>
#if defined(WF_HEAP_FROM_SANITIZER)
// From the sanitizer's run-time (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

inline long long HeapInUseBytes()
{
#if defined(WF_HEAP_FROM_SANITIZER)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

// The bytes of this process resident in memory now (Linux), 0 when unknown: what the user sees the
// program hold, freed memory the allocator kept included.
inline long long ResidentBytes()
{
    long long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<long long>(sysconf(_SC_PAGESIZE));
}
