// The build turns narrow literals into Shift-JIS and wide literals into
// UTF-16; the program's Japanese texts depend on both.
#include "core/TQPlatform.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Charset, NarrowLiteralsAreShiftJis)
{
    const unsigned char expected[] = {0x89, 0xE6, 0x91, 0x9C, 0x82, 0xF0, 0x8A, 0x4A, 0x82, 0xAD, 0};
    ASSERT_EQ(sizeof(expected), sizeof("画像を開く"));
    EXPECT_EQ(0, std::memcmp(expected, "画像を開く", sizeof(expected)));
}

TEST(Charset, WideLiteralsAreUtf16)
{
    const WCHAR* w = TQ_WTEXT("画像");
    ASSERT_EQ(2u, sizeof(w[0]));
    EXPECT_EQ(0x753B, w[0]);
    EXPECT_EQ(0x50CF, w[1]);
    EXPECT_EQ(0, w[2]);
}

TEST(Charset, AnsiCodePageIsShiftJis)
{
    const char hiragana[] = "\x82\xA0";
    WCHAR out[4] = {};
    ASSERT_EQ(1, MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, hiragana, 2, out, 4));
    EXPECT_EQ(0x3042, out[0]);
    char back[4] = {};
    ASSERT_EQ(2, WideCharToMultiByte(CP_ACP, 0, out, 1, back, 4, nullptr, nullptr));
    EXPECT_EQ(0, std::memcmp(back, hiragana, 2));
}
