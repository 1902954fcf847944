// The layer processes on an editable text layer, run through the process
// runner on a windowless document: the text's frame follows each process
// (its four corners land where the process's position correction puts
// them) and the text is laid out and drawn again there, so the layer stays
// editable text whose pixels equal a fresh rendering; undo and redo give
// each state back exactly. A process whose correction cannot be followed,
// and a result the selection restricts, turn the text into drawing.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/processes/LayerProcess.h"
#include "app/processes/ProcessRunner.h"
#include "paths/LayerObjectPath.h"
#include "tests/docwindow/LayerTestSupportWin32.h"
#include "tests/docwindow/TextTestSupportWin32.h"

using namespace doctexttest;

namespace {

const int32_t kW = 160;
const int32_t kH = 120;

struct Corner {
    double x;
    double y;
};

// Where a canvas point lands under each process, worked out from what the
// process does (not asked of it).
using PointMap = std::function<Corner(Corner)>;

Corner FlipColumns(Corner p)
{
    return {kW - p.x, p.y};
}

Corner FlipRows(Corner p)
{
    return {p.x, kH - p.y};
}

// Clockwise on the screen (y down) about the canvas centre.
Corner Turn(Corner p, double degrees)
{
    const double t = degrees * 3.14159265358979323846 / 180.0;
    const double cx = kW / 2.0, cy = kH / 2.0;
    const double dx = p.x - cx, dy = p.y - cy;
    return {cx + dx * cos(t) - dy * sin(t), cy + dx * sin(t) + dy * cos(t)};
}

// The layer shrunk to 96 x 60 with its top left at the canvas's.
Corner Shrink(Corner p)
{
    return {96.0 * p.x / kW, 60.0 * p.y / kH};
}

// What the scripted dialogs answer.
double scriptedAngle = 0.0;
bool AnswerDialog(LayerProcess* process)
{
    if (RotateLayerProcess* r = dynamic_cast<RotateLayerProcess*>(process)) r->angle = scriptedAngle;
    if (ScaleLayerProcess* s = dynamic_cast<ScaleLayerProcess*>(process)) {
        s->newWidth = 96;
        s->newHeight = 60;
        s->anchor = 0;
    }
    return true;
}

// A flip that cannot move points: a vector target cannot follow it.
class PointlessFlip : public FlipLayerProcess {
public:
    PointlessFlip() : FlipLayerProcess(32967, 0) {}
    bool AdjustLocate(double*, double*) override { return false; }
};

// A flip that notes the sum of the source pixels it is handed each time.
class CountingFlip : public FlipLayerProcess {
public:
    CountingFlip() : FlipLayerProcess(32967, 0) {}
    bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                      const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent, int32_t* asNewLayer,
                      int32_t* targetIndex, int32_t* asNewDocument) override
    {
        uint64_t sum = 0;
        for (int32_t i = 0; source && i < kW * kH; ++i) sum += source[i].a;
        sums.push_back(sum);
        return FlipLayerProcess::ProcessLayer(destination, destinationRect, source, sourceRect, canvas, vectorContent,
                                              asNewLayer, targetIndex, asNewDocument);
    }
    std::vector<uint64_t> sums;
};

class TextLayerProcessRun : public TextDocument {
protected:
    void SetUp() override
    {
        TextDocument::SetUp();
        shell.undoLimit = 1000;
        SetProcessRunner(&runner);
        SetLayerProcessDialogHook(&AnswerDialog);
        // A white canvas; above it the text layer, current, its text drawn
        // with its frame's first corner at (30, 20).
        ASSERT_TRUE(MakeCanvas(kW, kH));
        AddText(0, u"文字AB", 30, 20);
        doc().currentLayer = 0;
        ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
        ASSERT_NE(0, CountColor(Pixels(0), 0x1020C0)) << "the text has ink";
        for (int32_t k = 0; k < 4; ++k) {
            const TQVector2Dbl& c = Text(0)->textData.region.corners[k];
            corners[k] = {c.x, c.y};
        }
    }
    void TearDown() override
    {
        SetLayerProcessDialogHook(nullptr);
        SetProcessRunner(nullptr);
        TextDocument::TearDown();
    }
    std::u16string TextNow() { return TextOf(Text(0)->textData); }
    void ExpectCorners(const PointMap& map)
    {
        for (int32_t k = 0; k < 4; ++k) {
            const Corner want = map(corners[k]);
            const TQVector2Dbl& got = Text(0)->textData.region.corners[k];
            EXPECT_NEAR(want.x, got.x, 1e-9) << "corner " << k;
            EXPECT_NEAR(want.y, got.y, 1e-9) << "corner " << k;
        }
    }
    void SelectAll()
    {
        for (int32_t i = 0; i < kW * kH; ++i) doc().selectionMask[i] = 255;
        doc().selectionCount = kW * kH;
        doc().selectionBounds = VMRect(0, 0, kW - 1, kH - 1);
    }

