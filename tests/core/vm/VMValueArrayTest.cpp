// The VM value arrays: growth, factory entries, indexing and removal,
// sorted insertion and the searches, the selection sorts, ranges (also of
// the array itself), the stream form with damaged counts, path splitting
// and the name searches of the object array.
#include "core/vm/VMValueArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "core/vm/VMObject.h"
#include "core/vm/VMString.h"
#include "tests/core/vm/VMArrayTestSupport.h"
#include "tests/core/vm/VMStringTestSupport.h"

using vmtest::AppendKey;
using vmtest::KeyArray;
using vmtest::Keys;
using vmtest::KeyValue;
using vmtest::Ref;

namespace {

typedef std::vector<int32_t> Ints;

std::vector<std::string> Texts(const VMValueArray* array)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        const VMValue* v = array->GetAt(i);
        texts.push_back(v && v->IsString() ? vmtest::Text(static_cast<const VMString*>(v)) : std::string("<null>"));
    }
    return texts;
}

KeyArray* MakeKeys(std::initializer_list<int32_t> keys)
{
    KeyArray* array = new KeyArray();
    for (int32_t k : keys) AppendKey(array, k);
    return array;
}

// ---------------------------------------------------------------------------
// Growth and entries

TEST(VMValueArray, CapacityGrowsByTheRule)
{
    Ref<KeyArray> a(new KeyArray());
    ASSERT_TRUE(a->SetSize(10));
    EXPECT_EQ(10, a->GetCapacity());  // the first block is exact
    ASSERT_TRUE(a->SetSize(11));
    EXPECT_EQ(14, a->GetCapacity());  // 10 / 8 is below the least step of 4

    a->RemoveAll();
    ASSERT_TRUE(a->SetSize(100));
    ASSERT_TRUE(a->SetSize(101));
    EXPECT_EQ(112, a->GetCapacity());  // 100 / 8

    a->RemoveAll();
    ASSERT_TRUE(a->SetSize(10000));
    ASSERT_TRUE(a->SetSize(10001));
    EXPECT_EQ(11024, a->GetCapacity());  // at most 1024 at a time

    a->RemoveAll();
    ASSERT_TRUE(a->SetSize(4, 3));
    ASSERT_TRUE(a->SetSize(5));
    EXPECT_EQ(3, a->GetGrowStep());
    EXPECT_EQ(7, a->GetCapacity());
    ASSERT_TRUE(a->SetSize(0));
    EXPECT_EQ(0, a->GetCount());
    EXPECT_EQ(7, a->GetCapacity());  // emptying keeps the block
}

TEST(VMValueArray, NegativeSizeReservesAndLeavesTheArrayEmpty)
{
    Ref<VMStringArray> a(new VMStringArray());
    ASSERT_TRUE(a->SetSize(-20));
    EXPECT_EQ(0, a->GetCount());
    EXPECT_EQ(20, a->GetCapacity());
}

TEST(VMValueArray, NewEntriesComeFromTheFactory)
{
    Ref<VMStringArray> strings(new VMStringArray());
    ASSERT_TRUE(strings->SetSize(3));
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(nullptr, strings->GetAt(i));
        EXPECT_TRUE(strings->GetAt(i)->IsString());
        EXPECT_TRUE(static_cast<VMString*>(strings->GetAt(i))->IsNull());
    }
    EXPECT_NE(strings->GetAt(0), strings->GetAt(1));
    EXPECT_NE(strings->GetAt(1), strings->GetAt(2));
    // noFactory makes null entries.
    ASSERT_TRUE(strings->SetSize(4, -1, true));
    EXPECT_EQ(nullptr, strings->GetAt(3));

    Ref<VMObjectArray> objects(new VMObjectArray());
    ASSERT_TRUE(objects->SetSize(3));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(nullptr, objects->GetAt(i));
}

TEST(VMValueArray, EntriesAreCountedAndReleased)
{
    const int before = KeyValue::live;
    KeyValue* v = new KeyValue(7);
    {
        Ref<KeyArray> a(new KeyArray());
        EXPECT_EQ(0, a->Append(v));
        EXPECT_EQ(1, a->InsertAt(1, v, 2));
        EXPECT_EQ(4, v->RefCount());
        a->RemoveAt(0, 1);
        EXPECT_EQ(3, v->RefCount());
        a->Replace(0, nullptr);
        EXPECT_EQ(2, v->RefCount());
    }
    EXPECT_EQ(1, v->RefCount());
    v->Release(0);
    EXPECT_EQ(before, KeyValue::live);
}

