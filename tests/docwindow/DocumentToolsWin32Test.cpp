// Tool dispatch, shapes, the commit of the work buffer and the fills on a
// windowless document, with the real stroke worker where strokes run:
// press, move and release scripts (a click is one dab and one undo step, a
// release where the last move was replaces that point, the sixth move in
// a selection lifts it, a cancel leaves nothing), the worker shared by
// documents (claimed only by a press that can draw, refused to a second
// document, given back on every way out), the queue's one owner through a
// failed commit, the tool-option bar's modes as messages, the shapes'
// dabs and fills, the pixel record's growth and the text layer's
// conversion with their undo, and the bucket, gradient and filter brushes.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "DocumentInputSupportWin32.h"
#include "DocumentToolsSupportWin32.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "document/LayerObjectText.h"
#include "document/StrokeRenderer.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQPixelKernels.h"

using namespace docwindowtest;

namespace {

const int32_t kW = 64;
const int32_t kH = 48;

class ToolDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        tip.reset(MakeHardTip(1, 0.1f));
        shell.brushTip = tip.get();
        shell.activeColor = 0xFF102030u;
        shell.otherColor = 0xFFA0B0C0u;
        document.reset(NewDocument());
    }
    void TearDown() override
    {
        document.reset();
        other.reset();
        if (worker) {
            shell.worker = nullptr;
            worker.reset();
        }
    }
    DocumentWindow* NewDocument()
    {
        DocumentWindow* d = new DocumentWindow(GetModuleHandleW(nullptr), &shell);
        EXPECT_TRUE(d->InitNewDocument(kW, kH, 0xFFFFFFFFu, false, kFirstLayerRaster));
        return d;
    }
    void StartWorker()
    {
        worker.reset(new ProcessThread());
        ASSERT_TRUE(worker->Create());
        shell.worker = worker.get();
    }
    DocumentWindow& doc() { return *document; }
    LayerObjectDraw* Layer(DocumentWindow& d, int32_t i = 0) { return dynamic_cast<LayerObjectDraw*>(d.layers[i]); }
    // The layer's pixel alpha, 0 outside its blocks.
    uint16_t AlphaAt(DocumentWindow& d, int32_t x, int32_t y, int32_t layer = 0)
    {
        return Layer(d, layer)->PixelAtPoint(VMPoint(x, y))->a;
    }
    // The covered pixels of a layer.
    std::set<std::pair<int32_t, int32_t>> Covered(DocumentWindow& d, int32_t layer = 0)
    {
        std::set<std::pair<int32_t, int32_t>> out;
        for (int32_t y = 0; y < d.height; ++y)
            for (int32_t x = 0; x < d.width; ++x)
                if (AlphaAt(d, x, y, layer)) out.insert({x, y});
        return out;
    }
    int32_t Steps(DocumentWindow& d) { return d.history.steps.GetCount(); }
    DrawBrushDocumentHistoryProc* NewestRecord(DocumentWindow& d)
    {
        if (Steps(d) == 0) return nullptr;
        TQHistoryData* step = d.history.steps[0];
        for (int32_t i = 0; i < step->redoProcs.GetCount(); ++i) {
            if (auto* r = dynamic_cast<DrawBrushDocumentHistoryProc*>(step->redoProcs[i])) return r;
        }
        return nullptr;
    }
    void Drag(DocumentWindow& d, int32_t tool, const std::vector<TabletStatus>& events, int32_t kind = kDragMouse)
    {
        TabletStatus press = events.front();
        d.BeginTool(press, kind, tool, false);
        for (size_t i = 1; i + 1 < events.size(); ++i) {
            TabletStatus e = events[i];
            d.DragTool(e);
        }
        TabletStatus release = events.back();
        d.EndTool(release);
    }

    HeapScope heapScope;
    ToolShell shell;
    std::unique_ptr<BrushTip> tip;
    std::unique_ptr<ProcessThread> worker;
    std::unique_ptr<DocumentWindow> document;
    std::unique_ptr<DocumentWindow> other;
};

// ---------------------------------------------------------------------------
// Press, move and release

TEST_F(ToolDocument, ClickWithTheBrushLeavesOneDabAndOneUndoStep)
{
    StartWorker();
    tip.reset(MakeHardTip(3, 0.1f));
    shell.brushTip = tip.get();
    Drag(doc(), kToolBrush, {At(20, 20), At(20, 20)});
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    EXPECT_EQ(nullptr, worker->stroke);
    const auto covered = Covered(doc());
    EXPECT_EQ(9u, covered.size());
    EXPECT_TRUE(covered.count({20, 20}));
    EXPECT_TRUE(covered.count({19, 19}) && covered.count({21, 21}));
    ASSERT_EQ(1, Steps(doc()));
    ASSERT_NE(nullptr, NewestRecord(doc()));
    ASSERT_NE(nullptr, NewestRecord(doc())->points);  // the record holds the queue now
    EXPECT_EQ(nullptr, doc().stroke.strokeQueue);
    EXPECT_FALSE(doc().stroke.strokeTip.HoldsCoverage());
    EXPECT_TRUE(doc().Undo());
    EXPECT_TRUE(Covered(doc()).empty());
    EXPECT_TRUE(doc().Redo(true));
    EXPECT_EQ(covered, Covered(doc()));
    EXPECT_EQ(0, heapScope.heap.badFrees);
}

TEST_F(ToolDocument, AReleaseWhereTheLastMoveWasWithAnotherPressureReplacesThatPoint)
{
    StartWorker();
    TabletStatus press = At(10, 10, 0.3f), move = At(30, 12, 0.5f), release = At(30, 12, 0.9f);
    doc().BeginTool(press, kDragPen, kToolBrush, false);
    doc().DragTool(move);
    doc().EndTool(release);
    DrawBrushDocumentHistoryProc* record = NewestRecord(doc());
    ASSERT_NE(nullptr, record);
    ASSERT_EQ(2, record->points->GetCount());  // press and release, no segment of length 0
    EXPECT_FLOAT_EQ(0.9f, (*record->points)[1].pressure);

    // Elsewhere the release is appended.
    TabletStatus press2 = At(10, 30), move2 = At(30, 30, 0.5f), release2 = At(40, 30, 0.5f);
    doc().BeginTool(press2, kDragPen, kToolBrush, false);
    doc().DragTool(move2);
    doc().EndTool(release2);
    ASSERT_EQ(2, Steps(doc()));
    EXPECT_EQ(3, NewestRecord(doc())->points->GetCount());
}

