// A document window as an MDI child of a test frame: created through the
// frame, it lays its canvas out in the client area and shows the composited
// document on screen; a stroke drawn by the stroke worker reaches the
// screen through the posted area, rendered on the interface thread.
//
// With the environment variable TQ_TEST_HOLD_MS set, the window stays up
// that long after it painted (to look at the display).
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <atomic>
#include <functional>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "MdiTestFrameWin32.h"
#include "core/TQMainHeap.h"
#include "document/ProcessThread.h"
#include "document/StrokeRenderer.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32MDIWindow.h"

using docwindowtest::FakeShell;
using docwindowtest::Hold;
using docwindowtest::MakeMenu;
using docwindowtest::Pump;
using docwindowtest::PumpUntil;
using docwindowtest::TestFrame;

namespace {

const int32_t kCanvasW = 160;
const int32_t kCanvasH = 120;
const int32_t kClientW = 480;
const int32_t kClientH = 400;

class DocumentMdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateTestWindow(L"DocumentMdiTestFrame", L"てくお２ テスト", RECT{20, 20, 700, 580}));
    }
    void TearDown() override { Pump(); }

    // A document with a checkerboard-visible transparent corner, a blue
    // background layer, a green base and a red layer clipped to it.
    DocumentWindow* OpenDocument()
    {
        DocumentWindow* d = new DocumentWindow(GetModuleHandleW(nullptr), &shell);
        EXPECT_TRUE(d->InitNewDocument(kCanvasW, kCanvasH, 0xFFFFFFFFu, true, kFirstLayerRaster));
        LayerObjectDraw* bottom = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
        Fill(bottom, VMRect(0, 40, kCanvasW, kCanvasH), 0xFF2040C0u);
        LayerObjectDraw* base = Add(d, "base");
        Fill(base, VMRect(20, 20, 100, 100), 0xFF30B040u);
        LayerObjectDraw* clipped = Add(d, "clipped");
        clipped->maskWithBelow = 1;
        Fill(clipped, VMRect(60, 0, kCanvasW, 60), 0xFFE02020u);
        d->currentLayer = 0;
        EXPECT_EQ(0, d->CompositeLayers(VMRect(0, 0, kCanvasW, kCanvasH), false, false, false));

        return static_cast<DocumentWindow*>(frame.CreateTestDocument(d, L"無題", kClientW, kClientH));
    }
    static LayerObjectDraw* Add(DocumentWindow* d, const char* name)
    {
        LayerObjectDraw* layer = new LayerObjectDraw(d, name, kCanvasW, kCanvasH);
        layer->Acquire();
        d->layers.InsertAt(0, layer);
        return layer;
    }
    static void Fill(LayerObjectDraw* layer, const VMRect& r, uint32_t argb)
    {
        ASSERT_GE(layer->CoverRect(r), 0);
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) *layer->PixelAtXY(x, y) = Argb32ToColor64(argb);
    }
    // The screen's pixel of the document's client area, as 0xRRGGBB.
    static uint32_t Screen(HWND window, int32_t x, int32_t y)
    {
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    static uint32_t FramePixel(DocumentWindow* d, int32_t x, int32_t y)
    {
        const uint32_t* bits = static_cast<const uint32_t*>(d->frameBuffer->GetBits());
        return bits[static_cast<size_t>(y) * d->frameBuffer->GetWidth() + x] & 0xFFFFFFu;
    }

    FakeShell shell;
    TestFrame frame;
};

