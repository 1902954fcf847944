// LayerObjectDraw: block covering and cropping (with refused memory),
// thumbnails, painting, compositing, merging and the stored body.
#include "document/LayerObjectDraw.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "document/LayerOwner.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQBlend.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace docsupport;

namespace {

// Exercises a raster layer that keeps its pixels in a list of rectangular blocks placed on the
// canvas. Paint asks CoverRect for a block and fills it with a pattern computed from canvas
// coordinates and a seed, the call under test runs, and HasPattern and BlockRects then show
// whether pixels and block rectangles are where they belong. Because the pattern depends on
// position, pixels shifted by a merge, crop or copy no longer match. Tests that refuse memory
// install their own heap before building the layer and set the refusal only after painting.
bool SameRect(const VMRect& a, const VMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string RectText(const VMRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Covers rect and fills it with the pattern of seed.
void Paint(LayerObjectDraw& layer, const VMRect& rect, uint32_t seed)
{
    // A failed ASSERT leaves only Paint, not the calling test. Stopping here keeps the loop from
    // writing into the shared transparent pixel that PixelAtXY returns where no block lies.
    ASSERT_GE(layer.CoverRect(rect), 0);
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x) *layer.PixelAtXY(x, y) = PatternPixel(x, y, seed);
}

// Every pixel of rect carries the pattern of seed.
bool HasPattern(LayerObjectDraw& layer, const VMRect& rect, uint32_t seed)
{
    // Also works where blocks have gone: the lookup then yields the transparent pixel, which shows
    // up as a mismatch instead of a bad read.
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x)
            if (!SamePixel(PatternPixel(x, y, seed), *layer.PixelAtXY(x, y))) return false;
    return true;
}

// Keeps the order of the list, which the tests rely on when they compare by position. Null entries
// are skipped, so a position here equals a block index only while the list has none.
std::vector<VMRect> BlockRects(const LayerObjectDraw& layer)
{
    std::vector<VMRect> rects;
    for (int32_t i = 0; i < layer.GetBlockCount(); ++i)
        if (layer.GetBlock(i)) rects.push_back(layer.GetBlock(i)->GetRect());
    return rects;
}

} // namespace

// ---------------------------------------------------------------------------
// CoverRect

TEST(LayerObjectDrawCover, MergeTable)
{
    // The index is what CoverRect returns, -1 for a refusal, and after lists the blocks in list
    // order. A merge removes its parts and appends the result: 5 to 25 over blocks 0 to 10 and 20
    // to 30 gives one block 0 to 30 at index 0. Right and bottom are exclusive, so a request from
    // 10 to 20 only touches those blocks and becomes a third one. The width limit applies to the
    // union too: a request of 120 columns fails when joining its neighbours would make 5200.
    struct Case {
        const char* what;
        std::vector<VMRect> blocks;
        VMRect request;
        int32_t index;
        std::vector<VMRect> after;
    } cases[] = {
        {"empty layer", {}, VMRect(3, 4, 13, 9), 0, {VMRect(3, 4, 13, 9)}},
        {"overlaps both", {VMRect(0, 0, 10, 10), VMRect(20, 0, 30, 10)}, VMRect(5, 0, 25, 10), 0,
         {VMRect(0, 0, 30, 10)}},
        {"touches both edges", {VMRect(0, 0, 10, 10), VMRect(20, 0, 30, 10)}, VMRect(10, 0, 20, 10), 2,
         {VMRect(0, 0, 10, 10), VMRect(20, 0, 30, 10), VMRect(10, 0, 20, 10)}},
        {"inside a block", {VMRect(0, 0, 10, 10), VMRect(20, 0, 30, 10)}, VMRect(22, 2, 28, 8), 1,
         {VMRect(0, 0, 10, 10), VMRect(20, 0, 30, 10)}},
        {"equal to a block", {VMRect(0, 0, 10, 10)}, VMRect(0, 0, 10, 10), 0, {VMRect(0, 0, 10, 10)}},
        // The request reaches B; the union then reaches C, and C's A.
        {"drawn in through the union",
         {VMRect(0, 0, 10, 10), VMRect(20, 0, 30, 10), VMRect(0, 12, 22, 20), VMRect(50, 50, 60, 60)},
         VMRect(25, 5, 35, 15), 1, {VMRect(50, 50, 60, 60), VMRect(0, 0, 35, 20)}},
        {"union wider than 5120", {VMRect(0, 0, 3000, 1), VMRect(3100, 0, 5200, 1)}, VMRect(2990, 0, 3110, 1), -1,
         {VMRect(0, 0, 3000, 1), VMRect(3100, 0, 5200, 1)}},
        {"request wider than 5120", {}, VMRect(0, 0, 5121, 1), -1, {}},
        {"empty request", {VMRect(0, 0, 10, 10)}, VMRect(0, 0, -1, -1), -1, {VMRect(0, 0, 10, 10)}},
        // A rectangle without area covers nothing: it neither merges the
        // blocks it crosses nor answers a block it lies in.
        {"zero height across two blocks", {VMRect(0, 0, 10, 10), VMRect(20, 0, 30, 10)}, VMRect(5, 5, 25, 5), -1,
         {VMRect(0, 0, 10, 10), VMRect(20, 0, 30, 10)}},
        {"zero width across two blocks", {VMRect(0, 0, 10, 10), VMRect(0, 20, 10, 30)}, VMRect(5, 5, 5, 25), -1,
         {VMRect(0, 0, 10, 10), VMRect(0, 20, 10, 30)}},
        {"zero width inside a block", {VMRect(0, 0, 10, 10)}, VMRect(5, 0, 5, 10), -1, {VMRect(0, 0, 10, 10)}},
        {"zero size on empty layer", {}, VMRect(5, 5, 5, 5), -1, {}},
    };
    for (const Case& c : cases) {
        LayerObjectDraw layer(nullptr, "", 6000, 100);
        // Seeds start at 1 and differ per block, so a merge that copied from the wrong block would
        // not pass as correct.
        for (size_t i = 0; i < c.blocks.size(); ++i) Paint(layer, c.blocks[i], static_cast<uint32_t>(i + 1));
        // A refused request must leave the list as it was, which is why the rows with -1 repeat
        // their blocks in the after column.
        EXPECT_EQ(c.index, layer.CoverRect(c.request)) << c.what;
        const std::vector<VMRect> after = BlockRects(layer);
        // Has to stop on a size mismatch, since the loop below indexes both lists.
        ASSERT_EQ(c.after.size(), after.size()) << c.what;
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(SameRect(c.after[i], after[i])) << c.what << ": " << RectText(after[i]);
        // Every pixel painted before is still there; the rest is transparent.
        for (size_t i = 0; i < c.blocks.size(); ++i)
            EXPECT_TRUE(HasPattern(layer, c.blocks[i], static_cast<uint32_t>(i + 1))) << c.what;
        // On success the one block at the returned index holds the whole request, so a caller can
        // write through that block alone.
        if (c.index >= 0) {
            const ImageBlock* cover = layer.GetBlock(c.index);
            EXPECT_TRUE(RectInside(c.request, cover->GetRect())) << c.what;
        }
    }
}

