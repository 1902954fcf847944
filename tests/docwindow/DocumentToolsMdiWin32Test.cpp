// The painting tools in a real document window: an MDI child of a test
// frame on the display, driven by mouse messages, the brushes drawn by the
// real stroke worker. Every painting tool draws into the layer and onto the
// screen, and one undo takes exactly one stroke away; the worker's preview
// reaches the screen while the drag runs; the right button cancels a mouse
// stroke and leaves no step; a second document's press is refused while
// the first one's stroke holds the worker.
//
// With the environment variable TQ_TEST_HOLD_MS set, the window stays up
// that long after the tools have drawn (to look at the display).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>
#include <vector>

#include "DocumentToolsSupportWin32.h"
#include "MdiTestFrameWin32.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32MDIWindow.h"

using namespace docwindowtest;

namespace {

const int32_t kCanvasW = 200;
const int32_t kCanvasH = 150;
const int32_t kClientW = 480;
const int32_t kClientH = 360;

class DocumentToolsMdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        worker.reset(new ProcessThread());
        ASSERT_TRUE(worker->Create());
        shell.worker = worker.get();
        tip.reset(MakeSoftTip(9));
        shell.brushTip = tip.get();
        shell.activeColor = 0xFFC02040u;
        shell.otherColor = 0xFF2040C0u;
        ASSERT_TRUE(frame.CreateTestWindow(L"DocumentToolsMdiFrame", L"てくお２ 描画ツール", RECT{10, 10, 760, 620}));
    }
    void TearDown() override
    {
        frame.CloseTestDocuments();
        shell.worker = nullptr;
        worker.reset();
    }

    // A document whose layer is a pale pattern of stripes over a white
    // canvas (the filter brushes need something to filter), placed in the
    // frame.
    DocumentWindow* Open(int32_t x, int32_t y)
    {
        DocumentWindow* d = new DocumentWindow(GetModuleHandleW(nullptr), &shell);
        EXPECT_TRUE(d->InitNewDocument(kCanvasW, kCanvasH, 0xFFFFFFFFu, false, kFirstLayerRaster));
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
        EXPECT_GE(layer->CoverRect(VMRect(0, 0, kCanvasW, kCanvasH)), 0);
        for (int32_t py = 0; py < kCanvasH; ++py)
            for (int32_t px = 0; px < kCanvasW; ++px)
                *layer->PixelAtXY(px, py) = Argb32ToColor64((px / 8 + py / 8) & 1 ? 0xFFE0E8F0u : 0xFFB0C8D8u);
        EXPECT_EQ(0, d->CompositeLayers(VMRect(0, 0, kCanvasW, kCanvasH), false, false, false));
        DocumentWindow* created =
            static_cast<DocumentWindow*>(frame.CreateTestDocument(d, L"描画", kClientW, kClientH, x, y));
        EXPECT_NE(nullptr, created);
        Pump();
        // Presses within 200 ms of an activation are ignored.
        if (created) created->activationTick = GetTickCount() - 1000;
        shell.active = created;
        return created;
    }

    // The window point of a canvas point (the view at 100 %).
    static LPARAM Window(DocumentWindow* d, int32_t x, int32_t y)
    {
        return MAKELPARAM(d->canvasRect.left + x, d->canvasRect.top + y);
    }
    // A mouse drag through canvas points: press, moves, release.
    void Drag(DocumentWindow* d, int32_t tool, const std::vector<VMPoint>& points, WPARAM keys = 0)
    {
        shell.tool = tool;
        SendMessageW(d->handle, WM_LBUTTONDOWN, MK_LBUTTON | keys, Window(d, points[0].x, points[0].y));
        for (size_t i = 1; i < points.size(); ++i) {
            SendMessageW(d->handle, WM_MOUSEMOVE, MK_LBUTTON | keys, Window(d, points[i].x, points[i].y));
        }
        SendMessageW(d->handle, WM_LBUTTONUP, keys, Window(d, points.back().x, points.back().y));
        Pump();
    }
    static std::vector<TQColor64> Snapshot(DocumentWindow* d)
    {
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
        std::vector<TQColor64> out;
        for (int32_t y = 0; y < kCanvasH; ++y)
            for (int32_t x = 0; x < kCanvasW; ++x) out.push_back(*layer->PixelAtPoint(VMPoint(x, y)));
        return out;
    }
    static bool Same(const std::vector<TQColor64>& a, const std::vector<TQColor64>& b)
    {
        return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(TQColor64)) == 0;
    }
    // The screen's pixel of the window, 0xRRGGBB.
    static uint32_t Screen(HWND window, int32_t x, int32_t y)
    {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }

    HeapScope heapScope;
    ToolShell shell;
    std::unique_ptr<BrushTip> tip;
    std::unique_ptr<ProcessThread> worker;
    TestFrame frame;
};

