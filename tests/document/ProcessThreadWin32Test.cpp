// The stroke worker: a stroke drawn on the worker equals, pixel for pixel,
// the same stroke drawn on one thread; the newest point waits for the
// release; the preview composite follows the 250 ms cadence of an injected
// clock and is handed to the window by a posted message, never rendered by
// the worker; a release during a unit; the worker's own tip; claims; and
// deleting a worker that is busy.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/TQMainHeap.h"
#include "document/LayerObjectDraw.h"
#include "document/ProcessThread.h"
#include "document/StrokeRenderer.h"
#include "document/StrokeState.h"

namespace {

const int32_t kSide = 96;
const UINT kRenderMessage = WM_APP + 7;

TabletStatus Event(double x, double y, float pressure = 1.0f)
{
    TabletStatus e;
    e.x = static_cast<float>(x);
    e.y = static_cast<float>(y);
    e.pressure = pressure;
    return e;
}

std::vector<TabletStatus> Wave(int32_t count)
{
    std::vector<TabletStatus> events;
    for (int32_t i = 0; i < count; ++i)
        events.push_back(Event(6 + i * 84.0 / count, 48 + 30 * sin(i * 0.4), 0.3f + 0.6f * (i % 7) / 6.0f));
    return events;
}

// Counts the worker's preview composites; the final flush shows as the
// memory guard's look at each layer.
class CountingHost : public StrokeHost {
public:
    int32_t CompositeLayers(StrokeState& state, const VMRect& rect) override
    {
        ++composites;
        lastEnded = state.strokeEnded;
        return StrokeHost::CompositeLayers(state, rect);
    }
    int32_t EnsureMemory(StrokeState&, int32_t) override
    {
        ++guardLooks;
        return 0;
    }
    std::atomic<int32_t> composites{0};
    std::atomic<int32_t> guardLooks{0};
    std::atomic<bool> lastEnded{false};
};

// A clock that moves 100 ms on every reading; optionally it stops the
// worker at one reading until the test lets it go on.
struct SteppingClock {
    std::atomic<uint32_t> now{0};
    std::atomic<int32_t> readings{0};
    int32_t holdAt = -1;
    HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE proceed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~SteppingClock()
    {
        CloseHandle(reached);
        CloseHandle(proceed);
    }
    static uint32_t Read(void* context)
    {
        SteppingClock* clock = static_cast<SteppingClock*>(context);
        const int32_t reading = clock->readings++;
        if (reading == clock->holdAt) {
            SetEvent(clock->reached);
            WaitForSingleObject(clock->proceed, INFINITE);
        }
        return clock->now.fetch_add(100);
    }
};

// A document's stroke: work and composite buffers, one raster layer.
struct Document {
    Document() : layer(nullptr, "layer", kSide, kSide)
    {
        work.assign(static_cast<size_t>(kSide) * kSide, TQColor64{0, 0, 0, 0});
        composite = work;
        selection.assign(static_cast<size_t>(kSide) * kSide * 3, 0);
        layers[0] = &layer;
        state.workBuffer = work.data();
        state.compositeBuffer = composite.data();
        state.width = state.height = kSide;
        state.canvasColor = 0xFFFFFFFFu;
        state.selectionMask = selection.data();
        state.layers = layers;
        state.layerCount = 1;
        state.currentLayer = 0;
        state.drawColor = 0x884422;
        state.sizePressure = state.densityPressure = true;
        state.host = &host;
    }
    // Copies the palette's tip into the stroke and begins it at events[0]
    // with its queue holding the press.
    void Begin(const BrushTip& paletteTip, const TabletStatus& down, uint32_t seed)
    {
        ASSERT_TRUE(state.strokeTip.CopyFrom(paletteTip));
        BeginStroke(state, down, seed);
        delete state.strokeQueue;
        state.strokeQueue = new TQHeapArray<TabletStatus>(GetMainHeap());
        ASSERT_GE(state.strokeQueue->Add(down), 0);
    }
    // The release's share: the points the worker left, the last one final.
    void DrawRest()
    {
        const int32_t count = state.strokeQueue->GetCount();
        DrawStrokeEvents(state, state.strokeQueue->GetData() + state.queueConsumed, count - state.queueConsumed,
                         true);
    }

