#include "genealogy/GenItemPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Blocks are distinct, aligned for any item, fully writable and reused once freed; a pool that has
// handed back every block starts afresh.
TEST(GenItemPool, BlocksAreDistinctAlignedAndReused)
{
    TGenItemPool pool(40);
    std::vector<void *> blocks;
    std::set<uintptr_t> seen;
    for (int i = 0; i < 5000; ++i) { // more than the first chunk holds
        void *b = pool.allocate();
        ASSERT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
        std::memset(b, 0xAB, 40);
        EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(b)).second) << "handed out twice";
        blocks.push_back(b);
    }
    for (size_t i = 1; i < blocks.size(); ++i) {
        if (blocks[i - 1] < blocks[i]) {
            EXPECT_GE(reinterpret_cast<char *>(blocks[i]) - reinterpret_cast<char *>(blocks[i - 1]), 40);
        }
    }
    void *freed = blocks[1234];
    pool.release(freed);
    EXPECT_EQ(pool.allocate(), freed) << "a freed block is the next one handed out";
    for (void *b : blocks)
        pool.release(b);
    void *fresh = pool.allocate();
    EXPECT_NE(fresh, nullptr);
    pool.release(fresh);
    pool.release(nullptr); // nothing happens
}

TEST(GenItemPool, ChunksGrowToAFewHugePagesAlignedToThem)
{
    constexpr size_t hugePage = size_t(2) << 20;
    std::vector<size_t> sizes{GenNextChunkSize(0)};
    while (sizes.size() < 12)
        sizes.push_back(GenNextChunkSize(sizes.back()));
    EXPECT_EQ(sizes.front(), 64u * 1024);
    EXPECT_EQ(sizes.back(), 2 * hugePage);
    for (size_t i = 1; i < sizes.size(); ++i)
        EXPECT_TRUE(sizes[i] == 2 * sizes[i - 1] || sizes[i] == 2 * hugePage) << i;
    for (size_t size : {size_t(4096), hugePage, 2 * hugePage}) {
        void *chunk = GenAllocateChunk(size);
        ASSERT_NE(chunk, nullptr);
        if (size >= hugePage) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk) % hugePage, 0u) << size;
        }
        std::memset(chunk, 0, size);
        GenFreeChunk(chunk, size);
    }
}

// A class with its own pool takes its objects from it; a larger class derived from it uses the heap.
struct PooledItem : TGenPooled<PooledItem> {
    virtual ~PooledItem() = default;
    long long a = 1, b = 2;
};
struct LargerItem : PooledItem {
    char more[200] = {};
};

TEST(GenItemPool, PooledClassesAndTheirLargerHeirs)
{
    std::vector<PooledItem *> items;
    for (int i = 0; i < 100; ++i)
        items.push_back(i % 10 == 0 ? new LargerItem : new PooledItem);
    for (PooledItem *p : items) {
        EXPECT_EQ(p->a + p->b, 3);
        delete p;
    }
}

} // namespace
