// Budgeted heaps and semaphores.
#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "core/TQSemaphore.h"
#include "core/TQTimer.h"

#ifdef _WIN32
#include "core/TQWin32Heap.h"
#include "core/TQWin32Semaphore.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs every heap test on the global-heap kind and, under Windows, on the
// private-heap kind too: both must keep the same budget rules.
enum class HeapKind { Global, PrivateWin32 };

std::unique_ptr<TQHeap> MakeHeap(HeapKind kind, int64_t budget)
{
#ifdef _WIN32
    if (kind == HeapKind::PrivateWin32) return std::make_unique<TQWin32Heap>(budget);
#endif
    (void)kind;
    return std::make_unique<TQHeap>(budget);
}

class HeapTest : public testing::TestWithParam<HeapKind> {};

TEST_P(HeapTest, BudgetAllowsUpToTheLimitAndRefusesBeyond)
{
    auto heap = MakeHeap(GetParam(), 1000);
    void* a = heap->Alloc(600);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(600, heap->GetUsedBytes());
    EXPECT_EQ(nullptr, heap->Alloc(401));
    EXPECT_EQ(600, heap->GetUsedBytes());
    void* b = heap->Alloc(400);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1000, heap->GetUsedBytes());
    heap->Free(a);
    heap->Free(b);
    EXPECT_EQ(0, heap->GetUsedBytes());
}

TEST_P(HeapTest, BlocksAreZeroFilledAndGrowthIsZeroFilled)
{
    auto heap = MakeHeap(GetParam(), 0);
    unsigned char* p = static_cast<unsigned char*>(heap->Alloc(64));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(0, p[i]);
    std::memset(p, 0xAB, 64);
    p = static_cast<unsigned char*>(heap->Realloc(p, 4096));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(0xAB, p[i]);
    for (int i = 64; i < 4096; ++i) ASSERT_EQ(0, p[i]) << i;
    heap->Free(p);
    EXPECT_EQ(0, heap->GetUsedBytes());
}

TEST_P(HeapTest, UnlimitedBudgetAndLoweringBelowUse)
{
    auto heap = MakeHeap(GetParam(), 0);
    void* a = heap->Alloc(600);
    ASSERT_NE(nullptr, a);
    EXPECT_FALSE(heap->SetBudget(100));
    EXPECT_EQ(100, heap->GetBudget());
    EXPECT_EQ(nullptr, heap->Alloc(1));
    heap->Free(a);
    EXPECT_EQ(0, heap->GetUsedBytes());
    void* b = heap->Alloc(100);
    EXPECT_NE(nullptr, b);
    EXPECT_TRUE(heap->SetBudget(0));
    heap->Free(b);
}

TEST_P(HeapTest, ReallocRespectsTheBudgetWithTheOldSizeTakenOff)
{
    auto heap = MakeHeap(GetParam(), 1000);
    void* other = heap->Alloc(800);
    void* block = heap->Alloc(100);
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(900, heap->GetUsedBytes());
    EXPECT_EQ(nullptr, heap->Realloc(block, 300)); // 1100 would exceed the budget
    EXPECT_EQ(900, heap->GetUsedBytes());
    void* grown = heap->Realloc(block, 200); // exactly 1000
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(1000, heap->GetUsedBytes());
    heap->Free(grown);
    heap->Free(other);
    EXPECT_EQ(0, heap->GetUsedBytes());
}

TEST_P(HeapTest, ReallocOfNullAndNegativeSizesAllocateNothing)
{
    auto heap = MakeHeap(GetParam(), 0);
    EXPECT_EQ(nullptr, heap->Realloc(nullptr, 16));
    void* block = heap->Alloc(16);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, heap->Realloc(block, -1));
    EXPECT_EQ(16, heap->GetUsedBytes());
    heap->Free(block);
    heap->Free(nullptr);
    EXPECT_EQ(0, heap->GetUsedBytes());
    EXPECT_EQ(-1, heap->GetBlockSize(nullptr));
}

TEST_P(HeapTest, CountNeverDriftsOverManyResizes)
{
    // Alloc, Realloc and Free all count the size the system reports, so
    // odd sizes that the system may round never leave bytes counted.
    auto heap = MakeHeap(GetParam(), 0);
    void* blocks[16] = {};
    for (int i = 0; i < 16; ++i) blocks[i] = heap->Alloc(static_cast<uint32_t>(i * 7 + 1));
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 16; ++i) {
            void* moved = heap->Realloc(blocks[i], (i * 13 + round * 31) % 997 + 1);
            ASSERT_NE(nullptr, moved);
            blocks[i] = moved;
        }
    }
    int64_t sum = 0;
    for (void* b : blocks) sum += heap->GetBlockSize(b);
    EXPECT_EQ(sum, heap->GetUsedBytes());
    for (void* b : blocks) heap->Free(b);
    EXPECT_EQ(0, heap->GetUsedBytes());
}

