// The raster layer record: the golden bytes of header and body, reading it
// back through the factory, the pivot versions and damaged bodies.
#include "document/LayerObjectDraw.h"

#include <gtest/gtest.h>

#include "core/io/TQMemoryFile.h"
#include "document/LayerOwner.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace docsupport;

namespace {

// 0xFF00 is a full channel and the highest value that reading leaves as it is, so these colours
// survive a round trip unchanged.
const TQColor64 kA0{0xFF00, 0x8000, 0x0100, 0xFF00};
const TQColor64 kA1{0, 0, 0, 0x4000};
const TQColor64 kB0{0x1200, 0x3400, 0x5600, 0x7800};
const TQColor64 kB1{0xFF00, 0xFF00, 0xFF00, 0xFF00};

// The layer of data/layer-record.bin.
void BuildFixtureLayer(LayerObjectDraw& layer)
{
    // The values have to match the stored file; changing one breaks both golden tests.
    layer.SetNameText("レイヤー1");
    layer.blendMode = 1;
    layer.opacity = 80;
    layer.visible = 1;
    layer.protectOpacity = 1;
    layer.groupId = 3;
    layer.pivotSet = 1;
    // 1.5 and -2.25 are exact in binary floating point, so the tests may compare them for
    // equality.
    layer.pivotX = 1.5f;
    layer.pivotY = -2.25f;
    // Blocks of 2 x 1 and 1 x 2 pixels, so a swap of width and height would show. Their order is
    // asserted because the body lists the blocks one after another.
    ASSERT_EQ(0, layer.CoverRect(VMRect(0, 0, 2, 1)));
    ASSERT_EQ(1, layer.CoverRect(VMRect(4, 2, 5, 4)));
    *layer.PixelAtXY(0, 0) = kA0;
    *layer.PixelAtXY(1, 0) = kA1;
    *layer.PixelAtXY(4, 2) = kB0;
    *layer.PixelAtXY(4, 3) = kB1;
}

Bytes RecordOf(LayerObjectDraw& layer)
{
    TQMemoryFile file;
    EXPECT_TRUE(file.Create(1024, false));
    EXPECT_TRUE(layer.WriteHeader(&file));
    EXPECT_TRUE(layer.WriteBody(&file));
    return ContentOf(file);
}

// A body: count, then each block's rectangle and pixel bytes as given.
Bytes Body(int32_t count, const std::vector<VMRect>& rects, size_t pixelBytesEach, bool pivot)
{
    // The count, the rectangles and the number of pixel bytes are independent of one another,
    // which lets callers build bodies that contradict themselves. The pivot part is nine bytes: a
    // set flag and two four-byte coordinates.
    ByteWriter w;
    w.I32(count);
    for (const VMRect& r : rects) {
        w.I32(r.left).I32(r.top).I32(r.right).I32(r.bottom);
        for (size_t i = 0; i < pixelBytesEach; ++i) w.U8(static_cast<uint8_t>(i));
    }
    if (pivot) w.U8(1).U32(0).U32(0);
    return w.bytes;
}

Bytes WithoutLastByte(Bytes bytes)
{
    // The argument is a copy, so the caller's bytes stay whole. It must not be empty: pop_back
    // needs an element.
    bytes.pop_back();
    return bytes;
}

} // namespace

TEST(LayerRecord, WritesTheGoldenBytes)
{
    LayerObjectDraw layer(nullptr, "", 10, 10);
    BuildFixtureLayer(layer);
    const Bytes golden = ReadWholeFile(tqtest::SourcePath("tests/document/data/layer-record.bin"));
    // Stops on a file that gave no bytes, which would otherwise turn up below as a puzzling
    // mismatch.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(golden, RecordOf(layer));
}

TEST(LayerRecord, ReadsTheGoldenBytesThroughTheFactory)
{
    LayerOwner document;
    const Bytes golden = ReadWholeFile(tqtest::SourcePath("tests/document/data/layer-record.bin"));
    ASSERT_FALSE(golden.empty());
    ByteStream stream(golden);
    LayerObject* made = CreateLayerObject(kLayerKindDraw, &document, stream.Get());
    ASSERT_NE(nullptr, made);
    ASSERT_TRUE(made->ReadBody(&document, stream.Get(), 0, kLayerDataVersion));
    LayerObjectDraw* layer = static_cast<LayerObjectDraw*>(made);
    EXPECT_EQ(1, layer->blendMode);
    EXPECT_EQ(80, layer->opacity);
    EXPECT_EQ(1, layer->visible);
    EXPECT_EQ(1, layer->protectOpacity);
    EXPECT_EQ(0, layer->maskWithBelow);
    EXPECT_EQ(3, layer->groupId);
    EXPECT_EQ(1, layer->pivotSet);
    EXPECT_EQ(1.5f, layer->pivotX);
    EXPECT_EQ(-2.25f, layer->pivotY);
    ASSERT_EQ(2, layer->GetBlockCount());
    EXPECT_TRUE(SamePixel(kA0, *layer->PixelAtXY(0, 0)));
    EXPECT_TRUE(SamePixel(kA1, *layer->PixelAtXY(1, 0)));
    EXPECT_TRUE(SamePixel(kB0, *layer->PixelAtXY(4, 2)));
    EXPECT_TRUE(SamePixel(kB1, *layer->PixelAtXY(4, 3)));
    const TQString name = layer->GetName();
    EXPECT_EQ(std::string("レイヤー1"), std::string(name.data, static_cast<size_t>(name.length)));
    // And it writes the same bytes again.
    EXPECT_EQ(golden, RecordOf(*layer));
    made->Release();
}