TEST(VMValueArray, SetAtGetAtAndEnsureIndex)
{
    Ref<VMObjectArray> a(new VMObjectArray());
    Ref<VMObject> v(new VMObject());
    ASSERT_TRUE(a->SetAt(5, v.get()));
    EXPECT_EQ(6, a->GetCount());
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(nullptr, a->GetAt(i));
    EXPECT_EQ(v.get(), a->GetAt(5));
    EXPECT_EQ(v.get(), a->GetAt(-1));
    EXPECT_EQ(nullptr, a->GetAt(6));
    EXPECT_EQ(nullptr, a->GetAt(-7));

    ASSERT_TRUE(a->SetAt(-1, v.get()));
    EXPECT_EQ(7, a->GetCount());
    EXPECT_EQ(v.get(), a->GetAt(6));
    EXPECT_EQ(v.get(), a->GetAtUnchecked(-1));

    EXPECT_TRUE(a->EnsureIndex(3));
    EXPECT_EQ(7, a->GetCount());
    EXPECT_TRUE(a->EnsureIndex(9));
    EXPECT_EQ(10, a->GetCount());
    EXPECT_TRUE(a->EnsureIndex(-1));
    EXPECT_EQ(11, a->GetCount());
    EXPECT_TRUE(a->IsValidIndex(10));
    EXPECT_FALSE(a->IsValidIndex(11));
    EXPECT_FALSE(a->IsValidIndex(-1));
}