TEST_F(ToolDocument, TheSixthMoveInsideTheSelectionLiftsIt)
{
    // A selection over (10..30, 10..30).
    DocumentWindow& d = doc();
    for (int32_t y = 10; y <= 30; ++y)
        for (int32_t x = 10; x <= 30; ++x) d.selectionMask[y * kW + x] = 255;
    d.selectionCount = 21 * 21;
    d.selectionBounds = VMRect(10, 10, 30, 30);
    shell.tool = kToolSelectRectangle;
    TabletStatus press = At(20, 20);
    d.BeginTool(press, kDragMouse, kToolSelectRectangle, false);
    EXPECT_EQ(1, d.selectionMovePending);
    for (int32_t i = 1; i <= 5; ++i) {
        TabletStatus e = At(20 + i, 20);
        d.DragTool(e);
    }
    EXPECT_TRUE(shell.toolsSet.empty());
    EXPECT_FALSE(d.rubberBandShown);
    TabletStatus sixth = At(26, 20);
    d.DragTool(sixth);
    // The bar went to the transform tool; lifting is refused here (no
    // transform yet), so the bar is back on the selection tool and the
    // move ends.
    ASSERT_GE(shell.toolsSet.size(), 1u);
    EXPECT_EQ(kToolTransform, shell.toolsSet[0]);
    if (d.toolInProgress != kToolTransform) {
        EXPECT_EQ((std::vector<int32_t>{kToolTransform, kToolSelectRectangle}), shell.toolsSet);
        EXPECT_EQ(-1, d.selectionMovePending);
        EXPECT_EQ(kToolSelectRectangle, d.returnTool);
        TabletStatus more = At(28, 22);
        d.DragTool(more);
        EXPECT_FALSE(d.rubberBandShown);
    }
    TabletStatus release = At(28, 22);
    d.CancelTool(release);
    EXPECT_EQ(kToolIdle, d.toolInProgress);

    // A press outside the selection, or with Shift, is no move.
    TabletStatus outside = At(40, 40);
    d.BeginTool(outside, kDragMouse, kToolSelectRectangle, false);
    EXPECT_EQ(0, d.selectionMovePending);
    d.CancelTool(outside);
    TabletStatus shifted = At(20, 20);
    shifted.shift = true;
    d.BeginTool(shifted, kDragMouse, kToolSelectRectangle, false);
    EXPECT_EQ(0, d.selectionMovePending);
    d.CancelTool(shifted);
}

TEST_F(ToolDocument, ARightClickCancelsTheStrokeAndLeavesNoStep)
{
    StartWorker();
    const size_t liveBefore = heapScope.heap.Live();
    TabletStatus press = At(5, 5);
    doc().BeginTool(press, kDragMouse, kToolBrush, false);
    for (int32_t i = 1; i < 30; ++i) {
        TabletStatus e = At(5 + i, 5 + i / 2);
        doc().DragTool(e);
    }
    TabletStatus cancel = At(35, 20);
    doc().CancelTool(cancel);
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    EXPECT_EQ(0, Steps(doc()));
    EXPECT_TRUE(Covered(doc()).empty());
    EXPECT_EQ(nullptr, worker->stroke);
    EXPECT_EQ(nullptr, doc().stroke.strokeQueue);
    EXPECT_FALSE(doc().stroke.strokeTip.HoldsCoverage());
    // The composite shows the layers alone again: the canvas is white.
    for (int32_t x = 5; x < 35; ++x) {
        EXPECT_EQ(0xFFFFFFFFu, Color64ToArgb32(doc().compositeBuffer[(5 + (x - 5) / 2) * kW + x])) << x;
    }
    EXPECT_EQ(liveBefore, heapScope.heap.Live());
    EXPECT_EQ(0, heapScope.heap.badFrees);
}

TEST_F(ToolDocument, ASecondDocumentIsRefusedWhileOneOwnsTheWorker)
{
    StartWorker();
    other.reset(NewDocument());
    TabletStatus press = At(10, 10);
    doc().BeginTool(press, kDragPen, kToolBrush, false);
    ASSERT_EQ(kToolBrush, doc().toolInProgress);
    EXPECT_EQ(&doc().stroke, worker->stroke);

    TabletStatus otherPress = At(20, 20);
    other->BeginTool(otherPress, kDragMouse, kToolBrush, false);
    EXPECT_EQ(kToolIdle, other->toolInProgress);
    EXPECT_EQ(nullptr, other->stroke.strokeQueue);
    // The filter brushes share the worker too; shapes do not need it.
    other->BeginTool(otherPress, kDragMouse, kToolFilterFirst, false);
    EXPECT_EQ(kToolIdle, other->toolInProgress);
    other->BeginTool(otherPress, kDragMouse, kToolRectangle, false);
    EXPECT_EQ(kToolRectangle, other->toolInProgress);
    other->CancelTool(otherPress);

    TabletStatus release = At(12, 10);
    doc().EndTool(release);
    EXPECT_EQ(nullptr, worker->stroke);
    other->BeginTool(otherPress, kDragMouse, kToolBrush, false);
    EXPECT_EQ(kToolBrush, other->toolInProgress);
    TabletStatus otherRelease = At(20, 20);
    other->EndTool(otherRelease);
    EXPECT_EQ(1, Steps(*other));
}

TEST_F(ToolDocument, APressThatCannotDrawLeavesTheWorkerFree)
{
    StartWorker();
    // A locked layer, and no current layer at all: nothing starts and the
    // worker stays free for every other document.
    doc().layers[0]->locked = 1;
    TabletStatus press = At(10, 10);
    doc().BeginTool(press, kDragMouse, kToolBrush, false);
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    EXPECT_EQ(nullptr, worker->stroke);
    EXPECT_EQ(nullptr, doc().stroke.strokeQueue);
    doc().layers[0]->locked = 0;

    const int32_t current = doc().currentLayer;
    doc().currentLayer = -1;
    doc().BeginTool(press, kDragMouse, kToolBrush, false);
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    EXPECT_EQ(nullptr, worker->stroke);
    EXPECT_EQ(nullptr, doc().stroke.strokeQueue);
    doc().currentLayer = current;

    other.reset(NewDocument());
    TabletStatus otherPress = At(3, 3);
    other->BeginTool(otherPress, kDragMouse, kToolBrush, false);
    EXPECT_EQ(kToolBrush, other->toolInProgress);
    other->EndTool(otherPress);
    EXPECT_EQ(1, Steps(*other));

    // Without a worker no stroke starts at all.
    shell.worker = nullptr;
    doc().BeginTool(press, kDragMouse, kToolBrush, false);
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    EXPECT_EQ(nullptr, doc().stroke.strokeQueue);
}

