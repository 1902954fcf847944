// TQString and TQStringBuffer: capacity rule, sharing and copy-on-write,
// comparison, terminators, bounded copies, formatting, and strings bound to
// a heap that refuses blocks.
#include "core/text/TQString.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>

#include "core/TQHeap.h"

namespace {

// Goes by length and not by the terminator, so a view into the middle of a buffer reads correctly.
// A string without data and an empty string both come out as "", so tests that must tell them
// apart look at buffer or data as well.
std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

// A heap whose Alloc can be told to refuse every request.
class RefusingHeap : public TQHeap {
public:
    void* Alloc(uint32_t bytes) override
    {
        // Counted before the refusal is decided, so a refused request still shows up in the count.
        ++allocCalls;
        // Only Alloc is overridden to refuse; blocks handed out before refuse was set can still go
        // back through the base class.
        return refuse ? nullptr : TQHeap::Alloc(bytes);
    }
    bool refuse = false;
    int allocCalls = 0;
};

// The rows fit one rule: n plus two zero bytes, rounded up to a power of two of at least 16, and
// beyond 1024 to the next multiple of 16. So 15 needs 17 and gets 32, while 1023 needs 1025 and
// gets 1040. A negative n, or one too large for the sum, answers -1.
TEST(TQStringBuffer, CapacityRule)
{
    const struct {
        int32_t n;
        int32_t capacity;
    } cases[] = {
        {0, 16},     {14, 16},    {15, 32},    {30, 32},     {31, 64},       {62, 64},
        {63, 128},   {126, 128},  {127, 256},  {990, 1024},  {1007, 1024},   {1008, 1024},
        {1009, 1024}, {1023, 1040}, {2000, 2016}, {-1, -1},    {INT32_MAX, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.capacity, TQStringBuffer::CapacityFor(c.n)) << "n = " << c.n;
        if (c.capacity > 0) {
            EXPECT_GE(c.capacity, c.n + 2) << "room for two zero bytes, n = " << c.n;
        }
    }
}

TEST(TQString, TextGetsBlockByRuleWithTwoZeroBytes)
{
    // 14 characters plus two zeros fill the 16-byte block exactly, so chars[14] and chars[15] are
    // its last two bytes.
    const std::string text14(14, 'x');
    TQString s(text14.c_str());
    ASSERT_NE(nullptr, s.buffer);
    EXPECT_EQ(16, s.buffer->capacity);
    EXPECT_EQ(14, s.length);
    EXPECT_EQ(0, s.buffer->chars[14]);
    EXPECT_EQ(0, s.buffer->chars[15]);
    EXPECT_EQ(0, s.buffer->noTerminator);

    // The temporary string lives until the end of the full expression, so its buffer may still be
    // read here.
    EXPECT_EQ(32, TQString(std::string(15, 'x').c_str()).buffer->capacity);
    EXPECT_EQ(1024, TQString(std::string(1007, 'x').c_str()).buffer->capacity);
    EXPECT_EQ(2016, TQString(std::string(2000, 'x').c_str()).buffer->capacity);
}

TEST(TQString, ConstructionForms)
{
    TQString empty;
    EXPECT_EQ(nullptr, empty.data);
    EXPECT_EQ(0, empty.length);
    EXPECT_EQ(nullptr, empty.buffer);
    EXPECT_TRUE(empty.IsEmpty());

    TQString nullText(static_cast<const char*>(nullptr));
    EXPECT_EQ(nullptr, nullText.buffer);

    // The third argument picks the kind of storage: 0 takes the capacity from the rule (3 + 2
    // gives 16), a positive number is used as given, and -1, tested further down, borrows the
    // caller's memory.
    TQString bytes("abcdef", 3, 0);
    EXPECT_EQ("abc", Text(bytes));
    EXPECT_EQ(16, bytes.buffer->capacity);
    EXPECT_EQ(0, bytes.data[3]);

    // An explicit capacity without room for the zeros records it.
    TQString tight("abcd", 4, 4);
    EXPECT_EQ(4, tight.buffer->capacity);
    EXPECT_EQ(1, tight.buffer->noTerminator);

    // Copies share the buffer; a copy of a string without data has none.
    TQString copy(bytes);
    EXPECT_EQ(bytes.buffer, copy.buffer);
    EXPECT_EQ(2, bytes.buffer->refs);
    TQString copyOfEmpty(empty);
    EXPECT_EQ(nullptr, copyOfEmpty.buffer);

    TQString assigned;
    assigned = "xyz";
    EXPECT_EQ("xyz", Text(assigned));
    assigned = static_cast<const char*>(nullptr);
    EXPECT_EQ(nullptr, assigned.data);
}

TEST(TQString, CopyAssignmentSharesAndMoveTransfers)
{
    TQString a("hello");
    TQString b("other");
    b = a;
    EXPECT_EQ(a.buffer, b.buffer);
    EXPECT_EQ(2, a.buffer->refs);
    b = b;  // self-assignment keeps the text and the count
    EXPECT_EQ("hello", Text(b));
    EXPECT_EQ(2, a.buffer->refs);

    // The move hands b's reference to c, so the count stays at 2, now held by a and c, and b is
    // left without a buffer.
    TQString c(static_cast<TQString&&>(b));
    EXPECT_EQ(nullptr, b.buffer);
    EXPECT_EQ(a.buffer, c.buffer);
    EXPECT_EQ(2, a.buffer->refs);
}

// The result's sign says which side is smaller and its size is the 1-based position of the first
// difference: "abc" against "abd" differs at the third byte and gives -3. When one text is a
// prefix of the other, the position is the one just after the shorter text, so "ab" against "abc"
// also gives -3.
TEST(TQString, Compare)
{
    const struct {
        const char* a;
        const char* b;
        int32_t expected;
    } cases[] = {
        {"abc", "abd", -3}, {"abd", "abc", 3}, {"ab", "abc", -3}, {"abc", "ab", 3},
        {"abc", "abc", 0},  {"", "", 0},       {"", "a", -1},     {"\x81", "a", 1},  // unsigned bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, TQString(c.a).Compare(TQString(c.b))) << c.a << " vs " << c.b;
    }
    // A string without data compares equal to an empty one, on either side.
    TQString null;
    EXPECT_EQ(0, null.Compare(TQString("")));
    EXPECT_EQ(0, TQString("").Compare(null));
    EXPECT_EQ(0, null.Compare(null));
    EXPECT_EQ(-1, null.Compare(TQString("a")));
    EXPECT_EQ(1, TQString("a").Compare(null));
    EXPECT_TRUE(TQString("abc") == TQString("abc"));
    EXPECT_TRUE(TQString("abc") != TQString("abd"));
}

// The arguments are the other string, the byte count and the start in this string. The result
// follows Compare, with positions counted from the start offset: "cd" against "ce" first differs
// at the second byte, hence -2.
TEST(TQString, CompareAt)
{
    const TQString text("abcdef");
    EXPECT_EQ(0, text.CompareAt(TQString("cd"), 2, 2));
    EXPECT_EQ(0, text.CompareAt(TQString("cdXX"), 2, 2));  // only count bytes matter
    EXPECT_EQ(-2, text.CompareAt(TQString("ce"), 2, 2));
    // A start before the text or at its end answers -1. If -1 were clamped to 0, "a" would match
    // and the result would be 0.
    EXPECT_EQ(-1, text.CompareAt(TQString("a"), 1, -1));
    EXPECT_EQ(-1, text.CompareAt(TQString("a"), 1, 6));
    // Fewer bytes than count on one side: the shorter side is smaller.
    EXPECT_EQ(-3, text.CompareAt(TQString("efg"), 3, 4));  // rest "ef" shorter than "efg"
    EXPECT_EQ(2, text.CompareAt(TQString("e"), 3, 4));     // rest "ef" longer than "e"
    EXPECT_EQ(0, text.CompareAt(TQString("ef"), 3, 4));    // equal lengths
    EXPECT_EQ(1, text.CompareAt(TQString(), 3, 4));
    EXPECT_EQ(0, TQString().CompareAt(TQString(), 3, 0));
    EXPECT_EQ(-1, TQString().CompareAt(TQString("a"), 3, 0));
}

// Assign clamps its range: a negative start becomes 0 without shortening the count, so (-5, 2)
// gives "ab"; a count of -1 means the rest, and too large a count stops at the end.
TEST(TQString, AssignAndMidShareTheBuffer)
{
    const TQString source("abcdef");
    const struct {
        int32_t start;
        int32_t count;
        const char* expected;
    } assignCases[] = {
        {0, -1, "abcdef"}, {2, 2, "cd"}, {-5, 2, "ab"}, {4, 100, "ef"}, {10, 1, ""}, {2, -1, "cdef"},
    };
    for (const auto& c : assignCases) {
        TQString s;
        s.Assign(source, c.start, c.count);
        EXPECT_EQ(c.expected, Text(s)) << c.start << "," << c.count;
        // This holds for the empty result of start 10 too: the string has no characters but still
        // keeps a reference to the source's buffer.
        EXPECT_EQ(source.buffer, s.buffer);
    }

    TQString mid = source.Mid(2, 100);
    EXPECT_EQ("cdef", Text(mid));
    EXPECT_EQ(source.buffer, mid.buffer);
    // Unlike Assign, Mid does not clamp the start: a start outside the text or a count of 0 gives
    // a string without any buffer.
    EXPECT_EQ(nullptr, source.Mid(6, 1).buffer);
    EXPECT_EQ(nullptr, source.Mid(-1, 2).buffer);
    EXPECT_EQ(nullptr, source.Mid(1, 0).buffer);

    // Assigning a view of itself releases the old reference only afterwards.
    TQString self("abcdef");
    self.Assign(self, 1, 3);
    EXPECT_EQ("bcd", Text(self));
    // The view replaced the string's own reference, so the count must end at 1 and not 2.
    EXPECT_EQ(1, self.buffer->refs);

    TQString cleared("x");
    cleared.Assign(TQString(), 0, -1);
    EXPECT_EQ(nullptr, cleared.buffer);
}

// The buffer is shared with b, so Append has to give a a new one; writing in place would put "def"
// into memory b still refers to.
TEST(TQString, AppendCopiesOnWrite)
{
    TQString a("abc");
    TQString b(a);
    a.Append(TQString("def"));
    EXPECT_EQ("abcdef", Text(a));
    EXPECT_EQ("abc", Text(b));
    EXPECT_NE(a.buffer, b.buffer);
    EXPECT_EQ(1, b.buffer->refs);

    // An empty string becomes a shared copy of the other.
    TQString empty;
    empty.Append(b);
    EXPECT_EQ(b.buffer, empty.buffer);

    // Appending a string to itself, also through a view of the same buffer.
    TQString self("ab");
    self.Append(self);
    EXPECT_EQ("abab", Text(self));
    TQString grow(std::string(14, 'x').c_str());
    const TQString tail = grow.Mid(10, 4);
    // 14 + 4 characters plus two zeros need 20 bytes, more than the 16-byte block, so the text
    // moves while tail still refers to the old one. The source bytes have to survive until they
    // are copied.
    grow.Append(tail);
    EXPECT_EQ(std::string(18, 'x'), Text(grow));
    EXPECT_EQ("xxxx", Text(tail));
}

TEST(TQString, ConcatBuildsFreshStrings)
{
    const TQString a("abc");
    const TQString b("de");
    TQString c = TQString::Concat(a, b);
    EXPECT_EQ("abcde", Text(c));
    EXPECT_NE(a.buffer, c.buffer);
    EXPECT_EQ(0, c.data[5]);
    EXPECT_EQ("abcxy", Text(TQString::ConcatText(a, "xy")));
    EXPECT_EQ("abc", Text(TQString::ConcatText(a, nullptr)));
    // An operand without data counts as empty text.
    EXPECT_EQ("de", Text(TQString::Concat(TQString(), b)));
}

TEST(TQString, SetLengthAsViewThenNullTerminateCopies)
{
    const TQString original("abcdef");
    TQString view(original);
    // With true as the third argument the string may stay a view, so only its length changes and
    // the shared bytes are not touched.
    ASSERT_TRUE(view.SetLength(3, 0, true));
    EXPECT_EQ(original.buffer, view.buffer);  // no copy
    EXPECT_EQ(original.data, view.data);
    EXPECT_EQ("abc", Text(view));

    // The byte after "abc" is the 'd' of original, so a zero cannot be written there and the view
    // must move to a block of its own.
    ASSERT_TRUE(view.NullTerminate());
    EXPECT_NE(original.buffer, view.buffer);
    EXPECT_EQ("abc", Text(view));
    EXPECT_EQ(0, view.data[3]);
    EXPECT_EQ(0, view.data[4]);
    EXPECT_EQ("abcdef", Text(original));

    // Already terminated: nothing changes.
    TQString whole(original);
    ASSERT_TRUE(whole.NullTerminate());
    EXPECT_EQ(original.buffer, whole.buffer);

    // A view that would reach past its buffer's text is copied instead.
    TQString tail = original.Mid(4, 2);
    // The view starts at offset 4, so length 5 would reach offset 9 in a text of 6 bytes. Only the
    // first two bytes are checked afterwards, because the test makes no claim about the added
    // ones.
    ASSERT_TRUE(tail.SetLength(5, 0, true));
    EXPECT_NE(original.buffer, tail.buffer);
    EXPECT_EQ("ef", Text(tail).substr(0, 2));
    EXPECT_EQ(5, tail.length);

    // No buffer: an empty buffer with its zero bytes.
    TQString none;
    ASSERT_TRUE(none.NullTerminate());
    ASSERT_NE(nullptr, none.data);
    EXPECT_EQ(0, none.length);
    EXPECT_EQ(0, none.data[0]);
}

TEST(TQString, SetLengthOnUnsharedBufferWorksInPlace)
{
    TQString s("abcdef");
    // Kept to show that the later length changes reuse the same block.
    char* block = s.buffer->chars;
    ASSERT_TRUE(s.SetLength(10));
    EXPECT_EQ(block, s.data);  // 16 bytes still hold 10 + 2
    EXPECT_EQ("abcdef", Text(s).substr(0, 6));
    EXPECT_EQ(0, s.data[10]);
    ASSERT_TRUE(s.SetLength(2));
    EXPECT_EQ(block, s.data);  // a block never shrinks
    EXPECT_EQ(16, s.buffer->capacity);
    EXPECT_EQ(0, s.data[2]);

    // A view inside an unshared buffer moves to the block's start.
    TQString v("abcdef");
    // The temporary shares the buffer and drops its reference at the end of the statement. That
    // leaves v as the sole owner with data at offset 2, which is the state the next steps need.
    v.Assign(TQString(v), 2, 3);
    ASSERT_EQ(1, v.buffer->refs);
    ASSERT_TRUE(v.SetLength(4));
    EXPECT_EQ(v.buffer->chars, v.data);
    EXPECT_EQ("cde", Text(v).substr(0, 3));

    // Growth past the block keeps the bytes.
    TQString g("0123456789");
    ASSERT_TRUE(g.SetLength(100));
    // 100 + 2 bytes round up to 128.
    EXPECT_EQ(128, g.buffer->capacity);
    EXPECT_EQ("0123456789", Text(g).substr(0, 10));
    EXPECT_FALSE(g.SetLength(-1));
}

TEST(TQString, BorrowedMemoryIsNeverFreedAndCopiedOnWrite)
{
    // The array has no terminator and no spare byte. It is declared outside the inner block so
    // that it outlives the strings that borrow it and can be checked after they are gone.
    char borrowed[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    {
        TQString s(borrowed, 6, -1);
        EXPECT_EQ(borrowed, s.data);
        // A capacity of -1 marks the buffer as borrowed.
        EXPECT_EQ(-1, s.buffer->capacity);
        EXPECT_EQ(1, s.buffer->noTerminator);
        // A longer text does not fit the borrowed array, so the bytes move to an owned block; the
        // write to data[6] then lands there and not behind the array.
        ASSERT_TRUE(s.SetLength(7));
        EXPECT_NE(borrowed, s.data);
        s.data[6] = 'g';
        EXPECT_EQ("abcdefg", Text(s));

        TQString t(borrowed, 6, -1);
        ASSERT_TRUE(t.NullTerminate());  // no zero may be written behind borrowed bytes
        EXPECT_NE(borrowed, t.data);
        EXPECT_EQ(0, t.data[6]);

        TQString u(borrowed, 6, -1);
        ASSERT_TRUE(u.MakeUnique());
        EXPECT_NE(borrowed, u.data);
        EXPECT_EQ("abcdef", Text(u));
    }
    EXPECT_EQ(0, memcmp(borrowed, "abcdef", 6));  // still ours, unchanged (ASan checks no free)
}

// The test never deletes the attached arrays, since the strings take them over; deleting them here
// would free them twice.
TEST(TQString, AttachTakesOwnership)
{
    char* block = new char[8];
    memcpy(block, "abc", 3);
    TQString s;
    s.Attach(block, 3, 8);
    EXPECT_EQ(block, s.data);
    // 3 + 2 bytes fit in 8, so both zeros are written into the attached block itself.
    EXPECT_EQ(0, block[3]);
    EXPECT_EQ(0, block[4]);

    char* exact = new char[3];
    memcpy(exact, "xyz", 3);
    TQString t;
    t.Attach(exact, 3, 0);  // capacity = length: no room for the zeros
    EXPECT_EQ(3, t.buffer->capacity);
    EXPECT_EQ(1, t.buffer->noTerminator);
    ASSERT_TRUE(t.NullTerminate());
    EXPECT_EQ("xyz", Text(t));
    EXPECT_EQ(0, t.data[3]);

    TQString n("old");
    // Attaching null drops the old text and ignores the length and capacity passed with it.
    n.Attach(nullptr, 3, 3);
    EXPECT_EQ(nullptr, n.buffer);
}

TEST(TQString, MakeUnique)
{
    TQString a("abc");
    TQString b(a);
    ASSERT_TRUE(b.MakeUnique());
    EXPECT_NE(a.buffer, b.buffer);
    EXPECT_EQ("abc", Text(b));
    TQStringBuffer* own = b.buffer;
    // The buffer has a single owner now, so a second call must keep it and not copy again.
    ASSERT_TRUE(b.MakeUnique());
    EXPECT_EQ(own, b.buffer);

    // Without text, MakeUnique creates a buffer but leaves data null, whereas NullTerminate above
    // also supplies readable zero bytes.
    TQString none;
    ASSERT_TRUE(none.MakeUnique());
    EXPECT_NE(nullptr, none.buffer);
    EXPECT_EQ(nullptr, none.data);
}

TEST(TQString, IsCharAtWalksShiftJis)
{
    // 0x95 0x5C is one double-byte character; its second byte is '\'.
    const TQString s("a\x95\x5C\\");
    EXPECT_TRUE(s.IsCharAt(0, 'a'));
    // Byte 2 has the value of '\' but belongs to the pair that starts at byte 1. Only a walk from
    // the start of the text can tell it from the real backslash at byte 3.
    EXPECT_FALSE(s.IsCharAt(2, '\\'));
    EXPECT_TRUE(s.IsCharAt(3, '\\'));
    // Index 4 is the length: the terminator is not a character of the text, so even asking for 0
    // there answers false.
    EXPECT_FALSE(s.IsCharAt(4, 0));
    EXPECT_FALSE(s.IsCharAt(-1, 'a'));
    EXPECT_FALSE(TQString().IsCharAt(0, 0));
}

// The size includes the terminator, so 5 leaves room for four bytes. For "abc" followed by a pair,
// the fourth would be a lone lead byte, and the copy stops at "abc".
TEST(TQString, CopyToNeverCutsADoubleByteCharacter)
{
    const struct {
        const char* text;
        int32_t size;
        const char* expected;
    } cases[] = {
        {"abcdef", 5, "abcd"},
        {"abc\x82\xA0", 5, "abc"},        // bytes 3-4 form one character
        {"ab\x82\xA0z", 5, "ab\x82\xA0"},  // byte 3 is the second byte of 2-3
        {"abc", 5, "abc"},
        {"abcd", 5, "abcd"},
        {"abcde", 5, "abcd"},
        {"\x82\xA0", 2, ""},              // a lone lead byte would be left
        {"abc", 1, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        // The filler makes a missing terminator show up as extra Z characters in the comparison.
        memset(out, 'Z', sizeof(out));
        TQString(c.text).CopyTo(out, c.size);
        EXPECT_STREQ(c.expected, out) << c.text << " into " << c.size;
    }
    char untouched[2] = {'Z', 'Z'};
    // With size 0 there is no room even for a terminator, so nothing is written; with room, a
    // string without data still writes one.
    TQString("abc").CopyTo(untouched, 0);
    EXPECT_EQ('Z', untouched[0]);
    TQString().CopyTo(untouched, 2);
    EXPECT_EQ(0, untouched[0]);
}

TEST(TQString, FormatMatchesC99OnEveryBuild)
{
    EXPECT_EQ("-9223372036854775808", Text(FormatString("%lld", static_cast<long long>(INT64_MIN))));
    EXPECT_EQ("18446744073709551615", Text(FormatString("%llu", static_cast<unsigned long long>(UINT64_MAX))));
    EXPECT_EQ("42", Text(FormatString("%zu", static_cast<size_t>(42))));
    EXPECT_EQ("3.142", Text(FormatString("%.*f", 3, 3.14159)));
    // 0.25 is an exact tie and goes to the even digit, 0.2; 0.35 is stored slightly below its
    // decimal value and so gives 0.3.
    EXPECT_EQ("0.2 0.3 2.50", Text(FormatString("%.1f %.1f %.2f", 0.25, 0.35, 2.5)));
    // C99 asks for at least two exponent digits, where older Windows runtimes print three.
    EXPECT_EQ("1e+10", Text(FormatString("%g", 1e10)));
    EXPECT_EQ("C:\\dir\\0000002a.dat", Text(FormatString("%s\\%08x.dat", "C:\\dir", 42u)));

    TQString s = FormatString("%d", 12345);
    EXPECT_EQ(16, s.buffer->capacity);
    EXPECT_EQ(0, s.data[5]);
    EXPECT_EQ(0, s.data[6]);

    const std::string big(3000, 'q');
    TQString large = FormatString("<%s>", big.c_str());
    EXPECT_EQ(3002, large.length);
    EXPECT_EQ(TQStringBuffer::CapacityFor(3002), large.buffer->capacity);

    TQString target("old");
    // Format replaces the target's text and also returns it as a string that shares the same
    // buffer.
    TQString copy = target.Format("%d-%s", 7, "x");
    EXPECT_EQ("7-x", Text(target));
    EXPECT_EQ(target.buffer, copy.buffer);
}

// Turns ordinary arguments into the va_list that VFormat takes. The result is stored first because
// va_end must run before the function returns.
int CallVFormat(char* target, int32_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int r = VFormat(target, size, format, args);
    va_end(args);
    return r;
}

// The answer is the length of the whole result even when it is cut: ten characters into six bytes
// store "01234" and a zero but answer 10. A call with null and size 0 therefore only measures.
TEST(TQString, VFormatIsBoundedAndAnswersTheFullLength)
{
    char out[6];
    memset(out, 'Z', sizeof(out));
    EXPECT_EQ(10, CallVFormat(out, 6, "%s", "0123456789"));
    EXPECT_STREQ("01234", out);
    EXPECT_EQ(10, CallVFormat(nullptr, 0, "%s", "0123456789"));
    memset(out, 'Z', sizeof(out));
    EXPECT_EQ(3, CallVFormat(out, 0, "%s", "abc"));
    EXPECT_EQ('Z', out[0]);
}

// ---------------------------------------------------------------------------
// A string bound to a heap that refuses: every operation that needs a block
// fails and leaves the string as it was.
// ---------------------------------------------------------------------------

class TQStringRefusingHeap : public ::testing::Test {
protected:
    // Binds the string to the heap and gives it a 16-byte block holding "hello". Refusal is
    // switched on last, because SetLength still needs an allocation.
    void SetUp() override
    {
        bound = TQString(nullptr, &heap);
        ASSERT_NE(nullptr, bound.buffer);
        ASSERT_EQ(&heap, bound.buffer->heap);
        ASSERT_TRUE(bound.SetLength(5));
        memcpy(bound.data, "hello", 5);
        ASSERT_GT(heap.GetUsedBytes(), 0);
        heap.refuse = true;
    }
    // Checks the address as well as the text, so a failed operation that moved the string would be
    // noticed.
    void ExpectUnchanged(char* data)
    {
        EXPECT_EQ(data, bound.data);
        EXPECT_EQ("hello", Text(bound));
        EXPECT_EQ(0, bound.data[5]);
    }
    // Declared before bound, so it is destroyed after it and still exists when the string gives
    // its block back.
    RefusingHeap heap;
    TQString bound;
};

TEST_F(TQStringRefusingHeap, GrowingFailsAndKeepsTheText)
{
    char* data = bound.data;
    const int calls = heap.allocCalls;
    EXPECT_FALSE(bound.SetLength(100));
    // Shows that the request really reached this heap and was refused there.
    EXPECT_GT(heap.allocCalls, calls);
    ExpectUnchanged(data);

    bound.Append(TQString(std::string(50, 'x').c_str()));
    ExpectUnchanged(data);

    // Within the block no allocation is needed.
    EXPECT_TRUE(bound.SetLength(10));
    EXPECT_TRUE(bound.SetLength(5));
}

TEST_F(TQStringRefusingHeap, SharedCopiesCannotDetach)
{
    TQString copy(bound);
    char* data = bound.data;
    // Shortening a shared string without the view argument needs a separate block, so even a
    // smaller length fails here, and copy must stay attached to bound's buffer.
    EXPECT_FALSE(copy.SetLength(3));
    EXPECT_EQ(bound.buffer, copy.buffer);
    EXPECT_EQ("hello", Text(copy));
    EXPECT_FALSE(copy.MakeUnique());
    EXPECT_EQ(bound.buffer, copy.buffer);
    copy.Append(TQString("!"));
    EXPECT_EQ("hello", Text(copy));

    TQString view = bound.Mid(0, 3);
    // Ending the view with a zero would overwrite the second 'l' of "hello", so a copy is needed;
    // when it is refused, the view stays unterminated but intact.
    EXPECT_FALSE(view.NullTerminate());
    EXPECT_EQ("hel", Text(view));
    EXPECT_EQ(bound.buffer, view.buffer);
    ExpectUnchanged(data);
}

TEST_F(TQStringRefusingHeap, BlocksGoBackToTheHeap)
{
    heap.refuse = false;
    TQString copy(bound);
    ASSERT_TRUE(copy.SetLength(40));  // a second block from the heap
    EXPECT_EQ(&heap, copy.buffer->heap);
    // Both strings must let go before the used bytes can return to 0, as each holds its own block
    // by now.
    copy = TQString();
    bound = TQString();
    EXPECT_EQ(0, heap.GetUsedBytes());
}

} // namespace
