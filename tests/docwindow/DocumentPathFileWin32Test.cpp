// Path layers through the document window: a document with path layers
// saved to the native file and opened again has the same paths (the
// records compared, not only the pixels); the path-brush pool of the
// document; path layers and path objects through the clipboard block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "docwindow/DocumentClipboard.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "document/BrushPressObject.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"
#include "tests/docwindow/DocumentFixtureWin32.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace docwindowtest;

namespace {

typedef std::vector<uint8_t> Bytes;

// Gives a layer's saved form as bytes, header first and then body, so two layers can be compared
// by all that they write. The result is empty if the memory file cannot be made or a write fails.
Bytes RecordOf(LayerObject* layer)
{
    TQMemoryFile file;
    if (!file.Create(8192, false) || !layer->WriteHeader(&file) || !layer->WriteBody(&file)) return Bytes();
    const uint8_t* data = file.GetBuffer();
    // Copied out because the buffer belongs to the memory file, which ends with this function.
    return Bytes(data, data + file.GetSize());
}

class DocumentPaths : public WindowlessDocument {
protected:
    // Gives null both for an index out of range and for a layer of another class, so the callers
    // check the result before they use it.
    LayerObjectPath* PathLayer(int32_t index)
    {
        if (index < 0 || index >= doc().layers.GetCount()) return nullptr;
        return dynamic_cast<LayerObjectPath*>(doc().layers[index]);
    }

    // Builds a path whose handles lie 2 pixels to the left and right of each anchor: (4, 4) gets
    // (2, 4) and (6, 4). The points take the document's newest seed, so the brush has to be
    // created before this is called.
    PathObject* NewPath(std::initializer_list<TQVector2> anchors, bool closed, PathBrushObject* brush)
    {
        PathObject* path = new PathObject(document.get(), "自由パス1", doc().width, doc().height);
        for (const TQVector2& a : anchors) {
            PathCPData point(a, TQVector2(a.x - 2, a.y), TQVector2(a.x + 2, a.y), kPathHandleSmooth,
                             doc().newestPathSeed, 0xFF800000u, false, brush);
            path->points.Add(point);
        }
        if (!closed) {
            // An open path has no neighbour beyond its first and last point, so these two get the
            // end type in place of the smooth one.
            path->points[0].cp.handleType = kPathHandleEnd;
            path->points[path->points.GetCount() - 1].cp.handleType = kPathHandleEnd;
        }
        // Flattened last, when the points and their handle types are final.
        path->Flatten(0.0, true);
        return path;
    }

    // The document in the native file at path.
    static void SaveNative(DocumentWindow& d, const std::string& path)
    {
        Tq2ImageSaver saver;
        saver.SetId(0);
        int32_t mode = 1, keep = 0, threshold = 0;
        // Prepare receives the addresses of the three settings, and the values they hold
        // afterwards go on to SaveToImageSaver, so the order of the calls matters.
        ASSERT_EQ(1, saver.Prepare(path.c_str(), &mode, &keep, &threshold, nullptr));
        ASSERT_TRUE(d.SaveToImageSaver(&saver, mode, keep != 0, threshold, -1));
        ASSERT_TRUE(saver.Finish(true));
    }

    // A path document: a path layer (two paths with pooled brushes, one
    // filled; a raster sub-layer with pixels) over a raster layer.
    void MakePathDocument()
    {
        ASSERT_TRUE(MakeCanvas(48, 32, 0xFFFFFFFFu, false, kFirstLayerPath));
        LayerObjectPath* layer = PathLayer(0);
        ASSERT_NE(nullptr, layer);
        PathBrushObject* brush = doc().CreatePathBrush(-1, true);
        ASSERT_NE(nullptr, brush);
        PathObject* a = NewPath({TQVector2(4, 4), TQVector2(30, 6), TQVector2(10, 26)}, true, brush);
        a->fillKind = kPathFillSolid;
        a->fillColor = 0xFF00FF00u;
        PathObject* b = NewPath({TQVector2(36, 4), TQVector2(44, 28)}, false, brush);
        // Gives one point a pressure profile and a shape value, so that the comparisons of records
        // cover more than anchors and handles.
        b->points[0].cp.SetPressure(new BrushPressObject());
        b->points[0].cp.pressure->points.Add(BrushPressData(0.0f, 0.3f));
        b->points[0].cp.prevShape = 1;
        // Gives up the reference that CreatePathBrush returned. The points of both paths go on
        // using the brush.
        brush->Release();
        layer->InsertSubLayer(0, a);
        layer->InsertSubLayer(1, b);
        LayerObjectDraw* drawing = new LayerObjectDraw(document.get(), "描画1", 48, 32);
        ASSERT_TRUE(Paint(drawing, VMRect(20, 20, 30, 28), 0xC0336699u));
        layer->InsertSubLayer(2, drawing);
        // Sub-layer 1 is made current so that the reopened document can be checked for that same
        // index.
        layer->SetCurrentSubLayer(1);
        ASSERT_TRUE(Paint(layer, VMRect(0, 0, 48, 32), 0x40000000u));  // the layer's own composite pixels
        LayerObjectDraw* below = AddLayer(-1, "背景");
        // This raster layer lies at index 1, under the path layer. The clipboard test makes it
        // current before pasting.
        ASSERT_TRUE(Paint(below, VMRect(0, 0, 48, 32), 0xFFFFFFFFu));
        // Fills the composite buffer, which the test of the reopened file compares pixel by pixel.
        ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, 48, 32), false, false, false));
    }
};

} // namespace

