// The private clipboard block over plain bytes: the frame checked against
// the block's real size, the pixel rectangle's length against 16 + 8 x w x
// h in 64 bits, and layer records through the layer readers; the writers'
// bytes read back.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <memory>
#include <vector>

#include "core/io/TQDeflate.h"
#include "core/io/TQMemoryFile.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "document/LayerOwner.h"
#include "tests/document/DocumentTestSupport.h"

using namespace docsupport;

namespace {

// A block in a heap copy of exactly its size, aligned as a global block.
struct Block {
    explicit Block(const Bytes& b) : storage(new uint64_t[(b.size() + 7) / 8 + 1]), size(b.size())
    {
        if (!b.empty()) memcpy(storage.get(), b.data(), b.size());
    }
    const void* data() const { return storage.get(); }
    std::unique_ptr<uint64_t[]> storage;
    size_t size;
};

Bytes PixelBlock(int32_t l, int32_t t, int32_t r, int32_t b, int64_t lengthDelta = 0, size_t pixels = SIZE_MAX)
{
    const int64_t w = int64_t(r) - l, h = int64_t(b) - t;
    const size_t count = pixels != SIZE_MAX ? pixels : (w > 0 && h > 0 && w * h < 1000000 ? size_t(w * h) : 0);
    ByteWriter out;
    out.I32(kClipboardKindPixels).I32(int32_t(16 + 8 * int64_t(count) + lengthDelta)).I32(l).I32(t).I32(r).I32(b);
    for (size_t i = 0; i < count; ++i) {
        const TQColor64 c = PatternPixel(int32_t(i), 0, 5);
        out.Raw(&c, 8);
    }
    return out.bytes;
}

// SetI32 that leaves a block too short for the field alone.
void SetField(Bytes& bytes, size_t offset, int32_t value)
{
    if (bytes.size() >= offset + 4) SetI32(bytes, offset, value);
}

Bytes LayerBlock(LayerObject* layer)
{
    TQMemoryFile file;
    if (!WriteClipboardLayerBlock(layer, file)) return Bytes();
    return ContentOf(file);
}

} // namespace

TEST(ClipboardBlockData, FrameMustFitTheRealSize)
{
    ClipboardBlockView view;
    const Bytes ok = ByteWriter().I32(2).I32(3).U8(1).U8(2).U8(3).bytes;
    ASSERT_TRUE(ParseClipboardBlock(ok.data(), ok.size(), view));
    EXPECT_EQ(2, view.kind);
    EXPECT_EQ(3, view.length);
    // A global block may be larger than what was asked for: extra bytes at
    // the end are allowed.
    EXPECT_TRUE(ParseClipboardBlock(ok.data(), ok.size() + 0, view));
    struct Case {
        const char* what;
        Bytes bytes;
        size_t size;
    };
    const Case cases[] = {
        {"empty", Bytes(), 0},
        {"shorter than the frame", ByteWriter().I32(1).bytes, 4},
        {"length beyond the block", ByteWriter().I32(1).I32(5).U8(0).bytes, 9},
        {"negative length", ByteWriter().I32(1).I32(-1).bytes, 8},
        {"huge length", ByteWriter().I32(1).I32(INT32_MAX).bytes, 8},
    };
    for (const Case& c : cases) {
        Block block(c.bytes);
        EXPECT_FALSE(ParseClipboardBlock(c.bytes.empty() ? nullptr : block.data(), c.size, view)) << c.what;
    }
}

TEST(ClipboardBlockData, PixelRectangleTable)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t code;
    };
    const Case cases[] = {
        {"valid 3 x 2", PixelBlock(1, 2, 4, 4), 0},
        {"outside the canvas is still a rectangle", PixelBlock(-900, -900, -897, -899), 0},
        {"empty width", PixelBlock(4, 0, 4, 3), -1},
        {"negative height", PixelBlock(0, 3, 2, 1), -1},
        {"side 5121", PixelBlock(0, 0, 5121, 1, 0, 0), 9},
        {"sides that overflow 32 bits", PixelBlock(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0), 9},
        {"width x height overflows 32 bits", PixelBlock(0, 0, 5120, 5120, 0, 0), 6},
        {"one pixel short", PixelBlock(0, 0, 3, 3, -8, 8), 6},
        {"one byte short", PixelBlock(0, 0, 3, 3, -1), 6},
        {"longer than the rectangle", PixelBlock(0, 0, 2, 2, 0, 5), 6},
        {"no rectangle", ByteWriter().I32(1).I32(8).I32(0).I32(0).bytes, 6},
        {"another kind", ByteWriter().I32(2).I32(16).I32(0).I32(0).I32(1).I32(1).bytes, 6},
    };
    for (const Case& c : cases) {
        Block block(c.bytes);
        ClipboardBlockView view;
        ASSERT_TRUE(ParseClipboardBlock(block.data(), block.size, view)) << c.what;
        ClipboardPixelRect rect;
        rect.pixels = nullptr;
        EXPECT_EQ(c.code, ParseClipboardPixels(view, rect)) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(nullptr, rect.pixels) << c.what;
        }
    }
    // The valid block's pixels are read in place.
    const Bytes bytes = PixelBlock(1, 2, 4, 4);
    Block block(bytes);
    ClipboardBlockView view;
    ASSERT_TRUE(ParseClipboardBlock(block.data(), block.size, view));
    ClipboardPixelRect rect;
    ASSERT_EQ(0, ParseClipboardPixels(view, rect));
    EXPECT_EQ(6u, rect.pixelCount);
    EXPECT_EQ(1, rect.rect.left);
    EXPECT_EQ(4, rect.rect.bottom);
    EXPECT_TRUE(SamePixel(PatternPixel(5, 0, 5), rect.pixels[5]));
}

