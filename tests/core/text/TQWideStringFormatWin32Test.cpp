// Wide formatting of TQWideString with the Windows runtime's _vsnwprintf:
// %s takes a wide string, blocks grow until the text fits, and a format that
// never succeeds ends with an empty string.
#include "core/text/TQWideString.h"

#include <gtest/gtest.h>

#include <wchar.h>

#include <string>

namespace {

std::wstring Text(const TQWideString& s)
{
    return s.data ? std::wstring(s.data, static_cast<size_t>(s.GetLength())) : std::wstring();
}

int32_t CallVFormatWide(WCHAR* target, int32_t size, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t r = VFormatWide(target, size, format, args);
    va_end(args);
    return r;
}

void CallFormatV(TQWideString& s, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
}

TEST(TQWideStringFormat, WindowClassNames)
{
    EXPECT_EQ(L"TQFrame_Child3", Text(FormatWideString(L"%s_Child%d", L"TQFrame", 3)));
    EXPECT_EQ(L"TQFrame_MDIChild", Text(FormatWideString(L"%s_MDIChild", L"TQFrame")));
    TQWideString s = FormatWideString(L"%d", 42);
    ASSERT_NE(nullptr, s.data);
    EXPECT_EQ(0, s.data[2]);
    // The first block: (format length + 256) rounded down to 256, plus 4 units.
    EXPECT_EQ(2 * (256 + 4), s.buffer->capacity);
}

TEST(TQWideStringFormat, LongTextsGrowTheBlock)
{
    const std::wstring part(600, L'x');
    TQWideString s = FormatWideString(L"%s", part.c_str());
    EXPECT_EQ(part, Text(s));
    EXPECT_EQ(0, s.data[600]);
    // 256 and 512 units were too small: the third try had 768 (+ 4).
    EXPECT_EQ(2 * (768 + 4), s.buffer->capacity);

    const std::wstring big(100000, L'y');
    TQWideString b = FormatWideString(L"<%s>", big.c_str());
    ASSERT_EQ(100002, b.GetLength());
    EXPECT_EQ(L'<', b.data[0]);
    EXPECT_EQ(L'>', b.data[100001]);
    EXPECT_EQ(0, b.data[100002]);
}

TEST(TQWideStringFormat, TextOfExactlyTheBlockSizeIsRetried)
{
    // 260 units fill the first block (256 + 4) with no room for the zero.
    const std::wstring part(260, L'z');
    TQWideString s = FormatWideString(L"%s", part.c_str());
    EXPECT_EQ(part, Text(s));
    EXPECT_EQ(0, s.data[260]);
    EXPECT_GE(s.buffer->capacity, s.buffer->length + 2);
}

TEST(TQWideStringFormat, FailingFormatEndsEmpty)
{
    // A width no block can hold (or that the runtime refuses outright): the
    // retries stop at the cap and the string is emptied.
    TQWideString s(L"old");
    CallFormatV(s, nullptr);
    EXPECT_TRUE(s.IsEmpty());
    TQWideString f = FormatWideString(L"%2147483647d", 1);
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(nullptr, f.data);
}

TEST(TQWideStringFormat, VFormatWideLegacyRule)
{
    WCHAR out[8];
    EXPECT_EQ(3, CallVFormatWide(out, 8, L"%d", 123));
    EXPECT_EQ(std::wstring(L"123"), out);
    EXPECT_EQ(-1, CallVFormatWide(out, 4, L"%s", L"abcdef"));
    EXPECT_EQ(4, CallVFormatWide(out, 4, L"%s", L"abcd"));  // fits exactly, no zero
    EXPECT_EQ(-1, CallVFormatWide(nullptr, 4, L"%d", 1));
}

} // namespace
