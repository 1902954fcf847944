// DocumentWindow: canvas compositing. The composite buffer holds every
// visible layer over the canvas colour; the view is always rendered from
// it. Only the changed rectangle is recomposited.
#include "docwindow/DocumentWindow.h"

#include "document/LayerComposite.h"

namespace {

struct GuardContext {
    DocumentWindow* document;
    bool asked;  // the shell was asked to free memory in this pass
    bool onWorker;
};

// Before layer n: the layers below it are composited and may go to the
// work folder; n itself stays.
int32_t DocumentGuard(void* context, int32_t layerIndex)
{
    GuardContext& g = *static_cast<GuardContext*>(context);
    return g.document->EnsureMemory(g.asked, -1, layerIndex + 1, -1, 0, layerIndex, g.onWorker);
}

} // namespace

void DocumentWindow::SetUpCompositeJob(LayerStackComposite* job) const
{
    job->target = compositeBuffer;
    job->width = width;
    job->height = height;
    job->canvasColor = canvasColor;
    job->layers = layers.GetData();
    job->layerCount = layers.GetCount();
    job->currentLayer = currentLayer;
    job->planes = selectionMask ? selectionMask + maskLength : nullptr;
}

int32_t DocumentWindow::CompositeLayers(const VMRect& rect, bool withStroke, bool strokeErases, bool editingText,
                                        bool onWorker)
{
    if (!compositeBuffer) return 0;
    GuardContext guard = {this, false, onWorker};
    LayerStackComposite job;
    SetUpCompositeJob(&job);
    if (withStroke && workBuffer) {
        job.stroke = workBuffer;
        job.strokeErases = strokeErases;
        // Without a selection the stroke is not masked; nor is text edited
        // in place, which is stored whole whatever is selected.
        if (selectionCount > 0 && selectionMask && !editingText) {
            job.strokeMask = selectionMask;
            job.strokeMaskBounds = &selectionBounds;
        }
        job.skipCurrentPixels = editingText;
    }
    job.guard = &DocumentGuard;
    job.guardContext = &guard;
    return CompositeLayerStack(job, rect);
}

void DocumentWindow::RecompositeAll()
{
    if (!compositeBuffer) return;
    CompositeLayers(VMRect(0, 0, width, height), false, false, false);
    UpdateViewLayout();
    InvalidateFrame(nullptr);
}

void DocumentWindow::RefreshCanvas(const VMRect* rect, bool relayout, bool hideOutline)
{
    if (!compositeBuffer) return;
    const bool whole = rect == nullptr;
    const VMRect area = whole ? VMRect(0, 0, width, height) : *rect;
    if (CompositeLayers(area, false, false, false) > 0) return;
    if (relayout) {
        UpdateScrollRanges();
        InvalidateFrame(nullptr);
        return;
    }
    RenderView(nullptr, area, true, true, whole, hideOutline, true);
}