    std::vector<TQColor64> work, composite;
    std::vector<uint8_t> selection;
    LayerObjectDraw layer;
    LayerObject* layers[1];
    CountingHost host;
    StrokeState state;
};

void MakePaletteTip(BrushTip& tip)
{
    tip.softEdge = true;
    tip.buildUp = true;
    tip.size = 11.0f;
    tip.minSize = 2.0f;
    tip.sizeJitter = 3.0f;
    tip.angleJitter = 30;
    tip.minDensity = 0.2f;
    tip.density = 0.9f;
    tip.interval = 0.1f;
    ASSERT_TRUE(tip.CreateRoundMask(11, 40));
}

// The same stroke on one thread.
std::vector<TQColor64> DrawOnOneThread(const BrushTip& tip, const std::vector<TabletStatus>& events, uint32_t seed)
{
    Document single;
    single.Begin(tip, events[0], seed);
    DrawStrokeEvents(single.state, events.data(), static_cast<int32_t>(events.size()), true);
    return single.work;
}

bool SameBuffer(const std::vector<TQColor64>& a, const std::vector<TQColor64>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(TQColor64)) == 0;
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(window, message, w, l);
}

// A message-only window that receives the worker's hand-off.
HWND MakeViewWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ProcessThreadTestView";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

int32_t CountPostedRenders(HWND view)
{
    int32_t n = 0;
    MSG msg;
    while (PeekMessageW(&msg, view, kRenderMessage, kRenderMessage, PM_REMOVE)) ++n;
    return n;
}

// Lets a held clock go on after 50 ms.
DWORD WINAPI ProceedLater(void* proceed)
{
    Sleep(50);
    SetEvent(static_cast<HANDLE>(proceed));
    return 0;
}

// Waits until the worker's unit is over (the done event is set).
void WaitForUnit(ProcessThread& worker)
{
    ASSERT_EQ(WaitForSingleObject(worker.doneEvent, 10000), WAIT_OBJECT_0);
}

// Queues every event after the press faster than the worker wakes: all
// are in the queue before the one wake-up.
void QueueInOneWakeUp(ProcessThread& worker, Document& doc, const std::vector<TabletStatus>& events)
{
    for (size_t i = 1; i + 1 < events.size(); ++i) ASSERT_GE(doc.state.strokeQueue->Add(events[i]), 0);
    ASSERT_TRUE(worker.QueuePoint(events.back()));
}

// The same, then waits for that unit.
void QueueInOneUnit(ProcessThread& worker, Document& doc, const std::vector<TabletStatus>& events)
{
    QueueInOneWakeUp(worker, doc, events);
    WaitForUnit(worker);
}

// Checks on every composite the worker does that it holds the view lock
// (a composite on the test's own thread, after the release, needs none).
class LockCheckingHost : public CountingHost {
public:
    int32_t CompositeLayers(StrokeState& state, const VMRect& rect) override
    {
        if (GetCurrentThreadId() != uiThread) {
            ++workerComposites;
            if (worker->LockView(0)) {
                ++unlocked;
                worker->UnlockView();
            }
        }
        return CountingHost::CompositeLayers(state, rect);
    }
    ProcessThread* worker = nullptr;
    DWORD uiThread = GetCurrentThreadId();
    std::atomic<int32_t> workerComposites{0};
    std::atomic<int32_t> unlocked{0};
};

// A hand-off that refuses the first posts it is asked for.
struct PostRecorder {
    std::atomic<int32_t> calls{0};
    int32_t failFirst = 0;
    static bool Post(void* context, HWND, UINT)
    {
        PostRecorder* recorder = static_cast<PostRecorder*>(context);
        return ++recorder->calls > recorder->failFirst;
    }
};

