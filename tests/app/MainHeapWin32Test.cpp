// The program heap: one count for a block on the way in and out, the budget
// as a hard limit after memory relief, relief on the interface thread only,
// and counters that stay exact while several threads allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/MainHeapWin32.h"

namespace {

struct Relief {
    int32_t calls = 0;
    MainHeap* heap = nullptr;
    void* freeOnRelief = nullptr;
    bool allocateInside = false;

    static void Run(void* context)
    {
        Relief* r = static_cast<Relief*>(context);
        ++r->calls;
        if (r->freeOnRelief) {
            r->heap->Free(r->freeOnRelief);
            r->freeOnRelief = nullptr;
        }
        // Relief itself may allocate: that must not relieve again.
        if (r->allocateInside) r->heap->Free(r->heap->Alloc(64));
    }
};

TEST(MainHeapTest, UseCountsEachBlockByOneSizeBothWays)
{
    MainHeap heap(0);
    std::vector<void*> blocks;
    int64_t sum = 0;
    for (uint32_t bytes : {1u, 7u, 100u, 4095u, 65536u, 1000000u}) {
        void* block = heap.Alloc(bytes);
        ASSERT_NE(nullptr, block);
        ASSERT_GE(heap.GetBlockSize(block), static_cast<int32_t>(bytes));
        sum += heap.GetBlockSize(block);
        blocks.push_back(block);
    }
    EXPECT_EQ(sum, heap.GetUsedBytes());
    // Resizes up and down keep the count equal to the blocks' sizes.
    blocks[0] = heap.Realloc(blocks[0], 300000);
    blocks[5] = heap.Realloc(blocks[5], 10);
    ASSERT_NE(nullptr, blocks[0]);
    ASSERT_NE(nullptr, blocks[5]);
    sum = 0;
    for (void* b : blocks) sum += heap.GetBlockSize(b);
    EXPECT_EQ(sum, heap.GetUsedBytes());
    for (void* b : blocks) heap.Free(b);
    EXPECT_EQ(0, heap.GetUsedBytes());
}

TEST(MainHeapTest, BudgetRefusesAfterReliefCouldNotMakeRoom)
{
    MainHeap heap(100000);
    Relief relief;
    relief.heap = &heap;
    heap.SetRelief(Relief::Run, &relief);
    void* first = heap.Alloc(60000);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, relief.calls);
    // Together the two pass the budget: refused after relief ran.
    EXPECT_EQ(nullptr, heap.Alloc(60000));
    EXPECT_EQ(2, relief.calls);
    EXPECT_EQ(nullptr, heap.Realloc(first, 120000));
    EXPECT_EQ(3, relief.calls);
    EXPECT_EQ(nullptr, heap.Realloc(nullptr, 10));
    // Relief that frees the first block makes room for the second.
    relief.freeOnRelief = first;
    void* second = heap.Alloc(60000);
    EXPECT_NE(nullptr, second);
    heap.Free(second);
    EXPECT_EQ(0, heap.GetUsedBytes());
    // A lower budget than the use is stored but reported.
    void* third = heap.Alloc(50000);
    EXPECT_FALSE(heap.SetBudget(1000));
    EXPECT_EQ(1000, heap.GetBudget());
    heap.Free(third);
}

TEST(MainHeapTest, ReliefRunsOnTheInterfaceThreadOnlyAndNeverNests)
{
    MainHeap heap(0);
    Relief relief;
    relief.heap = &heap;
    relief.allocateInside = true;
    heap.SetRelief(Relief::Run, &relief);
    heap.Free(heap.Alloc(16));
    EXPECT_EQ(1, relief.calls);

    std::thread worker([&] {
        for (int i = 0; i < 10; ++i) heap.Free(heap.Alloc(16));
    });
    worker.join();
    EXPECT_EQ(1, relief.calls);

    heap.SetRelief(nullptr, nullptr);
    heap.Free(heap.Alloc(16));
    EXPECT_EQ(1, relief.calls);
    EXPECT_EQ(0, heap.GetUsedBytes());
}

// Eight threads fill and empty the heap near its budget: the use never
// passes the budget and returns to exactly 0.
TEST(MainHeapTest, CountersStayExactUnderConcurrentUse)
{
    const int64_t budget = 64 * 4096;
    MainHeap heap(budget);
    std::atomic<bool> overBudget(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            std::vector<void*> held;
            for (int round = 0; round < 2000; ++round) {
                if (held.size() < 12) {
                    void* block = heap.Alloc(4000 + static_cast<uint32_t>(t));
                    if (block) held.push_back(block);
                } else {
                    heap.Free(held.back());
                    held.pop_back();
                }
                if (heap.GetUsedBytes() > budget) overBudget = true;
                if ((round & 63) == 0) {
                    void* moved = held.empty() ? nullptr : heap.Realloc(held[0], 3000 + (round & 1) * 2000);
                    if (moved) held[0] = moved;
                }
            }
            for (void* b : held) heap.Free(b);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(overBudget.load());
    EXPECT_EQ(0, heap.GetUsedBytes());
}

} // namespace