TEST(LayerObjectDrawCover, NewAreaIsTransparentAndAnInsideRequestAllocatesNothing)
{
    RefusingHeap heap;
    // Declared before the layer: locals are destroyed in reverse order, so the layer gives back
    // its memory while this heap is still in place.
    ScopedMainHeap scope(&heap);
    LayerObjectDraw layer(nullptr, "", 100, 100);
    Paint(layer, VMRect(0, 0, 10, 10), 1);
    Paint(layer, VMRect(20, 0, 30, 10), 2);
    // Both blocks and the gap between them become one block, 0, 0 - 30, 10.
    ASSERT_EQ(0, layer.CoverRect(VMRect(5, 0, 25, 10)));
    ASSERT_EQ(1, layer.GetBlockCount());
    // Columns 10 to 19 belonged to neither block, so the merge has to clear them itself rather
    // than leave whatever the new memory held.
    for (int32_t x = 10; x < 20; ++x)
        for (int32_t y = 0; y < 10; ++y) EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *layer.PixelAtXY(x, y)));
    // The next request lies inside the merged block; an unchanged counter shows that it was
    // answered without asking the heap.
    const int32_t requests = heap.requests;
    EXPECT_EQ(0, layer.CoverRect(VMRect(1, 1, 29, 9)));
    EXPECT_EQ(requests, heap.requests);
}