TEST_P(HeapTest, HugeRequestsAreRefusedByTheBudgetWithoutWrapping)
{
    // A request of 2 GiB or more must be counted as what it is, never as a
    // negative number that slips under the budget.
    auto heap = MakeHeap(GetParam(), 1 << 20);
    EXPECT_EQ(nullptr, heap->Alloc(0x80000000u));
    EXPECT_EQ(nullptr, heap->Alloc(0xFFFFFFFFu));
    EXPECT_EQ(0, heap->GetUsedBytes());
    void* block = heap->Alloc(16);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, heap->Realloc(block, 0x7FFFFFFF));
    EXPECT_EQ(16, heap->GetUsedBytes());
    heap->Free(block);

    // Without a budget a block of 2 GiB or more is refused outright: its
    // size would not fit the int32 block size, so it could never be freed.
    auto unlimited = MakeHeap(GetParam(), 0);
    EXPECT_EQ(nullptr, unlimited->Alloc(0x80000000u));
    EXPECT_EQ(nullptr, unlimited->Alloc(0xFFFFFFFFu));
    EXPECT_EQ(0, unlimited->GetUsedBytes());
}

TEST_P(HeapTest, TwoThreadsKeepTheCountAndTheBudget)
{
    // The interface thread and the stroke worker share the program heap:
    // no update of the count may be lost, and no pair of requests may pass
    // the budget together.
    const int64_t budget = 64 * 1024;
    auto heap = MakeHeap(GetParam(), budget);
    std::atomic<int64_t> held{0};
    std::atomic<int64_t> worst{0};
    auto note = [&](int64_t now) {
        int64_t seen = worst.load();
        while (now > seen && !worst.compare_exchange_weak(seen, now)) {
        }
    };
    auto work = [&](uint32_t seed) {
        std::vector<void*> mine;
        uint32_t r = seed;
        for (int32_t i = 0; i < 20000; ++i) {
            r = r * 1103515245u + 12345u;
            const uint32_t bytes = 16 + (r >> 16) % 4096;
            if (mine.size() < 16 && (r & 0x100)) {
                void* block = heap->Alloc(bytes);
                if (!block) continue;
                note(held += heap->GetBlockSize(block));
                mine.push_back(block);
            } else if (!mine.empty() && (r & 0x200)) {
                // held never counts more than the heap holds: sizes go
                // before the heap gives them back and come after it took them.
                const int32_t before = heap->GetBlockSize(mine.back());
                held -= before;
                void* moved = heap->Realloc(mine.back(), static_cast<int32_t>(bytes));
                note(held += moved ? heap->GetBlockSize(moved) : before);
                if (moved) mine.back() = moved;
            } else if (!mine.empty()) {
                held -= heap->GetBlockSize(mine.back());
                heap->Free(mine.back());
                mine.pop_back();
            }
        }
        for (void* block : mine) {
            held -= heap->GetBlockSize(block);
            heap->Free(block);
        }
    };
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) threads.emplace_back(work, 7919u * (t + 1));
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0, held.load());
    EXPECT_EQ(0, heap->GetUsedBytes()) << "updates of the count were lost";
    EXPECT_LE(worst.load(), budget) << "the budget was passed";
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Kinds, HeapTest, testing::Values(HeapKind::Global, HeapKind::PrivateWin32));
#else
INSTANTIATE_TEST_SUITE_P(Kinds, HeapTest, testing::Values(HeapKind::Global));
#endif

TEST(MainHeap, UnlimitedUntilOneIsSetAndAgainAfterNull)
{
    TQHeap* fallback = GetMainHeap();
    ASSERT_NE(nullptr, fallback);
    EXPECT_LE(fallback->GetBudget(), 0);
    TQHeap mine(4096);
    SetMainHeap(&mine);
    EXPECT_EQ(&mine, GetMainHeap());
    SetMainHeap(nullptr);
    EXPECT_EQ(fallback, GetMainHeap());
}

TEST(Semaphore, CountOfOneActsAsALock)
{
    std::unique_ptr<TQSemaphore> s(CreateTQSemaphore(1, 1));
    ASSERT_TRUE(s->IsCreated());
    EXPECT_TRUE(s->Wait(0));
    EXPECT_FALSE(s->Wait(0)); // taken: Wait(0) only tests
    EXPECT_FALSE(s->Wait(10));
    s->Release(1);
    EXPECT_TRUE(s->Wait(-1)); // available: an unlimited wait returns at once
    s->Release(1);
}

TEST(Semaphore, BaseKindIsNeverCreated)
{
    TQSemaphore base;
    EXPECT_FALSE(base.IsCreated());
    EXPECT_FALSE(base.Wait(0));
    base.Release(1);
}

TEST(Timer, CounterFlagIsSetOnce)
{
    InitHighResolutionCounter();
    EXPECT_EQ(1, HighResolutionCounterFlag);
    EXPECT_GT(HighResolutionCounterFrequency, 0);
    const int64_t frequency = HighResolutionCounterFrequency;
    InitHighResolutionCounter();
    EXPECT_EQ(frequency, HighResolutionCounterFrequency);
}

} // namespace
