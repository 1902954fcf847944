// Base64: the streaming encoder, the streaming decoder and the whole-text
// decoders.
#include "core/text/TQBase64.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string AsStd(const TQString& s)
{
    return s.data == nullptr ? std::string() : std::string(s.data, size_t(s.length));
}

// Encodes a byte string in writes of the given sizes (the last size repeats)
// and ends the stream with the final group.
std::string Encode(const std::string& bytes, std::vector<int32_t> pieces = {1 << 20})
{
    TQBase64Encoder e;
    e.Begin();
    size_t at = 0;
    for (size_t i = 0; at < bytes.size(); i = i + 1 < pieces.size() ? i + 1 : i) {
        int32_t n = int32_t(std::min(size_t(pieces[i]), bytes.size() - at));
        e.Write(bytes.data() + at, n);
        at += size_t(n);
    }
    EXPECT_EQ(int32_t(bytes.size()), e.total);
    if (e.total % 3 != 0) e.EncodeGroup(e.pending, 0, e.total % 3);
    return AsStd(e.output);
}

std::string AllBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
}

// ---------------------------------------------------------------------------
// Encoder

TEST(TQBase64EncoderTest, EncodesGroupsAndPadsTheFinalOne)
{
    struct Case {
        std::string in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {"a", "YQ=="},
        {"foobar", "Zm9vYmFy"},
        {"fooba", "Zm9vYmE="},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out, Encode(c.in)) << c.out;
    }
}

TEST(TQBase64EncoderTest, IncompleteGroupWaitsInPending)
{
    TQBase64Encoder e;
    e.Begin();
    e.Write("Ma", 2);
    EXPECT_TRUE(e.active);
    EXPECT_EQ(2, e.total);
    EXPECT_EQ("", AsStd(e.output));
    EXPECT_EQ('M', e.pending[0]);
    EXPECT_EQ('a', e.pending[1]);
    e.Write("n", 1);
    EXPECT_EQ("TWFu", AsStd(e.output));

    // EncodeGroup reads from an offset into any byte range.
    e.EncodeGroup("xxMa", 2, 2);
    EXPECT_EQ("TWFuTWE=", AsStd(e.output));
    // Counts other than 1..3 append nothing.
    e.EncodeGroup("abc", 0, 0);
    e.EncodeGroup("abcd", 0, 4);
    e.Write("abc", 0);
    EXPECT_EQ("TWFuTWE=", AsStd(e.output));

    // Begin starts over.
    e.Begin();
    EXPECT_EQ(0, e.total);
    EXPECT_EQ(0, e.output.length);
    e.Write("a", 1);
    e.EncodeGroup(e.pending, 0, 1);
    EXPECT_EQ("YQ==", AsStd(e.output));
}

TEST(TQBase64EncoderTest, WritesSplitAcrossGroupsGiveTheSameText)
{
    const std::string ten = "0123456789";
    const std::string whole = Encode(ten);
    EXPECT_EQ("MDEyMzQ1Njc4OQ==", whole);
    EXPECT_EQ(whole, Encode(ten, {4, 4, 2}));
    EXPECT_EQ(whole, Encode(ten, {1}));
    EXPECT_EQ(whole, Encode(ten, {2}));
    EXPECT_EQ(whole, Encode(ten, {5, 1, 4}));

    const std::string all = AllBytes();
    const std::string allWhole = Encode(all);
    EXPECT_EQ(344u, allWhole.size());
    EXPECT_EQ(allWhole, Encode(all, {7, 1, 2, 100}));
}

// The output is a TQString like any other: a copy taken mid-stream keeps
// its text while the encoder goes on.
TEST(TQBase64EncoderTest, CopyOfTheOutputIsNotChangedByLaterWrites)
{
    TQBase64Encoder e;
    e.Begin();
    e.Write("Man", 3);
    TQString copy = e.output;
    e.Write("Man", 3);
    EXPECT_EQ("TWFu", AsStd(copy));
    EXPECT_EQ("TWFuTWFu", AsStd(e.output));
}

// ---------------------------------------------------------------------------
// Whole-text decoders