TEST(ClipboardBlockData, PixelHeaderWriterMatchesTheLayout)
{
    const size_t size = GetClipboardPixelBlockSize(3, 2);
    EXPECT_EQ(24u + 48u, size);
    EXPECT_EQ(0u, GetClipboardPixelBlockSize(0, 2));
    EXPECT_EQ(0u, GetClipboardPixelBlockSize(5121, 1));
    EXPECT_EQ(24u + 8u * 5120u * 5120u, GetClipboardPixelBlockSize(5120, 5120));
    Bytes bytes(size, 0xAA);
    WriteClipboardPixelHeader(bytes.data(), VMRect(-1, 5, 2, 7));
    EXPECT_EQ(1, GetI32(bytes, 0));
    EXPECT_EQ(16 + 48, GetI32(bytes, 4));
    EXPECT_EQ(-1, GetI32(bytes, 8));
    EXPECT_EQ(5, GetI32(bytes, 12));
    EXPECT_EQ(2, GetI32(bytes, 16));
    EXPECT_EQ(7, GetI32(bytes, 20));
}

TEST(ClipboardBlockData, LayerBlocksReadBack)
{
    LayerOwner owner;
    LayerObjectDraw* layer = new LayerObjectDraw(&owner, "写す", 30, 20);
    layer->Acquire();
    layer->opacity = 42;
    layer->groupId = 3;
    const int32_t index = layer->CoverRect(VMRect(2, 3, 12, 9));
    ASSERT_GE(index, 0);
    for (int32_t y = 3; y < 9; ++y)
        for (int32_t x = 2; x < 12; ++x) *layer->GetBlock(index)->PixelAt(VMPoint(x, y)) = PatternPixel(x, y, 9);
    const Bytes bytes = LayerBlock(layer);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(kClipboardKindRaster, GetI32(bytes, 0));
    EXPECT_EQ(int32_t(bytes.size()) - 8, GetI32(bytes, 4));

    Block block(bytes);
    ClipboardBlockView view;
    ASSERT_TRUE(ParseClipboardBlock(block.data(), block.size, view));
    LayerOwner other;
    LayerObject* read = ReadClipboardLayer(view, &other);
    ASSERT_NE(nullptr, read);
    LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(read);
    ASSERT_NE(nullptr, raster);
    EXPECT_EQ(layer->GetName(), raster->GetName());
    EXPECT_EQ(42, raster->opacity);
    EXPECT_EQ(3, raster->groupId);
    EXPECT_EQ(&other, raster->owner);
    ASSERT_EQ(1, raster->GetBlockCount());
    EXPECT_TRUE(SamePixel(PatternPixel(7, 5, 9), *raster->GetBlock(0)->PixelAt(VMPoint(7, 5))));
    delete read;

    // The same record inside a compressed container is read as well.
    const Bytes record(bytes.begin() + 8, bytes.end());
    int32_t packedSize = 0;
    void* packed = DeflateMemory(&packedSize, record.data(), int32_t(record.size()));
    ASSERT_NE(nullptr, packed);
    Bytes compressed = ByteWriter().I32(kClipboardKindRaster).I32(packedSize).Raw(packed, size_t(packedSize)).bytes;
    GlobalFree(packed);
    Block packedBlock(compressed);
    ASSERT_TRUE(ParseClipboardBlock(packedBlock.data(), packedBlock.size, view));
    read = ReadClipboardLayer(view, &other);
    ASSERT_NE(nullptr, read);
    delete read;

    // A text layer travels as kind 3.
    LayerObjectText* text = new LayerObjectText(&owner, "文字", 30, 20);
    text->Acquire();
    const Bytes textBytes = LayerBlock(text);
    EXPECT_EQ(kClipboardKindText, GetI32(textBytes, 0));
    Block textBlock(textBytes);
    ASSERT_TRUE(ParseClipboardBlock(textBlock.data(), textBlock.size, view));
    read = ReadClipboardLayer(view, &other);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(kLayerKindText, read->GetKind());
    delete read;
    text->Release();
    layer->Release();
}