TEST(VMValueArray, RemoveAtRanges)
{
    const struct {
        int32_t i, n;
        Ints expected;
    } cases[] = {
        {-1, -1, {1, 2, 3}},   // the last entry
        {-1, 2, {1, 2, 3, 4}}, // i < 0 is the last index: two do not fit
        {2, 5, {1, 2, 3, 4}},  // does not fit: nothing
        {1, -1, {1}},          // to the end
        {1, 0, {1, 2, 3, 4}},
        {0, 4, {}},
        {4, -1, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        Ref<KeyArray> a(MakeKeys({1, 2, 3, 4}));
        a->RemoveAt(c.i, c.n);
        EXPECT_EQ(c.expected, Keys(a.get())) << c.i << ", " << c.n;
    }
}

TEST(VMValueArray, MovesAndSwaps)
{
    Ref<KeyArray> a(MakeKeys({0, 1, 2, 3, 4}));
    a->MoveTo(3, 0);
    EXPECT_EQ((Ints{1, 2, 3, 0, 4}), Keys(a.get()));
    a->MoveTo(0, 4);
    EXPECT_EQ((Ints{4, 1, 2, 3, 0}), Keys(a.get()));
    a->MoveTo(0, 5);  // outside: nothing
    a->Swap(1, 3);
    EXPECT_EQ((Ints{4, 3, 2, 1, 0}), Keys(a.get()));
    a->Swap(1, 5);
    a->MoveToFront(-1);
    EXPECT_EQ((Ints{0, 4, 3, 2, 1}), Keys(a.get()));
    a->MoveToFront(2);
    EXPECT_EQ((Ints{3, 0, 4, 2, 1}), Keys(a.get()));
    a->MoveToFront(0);
    EXPECT_EQ((Ints{3, 0, 4, 2, 1}), Keys(a.get()));

    // MoveElements copies (the entries at src now appear twice), overlap safe.
    a->MoveElements(1, 0, 3);
    EXPECT_EQ((Ints{3, 3, 0, 4, 1}), Keys(a.get()));
    a->MoveElements(0, 2, 3);
    EXPECT_EQ((Ints{0, 4, 1, 4, 1}), Keys(a.get()));
    a->MoveElements(3, 1, 5);  // src + n past the end: nothing
    EXPECT_EQ((Ints{0, 4, 1, 4, 1}), Keys(a.get()));
    a->MoveElements(3, 0, 5);  // fits at src; n is cut to the 2 places after dst
    EXPECT_EQ((Ints{0, 4, 1, 0, 4}), Keys(a.get()));
}

TEST(VMValueArray, InsertSpaceMakesFreshEntries)
{
    Ref<KeyArray> a(new KeyArray(true));
    AppendKey(a.get(), 1);
    AppendKey(a.get(), 2);
    EXPECT_EQ(1, a->InsertSpace(1, 2));
    EXPECT_EQ((Ints{1, -1, -1, 2}), Keys(a.get()));
    // Past the end without the factory: every new entry is null.
    EXPECT_EQ(6, a->InsertSpace(6, 1, -1, true));
    EXPECT_EQ((Ints{1, -1, -1, 2, INT32_MIN, INT32_MIN, INT32_MIN}), Keys(a.get()));
    EXPECT_EQ(8, a->InsertSpace(8, 1));
    EXPECT_EQ((Ints{1, -1, -1, 2, INT32_MIN, INT32_MIN, INT32_MIN, -1, -1}), Keys(a.get()));
    EXPECT_EQ(-1, a->InsertSpace(0, 0));
    EXPECT_EQ(-1, a->InsertSpace(-1, 1));

    // InsertAt past the end: the entries before it come from the factory.
    Ref<VMStringArray> strings(new VMStringArray());
    Ref<VMString> t(vmtest::MakeString("t"));
    EXPECT_EQ(2, strings->InsertAt(2, t.get(), 2));
    EXPECT_EQ((std::vector<std::string>{"", "", "t", "t"}), Texts(strings.get()));
    EXPECT_EQ(0, strings->InsertAt(0, nullptr, 1));
    EXPECT_EQ((std::vector<std::string>{"<null>", "", "", "t", "t"}), Texts(strings.get()));
}

// ---------------------------------------------------------------------------
// Sorted insertion and the searches

// Key of the test values: the group (key / 1000), so that values of one
// group have equal keys and their order shows where equal keys land.
uint32_t GroupKey(const VMValue* v, void*, void*)
{
    return static_cast<uint32_t>(static_cast<const KeyValue*>(v)->key / 1000);
}

double HalfKey(const VMValue* v, void*, void*)
{
    return static_cast<const KeyValue*>(v)->key / 2.0;
}

TEST(VMValueArray, InsertSortedPlacesEqualKeysLast)
{
    for (bool ascending : {true, false}) {
        Ref<KeyArray> a(new KeyArray());
        KeyValue* first5 = new KeyValue(5);
        KeyValue* second5 = new KeyValue(5);
        KeyValue* v1 = new KeyValue(1);
        KeyValue* v9 = new KeyValue(9);
        for (KeyValue* v : {first5, v1, v9, second5}) {
            EXPECT_GE(a->InsertSorted(v, ascending), 0);
            v->Release(0);
        }
        EXPECT_EQ(ascending ? (Ints{1, 5, 5, 9}) : (Ints{9, 5, 5, 1}), Keys(a.get()));
        EXPECT_EQ(first5, a->GetAt(1));
        EXPECT_EQ(second5, a->GetAt(2));
    }
}

TEST(VMValueArray, InsertSortedKeepsOrderThroughManyInsertions)
{
    // Keys in a scrambled order, several per group; the guess and its scan
    // must always give a sorted array in which equal keys keep the order of
    // insertion.
    for (bool ascending : {true, false}) {
        Ref<KeyArray> a(new KeyArray());
        uint32_t seed = 12345;
        int32_t sequence = 0;
        for (int n = 0; n < 300; ++n) {
            seed = seed * 1103515245u + 12345u;
            const int32_t group = static_cast<int32_t>((seed >> 16) % 40);
            KeyValue* v = new KeyValue(group * 1000 + sequence++);
            ASSERT_GE(a->InsertSorted(v, ascending, GroupKey), 0);
            v->Release(0);
        }
        ASSERT_EQ(300, a->GetCount());
        for (int32_t i = 1; i < a->GetCount(); ++i) {
            const int32_t g0 = vmtest::KeyAt(a.get(), i - 1) / 1000;
            const int32_t g1 = vmtest::KeyAt(a.get(), i) / 1000;
            ASSERT_TRUE(ascending ? g0 <= g1 : g0 >= g1) << i;
            if (g0 == g1) {
                ASSERT_LT(vmtest::KeyAt(a.get(), i - 1), vmtest::KeyAt(a.get(), i)) << i;
            }
        }
    }
}

TEST(VMValueArray, IntegerKeysCompareUnsigned)
{
    Ref<KeyArray> a(new KeyArray());
    for (int32_t k : {1, INT32_MIN, 7}) {
        KeyValue* v = new KeyValue(k);
        a->InsertSorted(v, true);
        v->Release(0);
    }
    EXPECT_EQ((Ints{1, 7, INT32_MIN}), Keys(a.get()));
    EXPECT_EQ(2, a->BinarySearch(0x80000000u, true));
}

TEST(VMValueArray, InsertSortedDoubleAndUniqueForms)
{
    Ref<KeyArray> a(new KeyArray());
    for (int32_t k : {6, 2, 4, 3}) {
        KeyValue* v = new KeyValue(k);
        a->InsertSortedDouble(v, true, HalfKey);
        v->Release(0);
    }
    EXPECT_EQ((Ints{2, 3, 4, 6}), Keys(a.get()));
    EXPECT_EQ(2, a->FindByDouble(2.0, HalfKey));
    EXPECT_EQ(-1, a->FindByDouble(2.25, HalfKey));

    KeyValue* again = new KeyValue(4);
    EXPECT_EQ(2, a->InsertSortedUnique(again, true, nullptr, nullptr, nullptr));
    EXPECT_EQ(4, a->GetCount());
    EXPECT_EQ(1, again->RefCount());  // not stored
    EXPECT_EQ(2, a->ReplaceOrInsertSorted(again, true, nullptr, nullptr, nullptr));
    EXPECT_EQ(again, a->GetAt(2));
    again->Release(0);

    KeyValue* five = new KeyValue(5);
    EXPECT_EQ(3, a->InsertSortedDoubleUnique(five, true, HalfKey, nullptr, nullptr));
    five->Release(0);
    EXPECT_EQ((Ints{2, 3, 4, 5, 6}), Keys(a.get()));
}

TEST(VMValueArray, InsertSortedSpaceOpensAnEntryUnlessTheScanMeetsTheKey)
{
    Ref<KeyArray> a(MakeKeys({10, 20, 30, 40, 50, 60}));
    // 35 lies between entries: an empty entry opens at 3.
    EXPECT_EQ(3, a->InsertSortedSpace(35, true));
    EXPECT_EQ(7, a->GetCount());
    EXPECT_EQ(nullptr, a->GetAt(3));
    a->RemoveAt(3, 1);
    // 40: the forward scan from the guess stops at 50, so an entry opens
    // after the 40.
    EXPECT_EQ(4, a->InsertSortedSpace(40, true));
    EXPECT_EQ(7, a->GetCount());
    // Past the last key: an entry at the end.
    EXPECT_EQ(7, a->InsertSortedSpace(70, true));
    EXPECT_EQ(8, a->GetCount());

    // The guess (2) overshoots 50; the backward scan stops on the 50 itself:
    // nothing opens and the index after it is answered.
    Ref<KeyArray> b(MakeKeys({0, 50, 51, 52, 53, 100}));
    EXPECT_EQ(2, b->InsertSortedSpace(50, true));
    EXPECT_EQ(6, b->GetCount());
    // The forward scan runs out on a key equal to 4: nothing opens either.
    Ref<KeyArray> c(MakeKeys({0, 1, 2, 3, 4, 100}));
    EXPECT_EQ(5, c->InsertSortedSpace(4, true));
    EXPECT_EQ(6, c->GetCount());
    // The shortcuts never test for equality: the first key opens at 1.
    EXPECT_EQ(1, c->InsertSortedSpace(0, true));
    EXPECT_EQ(7, c->GetCount());
}

TEST(VMValueArray, BinarySearchAndFindSorted)
{
    Ref<KeyArray> up(MakeKeys({1, 3, 7, 9, 12}));
    Ref<KeyArray> down(MakeKeys({12, 9, 7, 3, 1}));
    const struct {
        uint32_t key;
        int32_t up, down;
    } cases[] = {
        {7, 2, 2}, {8, -1, -1}, {1, 0, 4}, {12, 4, 0}, {0, -1, -1}, {13, -1, -1}, {3, 1, 3}, {9, 3, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.up, up->BinarySearch(c.key, true)) << c.key;
        EXPECT_EQ(c.down, down->BinarySearch(c.key, false)) << c.key;
        EXPECT_EQ(c.up, up->FindSorted(c.key, true)) << c.key;
        EXPECT_EQ(c.down, down->FindSorted(c.key, false)) << c.key;
    }
    Ref<KeyArray> one(MakeKeys({4}));
    EXPECT_EQ(0, one->BinarySearch(4, true));
    EXPECT_EQ(-1, one->BinarySearch(5, true));
    EXPECT_EQ(0, one->FindSorted(4, true));
    Ref<KeyArray> two(MakeKeys({4, 8}));
    EXPECT_EQ(1, two->BinarySearch(8, true));
    EXPECT_EQ(-1, two->BinarySearch(6, true));
    Ref<KeyArray> none(new KeyArray());
    EXPECT_EQ(-1, none->BinarySearch(0, true));
    EXPECT_EQ(-1, none->FindSorted(0, true));
    EXPECT_EQ(nullptr, up->GetSortedByKey(8, true));
    EXPECT_EQ(up->GetAt(3), up->GetSortedByKey(9, true));
}

TEST(VMValueArray, LinearSearches)
{
    Ref<KeyArray> a(MakeKeys({5, 6, 7, 6}));
    a->SetAt(5, nullptr);  // entry 4 null (no factory), entry 5 null
    KeyValue* probe = new KeyValue(6);
    EXPECT_EQ(1, a->FindEqual(probe));
    EXPECT_EQ(1, a->FindByCompare(probe));
    EXPECT_EQ(1, a->FindByKey(6));
    EXPECT_EQ(a->GetAt(1), a->GetByKey(6));
    EXPECT_EQ(-1, a->FindByKey(8));
    EXPECT_EQ(-1, a->IndexOf(probe));
    EXPECT_EQ(-1, a->FindEqual(nullptr));
    EXPECT_TRUE(a->HasEqual(probe));
    EXPECT_FALSE(a->Contains(probe));  // Contains asks for the value itself
    EXPECT_TRUE(a->Contains(a->GetAt(2)));
    EXPECT_EQ(3, a->LastIndexOf(a->GetAt(3)));

    auto isSix = [](const VMValue* v, void*, void*) -> int32_t {
        return v && static_cast<const KeyValue*>(v)->key == 6 ? 1 : 0;
    };
    auto stopAtSeven = [](const VMValue* v, void*, void*) -> int32_t {
        return v && static_cast<const KeyValue*>(v)->key == 7 ? -1 : 0;
    };
    EXPECT_EQ(1, a->FindIf(isSix));
    EXPECT_EQ(3, a->FindIfReverse(isSix));
    EXPECT_EQ(-1, a->FindIf(stopAtSeven));

    // AppendUnique of an equal value answers the entry and stores nothing.
    EXPECT_EQ(1, a->AppendUnique(probe));
    EXPECT_EQ(6, a->GetCount());
    EXPECT_EQ(1, probe->RefCount());
    EXPECT_EQ(1, a->Remove(probe));
    EXPECT_EQ(5, a->GetCount());
    probe->Release(0);
}

// ---------------------------------------------------------------------------
// Sorts

int32_t ByKeyDescending(const VMValue* probe, const VMValue* element, void*, void*)
{
    return static_cast<const KeyValue*>(element)->key - static_cast<const KeyValue*>(probe)->key;
}

TEST(VMValueArray, SortByCompareAndByKey)
{
    Ref<KeyArray> a(MakeKeys({4, 1, 3, 5, 2}));
    EXPECT_TRUE(a->SortByCompare(true));
    EXPECT_EQ((Ints{1, 2, 3, 4, 5}), Keys(a.get()));
    EXPECT_FALSE(a->SortByCompare(true));  // nothing moves
    EXPECT_TRUE(a->SortByCompare(false));
    EXPECT_EQ((Ints{5, 4, 3, 2, 1}), Keys(a.get()));
    // A comparison that reverses the order, ascending.
    EXPECT_FALSE(a->SortByCompare(true, ByKeyDescending));
    EXPECT_TRUE(a->SortByCompare(false, ByKeyDescending));
    EXPECT_EQ((Ints{1, 2, 3, 4, 5}), Keys(a.get()));
    // A range: only entries 1 .. 3.
    EXPECT_TRUE(a->SortByKey(false, nullptr, nullptr, nullptr, 1, 3));
    EXPECT_EQ((Ints{1, 4, 3, 2, 5}), Keys(a.get()));
    EXPECT_FALSE(a->SortByKey(true, nullptr, nullptr, nullptr, 2, 7));  // outside: nothing
    EXPECT_EQ((Ints{1, 4, 3, 2, 5}), Keys(a.get()));
}

// ---------------------------------------------------------------------------
// Ranges

TEST(VMValueArray, RangesOfAnotherArray)
{
    Ref<KeyArray> src(MakeKeys({0, 1, 2, 3, 4}));
    Ref<KeyArray> a(MakeKeys({9}));
    EXPECT_EQ(1, a->AppendRange(src.get(), 3, -1));
    EXPECT_EQ((Ints{9, 3, 4}), Keys(a.get()));
    EXPECT_EQ(3, a->AppendRange(src.get(), 9, 2));  // nothing in the range
    EXPECT_TRUE(a->CopyRangeFrom(src.get(), -5, 1));
    EXPECT_EQ((Ints{0, 1}), Keys(a.get()));
    EXPECT_TRUE(a->CopyRangeFrom(nullptr, 0, -1));
    EXPECT_EQ(0, a->GetCount());
    EXPECT_TRUE(a->TakeRangeFrom(src.get(), 1, 2));
    EXPECT_EQ((Ints{1, 2}), Keys(a.get()));
    EXPECT_EQ((Ints{0, 3, 4}), Keys(src.get()));
    EXPECT_TRUE(a->CloneRangeFrom(src.get(), false, 0, -1));
    EXPECT_EQ((Ints{0, 3, 4}), Keys(a.get()));
    EXPECT_NE(a->GetAt(0), src->GetAt(0));
    EXPECT_TRUE(a->InsertArray(1, src.get()));
    EXPECT_EQ((Ints{0, 0, 3, 4, 3, 4}), Keys(a.get()));
    EXPECT_TRUE(a->FreeExtra());
    EXPECT_EQ(6, a->GetCapacity());
}

TEST(VMValueArray, RangesOfItself)
{
    // The source block moves while the array grows: the operations must
    // read it afterwards (or through copies).
    Ref<KeyArray> a(MakeKeys({1, 2, 3, 4}));
    a->FreeExtra();
    EXPECT_EQ(4, a->AppendRange(a.get(), 0, -1));
    EXPECT_EQ((Ints{1, 2, 3, 4, 1, 2, 3, 4}), Keys(a.get()));
    a->FreeExtra();
    EXPECT_TRUE(a->InsertArray(2, a.get()));
    EXPECT_EQ(16, a->GetCount());
    EXPECT_EQ((Ints{1, 2, 1, 2, 3, 4, 1, 2, 3, 4, 3, 4, 1, 2, 3, 4}), Keys(a.get()));
    EXPECT_TRUE(a->CopyRangeFrom(a.get(), 3, 5));
    EXPECT_EQ((Ints{2, 3, 4}), Keys(a.get()));
    EXPECT_TRUE(a->CloneRangeFrom(a.get(), false, 1, -1));
    EXPECT_EQ((Ints{3, 4}), Keys(a.get()));
    EXPECT_TRUE(a->InsertSortedAll(a.get(), true));
    EXPECT_EQ((Ints{3, 3, 4, 4}), Keys(a.get()));
    EXPECT_TRUE(a->CopyFrom(a.get()));
    EXPECT_EQ(4, a->GetCount());
}

TEST(VMValueArray, RefusedBlocksLeaveTheArrayAsItWas)
{
    Ref<KeyArray> a(MakeKeys({1, 2}));
    a->FreeExtra();
    a->refuse = true;
    EXPECT_FALSE(a->SetSize(100));
    EXPECT_EQ(-1, a->Append(nullptr));
    EXPECT_EQ(-1, a->InsertAt(0, nullptr, 1));
    EXPECT_EQ(-1, a->AddSpace(3));
    EXPECT_FALSE(a->SetAt(4, nullptr));
    EXPECT_EQ((Ints{1, 2}), Keys(a.get()));
    EXPECT_EQ(2, a->GetCapacity());
    EXPECT_FALSE(a->SetSize(INT32_MIN));
}

TEST(VMValueArray, EqualsCopyFromAndKinds)
{
    Ref<KeyArray> a(MakeKeys({1, 2}));
    Ref<KeyArray> b(MakeKeys({1, 2}));
    EXPECT_TRUE(a->Equals(b.get()));
    b->SetAt(1, nullptr);
    EXPECT_FALSE(a->Equals(b.get()));
    Ref<VMObjectArray> objects(new VMObjectArray());
    Ref<VMStringArray> strings(new VMStringArray());
    EXPECT_FALSE(objects->Equals(strings.get()));  // empty, but not the same kind
    EXPECT_TRUE(objects->IsKindOf(kVMTypeIdValueArray));
    EXPECT_TRUE(strings->IsKindOf(kVMTypeIdStringArray));
    EXPECT_FALSE(strings->IsKindOf(kVMTypeIdObjectArray));
    EXPECT_TRUE(objects->IsArray());
    EXPECT_FALSE(objects->IsScalar());

    EXPECT_TRUE(b->CopyFrom(a.get()));
    EXPECT_TRUE(a->Equals(b.get()));
    EXPECT_EQ(a->GetAt(0), b->GetAt(0));  // the same counted values
    Ref<VMString> text(vmtest::MakeString("x"));
    EXPECT_FALSE(b->CopyFrom(text.get()));
    Ref<VMString> empty(a->ToString());
    EXPECT_TRUE(empty->IsNull());
}

// ---------------------------------------------------------------------------
// Stream form

TEST(VMValueArrayStream, EmptyArraysWriteTheirCount)
{
    Ref<VMObjectArray> objects(new VMObjectArray());
    bool ok = false;
    EXPECT_EQ(std::string(4, '\0'), vmtest::WrittenBytes([&](TQFile* f) { return objects->WriteTo(f); }, &ok));
    EXPECT_TRUE(ok);

    // A string array with an entry fails at that entry (strings have no
    // stream form), after the count.
    Ref<VMStringArray> strings(new VMStringArray());
    strings->SetSize(1);
    EXPECT_EQ(vmtest::Int32Bytes({1}), vmtest::WrittenBytes([&](TQFile* f) { return strings->WriteTo(f); }, &ok));
    EXPECT_FALSE(ok);

    // An empty array reads back from its 4 bytes.
    const std::string bytes(4, '\0');
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, 4);
    Ref<VMStringArray> back(new VMStringArray());
    back->SetSize(2);
    back->ReadFrom(&file);
    EXPECT_TRUE(file.GetReadStatus());
    EXPECT_EQ(0, back->GetCount());
}

