// Tests of the encoding of a committed save: the BMP depths with the
// options' layout and dither, and the PNG non-zero-black palette rule.
#include <gtest/gtest.h>

#include "plugins/codecpack/CodecEncode.h"
#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/SaveOptions.h"
#include "tests/plugins/codecpack/CodecTestSupport.h"

using namespace codecpack;
using namespace codectest;

namespace {

// A refused encoding comes back as empty bytes, so the tests below check for emptiness.
Bytes Encoded(int32_t format, SaveOptions& options)
{
    TQMemoryFile file;
    file.Create(4096, false);
    if (!EncodeSaveFile(format, options, &file)) return Bytes();
    return bmptest::Contents(file);
}

} // namespace

TEST(CodecEncode, BmpDepthsUseTheWriterWithTheChosenLayoutAndDither)
{
    const Pixels px = NoisePixels(6 * 4, 21);
    for (int32_t index : {6, 7, 8, 9, 10, 11, 12, 13}) {
        for (int32_t dither : {0, 1, 2, 3}) {
            SaveOptions o;
            ASSERT_TRUE(SetFormatIndex(&o, kFormatBmp, index));
            o.dither = dither;
            // The record holds a plain pointer released from its owner, and the test deletes it
            // itself at the end of each round.
            o.bitmap = MakeBitmap(6, 4, px).release();
            Bytes expected;
            // Indices 6 to 9 and 12 give 16 bits, 10 and 13 give 24, and 11 gives 32. The dither
            // changes the expected bytes only in the 16-bit branch.
            if (o.bitDepth == 16) {
                // Indices 12 and 13 have no layout of their own: 5-5-5.
                expected = ModelFile16(6, 4, px, index <= 9 ? index : 6, dither, 127);
            } else {
                expected = Written(o.bitmap, uint32_t(o.bitDepth));
            }
            EXPECT_EQ(Encoded(kFormatBmp, o), expected) << index << "/" << dither;
            delete o.bitmap;
        }
    }
}

TEST(CodecEncode, RefusesWithoutAnImageOrWithAnUnknownDepth)
{
    SaveOptions o;
    SetFormatDefaults(&o, kFormatBmp);
    EXPECT_TRUE(Encoded(kFormatBmp, o).empty());
    o.bitmap = new TQBitmap(2, 2);
    o.bitDepth = 12;
    EXPECT_TRUE(Encoded(kFormatBmp, o).empty());
    // The same record now encodes, so the refusal above was due to the depth of 12 alone.
    o.bitDepth = 24;
    EXPECT_FALSE(Encoded(kFormatBmp, o).empty());
    EXPECT_TRUE(Encoded(7, o).empty());
    delete o.bitmap;
}

TEST(CodecEncode, NonZeroBlackTouchesOnlyOpaqueBlackEntries)
{
    // Entries with zero colour change when their alpha is above 0: 0xFF000000 and 0x80000000 both
    // become 0xFF010101, so the second also turns opaque. Alpha 0 is left alone, as are colours
    // with even one channel at 1.
    auto indexed = MakeIndexed(1, 1, {0xFF000000u, 0x00000000u, 0x80000000u, 0xFF000001u, 0xFF010000u}, {0});
    ApplyNonZeroBlack(indexed.get());
    const uint32_t* p = indexed->GetPalette();
    EXPECT_EQ(p[0], 0xFF010101u);
    EXPECT_EQ(p[1], 0x00000000u);
    EXPECT_EQ(p[2], 0xFF010101u);
    EXPECT_EQ(p[3], 0xFF000001u);
    EXPECT_EQ(p[4], 0xFF010000u);
    ApplyNonZeroBlack(nullptr);
}
