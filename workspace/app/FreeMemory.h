#pragma once
// Handing back to the system the memory that a large piece of work has freed.

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The allocator keeps the memory a large piece of work (an import of many topics) frees for later use,
// and most of it lies between blocks still in use, so the process goes on holding it. This gives the free
// pages back; what is still in use stays where it is.
inline void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
