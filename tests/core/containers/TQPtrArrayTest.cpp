// Owning pointer arrays: references taken and given back by every operation.
#include "core/containers/TQPtrArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An object that counts how many of its kind are alive.
class Item : public TQObject {
public:
    // Objects alive at the moment. The fixture sets it to 0 before a test and expects 0 after it.
    static inline int live = 0;
    explicit Item(int id) : TQObject("item"), id(id) { ++live; }
    ~Item() override { --live; }
    int id;
};

typedef TQObjectArray<Item*> Items;

class TQObjectArrayTest : public testing::Test {
protected:
    void SetUp() override { Item::live = 0; }
    void TearDown() override { EXPECT_EQ(0, Item::live) << "objects leaked or deleted twice"; }

    // n fresh objects, each held only by the array.
    static void FillFresh(Items& array, int n)
    {
        // Index -1 appends. A new Item starts with a count of 0, so the reference taken by the
        // array is the only one, and giving it back deletes the object.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(array.SetAtGrow(-1, new Item(i)));
    }

    // The ids in order (-1 for a null place).
    static std::vector<int> Ids(const Items& array)
    {
        std::vector<int> ids;
        for (int32_t i = 0; i < array.GetCount(); ++i) ids.push_back(array[i] ? array[i]->id : -1);
        return ids;
    }

    static std::vector<int> Counts(const Items& array)
    {
        std::vector<int> counts;
        // A null place is reported as 0, which keeps the list aligned with the indices.
        for (int32_t i = 0; i < array.GetCount(); ++i) counts.push_back(array[i] ? array[i]->GetRefCount() : 0);
        return counts;
    }
};

typedef std::vector<int> Ints;

TEST_F(TQObjectArrayTest, RemovalWithNegativeIndexMeansTheLastElement)
{
    Items a;
    FillFresh(a, 5);
    // Here a negative index is the last element itself, whatever the count. 4 + 2 exceeds 5, so
    // nothing is removed, whereas TQArray would remove the last two.
    a.RemoveAt(-1, 2);
    EXPECT_EQ(Ints({0, 1, 2, 3, 4}), Ids(a)) << "index 4 with 2 elements runs past the end";
    a.RemoveAt(-1, 1);
    EXPECT_EQ(Ints({0, 1, 2, 3}), Ids(a));
    EXPECT_EQ(4, Item::live) << "the removed object was released and deleted";
    // A negative count with a valid index removes everything from that index to the end.
    a.RemoveAt(1, -1);
    EXPECT_EQ(Ints({0}), Ids(a));
    a.RemoveAt(1, 1);
    a.RemoveAt(0, 0);
    EXPECT_EQ(Ints({0}), Ids(a));
    Items empty;
    empty.RemoveAt(0, 1);
    // An empty array has no last element, so both calls must return without touching anything.
    empty.DeleteAt(-1, -1);
}

TEST_F(TQObjectArrayTest, RemovingTheMiddleReleasesOnlyThatObject)
{
    Items a;
    FillFresh(a, 3);
    Item* middle = a[1];
    // The second reference keeps the object alive after the array has let go of it, so its count
    // can still be read.
    middle->Acquire();  // keep it to look at its count
    a.RemoveAt(1);
    EXPECT_EQ(Ints({0, 2}), Ids(a));
    EXPECT_EQ(Ints({1, 1}), Counts(a));
    EXPECT_EQ(1, middle->GetRefCount());
    // This gives back the last reference and deletes the object.
    middle->Release();
    EXPECT_EQ(2, Item::live);
}

TEST_F(TQObjectArrayTest, DeleteAtDeletesThoseObjectsOnly)
{
    Items a;
    FillFresh(a, 3);
    a.DeleteAt(0);
    EXPECT_EQ(2, Item::live);
    EXPECT_EQ(Ints({1, 2}), Ids(a));
    // Closing the gap moves the other pointers down without changing their counts.
    EXPECT_EQ(Ints({1, 1}), Counts(a));
}