// One stroke on a started worker: the palette's tip, the stroke's events
// (a wave of 12 unless the test sets others), a view window for the
// preview hand-off and the document to draw into. The worker keeps the
// tick count as its clock unless the test asks for the stepping clock.
class ProcessThreadStroke : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MakePaletteTip(tip));
        ASSERT_TRUE(worker.Create());
        view = MakeViewWindow();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // A test that failed while the clock held the worker lets it go on,
        // so that the worker can stop.
        SetEvent(clock.proceed);
        if (view) DestroyWindow(view);
    }

    void UseSteppingClock() { worker.SetClock(&SteppingClock::Read, &clock); }

    // The brush press: begins the document's stroke at events[0] and claims
    // the worker for it, the preview hand-off going to handOff (null: none).
    bool Press(uint32_t seed, HWND handOff)
    {
        doc.Begin(tip, events[0], seed);
        return !HasFatalFailure() && worker.Claim(&doc.state, handOff, handOff ? kRenderMessage : 0);
    }

    // The release: the worker's unit ends, the points it left are drawn
    // here and the worker is free.
    void Release()
    {
        ASSERT_TRUE(worker.EndStroke());
        doc.DrawRest();
        worker.Unclaim();
    }

    // The document's stroke equals the same stroke drawn on one thread.
    bool SameAsOneThread(uint32_t seed) const { return SameBuffer(doc.work, DrawOnOneThread(tip, events, seed)); }

    BrushTip tip;
    std::vector<TabletStatus> events = Wave(12);
    SteppingClock clock;
    Document doc;
    HWND view = nullptr;
    // Last, so that it stops before the clock and the document it uses go.
    ProcessThread worker;
};

} // namespace

TEST_F(ProcessThreadStroke, WorkerStrokeEqualsOneThreadStroke)
{
    events = Wave(60);
    ASSERT_TRUE(Press(31337, nullptr));
    // The pen moves: points arrive while units run, some in bursts.
    for (size_t i = 1; i < events.size(); ++i) {
        ASSERT_TRUE(worker.QueuePoint(events[i]));
        if (i % 9 == 0) Sleep(2);
    }
    ASSERT_TRUE(worker.EndStroke());
    EXPECT_GT(doc.state.queueConsumed, 0);
    doc.DrawRest();
    worker.Unclaim();
    EXPECT_TRUE(SameAsOneThread(31337));
}

TEST_F(ProcessThreadStroke, OneUnitDrawsTheQueueWithThePreviewCadence)
{
    UseSteppingClock();
    ASSERT_TRUE(Press(5, view));
    QueueInOneUnit(worker, doc, events);

    // Every point but the newest is drawn; the clock moves 100 ms a point,
    // so points 3, 6 and 9 bring a preview composite (250 ms each); the
    // rest is flushed once the queue has run dry (the guard's look at the
    // one layer).
    EXPECT_EQ(doc.state.queueConsumed, static_cast<int32_t>(events.size()) - 1);
    EXPECT_EQ(doc.host.composites.load(), 3);
    EXPECT_FALSE(doc.host.lastEnded.load());
    EXPECT_EQ(doc.host.guardLooks.load(), 3 + 1);
    EXPECT_EQ(clock.readings.load(), 12);

    // The worker rendered nothing itself: it posted one message, and the
    // window's handler takes the whole area composited so far.
    EXPECT_EQ(CountPostedRenders(view), 1);
    VMRect pending;
    ASSERT_TRUE(worker.TakePendingRender(view, pending));
    EXPECT_FALSE(worker.TakePendingRender(view, pending));
    // The composite holds the stroke over the white canvas there.
    bool painted = false;
    for (const TQColor64& p : doc.composite) painted |= p.a == 0xFF00 && p.r != 0xFF00;
    EXPECT_TRUE(painted);

    Release();
    EXPECT_TRUE(SameAsOneThread(5));
}

TEST_F(ProcessThreadStroke, PendingRenderIsTheUnionOfThePreviews)
{
    events = Wave(30);
    UseSteppingClock();
    ASSERT_TRUE(Press(5, view));
    QueueInOneUnit(worker, doc, events);
    VMRect pending;
    ASSERT_TRUE(worker.TakePendingRender(view, pending));
    // Every dab drawn so far lies inside: the work area of the worker's
    // share, clipped to the canvas.
    EXPECT_LE(pending.left, std::max(doc.state.workArea.left, 0));
    EXPECT_GE(pending.right, std::min(doc.state.workArea.right, kSide));
    EXPECT_LE(pending.top, std::max(doc.state.workArea.top, 0));
    EXPECT_GE(pending.bottom, std::min(doc.state.workArea.bottom, kSide));
    EXPECT_EQ(CountPostedRenders(view), 1);
    worker.EndStroke();
    worker.Unclaim();
}

