// String utilities: comparisons, search, text editing, tokenizer, parsers
// and their status codes, number formatting, CRC-32, dates and the
// Shift-JIS-aware path functions.
#include "core/text/TQStringUtil.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

// Checks the string helpers by calling them with fixed inputs and comparing against literal
// results, either one by one or in tables whose loop prints the input when a row fails. TQString
// results mostly pass through Text, which copies by stored length and turns null data into an
// empty string, so a null and an empty result look the same there. Where the stored length or
// inner zeros matter, a test reads the fields directly. Len supplies explicit byte counts, while a
// length or count of -1 makes a function run to the terminating zero. No state passes between
// tests.
std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

// Stops at the first zero byte, so it suits only inputs without inner zeros, and s must not be
// null because strlen reads through it.
int32_t Len(const char* s)
{
    return static_cast<int32_t>(strlen(s));
}

// "表" in Shift-JIS: its second byte is 0x5C, the backslash.
#define SJIS_5C "\x95\x5C"

// The result is the one-based position of the first difference, negative when the first text sorts
// lower. "abc" and "abd" differ at the third byte, giving -3; "ab" and "abc" are equal for two
// bytes, so the missing third counts as the difference and gives -3 too.
TEST(TQStringUtil, CompareChars)
{
    const struct {
        const char* a;
        const char* b;
        int32_t exact;
        // The position is found with A-Z folded, but the sign comes from the unfolded bytes. "ABC"
        // and "abd" first differ at position 3, where 'C' (0x43) is below 'd' (0x64), hence -3;
        // the exact comparison already stops at position 1.
        int32_t noCase;
        // The same order as noCase with the position dropped, so -3 becomes -1.
        int32_t sign;
    } cases[] = {
        {"abc", "abc", 0, 0, 0},     {"abc", "abd", -3, -3, -1}, {"ab", "abc", -3, -3, -1},
        {"abc", "ab", 3, 3, 1},      {"ABC", "abd", -1, -3, -1}, {"abc", "ABC", 1, 0, 0},
        {"a", "B", 1, 1, 1},         // raw sign: 'a' (0x61) > 'B' (0x42)
        {"\x81", "a", 1, 1, 1},      {"[", "{", -1, -1, -1},    // no folding outside A-Z
        {"", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.exact, CompareChars(c.a, Len(c.a), c.b, Len(c.b))) << c.a << " / " << c.b;
        EXPECT_EQ(c.noCase, CompareCharsNoCase(c.a, Len(c.a), c.b, Len(c.b))) << c.a << " / " << c.b;
        EXPECT_EQ(c.sign, CompareCharsNoCaseSign(c.a, Len(c.a), c.b, Len(c.b))) << c.a << " / " << c.b;
    }
    // Null with length 0 acts as empty text: equal to a zero-length text and lower than "a".
    EXPECT_EQ(0, CompareChars(nullptr, 0, nullptr, 0));
    EXPECT_EQ(0, CompareChars(nullptr, 0, "a", 0));
    EXPECT_EQ(-1, CompareChars(nullptr, 0, "a", 1));
    EXPECT_EQ(1, CompareChars("a", 1, nullptr, 0));
    EXPECT_EQ(0, CompareChars("a", 0, nullptr, 0));
    EXPECT_EQ(-1, CompareCharsNoCaseSign(nullptr, 0, "a", 1));

    EXPECT_TRUE(EqualsNoCase(TQString("Layer"), TQString("LAYER")));
    EXPECT_FALSE(EqualsNoCase(TQString("Layer"), TQString("Layers")));
    EXPECT_TRUE(EqualsNoCase(TQString(), TQString("")));
}