TEST(LayerObjectDrawCover, RefusedMemoryLosesNoPixels)
{
    // The merged block's pixels refused, then the list's growth refused: both
    // leave every block and pixel as it was, and the same request succeeds
    // once memory is there.
    for (int32_t step = 0; step < 2; ++step) {
        // A new heap and layer per step, so the refusal set in the first step has no effect on the
        // second.
        RefusingHeap heap;
        ScopedMainHeap scope(&heap);
        LayerObjectDraw layer(nullptr, "", 300, 300);
        // The request below crosses a and b only; c and d are there to show that blocks not taking
        // part stay untouched.
        const VMRect a(0, 0, 10, 10), b(20, 0, 30, 10), c(100, 100, 110, 110), d(200, 200, 210, 210);
        Paint(layer, a, 1);
        Paint(layer, b, 2);
        Paint(layer, c, 3);
        Paint(layer, d, 4);
        // Fill the list's block of places, so that one more entry needs a new one.
        for (int32_t k = 0; layer.GetBlockCount() < layer.blocks.GetStorage()->capacity; ++k)
            Paint(layer, VMRect(15 * k, 280, 15 * k + 10, 290), 9);
        const std::vector<VMRect> before = BlockRects(layer);
        // Taken before the refusal to find out later whether the failed merge gave back what it
        // had already allocated.
        const int64_t used = heap.GetUsedBytes();
        if (step == 0) {
            // The union of a and b is 30 by 10 pixels of 8 bytes, 2400 bytes. Only that exact size
            // is refused, so smaller requests still succeed.
            heap.RefuseSizes(30 * 10 * 8, 30 * 10 * 8);  // the merged block
        } else {
            // The merged block's 2400 bytes of pixels are above this range and may be granted, so
            // the failure comes from a small request instead. This is the case where finished
            // pixels may have to be given up again.
            heap.RefuseSizes(1, 256);  // the list's next block of places
        }
        EXPECT_EQ(-1, layer.CoverRect(VMRect(5, 0, 25, 10))) << step;
        // The order matters as well as the number: a merge that took a and b out before its memory
        // was certain would show here.
        const std::vector<VMRect> after = BlockRects(layer);
        ASSERT_EQ(before.size(), after.size()) << step;
        for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(SameRect(before[i], after[i])) << step;
        EXPECT_TRUE(HasPattern(layer, a, 1) && HasPattern(layer, b, 2) && HasPattern(layer, c, 3) &&
                    HasPattern(layer, d, 4))
            << step;
        // Equal byte counts mean that the abandoned merge left nothing allocated.
        EXPECT_EQ(used, heap.GetUsedBytes()) << step;
        // A painting operation reports the failure and changes nothing.
        std::vector<TQColor64> work(300 * 300, TQColor64{65280, 0, 0, 65280});
        // Needs the same cover and therefore meets the same refusal. The buffer is opaque red, so
        // even a partly drawn region would break the patterns checked next.
        EXPECT_FALSE(layer.DrawFromBuffer(work.data(), 300, 300, VMRect(5, 0, 25, 10), false, nullptr, nullptr, true));
        EXPECT_TRUE(HasPattern(layer, a, 1) && HasPattern(layer, b, 2)) << step;

        heap.RefuseNothing();
        // Worked out before the call: of n blocks two go and one is added, which leaves n - 1 with
        // the last at index n - 2.
        const int32_t last = layer.GetBlockCount() - 2;  // a and b become one, appended last
        EXPECT_EQ(last, layer.CoverRect(VMRect(5, 0, 25, 10))) << step;
        EXPECT_TRUE(HasPattern(layer, a, 1) && HasPattern(layer, b, 2) && HasPattern(layer, c, 3) &&
                    HasPattern(layer, d, 4))
            << step;
    }
}

// ---------------------------------------------------------------------------
// CropToRect

TEST(LayerObjectDrawCrop, CropsOverlappingBlocksAndRemovesOutsideOnes)
{
    // Three positions relative to the crop: the first block straddles its corner at 100, 100, the
    // second lies outside, the third inside.
    LayerObjectDraw layer(nullptr, "", 300, 300);
    Paint(layer, VMRect(90, 90, 110, 110), 1);
    Paint(layer, VMRect(200, 200, 210, 210), 2);
    Paint(layer, VMRect(10, 10, 20, 20), 3);
    ASSERT_TRUE(layer.CropToRect(VMRect(0, 0, 100, 100), false));
    // The blocks that stay keep their order, and removing the middle one closes the gap in the
    // list.
    const std::vector<VMRect> rects = BlockRects(layer);
    ASSERT_EQ(2u, rects.size());
    EXPECT_TRUE(SameRect(VMRect(90, 90, 100, 100), rects[0]));
    EXPECT_TRUE(SameRect(VMRect(10, 10, 20, 20), rects[1]));
    EXPECT_TRUE(HasPattern(layer, VMRect(90, 90, 100, 100), 1));
    EXPECT_TRUE(HasPattern(layer, VMRect(10, 10, 20, 20), 3));
    // This point was painted before the crop. It now belongs to no block, so it reads as
    // transparent.
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *layer.PixelAtXY(105, 95)));
}

