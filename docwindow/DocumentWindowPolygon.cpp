// DocumentWindow: polygon scan conversion of closed outlines into the area
// mask: the lasso's region at pixel resolution, merged into the selection,
// and the path fills' coverage with the offsets to their nearest reference
// points (the kernels are in pixels/PolygonScan.h).
#include "docwindow/DocumentWindow.h"

#include "docwindow/DocumentWindowSelection_p.h"
#include "docwindow/pixels/PolygonScan.h"

using namespace docselect;

int32_t DocumentWindow::SelectPolygon(int32_t count, const VMPoint* points, bool smooth, int32_t feather, int32_t mode,
                                      TQHistoryData* step)
{
    if (!selectionMask || count < 3 || !points) return 0;
    VMRect filled;
    const int32_t drawn = FillChainArea(AreaMaskOf(*this), width, height, count, points, filled);
    // Memory for the edge lists: nothing is drawn or merged.
    if (drawn < 0) return 2;
    // An outline on one line or wholly outside the canvas draws nothing.
    if (drawn == 0) return 0;
    const VMRect region(filled.left, filled.top, filled.right + 1, filled.bottom + 1);
    if (smooth) SmoothAreaMask(region);
    if (mode == kSelectAreaOnly) return 0;
    return MergeAreaMask(region, feather, mode, step);
}

int32_t DocumentWindow::ScanConvertPolygons(int32_t count, const VMPoint* chain, int32_t referenceCount,
                                            const VMPoint* references, VMRect& out, const VMRect* clip)
{
    out = VMRect();
    if (!selectionMask) return 0;
    ChainCoverageJob job;
    job.area = AreaMaskOf(*this);
    // The offsets are one pair of int32 per pixel in the third buffer.
    job.offsets = referenceCount > 0 && ScratchBytesOf(*this) >= static_cast<size_t>(width) * height * 8
                      ? reinterpret_cast<int32_t*>(scratchBuffer)
                      : nullptr;
    job.width = width;
    job.height = height;
    job.count = count;
    job.chain = chain;
    job.referenceCount = referenceCount;
    job.references = references;
    job.clip = clip;
    return ScanConvertChainCoverage(job, out);
}
