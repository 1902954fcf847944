// DocumentWindow: strokes through the document: the segment renderer over
// the document's stroke state, the replay of a recorded stroke, and the
// document's side of the stroke worker (compositing in worker mode).
#include "docwindow/DocumentWindow.h"

#include "document/ProcessThread.h"
#include "document/StrokeRenderer.h"

void DocumentWindow::BindStrokeState()
{
    stroke.workBuffer = workBuffer;
    stroke.width = width;
    stroke.height = height;
    stroke.compositeBuffer = compositeBuffer;
    stroke.canvasColor = canvasColor;
    stroke.selectionMask = selectionMask;
    stroke.selectionCount = selectionCount;
    stroke.selectionBounds = selectionBounds;
    stroke.layers = layers.GetData();
    stroke.layerCount = layers.GetCount();
    stroke.currentLayer = currentLayer;
    stroke.host = &strokeHost;
}

void DocumentWindow::DrawStrokeSegment(const TabletStatus& event, BrushTip* tip, uint32_t color, bool toMidpoint,
                                       bool interpolatePressure, bool singleDab, VMRect* touched,
                                       const TQVector2Dbl* direction, bool pathMode)
{
    if (!workBuffer) return;
    ::DrawStrokeSegment(stroke, event, tip ? *tip : stroke.strokeTip, color, toMidpoint, interpolatePressure,
                        singleDab, touched, direction, pathMode);
}

int32_t DocumentWindow::ReplayStroke(const TQHeapArray<TabletStatus>* events, TQHistoryData* step)
{
    if (!events || events->GetCount() == 0 || !workBuffer) return 0;
    BindStrokeState();
    stroke.filter = stroke.tool >= kToolFilterFirst && stroke.tool <= kToolFilterLast ? this : nullptr;
    // The same segments as the live stroke: the worker's share and the
    // release's rest are one run of events to the midpoints, the last one a
    // single dab when nothing was drawn yet.
    BeginStroke(stroke, dragStart, stroke.strokeSeed);
    DrawStrokeEvents(stroke, events->GetData(), events->GetCount(), true);
    const VMRect area = stroke.workArea;
    const int32_t result = CommitDrawing(area, stroke.eraseMode, dragLayer, step, true, true, true, true, nullptr,
                                         dragSubLayer, false, false);
    if (result != 0) return result;
    RenderView(nullptr, area, true, true, false, false, true);
    return 0;
}

bool DocumentWindow::ClaimStrokeWorker()
{
    if (strokeWorker) return true;
    ProcessThread* worker = shell->GetStrokeWorker();
    if (!worker || !workBuffer) return false;
    BindStrokeState();
    if (!worker->Claim(&stroke, handle, kStrokeAreaMessage)) return false;
    strokeWorker = worker;
    return true;
}

void DocumentWindow::ReleaseStrokeWorker()
{
    if (!strokeWorker) return;
    strokeWorker->Unclaim();
    strokeWorker = nullptr;
}

// ---------------------------------------------------------------------------
// The stroke worker's host

int32_t DocumentWindow::StrokeHostAdapter::CompositeLayers(StrokeState& state, const VMRect& rect)
{
    const bool onWorker = GetCurrentThreadId() != document_.interfaceThread;
    return document_.CompositeLayers(rect, true, state.eraseMode, false, onWorker);
}

int32_t DocumentWindow::StrokeHostAdapter::EnsureMemory(StrokeState&, int32_t layerIndex)
{
    // The layers below the one about to be composited are done: only they
    // may go to the work folder.
    bool asked = false;
    const bool onWorker = GetCurrentThreadId() != document_.interfaceThread;
    return document_.EnsureMemory(asked, -1, layerIndex + 1, -1, 0, layerIndex, onWorker);
}

double DocumentWindow::StrokeHostAdapter::GetPathPressureAt(double t)
{
    return document_.GetPathPressureAt(t);
}

uint32_t DocumentWindow::StrokeHostAdapter::GetPathColorAt(double t, uint32_t)
{
    return document_.GetPathColorAt(t);
}