TEST_F(ToolDocument, ADocumentThatGoesDuringItsStrokeGivesTheWorkerBack)
{
    StartWorker();
    const size_t liveBefore = heapScope.heap.Live();
    other.reset(NewDocument());
    TabletStatus press = At(10, 10);
    other->BeginTool(press, kDragPen, kToolBrush, false);
    for (int32_t i = 1; i < 20; ++i) {
        TabletStatus e = At(10 + i, 10 + i);
        other->DragTool(e);
    }
    ASSERT_EQ(&other->stroke, worker->stroke);
    other.reset();
    EXPECT_EQ(nullptr, worker->stroke);
    EXPECT_EQ(0, heapScope.heap.badFrees);
    EXPECT_EQ(liveBefore, heapScope.heap.Live());
    Drag(doc(), kToolBrush, {At(5, 5), At(9, 5)});
    EXPECT_EQ(1, Steps(doc()));
}

TEST_F(ToolDocument, ABrushPressNearTheMemoryLimitMakesTheWorkFolderAndARedrawWaitsForTheStrokesEnd)
{
    StartWorker();
    ScratchFolder base("tools");
    shell.workBase = base.path;
    // A pixel the stroke does not touch, changed behind the composite's
    // back: only a redraw of the whole canvas shows it.
    LayerObjectDraw* layer = Layer(doc());
    ASSERT_GE(layer->CoverRect(VMRect(56, 36, 64, 48)), 0);
    *layer->PixelAtXY(60, 40) = Argb32ToColor64(0xFF2060A0u);
    const auto compositeAt = [this](int32_t x, int32_t y) {
        return Color64ToArgb32(doc().compositeBuffer[static_cast<size_t>(y) * doc().width + x]) & 0xFFFFFFu;
    };
    ASSERT_EQ(0xFFFFFFu, compositeAt(60, 40));

    // Over three quarters of the limit in use: the press makes the work
    // folder before the worker takes the stroke (the worker makes none).
    const int64_t used = heapScope.heap.GetUsedBytes();
    shell.memoryLimit = used + used / 10;
    TabletStatus press = At(10, 10);
    doc().BeginTool(press, kDragMouse, kToolBrush, false);
    ASSERT_EQ(&doc().stroke, worker->stroke);
    EXPECT_FALSE(doc().workFolder.IsEmpty());
    EXPECT_TRUE(ScratchFolder::IsFolder(Text(doc().workFolder)));
    shell.memoryLimit = 0;

    // A redraw asked for while the worker composites waits for the end of
    // the stroke, then comes once.
    doc().HandleBroadcast(kBroadcastRedraw, 0);
    EXPECT_TRUE(doc().recompositeAfterStroke);
    EXPECT_EQ(0xFFFFFFu, compositeAt(60, 40));
    TabletStatus release = At(14, 10);
    doc().EndTool(release);
    EXPECT_EQ(nullptr, worker->stroke);
    EXPECT_FALSE(doc().recompositeAfterStroke);
    EXPECT_EQ(0x2060A0u, compositeAt(60, 40));
    EXPECT_EQ(1, Steps(doc()));

    // The same after a cancel.
    *layer->PixelAtXY(61, 40) = Argb32ToColor64(0xFF2060A0u);
    doc().BeginTool(press, kDragMouse, kToolBrush, false);
    doc().HandleBroadcast(kBroadcastRedraw, 0);
    EXPECT_TRUE(doc().recompositeAfterStroke);
    doc().CancelTool(release);
    EXPECT_FALSE(doc().recompositeAfterStroke);
    EXPECT_EQ(0x2060A0u, compositeAt(61, 40));
    EXPECT_EQ(1, Steps(doc()));
}

TEST_F(ToolDocument, EveryWayOutOfAShapeFreesTheTipsCoverage)
{
    // Soft tips stamp scaled and keep a coverage cache while a stroke runs.
    tip.reset(MakeSoftTip(6));
    shell.brushTip = tip.get();
    std::unique_ptr<BrushTip> outline(MakeSoftTip(2));
    shell.outlineTip = outline.get();
    shell.options.smoothEdge = true;
    shell.options.outlineOn = true;
    const int32_t tools[] = {kToolLine,     kToolRectangle,      kToolFilledRectangle, kToolPolygon,
                             kToolFilledPolygon, kToolEllipse, kToolFilledEllipse};
    for (int32_t tool : tools) {
        Drag(doc(), tool, {At(8, 8), At(30, 26)});
        EXPECT_FALSE(doc().stroke.strokeTip.HoldsCoverage()) << tool;
        EXPECT_FALSE(outline->HoldsCoverage()) << tool;
    }
    // The replays of undo and redo as well.
    ASSERT_GT(Steps(doc()), 0);
    EXPECT_TRUE(doc().Undo());
    EXPECT_TRUE(doc().Redo(true));
    EXPECT_FALSE(doc().stroke.strokeTip.HoldsCoverage());
}

TEST_F(ToolDocument, AFailedCommitDeletesTheStepAndTheQueueOnce)
{
    StartWorker();
    const size_t liveBefore = heapScope.heap.Live();
    TabletStatus press = At(10, 10);
    doc().BeginTool(press, kDragMouse, kToolBrush, false);
    for (int32_t i = 1; i < 12; ++i) {
        TabletStatus e = At(10 + i, 10);
        doc().DragTool(e);
    }
    // The pixel record cannot be had: the commit fails with 2.
    heapScope.heap.refuseFrom = 64;
    TabletStatus release = At(22, 10);
    doc().EndTool(release);
    heapScope.heap.refuseFrom = 0;
    EXPECT_EQ(std::vector<int32_t>{2}, shell.errors);
    EXPECT_EQ(0, Steps(doc()));
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    EXPECT_EQ(nullptr, worker->stroke);
    EXPECT_EQ(nullptr, doc().stroke.strokeQueue);
    EXPECT_TRUE(Covered(doc()).empty());
    // The queue went back once: nothing freed twice, nothing left over.
    EXPECT_EQ(0, heapScope.heap.badFrees);
    EXPECT_EQ(liveBefore, heapScope.heap.Live());
    // The next stroke works.
    TabletStatus again = At(30, 30);
    doc().BeginTool(again, kDragMouse, kToolBrush, false);
    doc().EndTool(again);
    EXPECT_EQ(1, Steps(doc()));
}

