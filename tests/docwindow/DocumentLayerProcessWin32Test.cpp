// Applying a scripted single-layer process to a windowless document: the
// source handed to it, results through the selection, into a new layer,
// into a new document and as imported layers, previews rolled back before
// each application, and the one undo step the dialog's OK keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docwindow/DocumentWindow.h"
#include "docwindow/LayerProcessOperations.h"
#include "document/LayerObjectText.h"
#include "tests/docwindow/ExchangeTestSupport.h"
#include "tests/docwindow/LayerTestSupportWin32.h"

using namespace layertest;
using exchangetest::ScriptedLayer;
using exchangetest::ScriptedLoader;

namespace {

// A process that fills its output rectangle with one colour and answers
// the scripted placement values; it records what it was given.
class ScriptedLayerProcess : public LayerProcessOperations {
public:
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                      const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent, int32_t* asNewLayer,
                      int32_t* targetIndex, int32_t* asNewDocument) override
    {
        ++calls;
        sawSource = sourceRect ? *sourceRect : VMRect(0, 0, -1, -1);
        sawIndex = *targetIndex;
        sawVector = vectorContent;
        sawCanvas = canvas != nullptr;
        if (source && sourceRect) firstSourcePixel = Color64ToArgb32(source[sourceRect->top * width + sourceRect->left]);
        if (!answer) return false;
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x) destination[y * width + x] = Argb32ToColor64(colour);
        *destinationRect = rect;
        *asNewLayer = newLayer;
        if (index != -100) *targetIndex = index;
        *asNewDocument = mode;
        return true;
    }
    void AdjustScale(double*, double*) override {}
    bool AdjustLocate(double*, double*) override { return locate; }
    ImageAccess* GetImageSource() override { return imageSource ? &image : nullptr; }

    bool locate = true;
    int32_t width = 16;
    bool answer = true;
    VMRect rect = VMRect(0, 0, 16, 12);
    uint32_t colour = 0xFF0000FFu;
    int32_t newLayer = 0;
    int32_t index = -100;  // -100: left as given
    int32_t mode = 0;
    bool imageSource = false;
    ScriptedLoader image;

    int32_t calls = 0;
    VMRect sawSource;
    int32_t sawIndex = -1;
    bool sawVector = true;
    bool sawCanvas = false;
    uint32_t firstSourcePixel = 0;
};

class DocumentLayerProcess : public LayerDocument {
protected:
    // Layers top, middle, bottom on 16 x 12; the middle one painted red
    // over (2, 2)-(10, 8) and current.
    void SetUp() override
    {
        LayerDocument::SetUp();
        MakeLayers(16, 12, {"top", "middle", "bottom"});
        Paint(Raster(1), VMRect(2, 2, 10, 8), 0xFFFF0000u);
        doc().currentLayer = 1;
        Recomposite();
    }
    uint32_t PixelOf(int32_t index, int32_t x, int32_t y)
    {
        std::vector<uint32_t> out(16 * 12, 0);
        doc().layers[index]->CopyToArgb32(out.data(), VMRect(0, 0, 16, 12), nullptr, false);
        return out[size_t(y) * 16 + size_t(x)];
    }
    // Selects the columns [x0, x1) of every row with the mask value.
    void SelectColumns(int32_t x0, int32_t x1, uint8_t value)
    {
        DocumentWindow& d = doc();
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = x0; x < x1; ++x) d.selectionMask[y * 16 + x] = value;
        int32_t count = 0, left = 16, right = -1;
        for (int32_t x = 0; x < 16; ++x) {
            if (d.selectionMask[x] == 0) continue;
            count += 12;
            if (x < left) left = x;
            if (x > right) right = x;
        }
        d.selectionCount = count;
        d.selectionBounds = VMRect(left, 0, right, 11);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < doc().layers.GetCount(); ++i) names.push_back(NameOf(doc().layers[i]));
        return names;
    }
    // Prepare, apply, finish as the runner does; the apply's result.
    int32_t Run(ScriptedLayerProcess& process, int32_t dialogResult = 1, int32_t applies = 1)
    {
        EXPECT_EQ(0, doc().PrepareLayerProcess());
        int32_t result = 0;
        for (int32_t i = 0; i < applies; ++i) result = doc().ApplyLayerProcess(&process);
        doc().FinishLayerProcess(dialogResult);
        return result;
    }
};

} // namespace

