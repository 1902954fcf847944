// Arrays whose blocks come from a budgeted heap.
#include "core/containers/TQHeapArray.h"

#include "ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using arraytest::CapacityOf;
using arraytest::ValuesOf;

namespace {

// A pointer-event-like record, appended by copy.
struct Sample {
    int32_t x;
    int32_t y;
    float pressure;
};

TEST(TQHeapArray, BlocksComeFromTheHeapAndGoBackToIt)
{
    // The heap is declared before the array, so it is still alive when the array's destructor
    // returns its block.
    TQHeap heap;
    {
        TQHeapArray<Sample> a(&heap);
        EXPECT_EQ(&heap, a.GetHeap());
        EXPECT_EQ(0, heap.GetUsedBytes()) << "construction allocates nothing";
        for (int i = 0; i < 40; ++i) ASSERT_EQ(i, a.Add(Sample{i, -i, 0.5f}));
        // This is only a lower bound: the heap may count more for a block than the bytes of its
        // elements.
        EXPECT_GE(heap.GetUsedBytes(), static_cast<int64_t>(CapacityOf(a) * sizeof(Sample)));
        EXPECT_EQ(39, a[39].x);
        EXPECT_EQ(-39, a[39].y);
        a.Clear();
        // Clear returns the block at once, without waiting for the destructor.
        EXPECT_EQ(0, heap.GetUsedBytes());
        a.Add(Sample{1, 2, 3.0f});
        EXPECT_GT(heap.GetUsedBytes(), 0);
    }
    EXPECT_EQ(0, heap.GetUsedBytes()) << "the destructor returns the block to the heap";
}

TEST(TQHeapArray, SpentBudgetRefusesGrowthAndKeepsTheElements)
{
    // Growing needs the old and the new block at once; 100 bytes run out
    // after a few reallocations of int32 blocks.
    TQHeap heap(100);
    TQHeapArray<int32_t> a(&heap);
    int32_t added = 0;
    while (a.Add(added * 3) >= 0) ++added;
    // The first block holds 1 element and the second 5, so more than four additions prove that at
    // least one reallocation fitted the budget.
    ASSERT_GT(added, 4);
    const int32_t count = a.GetCount();
    // Count, capacity, address and used bytes are noted before the refused calls, so that the
    // checks can show that none of them changed.
    const int32_t capacity = CapacityOf(a);
    const int32_t* block = a.GetData();
    const int64_t used = heap.GetUsedBytes();
    EXPECT_EQ(added, count);
    EXPECT_EQ(count, capacity) << "the refusal came when the block was full";
    EXPECT_LE(used, 100);

    EXPECT_FALSE(a.SetSize(count + 1));
    EXPECT_EQ(-1, a.InsertAt(0, 5));
    EXPECT_EQ(count, a.GetCount());
    EXPECT_EQ(capacity, CapacityOf(a));
    EXPECT_EQ(block, a.GetData());
    EXPECT_EQ(used, heap.GetUsedBytes());
    for (int32_t i = 0; i < count; ++i) ASSERT_EQ(i * 3, a[i]) << "old elements stay after the refusal";

    // Giving budget back lets the array grow again.
    ASSERT_TRUE(heap.SetBudget(0));
    // The block is full, so this Add must allocate. It succeeds after SetBudget(0), so a budget of
    // 0 does not mean that no byte may be used.
    EXPECT_EQ(count, a.Add(7));
}

TEST(TQHeapArray, WithoutAHeapEveryAllocationFails)
{
    // A null heap is accepted at construction. It shows only as a refusal when a block is needed,
    // and Clear must cope with it as well.
    TQHeapArray<int32_t> a(nullptr);
    EXPECT_FALSE(a.SetSize(1));
    EXPECT_EQ(-1, a.Add(1));
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(nullptr, a.GetData());
    a.Clear();
}

// A heap that refuses from a given request on.
class RefusingHeap : public TQHeap {
public:
    // Number of requests still granted. It starts at 0, so a test has to raise it before the array
    // can get a block.
    int grantsLeft = 0;
    void* Alloc(uint32_t bytes) override
    {
        if (grantsLeft <= 0) return nullptr;
        --grantsLeft;
        return TQHeap::Alloc(bytes);
    }
};

TEST(TQHeapArray, RefusedReallocationOfClassElementsKeepsThemIntact)
{
    RefusingHeap heap;
    // Two grants cover the blocks for 1 and then 5 elements. The sixth Add asks for a third block
    // and is refused.
    heap.grantsLeft = 2;
    TQHeapArray<TQArray<int>> lists(&heap);
    TQArray<int> one;
    // The inner arrays are plain TQArray objects, so their own blocks do not use up the grants.
    one.Add(11);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(i, lists.Add(one));
    lists[4].Add(12);
    EXPECT_EQ(-1, lists.Add(one));
    EXPECT_EQ(5, lists.GetCount());
    // The refusal must come before an element is copied or destroyed, so the inner array that was
    // changed last still holds both values.
    EXPECT_EQ(std::vector<int>({11, 12}), ValuesOf(lists[4]));
    EXPECT_EQ(std::vector<int>({11}), ValuesOf(lists[0]));
}

} // namespace