    ProcessRunner runner{nullptr};
    Corner corners[4];
};

struct FollowCase {
    const char* name;
    std::function<std::unique_ptr<LayerProcess>()> make;
    PointMap map;
};

} // namespace

// Each process moves the frame, the text is laid out and drawn there, and
// the layer is the editable text it was; one step, undone and redone
// exactly.
TEST_F(TextLayerProcessRun, TheFrameFollowsEveryProcessAndTheTextIsDrawnAgain)
{
    const FollowCase cases[] = {
        {"flip columns", [] { return std::unique_ptr<LayerProcess>(new FlipLayerProcess(32967, 0)); }, FlipColumns},
        {"flip rows", [] { return std::unique_ptr<LayerProcess>(new FlipLayerProcess(32968, 1)); }, FlipRows},
        {"quarter turn right", [] { return std::unique_ptr<LayerProcess>(new RotateLayerProcess(32963, 1)); },
         [](Corner p) { return Turn(p, 90.0); }},
        {"half turn", [] { return std::unique_ptr<LayerProcess>(new RotateLayerProcess(32965, 3)); },
         [](Corner p) { return Turn(p, 180.0); }},
        {"turn by 30 degrees",
         [] {
             scriptedAngle = 30.0;
             return std::unique_ptr<LayerProcess>(new RotateLayerProcess(32966, 0));
         },
         [](Corner p) { return Turn(p, 30.0); }},
        {"shrink", [] { return std::unique_ptr<LayerProcess>(new ScaleLayerProcess(32962)); }, Shrink},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const layertest::DocumentState before = layertest::Capture(doc());
        const std::vector<uint32_t> pixelsBefore = Pixels(0);
        std::unique_ptr<LayerProcess> process = c.make();
        ASSERT_EQ(0, process->Execute(&doc()));
        // One step (the previous case's, undone, gave way to it).
        EXPECT_EQ(1, doc().history.steps.GetCount());

        LayerObjectText* text = Text(0);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(0, text->turnedIntoDrawing);
        EXPECT_TRUE(text->IsEditableText(false));
        EXPECT_EQ(u"文字AB", TextNow());
        ExpectCorners(c.map);
        // Moved, and exactly what a rendering of the moved text draws.
        const std::vector<uint32_t> processed = Pixels(0);
        EXPECT_NE(pixelsBefore, processed);
        EXPECT_GT(InkBounds(processed, kW, kH).right, 0);
        const layertest::DocumentState after = layertest::Capture(doc());
        ASSERT_EQ(0, doc().RenderTextLayer(0, -1));
        EXPECT_EQ(processed, Pixels(0));
        EXPECT_EQ("", layertest::Difference(after, layertest::Capture(doc()), true));

        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ("", layertest::Difference(before, layertest::Capture(doc()), true));
        EXPECT_EQ(0, Text(0)->turnedIntoDrawing);
        ExpectCorners([](Corner p) { return p; });
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_EQ("", layertest::Difference(after, layertest::Capture(doc()), true));
        ExpectCorners(c.map);
        // Back to the text as it was for the next case.
        ASSERT_TRUE(doc().Undo());
    }
}

