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
    : queueLock(nullptr), stroke(nullptr), viewLock_(nullptr), pendingLock_(nullptr), posted_(false),
      view_(nullptr), message_(0), clock_(&SystemTicks), clockContext_(nullptr), post_(&PostToWindow),
      postContext_(nullptr), unitEnding_(false)
{
}

ProcessThread::~ProcessThread()
{
    // Run reads the locks and the claimed stroke: the worker goes first.
    StopAndJoin();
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

bool ProcessThread::Claim(StrokeState* claimed, HWND view, UINT message)
{
    if (!IsStarted() || !claimed || stroke) return false;
    stroke = claimed;
    unitEnding_ = false;
    view_ = view;
    message_ = message;
    pending_ = VMRect();
    posted_ = false;
    return true;
}

bool ProcessThread::QueuePoint(const TabletStatus& point)
{
    if (!stroke || !stroke->strokeQueue || !queueLock->Wait(-1)) return false;
    const bool added = stroke->strokeQueue->Add(point) >= 0;
    // A finished unit not yet collected is collected here; a running one
    // takes the new point itself, unless it has already looked at the
    // queue for the last time: it is only returning, so it is waited for
    // (it needs no lock for that) and the next unit requested here.
    if (busy && unitEnding_) WaitForSingleObject(doneEvent, INFINITE);
    if (busy && WaitForSingleObject(doneEvent, 0) == WAIT_OBJECT_0) busy = 0;
    if (!busy) {
        unitEnding_ = false;
        Request();
    }
    queueLock->Release(1);
    return added;
}

bool ProcessThread::EndStroke()
{
    if (!stroke) return false;
    if (queueLock->Wait(-1)) {
        stroke->strokeEnded = true;
        queueLock->Release(1);
    }
    if (busy) Collect(-1);
    return true;
}

void ProcessThread::Unclaim()
{
    if (busy) Collect(-1);
    if (stroke) stroke->strokeTip.ForgetCoverage();
    stroke = nullptr;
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
    if (!stroke || view != view_) return false;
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

bool ProcessThread::CompositeForPreview(const VMRect& rect, StrokeHost* host)
{
    StrokeState& claimed = *stroke;
    // Nothing to composite into, nothing for the window to render.
    if (!claimed.compositeBuffer) return true;
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > claimed.width) r.right = claimed.width;
    if (r.bottom > claimed.height) r.bottom = claimed.height;
    if (r.IsEmpty()) return true;
    if (!viewLock_->Wait(-1)) return true;
    // The document's own host (not the locking one): this lock is held.
    const int32_t result = host ? host->CompositeLayers(claimed, r) : CompositeStrokeArea(claimed, r);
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

bool ProcessThread::HasNextPoint() const
{
    const StrokeState& claimed = *stroke;
    // The newest point stays queued until the release: the segment to it
    // ends at the midpoint of it and the next one.
    const int32_t count = claimed.strokeQueue ? claimed.strokeQueue->GetCount() : 0;
    const int32_t limit = claimed.strokeEnded ? count : count - 1;
    return claimed.queueConsumed < limit;
}

bool ProcessThread::TakeNextPoint(TabletStatus& point, bool& ended)
{
    StrokeState& claimed = *stroke;
    ended = claimed.strokeEnded;
    if (!HasNextPoint()) return false;
    point = (*claimed.strokeQueue)[claimed.queueConsumed];
    ++claimed.queueConsumed;
    return true;
}

void ProcessThread::Run()
{
    if (busy != 1 || !stroke) return;
    StrokeState& claimed = *stroke;
    // Composites during the segments (the filter tools' merged image) take
    // the view lock through the swapped host.
    const HostSwap swap(claimed, viewLock_);
    VMRect touched;
    uint32_t start = Now();
    bool ended = false;
    bool stopped = false;  // the memory guard stopped a composite
    while (!quit && !stopped) {
        // Draw every complete point, with a preview every 250 ms.
        for (;;) {
            if (quit || !queueLock->Wait(-1)) break;
            TabletStatus point;
            const bool taken = TakeNextPoint(point, ended);
            queueLock->Release(1);
            if (!taken) break;

            DrawStrokeSegment(claimed, point, claimed.strokeTip, claimed.drawColor, true, true, false, &touched,
                              nullptr, false);

            const uint32_t now = Now();
            if (now - start >= kPreviewInterval) {
                start = now;
                if (!touched.IsEmpty() && !ended) {
                    if (!CompositeForPreview(touched, swap.Own())) {
                        stopped = true;
                        break;
                    }
                    touched = VMRect();
                }
            }
        }
        // Once more for what the last interval drew; after the release the
        // user interface composites the whole stroke itself. The final
        // flush composites the layers itself (CompositeStrokeArea), not
        // through the document's CompositeLayers.
        if (!stopped && !touched.IsEmpty() && !ended) {
            if (!CompositeForPreview(touched, nullptr)) stopped = true;
            touched = VMRect();
        }
        // Points queued meanwhile are taken by this unit; once it finds none
        // it says so under the lock, and a point queued after that starts
        // the next unit itself (QueuePoint).
        if (!queueLock->Wait(-1)) break;
        const bool more = !quit && !stopped && HasNextPoint();
        if (!more) unitEnding_ = true;
        queueLock->Release(1);
        if (!more) return;
    }
    if (queueLock->Wait(-1)) {
        unitEnding_ = true;
        queueLock->Release(1);
    }
}
