// The stroke worker.
#include "document/ProcessThread.h"

#include <new>

#include "core/TQLog.h"
#include "document/StrokeRenderer.h"
#include "document/StrokeState.h"

namespace {

uint32_t SystemTicks(void*)
{
    return GetTickCount();
}

bool PostToWindow(void*, HWND view, UINT message)
{
    return PostMessageW(view, message, 0, 0) != 0;
}

// The document's host as the worker hands it to the stroke while a unit
// runs: every composite into the composite buffer takes the view lock, so
// the window never reads the buffer half written. The rest is passed on.
class ViewLockedHost : public StrokeHost {
public:
    ViewLockedHost(StrokeHost* inner, TQWin32Semaphore* viewLock) : inner_(inner), viewLock_(viewLock) {}

    // A failed wait composites nothing (as the preview does).
    int32_t CompositeLayers(StrokeState& state, const VMRect& rect) override
    {
        if (!viewLock_->Wait(-1)) return 0;
        const int32_t result = inner_->CompositeLayers(state, rect);
        viewLock_->Release(1);
        return result;
    }
    int32_t EnsureMemory(StrokeState& state, int32_t layerIndex) override
    {
        return inner_->EnsureMemory(state, layerIndex);
    }
    double GetPathPressureAt(double t) override { return inner_->GetPathPressureAt(t); }
    uint32_t GetPathColorAt(double t, uint32_t colour) override { return inner_->GetPathColorAt(t, colour); }

private:
    StrokeHost* inner_;
    TQWin32Semaphore* viewLock_;
};

// Puts the locked host in place of the stroke's for one unit and the
// document's own back at its end.
class HostSwap {
public:
    HostSwap(StrokeState& stroke, TQWin32Semaphore* viewLock)
        : stroke_(stroke), own_(stroke.host), locked_(stroke.host, viewLock)
    {
        if (own_) stroke_.host = &locked_;
    }
    ~HostSwap() { stroke_.host = own_; }
    HostSwap(const HostSwap&) = delete;
    HostSwap& operator=(const HostSwap&) = delete;
    StrokeHost* Own() const { return own_; }

private:
    StrokeState& stroke_;
    StrokeHost* own_;
    ViewLockedHost locked_;
};

} // namespace

ProcessThread::ProcessThread()
    : queueLock(nullptr), document(nullptr), viewLock_(nullptr), pendingLock_(nullptr), posted_(false),
      view_(nullptr), message_(0), clock_(&SystemTicks), clockContext_(nullptr), post_(&PostToWindow),
      postContext_(nullptr)
{
}

ProcessThread::~ProcessThread()
{
    // Run reads the locks and the claimed stroke: the worker goes first.
    if (!Stop()) {
        WriteLog("[ProcessThread::~ProcessThread]描画スレッドの終了を待っています。\n");
        WaitForSingleObject(GetThreadHandle(), INFINITE);
        Stop();
    }
    delete queueLock;
    delete viewLock_;
    delete pendingLock_;
}

bool ProcessThread::Create()
{
    queueLock = new (std::nothrow) TQWin32Semaphore(1, 1);
    viewLock_ = new (std::nothrow) TQWin32Semaphore(1, 1);
    pendingLock_ = new (std::nothrow) TQWin32Semaphore(1, 1);
    if (queueLock && viewLock_ && pendingLock_ && queueLock->IsCreated() && viewLock_->IsCreated() &&
        pendingLock_->IsCreated() && Start()) {
        return true;
    }
    WriteLog("[ProcessThread::Create]描画スレッドを作成できませんでした。\n");
    delete queueLock;
    delete viewLock_;
    delete pendingLock_;
    queueLock = viewLock_ = pendingLock_ = nullptr;
    return false;
}

bool ProcessThread::Claim(StrokeState* stroke, HWND view, UINT message)
{
    if (!IsStarted() || !stroke || document) return false;
    document = stroke;
    view_ = view;
    message_ = message;
    pending_ = VMRect();
    posted_ = false;
    return true;
}

bool ProcessThread::QueuePoint(const TabletStatus& point)
{
    if (!document || !document->strokeQueue || !queueLock->Wait(-1)) return false;
    const bool added = document->strokeQueue->Add(point) >= 0;
    // A finished unit not yet collected is collected here; a running one
    // takes the new point itself.
    if (busy && WaitForSingleObject(doneEvent, 0) == WAIT_OBJECT_0) busy = 0;
    if (!busy) Request();
    queueLock->Release(1);
    return added;
}

bool ProcessThread::EndStroke()
{
    if (!document) return false;
    if (queueLock->Wait(-1)) {
        document->strokeEnded = true;
        queueLock->Release(1);
    }
    if (busy) Collect(-1);
    return true;
}

