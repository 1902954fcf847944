// The save walk over a recording saver and the native writer: the calls of
// the layered, merged and single-layer modes, the thumbnail, a refusal that
// stops the walk, a paged-out layer that cannot be read back, and a
// document written by the walk and read back by the load walk equal layer
// for layer and pixel for pixel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "docwindow/exchange/DocumentExchange.h"
#include "docwindow/exchange/DocumentExport.h"
#include "document/LayerObjectDraw.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "tests/docwindow/ExchangeTestSupport.h"
#include "tests/document/DocumentTestSupport.h"

using namespace exchangetest;
using namespace docsupport;

namespace {

// A small document of raster layers over plain vectors.
struct SmallDocument {
    // Both buffers hold one entry per canvas pixel, row by row, and the sizes are multiplied as
    // size_t so the product is not formed in 32 bits. The composite starts opaque white whatever
    // the layers contain, so a test can tell whether an image came from the composite or from a
    // layer.
    SmallDocument(int32_t w, int32_t h) : width(w), height(h), composite(size_t(w) * size_t(h)), scratch(size_t(w) * size_t(h))
    {
        for (TQColor64& c : composite) c = Argb32ToColor64(0xFFFFFFFFu);
    }
    // Gives back the reference that Add took for each layer. The body runs before any member is
    // destroyed, so the owner the layers were built with still exists here.
    ~SmallDocument()
    {
        for (int32_t i = 0; i < layers.GetCount(); ++i) layers[i]->Release();
    }
    // Layers are stored in call order, so the first one added has index 0. The document keeps the
    // reference; callers must not release the returned pointer. An area whose right is not beyond
    // its left leaves the layer without any pixels, which is how the tests make an empty layer.
    LayerObjectDraw* Add(const char* name, uint32_t seed, const VMRect& area)
    {
        LayerObjectDraw* layer = new LayerObjectDraw(&owner, name, width, height);
        layer->Acquire();
        layers.Add(layer);
        if (area.right > area.left) {
            // The block that CoverRect names is taken to hold the whole area, and it is addressed
            // in canvas coordinates. Right and bottom are exclusive: (2, 3, 9, 8) fills columns 2
            // to 8 and rows 3 to 7.
            const int32_t index = layer->CoverRect(area);
            ImageBlock* block = layer->GetBlock(index);
            for (int32_t y = area.top; y < area.bottom; ++y)
                for (int32_t x = area.left; x < area.right; ++x) *block->PixelAt(VMPoint(x, y)) = PatternPixel(x, y, seed);
        }
        return layer;
    }
    // The result borrows the layer array and both buffers, so it must not outlive this object. It
    // copies the canvas colour, so a test has to set that before calling.
    DocumentSource Source()
    {
        DocumentSource s;
        s.width = width;
        s.height = height;
        s.canvasColour = canvasColour;
        s.grid = MakeDocumentGridInfo(true, false, 20, 10, 0x3F00FF00u);
        s.layers = &layers;
        s.composite = composite.data();
        s.scratch = scratch.data();
        return s;
    }
    LayerOwner owner;
    int32_t width;
    int32_t height;
    uint32_t canvasColour = 0xFFFFFFFFu;
    TQArray<LayerObject*> layers;
    std::vector<TQColor64> composite;
    std::vector<uint32_t> scratch;
};

} // namespace

