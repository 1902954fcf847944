// The dynamic array: growth rule, insertion, removal, search, copies and
// refused blocks, over plain and class elements and over TQString.
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

#include "ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arraytest::CapacityOf;
using arraytest::Fill;
using arraytest::ProbeArray;
using arraytest::Tracked;
using arraytest::ValuesOf;

namespace {

// Checks the dynamic array through its visible state: count, capacity, block address and element
// values. ProbeArray adds counters for allocated and freed blocks and a switch that refuses new
// ones, while Tracked counts its living instances, so leaks and double destruction show up. Tests
// with Tracked elements run on a fixture that resets this counter first and expects zero last. The
// string tests also use a global list filled by hooks, which has to be cleared before each step
// that is measured.
typedef std::vector<int> Ints;

// Every Tracked element must be gone when its array is; each test checks.
class TrackedTest : public testing::Test {
protected:
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(0, Tracked::live) << "elements leaked or destroyed twice"; }
};

// ---------------------------------------------------------------------------
// Growth rule

TEST(TQArrayGrowth, NewArrayIsDetachedAndAllocatesNothing)
{
    ProbeArray<int> a;
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(nullptr, a.GetData());
    EXPECT_EQ(nullptr, a.GetStorage());
    // Clearing an array that has no record yet must neither attach one nor free anything.
    a.Clear();
    EXPECT_EQ(nullptr, a.GetStorage());
    EXPECT_EQ(0, a.allocations);
    EXPECT_EQ(0, a.frees);
}

TEST(TQArrayGrowth, FirstAddAllocatesOneElementAndTheSecondGrowsByFour)
{
    ProbeArray<int> a;
    EXPECT_EQ(0, a.Add(10));
    EXPECT_EQ(1, a.allocations);
    EXPECT_EQ(sizeof(int), a.lastBytes);
    EXPECT_EQ(1, CapacityOf(a));
    EXPECT_EQ(1, a.Add(11));
    // A full array of one element grows by 1 / 8 = 0, which is raised to the minimum of 4, giving
    // 1 + 4 = 5.
    EXPECT_EQ(5, CapacityOf(a));
    EXPECT_EQ(5 * sizeof(int), a.lastBytes);
    // The one-element block goes back after its content has moved to the new block.
    EXPECT_EQ(1, a.frees);
    EXPECT_EQ(Ints({10, 11}), ValuesOf(a));
}

// A full array of `count` elements grows by count / 8, clamped to 4 .. 1024.
TEST(TQArrayGrowth, FullArrayGrowsByAnEighthClampedToFourAnd1024)
{
    // Worked values: 8 / 8 = 1 is raised to 4, giving 12. 40 / 8 = 5 gives 45, and 100 / 8 rounds
    // down to 12 and gives 112. 8192 / 8 = 1024 just meets the upper limit, and 20000 / 8 = 2500
    // is cut to 1024, giving 21024.
    struct Case {
        int32_t count;
        int32_t grownCapacity;
    } cases[] = {{1, 5}, {8, 12}, {40, 45}, {100, 112}, {8192, 9216}, {20000, 21024}};
    for (const Case& c : cases) {
        TQArray<int> a;
        ASSERT_TRUE(a.SetSize(c.count));
        ASSERT_EQ(c.count, CapacityOf(a)) << "a first block holds exactly what was asked";
        // A mark in the last old place shows that the reallocation below carries the whole block
        // over.
        a[c.count - 1] = 7;
        ASSERT_EQ(c.count, a.Add(8));
        EXPECT_EQ(c.grownCapacity, CapacityOf(a)) << "count " << c.count;
        EXPECT_EQ(7, a[c.count - 1]);
        EXPECT_EQ(8, a[c.count]);
    }
}

TEST(TQArrayGrowth, GrowingNeverGivesLessThanAsked)
{
    TQArray<int> a;
    a.Add(1);
    ASSERT_TRUE(a.SetSize(300));
    // The rule alone would take the capacity from 1 to 5. That is less than the 300 asked for, so
    // the request decides.
    EXPECT_EQ(300, CapacityOf(a));
    EXPECT_EQ(1, a[0]);
    for (int32_t i = 1; i < 300; ++i) ASSERT_EQ(0, a[i]) << "new plain elements are zero";
}

