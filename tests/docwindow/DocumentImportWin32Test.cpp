// Importing the layers of a scripted loader into a windowless document:
// the place and names of the new layers, their pixels clipped to the
// canvas, one undo step that undo and redo replay, and a failure that
// leaves the document as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TQHistory.h"
#include "docwindow/DocumentWindow.h"
#include "tests/docwindow/ExchangeTestSupport.h"
#include "tests/docwindow/LayerTestSupportWin32.h"

using namespace layertest;
using exchangetest::ScriptedLayer;
using exchangetest::ScriptedLoader;

namespace {

// w x h, opaque argb inside [x0, x1) x [y0, y1), transparent elsewhere.
std::vector<uint32_t> Block(int32_t w, int32_t h, uint32_t argb, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    std::vector<uint32_t> p(size_t(w) * size_t(h), 0);
    for (int32_t y = y0; y < y1 && y < h; ++y)
        for (int32_t x = x0; x < x1 && x < w; ++x) p[size_t(y) * size_t(w) + size_t(x)] = argb;
    return p;
}

ScriptedLayer FileLayer(const char* name, std::vector<uint32_t> pixels)
{
    ScriptedLayer l;
    l.name = name;
    l.pixels = std::move(pixels);
    return l;
}

class DocumentImport : public LayerDocument {
protected:
    // Layers top, middle, bottom on 32 x 24; the middle one current.
    void SetUp() override
    {
        LayerDocument::SetUp();
        MakeLayers(32, 24, {"top", "middle", "bottom"});
        doc().currentLayer = 1;
    }
    // Raster pixel (x, y) of layer index as 0xAARRGGBB (0 without pixels).
    uint32_t PixelOf(int32_t index, int32_t x, int32_t y)
    {
        std::vector<uint32_t> out(size_t(doc().width) * size_t(doc().height), 0);
        doc().layers[index]->CopyToArgb32(out.data(), VMRect(0, 0, doc().width, doc().height), nullptr, false);
        return out[size_t(y) * size_t(doc().width) + size_t(x)];
    }
};

} // namespace

// A file larger than the canvas: its two layers come in above layer 1 in
// their order, named after the file, each keeping only its pixels inside
// the canvas; one step undoes them both and restores the current layer,
// and redo brings the same layers back.
TEST_F(DocumentImport, LargerFileGoesInAsOneStep)
{
    ScriptedLoader loader;
    loader.width = 50;
    loader.height = 40;
    loader.layers.push_back(FileLayer("空", Block(50, 40, 0xFF112233u, 28, 20, 50, 40)));
    loader.layers.push_back(FileLayer("", Block(50, 40, 0xFF445566u, 0, 0, 50, 40)));
    const DocumentState before = Capture(doc());
    const int32_t steps = Steps();

    int32_t inserted = -1;
    ASSERT_EQ(0, doc().ImportLayers(1, -1, "C:\\pics\\photo.png", &loader, nullptr, true, &inserted));
    EXPECT_EQ(2, inserted);
    ASSERT_EQ(5, doc().layers.GetCount());
    EXPECT_EQ("top", NameOf(doc().layers[0]));
    EXPECT_EQ("photo/空", NameOf(doc().layers[1]));
    EXPECT_EQ("photo", NameOf(doc().layers[2]));
    EXPECT_EQ("middle", NameOf(doc().layers[3]));
    EXPECT_EQ(2, doc().currentLayer);
    EXPECT_EQ(steps + 1, Steps());
    // Clipped at the canvas's right and bottom edges.
    EXPECT_EQ(0xFF112233u, PixelOf(1, 31, 23));
    EXPECT_EQ(0xFF112233u, PixelOf(1, 28, 20));
    EXPECT_EQ(0u, PixelOf(1, 27, 20));
    EXPECT_EQ(0xFF445566u, PixelOf(2, 0, 0));
    EXPECT_EQ(0xFF445566u, PixelOf(2, 31, 23));
    LayerObjectDraw* first = Raster(1);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(1, first->GetBlockCount());
    EXPECT_EQ(32, first->GetBlock(0)->GetRect().right);
    EXPECT_EQ(24, first->GetBlock(0)->GetRect().bottom);
    const DocumentState after = Capture(doc());

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ("", Difference(after, Capture(doc()), true));
}