TEST_F(ProcessThreadStroke, PressAloneIsLeftToTheRelease)
{
    const TabletStatus down = Event(40.5, 40.5);
    doc.Begin(tip, down, 1);
    doc.state.strokeQueue->Clear();
    ASSERT_TRUE(worker.Claim(&doc.state, nullptr, 0));
    ASSERT_TRUE(worker.QueuePoint(down));  // the press is the queue's first point
    WaitForUnit(worker);
    EXPECT_EQ(doc.state.queueConsumed, 0);
    EXPECT_TRUE(doc.state.workArea.IsEmpty());
    Release();
    EXPECT_FALSE(doc.state.workArea.IsEmpty());
    EXPECT_GT(doc.work[40 * kSide + 40].a, 0);
    EXPECT_EQ(doc.host.composites.load(), 0);
}

TEST_F(ProcessThreadStroke, ReleaseDuringAUnit)
{
    events = Wave(20);
    clock.holdAt = 4;  // stop the worker after its fourth point
    UseSteppingClock();
    ASSERT_TRUE(Press(99, nullptr));
    QueueInOneWakeUp(worker, doc, events);
    ASSERT_EQ(WaitForSingleObject(clock.reached, 10000), WAIT_OBJECT_0);
    const int32_t compositesBefore = doc.host.composites.load();
    const int32_t looksBefore = doc.host.guardLooks.load();
    EXPECT_EQ(compositesBefore, 1);  // after the third point

    // The release sets the end flag while the unit runs, then waits for it.
    ASSERT_TRUE(worker.queueLock->Wait(-1));
    doc.state.strokeEnded = true;
    worker.queueLock->Release(1);
    SetEvent(clock.proceed);
    ASSERT_TRUE(worker.EndStroke());

    // The unit took every point, the newest too, and composited no more.
    EXPECT_EQ(doc.state.queueConsumed, doc.state.strokeQueue->GetCount());
    EXPECT_EQ(doc.host.composites.load(), compositesBefore);
    EXPECT_EQ(doc.host.guardLooks.load(), looksBefore);  // no final flush either
    doc.DrawRest();  // nothing left but the final rule
    worker.Unclaim();
    // The newest point was drawn as an ordinary segment: the work area was
    // not empty, so the final rule changes nothing.
    EXPECT_TRUE(SameAsOneThread(99));
}

TEST_F(ProcessThreadStroke, WorkerDrawsWithItsOwnTip)
{
    events = Wave(40);
    const std::vector<TQColor64> expected = DrawOnOneThread(tip, events, 7);
    ASSERT_TRUE(Press(7, nullptr));
    for (size_t i = 1; i < events.size(); ++i) {
        ASSERT_TRUE(worker.QueuePoint(events[i]));
        // The palette's tip changes while the stroke runs.
        if (i == 10) {
            tip.size = 30.0f;
            ASSERT_TRUE(tip.CreateRoundMask(30, 0));
        }
    }
    Release();
    EXPECT_TRUE(SameBuffer(doc.work, expected));
}

TEST(ProcessThread, ClaimsAndQueueWithoutAStroke)
{
    ProcessThread idle;
    StrokeState a, b;
    EXPECT_FALSE(idle.Claim(&a, nullptr, 0));  // no worker yet
    ProcessThread worker;
    ASSERT_TRUE(worker.Create());
    EXPECT_FALSE(worker.QueuePoint(Event(1, 1)));
    EXPECT_FALSE(worker.EndStroke());
    a.strokeQueue = new TQHeapArray<TabletStatus>(GetMainHeap());
    ASSERT_TRUE(worker.Claim(&a, nullptr, 0));
    EXPECT_FALSE(worker.Claim(&b, nullptr, 0));  // a stroke of another document runs
    EXPECT_TRUE(worker.QueuePoint(Event(1, 1)));
    EXPECT_TRUE(worker.EndStroke());
    worker.Unclaim();
    EXPECT_TRUE(worker.Claim(&b, nullptr, 0));
    worker.Unclaim();
    VMRect none;
    EXPECT_FALSE(worker.TakePendingRender(nullptr, none));
}