// '?' in the pattern matches one arbitrary byte. The last flag picks the pointer returned, either
// the start of the match or the byte just behind it. "a?c" covers offsets 2 to 4 of "xxabcxx", so
// false gives text + 2 and true gives text + 5.
TEST(TQStringUtil, FindPattern)
{
    const char* text = "xxabcxx";
    EXPECT_EQ(text + 2, FindPattern(text, 7, "a?c", 3, false));
    EXPECT_EQ(text + 5, FindPattern(text, 7, "a?c", 3, true));
    EXPECT_EQ(nullptr, FindPattern("abc", 3, "cd", 2, false));  // never past the end
    EXPECT_EQ(nullptr, FindPattern("abc", 3, "abcd", 4, false));
    // An empty pattern finds nothing rather than matching at offset 0.
    EXPECT_EQ(nullptr, FindPattern("abc", 3, "", 0, false));
    EXPECT_EQ(nullptr, FindPattern(nullptr, 3, "a", 1, false));
    EXPECT_EQ(text + 4, FindPattern(text, -1, "cx", 2, false));
    // "[Main]" and its line feed fill 7 bytes, so the second section starts at ini + 7.
    const char* ini = "[Main]\n[PlugIn]\n";
    EXPECT_EQ(ini + 7, FindPatternNoCase(ini, Len(ini), "[plugin]", 8));
    EXPECT_EQ(ini + 7, FindPatternNoCase(ini, Len(ini), "[PLUG?N]", 8));
    EXPECT_EQ(nullptr, FindPattern(ini, Len(ini), "[plugin]", 8, false));
}

// The third argument is a byte index into the text, but the result is the position of the matching
// character within the set: the backslash at index 4 gives 1 because it is the set's second entry.
// Half of a double-byte pair does not match, even when the set holds the same byte value.
TEST(TQStringUtil, FindCharInSet)
{
    // Byte layout: 'a' at 0, the comma at 1, the pair 0x95 0x5C at 2 and 3, a real backslash at 4.
    const char* text = "a," SJIS_5C "\\";
    EXPECT_EQ(-1, FindCharInSet(text, ",\\", 0));
    EXPECT_EQ(0, FindCharInSet(text, ",\\", 1));
    EXPECT_EQ(-1, FindCharInSet(text, ",\\\x95", 2));  // a lead byte
    EXPECT_EQ(-1, FindCharInSet(text, ",\\", 3));      // the second byte 0x5C
    EXPECT_EQ(1, FindCharInSet(text, ",\\", 4));
    EXPECT_EQ(-1, FindCharInSet(text, "", 1));
    EXPECT_EQ(-1, FindCharInSet(nullptr, ",", 0));
    EXPECT_EQ(-1, FindCharInSet(text, nullptr, 1));
}

// The text is edited in place and the new length returned, so the inputs are writable arrays, not
// string literals.
TEST(TQStringUtil, RemoveCommasKeepsDoubleBytePairs)
{
    char number[] = "1,234,567";
    EXPECT_EQ(7, RemoveCommas(number, -1));
    EXPECT_STREQ("1234567", number);
    char pair[] = "\x81,a,";  // 0x81 0x2C is kept as one pair
    EXPECT_EQ(3, RemoveCommas(pair, 4));
    EXPECT_STREQ("\x81,a", pair);
    EXPECT_EQ(0, RemoveCommas(nullptr, 3));
}

// The result is a byte count of at most 60, one less when a cut at 60 would split a double-byte
// pair. The pair and the letters after it are separate literals because a 'b' directly behind \xA0
// would be read as another hex digit.
TEST(TQStringUtil, ClampTextLength60)
{
    const std::string ascii(70, 'a');
    EXPECT_EQ(60, ClampTextLength60(ascii.c_str(), 70));
    EXPECT_EQ(42, ClampTextLength60(ascii.c_str(), 42));
    // 59 ASCII bytes, then a pair at 59-60: cut before it.
    const std::string cut = std::string(59, 'a') + "\x82\xA0" + "bb";
    EXPECT_EQ(59, ClampTextLength60(cut.c_str(), -1));
    // A pair at 58-59: byte 59 is a second byte, 60 keeps the pair.
    const std::string keep = std::string(58, 'a') + "\x82\xA0" + "bbb";
    EXPECT_EQ(60, ClampTextLength60(keep.c_str(), -1));
    EXPECT_EQ(0, ClampTextLength60(nullptr, 70));
}