TEST(TQArrayGrowth, GivenGrowStepReplacesTheRuleAndSurvivesClear)
{
    TQArray<int> a;
    // The second argument is the grow step. The first block still holds exactly 2, and the third
    // element then makes it 2 + 10 = 12.
    ASSERT_TRUE(a.SetSize(2, 10));
    a.Add(3);
    EXPECT_EQ(12, CapacityOf(a));
    EXPECT_EQ(10, a.GetStorage()->growStep);
    a.Clear();
    EXPECT_EQ(nullptr, a.GetStorage());
    a.Add(1);
    a.Add(2);
    // After Clear the first block again holds one element, and the kept step of 10 makes it 11
    // instead of the usual 5.
    EXPECT_EQ(11, CapacityOf(a)) << "the inline record keeps its grow step over Clear";
}

TEST_F(TrackedTest, ShrinkingKeepsTheBlockAndDestroysTheSurplus)
{
    ProbeArray<Tracked> a;
    ASSERT_TRUE(a.SetSize(10));
    EXPECT_EQ(10, Tracked::live);
    for (int i = 0; i < 10; ++i) a[i].value = i;
    // The address is kept so that the checks below can tell a reused block from a new one of equal
    // size.
    Tracked* block = a.GetData();
    ASSERT_TRUE(a.SetSize(3));
    EXPECT_EQ(3, a.GetCount());
    EXPECT_EQ(10, CapacityOf(a));
    EXPECT_EQ(block, a.GetData());
    EXPECT_EQ(3, Tracked::live);
    // Growing back inside the capacity constructs defaults in place.
    ASSERT_TRUE(a.SetSize(6));
    // The values 3 to 5 that once stood in these places must not come back: the shrink destroyed
    // them, and -1 is what a default Tracked holds.
    EXPECT_EQ(Ints({0, 1, 2, -1, -1, -1}), ValuesOf(a));
    EXPECT_EQ(1, a.allocations);
    ASSERT_TRUE(a.SetSize(0));
    EXPECT_EQ(0, Tracked::live);
    EXPECT_EQ(10, CapacityOf(a));
    // Even an empty array keeps its block. Only Clear, a reallocation or destruction gives it
    // back.
    EXPECT_EQ(0, a.frees);
}

TEST_F(TrackedTest, NegativeCountReservesAndLeavesTheArrayEmpty)
{
    TQArray<Tracked> a;
    // The size of a negative count is the capacity to reserve, so -50 gives room for 50 elements
    // and constructs none.
    ASSERT_TRUE(a.SetSize(-50));
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(50, CapacityOf(a));
    EXPECT_EQ(0, Tracked::live);

    Fill(a, {1, 2, 3});
    Tracked* block = a.GetData();
    // A reservation of 20 fits the block of 50, so the elements are destroyed but the block stays.
    ASSERT_TRUE(a.SetSize(-20));
    EXPECT_EQ(0, a.GetCount()) << "a reservation empties a filled array too";
    EXPECT_EQ(block, a.GetData());
    EXPECT_EQ(0, Tracked::live);
}

TEST_F(TrackedTest, ReallocationCopiesTheElementsAndDestroysTheOldOnes)
{
    TQArray<Tracked> a;
    // Capacity goes 1, 5, 9, 13 and so on up to 51, so the elements are copied to a new block many
    // times. The temporary passed to Add dies at the end of its statement and does not disturb the
    // live count.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(i, a.Add(Tracked(i)));
    EXPECT_EQ(50, Tracked::live);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(i, a[i].value);
}

TEST_F(TrackedTest, ClearAndTheDestructorGiveEverythingBack)
{
    ProbeArray<Tracked> a;
    Fill(a, {1, 2, 3});
    a.Clear();
    EXPECT_EQ(0, Tracked::live);
    // Each block handed out on the way, including those replaced by growth, has been freed once.
    EXPECT_EQ(a.allocations, a.frees);
    EXPECT_EQ(nullptr, a.GetStorage());
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(nullptr, a.GetData());
    Fill(a, {4});
    EXPECT_EQ(Ints({4}), ValuesOf(a)) << "a cleared array attaches again";

    TQArrayBase<Tracked>* viaBase = new TQArray<Tracked>();
    Fill(*viaBase, {1, 2, 3, 4, 5, 6});
    // Deleting through the base type works only if the destructor is virtual, and it must still
    // destroy the six elements and free the block.
    delete viaBase;
    EXPECT_EQ(1, Tracked::live) << "only a's element is left";
}