TEST(ProcessThread, DeletingABusyWorkerWaitsForItsUnit)
{
    BrushTip tip;
    MakePaletteTip(tip);
    const std::vector<TabletStatus> events = Wave(20);
    SteppingClock clock;
    clock.holdAt = 2;
    Document doc;
    doc.Begin(tip, events[0], 3);
    {
        ProcessThread* worker = new ProcessThread();
        ASSERT_TRUE(worker->Create());
        worker->SetClock(&SteppingClock::Read, &clock);
        ASSERT_TRUE(worker->Claim(&doc.state, nullptr, 0));
        QueueInOneWakeUp(*worker, doc, events);
        ASSERT_EQ(WaitForSingleObject(clock.reached, 10000), WAIT_OBJECT_0);
        // The main window goes while the unit runs: quit is seen at the next
        // point, the unit ends and the worker leaves.
        HANDLE release = CreateThread(nullptr, 0, &ProceedLater, clock.proceed, 0, nullptr);
        delete worker;
        WaitForSingleObject(release, INFINITE);
        CloseHandle(release);
    }
    EXPECT_LT(doc.state.queueConsumed, static_cast<int32_t>(events.size()) - 1);
}

TEST_F(ProcessThreadStroke, MergedImageCompositesHoldTheViewLock)
{
    // A filter tool that reads the merged image composites after every dab;
    // on the worker each of those composites, like the preview's, runs
    // while the worker holds the view lock the window renders under.
    UseSteppingClock();
    LockCheckingHost host;
    host.worker = &worker;
    doc.state.host = &host;
    doc.state.tool = kStrokeToolFilterFirst;
    doc.state.useMergedImage = true;
    ASSERT_TRUE(Press(5, nullptr));
    QueueInOneUnit(worker, doc, events);
    // Three preview composites (points 3, 6 and 9) and many more after dabs.
    EXPECT_GT(host.workerComposites.load(), 3 + 10);
    EXPECT_EQ(host.unlocked.load(), 0);
    EXPECT_EQ(doc.state.host, &host) << "the document's host is back after the unit";
    Release();
}

TEST_F(ProcessThreadStroke, OnlyTheClaimedWindowTakesThePendingArea)
{
    // Stroke A's message is still queued for window A when stroke B of
    // window B runs: A's handler finds nothing, B's area waits for B.
    // A is the fixture's stroke in the fixture's window.
    UseSteppingClock();
    const HWND viewA = view;
    HWND viewB = MakeViewWindow();
    ASSERT_NE(viewB, nullptr);

    ASSERT_TRUE(Press(5, viewA));
    QueueInOneUnit(worker, doc, events);
    Release();

    Document b;
    b.Begin(tip, events[0], 6);
    ASSERT_TRUE(worker.Claim(&b.state, viewB, kRenderMessage));
    QueueInOneUnit(worker, b, events);
    EXPECT_EQ(CountPostedRenders(viewA), 1);  // A's, from before its release
    VMRect area;
    EXPECT_FALSE(worker.TakePendingRender(viewA, area));
    EXPECT_TRUE(area.IsEmpty());
    EXPECT_EQ(CountPostedRenders(viewB), 1);
    EXPECT_TRUE(worker.TakePendingRender(viewB, area));
    EXPECT_FALSE(area.IsEmpty());
    ASSERT_TRUE(worker.EndStroke());
    b.DrawRest();
    worker.Unclaim();
    EXPECT_FALSE(worker.TakePendingRender(viewB, area)) << "nothing claimed";
    DestroyWindow(viewB);
}

TEST_F(ProcessThreadStroke, FailedPostIsTriedAgainAndATakeAllowsTheNext)
{
    UseSteppingClock();
    PostRecorder recorder;
    recorder.failFirst = 1;
    worker.SetPostSink(&PostRecorder::Post, &recorder);
    ASSERT_TRUE(Press(5, view));
    QueueInOneUnit(worker, doc, events);
    // Composites after points 3, 6 and 9 and the final flush: the first
    // post fails, the second goes through, and while it is not handled no
    // more are posted.
    EXPECT_EQ(doc.host.composites.load(), 3);
    EXPECT_EQ(recorder.calls.load(), 2);

    // The handler takes the area; the next composite posts again.
    VMRect area;
    ASSERT_TRUE(worker.TakePendingRender(view, area));
    ASSERT_TRUE(worker.QueuePoint(Event(40, 20)));
    WaitForUnit(worker);
    EXPECT_EQ(recorder.calls.load(), 3);
    Release();
    EXPECT_EQ(CountPostedRenders(view), 0);  // the sink posted nothing itself
}

