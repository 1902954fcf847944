// VMString formatting and parsing: the formatter's conversions, argument
// widths and failures, unescaping, the number conversions with their
// status codes, the hash, the short key, numbered names and the cipher
// pair.
#include "core/vm/VMString.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "core/io/TQCipher.h"
#include "core/vm/VMString_p.h"
#include "tests/core/vm/VMStringTestSupport.h"

using namespace vmtest;

namespace {

std::string Formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    StringRef s;
    s->FormatV(format, args);
    va_end(args);
    return s->IsNull() ? std::string("(null)") : Text(s.get());
}

int32_t ToBuffer(char* buffer, int32_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t r = FormatToBuffer(buffer, size, format, args);
    va_end(args);
    return r;
}

// ---------------------------------------------------------------------------
// Formatter

TEST(VMStringFormat, IntegerConversions)
{
    EXPECT_EQ("   -42", Formatted("%5d", -42));  // the width does not count the sign
    EXPECT_EQ("42   |", Formatted("%-5d|", 42));
    EXPECT_EQ("-00042", Formatted("%05d", -42));
    EXPECT_EQ("0", Formatted("%+d", 0));
    EXPECT_EQ("+7", Formatted("%+d", 7));
    EXPECT_EQ("-2147483648", Formatted("%d", INT32_MIN));
    EXPECT_EQ("0042", Formatted("%.4d", 42));
    EXPECT_EQ("  0042", Formatted("%6.4d", 42));
    EXPECT_EQ("42    ", Formatted("%-06d", 42));  // '-' clears '0'
    EXPECT_EQ("ff FF 17 4294967295", Formatted("%x %X %o %u", 255, 255, 15, 0xFFFFFFFFu));
    EXPECT_EQ("ff", Formatted("%#x", 255));  // no alternate prefix
    EXPECT_EQ("0x000000ff", Formatted("0x%08x", 255u));  // unnamed objects' names
    EXPECT_EQ("Layer8", Formatted("%s%d", "Layer", 8));
    EXPECT_EQ("   12", Formatted("%*d", 5, 12));
    EXPECT_EQ("12", Formatted("%*d", -5, 12));  // a negative width has no effect
    EXPECT_EQ("00012", Formatted("%.*d", 5, 12));
    EXPECT_EQ("12", Formatted("%.*d", -1, 12));
    EXPECT_EQ("12", Formatted("%99999999999d", 12));  // more than 10 digits: 0
}

TEST(VMStringFormat, ArgumentWidthsFollowTheLengthTable)
{
    const int64_t big = (int64_t(1) << 40) + 5;
    // Each is followed by a 32-bit argument that must come out whole.
    EXPECT_EQ("1099511627781|7", Formatted("%lld|%d", big, 7));
    EXPECT_EQ("1099511627781|7", Formatted("%I64d|%d", big, 7));
    EXPECT_EQ("-1099511627781|7", Formatted("%I64d|%d", -big, 7));
    EXPECT_EQ("10000000005|7", Formatted("%llx|%d", big, 7));
    EXPECT_EQ("18446744073709551615|7", Formatted("%llu|%d", UINT64_MAX, 7));
    // l, h and I32 are 32 bits.
    EXPECT_EQ("-5|6", Formatted("%ld|%d", int32_t(-5), 6));
    EXPECT_EQ("70000|6", Formatted("%hd|%d", 70000, 6));
    EXPECT_EQ("5|6", Formatted("%I32d|%d", int32_t(5), 6));
    EXPECT_EQ("5|6", Formatted("%I6d|%d", int32_t(5), 6));
    // I is pointer-sized.
    EXPECT_EQ("-3|6", Formatted("%Id|%d", intptr_t(-3), 6));
    EXPECT_EQ("ffffffff|6", Formatted("%Ix|%d", uintptr_t(0xFFFFFFFFu), 6));
    // A double takes its whole argument too.
    EXPECT_EQ("2.50|9", Formatted("%.2f|%d", 2.5, 9));
    // n and p print nothing but take their pointer.
    int dummy = 0;
    EXPECT_EQ("|7", Formatted("%p|%d", static_cast<void*>(&dummy), 7));
}