TEST_F(ToolDocument, WhatTheWorkerDrawsEqualsTheSameStrokeOnOneThread)
{
    StartWorker();
    tip.reset(MakeSoftTip(7));
    shell.brushTip = tip.get();
    shell.sizePressure = shell.densityPressure = true;
    std::vector<TabletStatus> events;
    for (int32_t i = 0; i < 120; ++i) {
        TabletStatus e = At(4 + i * 56 / 120, 24 + static_cast<int32_t>(14 * sin(i * 0.2)),
                            0.3f + 0.6f * static_cast<float>(i % 9) / 8.0f);
        e.x += 0.25f * (i % 3);
        e.windowPosition = VMPoint(i, 0);  // no two alike: the queue is the events
        events.push_back(e);
    }
    const uint32_t seed = shell.random;
    Drag(doc(), kToolBrush, events, kDragPen);
    ASSERT_EQ(1, Steps(doc()));

    // The same events drawn on this thread from the same seed.
    other.reset(NewDocument());
    DocumentWindow& o = *other;
    o.BindStrokeState();
    ASSERT_TRUE(o.stroke.strokeTip.CopyFrom(*tip));
    o.stroke.drawColor = 0x102030;
    o.stroke.sizePressure = o.stroke.densityPressure = true;
    o.stroke.tool = kToolBrush;
    uint32_t state = seed;
    BeginStroke(o.stroke, events[0], TakeStrokeSeed(state));
    DrawStrokeEvents(o.stroke, events.data(), static_cast<int32_t>(events.size()), true);
    ASSERT_EQ(0, o.CommitDrawing(o.stroke.workArea, false, 0, nullptr, true, true, true, true, nullptr, -1, false,
                                 false));
    int32_t differ = 0, painted = 0;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            const TQColor64 a = *Layer(doc())->PixelAtPoint(VMPoint(x, y));
            const TQColor64 b = *Layer(o)->PixelAtPoint(VMPoint(x, y));
            if (memcmp(&a, &b, sizeof(a)) != 0) ++differ;
            if (a.a) ++painted;
        }
    }
    EXPECT_GT(painted, 200);
    EXPECT_EQ(0, differ);
}

// A message-recording window in place of the tool-option bar's.
class BarWindow {
public:
    BarWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DocumentToolsBarProbe";
        RegisterClassW(&wc);
        handle = CreateWindowExW(0, L"DocumentToolsBarProbe", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~BarWindow() { DestroyWindow(handle); }
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        BarWindow* self = reinterpret_cast<BarWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_USER + 1) self->received.push_back({static_cast<int32_t>(wParam), lParam != 0});
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HWND handle;
    std::vector<std::pair<int32_t, bool>> received;
};

// A path layer as far as the tool mode asks.
class PathLayerProbe : public LayerObjectDraw {
public:
    PathLayerProbe(LayerOwner* owner, int32_t w, int32_t h) : LayerObjectDraw(owner, "path", w, h) {}
    bool IsPathLayer(bool) override { return true; }
};

TEST_F(ToolDocument, ThePathModeDisablesTheFilterTextAndWandButtonsByMessage)
{
    BarWindow bar;
    shell.toolBar = bar.handle;
    shell.active = document.get();
    shell.lastTool = kToolEllipse;
    shell.lastPathTool = kToolBucket;
    PathLayerProbe* path = new PathLayerProbe(document.get(), kW, kH);
    path->Acquire();
    doc().layers.InsertAt(0, path);
    doc().currentLayer = 0;
    shell.tool = kToolBrush;
    doc().UpdateToolMode(-1);
    // {button, enabled} as the bar receives them, 500..519.
    std::vector<std::pair<int32_t, bool>> expected;
    for (int32_t id = 500; id <= 519; ++id) {
        const bool off = (id >= 508 && id <= 511) || id == 514 || id == 517;
        expected.push_back({id, !off});
    }
    EXPECT_EQ(expected, bar.received);
    EXPECT_EQ(std::vector<int32_t>{1}, shell.modesSet);
    EXPECT_EQ(std::vector<int32_t>{kToolBucket}, shell.toolsSet);

    // The same mode again sends nothing; a raster layer goes back to mode
    // 0 with every button on and the bar's last normal tool.
    bar.received.clear();
    doc().UpdateToolMode(-1);
    EXPECT_TRUE(bar.received.empty());
    doc().currentLayer = 1;
    doc().UpdateToolMode(-1);
    ASSERT_EQ(20u, bar.received.size());
    for (const auto& m : bar.received) EXPECT_TRUE(m.second) << m.first;
    EXPECT_EQ((std::vector<int32_t>{1, 0}), shell.modesSet);
    EXPECT_EQ(kToolEllipse, shell.toolsSet.back());

    // Another document than the active one changes no bar.
    bar.received.clear();
    shell.active = nullptr;
    doc().currentLayer = 0;
    doc().UpdateToolMode(-1);
    EXPECT_TRUE(bar.received.empty());
}

// ---------------------------------------------------------------------------
// Shapes

// The ring of pixels between two inclusive rectangles.
std::set<std::pair<int32_t, int32_t>> Ring(int32_t l, int32_t t, int32_t r, int32_t b, int32_t width)
{
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t y = t; y <= b; ++y)
        for (int32_t x = l; x <= r; ++x)
            if (x < l + width || x > r - width || y < t + width || y > b - width) out.insert({x, y});
    return out;
}

