// DocumentWindow: path rendering. Whenever a path changes, its path object
// is rendered again into the work buffer (the stroke with its brushes, the
// fill under it: pixels/PathRender.h), the work buffer is committed into
// the path object over everything it showed before, the path layer is
// composited again from its sub-layers, and the view follows.
//
// Incomplete: the current path to the clipboard or to a new layer
// (CopyCurrentPath, CreateLayerFromPath) are refusing stubs until the path
// layer commands come.
#include "docwindow/DocumentWindow.h"

#include "docwindow/geometry/CanvasArea.h"
#include "document/StrokeState.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

BrushTip* DocumentWindow::PathTipAdapter::GetTipForBrush(PathBrushObject* brush)
{
    return brush ? document_.shell->GetTipForBrush(*brush) : nullptr;
}

void DocumentWindow::SetUpPathRenderJob(PathRenderJob& job)
{
    BindStrokeState();
    job.stroke = &stroke;
    job.areaMask = selectionMask ? selectionMask + maskLength : nullptr;
    job.gradient = scratchBuffer;
    job.host = &pathTips;
    job.segment = &pathStroke;
}

int32_t DocumentWindow::RenderPath(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra,
                                   bool noRedraw)
{
    const int32_t index = layer < 0 ? currentLayer : layer;
    if (index < 0 || index >= layers.GetCount() || !layers[index] || !layers[index]->IsPathLayer(false)) return -1;
    LayerObject* pathLayer = layers[index];
    const int32_t sub = subLayer < 0 ? pathLayer->GetCurrentSubLayer() : subLayer;
    if (sub < 0 || sub >= pathLayer->GetSubLayerCount()) return -1;
    return RenderPathObject(index, sub, reflatten, extra, noRedraw);
}

int32_t DocumentWindow::RenderPathObject(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra,
                                         bool noRedraw)
{
    VMRect rect;
    const int32_t rendered = RenderPathPixels(layer, subLayer, reflatten, extra, rect);
    if (rendered != 0 || canvasarea::IsEmpty(rect)) return rendered;
    // 5. The path layer from its sub-layers, and the view.
    const int32_t composed = CompositeSubLayers(layer, &rect, false, !noRedraw, !noRedraw);
    return composed > 0 ? composed : 0;
}

int32_t DocumentWindow::RenderPathPixels(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra,
                                         VMRect& rect)
{
    rect = VMRect();
    lastPathRenderRect = VMRect();
    if (layer < 0 || layer >= layers.GetCount() || !workBuffer) return -1;
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[layer]);
    if (!pathLayer || subLayer < 0 || subLayer >= pathLayer->GetSubLayerCount()) return -1;
    PathObject* path = pathLayer->GetPathObject(subLayer, true);
    if (!path) return -1;

    // 1, 2. The stroke and the fill into the work buffer.
    if (reflatten) path->Flatten(zoomPercent / 100.0, false);
    const int32_t density = StrokePath(layer, path);
    const int32_t filled = FillPath(path, density);
    if (filled > 0) return filled;

    // 3. Everything the path showed before and what its group shows.
    rect = stroke.workArea;
    VMRect before;
    pathLayer->UnionClipGroupBounds(subLayer, before);
    canvasarea::Unite(rect, before);
    if (extra) canvasarea::Unite(rect, *extra);
    if (zoomPercent < 100 && !canvasarea::IsEmpty(rect)) {
        const int32_t grow = 199 / zoomPercent;
        rect = VMRect(rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow);
    }
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
    if (rect.right > width) rect.right = width;
    if (rect.bottom > height) rect.bottom = height;
    if (canvasarea::IsEmpty(rect)) {
        rect = VMRect();
        return 0;
    }
    lastPathRenderRect = rect;
    // Where nothing was drawn the commit must leave the path transparent.
    GrowClearedWorkArea(stroke, rect);

    // 4. The commit replaces the path object's pixels; no undo record (its
    // points are the record).
    return CommitDrawing(rect, false, layer, nullptr, false, false, false, false, nullptr, subLayer, false, true);
}

int32_t DocumentWindow::StrokePath(int32_t, PathObject* path)
{
    if (!path || !workBuffer) return 0;
    PathRenderJob job;
    SetUpPathRenderJob(job);
    return StrokePathObject(job, *path);
}

int32_t DocumentWindow::FillPath(PathObject* path, int32_t maximumDensity)
{
    if (!path) return -1;
    if (!workBuffer) return path->IsFilled() ? 0 : -1;
    PathRenderJob job;
    SetUpPathRenderJob(job);
    const int32_t result = FillPathObject(job, *path, maximumDensity);
    if (!canvasarea::IsEmpty(job.areaBounds)) areaBounds = job.areaBounds;
    return result;
}

float DocumentWindow::GetPathPressureAt(double t)
{
    return pathStroke.PressureAt(t);
}

uint32_t DocumentWindow::GetPathColorAt(double t)
{
    return pathStroke.ColorAt(t);
}

int32_t DocumentWindow::CopyCurrentPath(bool)
{
    return -1;
}

int32_t DocumentWindow::CreateLayerFromPath()
{
    return -1;
}
