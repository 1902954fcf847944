// ImageBlock: size limits, fills, bounds, the block record and thumbnails;
// ImageBuffer: all-or-nothing allocation.
#include "document/ImageBlock.h"
#include "document/ImageBuffer.h"

#include <gtest/gtest.h>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "tests/document/DocumentTestSupport.h"

using namespace docsupport;

namespace {

// Checks ImageBlock and ImageBuffer through their public calls, comparing pixels, record bytes and
// heap use with values worked out by hand. Rectangles are in canvas coordinates with exclusive
// right and bottom edges, and PixelAt takes canvas points too. FillPattern derives each pixel from
// its canvas position, so a pixel copied or read into the wrong place shows up as a mismatch. The
// ImageBuffer test puts its own heap in place of the program heap to count bytes and refuse
// requests.
void FillPattern(ImageBlock& block, uint32_t seed)
{
    const VMRect& r = block.GetRect();
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) *block.PixelAt(VMPoint(x, y)) = PatternPixel(x, y, seed);
}

} // namespace

TEST(ImageBlock, GetsPixelsOnlyForSidesOfOneTo5120)
{
    // Besides the limits, the cases cover an empty and an inverted rectangle, and negative
    // coordinates, which are valid. The last one has a width of 4294967295, which does not fit
    // int32_t, so a plain signed subtraction cannot be relied on to reject it.
    struct Case {
        VMRect rect;
        bool pixels;
    } cases[] = {
        {VMRect(0, 0, 5120, 5120), true}, {VMRect(0, 0, 5121, 10), false}, {VMRect(0, 0, 10, 5121), false},
        {VMRect(0, 0, 0, 10), false},     {VMRect(5, 5, 4, 9), false},     {VMRect(-3, -4, -2, -3), true},
        {VMRect(INT32_MIN, 0, INT32_MAX, 1), false},
    };
    for (const Case& c : cases) {
        ImageBlock block(c.rect);
        EXPECT_EQ(c.pixels, block.HasPixels()) << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                               << c.rect.bottom;
    }
    // The big one is zero-filled (transparent) at both ends.
    ImageBlock big(VMRect(0, 0, 5120, 5120));
    // Stops here if the allocation failed, because the next check dereferences the result of
    // PixelAt.
    ASSERT_TRUE(big.HasPixels());
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *big.PixelAt(VMPoint(5119, 5119))));
    EXPECT_EQ(nullptr, big.PixelAt(VMPoint(5120, 0)));
}

TEST(ImageBlock, OperationsOnABlockWithoutPixelsDoNothing)
{
    ImageBlock none(VMRect(0, 0, 5121, 1));
    none.Fill(0xFFFFFFFF);
    none.FillRect(nullptr, 0xFFFFFFFF);
    EXPECT_EQ(nullptr, none.Clone());
    EXPECT_EQ(nullptr, none.PixelAt(VMPoint(0, 0)));
    // Starts out non-empty, so the check below passes only if GetOpaqueBounds writes its result
    // even without pixels.
    VMRect bounds(1, 1, 2, 2);
    none.GetOpaqueBounds(bounds, false);
    EXPECT_TRUE(bounds.IsEmpty());
}

TEST(ImageBlock, FillShiftsEachByte)
{
    ImageBlock block(VMRect(3, 4, 7, 6));
    // The colour is 0xAARRGGBB: alpha 0x80 becomes 0x8000 = 32768 and red 0xFF becomes 65280. Red
    // is not scaled down by the alpha.
    block.Fill(0x80FF0000);
    for (int32_t y = 4; y < 6; ++y)
        for (int32_t x = 3; x < 7; ++x) EXPECT_TRUE(SamePixel(TQColor64{65280, 0, 0, 32768}, *block.PixelAt(VMPoint(x, y))));
    // A region fill changes only its part inside the block.
    block.FillRect(nullptr, 0);
    // Clipped to the block this leaves 5,4 .. 7,5, which is two pixels. The checks below take one
    // of them, then a neighbour to the left and one beneath, which must still hold the zeros of
    // the fill before.
    const VMRect region(5, 0, 100, 5);
    block.FillRect(&region, 0xFF00FF00);
    EXPECT_TRUE(SamePixel(TQColor64{0, 65280, 0, 65280}, *block.PixelAt(VMPoint(6, 4))));
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *block.PixelAt(VMPoint(4, 4))));
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *block.PixelAt(VMPoint(6, 5))));
}