void ProcessThread::Unclaim()
{
    if (busy) Collect(-1);
    if (document) document->strokeTip.ForgetCoverage();
    document = nullptr;
    view_ = nullptr;
    if (pendingLock_ && pendingLock_->Wait(-1)) {
        pending_ = VMRect();
        posted_ = false;
        pendingLock_->Release(1);
    }
}

bool ProcessThread::TakePendingRender(HWND view, VMRect& rect)
{
    rect = VMRect();
    // Claim and Unclaim run on this (the user-interface) thread as well.
    if (!document || view != view_) return false;
    if (!pendingLock_ || !pendingLock_->Wait(-1)) return false;
    rect = pending_;
    pending_ = VMRect();
    posted_ = false;  // what is composited from now on needs a new message
    pendingLock_->Release(1);
    return !rect.IsEmpty();
}

bool ProcessThread::LockView(int32_t milliseconds)
{
    return viewLock_ && viewLock_->Wait(milliseconds);
}

void ProcessThread::UnlockView()
{
    if (viewLock_) viewLock_->Release(1);
}

void ProcessThread::SetClock(TickSource clock, void* context)
{
    clock_ = clock ? clock : &SystemTicks;
    clockContext_ = clock ? context : nullptr;
}

void ProcessThread::SetPostSink(PostSink post, void* context)
{
    post_ = post ? post : &PostToWindow;
    postContext_ = post ? context : nullptr;
}

uint32_t ProcessThread::Now()
{
    return clock_(clockContext_);
}

bool ProcessThread::CompositeForPreview(const VMRect& rect, bool finalFlush, StrokeHost* host)
{
    StrokeState& stroke = *document;
    // Nothing to composite into, nothing for the window to render.
    if (!stroke.compositeBuffer) return true;
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > stroke.width) r.right = stroke.width;
    if (r.bottom > stroke.height) r.bottom = stroke.height;
    if (r.IsEmpty()) return true;
    if (!viewLock_->Wait(-1)) return true;
    // The document's own host: this lock is already held.
    int32_t result;
    if (finalFlush || !host) {
        result = CompositeStrokeArea(stroke, r);
    } else {
        result = host->CompositeLayers(stroke, r);
    }
    viewLock_->Release(1);
    if (result > 0) return false;
    // Hand the area to the user interface: one message until the window has
    // taken the area; a post that failed is tried again next time. Posting
    // only queues the message, so it may happen under the lock.
    if (pendingLock_->Wait(-1)) {
        if (pending_.IsEmpty()) {
            pending_ = r;
        } else {
            if (r.left < pending_.left) pending_.left = r.left;
            if (r.top < pending_.top) pending_.top = r.top;
            if (r.right > pending_.right) pending_.right = r.right;
            if (r.bottom > pending_.bottom) pending_.bottom = r.bottom;
        }
        if (!posted_ && view_) posted_ = post_(postContext_, view_, message_);
        pendingLock_->Release(1);
    }
    return true;
}

void ProcessThread::Run()
{
    if (busy != 1 || !document) return;
    StrokeState& stroke = *document;
    // Composites during the segments (the filter tools' merged image) take
    // the view lock through the swapped host.
    const HostSwap swap(stroke, viewLock_);
    VMRect touched;
    uint32_t start = Now();
    bool ended = false;
    while (!quit) {
        if (!queueLock->Wait(-1)) break;
        ended = stroke.strokeEnded;
        // The newest point stays queued until the release: the segment to
        // it ends at the midpoint of it and the next one.
        const int32_t count = stroke.strokeQueue ? stroke.strokeQueue->GetCount() : 0;
        const int32_t limit = ended ? count : count - 1;
        bool taken = false;
        TabletStatus point;
        if (stroke.queueConsumed < limit) {
            point = (*stroke.strokeQueue)[stroke.queueConsumed];
            ++stroke.queueConsumed;
            taken = true;
        }
        queueLock->Release(1);
        if (!taken) break;

        DrawStrokeSegment(stroke, point, stroke.strokeTip, stroke.drawColor, true, true, false, &touched, nullptr,
                          false);

        const uint32_t now = Now();
        if (now - start >= kPreviewInterval) {
            start = now;
            if (!touched.IsEmpty() && !ended) {
                if (!CompositeForPreview(touched, false, swap.Own())) return;
                touched = VMRect();
            }
        }
    }
    // Once more for what the last interval drew; after the release the
    // user interface composites the whole stroke itself.
    if (!touched.IsEmpty() && !ended) CompositeForPreview(touched, true, swap.Own());
}