TEST(TQBase64DecodeTest, DecodesPaddedAndUnpaddedTexts)
{
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"TQ==", "M"},
        {"TWE=", "Ma"},
        {"TWFu", "Man"},
        {"Zm9vYmFy", "foobar"},
        {"+/+/", std::string("\xFB\xFF\xBF", 3)},
        // '=' as third character gives one byte whatever the fourth is.
        {"TQ=A", "M"},
        // '=' before the last group is the value 0 and gives three bytes.
        {"TQ==TWFu", std::string("M\0\0Man", 6)},
        // Bytes outside the alphabet count as 0.
        {"T!Fu", std::string("L\x01n", 3)},
        {"\x82\xA0" "Fu", std::string("\0\x01n", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        int32_t length = int32_t(strlen(c.in));
        uint8_t target[16];
        memset(target, 0xEE, sizeof(target));
        int32_t n = DecodeBase64(target, int32_t(sizeof(target)), c.in, length);
        ASSERT_EQ(int32_t(c.out.size()), n);
        EXPECT_EQ(c.out, std::string(reinterpret_cast<char*>(target), size_t(n)));
        EXPECT_EQ(c.out, AsStd(DecodeBase64ToString(c.in, length)));
    }

    const std::string all = AllBytes();
    const std::string text = Encode(all);
    EXPECT_EQ(all, AsStd(DecodeBase64ToString(text.data(), int32_t(text.size()))));
}

TEST(TQBase64DecodeTest, RefusesBadLengthsAndSmallTargets)
{
    uint8_t target[16];
    EXPECT_EQ(-1, DecodeBase64(target, 16, "TWFuTWE", 7));
    EXPECT_EQ(-1, DecodeBase64(target, 16, "TWFu", -4));
    // The target must hold length * 3 / 4 bytes, even when padding makes the
    // result shorter.
    EXPECT_EQ(-1, DecodeBase64(target, 2, "TWE=", 4));
    EXPECT_EQ(2, DecodeBase64(target, 3, "TWE=", 4));

    TQString failed = DecodeBase64ToString("TWFuTWE", 7);
    EXPECT_EQ(nullptr, failed.data);
    EXPECT_EQ(nullptr, failed.buffer);
    EXPECT_EQ(0, failed.length);
}

// ---------------------------------------------------------------------------
// Streaming decoder

std::string ReadAll(TQBase64Decoder& d)
{
    std::string out;
    uint8_t b = 0;
    while (d.ReadByte(&b)) out += char(b);
    return out;
}

TEST(TQBase64DecoderTest, ReadByteHandsOutTheBytesThenAnswersFalse)
{
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"Zm9vYmFy", "foobar"},
        {"", ""},
        // Characters after the last complete group are ignored; '=' in a
        // group that does not end the text gives three bytes.
        {"TWFuTQ", "Man"},
        {"TQ==TQ", std::string("M\0\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        TQBase64Decoder d = {c.in, 0, int32_t(strlen(c.in))};
        EXPECT_EQ(c.out, ReadAll(d));
        uint8_t b = 0;
        EXPECT_FALSE(d.ReadByte(&b));
    }
}

TEST(TQBase64DecoderTest, FillDecodesWholeGroupsUpToEightBytesAhead)
{
    const char* text = "Zm9vYmFyYmF6"; // foobarbaz
    TQBase64Decoder d = {text, 0, 12};
    EXPECT_FALSE(d.Fill(9));
    EXPECT_EQ(0, d.readPos);

    ASSERT_TRUE(d.Fill(4));
    EXPECT_EQ(6, d.waitCount);
    EXPECT_EQ(8, d.readPos);
    ASSERT_TRUE(d.Fill(8));
    EXPECT_EQ(9, d.waitCount);
    EXPECT_EQ(12, d.readPos);
    EXPECT_EQ("foobarbaz", ReadAll(d));

    // Too few characters left: false, and what was decoded still waits.
    TQBase64Decoder short_ = {"TWFuTQ==", 0, 8};
    EXPECT_FALSE(short_.Fill(5));
    EXPECT_EQ(4, short_.waitCount);
    EXPECT_EQ("ManM", ReadAll(short_));
}

} // namespace