TEST_F(DocumentMdi, OpensAsAChildAndShowsTheComposite)
{
    DocumentWindow* d = OpenDocument();
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, d->handle);
    EXPECT_EQ(frame.control, GetParent(d->handle));
    EXPECT_EQ(d, frame.GetActiveDocument());
    EXPECT_EQ(kClientW, d->clientWidth);
    EXPECT_EQ(kClientH, d->clientHeight);
    ASSERT_NE(nullptr, d->frameBuffer);
    ASSERT_NE(nullptr, d->saveUnder);
    // The canvas fits with its allowance: centred.
    const int32_t ox = (kClientW - kCanvasW) / 2, oy = (kClientH - kCanvasH) / 2;
    EXPECT_EQ(ox, d->canvasRect.left);
    EXPECT_EQ(oy, d->canvasRect.top);
    UpdateWindow(d->handle);
    ASSERT_TRUE(PumpUntil([&]() { return Screen(d->handle, ox + 30, oy + 30) == 0x30B040u; }));

    struct Probe {
        int32_t x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {
        {ox + 30, oy + 30, 0x30B040u},   // the base
        {ox + 70, oy + 30, 0xE02020u},   // the clipped layer over the base
        {ox + 130, oy + 17, 0xFFFFFFu},  // the clipped layer outside the base: checkerboard (light)
        {ox + 138, oy + 17, 0xC0C0C0u},  // ... (dark square)
        {ox + 130, oy + 80, 0x2040C0u},  // the bottom layer
        {ox + 70, oy + 80, 0x30B040u},
        {ox - 5, oy + 5, 0xC0C0C0u},     // the margin
        {5, 5, 0xC0C0C0u},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(p.rgb, FramePixel(d, p.x, p.y));
        EXPECT_EQ(p.rgb, Screen(d->handle, p.x, p.y));
    }
    Hold();
}

std::atomic<uint32_t> gClock{0};
uint32_t SteppingClock(void*)
{
    return gClock.fetch_add(100);
}

TEST_F(DocumentMdi, WorkerStrokeReachesTheScreenThroughThePostedArea)
{
    DocumentWindow* d = OpenDocument();
    ASSERT_NE(nullptr, d);
    ProcessThread worker;
    ASSERT_TRUE(worker.Create());
    worker.SetClock(&SteppingClock, nullptr);
    shell.worker = &worker;

    BrushTip tip;
    tip.size = 7.0f;
    tip.density = 1.0f;
    tip.interval = 0.1f;
    ASSERT_TRUE(tip.CreateRoundMask(7, 0));
    // A stroke across the bottom layer, on the top (clipped) layer's
    // neighbour: the bottom layer itself is current.
    d->currentLayer = 2;
    d->BindStrokeState();
    StrokeState& s = d->stroke;
    s.tool = kToolBrush;
    s.drawColor = 0x00FFFF00u;
    ASSERT_TRUE(s.strokeTip.CopyFrom(tip));
    std::vector<TabletStatus> events;
    for (int32_t i = 0; i < 30; ++i) {
        TabletStatus e;
        e.x = 110.0f + i;
        e.y = 100.0f;
        e.position = VMPoint(110 + i, 100);
        e.pressure = 1.0f;
        events.push_back(e);
    }
    BeginStroke(s, events[0], 7);
    s.strokeQueue = new TQHeapArray<TabletStatus>(GetMainHeap());
    ASSERT_GE(s.strokeQueue->Add(events[0]), 0);
    d->toolInProgress = kToolBrush;
    ASSERT_TRUE(d->ClaimStrokeWorker());
    EXPECT_EQ(&worker, d->strokeWorker);
    // A second document is refused while this one holds the worker.
    DocumentWindow other(GetModuleHandleW(nullptr), &shell);
    ASSERT_TRUE(other.InitNewDocument(8, 8, 0xFFFFFFFFu, false, kFirstLayerRaster));
    EXPECT_FALSE(other.ClaimStrokeWorker());
    for (size_t i = 1; i < events.size(); ++i) ASSERT_TRUE(worker.QueuePoint(events[i]));

    // The worker composites and posts; the window renders and shows it.
    const int32_t ox = d->canvasRect.left, oy = d->canvasRect.top;
    ASSERT_TRUE(PumpUntil([&]() { return Screen(d->handle, ox + 120, oy + 100) == 0xFFFF00u; }));
    EXPECT_EQ(0xFFFF00u, FramePixel(d, ox + 120, oy + 100));
    EXPECT_EQ(0x2040C0u, FramePixel(d, ox + 120, oy + 90));

    ASSERT_TRUE(worker.EndStroke());
    DrawStrokeEvents(s, s.strokeQueue->GetData() + s.queueConsumed, s.strokeQueue->GetCount() - s.queueConsumed,
                     true);
    d->ReleaseStrokeWorker();
    EXPECT_EQ(nullptr, d->strokeWorker);
    EXPECT_TRUE(other.ClaimStrokeWorker());
    other.ReleaseStrokeWorker();
    d->toolInProgress = kToolIdle;
    delete s.strokeQueue;
    s.strokeQueue = nullptr;
    shell.worker = nullptr;
    Hold();
}

} // namespace