TEST_F(TQObjectArrayTest, SetAtGrowAppendsOrGrowsWithNulls)
{
    Items a;
    FillFresh(a, 3);
    // Index 6 lies past the three elements, so places 3 to 5 become null and the count becomes 7.
    ASSERT_TRUE(a.SetAtGrow(6, new Item(6)));
    EXPECT_EQ(Ints({0, 1, 2, -1, -1, -1, 6}), Ids(a));
    ASSERT_TRUE(a.SetAtGrow(-1, new Item(7)));
    EXPECT_EQ(8, a.GetCount());
    EXPECT_EQ(7, a[7]->id);
    // Inside the array it replaces: the new object is acquired, the old released.
    ASSERT_TRUE(a.SetAtGrow(0, a[2]));
    EXPECT_EQ(Ints({2, 1, 2, -1, -1, -1, 6, 7}), Ids(a));
    // Item 2 now stands in places 0 and 2, with one reference for each.
    EXPECT_EQ(2, a[2]->GetRefCount());
    // Items 1, 2, 6 and 7 are alive. Item 0 lost its only reference when it was replaced.
    EXPECT_EQ(4, Item::live);
    // Null over null has to work too, with nothing to acquire or release.
    a.SetAt(3, nullptr);
    a.SetAt(0, nullptr);
    EXPECT_EQ(1, a[2]->GetRefCount());
}

TEST_F(TQObjectArrayTest, InsertTakesOneReferencePerPlace)
{
    Items a;
    FillFresh(a, 2);
    Item* shared = new Item(9);
    EXPECT_EQ(1, a.InsertAt(1, shared, 3));
    EXPECT_EQ(Ints({0, 9, 9, 9, 1}), Ids(a));
    // Three places hold the same object, so its count is 3 wherever it is read.
    EXPECT_EQ(Ints({1, 3, 3, 3, 1}), Counts(a));
    EXPECT_EQ(-1, a.InsertAt(0, shared, 0));
    // The array has 5 elements, so places 5 and 6 are filled with null before the two inserted
    // nulls at 7 and 8.
    EXPECT_EQ(7, a.InsertAt(7, nullptr, 2));
    EXPECT_EQ(Ints({0, 9, 9, 9, 1, -1, -1, -1, -1}), Ids(a));

    Items b;
    FillFresh(b, 2);
    EXPECT_TRUE(a.InsertArrayAt(0, b));
    EXPECT_EQ(2, b[0]->GetRefCount());
    // Inserting the array into itself doubles it from 11 to 22 places, and each of the new places
    // takes a reference.
    EXPECT_TRUE(a.InsertArrayAt(0, a));
    EXPECT_EQ(22, a.GetCount());
    // One reference from b and two from a, where the object now stands twice.
    EXPECT_EQ(3, b[0]->GetRefCount());
    EXPECT_EQ(6, shared->GetRefCount());
    Item* const range[2] = {b[1], nullptr};
    EXPECT_TRUE(a.InsertRangeAt(1, range, 2));
    // One from b, two from the doubled array and one from the range just inserted.
    EXPECT_EQ(4, b[1]->GetRefCount());
    // The source is the place filled by the call before, inside the array's own block, and it
    // moves during the insertion.
    EXPECT_TRUE(a.InsertRangeAt(0, a.GetData() + 1, 1));
    EXPECT_EQ(5, b[1]->GetRefCount());
    EXPECT_TRUE(a.InsertRangeAt(0, nullptr, 4));
    // 22 + 2 + 1 places. The null range adds none.
    EXPECT_EQ(25, a.GetCount());

    // Objects shared with a survive this, because a still holds references to them.
    b.Clear();
    a.Clear();
    EXPECT_EQ(0, Item::live);
}