TEST(VMValueArrayStream, EntriesRoundTripThroughTheirOwnForm)
{
    Ref<KeyArray> a(MakeKeys({3, -4, 5}));
    const std::string bytes = vmtest::WrittenBytes([&](TQFile* f) { return a->WriteTo(f); });
    EXPECT_EQ(vmtest::Int32Bytes({3, 3, -4, 5}), bytes);
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    Ref<KeyArray> back(new KeyArray(true));
    back->ReadFrom(&file);
    EXPECT_TRUE(file.GetReadStatus());
    EXPECT_EQ((Ints{3, -4, 5}), Keys(back.get()));
}

TEST(VMValueArrayStream, FailedStreamsAndNegativeCounts)
{
    // An already failed stream empties the array and reads nothing.
    const std::string bytes = vmtest::Int32Bytes({1, 7});
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    file.SetReadStatus(false);
    Ref<KeyArray> a(MakeKeys({1, 2}));
    a->ReadFrom(&file);
    EXPECT_EQ(0, a->GetCount());
    EXPECT_EQ(0, file.Tell());

    // A negative count fails the stream and leaves the array as it was.
    const std::string negative = vmtest::Int32Bytes({-3, 1, 2, 3});
    TQMemoryFile second;
    second.Attach(negative.data(), 0, static_cast<int32_t>(negative.size()));
    Ref<KeyArray> b(MakeKeys({8, 9}));
    b->ReadFrom(&second);
    EXPECT_FALSE(second.GetReadStatus());
    EXPECT_EQ((Ints{8, 9}), Keys(b.get()));
}