// Each part is followed by its own zero, and one more zero closes the list: 6 + 1 for "Bitmap", 5
// + 1 for "*.bmp", 1 for the empty part and 1 to close make 15.
TEST(TQStringUtil, JoinAsMultiString)
{
    const TQString parts[] = {TQString("Bitmap"), TQString("*.bmp"), TQString()};
    TQString joined = JoinAsMultiString(parts, 3);
    ASSERT_EQ(15, joined.length);
    // memcmp is needed here, as a string comparison would stop at the first inner zero.
    EXPECT_EQ(0, memcmp(joined.data, "Bitmap\0*.bmp\0\0\0", 15));
    TQString none = JoinAsMultiString(nullptr, 0);
    // An empty list still holds the closing zero, so it has a length of 1 and not 0.
    ASSERT_EQ(1, none.length);
    EXPECT_EQ(0, none.data[0]);
}

// Each call skips leading delimiters, copies one token and returns where the next call must
// continue. Null means that no token was found, not that the last one was just read: the call that
// yields "c" still returns a pointer, and the one after it returns null and empties the output.
TEST(TQStringUtil, ReadTokenQuotesOnAndOff)
{
    const char* text = "  \"a b\" c";
    char out[32];

    const char* p = ReadToken(out, sizeof(out), text, nullptr, true, false);
    EXPECT_STREQ("a b", out);
    ASSERT_NE(nullptr, p);
    p = ReadToken(out, sizeof(out), p, nullptr, true, false);
    EXPECT_STREQ("c", out);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(nullptr, ReadToken(out, sizeof(out), p, nullptr, true, false));
    EXPECT_STREQ("", out);

    // With quotes off, the quote is an ordinary character, so the blank between a and b now splits
    // the text.
    p = ReadToken(out, sizeof(out), text, nullptr, false, false);
    EXPECT_STREQ("\"a", out);
    p = ReadToken(out, sizeof(out), p, nullptr, false, false);
    EXPECT_STREQ("b\"", out);
    EXPECT_EQ(text + 8, p);  // after the consumed blank
}

TEST(TQStringUtil, ReadTokenEscapesDelimitersAndLimits)
{
    char out[32];
    // Inside a quoted token: \" is a quote, \x keeps both bytes.
    ReadToken(out, sizeof(out), "\"say \\\"hi\\\" \\n\"", nullptr, true, false);
    // The backslash before n stays, so the two bytes do not turn into a line feed.
    EXPECT_STREQ("say \"hi\" \\n", out);
    // Text after the closing quote belongs to the same token.
    ReadToken(out, sizeof(out), "\"a b\"cd e", nullptr, true, false);
    EXPECT_STREQ("a bcd", out);
    // An unquoted token takes quotes and backslashes as they stand.
    ReadToken(out, sizeof(out), "C:\\dir\\\"x", nullptr, true, false);
    EXPECT_STREQ("C:\\dir\\\"x", out);
    ReadToken(out, sizeof(out), "\\\\server\\share rest", nullptr, true, false);
    EXPECT_STREQ("\\\\server\\share", out);

    // Own delimiters.
    const char* p = ReadToken(out, sizeof(out), ";;key=value;", ";=", false, false);
    // Both leading semicolons are skipped, and the '=' behind the token is consumed, so the next
    // call starts at "value".
    EXPECT_STREQ("key", out);
    ReadToken(out, sizeof(out), p, ";=", false, false);
    EXPECT_STREQ("value", out);

    // The output holds size - 1 bytes; the rest of the token stays.
    char small[4];
    // Three characters and the zero fill the 4 bytes. The returned pointer stands at 'd', so a
    // caller that goes on reading gets the remainder as if it were a token of its own.
    p = ReadToken(small, sizeof(small), "abcdef gh", nullptr, false, false);
    EXPECT_STREQ("abc", small);
    EXPECT_STREQ("def gh", p);

    // Shift-JIS: a second byte of 0x5C (or a delimiter value) is no separator.
    const char* sjis = SJIS_5C "\x81\x40" "x y";
    // The last flag turns on pair handling. The second bytes 0x5C and 0x40 equal the delimiters
    // '\' and '@', yet the token runs on to the real blank.
    p = ReadToken(out, sizeof(out), sjis, "\\@ ", false, true);
    EXPECT_STREQ(SJIS_5C "\x81\x40" "x", out);
    EXPECT_STREQ("y", p);
    // Without pair handling 0x5C is taken for the backslash delimiter, so the token ends after the
    // lone lead byte 0x95.
    ReadToken(out, sizeof(out), sjis, "\\@ ", false, false);
    EXPECT_STREQ("\x95", out);

    // With null delimiters, blanks, tabs and line ends separate tokens, so text made up of them
    // holds none.
    EXPECT_EQ(nullptr, ReadToken(out, sizeof(out), " \t\r\n", nullptr, true, false));
    EXPECT_EQ(nullptr, ReadToken(out, sizeof(out), nullptr, nullptr, true, false));
}