TEST(LayerObjectDrawCrop, RefusedCropKeepsTheBlockWhole)
{
    RefusingHeap heap;
    ScopedMainHeap scope(&heap);
    LayerObjectDraw layer(nullptr, "", 300, 300);
    Paint(layer, VMRect(90, 90, 110, 110), 1);
    Paint(layer, VMRect(250, 250, 260, 260), 2);  // walked first: removed
    // The part of the block inside the crop is 10 by 10 pixels, 800 bytes. Painting the second
    // block asked for the same size, so the refusal can only be set after it.
    heap.RefuseSizes(10 * 10 * 8, 10 * 10 * 8);
    // A failed crop is not undone as a whole: the outside block has already been removed when the
    // straddling one fails. What is kept is that the failing block loses no pixels.
    EXPECT_FALSE(layer.CropToRect(VMRect(0, 0, 100, 100), false));
    const std::vector<VMRect> rects = BlockRects(layer);
    ASSERT_EQ(1u, rects.size());
    EXPECT_TRUE(SameRect(VMRect(90, 90, 110, 110), rects[0]));
    EXPECT_TRUE(HasPattern(layer, VMRect(90, 90, 110, 110), 1));
}

// ---------------------------------------------------------------------------
// Thumbnail

TEST(LayerObjectDrawThumbnail, FitsTheCanvasAndDrawsOverTheCheckerboard)
{
    // The canvas is scaled to fit 56 by 40, rounded down and centred. 300 by 100 becomes 56 by 18
    // (100 * 56 / 300 = 18.67) with top (40 - 18) / 2 = 11. 1 by 5120 is less than one column
    // wide, so its rectangle is empty at column 28, but the bitmap itself still exists.
    struct Case {
        int32_t w, h;
        VMRect image;
    } cases[] = {
        {100, 100, VMRect(8, 0, 48, 40)}, {300, 100, VMRect(0, 11, 56, 29)}, {56, 40, VMRect(0, 0, 56, 40)},
        {1, 5120, VMRect(28, 0, 28, 40)},
    };
    for (const Case& c : cases) {
        LayerObjectDraw layer(nullptr, "", c.w, c.h);
        ASSERT_NE(nullptr, layer.thumbnail);
        EXPECT_EQ(56, layer.thumbnail->width);
        EXPECT_EQ(40, layer.thumbnail->height);
        EXPECT_TRUE(SameRect(c.image, layer.thumbnailRect)) << c.w << "x" << c.h << ": " << RectText(layer.thumbnailRect);
    }
    // A canvas without width has no thumbnail, so users of the pointer have to expect null.
    LayerObjectDraw none(nullptr, "", 0, 10);
    EXPECT_EQ(nullptr, none.thumbnail);

    LayerObjectDraw layer(nullptr, "", 100, 100);
    // Read again after DrawThumbnail and Clear, so the test depends on both redrawing the same
    // bitmap in place.
    const uint32_t* t = layer.thumbnail->pixels;
    // The image spans columns 8 to 48 here. Inside it the squares are 8 pixels wide, so column 16
    // falls in square 2 and column 47 in square 5; in the top row of squares the even ones are
    // white and the odd ones grey.
    EXPECT_EQ(0xFFC0C0C0u, t[0]);       // outside the image rectangle
    EXPECT_EQ(0xFFC0C0C0u, t[8]);       // square (1, 0)
    EXPECT_EQ(0xFFFFFFFFu, t[16]);      // square (2, 0)
    EXPECT_EQ(0xFFC0C0C0u, t[47]);      // square (5, 0)
    EXPECT_EQ(0xFFC0C0C0u, t[48]);      // outside again
    // The left half of the canvas opaque red.
    ASSERT_GE(layer.CoverRect(VMRect(0, 0, 50, 100)), 0);
    // Fills the blocks that exist and adds none, so the right half of the canvas stays without a
    // block.
    layer.FillColor(0xFFFF0000);
    layer.DrawThumbnail(VMRect(0, 0, 100, 100));
    // Thumbnail columns step 2.5 canvas columns: column 8 is canvas column 0 and column 27 is (27
    // - 8) * 2.5 = 47.5, both within the red half.
    EXPECT_EQ(0xFFFF0000u, t[5 * 56 + 8]);
    EXPECT_EQ(0xFFFF0000u, t[5 * 56 + 27]);
    EXPECT_EQ(0xFFC0C0C0u, t[5 * 56 + 28]);  // canvas column 50: no block there
    EXPECT_EQ(0xFFFFFFFFu, t[5 * 56 + 32]);
    // Drops the blocks and also refreshes the thumbnail, since the checkerboard is back without a
    // call to DrawThumbnail.
    layer.Clear();
    EXPECT_EQ(0, layer.GetBlockCount());
    EXPECT_EQ(0xFFC0C0C0u, t[5 * 56 + 8]);
}

// ---------------------------------------------------------------------------
// Painting and compositing