TEST(VMValueArrayStream, ACountTheStreamCannotBackIsRefusedCheaply)
{
    // A damaged count of 2^31 - 1 entries with three entries behind it: the
    // read fails where the data ends, and the array never made room for
    // more than a small block ahead of the data.
    const std::string bytes = vmtest::Int32Bytes({INT32_MAX, 10, 20, 30});
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    Ref<KeyArray> a(new KeyArray(true));
    a->ReadFrom(&file);
    EXPECT_FALSE(file.GetReadStatus());
    EXPECT_EQ((Ints{10, 20, 30, 0}), Keys(a.get()));  // up to the entry that failed
    EXPECT_LE(a->largestBlock, 256 * sizeof(VMValue*));

    // Object and string arrays fail at their first entry.
    const std::string huge = vmtest::Int32Bytes({1000000000});
    TQMemoryFile objectsFile;
    objectsFile.Attach(huge.data(), 0, 4);
    Ref<VMObjectArray> objects(new VMObjectArray());
    objects->ReadFrom(&objectsFile);
    EXPECT_FALSE(objectsFile.GetReadStatus());
    EXPECT_EQ(1, objects->GetCount());
    EXPECT_LE(objects->GetCapacity(), 256);
    TQMemoryFile stringsFile;
    stringsFile.Attach(huge.data(), 0, 4);
    Ref<VMStringArray> strings(new VMStringArray());
    strings->ReadFrom(&stringsFile);
    EXPECT_FALSE(stringsFile.GetReadStatus());
    EXPECT_LE(strings->GetCapacity(), 256);

    // A stream that ends inside the count: nothing is made.
    TQMemoryFile shortFile;
    shortFile.Attach(huge.data(), 0, 2);
    Ref<KeyArray> c(MakeKeys({1}));
    c->ReadFrom(&shortFile);
    EXPECT_FALSE(shortFile.GetReadStatus());
    EXPECT_EQ(0, c->GetCount());
}

