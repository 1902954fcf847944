// The VM class arrays over points and sizes: growth, element copies (the
// views stay on their own storage), the places where value elements differ
// from the value arrays, signed sorted insertion, searches, sorts and the
// stream form with damaged counts.
#include "core/vm/VMClassArray.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "core/vm/VMIntSeq.h"
#include "tests/core/vm/VMArrayTestSupport.h"

namespace {

// Exercises VMClassArray over points, mainly in one pattern: Fill appends pairs, an operation
// runs, and PointsOf turns the array back into pairs to compare with a literal list.
// ExpectOwnViews follows operations that move elements, because comparing x and y alone would not
// notice a view that still refers to another element's storage. KeyX, Key64X, KeyY and CompareX
// are the callbacks handed to searches, sorts and sorted insertions. ProbePointArray is used where
// a test has to see or refuse block requests, and the stream tests read hand-built int32 bytes
// through memory files.
typedef std::vector<std::pair<int32_t, int32_t>> Pairs;
typedef VMClassArray<VMPoint> PointArray;

// A point array whose block requests are recorded and can be refused.
class ProbePointArray : public PointArray {
public:
    // RemoveAll runs here while the object is still a ProbePointArray; in the base destructor
    // virtual calls no longer reach the overrides of this class.
    ~ProbePointArray() override { RemoveAll(); }
    bool refuse = false;
    size_t largestBlock = 0;

protected:
    void* AllocateStorage(size_t bytes) override
    {
        // A refused request returns before largestBlock is touched, so that field covers only
        // requests passed on to the real allocator.
        if (refuse) return nullptr;
        if (bytes > largestBlock) largestBlock = bytes;
        return PointArray::AllocateStorage(bytes);
    }
};

Pairs PointsOf(const PointArray& a)
{
    Pairs points;
    for (int32_t i = 0; i < a.GetCount(); ++i) points.push_back({a.ElementAt(i)->x, a.ElementAt(i)->y});
    return points;
}

void Fill(PointArray& a, const Pairs& points)
{
    for (const auto& p : points) {
        // v is gone after each round, so the array has to copy the fields and cannot keep the
        // pointer.
        VMPoint v(p.first, p.second);
        a.Append(&v);
    }
}

// Every element's view must refer to its own fields (GetAt reads through
// the view).
void ExpectOwnViews(const PointArray& a)
{
    for (int32_t i = 0; i < a.GetCount(); ++i) {
        const VMPoint* p = a.ElementAt(i);
        // A failed ASSERT_EQ leaves only this helper and the calling test goes on; the streamed
        // index tells which element had the stray view.
        ASSERT_EQ(p->x, p->GetAt(0)) << i;
        ASSERT_EQ(p->y, p->GetAt(1)) << i;
    }
}

uint32_t KeyX(const VMPoint* p, void*, void*)
{
    // The cast keeps the bits: -3 becomes 4294967293, the largest key here when compared unsigned,
    // and -3 again when compared signed.
    return static_cast<uint32_t>(p->x);
}

int64_t Key64X(const VMPoint* p, void*, void*)
{
    // An x of 3 gives 12000000000 and -2 gives -8000000000. Neither fits in 32 bits, so a key cut
    // short on its way would upset the order or miss the search.
    return static_cast<int64_t>(p->x) * 4000000000LL;
}

double KeyY(const VMPoint* p, void*, void*)
{
    return p->y;
}

int32_t CompareX(const VMPoint* probe, const VMPoint* element, void*, void*)
{
    // The probe is the left operand and the sign of the difference is the order. The difference
    // has to fit in int32_t, which holds for the small coordinates used here.
    return probe->x - element->x;
}

// ---------------------------------------------------------------------------
// Growth and copies

TEST(VMClassArray, GrowthCopiesElementsIntoTheirNewPlaces)
{
    PointArray a;
    ASSERT_TRUE(a.SetSize(10));
    EXPECT_EQ(10, a.GetCapacity());
    EXPECT_EQ(0, a.ElementAt(9)->x);
    // The first request got exactly its 10 places; one element more gives 14, so growth of a
    // filled array adds spare places.
    ASSERT_TRUE(a.SetSize(11));
    EXPECT_EQ(14, a.GetCapacity());
    a.RemoveAll();
    Pairs expected;
    for (int32_t i = 0; i < 100; ++i) expected.push_back({i, -i});
    // A hundred elements cannot fit in 14 places, so the elements have to move to a new block at
    // least once during these appends.
    Fill(a, expected);
    EXPECT_EQ(expected, PointsOf(a));
    ExpectOwnViews(a);
    // A negative size empties the array but still reserves its magnitude: count 0, room for at
    // least 200.
    ASSERT_TRUE(a.SetSize(-200));
    EXPECT_EQ(0, a.GetCount());
    EXPECT_GE(a.GetCapacity(), 200);
}

TEST(VMClassArray, SetAtGrowsWithDefaultElements)
{
    PointArray a;
    VMPoint p(7, 8);
    // Index 3 lies past the end of the empty array, so places 0 to 2 come into being as (0, 0).
    ASSERT_TRUE(a.SetAt(3, &p));
    EXPECT_EQ((Pairs{{0, 0}, {0, 0}, {0, 0}, {7, 8}}), PointsOf(a));
    // An element of the array itself as the source, while the array grows.
    a.FreeExtra();
    // Index -1 appends. FreeExtra has left no spare place, so the source points into the very
    // block that is being replaced and its value must be kept until it is copied.
    ASSERT_TRUE(a.SetAt(-1, a.ElementAt(3)));
    // Element 1 is (0, 0), which equals element 0, so the answer is the first equal place and
    // nothing is added.
    ASSERT_EQ(0, a.AppendUnique(a.ElementAt(1)));
    EXPECT_EQ((Pairs{{0, 0}, {0, 0}, {0, 0}, {7, 8}, {7, 8}}), PointsOf(a));
    a.FreeExtra();
    // Two copies of (7, 8) go in at 2, and the source itself shifts from place 4 to 6 during the
    // insertion.
    EXPECT_EQ(2, a.InsertAt(2, a.ElementAt(4), 2));
    EXPECT_EQ((Pairs{{0, 0}, {0, 0}, {7, 8}, {7, 8}, {0, 0}, {7, 8}, {7, 8}}), PointsOf(a));
    EXPECT_EQ(-1, a.InsertAt(0, nullptr, 1));
    ExpectOwnViews(a);
}

TEST(VMClassArray, RemoveAtCountsANegativeIndexFromTheEnd)
{
    // i is the start and n the number to remove, where -1 means up to the end: {3, -1} drops 4 and
    // 5. A range that does not fit removes nothing: {2, 4} would need six elements, and {-1, 6}
    // asks for more than the five there are.
    const struct {
        int32_t i, n;
        std::vector<int32_t> xs;
    } cases[] = {
        {-1, 2, {1, 2, 3}},      // the last two
        {-1, -1, {1, 2, 3, 4}},  // the last one
        {-1, 6, {1, 2, 3, 4, 5}},
        {1, 2, {1, 4, 5}},
        {3, -1, {1, 2, 3}},
        {2, 4, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        PointArray a;
        Fill(a, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        a.RemoveAt(c.i, c.n);
        std::vector<int32_t> xs;
        for (const auto& p : PointsOf(a)) xs.push_back(p.first);
        EXPECT_EQ(c.xs, xs) << c.i << ", " << c.n;
        ExpectOwnViews(a);
    }
}

TEST(VMClassArray, SwapMoveAndEquality)
{
    PointArray a;
    Fill(a, {{1, 2}, {3, 4}});
    a.Swap(0, 1);
    EXPECT_EQ((Pairs{{3, 4}, {1, 2}}), PointsOf(a));
    VMPoint probe(3, 4);
    EXPECT_TRUE(a.HasEqual(&probe));
    VMPoint other(9, 9);
    EXPECT_FALSE(a.HasEqual(&other));
    // Points have no Compare of their own: every element compares equal.
    EXPECT_EQ(0, a.FindByCompare(&other));
    EXPECT_EQ(0, a.FindByCompare(&probe, CompareX));
    // The y of 0 differs from that of element (1, 2) on purpose: with CompareX only x decides.
    VMPoint one(1, 0);
    EXPECT_EQ(1, a.FindByCompare(&one, CompareX));

    Fill(a, {{5, 6}, {7, 8}});
    // The first argument is the place the element ends up in, the second the place it comes from:
    // (7, 8) goes from 3 to 0 and the others move up by one.
    a.MoveTo(0, 3);
    EXPECT_EQ((Pairs{{7, 8}, {3, 4}, {1, 2}, {5, 6}}), PointsOf(a));
    a.MoveTo(2, 0);
    EXPECT_EQ((Pairs{{3, 4}, {1, 2}, {7, 8}, {5, 6}}), PointsOf(a));
    // There is no element 4, so this call must change nothing; the list after the Remove below
    // shows it.
    a.MoveTo(2, 4);
    other = VMPoint(1, 2);
    EXPECT_EQ(1, a.Remove(&other));
    EXPECT_EQ((Pairs{{3, 4}, {7, 8}, {5, 6}}), PointsOf(a));
    ExpectOwnViews(a);
}

TEST(VMClassArray, InsertSpaceKeepsTheOldValuesInTheGap)
{
    PointArray a;
    Fill(a, {{1, 1}, {2, 2}, {3, 3}});
    // The tail (2, 2), (3, 3) is copied to places 3 and 4, while places 1 and 2 keep what they
    // held. A caller has to overwrite the gap itself.
    EXPECT_EQ(1, a.InsertSpace(1, 2));
    EXPECT_EQ((Pairs{{1, 1}, {2, 2}, {3, 3}, {2, 2}, {3, 3}}), PointsOf(a));
    // Inserting at 6 in an array of 5 also creates place 5 as a default element, which makes the
    // count 7.
    EXPECT_EQ(6, a.InsertSpace(6, 1));
    EXPECT_EQ(7, a.GetCount());
    EXPECT_EQ(0, a.ElementAt(5)->x);
}

TEST(VMClassArray, RangesAndInsertions)
{
    PointArray src;
    Fill(src, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    PointArray a;
    // A count of -1 takes everything from index 2 on; the result is the place of the first
    // appended element.
    EXPECT_EQ(0, a.AppendRange(&src, 2, -1));
    EXPECT_EQ((Pairs{{2, 2}, {3, 3}}), PointsOf(a));
    EXPECT_TRUE(a.InsertArray(1, &src));
    EXPECT_EQ((Pairs{{2, 2}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {3, 3}}), PointsOf(a));
    // The source pointer leads into a's own block, whose elements shift during the insertion.
    // Elements 4 and 5 are both (3, 3).
    EXPECT_TRUE(a.InsertItems(0, a.GetData() + 4, 2));  // from itself
    EXPECT_EQ((Pairs{{3, 3}, {3, 3}, {2, 2}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {3, 3}}), PointsOf(a));
    // Both numbers are indexes and the last one is included: places 2, 3 and 4 remain, three
    // elements and not four.
    EXPECT_TRUE(a.CopyRangeFrom(&a, 2, 4));
    EXPECT_EQ((Pairs{{2, 2}, {0, 0}, {1, 1}}), PointsOf(a));
    EXPECT_TRUE(a.TakeRangeFrom(&src, 1, 2));
    EXPECT_EQ((Pairs{{1, 1}, {2, 2}}), PointsOf(a));
    EXPECT_EQ((Pairs{{0, 0}, {3, 3}}), PointsOf(src));
    EXPECT_TRUE(a.InsertUniqueAll(0, &a));  // every element is already there
    EXPECT_EQ(2, a.GetCount());
    // Neither (0, 0) nor (3, 3) is in the array yet, so both are inserted from place 1 on, in the
    // order of src.
    EXPECT_TRUE(a.ReplaceOrInsertAll(1, &src));
    EXPECT_EQ((Pairs{{1, 1}, {0, 0}, {3, 3}, {2, 2}}), PointsOf(a));
    ExpectOwnViews(a);
}

// ---------------------------------------------------------------------------
// Sorted insertion, searches and sorts

TEST(VMClassArray, InsertSortedComparesKeysSigned)
{
    PointArray a;
    for (int32_t x : {5, -3, 9, 5, 0}) {
        // y records the arrival number, so the result shows that the second 5 lands behind the
        // first: (5, 0), then (5, 3).
        VMPoint p(x, a.GetCount());
        EXPECT_GE(a.InsertSorted(&p, true, KeyX), 0);
    }
    EXPECT_EQ((Pairs{{-3, 1}, {0, 4}, {5, 0}, {5, 3}, {9, 2}}), PointsOf(a));
    // The unsigned searches see -3 as the largest key, so the array does not
    // look ascending to them.
    EXPECT_EQ(-1, a.BinarySearch(5, true, KeyX));
    EXPECT_EQ(-1, a.FindSorted(9, true, KeyX));
    EXPECT_EQ(1, a.FindByKey(0, KeyX));
    // The last argument is the place after which the search goes on: place 2 holds a 5 itself, yet
    // the answer is 3.
    EXPECT_EQ(3, a.FindByKey(5, KeyX, nullptr, nullptr, 2));
    EXPECT_EQ(a.ElementAt(4), a.GetByKey(9, KeyX));

    PointArray down;
    for (int32_t x : {5, -3, 9, 5, 0}) {
        VMPoint p(x, down.GetCount());
        down.InsertSorted(&p, false, KeyX);
    }
    // Equal keys stay in order of arrival in the descending array too; it is not the mirror image
    // of the ascending one.
    EXPECT_EQ((Pairs{{9, 2}, {5, 0}, {5, 3}, {0, 4}, {-3, 1}}), PointsOf(down));
}

TEST(VMClassArray, SixtyFourBitAndDoubleKeys)
{
    PointArray a;
    for (int32_t x : {3, -2, 7, 1}) {
        // y falls as x rises, so ordering by y ascending has to reverse the whole array.
        VMPoint p(x, 10 - x);
        a.InsertSorted64(&p, true, Key64X);
    }
    EXPECT_EQ((Pairs{{-2, 12}, {1, 9}, {3, 7}, {7, 3}}), PointsOf(a));
    EXPECT_EQ(2, a.FindByKey64(12000000000LL, Key64X));
    EXPECT_EQ(1, a.FindByDouble(9.0, KeyY));
    EXPECT_TRUE(a.SortByDouble(true, KeyY));
    EXPECT_EQ((Pairs{{7, 3}, {3, 7}, {1, 9}, {-2, 12}}), PointsOf(a));
    EXPECT_TRUE(a.SortByKey64(true, Key64X));
    EXPECT_EQ((Pairs{{-2, 12}, {1, 9}, {3, 7}, {7, 3}}), PointsOf(a));
    VMPoint p(4, 0);
    EXPECT_EQ(4, a.InsertSortedDouble(&p, false, KeyY));  // y 0 is the smallest: last when descending
}

TEST(VMClassArray, BinarySearchAndFindSorted)
{
    PointArray a;
    Fill(a, {{1, 0}, {3, 0}, {7, 0}, {9, 0}, {12, 0}});
    EXPECT_EQ(2, a.BinarySearch(7, true, KeyX));
    // 8 lies between 7 and 9; a miss answers -1 and not the place where the key would belong.
    EXPECT_EQ(-1, a.BinarySearch(8, true, KeyX));
    EXPECT_EQ(4, a.BinarySearch(12, true, KeyX));
    EXPECT_EQ(2, a.FindSorted(7, true, KeyX));
    EXPECT_EQ(-1, a.FindSorted(13, true, KeyX));
    // The default keys of points are all 0.
    EXPECT_EQ(0, a.BinarySearch(0, true));
}

TEST(VMClassArray, SortsByCompareAndKey)
{
    PointArray a;
    Fill(a, {{4, 0}, {1, 1}, {3, 2}, {2, 3}});
    EXPECT_FALSE(a.SortByCompare(true));  // the default Compare changes nothing
    EXPECT_TRUE(a.SortByCompare(true, CompareX));
    EXPECT_EQ((Pairs{{1, 1}, {2, 3}, {3, 2}, {4, 0}}), PointsOf(a));
    EXPECT_TRUE(a.SortByKey(false, KeyX));
    EXPECT_EQ((Pairs{{4, 0}, {3, 2}, {2, 3}, {1, 1}}), PointsOf(a));
    EXPECT_FALSE(a.SortByKey(true));  // default keys: all 0
    ExpectOwnViews(a);
}

// ---------------------------------------------------------------------------
// Stream form

TEST(VMClassArrayStream, ThreePointsAreTwentyEightBytes)
{
    PointArray a;
    Fill(a, {{1, 2}, {-3, 4}, {5, 6}});
    bool ok = false;
    const std::string bytes = vmtest::WrittenBytes([&](TQFile* f) { return a.WriteTo(f); }, &ok);
    EXPECT_TRUE(ok);
    // One int32 for the count and two for each of the three points: 4 + 3 * 8 = 28.
    EXPECT_EQ(28u, bytes.size());
    EXPECT_EQ(vmtest::Int32Bytes({3, 1, 2, -3, 4, 5, 6}), bytes);

    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    PointArray back;
    back.ReadFrom(&file);
    EXPECT_TRUE(file.GetReadStatus());
    EXPECT_EQ(PointsOf(a), PointsOf(back));
    ExpectOwnViews(back);

    PointArray empty;
    EXPECT_EQ(std::string(4, '\0'), vmtest::WrittenBytes([&](TQFile* f) { return empty.WriteTo(f); }));

    VMClassArray<VMSize> sizes;
    VMSize s(640, 480);
    sizes.Append(&s);
    EXPECT_EQ(vmtest::Int32Bytes({1, 640, 480}), vmtest::WrittenBytes([&](TQFile* f) { return sizes.WriteTo(f); }));
}

TEST(VMClassArrayStream, AFailedStreamLeavesTheArrayAlone)
{
    const std::string bytes = vmtest::Int32Bytes({1, 9, 9});
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    // With the status already false, ReadFrom must not consume anything, which the check that Tell
    // is still 0 confirms.
    file.SetReadStatus(false);
    PointArray a;
    Fill(a, {{1, 2}});
    a.ReadFrom(&file);
    EXPECT_EQ((Pairs{{1, 2}}), PointsOf(a));
    EXPECT_EQ(0, file.Tell());

    const std::string negative = vmtest::Int32Bytes({-1, 9, 9});
    TQMemoryFile second;
    second.Attach(negative.data(), 0, static_cast<int32_t>(negative.size()));
    // Here the stream starts out good; the negative count itself must turn the status false, again
    // before the array is touched.
    a.ReadFrom(&second);
    EXPECT_FALSE(second.GetReadStatus());
    EXPECT_EQ((Pairs{{1, 2}}), PointsOf(a));
}

TEST(VMClassArrayStream, ADamagedCountIsRefusedWithoutAHugeBlock)
{
    // A count of 2^31 - 1 points followed by one and a half points: the
    // read fails where the data ends; the blocks stay small.
    const std::string bytes = vmtest::Int32Bytes({INT32_MAX, 10, 11, 12});
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    ProbePointArray a;
    a.ReadFrom(&file);
    EXPECT_FALSE(file.GetReadStatus());
    // The half point stays in the array: its x was read as 12, its y was missing and is 0.
    EXPECT_EQ((Pairs{{10, 11}, {12, 0}}), PointsOf(a));
    EXPECT_LE(a.largestBlock, 256 * sizeof(VMPoint));

    // Memory refused while reading: the read fails, nothing breaks.
    std::string many = vmtest::Int32Bytes({300});
    for (int i = 0; i < 600; ++i) many += vmtest::Int32Bytes({i});
    TQMemoryFile second;
    second.Attach(many.data(), 0, static_cast<int32_t>(many.size()));
    ProbePointArray b;
    b.refuse = true;
    b.ReadFrom(&second);
    EXPECT_FALSE(second.GetReadStatus());
    EXPECT_EQ(0, b.GetCount());

    // The same 300 points read in blocks when memory is there.
    TQMemoryFile third;
    third.Attach(many.data(), 0, static_cast<int32_t>(many.size()));
    ProbePointArray c;
    c.ReadFrom(&third);
    EXPECT_TRUE(third.GetReadStatus());
    ASSERT_EQ(300, c.GetCount());
    EXPECT_EQ(598, c.ElementAt(299)->x);
    ExpectOwnViews(c);
}

TEST(VMClassArray, RefusedGrowthLeavesTheArrayAsItWas)
{
    ProbePointArray a;
    Fill(a, {{1, 2}, {3, 4}});
    // Without this a spare place could take the append, and the refusal would never be met.
    a.FreeExtra();
    a.refuse = true;
    VMPoint p(5, 6);
    // Methods that answer an index report the refusal as -1, the others as false; after all four
    // the two points must be unchanged.
    EXPECT_EQ(-1, a.Append(&p));
    EXPECT_FALSE(a.SetAt(7, &p));
    EXPECT_EQ(-1, a.InsertSpace(0, 1));
    EXPECT_FALSE(a.InsertItems(0, &p, 1));
    EXPECT_EQ((Pairs{{1, 2}, {3, 4}}), PointsOf(a));
}

} // namespace