TEST(LayerObjectDrawPaint, PixelOutsideEveryBlockIsTheSharedTransparentOne)
{
    LayerObjectDraw layer(nullptr, "", 50, 50);
    Paint(layer, VMRect(0, 0, 5, 5), 1);
    TQColor64* outside = layer.PixelAtXY(10, 10);
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *outside));
    // The next lookup outside the blocks must return a transparent pixel again, although it
    // returns this same address. A value written here therefore does not last, and the pointer
    // cannot be kept as storage.
    outside->a = 65280;  // a careless caller
    EXPECT_TRUE(SamePixel(TQColor64{0, 0, 0, 0}, *layer.PixelAtXY(40, 40)));
    EXPECT_EQ(outside, layer.PixelAtXY(40, 40));
    EXPECT_NE(outside, layer.PixelAtXY(2, 2));
}

TEST(LayerObjectDrawPaint, DrawFromBufferCoversTheRegionAndErases)
{
    const int32_t w = 16, h = 16;
    std::vector<TQColor64> work(w * h, TQColor64{0, 0, 0, 0});
    // Full intensity is 65280, that is 255 * 256: the 8-bit value sits in the high byte. The
    // opaque green patch covers columns 2 to 5 of rows 3 and 4.
    for (int32_t y = 3; y < 5; ++y)
        for (int32_t x = 2; x < 6; ++x) work[y * w + x] = TQColor64{0, 65280, 0, 65280};
    LayerObjectDraw layer(nullptr, "", w, h);
    // The region is found from the pixels with alpha, so the new block is just the patch, 2, 3 -
    // 6, 5, and not the whole canvas.
    ASSERT_TRUE(layer.DrawBufferOpaque(work.data(), w, h, false, nullptr, nullptr));
    ASSERT_EQ(1, layer.GetBlockCount());
    EXPECT_TRUE(SameRect(VMRect(2, 3, 6, 5), layer.GetBlock(0)->GetRect()));
    EXPECT_TRUE(SamePixel(TQColor64{0, 65280, 0, 65280}, *layer.PixelAtXY(5, 4)));
    // Erasing with half alpha halves it.
    for (TQColor64& p : work)
        if (p.a) p.a = 32640;
    // With the erase flag set the buffer's alpha is taken away from the layer: 65280 less one half
    // is 32640. The tolerance of 256 is one 8-bit step, which leaves room for rounding.
    ASSERT_TRUE(layer.DrawFromBuffer(work.data(), w, h, VMRect(2, 3, 6, 5), true, nullptr, nullptr, true));
    EXPECT_NEAR(32640, layer.PixelAtXY(3, 3)->a, 256);
    // Nothing with alpha: nothing to do.
    std::vector<TQColor64> clear(w * h, TQColor64{0, 0, 0, 0});
    // Finding nothing to draw counts as success and must not create a block.
    EXPECT_TRUE(layer.DrawBufferOpaque(clear.data(), w, h, false, nullptr, nullptr));
    EXPECT_EQ(1, layer.GetBlockCount());
}

TEST(LayerObjectDrawPaint, CompositeDrawsBlocksThenTheStrokeWhereNoBlockIs)
{
    const int32_t w = 16, h = 4;
    LayerObjectDraw layer(nullptr, "", w, h);
    // The block covers columns 0 to 7 and the stroke 4 to 11. They overlap in 4 to 7, while 8 to
    // 11 can only be reached by drawing the stroke where no block lies.
    ASSERT_GE(layer.CoverRect(VMRect(0, 0, 8, h)), 0);
    layer.FillColor(0xFFFF0000);
    // The stroke being drawn, blue over columns 4..11.
    std::vector<TQColor64> overlay(w * h, TQColor64{0, 0, 0, 0});
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 4; x < 12; ++x) overlay[y * w + x] = TQColor64{0, 0, 65280, 65280};
    std::vector<TQColor64> canvas(w * h, TQColor64{0, 0, 0, 0});
    std::vector<uint8_t> planes(w * h * 2, 0);
    layer.Composite(canvas.data(), w, h, VMRect(0, 0, w, h), planes.data(), 1, 0, overlay.data(), false, nullptr,
                    nullptr, true);
    const TQColor64 red{65280, 0, 0, 65280}, blue{0, 0, 65280, 65280}, none{0, 0, 0, 0};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Opaque blue hides red in the overlap, and from column 12 on the canvas keeps its
            // cleared value.
            const TQColor64 expected = x < 4 ? red : (x < 12 ? blue : none);
            EXPECT_TRUE(SamePixel(expected, canvas[y * w + x])) << x << "," << y;
        }
    }
    // The blocks skipped: only the stroke shows.
    std::vector<TQColor64> canvas2(w * h, TQColor64{0, 0, 0, 0});
    layer.Composite(canvas2.data(), w, h, VMRect(0, 0, w, h), planes.data(), 1 | 0x10000, 0, overlay.data(), false,
                    nullptr, nullptr, true);
    // Column 1 has only the block and so stays empty, while column 5 shows the stroke although the
    // block under it was left out.
    EXPECT_TRUE(SamePixel(none, canvas2[1]));
    EXPECT_TRUE(SamePixel(blue, canvas2[5]));
    // A block that holds the whole region leaves no stroke pass.
    std::vector<TQColor64> canvas3(w * h, TQColor64{0, 0, 0, 0});
    // Opacity is a percentage: 65280 * 50 / 100 = 32640.
    layer.opacity = 50;
    layer.Composite(canvas3.data(), w, h, VMRect(0, 0, 4, h), planes.data(), 1, 0, nullptr, false, nullptr, nullptr,
                    true);
    EXPECT_NEAR(32640, canvas3[0].a, 256);
    // The block reaches column 7, but the region ends before column 4, so nothing may be drawn
    // from there on.
    EXPECT_EQ(0, canvas3[4].a);
}

