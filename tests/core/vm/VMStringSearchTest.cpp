// VMString searches and comparisons over Shift-JIS text: character and
// wildcard searches, positional comparisons, prefixes and suffixes, byte
// roles and path parts.
#include "core/vm/VMString.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/vm/VMStringTestSupport.h"

using namespace vmtest;

namespace {

// 表 is 0x95 0x5C: its second byte is the backslash.
const std::string kHyo = "\x95\x5C";

TEST(VMStringSearch, CharacterSearchStepsOverDoubleByteCharacters)
{
    // a 表 \ b
    StringRef s(MakeBytes("a" + kHyo + "\\b"));
    // Offsets here are bytes: a is 0, 表 covers 1 and 2, the backslash is 3 and b is 4, so the
    // length is 5.
    EXPECT_EQ(3, s->FindChar('\\', 0));  // not the second byte at 2
    EXPECT_EQ(3, s->FindChar('\\', 1));
    EXPECT_EQ(-1, s->FindChar('\\', 4));
    // A start that is negative or equal to the length finds nothing; it is not moved to the
    // nearest valid position.
    EXPECT_EQ(-1, s->FindChar('a', -1));
    EXPECT_EQ(-1, s->FindChar('a', 5));
    EXPECT_EQ(3, s->FindAnyOf("x\\", 0));
    EXPECT_EQ(-1, s->FindAnyOf("", 0));
    EXPECT_EQ(-1, s->FindAnyOf(nullptr, 0));

    // An upTo of -1 searches back from the end of the text.
    EXPECT_EQ(3, s->FindLastChar('\\', -1));
    // upTo at the second byte of 表: that byte is no backslash.
    EXPECT_EQ(-1, s->FindLastChar('\\', 2));
    // The backslash at 3 lies before this limit, yet the answer is -1: an upTo equal to the length
    // is refused, not clamped.
    EXPECT_EQ(-1, s->FindLastChar('\\', 5));
    EXPECT_EQ(4, s->FindLastAnyOf("ab", -1));
    // The limit 3 leaves out the b at 4, so the search goes back to the a at 0.
    EXPECT_EQ(0, s->FindLastAnyOf("ab", 3));

    EXPECT_EQ(1, s->FindCharNot('a', 0));  // a double-byte character is "not a"
    EXPECT_EQ(4, s->FindNotAnyOf("\\", 3));
    EXPECT_EQ(-1, s->FindNotAnyOf("\\b", 3));

    StringRef null;
    EXPECT_EQ(-1, null->FindChar('a', 0));
    EXPECT_EQ(-1, null->FindLastChar('a', -1));
}

TEST(VMStringSearch, PositionalComparison)
{
    // A nonzero result is the one-based byte position of the first difference, negative when the
    // string sorts first. "abc" and "abd" differ at index 2, which gives -3, and "ab" against
    // "abc" gives -3 too because the shorter side ends there. A null text compares like an empty
    // one.
    const struct {
        const char* a;
        const char* b;
        int32_t result;
        int32_t noCase;
    } cases[] = {
        {"abc", "abd", -3, -3},
        {"ab", "abc", -3, -3},
        {"abc", "ab", 3, 3},
        {"abc", "abc", 0, 0},
        {"ABC", "abc", -1, 0},
        {"b", "A", 1, 1},  // unequal bytes keep the raw order
        {"", "a", -1, -1},
        {"a", nullptr, 1, 1},
        {"", nullptr, 0, 0},
        {"\x95\x5C", "\x95\x5D", -2, -2},
    };
    for (const auto& c : cases) {
        StringRef s(MakeString(c.a));
        EXPECT_EQ(c.result, s->CompareText(c.b)) << c.a << " / " << (c.b ? c.b : "(null)");
        EXPECT_EQ(c.noCase, s->CompareTextNoCase(c.b)) << c.a;
        // The Order forms keep only the sign of the position, so -3 becomes -1.
        const int32_t order = c.noCase < 0 ? -1 : (c.noCase > 0 ? 1 : 0);
        EXPECT_EQ(order, s->OrderTextNoCase(c.b)) << c.a;
        if (c.b) {
            StringRef other(MakeString(c.b));
            EXPECT_EQ(c.result, s->CompareString(other.get()));
            EXPECT_EQ(c.noCase, s->CompareStringNoCase(other.get()));
            EXPECT_EQ(order, s->OrderStringNoCase(other.get()));
        }
    }
    StringRef null;
    EXPECT_EQ(0, null->CompareText(""));
    EXPECT_EQ(-1, null->CompareText("x"));
    StringRef abc(MakeString("abc"));
    EXPECT_EQ(1, abc->CompareString(nullptr));
    // The arguments after the bytes are a length and an offset: 3 bytes from offset 1 of "xabcx"
    // are "abc".
    EXPECT_EQ(0, abc->CompareBytes("xabcx", 3, 1));
}

TEST(VMStringSearch, CompareN)
{
    StringRef s(MakeString("Layer12"));
    EXPECT_EQ(0, s->CompareTextN("Layer", 5, 0));
    EXPECT_EQ(0, s->CompareTextN("yer", 3, 2));
    EXPECT_EQ(0, s->CompareTextN("12", 5, 5));  // both sides end inside count
    // The string ends after "12" and the text goes on with '3'. The position counts from the
    // compared start, not from the start of the string, hence -3 and not -8.
    EXPECT_EQ(-3, s->CompareTextN("123", 5, 5));
    // A start outside the string, including one equal to its length 7, answers -1, the same value
    // as a smaller first byte.
    EXPECT_EQ(-1, s->CompareTextN("L", 1, -1));
    EXPECT_EQ(-1, s->CompareTextN("L", 1, 7));
    EXPECT_NE(0, s->CompareTextN("layer", 5, 0));
    EXPECT_EQ(0, s->CompareTextNNoCase("layer", 5, 0));
    StringRef prefix(MakeString("LAY"));
    EXPECT_EQ(0, s->CompareStringNNoCase(prefix.get(), 3, 0));
    EXPECT_NE(0, s->CompareStringN(prefix.get(), 3, 0));
}

TEST(VMStringSearch, PrefixesAndSuffixes)
{
    StringRef s(MakeString("Image.PNG"));
    EXPECT_TRUE(s->StartsWithText("Ima"));
    EXPECT_TRUE(s->StartsWithText(""));
    EXPECT_FALSE(s->StartsWithText(nullptr));
    EXPECT_FALSE(s->StartsWithText("image"));
    EXPECT_TRUE(s->StartsWithTextNoCase("image"));
    EXPECT_FALSE(s->StartsWithText("Image.PNG!"));
    EXPECT_TRUE(s->EndsWithText(".PNG"));
    EXPECT_FALSE(s->EndsWithText(".png"));
    EXPECT_TRUE(s->EndsWithTextNoCase(".png"));
    EXPECT_TRUE(s->EndsWithBytes("xPNGx", 3, 1));
    StringRef null;
    // A null string has no prefix or suffix at all, while a string with text accepts the empty
    // prefix.
    EXPECT_FALSE(null->StartsWithText(""));
    EXPECT_FALSE(null->EndsWithText(""));
}

TEST(VMStringSearch, ViewsOfAReleasedSourceCountFromTheirOwnStart)
{
    // Held as a plain pointer so that it can be released while the view still uses the buffer.
    VMString* source = MakeString("xxab?cdabcyy");
    StringRef view(source->Mid(2, 8));  // "ab?cdabc"
    source->Release();
    // The view is now the sole holder but still begins at offset 2, so the results below hold only
    // if each search adds that offset and answers relative to the view.
    ASSERT_TRUE(view->IsUnique());
    ASSERT_EQ(2, view->offset);
    StringRef abc(MakeString("abc"));
    EXPECT_TRUE(view->EndsWithString(abc.get()));
    // "cyy" does occur in the buffer, but its last two bytes lie behind the end of the view.
    EXPECT_FALSE(view->EndsWithText("cyy"));
    EXPECT_EQ(5, view->FindPatternText("a?c", false, 0));
    // With true the answer is the index after the match: 5 + 3 = 8.
    EXPECT_EQ(8, view->FindPatternText("a?c", true, 0));
    EXPECT_EQ(1, view->FindPatternTextNoCase("B??D", false, 0));
    EXPECT_EQ(2, view->FindChar('?', 0));
}

TEST(VMStringSearch, WildcardsMatchWholeCharacters)
{
    StringRef plain(MakeString("xabc"));
    EXPECT_EQ(1, plain->FindPatternText("a?c", false, 0));
    EXPECT_EQ(4, plain->FindPatternText("a?c", true, 0));
    StringRef wide(MakeBytes("xa" + kHyo + "c"));
    // The ? takes both bytes of 表, so a three-byte pattern matches the four bytes 1 to 4.
    EXPECT_EQ(1, wide->FindPatternText("a?c", false, 0));
    // This gives 1 + 3 = 4, which is the index of the c and not the end of the match at 5.
    EXPECT_EQ(4, wide->FindPatternText("a?c", true, 0));  // index + pattern bytes
    EXPECT_EQ(1, wide->FindPatternText(("a" + kHyo).c_str(), false, 0));
    // The second byte of 表 is never a match of its own.
    EXPECT_EQ(-1, wide->FindPatternText("\\c", false, 0));
    EXPECT_EQ(-1, wide->FindPatternText("a?c", false, 2));
    EXPECT_EQ(-1, wide->FindPatternText("", false, 0));
    EXPECT_EQ(-1, wide->FindPatternText("xa??c", false, 0));  // longer than the rest
    EXPECT_EQ(-1, wide->FindPatternString(nullptr, false, 0));
    StringRef pattern(MakeString("?c"));
    EXPECT_EQ(2, wide->FindPatternString(pattern.get(), false, 0));
    // The case-blind form works byte by byte.
    EXPECT_EQ(3, wide->FindPatternTextNoCase("\\C", false, 0));
}

TEST(VMStringSearch, ByteKinds)
{
    StringRef s(MakeBytes("a" + kHyo + "\\"));
    // The kinds are 0 for a single byte, 1 for a lead byte and -1 for a second byte. Index 4 below
    // equals the length and also answers 0.
    EXPECT_EQ(0, s->GetByteKind(0));
    EXPECT_EQ(1, s->GetByteKind(1));
    EXPECT_EQ(-1, s->GetByteKind(2));
    EXPECT_EQ(0, s->GetByteKind(3));
    EXPECT_EQ(0, s->GetByteKind(4));
    EXPECT_FALSE(s->IsCharAt(2, '\\'));
    EXPECT_TRUE(s->IsCharAt(3, '\\'));
    EXPECT_FALSE(s->IsCharAt(9, '\\'));
    // A lead byte at the end of the text is a character of its own.
    StringRef lone(MakeBytes("a\x95"));
    EXPECT_EQ(0, lone->GetByteKind(1));
}

TEST(VMStringSearch, PathParts)
{
    // The flag selects '/' as the separator; without it "a/b.c" has no directory and its title is
    // "a/b". A path with neither separator nor dot, such as "name", gives four empty parts.
    const struct {
        std::string path;
        bool slash;
        std::string title, extension, directory, withSeparator;
    } cases[] = {
        {"C:\\a\\b.txt", false, "b", "txt", "C:\\a", "C:\\a\\"},
        {"C:\\a\\b", false, "b", "", "C:\\a", "C:\\a\\"},
        {"b.tar.gz", false, "b.tar", "gz", "", ""},
        // An extension never holds a separator.
        {"dir.x\\file", false, "file", "", "dir.x", "dir.x\\"},
        {"dir.x/file", true, "file", "", "dir.x", "dir.x/"},
        {"a/b.c", true, "b", "c", "a", "a/"},
        {"a/b.c", false, "a/b", "c", "", ""},
        // 表 ends in 0x5C: no separator inside it.
        {kHyo + ".txt", false, kHyo, "txt", "", ""},
        {"C:\\" + kHyo + "\\x.bmp", false, "x", "bmp", "C:\\" + kHyo, "C:\\" + kHyo + "\\"},
        {"name", false, "", "", "", ""},
        {"", false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        StringRef s(MakeBytes(c.path));
        EXPECT_EQ(c.title, TakeText(s->GetFileTitle(c.slash))) << c.path;
        // GetExtension takes no flag: a dot followed later by either kind of separator gives no
        // extension, as both "dir.x" rows show.
        EXPECT_EQ(c.extension, TakeText(s->GetExtension())) << c.path;
        EXPECT_EQ(c.directory, TakeText(s->GetDirectory(c.slash))) << c.path;
        EXPECT_EQ(c.withSeparator, TakeText(s->GetDirectoryWithSeparator(c.slash))) << c.path;
    }
    // The parts share the path's buffer.
    StringRef path(MakeString("C:\\a\\b.txt"));
    StringRef title(path->GetFileTitle(false));
    EXPECT_EQ(path->buffer, title->buffer);
}

} // namespace