TEST(ImageBlock, OpaqueBoundsAreExclusiveUnlessAskedInclusive)
{
    ImageBlock block(VMRect(0, 0, 40, 40));
    VMRect out;
    block.GetOpaqueBounds(out, false);
    // A fully transparent block reports right and bottom as -1 even in exclusive form, so callers
    // must test for empty before using the edges.
    EXPECT_TRUE(out.left == 0 && out.top == 0 && out.right == -1 && out.bottom == -1);
    // The smallest non-zero alpha already counts as opaque here.
    block.PixelAt(VMPoint(10, 20))->a = 1;
    block.GetOpaqueBounds(out, false);
    EXPECT_TRUE(out.left == 10 && out.top == 20 && out.right == 11 && out.bottom == 21);
    block.GetOpaqueBounds(out, true);
    EXPECT_TRUE(out.left == 10 && out.top == 20 && out.right == 10 && out.bottom == 20);
    block.PixelAt(VMPoint(3, 30))->a = 65280;
    block.GetOpaqueBounds(out, false);
    // The bounds join both pixels: left and bottom come from (3, 30), top and right from (10, 20).
    EXPECT_TRUE(out.left == 3 && out.top == 20 && out.right == 11 && out.bottom == 31);
}

TEST(ImageBlock, AlphaNearLooksInTheClippedSquare)
{
    ImageBlock block(VMRect(10, 10, 20, 20));
    block.PixelAt(VMPoint(12, 12))->a = 200;
    // Radius 2 around 14 covers 12..16 with both ends included, so it just reaches the pixel;
    // radius 1 covers 13..15 and misses it.
    EXPECT_TRUE(block.HasAlphaNear(VMPoint(14, 14), 2, 100));
    EXPECT_FALSE(block.HasAlphaNear(VMPoint(14, 14), 1, 100));
    // The alpha must exceed the threshold; an equal value does not count.
    EXPECT_FALSE(block.HasAlphaNear(VMPoint(14, 14), 2, 200));
    // The centre may lie outside the block: 4..12 is clipped to 10..12, which still holds the
    // pixel.
    EXPECT_TRUE(block.HasAlphaNear(VMPoint(8, 8), 4, 0));
    EXPECT_FALSE(block.HasAlphaNear(VMPoint(0, 0), 3, 0));  // nothing of the square inside the block
}

TEST(ImageBlock, RecordIsRectangleThenPixelsAndReadsOnlyIntoTheSameSize)
{
    ImageBlock block(VMRect(5, 7, 7, 10));  // 2 x 3
    FillPattern(block, 1);
    TQMemoryFile file;
    ASSERT_TRUE(file.Create(256, false));
    ASSERT_TRUE(block.Write(&file));
    const Bytes bytes = ContentOf(file);
    // Four int32 edges make 16 bytes, and 6 pixels of 8 bytes make 48.
    ASSERT_EQ(16u + 48u, bytes.size());
    EXPECT_EQ(5, GetI32(bytes, 0));
    EXPECT_EQ(7, GetI32(bytes, 4));
    EXPECT_EQ(7, GetI32(bytes, 8));
    EXPECT_EQ(10, GetI32(bytes, 12));
    // Pixel (6, 7) is the second of the first row: four uint16 R, G, B, A.
    const TQColor64 p = PatternPixel(6, 7, 1);
    // The pixel starts at 16 + 8 = 24, low byte first; its alpha lies 6 bytes further on.
    EXPECT_EQ(p.r, bytes[24] | bytes[25] << 8);
    EXPECT_EQ(p.a, bytes[30] | bytes[31] << 8);

    // Into a 2 x 3 block elsewhere (a paged-out layer can move) without pixels.
    ImageBlock same(VMRect(50, 50, 52, 53));
    // Without pixels beforehand, the checks below show that Read allocates them itself and that
    // the block keeps its own position, not the recorded one.
    same.FreePixels();
    TQMemoryFile in;
    in.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(same.Read(&in));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_TRUE(SamePixel(PatternPixel(5 + x, 7 + y, 1), *same.PixelAt(VMPoint(50 + x, 50 + y))));

    // Has the same 6 pixels and so the same record length; only a comparison of the sides can
    // refuse it.
    ImageBlock turned(VMRect(5, 7, 8, 9));  // 3 x 2
    turned.FreePixels();
    TQMemoryFile in2;
    in2.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    EXPECT_FALSE(turned.Read(&in2));
    EXPECT_FALSE(turned.HasPixels());

    ImageBlock shortRead(VMRect(5, 7, 7, 10));
    shortRead.FreePixels();
    TQMemoryFile in3;
    // One byte short: a read that fails part way must not leave a half-filled block behind.
    in3.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size() - 1));
    EXPECT_FALSE(shortRead.Read(&in3));
    EXPECT_FALSE(shortRead.HasPixels());
}