TEST_F(ToolDocument, RectangleOutlinesRunThroughPixelCentresForOddTipsAndCornersForEven)
{
    // Odd (1): the border pixels of the dragged rectangle. Even (2): a
    // two-pixel ring along the corners, one further right and down.
    Drag(doc(), kToolRectangle, {At(4, 4), At(12, 9)});
    EXPECT_EQ(Ring(4, 4, 12, 9, 1), Covered(doc()));
    ASSERT_EQ(1, Steps(doc()));
    EXPECT_TRUE(doc().Undo());
    EXPECT_TRUE(Covered(doc()).empty());

    tip.reset(MakeHardTip(2, 0.1f));
    shell.brushTip = tip.get();
    other.reset(NewDocument());
    Drag(*other, kToolRectangle, {At(20, 20), At(30, 26)});
    {
        // (The spacing carried round a corner may step past its outermost
        // pixel.)
        const auto want = Ring(19, 19, 31, 27, 2), got = Covered(*other);
        const std::set<std::pair<int32_t, int32_t>> corners = {{19, 19}, {31, 19}, {31, 27}, {19, 27}};
        for (const auto& p : want) {
            if (corners.count(p)) continue;
            EXPECT_TRUE(got.count(p)) << "missing " << p.first << "," << p.second;
        }
        for (const auto& p : got) EXPECT_TRUE(want.count(p)) << "extra " << p.first << "," << p.second;
    }
    // A click draws nothing; a zero-width, taller one is drawn.
    Drag(*other, kToolRectangle, {At(40, 5), At(40, 5)});
    EXPECT_EQ(1, Steps(*other));
    Drag(*other, kToolRectangle, {At(40, 5), At(40, 9)});
    EXPECT_EQ(2, Steps(*other));
}

TEST_F(ToolDocument, FilledRectangleCoverageAndTheOutlineInOnePixelRecord)
{
    shell.options.outlineOn = true;
    shell.options.outlineOffsetPercent = 0;
    tip.reset(MakeHardTip(1, 0.1f));
    shell.brushTip = tip.get();
    Drag(doc(), kToolFilledRectangle, {At(10, 10), At(20, 16)});
    // The fill covers the rectangle, the outline in the other colour runs
    // around it, one pixel further out on the right and bottom.
    for (int32_t y = 10; y <= 16; ++y)
        for (int32_t x = 10; x <= 20; ++x) EXPECT_EQ(65280, AlphaAt(doc(), x, y)) << x << "," << y;
    EXPECT_EQ(0xA0u << 8, Layer(doc())->PixelAtPoint(VMPoint(21, 13))->r);
    EXPECT_EQ(0xA0u << 8, Layer(doc())->PixelAtPoint(VMPoint(15, 17))->r);
    EXPECT_EQ(0, AlphaAt(doc(), 22, 13));
    EXPECT_EQ(0x10u << 8, Layer(doc())->PixelAtPoint(VMPoint(15, 13))->r);
    // A document without a window keeps the step like the outline shapes
    // do: one undo takes the fill and its outline away, a redo puts both
    // back.
    ASSERT_EQ(1, Steps(doc()));
    const auto filled = Covered(doc());
    EXPECT_TRUE(doc().Undo());
    EXPECT_TRUE(Covered(doc()).empty());
    EXPECT_TRUE(doc().Redo(true));
    EXPECT_EQ(filled, Covered(doc()));
    // A batch document changes its layer and keeps no step.
    other.reset(NewDocument());
    other->background = true;
    Drag(*other, kToolFilledRectangle, {At(10, 10), At(20, 16)});
    EXPECT_EQ(65280, AlphaAt(*other, 15, 13));
    EXPECT_EQ(0, Steps(*other));

    // The two commits of one step share one pixel record of their union.
    std::unique_ptr<TQHistoryData> step(new TQHistoryData());
    TabletStatus start = At(30, 20), release = At(40, 30);
    doc().dragStart = start;
    doc().dragLayer = 0;
    doc().dragSubLayer = -1;
    doc().stroke.workArea = VMRect();
    ASSERT_EQ(0, doc().FillRectangle(release, true, step.get()));
    ASSERT_EQ(1, step->undoProcs.GetCount());
    SetImageDocumentHistoryProc* record = dynamic_cast<SetImageDocumentHistoryProc*>(step->undoProcs[0]);
    ASSERT_NE(nullptr, record);
    EXPECT_LE(record->rect.left, 30);
    EXPECT_LE(record->rect.top, 20);
    EXPECT_GE(record->rect.right, 42);
    EXPECT_GE(record->rect.bottom, 32);
}

TEST_F(ToolDocument, ALineChainContinuesWithShiftAndStartsAgainWithAlt)
{
    // Dabs every 3 pixels of a one-pixel tip.
    tip.reset(MakeHardTip(1, 3.0f));
    shell.brushTip = tip.get();
    Drag(doc(), kToolLine, {At(10, 10), At(30, 10)});
    std::set<int32_t> first;
    for (const auto& p : Covered(doc())) first.insert(p.first);
    EXPECT_EQ((std::set<int32_t>{10, 13, 16, 19, 22, 25, 28}), first);
    EXPECT_TRUE(doc().lastLine.exists);

    // Shift: from the last end with the spacing carried on.
    TabletStatus press = At(0, 20), release = At(40, 10);
    release.shift = true;
    doc().BeginTool(press, kDragMouse, kToolLine, false);
    doc().EndTool(release);
    std::set<int32_t> continued;
    for (const auto& p : Covered(doc()))
        if (p.first > 30) continued.insert(p.first);
    EXPECT_EQ((std::set<int32_t>{31, 34, 37}), continued);

    // Alt: from the last line's start (the second line's, (30, 10)).
    TabletStatus altPress = At(0, 40), altRelease = At(30, 40);
    altRelease.alt = true;
    doc().BeginTool(altPress, kDragMouse, kToolLine, false);
    doc().EndTool(altRelease);
    EXPECT_TRUE(AlphaAt(doc(), 30, 10));
    EXPECT_TRUE(AlphaAt(doc(), 30, 25));
    EXPECT_FALSE(AlphaAt(doc(), 0, 40));
    EXPECT_EQ(3, Steps(doc()));
    // Undo of the second line takes exactly its dabs away.
    EXPECT_TRUE(doc().Undo());
    EXPECT_TRUE(doc().Undo());
    for (const auto& p : Covered(doc())) EXPECT_LE(p.first, 30);
    EXPECT_TRUE(doc().Redo(true));
    EXPECT_TRUE(AlphaAt(doc(), 34, 10));

    // Another tool forgets the chain.
    Drag(doc(), kToolRectangle, {At(50, 40), At(55, 44)});
    EXPECT_FALSE(doc().lastLine.exists);
}

