// The selection as a layer and the selection tiled over a layer: pixels,
// undo and redo, and a failed tiling that keeps the old layer. A layer or
// sub-layer to the clipboard, read back from the session's clipboard: the
// block's kind for each kind of object, the record, the bitmap's size.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayerTestSupportWin32.h"
#include "docwindow/DocumentClipboard.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "document/LayerObjectText.h"

using layertest::Capture;
using layertest::Difference;
using layertest::DocumentState;
using layertest::FakePathLayer;
using layertest::FakePathObject;
using layertest::LayerDocument;
using layertest::NameOf;

namespace {

// The helpers write the selection straight into the document's mask, count and bounds, so making
// one adds no undo step and Steps() counts only the operation under test.
class SelectionLayers : public LayerDocument {
protected:
    // A selection over r (exclusive) whose strength is value(x, y).
    template <typename F>
    void Select(const VMRect& r, F value)
    {
        DocumentWindow& d = doc();
        // The whole mask is cleared first, because only the pixels of r are written below and an
        // earlier selection would otherwise remain outside it.
        memset(d.selectionMask, 0, static_cast<size_t>(d.maskLength));
        int32_t count = 0;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint8_t v = value(x, y);
                d.selectionMask[static_cast<size_t>(y) * d.width + x] = v;
                // The count is of pixels with any strength at all, so a soft pixel of strength 31
                // counts as much as a full one.
                if (v) ++count;
            }
        }
        d.selectionCount = count;
        // The bounds are inclusive, unlike r: (4, 4, 12, 8) is stored as (4, 4, 11, 7). They are
        // not shrunk where value() gives 0.
        d.selectionBounds = VMRect(r.left, r.top, r.right - 1, r.bottom - 1);
    }
    std::vector<uint8_t> SelectionBytes()
    {
        // Returns a copy, so the bytes can still be compared after the document has cleared its
        // own mask.
        const uint8_t* m = doc().selectionMask;
        return std::vector<uint8_t>(m, m + static_cast<size_t>(doc().width) * doc().height);
    }
    uint32_t LayerPixel(int32_t index, int32_t x, int32_t y)
    {
        return Color64ToArgb32(*Raster(index)->PixelAtXY(x, y));
    }
};

TEST_F(SelectionLayers, BothRefuseWithoutASelection)
{
    MakeLayers(20, 20, {"a"});
    // The argument -1 stands for the current layer here, while the result -1 is the refusal.
    EXPECT_EQ(-1, doc().SelectionToLayer(-1));
    EXPECT_EQ(-1, doc().TileSelection(-1));
    EXPECT_EQ(0, Steps());
}

