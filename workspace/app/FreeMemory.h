#pragma once
// Handing back to the system the memory that a large piece of work has freed.

#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#define WF_FREE_MEMORY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WF_FREE_MEMORY_SANITIZER 1
#endif
#endif
#if defined(WF_FREE_MEMORY_SANITIZER)
// From the sanitizer's run-time (GCC ships no header that declares it).
extern "C" void __sanitizer_purge_allocator(void);
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

// The allocator keeps the memory a large piece of work (an import of many topics) frees for later use,
// and most of it lies between blocks still in use, so the process goes on holding it. This gives the free
// pages back; what is still in use stays where it is. In a build with AddressSanitizer its allocator holds
// the heap: the blocks it keeps back after a free are let go and its free pages handed back the same way.
inline void ReleaseFreedMemory()
{
#if defined(WF_FREE_MEMORY_SANITIZER)
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}
