#pragma once
// Memory for the genealogy model and the GEDCOM line tree: a read of a large file makes hundreds of
// thousands of small items and hundreds of megabytes of them, so they come from chunks of their own
// (advised as huge pages where the system allows) instead of one by one from the general heap.

#include <cstddef>
#include <utility>
#include <vector>

// Asks the system to back a large block of memory with huge pages: a read of a large file fills
// hundreds of megabytes, and faulting them in page by page costs more than the reading itself. Only
// the whole 2 MB stretches inside the block are affected; a hint, so nothing changes when it is refused.
void GenAdviseLargeBlock(void *data, size_t size);

// Raw memory for a chunk of items. Chunks of 2 MB and more are aligned to 2 MB and advised as above,
// so all of them can be huge pages. Free with the same size.
void *GenAllocateChunk(size_t size);
void GenFreeChunk(void *chunk, size_t size);
// The byte size of the next chunk of a growing store: small stores stay small, large ones get
// chunks of a few huge pages.
size_t GenNextChunkSize(size_t previous);

// Fixed-size blocks for the model's most numerous items (individuals, families, events): a file
// holds hundreds of thousands of them, and taking each from the general heap between the many
// short-lived texts of a read fragments it badly. Freed blocks are reused; the chunks go back when the
// last block of the pool is freed. User-interface thread only, like the model.
class TGenItemPool
{
public:
    explicit TGenItemPool(size_t blockSize);
    ~TGenItemPool();
    void *allocate();
    void release(void *block);

private:
    size_t FBlockSize;
    std::vector<std::pair<char *, size_t>> FChunks; // memory and byte size
    void *FFreeList = nullptr;
    size_t FChunkBlocks = 0; // blocks in the last chunk: chunks grow with the pool
    size_t FUsedInChunk = 0;
    size_t FLive = 0;
};

// Gives a class its own pool; a class derived from it again (of another size) uses the heap.
template <class T> class TGenPooled
{
public:
    static void *operator new(size_t size)
    {
        return size == sizeof(T) ? pool().allocate() : ::operator new(size);
    }
    static void operator delete(void *block, size_t size)
    {
        if (size == sizeof(T))
            pool().release(block);
        else
            ::operator delete(block);
    }

private:
    static TGenItemPool &pool()
    {
        // Never destroyed: a model that outlives other statics must still be able to free its items.
        static TGenItemPool *instance = new TGenItemPool(sizeof(T));
        return *instance;
    }
};