TEST_F(SelectionLayers, SelectionToLayerIsWhiteWithTheSelectionAsAlpha)
{
    MakeLayers(20, 20, {"a", "b"});
    doc().currentLayer = 1;
    // Taken before the selection is made, although the undo below brings the selection back. The
    // comparison therefore leaves the selection out, and its count, bounds and mask are checked on
    // their own.
    const DocumentState before = Capture(doc());
    // A soft edge: the strength grows to the right.
    Select(VMRect(4, 4, 12, 8), [](int32_t x, int32_t) { return static_cast<uint8_t>(32 * (x - 3) - 1); });
    // These are copies by value and have to be taken before the call, which clears the selection.
    const int32_t selected = doc().selectionCount;
    const VMRect bounds = doc().selectionBounds;
    const std::vector<uint8_t> mask = SelectionBytes();
    ASSERT_EQ(0, doc().SelectionToLayer(-1));
    ASSERT_EQ(3, doc().layers.GetCount());
    // The new layer takes the index of the current one and pushes "b" to index 2. As currentLayer
    // stays 1, the new layer is now the current one.
    EXPECT_EQ(1, doc().currentLayer);
    EXPECT_EQ("描画レイヤー1", NameOf(doc().layers[1]));
    EXPECT_EQ(1, Raster(1)->GetBlockCount()) << "one block over the selection bounds";
    const VMRect block = Raster(1)->GetBlock(0)->GetRect();
    EXPECT_EQ(4, block.left);
    EXPECT_EQ(4, block.top);
    // The block's right and bottom are exclusive, so they are one more than the inclusive
    // selection bounds (11 and 7).
    EXPECT_EQ(12, block.right);
    EXPECT_EQ(8, block.bottom);
    // The alpha must equal the mask strength: x = 4 gives 32 * 1 - 1 = 31 and x = 11 gives 32 * 8
    // - 1 = 255. The colour stays white even where the alpha is low.
    for (int32_t x = 4; x < 12; ++x) {
        const uint32_t p = LayerPixel(1, x, 5);
        EXPECT_EQ(0x00FFFFFFu, p & 0x00FFFFFFu);
        EXPECT_EQ(static_cast<uint32_t>(32 * (x - 3) - 1), p >> 24) << x;
    }
    EXPECT_EQ(0, doc().selectionCount) << "the selection is gone";
    EXPECT_EQ(1, Steps());
    const DocumentState after = Capture(doc());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    // The undo gives the selection back, byte for byte.
    EXPECT_EQ(selected, doc().selectionCount);
    EXPECT_EQ(bounds.left, doc().selectionBounds.left);
    EXPECT_EQ(bounds.bottom, doc().selectionBounds.bottom);
    EXPECT_EQ(mask, SelectionBytes());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ("", Difference(after, Capture(doc()), true));
    EXPECT_EQ(0, doc().selectionCount);
}