// The process gets the target's pixels and their opaque bounds, the index
// of the current layer and the composite.
TEST_F(DocumentLayerProcess, ProcessSeesTheTargetsPixels)
{
    ScriptedLayerProcess process;
    process.answer = false;
    const DocumentState before = Capture(doc());
    EXPECT_EQ(0, Run(process));
    EXPECT_EQ(1, process.calls);
    EXPECT_EQ(2, process.sawSource.left);
    EXPECT_EQ(2, process.sawSource.top);
    EXPECT_EQ(10, process.sawSource.right);
    EXPECT_EQ(8, process.sawSource.bottom);
    EXPECT_EQ(0xFFFF0000u, process.firstSourcePixel);
    EXPECT_EQ(1, process.sawIndex);
    EXPECT_FALSE(process.sawVector);
    EXPECT_TRUE(process.sawCanvas);
    // Answering false applies nothing.
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    EXPECT_EQ(0, Steps());
}

// Without a selection the result replaces the layer: its pixels outside the
// output rectangle are gone. With one, the selected pixels take the result,
// the unselected keep theirs and partly selected ones mix by the mask.
TEST_F(DocumentLayerProcess, ResultReplacesTheTargetThroughTheSelection)
{
    ScriptedLayerProcess process;
    process.rect = VMRect(0, 0, 6, 12);
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, Run(process));
    EXPECT_EQ(0xFF0000FFu, PixelOf(1, 3, 3));
    EXPECT_EQ(0u, PixelOf(1, 8, 3));  // red before, outside the output
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));

    SelectColumns(0, 4, 255);
    SelectColumns(4, 5, 128);
    ASSERT_EQ(0, Run(process));
    EXPECT_EQ(0xFF0000FFu, PixelOf(1, 3, 3));   // selected: the result
    EXPECT_EQ(0xFFFF0000u, PixelOf(1, 8, 3));   // unselected: kept
    const uint32_t mixed = PixelOf(1, 4, 3);    // half selected: a mix
    EXPECT_NE(0xFF0000FFu, mixed);
    EXPECT_NE(0xFFFF0000u, mixed);
    EXPECT_GT(mixed & 0xFFu, 0x40u);
    EXPECT_GT((mixed >> 16) & 0xFFu, 0x40u);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc())));
}

// Previews roll the previous application back: three applications and OK
// leave one undo step; cancel leaves the document as it was.
TEST_F(DocumentLayerProcess, PreviewsLeaveOneStepAndCancelNone)
{
    ScriptedLayerProcess process;
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, Run(process, 0, 3));
    EXPECT_EQ(3, process.calls);
    EXPECT_EQ(0, Steps());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));

    ASSERT_EQ(0, Run(process, 1, 3));
    EXPECT_EQ(1, Steps());
    EXPECT_EQ(0xFF0000FFu, PixelOf(1, 0, 0));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
}

// A result added as a new layer goes in at the returned index (clamped),
// named by the default name, and becomes current; undo takes it out and
// restores the current layer.
TEST_F(DocumentLayerProcess, ResultAsNewLayerAtTheReturnedIndex)
{
    struct Case {
        int32_t index;
        int32_t at;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{9, 3}, Case{-4, 0}}) {
        SCOPED_TRACE(c.index);
        ScriptedLayerProcess process;
        process.newLayer = 1;
        process.index = c.index;
        const DocumentState before = Capture(doc());
        ASSERT_EQ(0, Run(process));
        ASSERT_EQ(4, doc().layers.GetCount());
        EXPECT_EQ(c.at, doc().currentLayer);
        EXPECT_TRUE(doc().IsDefaultLayerName(NameOf(doc().layers[c.at]).c_str()));
        EXPECT_EQ(0xFF0000FFu, PixelOf(c.at, 15, 11));
        // The target is untouched.
        const int32_t middle = c.at <= 1 ? 2 : 1;
        EXPECT_EQ("middle", NameOf(doc().layers[middle]));
        EXPECT_EQ(0xFFFF0000u, PixelOf(middle, 2, 2));
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ("", Difference(before, Capture(doc()), true));
    }
}