TEST_F(DocumentToolsMdi, EveryPaintingToolDrawsAndOneUndoRemovesOneStroke)
{
    DocumentWindow* d = Open(0, 0);
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, d->handle);
    ASSERT_NE(nullptr, d->frameBuffer);
    shell.options.outlineOn = true;
    shell.options.outlineOffsetPercent = 50;
    shell.options.smoothEdge = true;
    shell.options.polygonCorners = 6;
    shell.options.gradientOpacityA = 100;
    shell.options.gradientOpacityB = 0;
    struct Stroke {
        int32_t tool;
        std::vector<VMPoint> points;
    };
    // Tools 0..13 side by side; the gradient last over everything, faded.
    std::vector<Stroke> strokes = {
        {kToolBrush, {VMPoint(8, 10), VMPoint(20, 18), VMPoint(32, 12), VMPoint(44, 22)}},
        {kToolLine, {VMPoint(60, 8), VMPoint(90, 30)}},
        {kToolRectangle, {VMPoint(100, 8), VMPoint(130, 30)}},
        {kToolFilledRectangle, {VMPoint(140, 8), VMPoint(170, 30)}},
        {kToolPolygon, {VMPoint(10, 50), VMPoint(40, 80)}},
        {kToolFilledPolygon, {VMPoint(50, 50), VMPoint(80, 80)}},
        {kToolEllipse, {VMPoint(90, 50), VMPoint(125, 78)}},
        {kToolFilledEllipse, {VMPoint(135, 50), VMPoint(170, 80)}},
        {8, {VMPoint(10, 100), VMPoint(25, 104), VMPoint(40, 100)}},
        {9, {VMPoint(50, 100), VMPoint(60, 106), VMPoint(72, 112), VMPoint(84, 118)}},
        {10, {VMPoint(95, 100), VMPoint(110, 104), VMPoint(125, 100)}},
        {11, {VMPoint(135, 100), VMPoint(150, 104), VMPoint(165, 100)}},
        {kToolBucket, {VMPoint(190, 140), VMPoint(190, 140)}},
        {kToolGradient, {VMPoint(0, 145), VMPoint(199, 145)}},
    };
    std::vector<std::vector<TQColor64>> before;
    for (const Stroke& s : strokes) {
        before.push_back(Snapshot(d));
        const int32_t steps = d->history.steps.GetCount();
        Drag(d, s.tool, s.points);
        EXPECT_EQ(kToolIdle, d->toolInProgress) << s.tool;
        EXPECT_EQ(steps + 1, d->history.steps.GetCount()) << "tool " << s.tool;
        EXPECT_FALSE(Same(before.back(), Snapshot(d))) << "tool " << s.tool << " drew nothing";
    }
    EXPECT_TRUE(shell.errors.empty());
    EXPECT_EQ(nullptr, worker->stroke);
    // The screen shows the last stroke's colours (the gradient's end beside
    // the bucket) and a filled rectangle's middle in the drawing colour
    // under the faded gradient.
    PumpUntil([] { return false; }, 200);
    const uint32_t filled = Screen(d->handle, d->canvasRect.left + 155, d->canvasRect.top + 19);
    EXPECT_GT(static_cast<int32_t>((filled >> 16) & 0xFF), 0x90) << std::hex << filled;
    Hold();

    // One undo takes one stroke away, back to the state before it.
    for (size_t i = strokes.size(); i-- > 0;) {
        ASSERT_TRUE(d->Undo()) << "tool " << strokes[i].tool;
        EXPECT_TRUE(Same(before[i], Snapshot(d))) << "tool " << strokes[i].tool;
    }
    EXPECT_FALSE(d->Undo());
}