// Covers the brush pool: equal settings give the same object, a resize gives a larger one, and
// clearing the document empties the pool.
TEST_F(DocumentPaths, TheFirstLayerCanBeAPathLayerAndBrushesAreShared)
{
    ASSERT_TRUE(MakeCanvas(16, 16, 0xFFFFFFFFu, false, kFirstLayerPath));
    ASSERT_NE(nullptr, PathLayer(0));
    EXPECT_EQ(kLayerKindPath, doc().layers[0]->GetKind());
    PathBrushObject* first = doc().CreatePathBrush(-1, true);
    const int32_t firstSeed = doc().newestPathSeed;
    PathBrushObject* second = doc().CreatePathBrush(-1, true);
    EXPECT_EQ(first, second) << "unchanged settings share one brush";
    EXPECT_NE(firstSeed, doc().newestPathSeed) << "every new brush takes a new seed";
    EXPECT_EQ(1, doc().pathBrushes.GetCount());
    // Both calls returned the same object but each one gave a reference, so it is released twice.
    first->Release();
    second->Release();
    PathBrushObject* bigger = doc().ResizePathBrush(4, 1.0, doc().pathBrushes.Get(0));
    ASSERT_NE(nullptr, bigger);
    // The brush is resized by 4 from the pooled one, and the pooled brush itself has to keep its
    // size for this comparison to hold.
    EXPECT_FLOAT_EQ(doc().pathBrushes.Get(0)->size + 4.0f, bigger->size);
    bigger->Release();
    // Clearing the document empties the pool.
    doc().ClearDocument();
    EXPECT_EQ(0, doc().pathBrushes.GetCount());
}

TEST_F(DocumentPaths, SavedAndReopenedTheDocumentHasTheSamePaths)
{
    MakePathDocument();
    const std::string folder = tqtest::TempFolder("DocumentPaths");
    const std::string path = folder + "\\paths.tq2";
    SaveNative(doc(), path);

    DocumentWindow loaded(GetModuleHandleW(nullptr), &shell);
    Tq2ImageLoader loader;
    loader.SetId(0);
    ASSERT_EQ(1, loader.Open(path.c_str(), false));
    ASSERT_EQ(0, loaded.LoadFromImageLoader(&loader));
    EXPECT_TRUE(loader.Close());
    EXPECT_FALSE(loaded.missingTexture);
    ASSERT_EQ(2, loaded.layers.GetCount());
    // Compares the written records, so a difference in points, fills, pressure or sub-layers shows
    // even where the pixels happen to agree.
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(RecordOf(doc().layers[i]), RecordOf(loaded.layers[i])) << i;
    LayerObjectPath* read = dynamic_cast<LayerObjectPath*>(loaded.layers[0]);
    ASSERT_NE(nullptr, read);
    // Three points of the triangle and two of the open path. The raster sub-layer adds none.
    EXPECT_EQ(5, read->pointCount);
    EXPECT_EQ(1, read->GetCurrentSubLayer());
    // The two paths share one brush, which is the reopened document's pool's.
    ASSERT_EQ(1, loaded.pathBrushes.GetCount());
    EXPECT_EQ(loaded.pathBrushes.Get(0), read->GetPathObject(0, true)->points[0].cp.brush);
    EXPECT_EQ(loaded.pathBrushes.Get(0), read->GetPathObject(1, true)->points[1].cp.brush);
    // And the composite is the same.
    for (int32_t i = 0; i < 48 * 32; ++i) {
        // The buffers hold 64-bit colours, and both sides are reduced to 32 bits before they are
        // compared.
        ASSERT_EQ(Color64ToArgb32(doc().compositeBuffer[i]), Color64ToArgb32(loaded.compositeBuffer[i])) << i;
    }
    EXPECT_FALSE(loaded.modified);

    // Saved again, the file is the same.
    const std::string again = folder + "\\again.tq2";
    SaveNative(loaded, again);
    // Compared byte for byte, so the saver must write the same output for a document that was
    // loaded as for the one it came from.
    EXPECT_EQ(docsupport::ReadWholeFile(path), docsupport::ReadWholeFile(again));
}