TEST(VMStringFormat, TextAndCharacterConversions)
{
    EXPECT_EQ("abc", Formatted("%.3s", "abcdef"));
    EXPECT_EQ("[  abc]", Formatted("[%5.3s]", "abcdef"));
    EXPECT_EQ("[ab   ]", Formatted("[%-5s]", "ab"));
    EXPECT_EQ("[]", Formatted("[%s]", static_cast<const char*>(nullptr)));
    EXPECT_EQ("[]", Formatted("[%c]", 0));
    EXPECT_EQ("[A]", Formatted("[%c]", 0x141));  // the low byte
    // The precision cut reads no byte past it (the text has no zero).
    const char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ("xy", Formatted("%.2s", unterminated));
}

TEST(VMStringFormat, FloatingPointConversions)
{
    EXPECT_EQ("100.0", Formatted("%#g", 100.0));
    EXPECT_EQ("1.5", Formatted("%#g", 1.5));
    EXPECT_EQ("1.500000", Formatted("%a", 1.5));
    EXPECT_EQ("1.50", Formatted("%.2A", 1.5));
    EXPECT_EQ("-1.250000e+00", Formatted("%e", -1.25));
    EXPECT_EQ("   -3.5", Formatted("%6.1f", -3.5));
    EXPECT_EQ("+3.5", Formatted("%+.1f", 3.5));
    EXPECT_EQ("2.", Formatted("%#.0f", 2.0));
    EXPECT_EQ("1E+10", Formatted("%G", 1e10));
}

TEST(VMStringFormat, EscapesAndFailures)
{
    EXPECT_EQ("100%", Formatted("100%%"));
    EXPECT_EQ("\\%d", Formatted("\\%d", 5));  // the backslash keeps '%' literal
    EXPECT_EQ("ab", Formatted("ab%"));         // a lone '%' at the end is dropped
    EXPECT_EQ("ab", Formatted("ab\\"));
    EXPECT_EQ("\x95\x5C" "5", Formatted("\x95\x5C%d", 5));  // 表 copied whole
    // An unknown letter runs on to the next conversion letter.
    EXPECT_EQ("x7", Formatted("x%yd", 7));
    EXPECT_EQ("(null)", Formatted("%y"));
    EXPECT_EQ("(null)", Formatted("%\x95\x5C"));  // a double-byte character after '%'
    EXPECT_EQ("(null)", Formatted("\\\x95\x5C"));
    StringRef s(MakeString("old"));
    s->Format("%y");
    EXPECT_TRUE(s->IsNull());
}

TEST(VMStringFormat, FormatToBufferRoom)
{
    char buffer[8];
    EXPECT_EQ(7, ToBuffer(buffer, 8, "%s", "1234567"));
    EXPECT_STREQ("1234567", buffer);
    EXPECT_EQ(-1, ToBuffer(buffer, 7, "%s", "1234567"));  // no room for the zero
    EXPECT_EQ(-1, ToBuffer(buffer, 8, "%10d", 1));
    EXPECT_EQ(-2, ToBuffer(buffer, 8, "%"  "y"));
    EXPECT_EQ(0, ToBuffer(buffer, 1, ""));
}

TEST(VMStringFormat, BlockSizesFollowTheRuleAndDoubleOnRetry)
{
    // extra = 8 + 8 per '%'; (extra + length + 17) rounded down to 16, then
    // a power of two below 1024.
    EXPECT_EQ(64, vmstring::FormatFirstBlockSize(20, 2));   // 61 -> 48 -> 64
    EXPECT_EQ(16, vmstring::FormatFirstBlockSize(0, 0));    // 25 -> 16
    EXPECT_EQ(1248, vmstring::FormatFirstBlockSize(1230, 1));  // 1263 -> 1248
    EXPECT_EQ(128, vmstring::FormatNextBlockSize(64, 2));
    EXPECT_EQ(1024, vmstring::FormatNextBlockSize(512, 0));
    // Beyond 1024 bytes each retry at least doubles.
    EXPECT_EQ(2560, vmstring::FormatNextBlockSize(1280, 1));
    int64_t size = vmstring::FormatFirstBlockSize(4, 1);
    int tries = 0;
    while (size < 300000) {
        size = vmstring::FormatNextBlockSize(size, 1);
        ++tries;
    }
    EXPECT_LE(tries, 15);
}