TEST(DocumentSaveWalk, LayeredModeWritesEveryLayerWithItsPixels)
{
    SmallDocument doc(20, 12);
    LayerObjectDraw* top = doc.Add("上", 1, VMRect(2, 3, 9, 8));
    top->opacity = 55;
    top->blendMode = 4;
    top->visible = 0;
    top->groupId = 2;
    doc.Add("下", 2, VMRect(0, 0, 20, 12));
    RecordingSaver saver;
    // The arguments after the source are the mode, whether alpha is kept, the threshold and the
    // layer index, where -1 takes the whole document.
    ASSERT_TRUE(WriteDocumentToSaver(&saver, doc.Source(), 0, false, 0, -1));
    const std::vector<std::string> expected = {"IsSaver",         "HasPaths",        "SetInfo 20x12 2 0", "WantsThumbnail",
                                               "SetThumbnail 20x12", "SetLayerInfo 0 -1", "SetLayerPixel 0 -1",
                                               "SetLayerInfo 1 -1", "SetLayerPixel 1 -1"};
    EXPECT_EQ(expected, saver.log);
    EXPECT_EQ((std::vector<std::string>{"上", "下"}), saver.names);
    EXPECT_EQ(55, saver.headers[0].opacity);
    EXPECT_EQ(4, saver.headers[0].blend);
    EXPECT_EQ(0, saver.headers[0].visible);
    EXPECT_EQ(2, saver.headers[0].group);
    EXPECT_EQ(1u, saver.grid.flags);
    EXPECT_EQ(20, saver.grid.cellWidth);
    // The layer's own pixels, not blended, transparent elsewhere.
    ASSERT_EQ(2u, saver.images.size());
    // Index 5 * 20 + 4 is column 4 of row 5, inside the filled area. The plain pattern value is
    // expected although the layer has opacity 55 and blend mode 4, because those travel in the
    // header.
    EXPECT_EQ(Color64ToArgb32(PatternPixel(4, 5, 1)), saver.images[0][5 * 20 + 4]);
    EXPECT_EQ(0u, saver.images[0][0]);
}

TEST(DocumentSaveWalk, MergedAndSingleLayerModes)
{
    SmallDocument doc(6, 4);
    doc.Add("a", 1, VMRect(0, 0, 3, 2));
    doc.Add("b", 2, VMRect(1, 1, 6, 4));
    doc.canvasColour = 0xFF00FF00u;
    doc.composite[0] = Argb32ToColor64(0x00000000u);  // a transparent composite pixel

    // Merged: only the info, the thumbnail and one image.
    RecordingSaver merged;
    ASSERT_TRUE(WriteDocumentToSaver(&merged, doc.Source(), 1, false, -1, -1));
    EXPECT_EQ((std::vector<std::string>{"IsSaver", "SetInfo 6x4 1 0", "WantsThumbnail", "SetThumbnail 6x4",
                                        "SetLayerPixel 0 -1"}),
              merged.log);
    EXPECT_EQ(0xFF00FF00u, merged.images[0][0]);  // flattened onto the canvas colour
    // Pixel 1 lies inside layer a, yet white is expected: the merged image is taken from the
    // composite and not rebuilt from the layers.
    EXPECT_EQ(0xFFFFFFFFu, merged.images[0][1]);

    // One layer in a layer mode: written as layer 0 in every call.
    RecordingSaver single;
    single.wantsThumbnail = false;
    // Mode -1 with a layer index still follows the layered path, including the HasPaths question.
    // The thumbnail question is asked too, but the refusal leaves out SetThumbnail.
    ASSERT_TRUE(WriteDocumentToSaver(&single, doc.Source(), -1, false, 0, 1));
    EXPECT_EQ((std::vector<std::string>{"IsSaver", "HasPaths", "SetInfo 6x4 1 0", "WantsThumbnail", "SetLayerInfo 0 -1",
                                        "SetLayerPixel 0 -1"}),
              single.log);
    EXPECT_EQ((std::vector<std::string>{"b"}), single.names);

    // One layer merged: its pixels flattened unless alpha is kept.
    RecordingSaver flat;
    flat.wantsThumbnail = false;
    // With an index, mode 1 reads that layer instead of the composite. Layer a ends at column 3,
    // so pixel 5 of the first row has nothing of its own.
    ASSERT_TRUE(WriteDocumentToSaver(&flat, doc.Source(), 1, false, -1, 0));
    EXPECT_EQ(0xFF00FF00u, flat.images[0][5]);  // outside layer a: the canvas colour
    RecordingSaver kept;
    kept.wantsThumbnail = false;
    ASSERT_TRUE(WriteDocumentToSaver(&kept, doc.Source(), 1, true, -1, 0));
    EXPECT_EQ(0u, kept.images[0][5]);
    EXPECT_EQ(Color64ToArgb32(PatternPixel(1, 0, 1)), kept.images[0][1]);
}

