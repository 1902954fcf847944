// DocumentWindow: shrinking and expanding the selection by a radius, its
// soft edge kept soft (the kernels are in pixels/SelectionDistance.h). The
// commands (DocumentWindowSelection.cpp) have recorded the old selection
// already; the result replaces it without a step of its own.
#include "docwindow/DocumentWindow.h"

#include <math.h>

#include "docwindow/DocumentWindowSelection_p.h"
#include "docwindow/pixels/SelectionDistance.h"

using namespace docselect;

const double DocumentWindow::kDistanceSentinel = sqrt(209715200.0);

namespace {

int32_t ResizeByDistance(DocumentWindow& d, int32_t radius, bool expand)
{
    if (!d.selectionMask || d.selectionCount <= 0 || radius < 1) return 0;
    SelectionDistanceJob job;
    job.selection = d.selectionMask;
    job.area = AreaMaskOf(d);
    job.width = d.width;
    job.height = d.height;
    job.bounds = d.selectionBounds;
    job.radius = radius;
    job.scratch = d.scratchBuffer;
    job.scratchBytes = ScratchBytesOf(d);
    VMRect region;
    const bool done = expand ? ExpandSelectionArea(job, region) : ShrinkSelectionArea(job, region);
    // Without its third buffer a canvas cannot hold the distance map.
    if (!done) return 2;
    return d.MergeAreaMask(region, 0, kSelectReplace, nullptr);
}

} // namespace

int32_t DocumentWindow::ComputeShrunkSelection(int32_t radius)
{
    return ResizeByDistance(*this, radius, false);
}

int32_t DocumentWindow::ComputeExpandedSelection(int32_t radius)
{
    return ResizeByDistance(*this, radius, true);
}