TEST(LayerObjectDrawPaint, MergeIntoAndArgbCopies)
{
    const int32_t w = 8, h = 8;
    LayerObjectDraw top(nullptr, "", w, h), bottom(nullptr, "", w, h);
    std::vector<uint32_t> argb(w * h, 0);
    // One opaque and one half-transparent pixel; the zeros around them must survive the trip into
    // the layer and back as well.
    argb[3 * w + 3] = 0xFF112233;
    argb[4 * w + 4] = 0x80445566;
    ASSERT_TRUE(top.DrawArgb32(argb.data(), w, h, VMRect(2, 2, 6, 6)));
    // A byte becomes the high byte of its 16-bit channel, so 0x11 is stored as 0x1100.
    EXPECT_TRUE(SamePixel(TQColor64{0x1100, 0x2200, 0x3300, 0xFF00}, *top.PixelAtXY(3, 3)));
    std::vector<uint32_t> back(w * h, 0);
    top.CopyToArgb32(back.data(), VMRect(0, 0, w, h), nullptr, false);
    // The exact match includes the half-transparent pixel, so its colour is neither scaled by
    // alpha nor rounded on the way.
    EXPECT_EQ(argb, back);

    top.opacity = 100;
    // The bottom layer has no block yet, so the merge has to cover the region there before it can
    // draw.
    ASSERT_TRUE(top.MergeInto(&bottom, VMRect(2, 2, 6, 6), true, nullptr, 0, 0));
    EXPECT_TRUE(SamePixel(TQColor64{0x1100, 0x2200, 0x3300, 0xFF00}, *bottom.PixelAtXY(3, 3)));
    // Alpha 0x80 is stored as 0x8000; blending onto an empty pixel may round it by one.
    EXPECT_NEAR(0x8000, bottom.PixelAtXY(4, 4)->a, 1);
}

TEST(LayerObjectDrawPaint, CloneCopiesBlocksPropertiesAndPivot)
{
    // Declared first so that it outlives the layer created with it and the copy released at the
    // end.
    LayerOwner document;
    LayerObjectDraw layer(&document, "src", 40, 30);
    Paint(layer, VMRect(1, 2, 11, 12), 5);
    layer.blendMode = 6;
    layer.groupId = 3;
    layer.pivotSet = 1;
    layer.pivotX = 2.5f;
    layer.pivotY = -1.0f;
    // A width of 80 replaces the canvas width, while 0 for the height keeps the source's 30.
    LayerObject* copy = layer.CloneResized(true, false, false, 80, 0);
    ASSERT_NE(nullptr, copy);
    LayerObjectDraw* raster = static_cast<LayerObjectDraw*>(copy);
    EXPECT_EQ(80, raster->canvasWidth);
    EXPECT_EQ(30, raster->canvasHeight);
    EXPECT_EQ(6, raster->blendMode);
    EXPECT_EQ(3, raster->groupId);
    EXPECT_EQ(1, raster->pivotSet);
    EXPECT_EQ(2.5f, raster->pivotX);
    // The new canvas size does not scale or move the blocks: the pattern is expected at its old
    // coordinates.
    EXPECT_TRUE(HasPattern(*raster, VMRect(1, 2, 11, 12), 5));
    // The caller holds the reference to the copy and has to give it back.
    copy->Release();
}

// ---------------------------------------------------------------------------
// Wrappers whose only logic is the block-to-canvas offset