TEST(DocumentSaveWalk, RefusalsStopTheWalk)
{
    SmallDocument doc(5, 5);
    doc.Add("a", 1, VMRect(0, 0, 5, 5));
    doc.Add("b", 2, VMRect(0, 0, 2, 2));
    for (const char* call : {"SetInfo", "SetThumbnail", "SetLayerInfo", "SetLayerPixel"}) {
        RecordingSaver saver;
        saver.refusedCall = call;
        EXPECT_FALSE(WriteDocumentToSaver(&saver, doc.Source(), 0, false, 0, -1)) << call;
        // The refused call is logged itself and has to be the last entry, which proves that
        // nothing followed it. The entries carry arguments, hence a search instead of a
        // comparison.
        EXPECT_NE(std::string::npos, saver.log.back().find(call)) << call;
    }
    // Two layers allow the indices 0 and 1, plus -1 for all. These are the nearest values outside
    // that range, and they are turned down before the saver is told anything but IsSaver.
    for (int32_t index : {2, -2}) {
        RecordingSaver saver;
        EXPECT_FALSE(WriteDocumentToSaver(&saver, doc.Source(), 0, false, 0, index));
        EXPECT_EQ((std::vector<std::string>{"IsSaver"}), saver.log);
    }
    EXPECT_FALSE(WriteDocumentToSaver(nullptr, doc.Source(), 0, false, 0, -1));
}

TEST(DocumentSaveWalk, PagedOutLayerThatCannotBeReadFailsTheSave)
{
    SmallDocument doc(8, 8);
    LayerObjectDraw* layer = doc.Add("a", 1, VMRect(0, 0, 8, 8));
    // A work file that vanished: paged out, and reading it back fails.
    layer->workFileName = TQString("/nonexistent/folder/00000001.dat");
    for (int32_t i = 0; i < layer->GetBlockCount(); ++i) layer->GetBlock(i)->FreePixels();
    ASSERT_TRUE(layer->IsPagedOut());
    RecordingSaver saver;
    EXPECT_FALSE(WriteDocumentToSaver(&saver, doc.Source(), 0, false, 0, -1));
    // The header goes out before the pixels are fetched, so the failure shows up between
    // SetLayerInfo and SetLayerPixel.
    EXPECT_EQ("SetLayerInfo 0 -1", saver.log.back());
    layer->workFileName = TQString();
}

TEST(DocumentSaveWalk, ThumbnailIsTheReducedComposite)
{
    // The expected sizes follow from dividing both sides by the smallest whole factor that brings
    // the longer one to 256 or less, rounding up. 1000 x 300 needs 4 and gives 250 x 75; 257 x 10
    // needs 2 and gives 129 x 5. In the last case one row of three is opaque, so alpha is 255 / 3
    // = 85 (0x55) while the colour stays white.
    struct Case {
        int32_t w, h, tw, th;
        uint32_t first;  // the first thumbnail pixel of an opaque white composite
    };
    // 513 x 1 is reduced by 3: the box of its single row reaches one row
    // above and one below the canvas, which count as transparent.
    const Case cases[] = {{1000, 300, 250, 75, 0xFFFFFFFFu},
                          {256, 256, 256, 256, 0xFFFFFFFFu},
                          {257, 10, 129, 5, 0xFFFFFFFFu},
                          {513, 1, 171, 1, 0x55FFFFFFu}};
    for (const Case& c : cases) {
        SmallDocument doc(c.w, c.h);
        doc.Add("a", 1, VMRect(0, 0, 0, 0));
        RecordingSaver saver;
        ASSERT_TRUE(WriteDocumentToSaver(&saver, doc.Source(), 1, false, 0, -1));
        // Entry 3 is right only for merged mode; a layered walk also logs HasPaths, which would
        // move the thumbnail to entry 4.
        EXPECT_EQ("SetThumbnail " + std::to_string(c.tw) + "x" + std::to_string(c.th), saver.log[3]);
        EXPECT_EQ(c.first, saver.thumbnail[0]);
    }
}