TEST_F(ToolDocument, FilledCirclesAreSymmetricForOddAndEvenDiameters)
{
    for (int32_t size : {10, 11}) {
        other.reset(NewDocument());
        TabletStatus press = At(10, 10), release = At(10 + size, 10 + size);
        release.ctrl = true;
        other->BeginTool(press, kDragMouse, kToolFilledEllipse, false);
        other->EndTool(release);
        const auto covered = Covered(*other);
        ASSERT_FALSE(covered.empty());
        int32_t left = kW, right = -1, top = kH, bottom = -1;
        for (const auto& p : covered) {
            left = std::min(left, p.first);
            right = std::max(right, p.first);
            top = std::min(top, p.second);
            bottom = std::max(bottom, p.second);
        }
        EXPECT_EQ(right - left, bottom - top) << size;
        EXPECT_EQ(size + 1, right - left + 1) << size;
        if (size == 10) {
            for (const auto& p : covered) {
                EXPECT_TRUE(covered.count({left + right - p.first, p.second})) << p.first << "," << p.second;
                EXPECT_TRUE(covered.count({p.first, top + bottom - p.second})) << p.first << "," << p.second;
            }
        }
    }
}

TEST_F(ToolDocument, TileBrushesFillThroughTheTexture)
{
    // A 2 x 2 texture: black, white / white, black.
    TQBitmap texture;
    ASSERT_TRUE(texture.CreatePalettised(2, 2, 256));
    texture.rows[0] = 0;
    texture.rows[1] = 255;
    texture.rows[texture.GetStride()] = 255;
    texture.rows[texture.GetStride() + 1] = 0;
    tip.reset(MakeHardTip(4, 0.1f));
    tip->texture = &texture;
    shell.brushTip = tip.get();
    doc().strokeBrush.tipType = kBrushTipTile;
    // The press copies the palette's brush; the brush it keeps is its own.
    TabletStatus press = At(8, 8), release = At(15, 13);
    doc().BeginTool(press, kDragMouse, kToolFilledRectangle, false);
    doc().strokeBrush.tipType = kBrushTipTile;
    doc().EndTool(release);
    tip->texture = nullptr;
    for (int32_t y = 8; y <= 13; ++y) {
        for (int32_t x = 8; x <= 15; ++x) {
            const bool black = ((x + y) & 1) == 0;
            EXPECT_EQ(black ? 65280 : 0, AlphaAt(doc(), x, y)) << x << "," << y;
        }
    }
}

TEST_F(ToolDocument, OutlineShapesKeepTheirStepAndTheReplayDrawsTheSame)
{
    Drag(doc(), kToolEllipse, {At(10, 10), At(30, 24)});
    Drag(doc(), kToolPolygon, {At(40, 10), At(55, 30)});
    ASSERT_EQ(2, Steps(doc()));
    const auto covered = Covered(doc());
    EXPECT_TRUE(doc().Undo());
    EXPECT_TRUE(doc().Undo());
    EXPECT_TRUE(Covered(doc()).empty());
    EXPECT_TRUE(doc().Redo(true));
    EXPECT_TRUE(doc().Redo(true));
    EXPECT_EQ(covered, Covered(doc()));
}

// ---------------------------------------------------------------------------
// Commit

TEST_F(ToolDocument, TheCommitClampsToTheCanvasAndRecordsNothingOutsideIt)
{
    DocumentWindow& d = doc();
    FillPixelRect(d.workBuffer, kW, kH, 0xFF00FF00u, 0, 0, kW, kH);
    std::unique_ptr<TQHistoryData> step(new TQHistoryData());
    EXPECT_EQ(0, d.CommitDrawing(VMRect(kW + 5, 0, kW + 20, 10), false, 0, step.get(), true, true, true, true,
                                 nullptr, -1, false, false));
    EXPECT_EQ(0, step->undoProcs.GetCount());
    EXPECT_TRUE(Covered(d).empty());
    EXPECT_EQ(0, d.CommitDrawing(VMRect(-5, -5, 4, 3), false, 0, step.get(), true, true, true, true, nullptr, -1,
                                 false, false));
    ASSERT_EQ(1, step->undoProcs.GetCount());
    const SetImageDocumentHistoryProc* record = dynamic_cast<SetImageDocumentHistoryProc*>(step->undoProcs[0]);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, record->rect.left);
    EXPECT_EQ(0, record->rect.top);
    EXPECT_EQ(4, record->rect.right);
    EXPECT_EQ(3, record->rect.bottom);
    EXPECT_EQ(12u, Covered(d).size());
}

TEST_F(ToolDocument, TheExtendedRecordsStripsHoldTheLayerFromBeforeTheSecondCommit)
{
    DocumentWindow& d = doc();
    // The layer before: a red square at (0..40, 0..40).
    LayerObjectDraw* layer = Layer(d);
    ASSERT_GE(layer->CoverRect(VMRect(0, 0, 40, 40)), 0);
    layer->FillRect(VMRect(0, 0, 40, 40), 0xFFFF0000u);
    std::unique_ptr<TQHistoryData> step(new TQHistoryData());
    FillPixelRect(d.workBuffer, kW, kH, 0xFF0000FFu, 0, 0, kW, kH);
    ASSERT_EQ(0, d.CommitDrawing(VMRect(10, 10, 20, 20), false, 0, step.get(), true, true, false, true, nullptr, -1,
                                 false, false));
    // A second commit inside the first records nothing more.
    ASSERT_EQ(0, d.CommitDrawing(VMRect(12, 12, 18, 18), false, 0, step.get(), true, true, false, true, nullptr, -1,
                                 false, false));
    ASSERT_EQ(1, step->undoProcs.GetCount());
    // One reaching out grows the record to the union; the strips hold the
    // red of before the second commit.
    ASSERT_EQ(0, d.CommitDrawing(VMRect(15, 5, 30, 18), false, 0, step.get(), true, true, false, true, nullptr, -1,
                                 false, false));
    ASSERT_EQ(1, step->undoProcs.GetCount());
    SetImageDocumentHistoryProc* record = dynamic_cast<SetImageDocumentHistoryProc*>(step->undoProcs[0]);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(10, record->rect.left);
    EXPECT_EQ(5, record->rect.top);
    EXPECT_EQ(30, record->rect.right);
    EXPECT_EQ(20, record->rect.bottom);
    const int32_t rw = record->rect.right - record->rect.left;
    auto saved = [&](int32_t x, int32_t y) {
        return Color64ToArgb32(record->pixels[(y - record->rect.top) * rw + (x - record->rect.left)]);
    };
    EXPECT_EQ(0xFFFF0000u, saved(12, 12));  // from the first commit's record
    EXPECT_EQ(0xFFFF0000u, saved(25, 6));   // top strip
    EXPECT_EQ(0xFFFF0000u, saved(25, 15));  // right strip
    // Undo puts all of it back.
    HistoryApplyContext context(true);
    ASSERT_TRUE(record->Apply(&context, 1));
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(0xFFFF0000u, Color64ToArgb32(*layer->PixelAtXY(x, y)));
}

