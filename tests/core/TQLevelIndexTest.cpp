// Level index: depth and validity, navigation, equality and ordering; the
// key/value record and its stream form.
#include "core/TQLevelIndex.h"

#include "core/io/TQMemoryFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Exercises a four-level path index and a key/value record. Most index tests fill a table of
// inputs and expected answers, built with a short helper that sets omitted levels to -1, and walk
// it under SCOPED_TRACE so that a failure names its row. The record tests write to a memory file,
// attach another one to its bytes and read them back, with the stream's read status carrying a
// failure from one read to the next. The tests share no state, so they can run in any order.
TQLevelIndex4 L(int32_t a, int32_t b = -1, int32_t c = -1, int32_t d = -1)
{
    return TQLevelIndex4(a, b, c, d);
}

std::string Text(const TQLevelIndex4& index)
{
    std::ostringstream out;
    out << "(" << index.levels[0] << ", " << index.levels[1] << ", " << index.levels[2] << ", "
        << index.levels[3] << ")";
    return out.str();
}

// Level-by-level identity (Equals deliberately ignores what follows the
// first empty level, so the tests compare the raw levels).
::testing::AssertionResult SameLevels(const TQLevelIndex4& actual, const TQLevelIndex4& expected)
{
    for (int i = 0; i < 4; ++i) {
        if (actual.levels[i] != expected.levels[i]) {
            return ::testing::AssertionFailure() << "got " << Text(actual) << ", expected " << Text(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TQLevelIndex4Test, DefaultIsTheEmptyIndex)
{
    TQLevelIndex4 empty;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(-1, empty.levels[i]);
    EXPECT_EQ(-1, empty.GetDepth());
    EXPECT_FALSE(empty.IsValid());
}

TEST(TQLevelIndex4Test, DepthAndValidity)
{
    // Depth is the zero-based position of the last level before the first -1. Only -1 ends the
    // path: -5 at level 1 still counts as occupied, giving depth 1, but makes the index invalid. A
    // depth of 0 or more is therefore no proof of validity.
    struct Case {
        TQLevelIndex4 index;
        int32_t depth;
        bool valid;
    } cases[] = {
        {L(0), 0, true},
        {L(2, 5), 1, true},
        {L(1, 2, 3), 2, true},
        {L(1, 2, 3, 4), 3, true},
        {L(1, -1, 7, 7), 0, true},   // the path ends at the first empty level
        {L(-1, 3), -1, false},       // level 0 empty
        {L(-2), 0, false},           // level 0 below zero
        {L(1, -5), 1, false},        // a level below -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.index));
        EXPECT_EQ(c.depth, c.index.GetDepth());
        EXPECT_EQ(c.valid, c.index.IsValid());
    }
}

TEST(TQLevelIndex4Test, SetStoresSixteenBitLevelsAndSetPackedUnpacksInOrder)
{
    TQLevelIndex4 a;
    // Each level keeps the low 16 bits, without a range check: 0x12345 becomes 0x2345, and 70000
    // becomes 4464.
    a.Set(1, 0x12345, -1, 70000);
    EXPECT_EQ(1, a.levels[0]);
    EXPECT_EQ(int16_t(0x2345), a.levels[1]);
    EXPECT_EQ(-1, a.levels[2]);
    EXPECT_EQ(int16_t(70000 - 65536), a.levels[3]);

    TQLevelIndex4 b;
    // Each packed word holds two levels, the low half first: 0x00050002 gives 2, then 5. The upper
    // half 0xFFFF of the second word is read as signed, so it becomes the empty level -1.
    b.SetPacked(int32_t(0x00050002u), int32_t(0xFFFF0007u));
    EXPECT_TRUE(SameLevels(b, L(2, 5, 7, -1)));

    TQLevelIndex4 c;
    c.Assign(b);
    EXPECT_TRUE(SameLevels(c, b));
}

// A request without an answer gives the empty index, for example a child of a full path or a
// sibling of an empty one, so callers must check the result. GetAncestor(0) also gives the empty
// index, not the index itself. Sibling arithmetic stays in 16 bits: 32767 + 1 wraps to -32768.
TEST(TQLevelIndex4Test, NavigationAnswersFreshIndexes)
{
    const TQLevelIndex4 p = L(2, 5);
    // GetAncestor counts levels upwards, so 1 turns (2, 5) into (2). GetPrefix and MakeAtDepth
    // take a zero-based depth instead. GetPrefix(2) keeps levels 0 to 2, filling empty ones with
    // 0, and a depth of 9 acts as 3. MakeAtDepth(2, 6) keeps levels 0 and 1, puts 6 at level 2 and
    // empties level 3.
    struct Case {
        const char* what;
        TQLevelIndex4 got;
        TQLevelIndex4 expected;
    } cases[] = {
        {"GetChild(7)", p.GetChild(7), L(2, 5, 7)},
        {"GetSibling(-1)", p.GetSibling(-1), L(2, 4)},
        {"GetSibling(3)", p.GetSibling(3), L(2, 8)},
        {"WithLastLevel(9)", p.WithLastLevel(9), L(2, 9)},
        {"GetAncestor(1)", p.GetAncestor(1), L(2)},
        {"GetAncestor(2)", p.GetAncestor(2), L(-1)},
        {"GetAncestor(0)", p.GetAncestor(0), L(-1)},
        {"GetAncestor(-1)", p.GetAncestor(-1), L(-1)},
        {"GetRoot()", L(3, 1, 4, 1).GetRoot(), L(3)},
        {"GetPrefix(2) of (3)", L(3).GetPrefix(2), L(3, 0, 0)},
        {"GetPrefix(1) of (1,2,3,4)", L(1, 2, 3, 4).GetPrefix(1), L(1, 2)},
        {"GetPrefix(9) of (3)", L(3).GetPrefix(9), L(3, 0, 0, 0)},
        {"GetPrefix(-1)", p.GetPrefix(-1), L(-1)},
        {"MakeAtDepth(2, 6)", L(1, 2, 3, 4).MakeAtDepth(2, 6), L(1, 2, 6)},
        {"MakeAtDepth(4, 6)", L(1, 2, 3, 4).MakeAtDepth(4, 6), L(-1)},
        {"GetChild on full", L(1, 2, 3, 4).GetChild(0), L(-1)},
        {"GetChild(0) on empty", TQLevelIndex4().GetChild(0), L(0)},
        {"GetSibling on empty", TQLevelIndex4().GetSibling(1), L(-1)},
        {"WithLastLevel on empty", TQLevelIndex4().WithLastLevel(1), L(-1)},
        {"GetSibling wraps", L(1, 32767).GetSibling(1), L(1, -32768)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Equals would not do here: it rejects two empty indexes, and it would miss stale values
        // behind the first empty level.
        EXPECT_TRUE(SameLevels(c.got, c.expected));
    }
    EXPECT_TRUE(SameLevels(p, L(2, 5))) << "navigation changed the index itself";
}

TEST(TQLevelIndex4Test, ClearFromEmptiesTheTail)
{
    TQLevelIndex4 a = L(1, 2, 3, 4);
    // The argument is the first level to empty, so 1 leaves just level 0.
    a.ClearFrom(1);
    EXPECT_TRUE(SameLevels(a, L(1)));

    TQLevelIndex4 b = L(1, 2, 3, 4);
    b.ClearFrom(3);
    EXPECT_TRUE(SameLevels(b, L(1, 2, 3)));
    // Positions outside 0 to 3 change nothing; in particular, -1 does not mean the whole index.
    b.ClearFrom(4);
    b.ClearFrom(-1);
    EXPECT_TRUE(SameLevels(b, L(1, 2, 3)));
    b.ClearFrom(0);
    EXPECT_TRUE(SameLevels(b, L(-1)));
}

TEST(TQLevelIndex4Test, EqualsStopsAtThisIndexsFirstEmptyLevel)
{
    // The empty level itself is still compared before the walk stops. (1, 2) and (1, 2, 0) differ
    // at level 2, -1 against 0, while the 7 behind a shared -1 is not looked at.
    struct Case {
        TQLevelIndex4 a;
        TQLevelIndex4 b;
        bool equal;
    } cases[] = {
        {L(1, 2), L(1, 2, -1, 7), true},
        {L(1, 2, -1, 7), L(1, 2), true},
        {L(1, 2), L(1, 2, 0), false},
        {L(1, 2, 3, 4), L(1, 2, 3, 4), true},
        {L(1, 2, 3, 4), L(1, 2, 3, 5), false},
        {L(1, 3), L(1, 2), false},
        {L(-1), L(-1), false},  // an invalid index equals nothing, not even itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.a) + " vs " + Text(c.b));
        EXPECT_EQ(c.equal, c.a.Equals(c.b));
        EXPECT_EQ(c.equal, c.a.IsEqual(c.b));
        EXPECT_EQ(!c.equal, c.a.IsNotEqual(c.b));
    }
}

TEST(TQLevelIndex4Test, OrderingPutsPrefixesFirstAndInvalidIndexesBelowAll)
{
    // The first differing level decides, however many levels follow it. An empty level counts as
    // -1, below any valid number, which is what puts (1, 2) before (1, 2, 0).
    struct Case {
        TQLevelIndex4 a;
        TQLevelIndex4 b;
        int32_t compare;
    } cases[] = {
        {L(1, 2), L(1, 2, 0), -1},
        {L(1, 2), L(1, 1, 9, 9), 1},
        {L(1, 2, 3), L(1, 2, 3), 0},
        {L(0), L(1), -1},
        {L(5, 0), L(4, 9, 9, 9), 1},
        {L(0), L(-1), 1},       // any valid index above an invalid one
        {L(-1), L(0), -1},
        {L(-1), L(-1), -1},     // this invalid: -1 whatever the other is
        {L(1, -3), L(0), -1},   // an invalid lower level makes the whole index invalid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.a) + " vs " + Text(c.b));
        EXPECT_EQ(c.compare, c.a.Compare(c.b, 3));
        // The four predicates must follow the sign of Compare. For two empty indexes that is -1 in
        // both directions, so each is less than the other and IsGreaterOrEqual is false.
        EXPECT_EQ(c.compare < 0, c.a.IsLess(c.b));
        EXPECT_EQ(c.compare > 0, c.a.IsGreater(c.b));
        EXPECT_EQ(c.compare <= 0, c.a.IsLessOrEqual(c.b));
        EXPECT_EQ(c.compare >= 0, c.a.IsGreaterOrEqual(c.b));
    }
    // Only the levels up to lastLevel count.
    EXPECT_EQ(0, L(1, 2, 3).Compare(L(1, 2, 4), 1));
    EXPECT_EQ(-1, L(1, 2, 3).Compare(L(1, 2, 4), 2));
    // A last level beyond 3 is accepted; the difference at level 2, 3 against 4, still decides.
    EXPECT_EQ(-1, L(1, 2, 3).Compare(L(1, 2, 4), 9));
}

// ---------------------------------------------------------------------------
// TQIndexData

TEST(TQIndexDataTest, EqualityIsByKeyOnly)
{
    EXPECT_TRUE(TQIndexData(3, 1).Equals(TQIndexData(3, 99)));
    EXPECT_FALSE(TQIndexData(3, 1).Equals(TQIndexData(4, 1)));
    TQIndexData fresh;
    EXPECT_EQ(0, fresh.key);
    EXPECT_EQ(0, fresh.value);
}

TEST(TQIndexDataTest, StreamRoundTripIsLittleEndianKeyFirst)
{
    // The values cover both ends of the signed range, and 0x01020304 has four different bytes, so
    // a swapped byte order would show.
    const std::vector<TQIndexData> records = {{1, 2}, {-1, int32_t(0x80000000u)}, {0x01020304, 0x7FFFFFFF}};
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(16, false));
    for (const TQIndexData& r : records) EXPECT_TRUE(r.Write(&out));
    // A record is two 32-bit fields with no header or padding: 3 records of 8 bytes make 24.
    ASSERT_EQ(int64_t(records.size() * 8), out.GetSize());

    const uint8_t* bytes = out.GetBuffer();
    // The third record starts at byte 16, after two records of 8 bytes.
    const uint8_t third[8] = {0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0x7F};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(third[i], bytes[16 + i]) << "byte " << i;

    TQMemoryFile in;
    in.Attach(bytes, 0, int32_t(out.GetSize()));
    for (const TQIndexData& r : records) {
        // The 77s are a marker: a field that Read left alone would keep this value instead of
        // matching the record.
        TQIndexData back(77, 77);
        back.Read(&in);
        EXPECT_TRUE(in.GetReadStatus());
        EXPECT_EQ(r.key, back.key);
        EXPECT_EQ(r.value, back.value);
    }
}

TEST(TQIndexDataTest, TruncatedStreamFailsTheReadStatus)
{
    const uint8_t bytes[6] = {5, 0, 0, 0, 9, 0};

    // Four bytes left: the key is read, the value takes the read's default
    // and the status stays false.
    TQMemoryFile four;
    four.Attach(bytes, 0, 4);
    TQIndexData a(77, 77);
    a.Read(&four);
    EXPECT_FALSE(four.GetReadStatus());
    EXPECT_EQ(5, a.key);
    EXPECT_EQ(0, a.value);

    // Two bytes: the key's read fails; the value is never read.
    TQMemoryFile two;
    // Attach takes a start and an end offset, not a length: 4 to 6 leaves two bytes, too few for a
    // key.
    two.Attach(bytes, 4, 6);
    TQIndexData b(77, 77);
    b.Read(&two);
    EXPECT_FALSE(two.GetReadStatus());
    EXPECT_EQ(0, b.key);
    EXPECT_EQ(77, b.value);

    // With the status already false nothing is read or changed, so a record
    // sequence stops at the first damaged record.
    TQMemoryFile whole;
    whole.Attach(bytes, 0, 6);
    whole.SetReadStatus(false);
    TQIndexData c(77, 78);
    c.Read(&whole);
    EXPECT_EQ(77, c.key);
    EXPECT_EQ(78, c.value);
    EXPECT_EQ(0, whole.Tell());
}

TEST(TQIndexDataTest, WriteToAReadingStreamFails)
{
    const uint8_t bytes[8] = {};
    TQMemoryFile in;
    in.Attach(bytes, 0, 8);
    EXPECT_FALSE(TQIndexData(1, 2).Write(&in));
    // A null stream is reported by the same false result, so Write has to test the pointer before
    // using it.
    EXPECT_FALSE(TQIndexData(1, 2).Write(nullptr));
}