// The 32-bit parser accepts values up to the unsigned maximum and returns the same bits as signed:
// 4294967295 becomes -1 and 2147483648 becomes INT32_MIN. Digit count and value fail separately:
// 9999999999 has ten digits and is out of range, 12345678901 has eleven and is too long. Failures
// return 0, so it takes the status to tell them from a parsed zero, and a lone sign counts as a
// successful 0.
TEST(TQStringUtil, DecimalParsersAndStatusCodes)
{
    const struct {
        const char* text;
        int32_t value;
        int32_t status;
    } int32Cases[] = {
        {"-12", -12, kParseOk},
        {"+7", 7, kParseOk},
        {"4294967295", -1, kParseOk},
        {"2147483648", INT32_MIN, kParseOk},
        {"4294967296", 0, kParseOutOfRange},
        {"9999999999", 0, kParseOutOfRange},
        {"12345678901", 0, kParseTooManyDigits},
        {"1a", 0, kParseNotDigit},
        {" 1", 0, kParseNotDigit},
        {"+", 0, kParseOk},
        {"", 0, kParseNoText},
        {"0000000001", 1, kParseOk},
    };
    for (const auto& c : int32Cases) {
        // Set anew for each row, so a status left over from the previous row cannot pass as this
        // one's result.
        int32_t status = -1;
        EXPECT_EQ(c.value, ParseInt32(c.text, 0, -1, &status)) << c.text;
        EXPECT_EQ(c.status, status) << c.text;
    }
    int32_t status = -1;
    EXPECT_EQ(0, ParseInt32(nullptr, 0, 3, &status));
    EXPECT_EQ(kParseNoText, status);
    // Start 2 skips 'x' and '1', and count 2 takes '2' and '3'; the digits behind them are
    // ignored.
    EXPECT_EQ(23, ParseInt32("x12345", 2, 2, &status));  // start and count
    EXPECT_EQ(kParseOk, status);
    EXPECT_EQ(0, ParseInt32("123", 0, 0, &status));
    EXPECT_EQ(kParseNoText, status);
    EXPECT_EQ(5, ParseInt32("5", 0, -1));  // no status wanted

    // Unlike ParseInt32, the 64-bit parser keeps to the signed range: 9223372036854775808 fails on
    // its own and gives INT64_MIN with a minus sign. Nineteen digits are allowed, twenty are too
    // many.
    EXPECT_EQ(INT64_MAX, ParseInt64("9223372036854775807", 0, -1, &status));
    EXPECT_EQ(kParseOk, status);
    EXPECT_EQ(INT64_MIN, ParseInt64("-9223372036854775808", 0, -1, &status));
    EXPECT_EQ(kParseOk, status);
    EXPECT_EQ(0, ParseInt64("9223372036854775808", 0, -1, &status));
    EXPECT_EQ(kParseOutOfRange, status);
    EXPECT_EQ(0, ParseInt64("12345678901234567890", 0, -1, &status));
    EXPECT_EQ(kParseTooManyDigits, status);

    EXPECT_EQ(UINT64_MAX, ParseUInt64("18446744073709551615", 0, -1, &status));
    EXPECT_EQ(kParseOk, status);
    EXPECT_EQ(0u, ParseUInt64("18446744073709551616", 0, -1, &status));
    EXPECT_EQ(kParseOutOfRange, status);
    // A minus sign is accepted and the value wraps modulo 2^64, so -1 becomes the largest unsigned
    // number.
    EXPECT_EQ(UINT64_MAX, ParseUInt64("-1", 0, -1, &status));
    EXPECT_EQ(0u, ParseUInt64("123456789012345678901", 0, -1, &status));
    EXPECT_EQ(kParseTooManyDigits, status);
}

