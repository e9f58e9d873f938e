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

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <unistd.h>
#if defined(WF_HEAP_FROM_SANITIZER)
// From the sanitizer's run-time (GCC ships no header that declares them).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*MallocHook)(const volatile void *, size_t),
                                                         void (*FreeHook)(const volatile void *));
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

// The largest single block asked of the heap while an object of this class lives, for tests that a piece
// of work never asks for far more than its data needs (the toolkit's read(n) makes room for n bytes at
// once, whatever the file holds). Only the sanitizer's allocator reports each block: counted() is false
// in other builds, and largest() is then 0.
namespace heapinuse {
inline std::atomic<bool> Watching{false};
inline std::atomic<size_t> Largest{0};
#if defined(WF_HEAP_FROM_SANITIZER)
inline void MallocHook(const volatile void *, size_t Size)
{
    if (!Watching.load(std::memory_order_relaxed))
        return;
    size_t seen = Largest.load(std::memory_order_relaxed);
    while (Size > seen && !Largest.compare_exchange_weak(seen, Size, std::memory_order_relaxed)) {
    }
}
inline void FreeHook(const volatile void *) {}
inline bool HooksInstalled()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&MallocHook, &FreeHook) != 0;
    return installed;
}
#else
inline bool HooksInstalled()
{
    return false;
}
#endif
} // namespace heapinuse

class TLargestAllocation
{
public:
    TLargestAllocation()
    {
        heapinuse::HooksInstalled();
        heapinuse::Largest = 0;
        heapinuse::Watching = true;
    }
    ~TLargestAllocation() { heapinuse::Watching = false; }
    TLargestAllocation(const TLargestAllocation &) = delete;
    TLargestAllocation &operator=(const TLargestAllocation &) = delete;

    static bool counted() { return heapinuse::HooksInstalled(); }
    long long largest() const { return static_cast<long long>(heapinuse::Largest.load()); }
};