TEST(LayerObjectDrawPaint, WrappersAddressTheCanvasThroughABlockAwayFromTheOrigin)
{
    // One block at 10, 5 - 20, 15 of a 32 x 24 canvas; every buffer and
    // plane below is addressed in canvas coordinates (or at its own canvas
    // rectangle), so a missed offset shows as pixels in the wrong place.
    const int32_t W = 32, H = 24;
    const uint32_t seed = 7;
    const VMRect block(10, 5, 20, 15);
    // Meets the block in 12, 6 - 20, 15, so the calls given this region have to cut it on the
    // right and at the bottom.
    const VMRect region(12, 6, 30, 20);  // part inside, part beyond the block
    // Calls that cover their rectangle first find it inside the block already, which is why the
    // block count must stay 1.
    const VMRect inner(12, 6, 18, 12);   // inside the block
    auto in = [](const VMRect& r, int32_t x, int32_t y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    auto pattern = [&](int32_t x, int32_t y) { return PatternPixel(x, y, seed); };
    // Steps by 37 per column and 11 per row, modulo 256, so an offset of one row or column changes
    // the value. At 12, 6 it is (444 + 66) & 255 = 254.
    auto mask = [](int32_t x, int32_t y) { return uint8_t((x * 37 + y * 11) & 0xFF); };
    struct Case {
        const char* what;
        // Gets a layer with exactly one painted block. An ASSERT inside ends only this function,
        // and the loop goes on with the next case.
        std::function<void(LayerObjectDraw&)> run;
    } cases[] = {
        {"EraseByMask",
         [&](LayerObjectDraw& layer) {
             std::vector<uint8_t> plane(W * H);
             for (int32_t y = 0; y < H; ++y)
                 for (int32_t x = 0; x < W; ++x) plane[y * W + x] = mask(x, y);
             layer.EraseByMask(plane.data(), W, H, region);
             for (int32_t y = block.top; y < block.bottom; ++y)
                 for (int32_t x = block.left; x < block.right; ++x) {
                     TQColor64 want = pattern(x, y);
                     // Mask 255 removes the alpha and 0 keeps it. The division rounds down, and
                     // with mask 254 an alpha of 65280 becomes 65280 * 1 / 255 = 256. The colour
                     // channels stay as they are.
                     if (in(region, x, y)) want.a = uint16_t(want.a * (255 - mask(x, y)) / 255);
                     EXPECT_TRUE(SamePixel(want, *layer.PixelAtXY(x, y))) << x << "," << y;
                 }
         }},
        {"SetAlphaFromBytes",
         [&](LayerObjectDraw& layer) {
             std::vector<uint8_t> plane(W * H);
             for (int32_t y = 0; y < H; ++y)
                 for (int32_t x = 0; x < W; ++x) plane[y * W + x] = mask(x, y);
             ASSERT_TRUE(layer.SetAlphaFromBytes(nullptr, plane.data(), W, H, inner));
             EXPECT_EQ(1, layer.GetBlockCount());
             for (int32_t y = block.top; y < block.bottom; ++y)
                 for (int32_t x = block.left; x < block.right; ++x) {
                     TQColor64 want = pattern(x, y);
                     // The byte replaces the old alpha instead of scaling it: 254 becomes 65024
                     // whatever was there before.
                     if (in(inner, x, y)) want.a = uint16_t(mask(x, y) << 8);
                     EXPECT_TRUE(SamePixel(want, *layer.PixelAtXY(x, y))) << x << "," << y;
                 }
         }},
        {"CopyChannelTo",
         [&](LayerObjectDraw& layer) {
             // The filler shows which bytes were left alone; cleared bytes outside the block or
             // region would fail just like misplaced ones.
             std::vector<uint8_t> plane(W * H, 0xEE);
             layer.CopyChannelTo(1, plane.data(), W, H, &region);
             for (int32_t y = 0; y < H; ++y)
                 for (int32_t x = 0; x < W; ++x) {
                     // Channel 1 is green, reduced to its high byte.
                     const uint8_t want = in(block, x, y) && in(region, x, y) ? uint8_t(pattern(x, y).g >> 8) : 0xEE;
                     EXPECT_EQ(want, plane[y * W + x]) << x << "," << y;
                 }
         }},
        {"CopyToPixels",
         [&](LayerObjectDraw& layer) {
             // The target lies on the canvas at 8, 4 - 24, 18.
             const VMRect at(8, 4, 24, 18);
             // Rows of the target are 16 pixels long and its first pixel is canvas 8, 4, so canvas
             // 12, 6 is found at 2 * 16 + 4 = 36.
             const int32_t tw = at.right - at.left;
             const TQColor64 untouched{1, 2, 3, 4};
             std::vector<TQColor64> target(size_t(tw) * (at.bottom - at.top), untouched);
             layer.CopyToPixels(target.data(), at, &region);
             for (int32_t y = at.top; y < at.bottom; ++y)
                 for (int32_t x = at.left; x < at.right; ++x) {
                     // Pixels without a block under them keep their old value; the copy does not
                     // clear them.
                     const TQColor64 want = in(block, x, y) && in(region, x, y) ? pattern(x, y) : untouched;
                     EXPECT_TRUE(SamePixel(want, target[(y - at.top) * tw + (x - at.left)])) << x << "," << y;
                 }
         }},
        {"DrawPixels",
         [&](LayerObjectDraw& layer) {
             // The source lies on the canvas at 6, 2 - 26, 20. The copy
             // starts at the region's top-left and runs as far as both
             // buffers reach: here to the block's right and bottom.
             const VMRect at(6, 2, 26, 20);
             const int32_t sw = at.right - at.left;
             std::vector<TQColor64> source(size_t(sw) * (at.bottom - at.top));
             for (int32_t y = at.top; y < at.bottom; ++y)
                 for (int32_t x = at.left; x < at.right; ++x)
                     source[(y - at.top) * sw + (x - at.left)] = PatternPixel(x, y, 99);
             ASSERT_TRUE(layer.DrawPixels(source.data(), at, inner));
             EXPECT_EQ(1, layer.GetBlockCount());
             for (int32_t y = block.top; y < block.bottom; ++y)
                 for (int32_t x = block.left; x < block.right; ++x) {
                     // Only the left and top of inner limit the copy. Pixel 19, 14 lies beyond
                     // inner's right and bottom but still takes the source's value.
                     const bool copied = x >= inner.left && y >= inner.top;
                     const TQColor64 want = copied ? PatternPixel(x, y, 99) : pattern(x, y);
                     EXPECT_TRUE(SamePixel(want, *layer.PixelAtXY(x, y))) << x << "," << y;
                 }
         }},
        {"CopyIntoBlock",
         [&](LayerObjectDraw& layer) {
             // Starts out transparent, which the expected zeros outside the copied part depend on.
             ImageBlock target(VMRect(14, 8, 30, 20));
             ASSERT_TRUE(target.HasPixels());
             const VMRect part(16, 9, 30, 20);
             layer.CopyIntoBlock(&target, &part);
             for (int32_t y = 8; y < 20; ++y)
                 for (int32_t x = 14; x < 30; ++x) {
                     // Block and part meet in 16, 9 - 20, 15. Columns 14 and 15 lie in both blocks
                     // but outside the part, so they stay empty.
                     const TQColor64 want = in(block, x, y) && in(part, x, y) ? pattern(x, y) : TQColor64{0, 0, 0, 0};
                     EXPECT_TRUE(SamePixel(want, *target.PixelAt(VMPoint(x, y)))) << x << "," << y;
                 }
         }},
        {"Offset",
         [&](LayerObjectDraw& layer) {
             EXPECT_EQ(1, layer.Offset(3, -2));
             EXPECT_TRUE(SameRect(VMRect(13, 3, 23, 13), layer.GetBlock(0)->GetRect()));
             for (int32_t y = block.top; y < block.bottom; ++y)
                 for (int32_t x = block.left; x < block.right; ++x)
                     EXPECT_TRUE(SamePixel(pattern(x, y), *layer.PixelAtXY(x + 3, y - 2))) << x << "," << y;
         }},
        {"MergeInto with a canvas-sized plane",
         [&](LayerObjectDraw& layer) {
             // Plane 0 is cleared under every pixel merged, plane 1 takes its
             // alpha: both canvas-sized, whatever the blocks' places.
             LayerObjectDraw target(nullptr, "", W, H);
             std::vector<uint8_t> planes(size_t(W) * H * 2, 255);
             // The planes start with different fillers, 255 and 0x11, so a write to the wrong
             // plane is noticed.
             for (size_t i = size_t(W) * H; i < planes.size(); ++i) planes[i] = 0x11;
             const VMRect merged(12, 7, 25, 20);
             ASSERT_TRUE(layer.MergeInto(&target, merged, true, planes.data(),
                                         kCompositeClearPlane0 | kCompositeStorePlane1, 0));
             ASSERT_EQ(1, target.GetBlockCount());
             // The target covers the whole merged rectangle, although the source has pixels only
             // in 12, 7 - 20, 15 of it.
             EXPECT_TRUE(SameRect(merged, target.GetBlock(0)->GetRect()));
             for (int32_t y = 0; y < H; ++y)
                 for (int32_t x = 0; x < W; ++x) {
                     const bool hit = in(block, x, y) && in(merged, x, y);
                     EXPECT_EQ(hit ? 0 : 255, planes[y * W + x]) << x << "," << y;
                     // Plane 1 begins at byte W * H and takes the high byte of the alpha, also
                     // where that is 0.
                     EXPECT_EQ(hit ? pattern(x, y).a >> 8 : 0x11, planes[W * H + y * W + x]) << x << "," << y;
                     EXPECT_NEAR(hit ? pattern(x, y).a : 0, target.PixelAtXY(x, y)->a, 1) << x << "," << y;
                 }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new layer for each case, since most of them change its pixels or move its block.
        LayerObjectDraw layer(nullptr, "", W, H);
        Paint(layer, block, seed);
        ASSERT_EQ(1, layer.GetBlockCount());
        c.run(layer);
    }
}