TEST(VMValueArrayStream, ALongStreamGrowsInBlocks)
{
    // 1000 entries: more than one read block, all read.
    std::string bytes = vmtest::Int32Bytes({1000});
    for (int32_t i = 0; i < 1000; ++i) bytes += vmtest::Int32Bytes({i * 3});
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    Ref<KeyArray> a(new KeyArray(true));
    a->ReadFrom(&file);
    EXPECT_TRUE(file.GetReadStatus());
    ASSERT_EQ(1000, a->GetCount());
    EXPECT_EQ(2997, vmtest::KeyAt(a.get(), 999));
}

// ---------------------------------------------------------------------------
// Paths and splitting

TEST(VMStringArray, SplitPath)
{
    const struct {
        const char* path;
        bool result;
        std::vector<std::string> parts;
    } cases[] = {
        {"a/b", true, {"a", "b"}},
        {"/a", true, {"", "a"}},
        {"//a", true, {"", "", "a"}},
        {"a//b", true, {"a", "", "b"}},
        {"a/", true, {"a"}},
        {"/", true, {""}},
        {"", false, {}},
        {"abc", true, {"abc"}},
        // The second byte of a double-byte character is never a separator:
        // 0x82 0x2F would be "/" on its own.
        {"\x82\x2F/x", true, {"\x82\x2F", "x"}},
    };
    for (const auto& c : cases) {
        Ref<VMStringArray> a(new VMStringArray());
        Ref<VMString> path(vmtest::MakeString(c.path));
        EXPECT_EQ(c.result, a->SplitPath(path.get())) << c.path;
        EXPECT_EQ(c.parts, Texts(a.get())) << c.path;
    }
    Ref<VMStringArray> a(new VMStringArray());
    a->SetSize(2);
    EXPECT_FALSE(a->SplitPath(nullptr));
    EXPECT_EQ(0, a->GetCount());
    // A path that is the array's own entry.
    Ref<VMString> path(vmtest::MakeString("p/q"));
    a->Append(path.get());
    EXPECT_TRUE(a->SplitPath(static_cast<VMString*>(a->GetAt(0))));
    EXPECT_EQ((std::vector<std::string>{"p", "q"}), Texts(a.get()));
    // A zero byte ends the walk.
    Ref<VMString> zero(vmtest::MakeBytes(std::string("a/b\0/c", 6)));
    EXPECT_TRUE(a->SplitPath(zero.get()));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Texts(a.get()));
}