TEST(VMStringFormat, LongArgumentsGrowTheBlock)
{
    const std::string longText(300000, 'q');
    StringRef s;
    s->Format("<%s>", longText.c_str());
    EXPECT_EQ(300002, s->length);
    EXPECT_EQ('<', s->data[0]);
    EXPECT_EQ('>', s->data[300001]);
    // The formatted text may be the string's own.
    StringRef self(MakeString("abc"));
    self->Format("%s%s", self->GetCString(), self->GetCString());
    EXPECT_EQ("abcabc", Text(self.get()));
}

// ---------------------------------------------------------------------------
// Unescaping

TEST(VMStringFormat, Unescape)
{
    const struct {
        std::string in, out, quotesOut;
    } cases[] = {
        {"a\\nb", "a\nb", "a\\nb"},
        {"\\x", "\\x", "\\x"},
        {"\\\"q\\'", "\"q'", "\"q'"},
        {"\\\\n", "\\n", "\\\\n"},
        {"t\\t\\0", std::string("t\t\0", 3), "t\\t\\0"},
        {"end\\", "end\\", "end\\"},
        {"\\b\\f\\r\\v", "\x08\x0C\x0D\x0B", "\\b\\f\\r\\v"},
        // The second byte of 表 (0x5C) is no escape.
        {"\x95\x5Cn", "\x95\x5Cn", "\x95\x5Cn"},
    };
    for (const auto& c : cases) {
        StringRef s(MakeBytes(c.in));
        s->Unescape();
        EXPECT_EQ(c.out, Text(s.get())) << c.in;
        StringRef q(MakeBytes(c.in));
        q->UnescapeQuotes();
        EXPECT_EQ(c.quotesOut, Text(q.get())) << c.in;
    }
    // In place only at the first change: a shared text without escapes
    // stays shared; with one, the other holder keeps its text.
    StringRef a(MakeString("plain"));
    StringRef b(a->Duplicate());
    b->Unescape();
    EXPECT_EQ(a->buffer, b->buffer);
    StringRef c(MakeString("x\\ty"));
    StringRef d(c->Mid(1, 3));
    d->Unescape();
    EXPECT_EQ("\ty", Text(d.get()));
    EXPECT_EQ("x\\ty", Text(c.get()));
}

// ---------------------------------------------------------------------------
// Number conversions

TEST(VMStringFormat, SmallIntegerConversions)
{
    const struct {
        const char* text;
        bool viaFloat;
        int32_t status;
        int32_t value;  // when status is 0
    } int32Cases[] = {
        {"123", false, 0, 123},
        {"-2147483648", false, 0, INT32_MIN},
        {"+", false, 0, 0},
        {"", false, 1, 0},
        {"12345678901", false, 2, 0},
        {"12a", false, 3, 0},
        {"2147483648", false, 4, 0},
        {"12.7", false, 3, 0},
        {"12.7", true, 0, 12},
        {"-12.7", true, 0, -12},
        {"1e3", true, 0, 1000},
        {"99999999999", true, 4, 0},
        {"12x", true, 2, 0},
        // Ten digits above 2^32: the digit reading must not wrap round.
        {"9999999999", false, 4, 0},
        {"9999999999", true, 4, 0},
        {"4294967296", false, 4, 0},
        // The floating reading at the ends of the range.
        {"2147483647.9", true, 0, INT32_MAX},
        {"2147483648.0", true, 4, 0},
        {"-2147483648.9", true, 0, INT32_MIN},
        {"-2147483649.0", true, 4, 0},
    };
    for (const auto& c : int32Cases) {
        StringRef s(MakeString(c.text));
        int32_t status = -1;
        const int32_t v = s->AsInt32(-99, &status, c.viaFloat);
        EXPECT_EQ(c.status, status) << c.text;
        EXPECT_EQ(c.status == 0 ? c.value : -99, v) << c.text;
    }
    int32_t status = -1;
    StringRef null;
    EXPECT_EQ(5, null->AsInt32(5, &status, true));
    EXPECT_EQ(1, status);

    // A value outside int8 is refused without the floating-point reading.
    StringRef s200(MakeString("200"));
    EXPECT_EQ(-1, s200->AsInt8(-1, &status, true));
    EXPECT_EQ(4, status);
    EXPECT_EQ(200, s200->AsUInt8(0, &status, false));
    EXPECT_EQ(0, status);
    StringRef s40000(MakeString("40000"));
    EXPECT_EQ(7, s40000->AsInt16(7, &status, false));
    EXPECT_EQ(4, status);
    EXPECT_EQ(40000, s40000->AsUInt16(0, &status, false));
    StringRef s255(MakeString("255.5"));
    EXPECT_EQ(255, s255->AsUInt8(9, &status, true));
    EXPECT_EQ(0, status);
    StringRef s65536(MakeString("65536.0"));
    EXPECT_EQ(9, s65536->AsUInt16(9, &status, true));
    EXPECT_EQ(4, status);
    StringRef s256(MakeString("256"));
    EXPECT_EQ(9, s256->AsUInt8(9, &status, true));
    EXPECT_EQ(4, status);
    StringRef negative(MakeString("-1"));
    EXPECT_EQ(3, negative->AsUInt16(3, &status, false));  // refused: 0xFFFFFFFF
    EXPECT_EQ(4, status);
}

