// ProcessThread: the stroke worker (Windows only). One worker for the whole
// program, living as long as the main window, serving one document's
// stroke at a time: it draws the queued points of a running brush stroke
// into the stroke's work buffer, so that the user interface only queues
// pointer events, and about four times a second composites the touched
// area for the stroke's preview.
//
// The worker never touches a window. The areas it has composited are
// collected as one pending rectangle and handed to the user interface by
// posting the claim's message to the claim's window: one message until the
// window's handler has taken the rectangle (TakePendingRender), another
// for what is composited after that, and another try at the next composite
// when a post fails. The handler renders the rectangle from the composite
// buffer while it holds the view lock. The worker holds that lock during
// every composite it does: the preview's and, for the filter tools that
// read the merged image, the one after each dab (the worker hands the
// stroke a host whose CompositeLayers takes the lock around the
// document's). A stroke without composite buffer composites and posts
// nothing.
//
// Protocol, all calls but Run on the user-interface thread:
//   Claim        a brush press: the stroke state (already begun, its queue
//                holding the press) is bound to the worker; refused while
//                another stroke holds it.
//   QueuePoint   each move: the point is appended under the queue lock and
//                the worker is woken. A unit that has made its last check
//                of the queue (it is only returning) is waited for and a
//                new one requested, so no queued point waits for a later
//                event.
//   EndStroke    the release: sets the end flag under the lock and waits
//                for the running unit; the caller then draws the points
//                from queueConsumed on itself (DrawStrokeEvents with final)
//                and commits the work buffer.
//   Unclaim      after EndStroke (release or cancel): the worker is free;
//                the stroke tip's coverage cache is freed.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/TQWin32Semaphore.h"
#include "core/vm/VMIntSeq.h"
#include "win32/TabletStatus.h"
#include "win32/TQWin32ThreadContext.h"

class StrokeHost;
struct StrokeState;

class ProcessThread : public TQWin32ThreadContext {
public:
    // Milliseconds between two preview composites within one unit.
    static const uint32_t kPreviewInterval = 250;

    // The clock of the preview cadence, in milliseconds (GetTickCount
    // unless a test sets its own).
    typedef uint32_t (*TickSource)(void* context);
    // The hand-off of the pending area to the window: true when the message
    // was posted (PostMessageW unless a test sets its own).
    typedef bool (*PostSink)(void* context, HWND view, UINT message);

    ProcessThread();
    // Stops the worker (StopAndJoin) before the locks go, then closes them.
    ~ProcessThread() override;

    // The locks, the events and the thread; false (nothing left running)
    // when one cannot be made: the program then runs without a worker and
    // brush strokes never start.
    bool Create();

    // Binds a begun stroke; view and message receive the preview hand-off
    // (a null window: none is posted). False while another stroke holds the
    // worker or without a worker.
    bool Claim(StrokeState* stroke, HWND view, UINT message);
    // Appends a point to the claimed stroke's queue and wakes the worker;
    // false when nothing is claimed, the lock fails or the queue cannot
    // grow.
    bool QueuePoint(const TabletStatus& point);
    // Sets the end flag and waits for the running unit (without limit: the
    // caller goes on to draw into the same buffers, and a unit that sees the
    // flag takes the remaining points without compositing). False when
    // nothing is claimed.
    bool EndStroke();
    // Frees the worker for the next stroke; the pending preview is dropped
    // and the stroke tip's coverage cache freed.
    void Unclaim();

    // The area composited since the last take (false: none), for the
    // handler of the posted message in the window view. Only the window of
    // the claimed stroke takes it: a message of an earlier stroke still
    // queued for another window finds nothing.
    bool TakePendingRender(HWND view, VMRect& rect);
    // Held by the worker while it composites; the window holds it while it
    // renders the composite buffer during a stroke (and calls nothing of
    // the worker while it holds it). A negative time waits without limit;
    // false when the wait fails or times out.
    bool LockView(int32_t milliseconds = -1);
    void UnlockView();

    // Test seams: the clock of the preview cadence; the post of the
    // hand-off message.
    void SetClock(TickSource clock, void* context);
    void SetPostSink(PostSink post, void* context);

    // One unit of work (on the worker): draws every complete queued point,
    // composites every 250 ms and once more when the queue has run dry.
    void Run() override;

    TQWin32Semaphore* queueLock;  // count 1 of 1: the stroke's queue and end flag
    StrokeState* stroke;          // the claimed stroke; null while free

private:
    // Composites rect into the composite buffer under the view lock with
    // the given function and adds it to the pending render; false when the
    // memory guard stopped the compositing.
    //   host non-null  the document's CompositeLayers (the previews within
    //                  a unit)
    //   host null      CompositeStrokeArea: the canvas colour and every
    //                  visible layer, the memory guard before each (the
    //                  final flush when the queue has run dry)
    bool CompositeForPreview(const VMRect& rect, StrokeHost* host);
    // Under the queue lock: whether a complete point waits (the newest one
    // counts only once the stroke has ended), and taking it.
    bool HasNextPoint() const;
    bool TakeNextPoint(TabletStatus& point, bool& ended);
    uint32_t Now();

    TQWin32Semaphore* viewLock_;
    TQWin32Semaphore* pendingLock_;
    VMRect pending_;            // under pendingLock_
    bool posted_;               // under pendingLock_: a message for pending_ is on its way
    HWND view_;
    UINT message_;
    TickSource clock_;
    void* clockContext_;
    PostSink post_;
    void* postContext_;
    // Under the queue lock: the running unit has looked at the queue for
    // the last time and is only returning; QueuePoint then waits for it and
    // requests the next unit itself.
    bool unitEnding_;
};
