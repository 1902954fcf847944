// TQWideString: copy-on-write buffer, Mid, Insert and Remove, code-point
// walking over surrogate pairs, ANSI conversion and CompareWideChars.
#include "core/text/TQWideString.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

namespace {

// Exercises a reference-counted wide string through its fields: buffer pointers show whether two
// strings share a block, refs how many owners it has, and data pointers whether an edit stayed in
// place. Texts are compared as vectors of 16-bit units, built by stored length for a string and up
// to the zero for a plain array, so inner zeros and surrogate halves stay visible. The stored
// length leaves out the closing zero unit, which is why many edits are followed by
// ExpectTerminated. The surrogate tests share the constant kPairText.
std::vector<uint16_t> Units(const TQWideString& s)
{
    std::vector<uint16_t> v;
    for (int32_t i = 0; i < s.GetLength(); ++i) v.push_back(static_cast<uint16_t>(s.data[i]));
    return v;
}

// Stops at the first zero, so it cannot describe text with zeros inside; the gap test lists its
// units by hand instead. The text must not be null.
std::vector<uint16_t> Units(const WCHAR* text)
{
    std::vector<uint16_t> v;
    while (*text) v.push_back(static_cast<uint16_t>(*text++));
    return v;
}

// The zero unit behind the text that Windows calls rely on.
void ExpectTerminated(const TQWideString& s)
{
    // A failed ASSERT leaves just this helper, which keeps the next line from reading through
    // null; the calling test runs on.
    ASSERT_NE(nullptr, s.data);
    EXPECT_EQ(0, s.data[s.GetLength()]);
}

// A, a surrogate pair (U+1F600), B.
const WCHAR kPairText[] = {0x41, 0xD83D, 0xDE00, 0x42, 0};

// GetLength counts units while the buffer's length and capacity count bytes: three units are 6
// bytes in a 16-byte block.
TEST(TQWideString, ConstructAssignAndShare)
{
    TQWideString s(TQ_WTEXT("abc"));
    EXPECT_EQ(3, s.GetLength());
    EXPECT_EQ(6, s.buffer->length);
    EXPECT_EQ(16, s.buffer->capacity);
    ExpectTerminated(s);

    TQWideString nullText(static_cast<const WCHAR*>(nullptr));
    // An empty string has more than one form: built from null text it has a buffer but null data,
    // whereas Assign(nullptr) further down leaves the buffer itself null.
    EXPECT_NE(nullptr, nullText.buffer);
    EXPECT_EQ(nullptr, nullText.data);
    EXPECT_TRUE(nullText.IsEmpty());

    TQWideString copy(s);
    EXPECT_EQ(s.buffer, copy.buffer);
    EXPECT_EQ(2, s.buffer->refs);

    ASSERT_TRUE(copy.Assign(TQ_WTEXT("xyz!")));
    EXPECT_NE(s.buffer, copy.buffer);
    EXPECT_EQ(Units(TQ_WTEXT("xyz!")), Units(copy));
    EXPECT_EQ(Units(TQ_WTEXT("abc")), Units(s));
    ASSERT_TRUE(copy.Assign(nullptr));
    EXPECT_EQ(nullptr, copy.buffer);

    TQWideString assigned;
    assigned = s;
    // Self-assignment must neither release the buffer nor count it twice. The variable copy has
    // let go of it by now, so refs is 2, for s and assigned.
    assigned = assigned;
    EXPECT_EQ(s.buffer, assigned.buffer);
    EXPECT_EQ(2, s.buffer->refs);
}

// A shared block must be left before its length changes, or the edit to b would show in a.
TEST(TQWideString, SetLengthCopiesOnWrite)
{
    TQWideString a(TQ_WTEXT("hello"));
    TQWideString b(a);
    ASSERT_TRUE(b.SetLength(8));
    EXPECT_NE(a.buffer, b.buffer);
    EXPECT_EQ(8, b.GetLength());
    // Compares the 5 old units, 10 bytes; the content of the three added units is not checked.
    EXPECT_EQ(0, memcmp(b.data, a.data, 10));
    ExpectTerminated(b);
    EXPECT_EQ(Units(TQ_WTEXT("hello")), Units(a));

    // Unshared: resized in place, in units or in bytes.
    WCHAR* block = b.data;
    ASSERT_TRUE(b.SetLength(2));
    EXPECT_EQ(block, b.data);
    EXPECT_EQ(Units(TQ_WTEXT("he")), Units(b));
    ExpectTerminated(b);
    // With true the length is given in bytes, so 6 means 3 units.
    ASSERT_TRUE(b.SetLength(6, true));
    EXPECT_EQ(3, b.GetLength());

    TQWideString none;
    ASSERT_TRUE(none.SetLength(4));
    EXPECT_EQ(4, none.GetLength());
    ExpectTerminated(none);
    EXPECT_FALSE(none.SetLength(-1));
}

// The count is clamped to the text first, so Mid(0, 100) covers the whole and shares the buffer as
// well. A start outside the text is not clamped but gives an empty string.
TEST(TQWideString, MidSharesTheWholeAndCopiesParts)
{
    const TQWideString s(TQ_WTEXT("abcdef"));
    TQWideString whole = s.Mid(0, 6);
    EXPECT_EQ(s.buffer, whole.buffer);
    EXPECT_EQ(s.buffer, s.Mid(0, 100).buffer);

    TQWideString part = s.Mid(1, 1);
    EXPECT_NE(s.buffer, part.buffer);
    EXPECT_EQ(Units(TQ_WTEXT("b")), Units(part));
    ExpectTerminated(part);
    EXPECT_EQ(Units(TQ_WTEXT("ef")), Units(s.Mid(4, 10)));

    EXPECT_TRUE(s.Mid(-1, 2).IsEmpty());
    EXPECT_TRUE(s.Mid(6, 1).IsEmpty());
    EXPECT_TRUE(s.Mid(2, 0).IsEmpty());
}

// Position 5 lies two units behind the end of "abc", so units 3 and 4 become zeros and the
// inserted text starts at 5: 3 + 2 + 2 = 7 units.
TEST(TQWideString, InsertFillsAGapWithZeroUnits)
{
    TQWideString s(TQ_WTEXT("abc"));
    ASSERT_TRUE(s.Insert(5, TQWideString(TQ_WTEXT("XY"))));
    ASSERT_EQ(7, s.GetLength());
    const std::vector<uint16_t> expected = {'a', 'b', 'c', 0, 0, 'X', 'Y'};
    EXPECT_EQ(expected, Units(s));
    ExpectTerminated(s);
}

TEST(TQWideString, InsertInPlaceAndThroughAFreshBuffer)
{
    TQWideString s(TQ_WTEXT("abef"));
    WCHAR* block = s.data;  // 16 bytes: room for 6 units
    ASSERT_TRUE(s.Insert(2, TQWideString(TQ_WTEXT("cd"))));
    EXPECT_EQ(block, s.data);
    EXPECT_EQ(Units(TQ_WTEXT("abcdef")), Units(s));
    ExpectTerminated(s);

    ASSERT_TRUE(s.Insert(0, TQWideString(TQ_WTEXT(">>"))));  // 8 units need 32 bytes
    EXPECT_NE(block, s.data);
    EXPECT_EQ(Units(TQ_WTEXT(">>abcdef")), Units(s));
    ExpectTerminated(s);

    // A shared buffer is never edited in place.
    TQWideString other(s);
    ASSERT_TRUE(s.Insert(8, TQWideString(TQ_WTEXT("!"))));
    EXPECT_EQ(Units(TQ_WTEXT(">>abcdef!")), Units(s));
    EXPECT_EQ(Units(TQ_WTEXT(">>abcdef")), Units(other));

    // Inserting a string into itself.
    TQWideString self(TQ_WTEXT("abc"));
    // Source and target are the same text, so the units inserted must be the ones from before the
    // tail moved: a, abc, bc.
    ASSERT_TRUE(self.Insert(1, self));
    EXPECT_EQ(Units(TQ_WTEXT("aabcbc")), Units(self));

    TQWideString empty;
    ASSERT_TRUE(empty.Insert(0, TQWideString(TQ_WTEXT("x"))));
    EXPECT_EQ(Units(TQ_WTEXT("x")), Units(empty));
    // A negative position is refused with false, and the text keeps its content.
    EXPECT_FALSE(empty.Insert(-1, TQWideString(TQ_WTEXT("y"))));
    EXPECT_EQ(Units(TQ_WTEXT("x")), Units(empty));
}

// A count beyond the end is cut to what is there: from position 2 of "abcde" three units go, not
// ten. Ranges that remove nothing return true as well, so the result does not tell whether the
// text changed.
TEST(TQWideString, RemoveIsClamped)
{
    TQWideString s(TQ_WTEXT("abcde"));
    TQWideString other(s);
    ASSERT_TRUE(s.Remove(2, 10));
    EXPECT_EQ(Units(TQ_WTEXT("ab")), Units(s));
    ExpectTerminated(s);
    EXPECT_EQ(Units(TQ_WTEXT("abcde")), Units(other));

    WCHAR* block = other.data;
    s = TQWideString();
    ASSERT_TRUE(other.Remove(1, 2));  // unshared now: in place
    EXPECT_EQ(block, other.data);
    EXPECT_EQ(Units(TQ_WTEXT("ade")), Units(other));
    ExpectTerminated(other);

    // The rows can share one string because each must leave "ade" as it is; position 3 is just
    // behind its last unit.
    const struct {
        int32_t position;
        int32_t count;
    } noops[] = {{-1, 1}, {3, 1}, {0, 0}, {1, -2}};
    for (const auto& c : noops) {
        ASSERT_TRUE(other.Remove(c.position, c.count));
        EXPECT_EQ(Units(TQ_WTEXT("ade")), Units(other)) << c.position << "," << c.count;
    }
    TQWideString none;
    EXPECT_TRUE(none.Remove(0, 1));
}

// CountCodePoints takes a range in units and clamps it to the text. The four units hold three code
// points; a range of two units cuts the pair, whose first half still counts as one, giving 2.
// IsSurrogatePairAt is true on either half of the pair.
TEST(TQWideString, CodePointsOverSurrogatePairs)
{
    const TQWideString s(kPairText);
    ASSERT_EQ(4, s.GetLength());
    EXPECT_EQ(3, s.CountCodePoints(0, 4));
    EXPECT_EQ(3, s.CountCodePoints(-5, 100));
    EXPECT_EQ(2, s.CountCodePoints(0, 2));
    EXPECT_EQ(0, s.CountCodePoints(4, 5));
    EXPECT_EQ(0, s.CountCodePoints(0, -1));

    EXPECT_FALSE(s.IsSurrogatePairAt(0));
    EXPECT_TRUE(s.IsSurrogatePairAt(1));
    EXPECT_TRUE(s.IsSurrogatePairAt(2));
    EXPECT_FALSE(s.IsSurrogatePairAt(3));
    EXPECT_FALSE(s.IsSurrogatePairAt(4));
    EXPECT_FALSE(s.IsSurrogatePairAt(-1));
}

// The index is a unit offset and n a signed number of code points. From 4, a step of -2 passes B
// to reach 3 and then the whole pair to reach 1. Results stay between 0 and 4, and a negative
// index gives 0 even when stepping forward.
TEST(TQWideString, StepCodePointsNeverLandsInsideAPair)
{
    const TQWideString s(kPairText);
    const struct {
        int32_t index;
        int32_t n;
        int32_t expected;
    } cases[] = {
        {0, 1, 1},   {0, 2, 3},  {0, 3, 4},    {1, 1, 3},   {0, 10, 4},  {4, 1, 4},
        {-1, 1, 0},  {-3, -1, 0}, {0, 0, 0},
        // Backward: the unit before the index decides.
        {3, -1, 1},  {4, -1, 3}, {4, -2, 1},   {4, -3, 0},  {1, -1, 0},  {3, -10, 0},
        {9, -1, 3},  // an index past the end counts from the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, s.StepCodePoints(c.index, c.n)) << c.index << " by " << c.n;
    }
    // Backward and forward steps agree on every code-point boundary.
    for (int32_t i = 0; i <= 4; i = s.StepCodePoints(i, 1)) {
        const int32_t next = s.StepCodePoints(i, 1);
        // A step from the end returns the end, so the loop condition would stay true for good;
        // this break stops it after i has been 0, 1, 3 and 4.
        if (next == i) break;
        EXPECT_EQ(i, s.StepCodePoints(next, -1));
    }
    // A low surrogate without its high half is a code point of its own.
    const WCHAR lone[] = {0x41, 0xDE00, 0x42, 0};
    EXPECT_EQ(1, TQWideString(lone).StepCodePoints(2, -1));
    EXPECT_EQ(0, TQWideString().StepCodePoints(3, -1));
}

// The length argument counts ANSI bytes and the result counts units: the two bytes 0x82 0xA0
// become the single unit 0x3042.
TEST(TQWideString, FromAnsiConvertsShiftJis)
{
    TQWideString a = TQWideString::FromAnsi("\x82\xA0", 2);
    ASSERT_EQ(1, a.GetLength());
    EXPECT_EQ(0x3042, a.data[0]);
    ExpectTerminated(a);

    // Up to the zero: the zero itself is not a unit of the text.
    TQWideString b = TQWideString::FromAnsi("a\x82\xA0z", -1);
    const std::vector<uint16_t> expected = {'a', 0x3042, 'z'};
    EXPECT_EQ(expected, Units(b));
    ExpectTerminated(b);

    // The narrow literal's bytes come from the compiler's execution character set, so this check
    // needs that to be Shift-JIS too.
    EXPECT_EQ(Units(TQ_WTEXT("画像")), Units(TQWideString::FromAnsi("画像", -1)));
    EXPECT_TRUE(TQWideString::FromAnsi("", -1).IsEmpty());
    EXPECT_TRUE(TQWideString::FromAnsi("abc", 0).IsEmpty());
    EXPECT_TRUE(TQWideString::FromAnsi(nullptr, 3).IsEmpty());
}

// Follows the result rule of CompareChars: the one-based position of the first difference, with
// its sign, and null with length 0 as empty text. Read as a signed 16-bit value, 0xFF21 would be
// negative and sort below 'a'.
TEST(TQWideString, CompareWideChars)
{
    const WCHAR* abc = TQ_WTEXT("abc");
    const WCHAR* abd = TQ_WTEXT("abd");
    const WCHAR high[] = {0xFF21, 0};
    EXPECT_EQ(0, CompareWideChars(abc, 3, abc, 3));
    EXPECT_EQ(-3, CompareWideChars(abc, 3, abd, 3));
    EXPECT_EQ(3, CompareWideChars(abd, 3, abc, 3));
    EXPECT_EQ(-3, CompareWideChars(abc, 2, abc, 3));
    EXPECT_EQ(3, CompareWideChars(abc, 3, abc, 2));
    EXPECT_EQ(1, CompareWideChars(high, 1, abc, 1));  // unsigned units
    EXPECT_EQ(0, CompareWideChars(nullptr, 0, abc, 0));
    EXPECT_EQ(-1, CompareWideChars(nullptr, 0, abc, 1));
    EXPECT_EQ(1, CompareWideChars(abc, 1, nullptr, 0));
}

} // namespace