// ---------------------------------------------------------------------------
// Refused blocks

TEST_F(TrackedTest, RefusedReallocationKeepsTheOldElements)
{
    ProbeArray<Tracked> a;
    Fill(a, {1, 2, 3, 4, 5});
    // The array is exactly full, so each growing call below has to ask for a block and meets the
    // refusal.
    ASSERT_EQ(5, CapacityOf(a));
    Tracked* block = a.GetData();
    a.refuse = true;

    EXPECT_FALSE(a.SetSize(6));
    EXPECT_EQ(-1, a.Add(Tracked(6)));
    EXPECT_EQ(-1, a.AddUnique(Tracked(6)));
    EXPECT_EQ(-1, a.InsertAt(0, Tracked(0)));
    // The index lies past the end, so the gap would need memory too. The refusal must come before
    // any default element is constructed.
    EXPECT_EQ(-1, a.InsertAt(9, Tracked(0)));
    EXPECT_EQ(-1, a.InsertAt(1, Tracked(0), 3));
    Tracked more[2] = {Tracked(8), Tracked(9)};
    EXPECT_FALSE(a.InsertRangeAt(2, more, 2));
    TQArray<Tracked> other;
    Fill(other, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_FALSE(a.InsertArrayAt(0, other));
    EXPECT_FALSE(a.Copy(other));
    // Assign is called without looking at a result, so a refusal shows only in the unchanged
    // content below.
    a.Assign(other);

    EXPECT_EQ(Ints({1, 2, 3, 4, 5}), ValuesOf(a));
    EXPECT_EQ(5, CapacityOf(a));
    EXPECT_EQ(block, a.GetData());
    // Five elements in a, two in more and seven in other. The temporaries from the refused calls
    // are gone, and no half-finished copy may remain.
    EXPECT_EQ(5 + 2 + 7, Tracked::live);

    // What fits the block still works without asking for memory.
    EXPECT_EQ(1, a.AddUnique(Tracked(2)));
    // Shrinking leaves three free places in the block, which is why the next insertion succeeds
    // although blocks are still refused.
    EXPECT_TRUE(a.SetSize(2));
    EXPECT_EQ(0, a.InsertAt(0, Tracked(0)));
    EXPECT_EQ(Ints({0, 1, 2}), ValuesOf(a));
}

TEST(TQArrayRefused, RefusedFirstBlockLeavesTheRecordEmpty)
{
    ProbeArray<int> a;
    a.refuse = true;
    EXPECT_FALSE(a.SetSize(4));
    EXPECT_EQ(-1, a.Add(1));
    // A reservation needs a block as well, so it fails in the same way as a real size.
    EXPECT_FALSE(a.SetSize(-4));
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(nullptr, a.GetData());
    EXPECT_EQ(0, CapacityOf(a));
}

TEST(TQArrayRefused, CountsBeyondTheAddressSpaceAreRefused)
{
    ProbeArray<int64_t> a;
    // INT32_MIN has no positive counterpart in 32 bits, so this request cannot simply be negated
    // into a capacity and must be refused.
    EXPECT_FALSE(a.SetSize(INT32_MIN));
    a.Add(5);
    // Inserting at INT32_MAX would need a count one above the largest int32_t. A negative result
    // is the sign of failure.
    EXPECT_FALSE(a.InsertAt(INT32_MAX, 1) >= 0);
    EXPECT_EQ(Ints({5}), ValuesOf(a));
}

// ---------------------------------------------------------------------------
// Insertion

TEST_F(TrackedTest, InsertPastTheEndFillsTheGapWithDefaults)
{
    TQArray<Tracked> a;
    Fill(a, {1, 2, 3});
    // Index 7 in an array of 3 makes places 3 to 6 defaults and puts the value last, so the count
    // becomes 8.
    EXPECT_EQ(7, a.InsertAt(7, Tracked(70)));
    EXPECT_EQ(8, a.GetCount());
    EXPECT_EQ(Ints({1, 2, 3, -1, -1, -1, -1, 70}), ValuesOf(a));

    TQArray<int> plain;
    plain.Add(1);
    EXPECT_EQ(3, plain.InsertAt(3, 9));
    EXPECT_EQ(Ints({1, 0, 0, 9}), ValuesOf(plain)) << "plain elements are constructed as zero";
}

TEST_F(TrackedTest, InsertFormsMoveTheTailUp)
{
    TQArray<Tracked> a;
    Fill(a, {1, 2, 3});
    EXPECT_EQ(1, a.InsertAt(1, Tracked(10)));
    EXPECT_EQ(Ints({1, 10, 2, 3}), ValuesOf(a));
    EXPECT_EQ(0, a.InsertAt(0, Tracked(7), 3));
    EXPECT_EQ(Ints({7, 7, 7, 1, 10, 2, 3}), ValuesOf(a));
    // A count of zero or less inserts nothing, and the result is -1 as for a refused block.
    EXPECT_EQ(-1, a.InsertAt(0, Tracked(5), 0));
    EXPECT_EQ(-1, a.InsertAt(0, Tracked(5), -2));

    Tracked range[2] = {Tracked(20), Tracked(21)};
    // Index 7 equals the count, so this appends. The next call uses an inner index and has to move
    // the tail up by two.
    EXPECT_TRUE(a.InsertRangeAt(7, range, 2));
    EXPECT_TRUE(a.InsertRangeAt(2, range, 2));
    EXPECT_EQ(Ints({7, 7, 20, 21, 7, 1, 10, 2, 3, 20, 21}), ValuesOf(a));

    TQArray<Tracked> other;
    Fill(other, {30, 31});
    EXPECT_TRUE(a.InsertArrayAt(1, other));
    EXPECT_EQ(Ints({7, 30, 31, 7, 20, 21, 7, 1, 10, 2, 3, 20, 21}), ValuesOf(a));
    EXPECT_TRUE(a.InsertArrayAt(15, other));
    // The array held 13 elements and the index is 15, so places 13 and 14 are defaults and the two
    // values land at 15 and 16.
    EXPECT_EQ(17, a.GetCount());
    EXPECT_EQ(-1, a[13].value);
    EXPECT_EQ(31, a[16].value);
}

TEST(TQArrayInsert, NothingToInsertIsATrueNoOp)
{
    ProbeArray<int> a;
    TQArray<int> empty;
    int values[1] = {1};
    EXPECT_TRUE(a.InsertArrayAt(0, empty));
    // A null source with a positive count is taken as nothing to insert and reports success.
    EXPECT_TRUE(a.InsertRangeAt(0, nullptr, 3));
    EXPECT_TRUE(a.InsertRangeAt(0, values, 0));
    EXPECT_TRUE(a.InsertRangeAt(0, values, -1));
    // An empty insertion returns before a record is attached, so the array stays as it was
    // created.
    EXPECT_EQ(nullptr, a.GetStorage());
    EXPECT_EQ(0, a.allocations);
}

// Values taken from the array itself must survive the move of the tail and
// the reallocation that inserting causes.
TEST_F(TrackedTest, ElementsOfTheArrayItselfCanBeAddedAndInserted)
{
    TQArray<Tracked> a;
    Fill(a, {1, 2, 3, 4, 5});
    ASSERT_EQ(5, CapacityOf(a));
    // The array is full, so this Add reallocates while its argument refers to the old block. The
    // value has to be copied before that block is given up.
    EXPECT_EQ(5, a.Add(a[0]));
    // There is room now, but moving the tail up puts another value in the place the argument
    // refers to. Reading it late would insert 2 instead of 3.
    EXPECT_EQ(0, a.InsertAt(0, a[2]));
    EXPECT_EQ(Ints({3, 1, 2, 3, 4, 5, 1}), ValuesOf(a));
    EXPECT_EQ(1, a.InsertAt(1, a[6], 2));
    EXPECT_EQ(Ints({3, 1, 1, 1, 2, 3, 4, 5, 1}), ValuesOf(a));

    TQArray<Tracked> b;
    Fill(b, {1, 2, 3});
    // The source grows together with the target. Only the three elements present at the call are
    // inserted: {1} + {1, 2, 3} + {2, 3}.
    EXPECT_TRUE(b.InsertArrayAt(1, b));
    EXPECT_EQ(Ints({1, 1, 2, 3, 2, 3}), ValuesOf(b));
    // The range points at the last two elements, {2, 3}, which the insertion at the front moves
    // away.
    EXPECT_TRUE(b.InsertRangeAt(0, b.GetData() + 4, 2));
    EXPECT_EQ(Ints({2, 3, 1, 1, 2, 3, 2, 3}), ValuesOf(b));
    // b[7] holds 3, whose first match is at index 1, so nothing is added.
    EXPECT_EQ(1, b.AddUnique(b[7]));
    EXPECT_EQ(8, b.AddUnique(Tracked(99)));
}

// ---------------------------------------------------------------------------
// Removal

TEST_F(TrackedTest, RemovalRules)
{
    // A negative count becomes 1 when the index is negative too, and otherwise means up to the
    // end. A negative index then means the last n elements, starting at count - n. With 4
    // elements, (-1, 2) starts at 2, while (-1, 5) would start at -1 and removes nothing. A run
    // that does not fit is dropped whole, not shortened.
    struct Case {
        int32_t index;
        int32_t n;
        Ints expected;
    } cases[] = {
        {-1, 1, {0, 1, 2}},        // the last element
        {-1, 2, {0, 1}},           // the last two
        {-1, -1, {0, 1, 2}},       // index and count negative: the last one
        {2, -1, {0, 1}},           // from index 2 to the end
        {5, 1, {0, 1, 2, 3}},      // past the end: nothing
        {3, 2, {0, 1, 2, 3}},      // runs past the end: nothing
        {-1, 5, {0, 1, 2, 3}},     // index resolves below 0: nothing
        {1, 0, {0, 1, 2, 3}},      // nothing to remove
        {1, 2, {0, 3}},            // the middle
        {0, 1, {1, 2, 3}},         // the first
        {0, 4, {}},                // everything
    };
    for (const Case& c : cases) {
        ProbeArray<Tracked> a;
        Fill(a, {0, 1, 2, 3});
        const int32_t capacity = CapacityOf(a);
        const int frees = a.frees;
        a.RemoveAt(c.index, c.n);
        EXPECT_EQ(c.expected, ValuesOf(a)) << "RemoveAt(" << c.index << ", " << c.n << ")";
        EXPECT_EQ(static_cast<int>(c.expected.size()), Tracked::live);
        EXPECT_EQ(capacity, CapacityOf(a)) << "removal never shrinks the block";
        EXPECT_EQ(frees, a.frees);
    }
    TQArray<Tracked> detached;
    // Removal from an array without a record must not attach one.
    detached.RemoveAt(0);
    detached.RemoveAt(-1, -1);
    EXPECT_EQ(nullptr, detached.GetStorage());
}

TEST_F(TrackedTest, RemoveValueTakesTheFirstEqualElement)
{
    TQArray<Tracked> a;
    EXPECT_EQ(-1, a.RemoveValue(Tracked(1)));
    Fill(a, {5, 6, 5, 7});
    EXPECT_EQ(0, a.RemoveValue(Tracked(5)));
    EXPECT_EQ(Ints({6, 5, 7}), ValuesOf(a));
    // The argument refers to the very element being removed, so it must not be read again once the
    // tail has moved down.
    EXPECT_EQ(1, a.RemoveValue(a[1]));
    EXPECT_EQ(Ints({6, 7}), ValuesOf(a));
    EXPECT_EQ(-1, a.RemoveValue(Tracked(9)));
    EXPECT_EQ(2, Tracked::live);
}

// ---------------------------------------------------------------------------
// Search, copies, nesting

int32_t StopAtNegative(int value, int element, void* context)
{
    // The context carries the caller's counter, which lets the tests see how far the search went.
    ++*static_cast<int*>(context);
    // A comparer answers in three ways: positive ends the search with a match, zero goes on, and
    // negative ends it without a match.
    if (element < 0) return -1;
    return element == value ? 1 : 0;
}

TEST(TQArraySearch, FindWithAndWithoutComparer)
{
    TQArray<int> a;
    EXPECT_EQ(-1, a.Find(1));
    for (int v : {4, 8, -1, 8, 9}) a.Add(v);
    EXPECT_EQ(1, a.Find(8));
    EXPECT_EQ(-1, a.Find(5));
    int calls = 0;
    EXPECT_EQ(1, a.Find(8, StopAtNegative, &calls));
    EXPECT_EQ(2, calls);
    calls = 0;
    EXPECT_EQ(-1, a.Find(9, StopAtNegative, &calls)) << "a negative answer ends the search";
    // Elements 4, 8 and -1 are visited. The 9 at index 4 is not reached.
    EXPECT_EQ(3, calls);

    EXPECT_EQ(0, a.AddUnique(4));
    EXPECT_EQ(5, a.AddUnique(6));
    EXPECT_EQ(6, a.GetCount());
}

TEST_F(TrackedTest, AssignAndCopyMakeElementCopies)
{
    TQArray<Tracked> a;
    Fill(a, {1, 2, 3});
    TQArray<Tracked> b;
    Fill(b, {9, 9, 9, 9, 9});
    b.Assign(a);
    EXPECT_EQ(Ints({1, 2, 3}), ValuesOf(b));
    b[0].value = 100;
    EXPECT_EQ(1, a[0].value);
    // Copying an array to itself must not empty it first.
    EXPECT_TRUE(b.Copy(b));
    EXPECT_EQ(Ints({100, 2, 3}), ValuesOf(b));

    TQArray<Tracked> empty;
    b.Assign(empty);
    EXPECT_EQ(0, b.GetCount());
    // Assigning an empty array destroys the elements but keeps the block for later use.
    EXPECT_EQ(5, CapacityOf(b));

    TQArray<Tracked> c(a);
    TQArray<Tracked> d;
    d = a;
    EXPECT_EQ(Ints({1, 2, 3}), ValuesOf(c));
    EXPECT_EQ(Ints({1, 2, 3}), ValuesOf(d));
    EXPECT_NE(a.GetData(), c.GetData());
    // Three elements each in a, c and d, and none in b.
    EXPECT_EQ(9, Tracked::live);
}

TEST(TQArrayElements, CopyRangeReverseLandsTheRunReversed)
{
    ProbeArray<int> a;
    for (int v : {1, 2, 3, 4}) a.Add(v);
    int target[4] = {};
    // The first source element goes to the last target place, so 1, 2, 3, 4 arrives as 4, 3, 2, 1.
    a.CopyRangeReverse(target, a.GetData(), 4);
    EXPECT_EQ(4, target[0]);
    EXPECT_EQ(3, target[1]);
    EXPECT_EQ(2, target[2]);
    EXPECT_EQ(1, target[3]);
}

TEST(TQArrayElements, ArraysOfArraysConstructCopyAndDestroyTheirElements)
{
    TQArray<TQArray<uint16_t>> lists;
    ASSERT_TRUE(lists.SetSize(2));
    EXPECT_EQ(0, lists[0].GetCount()) << "elements are constructed empty";
    lists[0].Add(1);
    lists[1].Add(2);
    lists[1].Add(3);
    TQArray<uint16_t> extra;
    extra.Add(7);
    // These additions reallocate the outer block several times. Inner arrays must be copied as
    // objects, since moving their bytes could leave pointers into the old block.
    for (int i = 0; i < 20; ++i) ASSERT_GE(lists.Add(extra), 0);
    lists.RemoveAt(1);
    lists.InsertAt(0, extra);
    // 2 + 20 elements, minus the removed {2, 3}, plus the one inserted at the front.
    EXPECT_EQ(22, lists.GetCount());
    EXPECT_EQ(Ints({7}), ValuesOf(lists[0]));
    EXPECT_EQ(Ints({1}), ValuesOf(lists[1]));
    EXPECT_NE(extra.GetData(), lists[0].GetData()) << "each element owns its own block";

    TQArray<TQArray<uint16_t>> copy;
    // The copy needs inner blocks of its own, because lists is cleared before the copy is read.
    copy.Assign(lists);
    lists.Clear();
    EXPECT_EQ(Ints({1}), ValuesOf(copy[1]));
}

// ---------------------------------------------------------------------------
// The TQString instance

std::vector<std::string> seenByHook;

void RecordString(TQString s)
{
    // The hook may get a string without data, so null is replaced before std::string is built.
    seenByHook.push_back(std::string(s.GetData() ? s.GetData() : "", static_cast<size_t>(s.GetLength())));
}

void RecordInt(int v)
{
    seenByHook.push_back(std::to_string(v));
}

TQString Text(const char* text)
{
    return TQString(text);
}

TEST(TQArrayString, SetSizeAndAddHandTheHookTheStringsTheyDestroy)
{
    TQArray<TQString> a;
    for (const char* t : {"a", "b", "c", "d"}) a.Add(Text(t));
    seenByHook.clear();
    // The strings cut off by the shrink are handed over in index order.
    ASSERT_TRUE(a.SetSize(2, -1, RecordString));
    EXPECT_EQ((std::vector<std::string>{"c", "d"}), seenByHook);

    // The old copies left behind by a reallocation are handed over too.
    a.Add(Text("c"));
    ASSERT_EQ(3, a.GetCount());
    ASSERT_EQ(5, CapacityOf(a));
    a.Add(Text("d"));
    a.Add(Text("e"));
    seenByHook.clear();
    // The array is full with five strings, so adding a sixth reallocates. The hook gets the five
    // old copies, while the new string is not among them.
    EXPECT_EQ(5, a.Add(Text("f"), RecordString));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e"}), seenByHook);

    seenByHook.clear();
    ASSERT_TRUE(a.SetSize(-3, -1, RecordString));
    // All six strings are reported although the reservation is for three, because a negative count
    // leaves no element.
    EXPECT_EQ(6u, seenByHook.size()) << "a reservation destroys every element";
    EXPECT_EQ(0, a.GetCount());

    // Removal, Clear and the destructor never call a hook.
    a.Add(Text("x"));
    a.Add(Text("y"));
    seenByHook.clear();
    a.RemoveAt(0);
    a.Clear();
    EXPECT_TRUE(seenByHook.empty());
}

TEST(TQArrayString, OtherInstancesIgnoreTheHook)
{
    TQArray<int> a;
    for (int v : {1, 2, 3}) a.Add(v);
    seenByHook.clear();
    ASSERT_TRUE(a.SetSize(1, -1, RecordInt));
    // This destroys elements too, since the array reallocates on the way, and still the int hook
    // stays silent.
    for (int v = 0; v < 10; ++v) a.Add(v, RecordInt);
    EXPECT_TRUE(seenByHook.empty());
}

int32_t MatchFirstByte(TQString value, TQString element, void* context)
{
    *static_cast<int*>(context) += 1;
    // The length test keeps an empty element from being read. The value is read without such a
    // test, so callers must pass a text of at least one byte.
    return (element.GetLength() > 0 && value.GetData()[0] == element.GetData()[0]) ? 1 : 0;
}

TEST(TQArrayString, FindComparesTextsAndAcceptsAComparer)
{
    TQArray<TQString> a;
    for (const char* t : {"alpha", "beta", "gamma", "beta"}) a.Add(Text(t));
    // Separate buffers with equal bytes are equal (TQString::Compare).
    EXPECT_EQ(1, a.Find(Text("beta")));
    EXPECT_EQ(-1, a.Find(Text("bet")));
    EXPECT_EQ(-1, a.Find(TQString()));
    int calls = 0;
    EXPECT_EQ(2, a.Find(Text("g"), MatchFirstByte, &calls));
    // The comparer runs for alpha, beta and gamma and stops at the match.
    EXPECT_EQ(3, calls);
    EXPECT_EQ(4, a.AddUnique(Text("delta")));
    EXPECT_EQ(0, a.AddUnique(Text("alpha")));
    EXPECT_EQ(1, a.RemoveValue(Text("beta")));
    // Removing the first beta moves the second one from index 3 to 2.
    EXPECT_EQ(2, a.Find(Text("beta")));
}

TEST(TQArrayString, CopiesShareTheStringsAndGiveThemBack)
{
    TQString shared = Text("shared text");
    TQArray<TQString> a;
    EXPECT_EQ(0, a.InsertAt(0, shared, 3));
    // One reference for the local string and one for each of the three places.
    EXPECT_EQ(4, shared.buffer->refs);
    {
        TQArray<TQString> b(a);
        // The copied array adds three references to the same buffer instead of copying the text.
        EXPECT_EQ(7, shared.buffer->refs);
        b.RemoveAt(0, 2);
        EXPECT_EQ(5, shared.buffer->refs);
    }
    EXPECT_EQ(4, shared.buffer->refs);
    a.Clear();
    EXPECT_EQ(1, shared.buffer->refs);
}

} // namespace