// Neither function reports a status: 0 stands for failure as well as for a real zero, and a caller
// cannot tell them apart. ParseHex takes up to eight digits and returns the 32 bits as signed,
// which makes FFFFFFFF -1; a ninth digit yields 0.
TEST(TQStringUtil, ParseHexAndNumberAfterPrefix)
{
    EXPECT_EQ(32767, ParseHex(TQString("7fFF")));
    EXPECT_EQ(-1, ParseHex(TQString("FFFFFFFF")));
    EXPECT_EQ(0, ParseHex(TQString("123456789")));
    EXPECT_EQ(0, ParseHex(TQString("12g")));
    EXPECT_EQ(0, ParseHex(TQString("")));

    const TQString prefix("Layer ");
    EXPECT_EQ(12, ParseNumberAfterPrefix(TQString("Layer 12"), prefix));
    EXPECT_EQ(-3, ParseNumberAfterPrefix(TQString("Layer -3"), prefix));
    EXPECT_EQ(INT32_MIN, ParseNumberAfterPrefix(TQString("Layer -2147483648"), prefix));
    // Stricter than ParseInt32, which turns the same digits into INT32_MIN: here a value above
    // INT32_MAX gives 0.
    EXPECT_EQ(0, ParseNumberAfterPrefix(TQString("Layer 2147483648"), prefix));
    EXPECT_EQ(0, ParseNumberAfterPrefix(TQString("Layer 12345678901"), prefix));
    EXPECT_EQ(0, ParseNumberAfterPrefix(TQString("Layer"), prefix));
    EXPECT_EQ(0, ParseNumberAfterPrefix(TQString("Layer "), prefix));
    EXPECT_EQ(0, ParseNumberAfterPrefix(TQString("Layer x"), prefix));
    EXPECT_EQ(0, ParseNumberAfterPrefix(TQString("Layer 1x"), prefix));
    EXPECT_EQ(0, ParseNumberAfterPrefix(TQString("Layer +"), prefix));
    EXPECT_EQ(0, ParseNumberAfterPrefix(TQString("Lay 12"), prefix));
}

// INT64_MIN is an edge case because its magnitude does not fit in int64_t, so it cannot be negated
// first and then printed. FormatDouble takes the number of decimals before the value and rounds to
// it, while FormatVector3 uses four decimals for its three values.
TEST(TQStringUtil, NumberFormatting)
{
    EXPECT_EQ("-9223372036854775808", Text(FormatInt64(INT64_MIN)));
    EXPECT_EQ("18446744073709551615", Text(FormatUInt64(UINT64_MAX)));
    EXPECT_EQ("3.14", Text(FormatDouble(2, 3.14159)));
    EXPECT_EQ("-0.5", Text(FormatDouble(1, -0.5)));
    EXPECT_EQ("2", Text(FormatDouble(0, 2.4)));
    EXPECT_EQ("(1.0000,2.5000,-3.0000)", Text(FormatVector3(1, 2.5, -3)));
}