// A file smaller than the canvas lands at the top left; the rest of the
// new layer stays transparent. Without a path the empty name is the
// default raster name.
TEST_F(DocumentImport, SmallerFileLandsAtTheTopLeft)
{
    ScriptedLoader loader;
    loader.width = 5;
    loader.height = 4;
    loader.layers.push_back(FileLayer("", Block(5, 4, 0xFF0000FFu, 0, 0, 5, 4)));
    ASSERT_EQ(0, doc().ImportLayers(0, -1, nullptr, &loader, nullptr, true));
    ASSERT_EQ(4, doc().layers.GetCount());
    EXPECT_TRUE(doc().IsDefaultLayerName(NameOf(doc().layers[0]).c_str()));
    EXPECT_EQ(0xFF0000FFu, PixelOf(0, 4, 3));
    EXPECT_EQ(0u, PixelOf(0, 5, 3));
    EXPECT_EQ(0u, PixelOf(0, 4, 4));
    EXPECT_EQ(0xFF0000FFu, CompositeAt(0, 0));
}

// A failure after the first layer went in takes it out again: the document
// is as before and no step is left; the refusals before anything is read
// change nothing either.
TEST_F(DocumentImport, FailuresLeaveTheDocumentAsItWas)
{
    struct Case {
        const char* what;
        int32_t index;
        int32_t code;
    };
    const Case cases[] = {
        {"second layer unreadable", 1, 3},
        {"nothing inside the canvas", 1, 14},
        {"too large", 1, 9},
        {"index beyond the end", 3, -1},
        {"sub-layer of a raster layer", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        ScriptedLoader loader;
        loader.layers.push_back(FileLayer("a", Block(8, 6, 0xFF010203u, 0, 0, 8, 6)));
        loader.layers.push_back(FileLayer("b", Block(8, 6, 0xFF010203u, 0, 0, 8, 6)));
        if (what == "second layer unreadable") loader.layers[1].failPixels = true;
        if (what == "nothing inside the canvas") {
            loader.width = 64;
            loader.height = 64;
            for (ScriptedLayer& l : loader.layers) l.pixels = Block(64, 64, 0xFF010203u, 40, 0, 64, 64);
        }
        if (what == "too large") loader.width = 6000;
        const DocumentState before = Capture(doc());
        const int32_t steps = Steps();
        const int32_t subLayer = what == "sub-layer of a raster layer" ? 0 : -1;
        int32_t inserted = -1;
        EXPECT_EQ(c.code, doc().ImportLayers(c.index, subLayer, "x.png", &loader, nullptr, true, &inserted));
        EXPECT_EQ(0, inserted);
        EXPECT_EQ("", Difference(before, Capture(doc()), true));
        EXPECT_EQ(steps, Steps());
    }
}

// With the caller's step the records go there (nothing is pushed), and the
// caller's roll-back takes the layers out; the count of inserted layers
// tells the caller where the old layers are now.
TEST_F(DocumentImport, CallersStepHoldsTheRecords)
{
    ScriptedLoader loader;
    loader.layers.push_back(FileLayer("a", Block(8, 6, 0xFF010203u, 0, 0, 8, 6)));
    loader.layers.push_back(FileLayer("skipped", {}));
    loader.layers.push_back(FileLayer("b", Block(8, 6, 0xFF040506u, 0, 0, 8, 6)));
    const DocumentState before = Capture(doc());
    const int32_t steps = Steps();
    TQHistoryData step;
    int32_t inserted = 0;
    ASSERT_EQ(0, doc().ImportLayers(2, -1, nullptr, &loader, &step, false, &inserted));
    EXPECT_EQ(2, inserted);
    EXPECT_EQ(5, doc().layers.GetCount());
    EXPECT_EQ("bottom", NameOf(doc().layers[2 + inserted]));
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(2, step.undoProcs.GetCount());
    EXPECT_EQ(2, step.redoProcs.GetCount());
    ASSERT_TRUE(doc().RollBackHistoryData(&step));
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
}

// A background document keeps no step, and a failure still leaves it as it
// was.
TEST_F(DocumentImport, BackgroundDocumentKeepsNoStep)
{
    MakeBackground();
    ScriptedLoader loader;
    loader.layers.push_back(FileLayer("a", Block(8, 6, 0xFF010203u, 0, 0, 8, 6)));
    loader.layers.push_back(FileLayer("b", Block(8, 6, 0xFF010203u, 0, 0, 8, 6)));
    loader.layers[1].failInfo = true;
    const DocumentState before = Capture(doc());
    EXPECT_EQ(3, doc().ImportLayers(0, -1, nullptr, &loader, nullptr, false));
    EXPECT_EQ("", Difference(before, Capture(doc()), true));

    loader.layers[1].failInfo = false;
    ASSERT_EQ(0, doc().ImportLayers(0, -1, nullptr, &loader, nullptr, false));
    EXPECT_EQ(5, doc().layers.GetCount());
    EXPECT_EQ(0, Steps());
}