// A process that is an image source of several layers replaces the target
// with them: the layer that goes is the target, found by the number of
// layers the import inserted, not the one below the first new layer.
TEST_F(DocumentLayerProcess, ImportedLayersReplaceTheTarget)
{
    ScriptedLayerProcess process;
    process.mode = 1;
    process.imageSource = true;
    process.image.width = 16;
    process.image.height = 12;
    for (const char* name : {"one", "two", "three"}) {
        ScriptedLayer l;
        l.name = name;
        l.pixels.assign(16 * 12, 0xFF00FF00u);
        process.image.layers.push_back(l);
    }
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, Run(process));
    EXPECT_EQ(std::vector<std::string>({"top", "one", "two", "three", "bottom"}), Names());
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(std::vector<std::string>({"top", "one", "two", "three", "bottom"}), Names());

    // Kept as well when the process asks for new layers.
    ASSERT_TRUE(doc().Undo());
    process.newLayer = 1;
    ASSERT_EQ(0, Run(process));
    EXPECT_EQ(std::vector<std::string>({"top", "one", "two", "three", "middle", "bottom"}), Names());

    // A source that is not a loader applies nothing.
    ASSERT_TRUE(doc().Undo());
    process.image.isLoader = false;
    EXPECT_EQ(0, Run(process));
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
}

// A process whose image opens as a new document leaves the current one
// without a step; cancelling the dialog drops the new document.
TEST_F(DocumentLayerProcess, NewDocumentFromTheProcessImage)
{
    ScriptedLayerProcess process;
    process.mode = -1;
    process.imageSource = true;
    process.image.width = 20;
    process.image.height = 10;
    ScriptedLayer l;
    l.name = "made";
    l.pixels.assign(20 * 10, 0xFF336699u);
    process.image.layers.push_back(l);
    const DocumentState before = Capture(doc());

    ASSERT_EQ(0, doc().PrepareLayerProcess());
    ASSERT_EQ(0, doc().ApplyLayerProcess(&process));
    ASSERT_NE(nullptr, doc().pendingResult);
    EXPECT_EQ(20, doc().pendingResult->width);
    EXPECT_FALSE(doc().pendingResult->background);
    doc().FinishLayerProcess(0);
    EXPECT_EQ(nullptr, doc().pendingResult);
    EXPECT_EQ(0, Steps());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));

    ASSERT_EQ(0, doc().ApplyLayerProcess(&process));
    doc().FinishLayerProcess(1);
    ASSERT_NE(nullptr, doc().pendingResult);
    delete doc().pendingResult;
    doc().pendingResult = nullptr;
    EXPECT_EQ(0, Steps());
}

// The point mapping callback of the extended layers.
TEST_F(DocumentLayerProcess, AdjustPointsCallsTheProcess)
{
    ScriptedLayerProcess process;
    double a = 1.0, b = 2.0;
    EXPECT_TRUE(DocumentWindow::AdjustPointsByLayerProcess(&process, 0, &a, &b));
    EXPECT_TRUE(DocumentWindow::AdjustPointsByLayerProcess(&process, 1, &a, &b));
    EXPECT_FALSE(DocumentWindow::AdjustPointsByLayerProcess(&process, 2, &a, &b));
    EXPECT_FALSE(DocumentWindow::AdjustPointsByLayerProcess(nullptr, 0, &a, &b));
}

// A text target whose frame cannot follow the process takes the result as
// drawing: the new layer is the text turned into drawing with the processed
// pixels; undo brings the editable text layer back.
TEST_F(DocumentLayerProcess, TextTargetTurnsIntoDrawing)
{
    LayerObjectText* text = new LayerObjectText(document.get(), "text", 16, 12);
    text->Acquire();
    doc().layers.InsertAt(0, text);
    Paint(text, VMRect(0, 0, 4, 4), 0xFF00FF00u);
    doc().currentLayer = 0;
    Recomposite();
    const DocumentState before = Capture(doc());

    ScriptedLayerProcess process;
    process.rect = VMRect(0, 0, 8, 8);
    process.locate = false;
    ASSERT_EQ(0, Run(process));
    EXPECT_FALSE(process.sawVector);
    LayerObjectText* result = dynamic_cast<LayerObjectText*>(doc().layers[0]);
    ASSERT_NE(nullptr, result);
    EXPECT_NE(text, result);
    EXPECT_EQ(1, result->turnedIntoDrawing);
    EXPECT_EQ(0, text->turnedIntoDrawing);
    EXPECT_EQ(0xFF0000FFu, PixelOf(0, 6, 6));
    EXPECT_EQ("text", NameOf(doc().layers[0]));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(text, doc().layers[0]);
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
}