// 0xCBF43926 is the well-known CRC-32 check value for the text "123456789". UpdateCrc32NoCase
// works on the raw running value, so a caller starts with ~0u and complements the result to get
// the same number as ComputeStringCrc32.
TEST(TQStringUtil, Crc32)
{
    EXPECT_EQ(0x352441C2u, ComputeStringCrc32(TQString("abc")));
    EXPECT_EQ(0u, ComputeStringCrc32(TQString()));
    EXPECT_EQ(0xCBF43926u, ComputeStringCrc32(TQString("123456789")));

    // Without the complements the caller adds; capitals fold, pairs do not.
    EXPECT_EQ(0x352441C2u, ~UpdateCrc32NoCase(~0u, "ABC", 0, -1));
    // Start 1 and count 3 select "aBc", which folds to "abc".
    EXPECT_EQ(0x352441C2u, ~UpdateCrc32NoCase(~0u, "xaBc", 1, 3));
    // The literal is split because \x82A would be read as a single hex escape.
    const char pair[] = "\x82" "A";  // 'A' is a second byte here: unchanged
    EXPECT_EQ(ComputeStringCrc32(TQString(pair)), ~UpdateCrc32NoCase(~0u, pair, 0, 2));
    const char lastLead[] = "A\x82";  // a lead byte at the end is fed alone
    EXPECT_EQ(ComputeStringCrc32(TQString("a\x82")), ~UpdateCrc32NoCase(~0u, lastLead, 0, 2));
    // With null text or a count of 0 the running value comes back unchanged.
    EXPECT_EQ(0x1234u, UpdateCrc32NoCase(0x1234u, nullptr, 0, 3));
    EXPECT_EQ(0x1234u, UpdateCrc32NoCase(0x1234u, "abc", 0, 0));
}

// Results count steps of 100 nanoseconds from 1601-01-01, the Windows FILETIME scale: a second is
// 10000000 steps and a day 864000000000.
TEST(TQStringUtil, DateToFileTime)
{
    EXPECT_EQ(125911584000000000ll, DateToFileTime(2000, 1, 1, 0, 0, 0));
    EXPECT_EQ(0ll, DateToFileTime(1601, 1, 1, 0, 0, 0));
    // 1970-01-01 is 11644473600 seconds after 1601-01-01.
    EXPECT_EQ(116444736000000000ll, DateToFileTime(1970, 1, 1, 0, 0, 0));
    // A leap day and the time fields.
    EXPECT_EQ(DateToFileTime(2024, 3, 1, 0, 0, 0) - 864000000000ll, DateToFileTime(2024, 2, 29, 0, 0, 0));
    // 01:02:03 is 3723 seconds, or 37230000000 steps after midnight. The ll suffix keeps the
    // product in 64 bits; it would overflow a 32-bit int.
    EXPECT_EQ(DateToFileTime(2000, 1, 1, 0, 0, 0) + ((1 * 60 + 2) * 60 + 3) * 10000000ll,
              DateToFileTime(2000, 1, 1, 1, 2, 3));
}

// A null format selects the default layout; a caller's format receives six integers, from year to
// second. The fields come back exactly as DateToFileTime took them, so no time zone shift happens
// between the two.
TEST(TQStringUtil, FormatDateTime)
{
    const int64_t t = DateToFileTime(2009, 12, 31, 23, 59, 58);
    EXPECT_EQ("2009/12/31 23:59:58", Text(FormatDateTime(nullptr, t)));
    EXPECT_EQ("2009-12-31_235958", Text(FormatDateTime("%04d-%02d-%02d_%02d%02d%02d", t)));
    // The text for a time of -1 is not fixed, so just the layout is checked: 10 characters of
    // date, a blank and 8 of time make 19.
    TQString now = FormatDateTime(nullptr, -1);
    ASSERT_EQ(19, now.length);
    EXPECT_EQ('/', now.data[4]);
    EXPECT_EQ(':', now.data[13]);
}

