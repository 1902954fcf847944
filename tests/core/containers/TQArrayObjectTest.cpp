// Arrays sharing one reference-counted element store.
#include "core/containers/TQArrayObject.h"

#include "ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arraytest::Fill;
using arraytest::Tracked;
using arraytest::ValuesOf;

namespace {

// Exercises arrays that can hold one counted element store in common: how stores are named, how a
// change made through one array shows in the others, and when the elements are destroyed. An array
// gets its store at its first size change, Share makes it hold the other array's store, and Clear,
// Share or destruction gives its reference back. The fixture zeroes the live counter of Tracked
// before each test and expects zero afterwards, so a test must have dropped its references when
// its body ends.
typedef std::vector<int> Ints;

class TQArrayObjectTest : public testing::Test {
protected:
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(0, Tracked::live) << "elements leaked or destroyed twice"; }
};

std::string NameOf(const TQObject* object)
{
    TQString name = object->GetName();
    // A null data pointer is replaced by "" because std::string must not be built from null. The
    // length is passed explicitly, so the copy does not stop at a zero byte.
    return std::string(name.GetData() ? name.GetData() : "", static_cast<size_t>(name.GetLength()));
}

// Element types used by no other test, so that their name counters start
// at 0 here.
struct FirstNamedType {
    int v;
};
struct SecondNamedType {
    int v;
};

TEST_F(TQArrayObjectTest, StoresAreNumberedPerElementType)
{
    TQArrayObject<FirstNamedType> a;
    TQArrayObject<FirstNamedType> b;
    TQArrayObject<SecondNamedType> c;
    EXPECT_EQ(nullptr, a.GetStorageObject()) << "no store before the first size change";
    ASSERT_TRUE(a.SetSize(1));
    // c is sized between a and b on purpose: b still gets number 1, which shows that c's element
    // type counts separately.
    ASSERT_TRUE(c.SetSize(1));
    ASSERT_TRUE(b.SetSize(1));
    EXPECT_EQ("TQArrayObject-0", NameOf(a.GetStorageObject()));
    EXPECT_EQ("TQArrayObject-1", NameOf(b.GetStorageObject()));
    EXPECT_EQ("TQArrayObject-0", NameOf(c.GetStorageObject()));
    b.Clear();
    ASSERT_TRUE(b.SetSize(1));
    EXPECT_EQ("TQArrayObject-2", NameOf(b.GetStorageObject())) << "a new store after Clear takes the next number";
}

TEST_F(TQArrayObjectTest, SharingArraysSeeEveryChangeAndTheLastOneDestroysTheElements)
{
    TQArrayObject<Tracked> a;
    Fill(a, {1, 2});
    TQArrayObject<Tracked> b;
    b.Share(a);
    ASSERT_EQ(a.GetStorageObject(), b.GetStorageObject());
    // One reference for each sharing array.
    EXPECT_EQ(2, a.GetStorageObject()->GetRefCount());

    // Growth through one array (a reallocation) is seen through the other.
    Fill(b, {3, 4, 5, 6, 7});
    EXPECT_EQ(7, a.GetCount());
    EXPECT_EQ(b.GetData(), a.GetData());
    a.RemoveAt(0);
    EXPECT_EQ(Ints({2, 3, 4, 5, 6, 7}), ValuesOf(b));
    a[0].value = 20;
    EXPECT_EQ(20, b[0].value);

    a.Clear();
    EXPECT_EQ(nullptr, a.GetStorageObject());
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(1, b.GetStorageObject()->GetRefCount());
    EXPECT_EQ(Ints({20, 3, 4, 5, 6, 7}), ValuesOf(b)) << "clearing one leaves the elements for the other";
    // Seven elements were filled in and one was removed, so six are left, counted once although
    // two arrays used them.
    EXPECT_EQ(6, Tracked::live);
    b.Clear();
    EXPECT_EQ(0, Tracked::live);
}

TEST_F(TQArrayObjectTest, SharingAnArrayWithoutStoreLeavesBothWithStoresOfTheirOwn)
{
    TQArrayObject<Tracked> a;
    TQArrayObject<Tracked> b;
    Fill(b, {9});
    b.Share(a);
    EXPECT_EQ(nullptr, b.GetStorageObject());
    EXPECT_EQ(0, Tracked::live) << "b's old store went with its only reference";
    Fill(a, {1});
    Fill(b, {2, 3});
    EXPECT_NE(a.GetStorageObject(), b.GetStorageObject());
    EXPECT_EQ(Ints({1}), ValuesOf(a));
    EXPECT_EQ(Ints({2, 3}), ValuesOf(b));
}

TEST_F(TQArrayObjectTest, ShareGivesUpTheOldStoreAndDestructionReleases)
{
    TQArrayObject<Tracked> a;
    Fill(a, {1, 2, 3});
    {
        TQArrayObject<Tracked> b;
        Fill(b, {7, 8});
        TQArrayObject<Tracked> c;
        c.Share(b);
        b.Share(a);
        // When b moves to a's store, c becomes the only holder of {7, 8}, so those elements must
        // survive.
        EXPECT_EQ(Ints({7, 8}), ValuesOf(c)) << "c still holds b's old store";
        EXPECT_EQ(1, c.GetStorageObject()->GetRefCount());
        EXPECT_EQ(2, a.GetStorageObject()->GetRefCount());
        b.Share(b);
        EXPECT_EQ(2, a.GetStorageObject()->GetRefCount()) << "sharing with itself changes nothing";
        // Three elements in the store of a and b plus two in c's store.
        EXPECT_EQ(5, Tracked::live);
    }
    // Leaving the block destroyed c's two elements with their last reference, but took only one
    // reference from a's store.
    EXPECT_EQ(1, a.GetStorageObject()->GetRefCount());
    EXPECT_EQ(3, Tracked::live);
}

TEST_F(TQArrayObjectTest, OperationsBetweenSharingArraysUseTheOneRecord)
{
    TQArrayObject<Tracked> a;
    Fill(a, {1, 2, 3});
    TQArrayObject<Tracked> b;
    b.Share(a);
    EXPECT_TRUE(a.InsertArrayAt(1, b));
    // Source and target are the same elements here: 1 stays in front, the old run {1, 2, 3} goes
    // in at index 1, and the old tail {2, 3} follows.
    EXPECT_EQ(Ints({1, 1, 2, 3, 2, 3}), ValuesOf(b));
    // Both arrays use one store, so a copy that emptied its target first would lose the source as
    // well.
    EXPECT_TRUE(b.Copy(a));
    EXPECT_EQ(6, a.GetCount());

    TQArray<Tracked> plain;
    EXPECT_TRUE(plain.Copy(a));
    EXPECT_EQ(Ints({1, 1, 2, 3, 2, 3}), ValuesOf(plain));
}

TEST_F(TQArrayObjectTest, ReleasingTheStoreWithoutAnArrayStillDestroysTheElements)
{
    TQArrayObject<Tracked> a;
    Fill(a, {1, 2});
    TQArrayObject<Tracked>::ArrayStorageObject* store = a.GetStorageObject();
    // With this reference the count is 2. Clear lowers it to 1, and the Release below drops the
    // last one, so the store itself has to destroy the elements.
    store->Acquire();
    a.Clear();
    EXPECT_EQ(2, Tracked::live);
    store->Release();
    EXPECT_EQ(0, Tracked::live);
}

} // namespace