// A text layer whose merge fails when asked to.
class FailingTextLayer : public LayerObjectText {
public:
    FailingTextLayer(LayerOwner* owner, int32_t w, int32_t h) : LayerObjectText(owner, "text", w, h) {}
    bool DrawFromBuffer(const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect& region,
                        bool erase, const uint8_t* mask, const VMRect* maskRect, bool honourProtect) override
    {
        if (fail) return false;
        return LayerObjectText::DrawFromBuffer(source, sourceWidth, sourceHeight, region, erase, mask, maskRect,
                                               honourProtect);
    }
    bool fail = false;
};

TEST_F(ToolDocument, PaintingTurnsATextLayerIntoDrawingWithItsUndoOnlyOnceTheMergeSucceeded)
{
    StartWorker();
    DocumentWindow& d = doc();
    FailingTextLayer* text = new FailingTextLayer(&d, kW, kH);
    text->Acquire();
    d.layers.InsertAt(0, text);
    d.currentLayer = 0;

    // The merge fails: the step goes, the layer is still editable text.
    text->fail = true;
    Drag(d, kToolBrush, {At(10, 10), At(20, 10)});
    EXPECT_EQ(std::vector<int32_t>{2}, shell.errors);
    EXPECT_EQ(0, Steps(d));
    EXPECT_EQ(0, text->turnedIntoDrawing);
    EXPECT_TRUE(text->IsEditableText(false));

    // The merge succeeds: drawing, with records on both sides.
    text->fail = false;
    Drag(d, kToolBrush, {At(10, 10), At(20, 10)});
    ASSERT_EQ(1, Steps(d));
    EXPECT_EQ(1, text->turnedIntoDrawing);
    TQHistoryData* step = d.history.steps[0];
    int32_t undoConversions = 0, redoConversions = 0;
    for (int32_t i = 0; i < step->undoProcs.GetCount(); ++i) {
        if (auto* c = dynamic_cast<RestoreCommandDocumentHistoryProc*>(step->undoProcs[i])) {
            ++undoConversions;
            EXPECT_EQ(kCmdTextConverted, c->commandId);
            EXPECT_EQ(0, c->a);
            EXPECT_EQ(-1, c->b);
        }
    }
    for (int32_t i = 0; i < step->redoProcs.GetCount(); ++i) {
        if (auto* c = dynamic_cast<CommandDocumentHistoryProc*>(step->redoProcs[i])) {
            ++redoConversions;
            EXPECT_EQ(kCmdTextConverted, c->commandId);
            EXPECT_EQ(0, c->a);
        }
    }
    EXPECT_EQ(1, undoConversions);
    EXPECT_EQ(1, redoConversions);
    // Undo gives the pixels and the text back; redo paints it again.
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(0, text->turnedIntoDrawing);
    EXPECT_EQ(0, text->PixelAtPoint(VMPoint(15, 10))->a);
    EXPECT_TRUE(d.Redo(true));
    EXPECT_EQ(1, text->turnedIntoDrawing);
    EXPECT_NE(0, text->PixelAtPoint(VMPoint(15, 10))->a);
}

TEST_F(ToolDocument, AnEmptyRectangleRestoreClearsTheWholeTarget)
{
    DocumentWindow& d = doc();
    LayerObjectDraw* layer = Layer(d);
    ASSERT_GE(layer->CoverRect(VMRect(5, 5, 25, 25)), 0);
    layer->FillRect(VMRect(5, 5, 25, 25), 0xFF123456u);
    SetImageDocumentHistoryProc record(&d, 0, -1, VMRect(), nullptr, false);
    HistoryApplyContext context(true);
    ASSERT_TRUE(record.Apply(&context, 1));
    EXPECT_TRUE(Covered(d).empty());
    // The whole canvas is dirty.
    EXPECT_LE(context.dirtyRect.left, 0);
    EXPECT_GE(context.dirtyRect.right, kW);
}

// ---------------------------------------------------------------------------
// Fills

// A ring wall around (20..39, 12..31) on the layer; the bucket fills the
// inside.
void DrawWall(LayerObjectDraw* layer)
{
    ASSERT_GE(layer->CoverRect(VMRect(18, 10, 42, 34)), 0);
    for (int32_t y = 10; y < 34; ++y)
        for (int32_t x = 18; x < 42; ++x)
            if (x < 20 || x >= 40 || y < 12 || y >= 32) *layer->PixelAtXY(x, y) = Argb32ToColor64(0xFF000000u);
}

TEST_F(ToolDocument, TheBucketFillsExactlyTheAreaWithoutBlurAndTwoPixelsFurtherWithBlurThree)
{
    DrawWall(Layer(doc()));
    Drag(doc(), kToolBucket, {At(30, 20), At(30, 20)});
    ASSERT_EQ(1, Steps(doc()));
    // The work area is the area's bounds: the region and the pixels the
    // flood looked at around it.
    EXPECT_EQ(19, doc().stroke.workArea.left);
    EXPECT_EQ(11, doc().stroke.workArea.top);
    EXPECT_EQ(41, doc().stroke.workArea.right);
    EXPECT_EQ(33, doc().stroke.workArea.bottom);
    for (int32_t y = 10; y < 34; ++y) {
        for (int32_t x = 18; x < 42; ++x) {
            const TQColor64 p = *Layer(doc())->PixelAtPoint(VMPoint(x, y));
            const bool inside = x >= 20 && x < 40 && y >= 12 && y < 32;
            EXPECT_EQ(inside ? 0x10u << 8 : 0u, p.r) << x << "," << y;
            EXPECT_EQ(65280, p.a);
        }
    }
    // A click outside the canvas does nothing and keeps no step.
    Drag(doc(), kToolBucket, {At(-3, 20), At(-3, 20)});
    EXPECT_EQ(1, Steps(doc()));

    other.reset(NewDocument());
    DrawWall(Layer(*other));
    shell.options.blur = 3;
    Drag(*other, kToolBucket, {At(30, 20), At(30, 20)});
    const VMRect& area = other->stroke.workArea;
    EXPECT_EQ(17, area.left);
    EXPECT_EQ(9, area.top);
    EXPECT_EQ(43, area.right);
    EXPECT_EQ(35, area.bottom);
    // The soft edge reaches under the wall, the middle is full.
    EXPECT_EQ(65280, AlphaAt(*other, 30, 22));
    EXPECT_GT(Layer(*other)->PixelAtPoint(VMPoint(19, 22))->r, 0);
    EXPECT_TRUE(other->Undo());
    EXPECT_EQ(0, Layer(*other)->PixelAtPoint(VMPoint(30, 22))->a);
}