TEST(DocumentSaveWalk, NativeDocumentReadsBackEqual)
{
    SmallDocument doc(41, 29);
    LayerObjectDraw* a = doc.Add("一番上", 11, VMRect(3, 4, 30, 20));
    a->opacity = 70;
    a->blendMode = 2;
    a->protectOpacity = 1;
    a->groupId = 4;
    doc.Add("empty", 0, VMRect(0, 0, 0, 0));
    doc.Add("", 13, VMRect(0, 0, 41, 29));
    doc.canvasColour = 0x00ABCDEFu;

    Tq2ImageSaver saver;
    int32_t mode = 1, keep = 0, threshold = 0;
    // Prepare may change the three settings, so the walk must use them as they stand afterwards.
    // Mode 1 would write a single merged image, yet three layers are read back below.
    ASSERT_EQ(1, saver.Prepare("unused", &mode, &keep, &threshold, nullptr));
    ASSERT_TRUE(WriteDocumentToSaver(&saver, doc.Source(), mode, keep != 0, threshold, -1));
    std::unique_ptr<TQMemoryFile> file(saver.FinishInMemory());
    ASSERT_TRUE(file);
    const Bytes bytes = ContentOf(*file);

    Tq2ImageLoader loader;
    ASSERT_EQ(1, loader.OpenMemory(bytes.data(), int32_t(bytes.size()), false));
    FakeBuilder builder;
    DocumentLoadInfo info;
    // Success is 0 here, but 1 for Prepare and OpenMemory and true for the save walk.
    ASSERT_EQ(0, ReadDocumentFromLoader(&loader, builder, info));
    EXPECT_TRUE(loader.Close());
    EXPECT_EQ(0x00ABCDEFu, info.canvasColour);
    ASSERT_TRUE(builder.gridSet);
    EXPECT_EQ(20, builder.grid.cellWidth);
    EXPECT_EQ(10, builder.grid.cellHeight);
    EXPECT_EQ(0x3F00FF00u, builder.grid.colour);
    EXPECT_EQ(1u, builder.grid.flags);
    ASSERT_EQ(3u, builder.layers.size());
    for (int32_t i = 0; i < 3; ++i) {
        LayerObjectDraw* original = dynamic_cast<LayerObjectDraw*>(doc.layers[i]);
        LayerObjectDraw* read = dynamic_cast<LayerObjectDraw*>(builder.layers[size_t(i)]);
        ASSERT_NE(nullptr, read);
        // An empty name comes back as the document's default name.
        EXPECT_EQ(i == 2 ? TQString("既定") : original->GetName(), read->GetName()) << i;
        EXPECT_EQ(original->opacity, read->opacity);
        EXPECT_EQ(original->blendMode, read->blendMode);
        EXPECT_EQ(original->visible, read->visible);
        EXPECT_EQ(original->protectOpacity, read->protectOpacity);
        EXPECT_EQ(original->groupId, read->groupId);
        // Both buffers start at zero, so the layer without pixels compares equal too. The
        // comparison is made on 32-bit pixels, not on the layers' 64-bit ones.
        std::vector<uint32_t> p(41 * 29), q(41 * 29);
        DrawLayerPixels(original, p.data(), 41, 29);
        DrawLayerPixels(read, q.data(), 41, 29);
        EXPECT_EQ(p, q) << i;
    }
}