TEST_F(SelectionLayers, TilingRepeatsTheSelectionOverTheCanvas)
{
    MakeLayers(100, 60, {"a"});
    // Every pixel of the layer a colour of its own.
    LayerObjectDraw* layer = Raster(0);
    // The layer holds its pixels in blocks, so the area is covered before the loop writes through
    // PixelAtXY.
    ASSERT_GE(layer->CoverRect(VMRect(0, 0, 100, 60)), 0);
    // x goes into the green byte and y into the blue one, so (40, 20) becomes 0xFF002814. Both
    // stay below 256, and a pixel read later tells where it was copied from.
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 100; ++x) *layer->PixelAtXY(x, y) = Argb32ToColor64(0xFF000000u | (x << 8) | y);
    Recomposite();
    const DocumentState before = Capture(doc());
    // The tile is 10 x 10 and its left edge, 35, is no multiple of 10. A tiling that started at
    // the canvas origin instead of the selection would be off by 5 in x.
    Select(VMRect(35, 20, 45, 30), [](int32_t, int32_t) { return static_cast<uint8_t>(255); });
    ASSERT_EQ(0, doc().TileSelection(-1));
    EXPECT_NE(layer, doc().layers[0]) << "a new layer object replaces the old one";
    for (int32_t y = 20; y < 30; ++y)
        for (int32_t x = 35; x < 45; ++x) ASSERT_EQ(0xFF000000u | (x << 8) | y, LayerPixel(0, x, y));
    // The origin is 35 pixels left of the selection, three and a half tiles, so it shows the
    // tile's column 5, x = 40. It is 20 pixels above, exactly two tiles, so it shows row 0, y =
    // 20.
    EXPECT_EQ(0xFF000000u | (40 << 8) | 20, LayerPixel(0, 0, 0));
    // Neither step divides the tile size of 10, so the samples fall on changing offsets within the
    // tile.
    for (int32_t y = 0; y < 60; y += 7) {
        for (int32_t x = 0; x < 100; x += 3) {
            // The remainder of a negative number is negative in C++, so 10 is added before the
            // second remainder. For x = 0, -35 % 10 is -5, which becomes 5.
            const int32_t sx = 35 + ((x - 35) % 10 + 10) % 10;
            const int32_t sy = 20 + ((y - 20) % 10 + 10) % 10;
            ASSERT_EQ(0xFF000000u | (sx << 8) | sy, LayerPixel(0, x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(1, Steps());
    const DocumentState after = Capture(doc());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ("", Difference(after, Capture(doc()), true));
}

TEST_F(SelectionLayers, ATilingThatFailsKeepsTheOldLayer)
{
    MakeLayers(64, 64, {"a"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 30, 30), 0xFFFF0000u));
    Recomposite();
    Select(VMRect(5, 5, 10, 10), [](int32_t, int32_t) { return static_cast<uint8_t>(255); });
    const DocumentState before = Capture(doc());
    LayerObject* old = doc().layers[0];
    // Leaves 1024 bytes to allocate, far too few for the 4096 pixels of a new 64 x 64 layer, so
    // the tiling runs out of memory.
    GetMainHeap()->SetBudget(GetMainHeap()->GetUsedBytes() + 1024);
    // EXPECT and not ASSERT: a failed ASSERT would leave the test here, and the budget of the
    // shared heap would stay in force for later tests.
    EXPECT_EQ(2, doc().TileSelection(0));
    GetMainHeap()->SetBudget(0);
    // The same object must still be in the list, not merely one with equal pixels.
    EXPECT_EQ(old, doc().layers[0]);
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    EXPECT_EQ(0, Steps());
}

TEST_F(SelectionLayers, TilingATextLayerLeavesDrawing)
{
    MakeLayers(32, 32, {"a"});
    LayerObjectText* text = new LayerObjectText(document.get(), "テキストレイヤー1", 32, 32);
    text->Acquire();
    doc().layers.InsertAt(0, text);
    ASSERT_TRUE(Paint(text, VMRect(0, 0, 8, 8), 0xFF00FF00u));
    Select(VMRect(0, 0, 4, 4), [](int32_t, int32_t) { return static_cast<uint8_t>(255); });
    ASSERT_EQ(0, doc().TileSelection(0));
    LayerObjectText* tiled = dynamic_cast<LayerObjectText*>(doc().layers[0]);
    ASSERT_NE(nullptr, tiled) << "the same kind";
    EXPECT_FALSE(tiled->IsEditableText(false));
    EXPECT_TRUE(text->IsEditableText(false)) << "the old layer is untouched (undo puts it back)";
    // Only the top left 8 x 8 pixels were painted, so green at (20, 20) can only come from the
    // tiling.
    EXPECT_EQ(0xFF00FF00u, LayerPixel(0, 20, 20));
    ASSERT_TRUE(doc().Undo());
    // The undo returns the very object that was replaced, so the history step has to keep it alive
    // in the meantime.
    EXPECT_EQ(text, doc().layers[0]);
}

// ---------------------------------------------------------------------------
// Layer to clipboard

class LayerToClipboard : public LayerDocument {
protected:
    void SetUp() override
    {
        LayerDocument::SetUp();
        // The clipboard is shared by the whole session, so a block left by an earlier test could
        // otherwise be taken for the result of this one.
        Empty();
    }
    // Empties the clipboard (a hidden window of the test as its owner).
    void Empty()
    {
        // Opening fails while another window has the clipboard open. The contents then stay as
        // they are, and the test is not stopped.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    // The private block on the clipboard: kind and data (kind 0 when none).
    struct Block {
        int32_t kind = 0;
        std::vector<uint8_t> data;
    };
    Block Read()
    {
        Block out;
        DocumentClipboardCopy copy;
        // A clipboard with nothing to take, with another format such as a bitmap, or with a block
        // that does not parse all give kind 0.
        if (!copy.Take(nullptr) || copy.format != GetDocumentClipboardFormat()) return out;
        ClipboardBlockView view;
        if (!ParseClipboardBlock(copy.bytes, copy.size, view)) return out;
        out.kind = view.kind;
        // The view refers to the bytes held by the local copy, so the data is copied out before
        // that goes away.
        out.data.assign(view.data, view.data + view.length);
        return out;
    }
    // The name of the layer in the block, or "".
    std::string ReadLayerName()
    {
        Block b = Read();
        ClipboardBlockView view{b.kind, b.data.data(), static_cast<int32_t>(b.data.size())};
        LayerObject* layer = ReadClipboardLayer(view, document.get());
        if (!layer) return "";
        // The layer read back belongs to nobody yet. Acquire and Release bracket its use, and the
        // name is copied out before the Release can destroy it.
        layer->Acquire();
        const std::string name = NameOf(layer);
        layer->Release();
        return name;
    }
    // A path layer at the top with a live path object, a path object turned
    // into drawing and a raster sub-layer.
    FakePathLayer* MakePathLayer()
    {
        MakeLayers(16, 16, {"a"});
        FakePathLayer* path = new FakePathLayer(document.get(), "パスレイヤー1", 16, 16);
        path->Acquire();
        doc().layers.InsertAt(0, path);
        FakePathObject* live = new FakePathObject(document.get(), "円パス1", 16, 16);
        FakePathObject* drawn = new FakePathObject(document.get(), "円パス2", 16, 16);
        drawn->converted = true;
        Paint(drawn, VMRect(1, 1, 3, 3), 0xFF112233u);
        LayerObjectDraw* raster = new LayerObjectDraw(document.get(), "描画レイヤー2", 16, 16);
        Paint(raster, VMRect(4, 4, 6, 6), 0xFF445566u);
        // The results are the sub-layer indices the tests use later: 0 live, 1 drawn, 2 raster.
        // ASSERT is not possible in a function that returns a value.
        EXPECT_EQ(0, path->InsertSubLayer(0, live));
        EXPECT_EQ(1, path->InsertSubLayer(1, drawn));
        EXPECT_EQ(2, path->InsertSubLayer(2, raster));
        return path;
    }
};

TEST_F(LayerToClipboard, ARasterLayerAsItsRecordAndPasteEnabled)
{
    MakeLayers(16, 16, {"a"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(2, 3, 7, 9), 0xFF808080u));
    // Clears what earlier calls recorded, so the paste command's state checked below comes from
    // the copy itself.
    shell.ClearRecords();
    ASSERT_EQ(0, doc().CopyLayerToClipboard(0, -1));
    EXPECT_EQ(1, shell.LastState(kCommandPaste));
    DocumentClipboardCopy copy;
    ASSERT_TRUE(copy.Take(nullptr));
    ClipboardBlockView view;
    ASSERT_TRUE(ParseClipboardBlock(copy.bytes, copy.size, view));
    EXPECT_EQ(kClipboardKindRaster, view.kind);
    LayerObject* read = ReadClipboardLayer(view, document.get());
    ASSERT_NE(nullptr, read);
    read->Acquire();
    EXPECT_EQ("a", NameOf(read));
    EXPECT_EQ(layertest::CaptureLayer(doc(), doc().layers[0]).pixels, layertest::CaptureLayer(doc(), read).pixels);
    read->Release();
    EXPECT_EQ(0, Steps()) << "no undo step";
}

TEST_F(LayerToClipboard, AnEmptyRasterLayerIsRefusedAndTheClipboardKept)
{
    MakeLayers(16, 16, {"a", "b"});
    ASSERT_TRUE(Paint(Raster(1), VMRect(0, 0, 2, 2), 0xFF000000u));
    ASSERT_EQ(0, doc().CopyLayerToClipboard(1, -1));
    // An empty raster layer has its own result, 7, apart from the -1 of a bad index. The refusal
    // has to come before the clipboard is emptied, or "b" would be lost.
    EXPECT_EQ(7, doc().CopyLayerToClipboard(0, -1));
    EXPECT_EQ("b", ReadLayerName()) << "the clipboard keeps what it had";
    EXPECT_EQ(-1, doc().CopyLayerToClipboard(2, -1));
    EXPECT_EQ(-1, doc().CopyLayerToClipboard(-1, -1)) << "no current-layer form";
    EXPECT_EQ(-1, doc().CopyLayerToClipboard(0, 0)) << "a raster layer has no sub-layers";
}

TEST_F(LayerToClipboard, KindsOfTheObjects)
{
    FakePathLayer* path = MakePathLayer();
    // The path layer itself, with no pixels: still its record.
    ASSERT_EQ(0, path->GetBlockCount());
    // Unlike an empty raster layer, which is refused with 7, a path layer without pixels is
    // copied.
    ASSERT_EQ(0, doc().CopyLayerToClipboard(0, -1));
    EXPECT_EQ(kLayerKindPath, Read().kind);
    // A live path object: the owner's sub-layer list of that one entry.
    ASSERT_EQ(0, doc().CopyLayerToClipboard(0, 0));
    Block live = Read();
    EXPECT_EQ(kClipboardKindPathObjects, live.kind);
    const char name[] = "円パス1";
    // Eight bytes precede the name, the first of them in the entry count. The name is stored
    // without its terminating zero, as the total has room only for strlen bytes.
    ASSERT_EQ(4u + 4u + strlen(name), live.data.size());
    EXPECT_EQ(1, live.data[0]) << "one entry";
    EXPECT_EQ(0, memcmp(live.data.data() + 8, name, strlen(name)));
    // A path object turned into drawing: the raster layer it has become.
    ASSERT_EQ(0, doc().CopyLayerToClipboard(0, 1));
    Block drawn = Read();
    EXPECT_EQ(kClipboardKindRaster, drawn.kind);
    ClipboardBlockView view{drawn.kind, drawn.data.data(), static_cast<int32_t>(drawn.data.size())};
    LayerObject* read = ReadClipboardLayer(view, document.get());
    ASSERT_NE(nullptr, read) << "readable as a raster layer";
    read->Acquire();
    EXPECT_EQ(0xFF112233u, Color64ToArgb32(*dynamic_cast<LayerObjectDraw*>(read)->PixelAtXY(1, 1)));
    read->Release();
    // A raster sub-layer.
    ASSERT_EQ(0, doc().CopyLayerToClipboard(0, 2));
    EXPECT_EQ(kClipboardKindRaster, Read().kind);
    EXPECT_EQ(-1, doc().CopyLayerToClipboard(0, 3));
}

TEST_F(LayerToClipboard, TheBitmapIsExactlyTheContent)
{
    MakeLayers(16, 16, {"a"});
    // Transparent paint over the whole canvas gives the layer an extent larger than its visible
    // content, so a bitmap sized by that extent would be 16 x 16.
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 16, 16), 0x00000000u));
    ASSERT_TRUE(Paint(Raster(0), VMRect(3, 5, 10, 7), 0xFF204060u));
    ASSERT_EQ(0, doc().CopyLayerImageToClipboard(0, -1));
    DocumentClipboardCopy copy;
    ASSERT_TRUE(copy.Take(nullptr));
    ASSERT_EQ(static_cast<UINT>(CF_DIB), copy.format);
    ASSERT_GE(copy.size, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    memcpy(&header, copy.bytes, sizeof header);
    // The content is (3, 5, 10, 7) with exclusive ends: 10 - 3 = 7 wide and 7 - 5 = 2 high.
    EXPECT_EQ(7, header.biWidth);
    // A DIB stored top-down has a negative height, so only the size is compared.
    EXPECT_EQ(2, std::abs(header.biHeight));

    MakeLayers(16, 16, {"empty"});
    // The image copy reports an empty layer as -1, not as the 7 of CopyLayerToClipboard.
    EXPECT_EQ(-1, doc().CopyLayerImageToClipboard(0, -1));
}

} // namespace