TEST(VMStringFormat, UnsignedAndWideConversions)
{
    int32_t status = -1;
    StringRef minus5(MakeString("-5"));
    EXPECT_EQ(4294967291u, minus5->AsUInt32(0, &status, false));
    EXPECT_EQ(0, status);
    StringRef minus5f(MakeString("-5.0"));
    EXPECT_EQ(1u, minus5f->AsUInt32(1, &status, true));
    EXPECT_EQ(4, status);

    StringRef max64(MakeString("9223372036854775807"));
    EXPECT_EQ(INT64_MAX, max64->AsInt64(0, &status, false));
    EXPECT_EQ(0, status);
    StringRef big(MakeString("1e30"));
    EXPECT_EQ(-1, big->AsInt64(-1, &status, true));  // out of range, never a wild conversion
    EXPECT_EQ(4, status);
    EXPECT_EQ(2u, big->AsUInt64(2, &status, true));
    EXPECT_EQ(4, status);
    StringRef edge(MakeString("9223372036854775808.0"));  // 2^63
    EXPECT_EQ(3, edge->AsInt64(3, &status, true));
    EXPECT_EQ(4, status);
    EXPECT_EQ(9223372036854775808u, edge->AsUInt64(3, &status, true));
    EXPECT_EQ(0, status);
    StringRef low(MakeString("-9223372036854775808.5"));
    EXPECT_EQ(INT64_MIN, low->AsInt64(0, &status, true));
    EXPECT_EQ(0, status);
    StringRef minusOne(MakeString("-1.5"));
    EXPECT_EQ(6u, minusOne->AsUInt64(6, &status, true));
    EXPECT_EQ(4, status);
    StringRef fraction(MakeString("123.9"));
    EXPECT_EQ(123, fraction->AsInt64(0, &status, true));
    EXPECT_EQ(123u, fraction->AsUInt64(0, &status, true));
    // Near the ends of the ranges a double cannot hold the value: integer
    // texts and plain decimals are read exactly.
    const struct {
        const char* text;
        int32_t int64Status;
        int64_t int64Value;
        int32_t uint64Status;
        uint64_t uint64Value;
    } edges[] = {
        {"-9223372036854775809", 4, 0, 0, 9223372036854775807u},  // unsigned: a minus wraps round
        {"-9223372036854775809.0", 4, 0, 4, 0},
        {"-9223372036854775808.9", 0, INT64_MIN, 4, 0},
        {"9223372036854775807.4", 0, INT64_MAX, 0, 9223372036854775807u},
        {"18446744073709551615.5", 4, 0, 0, UINT64_MAX},
        {"18446744073709551616", 4, 0, 4, 0},
        {"0000000000000000000000012.5", 0, 12, 0, 12},
        {"-0.5", 0, 0, 0, 0},
        // Texts only a double reads (an exponent): the double's value is
        // what counts. 2^63 is no int64, 2^64 no uint64; the largest
        // doubles below them are.
        {"9.223372036854775807e18", 4, 0, 0, 9223372036854775808u},
        {"9223372036854774784e0", 0, 9223372036854774784, 0, 9223372036854774784u},
        {"-9.223372036854775808e18", 0, INT64_MIN, 4, 0},
        {"1.8446744073709551615e19", 4, 0, 4, 0},
        {"18446744073709549568e0", 4, 0, 0, 18446744073709549568u},
    };
    for (const auto& e : edges) {
        StringRef s(MakeString(e.text));
        EXPECT_EQ(e.int64Status == 0 ? e.int64Value : 0, s->AsInt64(0, &status, true)) << e.text;
        EXPECT_EQ(e.int64Status, status) << e.text;
        EXPECT_EQ(e.uint64Status == 0 ? e.uint64Value : 0u, s->AsUInt64(0, &status, true)) << e.text;
        EXPECT_EQ(e.uint64Status, status) << e.text;
    }
    StringRef infinite(MakeString("1e999"));
    EXPECT_EQ(8, infinite->AsInt64(8, &status, true));
    EXPECT_EQ(2, status);
}