TEST(VMStringArray, SplitAtASeparator)
{
    const struct {
        const char* text;
        uint32_t separator;
        int32_t result;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,,b,", ',', 4, {"a", "", "b"}},
        {",a", ',', 2, {"", "a"}},
        {"abc", ',', 1, {"abc"}},
        // A double-byte separator (lead * 256 + second).
        {"x\x81\x40y", 0x8140, 2, {"x", "y"}},
    };
    for (const auto& c : cases) {
        Ref<VMStringArray> a(new VMStringArray());
        a->SetSize(3);
        Ref<VMString> text(vmtest::MakeString(c.text));
        EXPECT_EQ(c.result, text->Split(a.get(), c.separator)) << c.text;
        EXPECT_EQ(c.parts, Texts(a.get())) << c.text;
        EXPECT_EQ(c.result, text->Split(nullptr, c.separator)) << c.text;
    }
    Ref<VMStringArray> a(new VMStringArray());
    a->SetSize(2);
    Ref<VMString> null(new VMString());
    EXPECT_EQ(0, null->Split(a.get(), ','));
    EXPECT_EQ(0, a->GetCount());
}

// ---------------------------------------------------------------------------
// Object arrays

TEST(VMObjectArray, FindByName)
{
    Ref<VMObjectArray> a(new VMObjectArray());
    Ref<VMString> layer(vmtest::MakeString("Layer"));
    Ref<VMString> other(vmtest::MakeString("other"));
    Ref<VMString> upper(vmtest::MakeString("LAYER"));
    for (VMString* name : {layer.get(), other.get(), layer.get()}) {
        VMObject* o = new VMObject(name);
        a->Append(o);
        o->Release(0);
    }
    a->SetAt(4, nullptr);  // entries 3 and 4 null
    EXPECT_EQ(0, a->FindByName(layer.get(), -1));
    EXPECT_EQ(2, a->FindByName(layer.get(), 0));
    EXPECT_EQ(-1, a->FindByName(layer.get(), 2));
    EXPECT_EQ(-1, a->FindByName(upper.get(), -1));
    EXPECT_EQ(0, a->FindByNameNoCase(upper.get(), -1));
    EXPECT_EQ(-1, a->FindByName(nullptr, -1));
}

} // namespace