TEST(LayerRecord, VersionZeroTagHasNoPivot)
{
    // A 1 x 1 block needs eight bytes and the body ends right there, so the read can succeed only
    // if no pivot is looked for.
    const Bytes body = Body(1, {VMRect(0, 0, 1, 1)}, 8, false);
    LayerObjectDraw layer(nullptr, "", 4, 4);
    ByteStream stream(body);
    ASSERT_TRUE(layer.ReadBody(nullptr, stream.Get(), TQFourCC("Lnm0"), kLayerDataVersion));
    EXPECT_EQ(0, layer.pivotSet);
    EXPECT_EQ(1, layer.GetBlockCount());
    // Version "1" reads the pivot fields.
    const Bytes withPivot = Body(0, {}, 0, true);
    LayerObjectDraw other(nullptr, "", 4, 4);
    ByteStream stream2(withPivot);
    ASSERT_TRUE(other.ReadBody(nullptr, stream2.Get(), TQFourCC("Lnm1"), kLayerDataVersion));
    EXPECT_EQ(1, other.pivotSet);
}

TEST(LayerRecord, BodyIsCroppedToTheCanvas)
{
    // The stored block is 8 wide and 2 high at eight bytes a pixel, 128 bytes. On the 4 x 4 canvas
    // x is cut from -2..6 to 0..4, while y 1..3 fits already.
    const Bytes body = Body(1, {VMRect(-2, 1, 6, 3)}, 8 * 8 * 2, true);
    LayerObjectDraw layer(nullptr, "", 4, 4);
    ByteStream stream(body);
    ASSERT_TRUE(layer.ReadBody(nullptr, stream.Get(), 0, kLayerDataVersion));
    ASSERT_EQ(1, layer.GetBlockCount());
    const VMRect& r = layer.GetBlock(0)->GetRect();
    EXPECT_TRUE(r.left == 0 && r.top == 1 && r.right == 4 && r.bottom == 3);
}

TEST(LayerRecord, DamagedBodiesAreRefusedWithoutHugeAllocations)
{
    struct Case {
        const char* what;
        // Tag 0 means the current form. The last two rows have bodies that are in order, so it is
        // the tag that gets them refused.
        uint32_t tag;
        // Some rows in numbers: 2 x 2 pixels need 32 bytes and get 31; 5121 is one past the
        // largest side; a second block that is promised but absent leaves nine pivot bytes where a
        // 16-byte rectangle is expected; the largest block claims 5120 x 5120 x 8 = 209715200
        // bytes and brings 64.
        Bytes body;
    } cases[] = {
        {"negative count", 0, Body(-1, {}, 0, true)},
        {"no count", 0, Bytes(3, 0)},
        {"zero width block", 0, Body(1, {VMRect(0, 0, 0, 5)}, 0, true)},
        {"5121 wide block", 0, Body(1, {VMRect(0, 0, 5121, 1)}, 5121 * 8, true)},
        {"inverted block", 0, Body(1, {VMRect(5, 5, 1, 1)}, 0, true)},
        {"pixels cut short", 0, Body(1, {VMRect(0, 0, 2, 2)}, 31, false)},
        {"largest block, few bytes", 0, Body(1, {VMRect(0, 0, 5120, 5120)}, 64, true)},
        {"count beyond the blocks", 0, Body(2, {VMRect(0, 0, 1, 1)}, 8, true)},
        {"pivot cut short", 0, WithoutLastByte(Body(0, {}, 0, true))},
        // Blocks of one layer never overlap (two 50 % blocks would count twice).
        {"overlapping blocks", 0, Body(2, {VMRect(0, 0, 2, 2), VMRect(1, 1, 3, 3)}, 32, true)},
        {"block inside another", 0, Body(2, {VMRect(0, 0, 4, 4), VMRect(1, 1, 2, 2)}, 128, true)},
        {"same block twice", 0, Body(2, {VMRect(3, 3, 4, 4), VMRect(3, 3, 4, 4)}, 8, true)},
        {"overlap among many", 0,
         Body(4, {VMRect(0, 0, 1, 1), VMRect(5, 5, 6, 6), VMRect(2, 0, 4, 8), VMRect(3, 7, 9, 9)}, 96, true)},
        {"text tag", TQFourCC("Ltx2"), Body(0, {}, 0, true)},
        {"newer version", TQFourCC("Lnm3"), Body(0, {}, 0, true)},
    };
    for (const Case& c : cases) {
        // Declared first so that it is destroyed last, after the scope that installs it and the
        // layer that may hold memory from it.
        RefusingHeap heap;
        ScopedMainHeap scope(&heap);
        LayerObjectDraw layer(nullptr, "", 16, 16);
        ByteStream stream(c.body);
        EXPECT_FALSE(layer.ReadBody(nullptr, stream.Get(), c.tag, kLayerDataVersion)) << c.what;
        // The limit of 1 MiB holds even for the block that claims some 200 MB, so a size has to be
        // weighed against the bytes left in the stream before memory is asked for.
        EXPECT_LT(heap.largest, 1024u * 1024u) << c.what;
    }
}