TEST_F(TQObjectArrayTest, MoveToAndSwapKeepEveryCount)
{
    // The target index comes first. The element is taken out and the ones between close up, so
    // moving 1 to 4 gives {0, 2, 3, 4, 1}. Equal indices or one outside the array change nothing.
    struct Case {
        int32_t to;
        int32_t from;
        Ints expected;
    } cases[] = {
        {0, 3, {3, 0, 1, 2, 4}},
        {4, 1, {0, 2, 3, 4, 1}},
        {2, 2, {0, 1, 2, 3, 4}},
        {5, 0, {0, 1, 2, 3, 4}},
        {0, -1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Items a;
        FillFresh(a, 5);
        a.MoveTo(c.to, c.from);
        EXPECT_EQ(c.expected, Ids(a)) << "MoveTo(" << c.to << ", " << c.from << ")";
        EXPECT_EQ(Ints({1, 1, 1, 1, 1}), Counts(a));
    }
    Items a;
    FillFresh(a, 3);
    a.Swap(0, 2);
    // Index 3 is outside an array of three, so this swap does nothing.
    a.Swap(1, 3);
    EXPECT_EQ(Ints({2, 1, 0}), Ids(a));
    EXPECT_EQ(Ints({1, 1, 1}), Counts(a));
}

TEST_F(TQObjectArrayTest, SetSizeGrowthReallocationAndEmptyingBalanceTheReferences)
{
    Items a;
    FillFresh(a, 30);
    EXPECT_EQ(30, Item::live);
    // Each growth acquires for the new block and releases for the old one. A count other than 1
    // would mean that the two do not balance.
    for (int c : Counts(a)) ASSERT_EQ(1, c) << "reallocations give back what they take";
    ASSERT_TRUE(a.SetSize(10));
    EXPECT_EQ(10, Item::live);
    ASSERT_TRUE(a.SetSize(12));
    EXPECT_EQ(nullptr, a[11]);
    // The negative size releases all elements and reserves 100 places, more than the old block
    // held.
    ASSERT_TRUE(a.SetSize(-100));
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(0, Item::live);
    EXPECT_EQ(100, a.GetStorage()->capacity);

    FillFresh(a, 4);
    a.Clear();
    EXPECT_EQ(0, Item::live);
    EXPECT_EQ(nullptr, a.GetStorage());
    {
        Items scoped;
        FillFresh(scoped, 4);
    }
    EXPECT_EQ(0, Item::live) << "the destructor releases every element";
}

// An object array whose block requests can be refused.
class RefusingItems : public Items {
public:
    bool refuse = false;

protected:
    // Only the block request is replaced. Growth and reference counting remain those of the base,
    // so the test sees their real order.
    void* AllocateStorage(size_t bytes) override { return refuse ? nullptr : Items::AllocateStorage(bytes); }
};

TEST_F(TQObjectArrayTest, RefusedBlockChangesNoReference)
{
    RefusingItems a;
    FillFresh(a, 5);
    a.refuse = true;
    Item* extra = new Item(50);
    // The test's own reference keeps the object alive through the refused calls, so its count can
    // be checked afterwards.
    extra->Acquire();
    EXPECT_FALSE(a.SetAtGrow(-1, extra));
    EXPECT_EQ(-1, a.InsertAt(0, extra, 1));
    Items other;
    other.SetAtGrow(-1, extra);
    EXPECT_FALSE(a.InsertArrayAt(0, other));
    EXPECT_FALSE(a.SetSize(6));
    EXPECT_EQ(Ints({0, 1, 2, 3, 4}), Ids(a));
    EXPECT_EQ(Ints({1, 1, 1, 1, 1}), Counts(a));
    // One reference from the test and one from other. The refused calls left none behind.
    EXPECT_EQ(2, extra->GetRefCount());
    // The count falls to 1, and the object is deleted when other is destroyed.
    extra->Release();
}

// The non-owning relative: DeleteAt is its way to delete.
TEST_F(TQObjectArrayTest, PointerOperationsOfTheBaseWorkWithoutReferences)
{
    // A minimal array over the base class, with its record held inline, that stores pointers
    // without taking references.
    struct Plain : TQPtrArrayBase<Item*> {
        Plain() : record{nullptr, 0, 0, 0} {}
        // Clear must run in this destructor, because record is a member and is gone by the time
        // the base destructor runs.
        ~Plain() override { Clear(); }
        bool AttachStorage() override
        {
            // The base reaches its elements through this pointer, so attaching only means pointing
            // it at the inline record, which cannot fail.
            storage = &record;
            return true;
        }
        ArrayStorage record;
    };
    Plain a;
    Item* first = new Item(1);
    Item* second = new Item(2);
    a.SetAtGrow(-1, first);
    a.InsertAt(0, second, 2);
    EXPECT_EQ(0, first->GetRefCount());
    // The order is second, second, first. Moving place 0 to the end gives second, first, second.
    a.MoveTo(2, 0);
    EXPECT_EQ(first, a[1]);
    EXPECT_EQ(second, a[2]);
    // RemoveAt drops only the place. The object lives on and is still held at the last place.
    a.RemoveAt(0);
    a.DeleteAt(0);
    EXPECT_EQ(1, Item::live);
    EXPECT_EQ(1, a.GetCount());
    // The other place with this pointer was removed above, so the object is deleted once.
    a.DeleteAt(-1);
    EXPECT_EQ(0, Item::live);
}

} // namespace