// Title and extension cut at different dots of the file name: the title ends at the first, the
// extension starts after the last. "a.tar.gz" has the title "a" and the extension "gz", so joining
// the two does not restore the name. Dots in directory names do not count, as "dir.x\file" shows.
TEST(TQStringUtil, PathParts)
{
    const struct {
        const char* path;
        const char* fileName;
        const char* title;
        const char* extension;
        // Cuts at the last dot, except that a leading dot is not removed: ".hidden" stays whole
        // although its extension is "hidden" and its title is empty.
        const char* withoutExtension;
        // The directory keeps its closing backslash and the parent drops it. A drive colon stays
        // in both, so "C:abc" gives "C:" twice, while its file name is still the whole text.
        const char* directory;
        const char* parent;
    } cases[] = {
        {"C:\\dir\\file.txt", "file.txt", "file", "txt", "C:\\dir\\file", "C:\\dir\\", "C:\\dir"},
        {"C:\\a.b\\c.d.e", "c.d.e", "c", "e", "C:\\a.b\\c.d", "C:\\a.b\\", "C:\\a.b"},
        {"dir.x\\file", "file", "file", "", "dir.x\\file", "dir.x\\", "dir.x"},
        {"file.", "file.", "file", "", "file", "", ""},
        {"a.tar.gz", "a.tar.gz", "a", "gz", "a.tar", "", ""},
        {".hidden", ".hidden", "", "hidden", ".hidden", "", ""},
        {"C:\\", "", "", "", "C:\\", "C:\\", "C:"},
        {"C:abc", "C:abc", "C:abc", "", "C:abc", "C:", "C:"},
        {"dir\\", "", "", "", "dir\\", "dir\\", "dir"},
        {"", "", "", "", "", "", ""},
        // A last character whose second byte is 0x5C: never a separator.
        {"C:\\dir\\" SJIS_5C, SJIS_5C, SJIS_5C, "", "C:\\dir\\" SJIS_5C, "C:\\dir\\", "C:\\dir"},
        {"C:\\d\\a." SJIS_5C, "a." SJIS_5C, "a", SJIS_5C, "C:\\d\\a", "C:\\d\\", "C:\\d"},
        {SJIS_5C ".txt", SJIS_5C ".txt", SJIS_5C, "txt", SJIS_5C, "", ""},
        {"C:\\" SJIS_5C "\\x", "x", "x", "", "C:\\" SJIS_5C "\\x", "C:\\" SJIS_5C "\\", "C:\\" SJIS_5C},
    };
    for (const auto& c : cases) {
        const TQString path(c.path);
        EXPECT_EQ(c.fileName, Text(GetPathFileName(path))) << c.path;
        EXPECT_EQ(c.title, Text(GetPathTitle(path))) << c.path;
        EXPECT_EQ(c.extension, Text(GetPathExtension(path))) << c.path;
        EXPECT_EQ(c.withoutExtension, Text(RemovePathExtension(path))) << c.path;
        EXPECT_EQ(c.directory, Text(GetPathDirectory(path))) << c.path;
        EXPECT_EQ(c.parent, Text(GetParentPath(path))) << c.path;
    }
    EXPECT_EQ("", Text(GetPathFileName(TQString())));
    EXPECT_EQ("", Text(GetParentPath(TQString())));
}

// The flag decides whether '/' separates too. With it off, the web address holds no separator, so
// the directory ends at the colon and is "http:".
TEST(TQStringUtil, PathDirectoryWithSlashAndCharArrays)
{
    EXPECT_EQ("http://host/a/", Text(GetPathDirectory(TQString("http://host/a/b.html"), true)));
    EXPECT_EQ("http:", Text(GetPathDirectory(TQString("http://host/a/b.html"), false)));
    EXPECT_EQ("a\\", Text(GetPathDirectory(TQString("a\\b/c"), false)));
    EXPECT_EQ("a\\b/", Text(GetPathDirectory(TQString("a\\b/c"), true)));

    char buffer[32];
    // The fill leaves no zero in the buffer, so the string check below passes only if the function
    // writes the terminator itself.
    memset(buffer, 'Z', sizeof(buffer));
    CopyPathDirectory(buffer, "C:\\dir\\" SJIS_5C);
    EXPECT_STREQ("C:\\dir\\", buffer);
    char inPlace[] = "C:\\dir\\file.txt";
    // A null target makes the function cut the path in its own memory, so the path must be a
    // writable array.
    CopyPathDirectory(nullptr, inPlace);
    EXPECT_STREQ("C:\\dir\\", inPlace);
    char drive[] = "D:name";
    CopyPathDirectory(nullptr, drive);
    EXPECT_STREQ("D:", drive);
    char bare[] = "name";
    CopyPathDirectory(nullptr, bare);
    // With neither a separator nor a colon there is no directory, and the in-place call empties
    // the name.
    EXPECT_STREQ("", bare);
}

} // namespace