// Content that cannot follow keeps the process's pixels as drawing: a
// process without a position correction, and a result that the selection
// restricts (the selected pixels take it, the others stay).
TEST_F(TextLayerProcessRun, WhatCannotFollowTurnsTheTextIntoDrawing)
{
    // The pixel flip of the text as it stands.
    const std::vector<uint32_t> original = Pixels(0);
    std::vector<uint32_t> flipped(original.size(), 0u);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) flipped[size_t(y) * kW + (kW - 1 - x)] = original[size_t(y) * kW + x];

    struct Case {
        const char* name;
        bool select;
        bool pointless;
    } const cases[] = {
        {"no position correction", false, true},
        {"the selection restricts the result", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.select) SelectAll();
        const layertest::DocumentState before = layertest::Capture(doc());
        std::unique_ptr<LayerProcess> process(c.pointless ? static_cast<LayerProcess*>(new PointlessFlip())
                                                          : new FlipLayerProcess(32967, 0));
        ASSERT_EQ(0, process->Execute(&doc()));
        LayerObjectText* text = Text(0);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(1, text->turnedIntoDrawing);
        EXPECT_FALSE(text->IsEditableText(false));
        EXPECT_EQ(u"文字AB", TextNow()) << "the text stays with the drawing";
        ExpectCorners([](Corner p) { return p; });
        // The pixel flip; through the selection's mask the translucent
        // edges may round differently.
        EXPECT_TRUE(SameRect(InkBounds(flipped, kW, kH), InkBounds(Pixels(0), kW, kH)));
        if (!c.select) {
            EXPECT_EQ(flipped, Pixels(0));
        }
        const layertest::DocumentState after = layertest::Capture(doc());
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ("", layertest::Difference(before, layertest::Capture(doc()), true));
        EXPECT_EQ(0, Text(0)->turnedIntoDrawing);
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_EQ("", layertest::Difference(after, layertest::Capture(doc()), true));
        ASSERT_TRUE(doc().Undo());
    }
}

// Previews draw the text through the work buffer; each application still
// hands the process the text's own pixels, and the kept step is the last.
TEST_F(TextLayerProcessRun, EveryPreviewSeesTheTargetsPixels)
{
    const layertest::DocumentState before = layertest::Capture(doc());
    CountingFlip flip;
    ASSERT_EQ(1, flip.Prepare(kW, kH, doc().layers.GetCount(), -1, nullptr));
    flip.ComputeGeometry();
    ASSERT_EQ(0, doc().PrepareLayerProcess());
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(0, doc().ApplyLayerProcess(&flip));
    doc().FinishLayerProcess(1);
    ASSERT_EQ(3u, flip.sums.size());
    EXPECT_NE(0u, flip.sums[0]);
    EXPECT_EQ(flip.sums[0], flip.sums[1]);
    EXPECT_EQ(flip.sums[0], flip.sums[2]);
    EXPECT_EQ(1, doc().history.steps.GetCount());
    EXPECT_EQ(0, Text(0)->turnedIntoDrawing);
    ExpectCorners(FlipColumns);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", layertest::Difference(before, layertest::Capture(doc()), true));
}

// A text sub-layer of a path layer as the target follows as a text layer
// does; the path layer is rebuilt from its sub-layers.
TEST_F(TextLayerProcessRun, ATextSubLayerAsTheTargetFollowsToo)
{
    LayerObjectPath* path = new LayerObjectPath(document.get(), "パス", kW, kH);
    path->Acquire();
    doc().layers.InsertAt(0, path);
    LayerObjectText* sub = new LayerObjectText(document.get(), "text", kW, kH);
    sub->Acquire();
    FillText(sub->textData, u"文字AB", font.get(), 0x00C02010u, 30, 20, false);
    path->InsertSubLayer(0, sub);
    sub->Release();
    doc().currentLayer = 0;
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    ASSERT_EQ(0, doc().RenderTextLayer(0, 0));
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true, false, false));
    const layertest::DocumentState before = layertest::Capture(doc());
    const std::vector<uint32_t> subBefore = LayerPixels(path->GetSubLayer(0), kW, kH);

    FlipLayerProcess flip(32967, 0);
    ASSERT_EQ(0, flip.Execute(&doc()));
    LayerObjectText* text = dynamic_cast<LayerObjectText*>(path->GetSubLayer(0));
    ASSERT_NE(nullptr, text);
    EXPECT_NE(sub, text);
    EXPECT_EQ(0, text->turnedIntoDrawing);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(kW - sub->textData.region.corners[k].x, text->textData.region.corners[k].x, 1e-9);
        EXPECT_NEAR(sub->textData.region.corners[k].y, text->textData.region.corners[k].y, 1e-9);
    }
    const std::vector<uint32_t> processed = LayerPixels(text, kW, kH);
    EXPECT_NE(subBefore, processed);
    const layertest::DocumentState after = layertest::Capture(doc());
    ASSERT_EQ(0, doc().RenderTextLayer(0, 0));
    EXPECT_EQ(processed, LayerPixels(text, kW, kH));
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true, false, false));
    EXPECT_EQ("", layertest::Difference(after, layertest::Capture(doc()), true));

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(sub, path->GetSubLayer(0));
    EXPECT_EQ("", layertest::Difference(before, layertest::Capture(doc()), true));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(text, path->GetSubLayer(0));
    EXPECT_EQ("", layertest::Difference(after, layertest::Capture(doc()), true));
}
