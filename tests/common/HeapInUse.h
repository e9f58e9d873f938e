#pragma once
// The bytes the heap holds in use now, for tests that check what a stopped piece of work gives back.
// Under AddressSanitizer the sanitizer's allocator answers (freed blocks wait in its quarantine, so the
// resident size says nothing there); otherwise the C library's allocator does.

#if defined(__SANITIZE_ADDRESS__)
#define WF_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WF_HEAP_FROM_SANITIZER 1
#endif
#endif

#include <cstddef>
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