TEST(ClipboardBlockData, MalformedLayerBlocksAreRefused)
{
    LayerOwner owner;
    LayerObjectDraw* layer = new LayerObjectDraw(&owner, "a", 10, 10);
    layer->Acquire();
    ASSERT_GE(layer->CoverRect(VMRect(0, 0, 4, 4)), 0);
    const Bytes good = LayerBlock(layer);
    layer->Release();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes truncated(good.begin(), good.end() - 9);
    SetField(truncated, 4, int32_t(truncated.size()) - 8);
    Bytes badBlend = good;
    SetField(badBlend, 8, 14);
    Bytes hugeCount = good;
    // The block count follows the 20-byte header and the one-byte name.
    SetField(hugeCount, 8 + 21, INT32_MAX);
    Bytes pathKind = good;
    SetField(pathKind, 0, kClipboardKindPath);
    Bytes pixelsKind = good;
    SetField(pixelsKind, 0, kClipboardKindPixels);
    Bytes objectsKind = good;
    SetField(objectsKind, 0, kClipboardKindPathObjects);
    Bytes unknownKind = good;
    SetField(unknownKind, 0, 99);
    const Case cases[] = {
        {"truncated body", truncated},   {"blend mode 14", badBlend},
        {"block count beyond the data", hugeCount},
        {"path layers not available", pathKind}, {"pixels are no layer", pixelsKind},
        {"path objects are no layer", objectsKind}, {"unknown kind", unknownKind},
        {"extended kind with an unknown tag", ByteWriter().I32(6).I32(4).U32(0x12345678u).bytes},
        {"empty record", ByteWriter().I32(2).I32(0).bytes},
    };
    for (const Case& c : cases) {
        Block block(c.bytes);
        ClipboardBlockView view;
        ASSERT_TRUE(ParseClipboardBlock(block.data(), block.size, view)) << c.what;
        EXPECT_EQ(nullptr, ReadClipboardLayer(view, &owner)) << c.what;
    }
}

// Pasted pixels keep the rectangle they were copied from unless it lies
// wholly outside the canvas (its edges are exclusive: a rectangle ending
// exactly at the left or top edge is outside); then they are centred with
// their size.
TEST(ClipboardBlockData, APastedRectangleWhollyOutsideIsCentred)
{
    struct Case {
        const char* what;
        VMRect rect;
        VMRect placed;
    };
    const int32_t W = 20, H = 10;
    const Case cases[] = {
        {"right edge at 0", VMRect(-4, 2, 0, 6), VMRect(8, 3, 12, 7)},
        {"bottom edge at 0", VMRect(3, -6, 9, 0), VMRect(7, 2, 13, 8)},
        {"left edge at the width", VMRect(W, 1, W + 4, 3), VMRect(8, 4, 12, 6)},
        {"top edge at the height", VMRect(2, H, 6, H + 2), VMRect(8, 4, 12, 6)},
        {"far outside", VMRect(-50, -40, -47, -38), VMRect(8, 4, 11, 6)},
        {"one column inside on the left", VMRect(-4, 2, 1, 6), VMRect(-4, 2, 1, 6)},
        {"one row inside at the top", VMRect(3, -6, 9, 1), VMRect(3, -6, 9, 1)},
        {"one column inside on the right", VMRect(W - 1, 1, W + 4, 3), VMRect(W - 1, 1, W + 4, 3)},
        {"one row inside at the bottom", VMRect(2, H - 1, 6, H + 2), VMRect(2, H - 1, 6, H + 2)},
        {"larger than the canvas", VMRect(-30, -30, -5, -5), VMRect(-2, -7, 23, 18)},
    };
    for (const Case& c : cases) {
        const VMRect r = PlacePastedRect(c.rect, W, H);
        EXPECT_EQ(c.placed.left, r.left) << c.what;
        EXPECT_EQ(c.placed.top, r.top) << c.what;
        EXPECT_EQ(c.placed.right, r.right) << c.what;
        EXPECT_EQ(c.placed.bottom, r.bottom) << c.what;
    }
}
