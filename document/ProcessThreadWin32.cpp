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

} // namespace

ProcessThread::ProcessThread()
    : queueLock(nullptr), document(nullptr), viewLock_(nullptr), pendingLock_(nullptr), view_(nullptr), message_(0),
      clock_(&SystemTicks), clockContext_(nullptr)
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
    document = nullptr;
    view_ = nullptr;
    if (pendingLock_->Wait(-1)) {
        pending_ = VMRect();
        pendingLock_->Release(1);
    }
}

bool ProcessThread::TakePendingRender(VMRect& rect)
{
    rect = VMRect();
    if (!pendingLock_ || !pendingLock_->Wait(-1)) return false;
    rect = pending_;
    pending_ = VMRect();
    pendingLock_->Release(1);
    return !rect.IsEmpty();
}

bool ProcessThread::LockView()
{
    return viewLock_ && viewLock_->Wait(-1);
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

uint32_t ProcessThread::Now()
{
    return clock_(clockContext_);
}

bool ProcessThread::CompositeForPreview(const VMRect& rect, bool finalFlush)
{
    StrokeState& stroke = *document;
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > stroke.width) r.right = stroke.width;
    if (r.bottom > stroke.height) r.bottom = stroke.height;
    if (r.IsEmpty()) return true;
    if (!viewLock_->Wait(-1)) return true;
    int32_t result;
    if (finalFlush || !stroke.host) {
        result = CompositeStrokeArea(stroke, r);
    } else {
        result = stroke.host->CompositeLayers(stroke, r);
    }
    viewLock_->Release(1);
    if (result > 0) return false;
    // Hand the area to the user interface; one message while areas pile up.
    bool post = false;
    if (pendingLock_->Wait(-1)) {
        post = pending_.IsEmpty();
        if (post) {
            pending_ = r;
        } else {
            if (r.left < pending_.left) pending_.left = r.left;
            if (r.top < pending_.top) pending_.top = r.top;
            if (r.right > pending_.right) pending_.right = r.right;
            if (r.bottom > pending_.bottom) pending_.bottom = r.bottom;
        }
        pendingLock_->Release(1);
    }
    if (post && view_) PostMessageW(view_, message_, 0, 0);
    return true;
}

void ProcessThread::Run()
{
    if (busy != 1 || !document) return;
    StrokeState& stroke = *document;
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
                if (!CompositeForPreview(touched, false)) return;
                touched = VMRect();
            }
        }
    }
    // Once more for what the last interval drew; after the release the
    // user interface composites the whole stroke itself.
    if (!touched.IsEmpty() && !ended) CompositeForPreview(touched, true);
}