TEST_F(ToolDocument, AGradientWithBothOptionsOffAndEqualOpacitiesIsFlat)
{
    shell.options.gradientOpacityA = 100;
    shell.options.gradientOpacityB = 100;
    Drag(doc(), kToolGradient, {At(5, 5), At(50, 30)});
    ASSERT_EQ(1, Steps(doc()));
    for (int32_t y = 0; y < kH; y += 7)
        for (int32_t x = 0; x < kW; x += 5)
            EXPECT_EQ(0xFF102030u, Color64ToArgb32(*Layer(doc())->PixelAtPoint(VMPoint(x, y)))) << x << "," << y;
    // With the background colour it runs from one colour to the other.
    shell.options.gradientUseBackColor = true;
    Drag(doc(), kToolGradient, {At(10, 0), At(50, 0)});
    EXPECT_EQ(0xFF102030u, Color64ToArgb32(*Layer(doc())->PixelAtPoint(VMPoint(2, 20))));
    EXPECT_EQ(0xFFA0B0C0u, Color64ToArgb32(*Layer(doc())->PixelAtPoint(VMPoint(60, 20))));
    // A click draws nothing.
    Drag(doc(), kToolGradient, {At(10, 10), At(10, 10)});
    EXPECT_EQ(2, Steps(doc()));
}

TEST_F(ToolDocument, TheBlurBrushLeavesFullyTransparentNeighbourhoodsAlone)
{
    StartWorker();
    tip.reset(MakeHardTip(5, 0.2f));
    shell.brushTip = tip.get();
    // Half the layer painted: the stroke over the empty half changes
    // nothing, over the painted half it blurs.
    LayerObjectDraw* layer = Layer(doc());
    ASSERT_GE(layer->CoverRect(VMRect(32, 0, kW, kH)), 0);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 32; x < kW; ++x) *layer->PixelAtXY(x, y) = Argb32ToColor64(y & 1 ? 0xFFFFFFFFu : 0xFF000000u);
    Drag(doc(), kToolFilterFirst, {At(5, 20), At(15, 20), At(25, 20)});
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < 28; ++x) EXPECT_EQ(0, AlphaAt(doc(), x, y)) << x << "," << y;
    Drag(doc(), kToolFilterFirst, {At(40, 20), At(50, 20), At(56, 20)});
    const TQColor64 mixed = *layer->PixelAtPoint(VMPoint(48, 20));
    EXPECT_GT(mixed.r, 0x2000);
    EXPECT_LT(mixed.r, 0xE000);
}

TEST_F(ToolDocument, DodgeAndBurnThroughTheDocumentsFilterHook)
{
    DocumentWindow& d = doc();
    LayerObjectDraw* layer = Layer(d);
    ASSERT_GE(layer->CoverRect(VMRect(0, 0, 8, 8)), 0);
    layer->FillRect(VMRect(0, 0, 8, 8), 0xFFC04000u);
    d.BindStrokeState();
    d.stroke.workArea = VMRect(0, 0, 8, 8);
    FillPixelRect(d.workBuffer, kW, kH, 0, 0, 0, 8, 8);
    // On an opaque source: dodge c >= 0.5 -> 1, else c / (1 - c); burn
    // c <= 0.5 -> 0, else (2c - 1) / c.
    auto dodge = [](double c) { return c >= 0.5 ? 1.0 : c / (1 - c); };
    auto burn = [](double c) { return c <= 0.5 ? 0.0 : (2 * c - 1) / c; };
    const double r = (0xC0 << 8) / 65280.0, g = (0x40 << 8) / 65280.0;
    struct Row {
        int32_t tool;
        double r, g, b;
    };
    const Row rows[] = {{10, dodge(r), dodge(g), 0.0}, {11, burn(r), burn(g), 0.0}};
    for (const Row& row : rows) {
        d.stroke.tool = row.tool;
        d.stroke.useMergedImage = false;
        d.dragSubLayer = -1;
        ASSERT_TRUE(d.PrepareFilterDab(2, 2, 4, 4));
        TQColor64 pixel = {1, 2, 3, 40000};
        ASSERT_TRUE(d.FilterDabPixel(3, 3, pixel));
        EXPECT_NEAR(row.r * 65280, pixel.r, 1) << row.tool;
        EXPECT_NEAR(row.g * 65280, pixel.g, 1) << row.tool;
        EXPECT_NEAR(row.b * 65280, pixel.b, 1) << row.tool;
        EXPECT_EQ(40000, pixel.a) << row.tool;
    }
    // Outside the work area the source is clear: nothing to filter.
    d.stroke.tool = 10;
    d.stroke.workArea = VMRect(0, 0, 2, 2);
    ASSERT_TRUE(d.PrepareFilterDab(5, 5, 6, 6));
    TQColor64 pixel = {1, 2, 3, 40000};
    EXPECT_FALSE(d.FilterDabPixel(5, 5, pixel));
    // Tools other than the filter brushes pass every pixel unchanged.
    d.stroke.tool = kToolBrush;
    EXPECT_TRUE(d.PrepareFilterDab(0, 0, 1, 1));
    TQColor64 same = {1, 2, 3, 4};
    EXPECT_TRUE(d.FilterDabPixel(0, 0, same));
    EXPECT_EQ(1, same.r);
}

} // namespace
