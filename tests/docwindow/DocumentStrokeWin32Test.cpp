// A brush stroke drawn through the document by the stroke worker: its
// preview composites go through the document's own compositor in worker
// mode, and the stroke and the composite equal the same stroke drawn on
// one thread.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <atomic>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "core/TQMainHeap.h"
#include "document/ProcessThread.h"
#include "document/StrokeRenderer.h"

using docwindowtest::FakeShell;

namespace {

const int32_t kW = 96;
const int32_t kH = 64;

TabletStatus Event(double x, double y, float pressure)
{
    TabletStatus e;
    e.position = VMPoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
    e.x = static_cast<float>(x);
    e.y = static_cast<float>(y);
    e.pressure = pressure;
    return e;
}

std::vector<TabletStatus> Wave(int32_t count)
{
    std::vector<TabletStatus> events;
    for (int32_t i = 0; i < count; ++i)
        events.push_back(Event(6 + i * 84.0 / count, 32 + 20 * sin(i * 0.4), 0.3f + 0.6f * (i % 7) / 6.0f));
    return events;
}

// The worker's clock: 100 ms per reading, so previews come every third.
std::atomic<uint32_t> gNow{0};
uint32_t Stepping(void*)
{
    return gNow.fetch_add(100);
}

// A document with a raster layer half covered in green under an empty
// current layer, masked with the layer below: the stroke shows only where
// the green is.
class StrokeDocument {
public:
    explicit StrokeDocument(FakeShell& shell) : document(GetModuleHandleW(nullptr), &shell)
    {
        EXPECT_TRUE(document.InitNewDocument(kW, kH, 0xFFFFFFFFu, false, kFirstLayerRaster));
        LayerObjectDraw* base = dynamic_cast<LayerObjectDraw*>(document.layers[0]);
        EXPECT_GE(base->CoverRect(VMRect(0, 0, kW / 2, kH)), 0);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW / 2; ++x) *base->PixelAtXY(x, y) = Argb32ToColor64(0xFF20C040u);
        LayerObjectDraw* top = new LayerObjectDraw(&document, "top", kW, kH);
        top->Acquire();
        top->maskWithBelow = 1;
        document.layers.InsertAt(0, top);
        document.currentLayer = 0;
        EXPECT_EQ(0, document.CompositeLayers(VMRect(0, 0, kW, kH), false, false, false));
    }
    // The press: the stroke state bound to the document, the tip copied,
    // the queue holding the press.
    void Press(const BrushTip& tip, const TabletStatus& down, uint32_t seed)
    {
        document.BindStrokeState();
        StrokeState& s = document.stroke;
        s.tool = kToolBrush;
        s.drawColor = 0x00402080u;
        s.sizePressure = s.densityPressure = true;
        ASSERT_TRUE(s.strokeTip.CopyFrom(tip));
        BeginStroke(s, down, seed);
        delete s.strokeQueue;
        s.strokeQueue = new TQHeapArray<TabletStatus>(GetMainHeap());
        ASSERT_GE(s.strokeQueue->Add(down), 0);
        document.toolInProgress = kToolBrush;
    }
    void Release()
    {
        StrokeState& s = document.stroke;
        DrawStrokeEvents(s, s.strokeQueue->GetData() + s.queueConsumed, s.strokeQueue->GetCount() - s.queueConsumed,
                         true);
        document.toolInProgress = kToolIdle;
    }
    std::vector<uint8_t> Bytes(const TQColor64* pixels) const
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(pixels);
        return std::vector<uint8_t>(p, p + static_cast<size_t>(kW) * kH * sizeof(TQColor64));
    }

    DocumentWindow document;
};

void MakeTip(BrushTip& tip)
{
    tip.softEdge = true;
    tip.buildUp = true;
    tip.size = 9.0f;
    tip.minSize = 2.0f;
    tip.sizeJitter = 2.0f;
    tip.density = 0.9f;
    tip.minDensity = 0.2f;
    tip.interval = 0.1f;
    ASSERT_TRUE(tip.CreateRoundMask(9, 30));
}

TEST(DocumentStroke, WorkerStrokeThroughTheDocumentEqualsOneThread)
{
    FakeShell shell;
    BrushTip tip;
    ASSERT_NO_FATAL_FAILURE(MakeTip(tip));
    const std::vector<TabletStatus> events = Wave(48);

    // On one thread.
    StrokeDocument single(shell);
    single.Press(tip, events[0], 2024);
    DrawStrokeEvents(single.document.stroke, events.data(), static_cast<int32_t>(events.size()), true);
    single.document.toolInProgress = kToolIdle;
    ASSERT_EQ(0, single.document.CompositeLayers(VMRect(0, 0, kW, kH), true, false, false));

    // Through the worker, whose previews composite with the document's own
    // compositor (the clipping group included) while the stroke runs.
    StrokeDocument viaWorker(shell);
    ProcessThread worker;
    ASSERT_TRUE(worker.Create());
    worker.SetClock(&Stepping, nullptr);
    viaWorker.Press(tip, events[0], 2024);
    ASSERT_TRUE(worker.Claim(&viaWorker.document.stroke, nullptr, 0));
    viaWorker.document.strokeWorker = &worker;
    for (size_t i = 1; i < events.size(); ++i) {
        ASSERT_TRUE(worker.QueuePoint(events[i]));
        if (i % 8 == 0) Sleep(2);
    }
    // A preview has composited the stroke into the group: only over the
    // green half.
    ASSERT_EQ(WaitForSingleObject(worker.doneEvent, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(worker.LockView(-1));
    const TQColor64* composite = viaWorker.document.compositeBuffer;
    bool strokeOnLeft = false, strokeOnRight = false;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            const uint32_t c = Color64ToArgb32(composite[y * kW + x]);
            const uint32_t plain = x < kW / 2 ? 0xFF20C040u : 0xFFFFFFFFu;
            if (c != plain) (x < kW / 2 ? strokeOnLeft : strokeOnRight) = true;
        }
    }
    worker.UnlockView();
    EXPECT_TRUE(strokeOnLeft);
    EXPECT_FALSE(strokeOnRight);

    ASSERT_TRUE(worker.EndStroke());
    viaWorker.Release();
    worker.Unclaim();
    viaWorker.document.strokeWorker = nullptr;
    ASSERT_EQ(0, viaWorker.document.CompositeLayers(VMRect(0, 0, kW, kH), true, false, false));

    EXPECT_GT(viaWorker.document.stroke.queueConsumed, 0);
    EXPECT_EQ(single.Bytes(single.document.workBuffer), viaWorker.Bytes(viaWorker.document.workBuffer));
    EXPECT_EQ(single.Bytes(single.document.compositeBuffer), viaWorker.Bytes(viaWorker.document.compositeBuffer));
    // The worker never asked the shell for memory relief.
    EXPECT_TRUE(shell.freeMemoryCalls.empty());
}

} // namespace