TEST(LayerRecord, TouchingBlocksAreKeptAndOverlapOutsideTheCanvasDoesNotCount)
{
    // Edges that only touch are no overlap.
    const Bytes touching = Body(3, {VMRect(0, 0, 2, 2), VMRect(2, 0, 4, 2), VMRect(0, 2, 4, 3)}, 32, true);
    // The first two blocks share the edge x = 2, and the third touches both at y = 2. Each holds
    // exactly 32 bytes: 2 x 2 or 4 x 1 pixels.
    LayerObjectDraw layer(nullptr, "", 8, 8);
    ByteStream stream(touching);
    ASSERT_TRUE(layer.ReadBody(nullptr, stream.Get(), 0, kLayerDataVersion));
    EXPECT_EQ(3, layer.GetBlockCount());
    // Overlap left of the canvas is cropped away with it.
    const Bytes outside = Body(2, {VMRect(-5, 0, 0, 2), VMRect(-3, 0, 2, 2)}, 80, true);
    LayerObjectDraw cropped(nullptr, "", 8, 8);
    ByteStream stream2(outside);
    ASSERT_TRUE(cropped.ReadBody(nullptr, stream2.Get(), 0, kLayerDataVersion));
    // The two blocks overlap in x -3..0. The first, -5..0, is cropped to nothing and dropped; the
    // second, -3..2, keeps 0..2. The overlap check therefore has to work on the cropped
    // rectangles.
    ASSERT_EQ(1, cropped.GetBlockCount());
    const VMRect& r = cropped.GetBlock(0)->GetRect();
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 2 && r.bottom == 2);
}

TEST(LayerRecord, ChannelsAboveFullAreBroughtIntoRange)
{
    // Stored 0xFFFF channels are full (65280), so an opaque white stays an
    // opaque white instead of carrying into the next byte on export.
    ByteWriter w;
    w.I32(2);
    w.I32(0).I32(0).I32(1).I32(1);
    w.U32(0xFFFFFFFFu).U32(0xFFFFFFFFu);
    w.I32(1).I32(0).I32(2).I32(1);
    // The low half of each 32-bit value is stored first, so 0xFF01FF00 yields r 0xFF00 and then g
    // 0xFF01.
    w.U32(0xFF01FF00u).U32(0x8000FFFFu);  // r 0xFF00, g 0xFF01, b 0xFFFF, a 0x8000
    w.U8(0).U32(0).U32(0);
    LayerObjectDraw layer(nullptr, "", 4, 4);
    ByteStream stream(w.bytes);
    ASSERT_TRUE(layer.ReadBody(nullptr, stream.Get(), 0, kLayerDataVersion));
    EXPECT_TRUE(SamePixel(TQColor64{0xFF00, 0xFF00, 0xFF00, 0xFF00}, *layer.PixelAtXY(0, 0)));
    // Alpha 0x8000 is below full and stays; just the channels above 0xFF00 are lowered.
    EXPECT_TRUE(SamePixel(TQColor64{0xFF00, 0xFF00, 0xFF00, 0x8000}, *layer.PixelAtXY(1, 0)));
    uint32_t argb = 0;
    layer.CopyToArgb32(&argb, VMRect(0, 0, 1, 1), nullptr, false);
    EXPECT_EQ(0xFFFFFFFFu, argb);
}