TEST(VMStringFormat, FloatingPointReadings)
{
    int32_t status = -1;
    StringRef huge(MakeString("1e999"));
    EXPECT_EQ(-1.0, huge->AsDouble(-1.0, &status));
    EXPECT_EQ(2, status);
    StringRef value(MakeString("2.5"));
    EXPECT_EQ(2.5, value->AsDouble(0.0, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(2.5f, value->AsFloat(0.0f, &status));
    StringRef word(MakeString("2.5x"));
    EXPECT_EQ(1.0f, word->AsFloat(1.0f, &status));
    EXPECT_EQ(2, status);
    StringRef empty;
    EXPECT_EQ(3.0, empty->AsDouble(3.0, &status));
    EXPECT_EQ(1, status);
    // The reading makes a view zero-terminated without changing its text.
    StringRef text(MakeString("1.25xyz"));
    StringRef head(text->Left(4));
    EXPECT_EQ(1.25, head->AsDouble(0.0, nullptr));
    EXPECT_EQ("1.25", Text(head.get()));
    EXPECT_EQ("1.25xyz", Text(text.get()));
}

// ---------------------------------------------------------------------------
// Hash, key and numbered names

TEST(VMStringFormat, HashNoCase)
{
    StringRef name(MakeString("VMString"));
    EXPECT_EQ(0xca007951u, name->HashNoCase());
    StringRef lower(MakeString("vmstring"));
    EXPECT_EQ(0xca007951u, lower->HashNoCase());
    StringRef abc(MakeString("ABC"));
    EXPECT_EQ(0x352441C2u, abc->HashNoCase());
    StringRef empty(MakeString(""));
    EXPECT_EQ(0u, empty->HashNoCase());
    StringRef null;
    EXPECT_EQ(0u, null->HashNoCase());
    // ア is 0x83 0x41: its second byte is not folded to 'a'.
    StringRef wide(MakeBytes("\x83\x41"));
    StringRef folded(MakeBytes("\x83\x61"));
    EXPECT_NE(folded->HashNoCase(), wide->HashNoCase());
}

TEST(VMStringFormat, PackKey)
{
    const struct {
        std::string text;
        int32_t key;
    } cases[] = {
        {"BMP", 0x626D70},
        {"A", 0x61},
        {"bmpx", 0x626D70},
        {"\x95\x5C", 0x955C},             // 表: both bytes unchanged
        {"ab\x95\x5C", 0x616295},         // three bytes: the lead byte only
        {"\x83\x41Z", 0x83417A},          // ア then Z folded
        {"Z\x83", 0x7A83},                // a lead byte at the end is a byte
        {"", 0},
    };
    for (const auto& c : cases) {
        StringRef s(MakeBytes(c.text));
        EXPECT_EQ(c.key, s->PackKey()) << c.text;
    }
}

TEST(VMStringFormat, ParseNumberAfterPrefix)
{
    const struct {
        const char* text;
        int32_t number;
    } cases[] = {
        {"Layer12", 12},    {"Layer-3", -3},  {"Layer+4", 4},          {"Layer", 0},
        {"Layerx", 0},      {"layer9", 0},    {"Layer2147483648", 0},  {"Layer-2147483648", INT32_MIN},
        {"Layer+", 0},      {"Layer12345678901", 0},                    {"Layer1 ", 0},
    };
    for (const auto& c : cases) {
        StringRef s(MakeString(c.text));
        EXPECT_EQ(c.number, s->ParseNumberAfterPrefix("Layer")) << c.text;
    }
    StringRef digits(MakeString("42"));
    EXPECT_EQ(42, digits->ParseNumberAfterPrefix(nullptr));
}

// ---------------------------------------------------------------------------
// Cipher pair

TEST(VMStringFormat, EncryptAndDecryptRoundTrip)
{
    StringRef key(MakeString("secret key"));
    const std::string plain = "0123456789abcdef";  // 16 bytes
    StringRef source(MakeBytes(plain));
    for (bool bigEndian : {false, true}) {
        for (bool countPadding : {false, true}) {
            StringRef cipher(source->Encrypt(key.get(), bigEndian, countPadding));
            ASSERT_EQ(24, cipher->length);
            EXPECT_NE(plain, Text(cipher.get()).substr(0, 16));

            // The same as Blowfish over the padded text.
            std::string padded = plain + std::string(8, countPadding ? '\x08' : '\0');
            TQBlowfish reference(bigEndian, true);
            reference.SetKey("secret key");
            reference.Encrypt(&padded[0], 0, 24);
            EXPECT_EQ(padded, Text(cipher.get()));

            StringRef back(cipher->Decrypt(key.get(), bigEndian, countPadding));
            ASSERT_NE(nullptr, back.get());
            EXPECT_EQ(plain, Text(back.get()));
        }
    }
    // Padding of 1 to 7 bytes.
    StringRef five(MakeString("abcde"));
    StringRef cipher5(five->Encrypt(key.get(), false, true));
    EXPECT_EQ(8, cipher5->length);
    EXPECT_EQ("abcde", TakeText(cipher5->Decrypt(key.get(), false, true)));
    StringRef zeroPadded(five->Encrypt(key.get(), false, false));
    EXPECT_EQ("abcde", TakeText(zeroPadded->Decrypt(key.get(), false, false)));
}

TEST(VMStringFormat, DecryptChecksThePadding)
{
    StringRef key(MakeString("k"));
    StringRef source(MakeString("0123456789abcdef"));
    StringRef counted(source->Encrypt(key.get(), false, true));
    StringRef zeroed(source->Encrypt(key.get(), false, false));
    // Zero padding read as counted: the last byte is 0.
    EXPECT_EQ(nullptr, zeroed->Decrypt(key.get(), false, true));
    // Counted padding read as zero padding: no zero, all 24 bytes kept.
    StringRef kept(counted->Decrypt(key.get(), false, false));
    EXPECT_EQ(24, kept->length);
    EXPECT_EQ(std::string(8, '\x08'), Text(kept.get()).substr(16));
    // Fewer than 8 bytes: an empty result.
    StringRef tiny(MakeString("abc"));
    StringRef tinyBack(tiny->Decrypt(key.get(), false, true));
    ASSERT_NE(nullptr, tinyBack.get());
    EXPECT_EQ(0, tinyBack->length);
    // An empty text stays empty; a missing key gives nothing.
    StringRef empty;
    StringRef emptyCipher(empty->Encrypt(key.get(), false, true));
    EXPECT_TRUE(emptyCipher->IsNull());
    EXPECT_EQ(nullptr, source->Decrypt(nullptr, false, true));
    // The source strings are left as they were.
    EXPECT_EQ("0123456789abcdef", Text(source.get()));
}

} // namespace