TEST_F(ProcessThreadStroke, NoCompositeBufferNoHandOff)
{
    UseSteppingClock();
    doc.state.compositeBuffer = nullptr;
    ASSERT_TRUE(Press(5, view));
    QueueInOneUnit(worker, doc, events);
    EXPECT_EQ(doc.state.queueConsumed, static_cast<int32_t>(events.size()) - 1);
    EXPECT_EQ(doc.host.composites.load(), 0);
    EXPECT_EQ(doc.host.guardLooks.load(), 0);
    EXPECT_EQ(CountPostedRenders(view), 0);
    VMRect area;
    EXPECT_FALSE(worker.TakePendingRender(view, area));
    Release();
    EXPECT_TRUE(SameAsOneThread(5));
}

TEST(ProcessThread, StrokeEndFreesTheTipsCoverageCache)
{
    // Unrotated scaled dabs fill the tip's shape cache on the worker; the
    // release (the final draw) and a cancel (Unclaim alone) both free it.
    BrushTip tip;
    MakePaletteTip(tip);
    tip.angleJitter = 0;
    const std::vector<TabletStatus> events = Wave(12);
    for (bool cancel : {false, true}) {
        ProcessThread worker;
        ASSERT_TRUE(worker.Create());
        Document doc;
        doc.Begin(tip, events[0], 5);
        ASSERT_TRUE(worker.Claim(&doc.state, nullptr, 0));
        QueueInOneUnit(worker, doc, events);
        EXPECT_TRUE(doc.state.strokeTip.HoldsCoverage()) << cancel;
        ASSERT_TRUE(worker.EndStroke());
        if (!cancel) {
            doc.DrawRest();
            EXPECT_FALSE(doc.state.strokeTip.HoldsCoverage());
        }
        worker.Unclaim();
        EXPECT_FALSE(doc.state.strokeTip.HoldsCoverage()) << cancel;
    }
}

namespace {

// A clock that never moves: no preview composite inside a unit, only the
// final flush.
uint32_t FrozenClock(void*)
{
    return 0;
}

// Holds the worker inside the final flush's memory-guard look until the
// test lets it go on.
class HoldingHost : public CountingHost {
public:
    int32_t EnsureMemory(StrokeState& state, int32_t layer) override
    {
        const int32_t look = guardLooks.load();
        const int32_t result = CountingHost::EnsureMemory(state, layer);
        if (look == holdAt) {
            SetEvent(reached);
            WaitForSingleObject(proceed, INFINITE);
        }
        return result;
    }
    int32_t holdAt = 0;
    HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE proceed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~HoldingHost() override
    {
        CloseHandle(reached);
        CloseHandle(proceed);
    }
};

} // namespace

TEST_F(ProcessThreadStroke, PointQueuedDuringTheFinalFlushIsDrawnWithoutAnotherEvent)
{
    // A point that arrives while the unit flushes its last preview finds
    // the worker busy with its unit not done; it must still be drawn (and
    // previewed) without waiting for the next move or the release.
    worker.SetClock(&FrozenClock, nullptr);
    HoldingHost host;
    doc.state.host = &host;
    ASSERT_TRUE(Press(5, view));
    QueueInOneWakeUp(worker, doc, events);
    ASSERT_EQ(WaitForSingleObject(host.reached, 10000), WAIT_OBJECT_0);
    const int32_t drawnBefore = doc.state.queueConsumed;
    EXPECT_EQ(static_cast<int32_t>(events.size()) - 1, drawnBefore);
    // The pen moves once more, then is held still.
    ASSERT_TRUE(worker.QueuePoint(Event(80, 80)));
    SetEvent(host.proceed);
    // The previously newest point is complete now: it is drawn and flushed.
    for (int32_t wait = 0; wait < 500 && doc.state.queueConsumed == drawnBefore; ++wait) Sleep(10);
    EXPECT_EQ(drawnBefore + 1, doc.state.queueConsumed);
    for (int32_t wait = 0; wait < 500 && host.guardLooks.load() < 2; ++wait) Sleep(10);
    EXPECT_EQ(2, host.guardLooks.load()) << "a second final flush shows the new segment";
    Release();
    EXPECT_TRUE(SameBuffer(doc.work, [&] {
        std::vector<TabletStatus> all = events;
        all.push_back(Event(80, 80));
        return DrawOnOneThread(tip, all, 5);
    }()));
}