TEST_F(DocumentPaths, ATiledPathLayerBecomesDrawing)
{
    MakePathDocument();
    // The tiling works on the selection, so the whole canvas is selected first.
    ASSERT_EQ(0, doc().SelectAll(false));
    ASSERT_EQ(0, doc().TileSelection(0));
    LayerObjectPath* tiled = PathLayer(0);
    ASSERT_NE(nullptr, tiled);
    EXPECT_TRUE(tiled->converted);
    // The object is still a LayerObjectPath, as the cast in PathLayer shows, but after the
    // conversion it no longer reports itself as a path layer.
    EXPECT_FALSE(tiled->IsPathLayer(false));
}

TEST_F(DocumentPaths, PathLayersAndPathObjectsThroughTheClipboardBlock)
{
    MakePathDocument();
    LayerObjectPath* layer = PathLayer(0);
    // A live path object: the one-entry sub-layer list (kind 5).
    ASSERT_EQ(0, doc().CopyLayerToClipboard(0, 1));
    {
        DocumentClipboardCopy copy;
        ASSERT_TRUE(copy.Take(nullptr));
        ClipboardBlockView view;
        ASSERT_TRUE(ParseClipboardBlock(copy.bytes, copy.size, view));
        ASSERT_EQ(kClipboardKindPathObjects, view.kind);
        LayerObjectPath* target = new LayerObjectPath(document.get(), "受け", 48, 32);
        // This layer is not put into the document, so the test holds the reference itself and
        // releases it at the end of the block.
        target->Acquire();
        ASSERT_EQ(1, ReadClipboardPathObjects(view, target, document.get()));
        // The copied path was sub-layer 1 in its own layer and is the first one in the empty
        // target, hence the different indexes.
        EXPECT_EQ(RecordOf(layer->GetSubLayer(1)), RecordOf(target->GetSubLayer(0)));
        EXPECT_EQ(1, doc().pathBrushes.GetCount()) << "the brush read is the pooled one";
        EXPECT_EQ(layer->GetPathObject(1, true)->points[0].cp.brush,
                  target->GetPathObject(0, true)->points[0].cp.brush);
        target->Release();
    }
    // The whole path layer (kind 4), pasted on the raster layer: a new
    // layer at its place.
    ASSERT_EQ(0, doc().CopyLayerToClipboard(0, -1));
    doc().currentLayer = 1;
    ASSERT_EQ(0, doc().Paste());
    // The pasted layer takes index 1, which was the raster layer's place, and the raster layer
    // moves on to index 2.
    ASSERT_EQ(3, doc().layers.GetCount());
    LayerObjectPath* pasted = PathLayer(1);
    ASSERT_NE(nullptr, pasted);
    ASSERT_NE(layer, pasted);
    EXPECT_EQ(RecordOf(layer), RecordOf(pasted));
    EXPECT_EQ(layer->GetPathObject(0, true)->points[0].cp.brush, pasted->GetPathObject(0, true)->points[0].cp.brush);
    // The clipboard is shared by the whole desktop, so the test's data is removed from it. If it
    // cannot be opened, this is skipped without failing the test.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// A saved path document imported into another document: the path layer
// comes with its sub-layers, the paths with the same points and fills (not
// only their pixels), their brush the importing document's pool's, and the
// layer composited from its sub-layers as the original shows it; one step
// that undo and redo replay.
TEST_F(DocumentPaths, AnImportedPathLayerHasTheSamePaths)
{
    MakePathDocument();
    // MakePathDocument painted the layer's own pixels by hand. Rendering makes them from the
    // sub-layers, so that they can be compared with the import below.
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    const std::string folder = tqtest::TempFolder("DocumentPathImport");
    const std::string path = folder + "\\paths.tq2";
    SaveNative(doc(), path);

    DocumentWindow into(GetModuleHandleW(nullptr), &shell);
    ASSERT_TRUE(into.InitNewDocument(48, 32, 0xFFFFFFFFu, false, kFirstLayerRaster));
    Tq2ImageLoader loader;
    loader.SetId(0);
    ASSERT_EQ(1, loader.Open(path.c_str(), false));
    int32_t inserted = 0;
    ASSERT_EQ(0, into.ImportLayers(0, -1, path.c_str(), &loader, nullptr, true, &inserted));
    EXPECT_TRUE(loader.Close());
    EXPECT_EQ(2, inserted);
    // The two imported layers lie above the raster layer the new document began with.
    ASSERT_EQ(3, into.layers.GetCount());
    EXPECT_EQ(1, into.history.steps.GetCount());
    LayerObjectPath* read = dynamic_cast<LayerObjectPath*>(into.layers[0]);
    ASSERT_NE(nullptr, read);
    LayerObjectPath* original = PathLayer(0);
    ASSERT_EQ(original->GetSubLayerCount(), read->GetSubLayerCount());
    // Stops before sub-layer 2, which is a raster drawing and has no path object.
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        PathObject* a = original->GetPathObject(k, true);
        PathObject* b = read->GetPathObject(k, true);
        ASSERT_NE(nullptr, b) << "a path object, not a drawing";
        ASSERT_EQ(a->points.GetCount(), b->points.GetCount());
        for (int32_t i = 0; i < a->points.GetCount(); ++i) {
            EXPECT_TRUE(a->points[i].cp.Equals(b->points[i].cp)) << "point " << i;
            // Compared with the importing document's pool and not with the original point, since
            // the two documents have separate brush objects.
            EXPECT_EQ(into.pathBrushes.Get(0), b->points[i].cp.brush) << "the importing document's brush";
        }
        EXPECT_EQ(a->fillKind, b->fillKind);
        EXPECT_EQ(a->fillColor, b->fillColor);
    }
    EXPECT_EQ(1, into.pathBrushes.GetCount());
    const VMRect whole(0, 0, 48, 32);
    std::vector<uint32_t> shown(48 * 32), imported(48 * 32);
    original->CopyToArgb32(shown.data(), whole, nullptr, false);
    read->CopyToArgb32(imported.data(), whole, nullptr, false);
    EXPECT_TRUE(shown == imported) << "composited from the sub-layers";

    ASSERT_TRUE(into.Undo());
    EXPECT_EQ(1, into.layers.GetCount());
    ASSERT_TRUE(into.Redo(false));
    ASSERT_EQ(3, into.layers.GetCount());
    // The redo has to put back the same layer object, not a new one read from the file.
    EXPECT_EQ(read, into.layers[0]);

    // As sub-layers of a path layer: the path layer comes as the drawing of
    // its pixels (a path layer is no sub-layer), the raster layer as it is.
    DocumentWindow subs(GetModuleHandleW(nullptr), &shell);
    ASSERT_TRUE(subs.InitNewDocument(48, 32, 0xFFFFFFFFu, false, kFirstLayerPath));
    LayerObjectDraw* only = new LayerObjectDraw(&subs, "既存", 48, 32);
    // The test's own reference lasts until the insertion is done. After the Release the layer that
    // took the drawing keeps it alive, so the pointer can still be compared at the end.
    only->Acquire();
    ASSERT_GE(subs.layers[0]->InsertSubLayer(0, only), 0);
    only->Release();
    Tq2ImageLoader again;
    again.SetId(0);
    ASSERT_EQ(1, again.Open(path.c_str(), false));
    // The second argument is now a sub-layer position, 0, where the first import passed -1 to get
    // whole layers.
    ASSERT_EQ(0, subs.ImportLayers(0, 0, path.c_str(), &again, nullptr, true, &inserted));
    EXPECT_TRUE(again.Close());
    ASSERT_EQ(3, subs.layers[0]->GetSubLayerCount());
    LayerObject* drawing = subs.layers[0]->GetSubLayer(0);
    EXPECT_FALSE(drawing->HoldsSubLayers(true));
    EXPECT_FALSE(drawing->IsPathObject(true));
    std::vector<uint32_t> asSub(48 * 32);
    drawing->CopyToArgb32(asSub.data(), whole, nullptr, false);
    EXPECT_TRUE(shown == asSub) << "the path layer's pixels";
    // The two imported entries went in at the front, so the existing drawing moved from index 0 to
    // 2.
    EXPECT_EQ(only, subs.layers[0]->GetSubLayer(2));
}