TEST(ImageBlock, CloneAndCopyFromMoveExactPixels)
{
    ImageBlock block(VMRect(0, 0, 8, 8));
    FillPattern(block, 7);
    ImageBlock* copy = block.Clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, memcmp(copy->GetPixels(), block.GetPixels(), block.GetPixelBytes()));
    // The clone belongs to the caller.
    delete copy;

    ImageBlock other(VMRect(4, 6, 12, 10));
    other.CopyFrom(block);  // the overlap 4,6 .. 8,8
    EXPECT_TRUE(SamePixel(PatternPixel(5, 7, 7), *other.PixelAt(VMPoint(5, 7))));
    // This point and the next lie just right of and just below the source, so they must keep the
    // zeros of the new block.
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *other.PixelAt(VMPoint(8, 7))));
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *other.PixelAt(VMPoint(5, 8))));
}

TEST(ImageBlock, ThumbnailShowsTheCheckerboardUnderTransparentPixels)
{
    // A 56 x 56 canvas drawn 1:1 into the image rectangle 0, 0, 56, 40.
    TQBitmap thumbnail(56, 40);
    ASSERT_NE(nullptr, thumbnail.pixels);
    ImageBlock block(VMRect(0, 0, 56, 40));
    block.PixelAt(VMPoint(20, 3))->r = 65280;
    block.PixelAt(VMPoint(20, 3))->a = 65280;  // opaque red
    block.DrawThumbnail(&thumbnail, VMRect(0, 0, 56, 40), 56, 40, nullptr);
    // The squares are 8 pixels wide, so index 8 starts the second square and 8 * 56 the second row
    // of squares.
    EXPECT_EQ(0xFFFFFFFFu, thumbnail.pixels[0]);          // square (0, 0): white
    EXPECT_EQ(0xFFC0C0C0u, thumbnail.pixels[8]);          // square (1, 0): grey
    EXPECT_EQ(0xFFC0C0C0u, thumbnail.pixels[8 * 56]);     // square (0, 1): grey
    EXPECT_EQ(0xFFFFFFFFu, thumbnail.pixels[9 * 56 + 9]);  // square (1, 1): white
    EXPECT_EQ(0xFFFF0000u, thumbnail.pixels[3 * 56 + 20]);
    // Half-transparent black over white comes out mid grey.
    block.PixelAt(VMPoint(1, 1))->a = 32640;
    block.DrawThumbnail(&thumbnail, VMRect(0, 0, 56, 40), 56, 40, nullptr);
    // Alpha 32640 is half of 65280, and 255 / 2 = 127.5 is cut to 127 = 0x7F.
    EXPECT_EQ(0xFF7F7F7Fu, thumbnail.pixels[56 + 1]);
}

TEST(ImageBuffer, AllocatesEverythingOrNothing)
{
    RefusingHeap heap;
    // Declared after the heap and before the buffers, so the buffers are destroyed while their
    // heap is still installed.
    ScopedMainHeap scope(&heap);
    {
        ImageBuffer buffer;
        ASSERT_TRUE(buffer.Allocate(30, 20));
        EXPECT_EQ(30, buffer.width);
        EXPECT_EQ(20, buffer.height);
        EXPECT_EQ(600, buffer.pixelCount);
        ASSERT_TRUE(buffer.composite && buffer.work && buffer.scratch && buffer.selection);
        // The total is 16680 bytes and must match exactly, so a changed buffer layout needs a new
        // sum here.
        EXPECT_EQ(600 * 8 + 600 * 8 + 600 * 8 + 30 * 16 + 600 * 3, heap.GetUsedBytes());
        // The last byte of the last pixel, at three bytes per pixel, shows that the selection is
        // cleared to its end.
        EXPECT_EQ(0, buffer.selection[599 * 3 + 2]);
        buffer.Free();
        EXPECT_EQ(0, heap.GetUsedBytes());
        EXPECT_EQ(0, buffer.width);
    }
    // The first, second, third and fourth request refused in turn.
    for (int32_t granted = 0; granted < 4; ++granted) {
        heap.GrantOnly(granted);
        ImageBuffer buffer;
        EXPECT_FALSE(buffer.Allocate(30, 20)) << granted;
        // With granted = 2, two requests succeed and the third fails; Allocate must then give the
        // first two back.
        EXPECT_EQ(0, heap.GetUsedBytes()) << granted;
        EXPECT_EQ(nullptr, buffer.composite);
        EXPECT_EQ(nullptr, buffer.selection);
        EXPECT_EQ(0, buffer.width);
        // Lifts the refusal again, so the failures after the loop come from the size limits and
        // not from the heap.
        heap.RefuseNothing();
    }
    ImageBuffer buffer;
    EXPECT_FALSE(buffer.Allocate(5121, 1));
    EXPECT_FALSE(buffer.Allocate(0, 10));
}