TEST_F(DocumentToolsMdi, TheWorkersPreviewReachesTheScreenDuringTheDrag)
{
    DocumentWindow* d = Open(0, 0);
    ASSERT_NE(nullptr, d);
    shell.tool = kToolBrush;
    const int32_t wx = d->canvasRect.left, wy = d->canvasRect.top;
    const uint32_t untouched = Screen(d->handle, wx + 100, wy + 60);
    SendMessageW(d->handle, WM_LBUTTONDOWN, MK_LBUTTON, Window(d, 20, 60));
    for (int32_t x = 21; x <= 180; x += 2) {
        SendMessageW(d->handle, WM_MOUSEMOVE, MK_LBUTTON, Window(d, x, 60));
    }
    // Still dragging: the worker's composite shows through the posted area.
    EXPECT_EQ(kToolBrush, d->toolInProgress);
    EXPECT_TRUE(PumpUntil([&] { return Screen(d->handle, wx + 100, wy + 60) != untouched; }, 3000));
    SendMessageW(d->handle, WM_LBUTTONUP, 0, Window(d, 180, 60));
    Pump();
    EXPECT_EQ(1, d->history.steps.GetCount());
}

TEST_F(DocumentToolsMdi, TheRightButtonCancelsAMouseStrokeAndLeavesNoStep)
{
    DocumentWindow* d = Open(0, 0);
    ASSERT_NE(nullptr, d);
    const std::vector<TQColor64> before = Snapshot(d);
    const int32_t wx = d->canvasRect.left, wy = d->canvasRect.top;
    const uint32_t untouched = Screen(d->handle, wx + 100, wy + 60);
    shell.tool = kToolBrush;
    SendMessageW(d->handle, WM_LBUTTONDOWN, MK_LBUTTON, Window(d, 20, 60));
    for (int32_t x = 21; x <= 180; x += 2) {
        SendMessageW(d->handle, WM_MOUSEMOVE, MK_LBUTTON, Window(d, x, 60));
    }
    PumpUntil([&] { return Screen(d->handle, wx + 100, wy + 60) != untouched; }, 2000);
    SendMessageW(d->handle, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, Window(d, 180, 60));
    SendMessageW(d->handle, WM_RBUTTONUP, MK_LBUTTON, Window(d, 180, 60));
    SendMessageW(d->handle, WM_LBUTTONUP, 0, Window(d, 180, 60));
    Pump();
    EXPECT_EQ(kToolIdle, d->toolInProgress);
    EXPECT_EQ(0, d->history.steps.GetCount());
    EXPECT_TRUE(Same(before, Snapshot(d)));
    EXPECT_EQ(nullptr, worker->stroke);
    EXPECT_TRUE(PumpUntil([&] { return Screen(d->handle, wx + 100, wy + 60) == untouched; }, 2000));
}

TEST_F(DocumentToolsMdi, ASecondDocumentsPressIsRefusedWhileTheFirstStrokeRuns)
{
    DocumentWindow* a = Open(0, 0);
    DocumentWindow* b = Open(260, 220);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    shell.tool = kToolBrush;
    SendMessageW(a->handle, WM_LBUTTONDOWN, MK_LBUTTON, Window(a, 30, 30));
    SendMessageW(a->handle, WM_MOUSEMOVE, MK_LBUTTON, Window(a, 60, 40));
    ASSERT_EQ(kToolBrush, a->toolInProgress);
    b->activationTick = GetTickCount() - 1000;
    SendMessageW(b->handle, WM_LBUTTONDOWN, MK_LBUTTON, Window(b, 30, 30));
    EXPECT_EQ(kToolIdle, b->toolInProgress);
    SendMessageW(b->handle, WM_LBUTTONUP, 0, Window(b, 30, 30));
    SendMessageW(a->handle, WM_LBUTTONUP, 0, Window(a, 60, 40));
    Pump();
    EXPECT_EQ(1, a->history.steps.GetCount());
    EXPECT_EQ(0, b->history.steps.GetCount());
    // Now b can draw.
    b->activationTick = GetTickCount() - 1000;
    Drag(b, kToolBrush, {VMPoint(30, 30), VMPoint(50, 30)});
    EXPECT_EQ(1, b->history.steps.GetCount());
}

} // namespace
