/*
 * Hands out fixed-size blocks carved from chunks of raw memory, where chunks of 2 MB or more are 2
 * MB aligned and, on Linux, advised as huge pages. allocate takes from the free list first, then
 * the next unused slot of the newest chunk, and starts a larger chunk once that one is full.
 * release links the block into the free list through its first bytes. When the live count falls to
 * zero, every chunk is returned at once.
 */
#include "genealogy/GenItemPool.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

void GenAdviseLargeBlock(void *data, size_t size)
{
#ifdef __linux__
    constexpr uintptr_t hugePage = uintptr_t(2) << 20;
    const auto start = reinterpret_cast<uintptr_t>(data);
    // Rounds the start up and the end down to 2 MB: start 0x1F0000 with size 4 MB gives begin
    // 0x200000 and end 0x400000, so exactly one huge page is advised.
    const uintptr_t begin = (start + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t end = (start + size) & ~(hugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

namespace {
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t PoolAlign = alignof(std::max_align_t);
} // namespace

void *GenAllocateChunk(size_t size)
{
    // GenFreeChunk makes this same size test, which is why a chunk must be freed with the size it
    // was allocated with.
    if (size < HugePage)
        return ::operator new(size);
    void *chunk = ::operator new(size, std::align_val_t(HugePage));
    GenAdviseLargeBlock(chunk, size);
    return chunk;
}

void GenFreeChunk(void *chunk, size_t size)
{
    if (size < HugePage)
        ::operator delete(chunk);
    else
        ::operator delete(chunk, std::align_val_t(HugePage));
}

size_t GenNextChunkSize(size_t previous)
{
    constexpr size_t first = 64 * 1024, largest = 2 * HugePage;
    // The sizes run 64 KB, 128 KB and so on up to 2 MB, then 4 MB, and stay at 4 MB from then on.
    return previous == 0 ? first : std::min(previous * 2, largest);
}

TGenItemPool::TGenItemPool(size_t blockSize)
    : FBlockSize((std::max(blockSize, sizeof(void *)) + PoolAlign - 1) / PoolAlign * PoolAlign)
{
}

TGenItemPool::~TGenItemPool()
{
    for (const auto &[chunk, size] : FChunks)
        GenFreeChunk(chunk, size);
}

void *TGenItemPool::allocate()
{
    if (FFreeList) {
        void *block = FFreeList;
        // The first bytes of a free block hold the next free block.
        FFreeList = *static_cast<void **>(block);
        ++FLive;
        return block;
    }
    // Blocks of older chunks come back only through the free list; bytes left over after the last
    // whole block of a chunk stay unused.
    if (FChunks.empty() || FUsedInChunk == FChunkBlocks) {
        const size_t size = GenNextChunkSize(FChunks.empty() ? 0 : FChunks.back().second);
        FChunks.reserve(FChunks.size() + 1); // nothing can throw between allocating and keeping
        FChunks.emplace_back(static_cast<char *>(GenAllocateChunk(size)), size);
        FChunkBlocks = size / FBlockSize;
        FUsedInChunk = 0;
    }
    // Counted only once a block is handed out: a failed allocation must not keep the pool from
    // ever emptying.
    ++FLive;
    return FChunks.back().first + FBlockSize * FUsedInChunk++;
}

void TGenItemPool::release(void *block)
{
    if (!block)
        return;
    *static_cast<void **>(block) = FFreeList;
    FFreeList = block;
    // The free list points into the chunks being freed, so it is cleared with them.
    if (--FLive == 0) {
        for (const auto &[chunk, size] : FChunks)
            GenFreeChunk(chunk, size);
        FChunks.clear();
        FFreeList = nullptr;
        FChunkBlocks = 0;
        FUsedInChunk = 0;
    }
}
