// DocumentWindow: applying the transform.
//
// The lifted pixels are drawn for the current corners into the work buffer,
// which the compositor shows on the current layer as its pending stroke
// (the preview) or which is merged into the layers (the commit). A move, a
// mirror or a quarter turn of the lifted rectangle takes the exact path:
// every target pixel takes one source pixel through an integer matrix, so
// the pixels come out unchanged. Any other shape is resampled onto the
// quadrilateral of the corners.
//
// Control points are never lifted: every preview maps the copies taken at
// the lift (paths/PathTransform.h) into the live points and shows their
// outlines; the commit writes them with their undo records and renders
// the paths.
//
// An editable text member stays text: the commit gives its region the
// transformed corners (with the sampling options) and draws the text's own
// image through that region, as a re-rendering of the text would, with the
// region's undo records beside the pixel records.
//
// The quadrilateral is resampled in canvas units straight from the
// corners, as the warp kernel takes them; the classes of crossed and
// concave quadrilaterals are left to the kernel.
#include <math.h>
#include <string.h>

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindow.h"
#include "docwindow/DocumentWindowTransform_p.h"
#include "docwindow/ShellServices.h"
#include "document/ImageBlock.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "document/TransformRegion.h"
#include "paths/PathBrushObject.h"
#include "paths/PathTransform.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"

using namespace transformdetail;

namespace transformdetail {

bool MergeWorkIntoMember(DocumentWindow& d, int32_t layer, int32_t subLayer, const VMRect& r, bool pathFlag)
{
    TQHistoryData* step = d.transform.pendingStep;
    LayerObject* member = MemberObject(d, layer, subLayer);
    const VMRect area = ClampToCanvas(d, r);
    if (!step || !member || HasNoArea(area)) return true;
    // The drawing commit records the pixels before the merge at the front of
    // the step's undo list, merges the whole work buffer over the area (the
    // lift was masked already, so no selection here), recomposites a
    // sub-layer's parent and the canvas. The lift marked text conversions
    // itself.
    const int32_t undoBefore = step->undoProcs.GetCount();
    const int32_t code = d.CommitDrawing(area, false, layer, step, false, false, false, false, nullptr, subLayer,
                                         false, false);
    SetImageDocumentHistoryProc* before =
        step->undoProcs.GetCount() > undoBefore ? dynamic_cast<SetImageDocumentHistoryProc*>(step->undoProcs[0])
                                                : nullptr;
    if (before) before->hideOutline = pathFlag ? 1 : 0;
    SetImageDocumentHistoryProc* after =
        code == 0 && before ? d.CreateSetImageProc(area, layer, subLayer, pathFlag) : nullptr;
    if (after && step->redoProcs.Add(after) >= 0) return true;
    // The member goes back to what it was: the step holds no half edit.
    delete after;
    if (before) {
        d.RestoreLayerPixels(before->pixels, before->rect, layer, subLayer, false);
        step->undoProcs.RemoveAt(0);
        delete before;
        if (subLayer >= 0) d.CompositeSubLayers(layer, &area);
    }
    d.shell->ShowErrorMessage(2);
    return false;
}

} // namespace transformdetail

namespace {

// The unit step between two corners that lie on one row or one column, or
// (0, 0) when they do not.
void UnitStep(const TQVector2Dbl& from, const TQVector2Dbl& to, int32_t& sx, int32_t& sy)
{
    sx = sy = 0;
    if (from.x == to.x && from.y == to.y) return;
    if (from.y == to.y) {
        sx = to.x < from.x ? -1 : 1;
    } else if (from.x == to.x) {
        sy = to.y < from.y ? -1 : 1;
    }
}

// The pending step's lift record of the member (the last pixel record of
// its undo list for that layer and sub-layer), or null.
SetImageDocumentHistoryProc* LiftRecordOf(TQHistoryData* step, int32_t layer, int32_t subLayer)
{
    if (!step) return nullptr;
    for (int32_t i = step->undoProcs.GetCount(); i-- > 0;) {
        SetImageDocumentHistoryProc* record = dynamic_cast<SetImageDocumentHistoryProc*>(step->undoProcs[i]);
        if (record && record->layerIndex == layer && record->subLayerIndex == subLayer) return record;
    }
    return nullptr;
}

// The selection the step's undo list puts back, with its mask, or null.
RestoreSelectDocumentHistoryProc* LiftedSelectionOf(TQHistoryData* step)
{
    if (!step) return nullptr;
    for (int32_t i = 0; i < step->undoProcs.GetCount(); ++i) {
        RestoreSelectDocumentHistoryProc* record = dynamic_cast<RestoreSelectDocumentHistoryProc*>(step->undoProcs[i]);
        if (record && record->mask) return record;
    }
    return nullptr;
}

// The accumulated area united with r (one without area takes r).
void GrowArea(VMRect& area, const VMRect& r)
{
    if (HasNoArea(r)) return;
    if (HasNoArea(area)) area = r;
    if (area.left > r.left) area.left = r.left;
    if (area.top > r.top) area.top = r.top;
    if (area.right < r.right) area.right = r.right;
    if (area.bottom < r.bottom) area.bottom = r.bottom;
}

// Commits an editable text member: its region takes the corners and the
// sampling options, the text's own image (imageWidth x imageHeight, the
// source rectangle's pixels) is drawn through it into the cleared work
// buffer and merged into the member, and the region's records join the
// step (undo at the front, redo at the end). The area grows by the new
// bounds. False when memory runs out (the message is shown); the caller's
// commit then undoes what the step gained.
bool CommitTextMember(DocumentWindow& d, int32_t layer, int32_t subLayer, LayerObjectText& text,
                      const TQColor64* image, int32_t imageWidth, int32_t imageHeight, const TQVector2Dbl corners[4],
                      VMRect& area)
{
    TQHistoryData* step = d.transform.pendingStep;
    if (!step) return false;
    TransformOptions options;
    d.shell->GetTransformOptions(options);
    TransformRegion placed(text.textData.region);
    for (int32_t k = 0; k < 4; ++k) placed.corners[k] = corners[k];
    placed.bilinear = options.bilinear ? 1 : 0;
    placed.supersampling = options.antialias ? 1 : 0;
    placed.warpOption = options.boundaryAlpha ? 1 : 0;

    RestoreCommandDocumentHistoryProc* undo =
        new (std::nothrow) RestoreCommandDocumentHistoryProc(&d, kCmdTextRegion, layer, subLayer);
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(&d, kCmdTextRegion, layer, subLayer);
    if (undo) undo->region = new (std::nothrow) TransformRegion(text.textData.region);
    if (redo) redo->region = new (std::nothrow) TransformRegion(placed);
    if (!undo || !redo || !undo->region || !redo->region) {
        delete undo;
        delete redo;
        d.shell->ShowErrorMessage(2);
        return false;
    }

    memset(d.workBuffer, 0, static_cast<size_t>(d.width) * d.height * sizeof(TQColor64));
    placed.DrawImage(image, imageWidth, imageHeight, d.workBuffer, d.width, d.height, true);
    VMRect bounds;
    placed.GetBounds(bounds);
    const VMRect r = ClampToCanvas(d, bounds);
    if (!HasNoArea(r) && !MergeWorkIntoMember(d, layer, subLayer, r, false)) {
        delete undo;
        delete redo;
        return false;
    }
    if (step->AddUndoProc(undo, 0) < 0) {
        delete undo;
        delete redo;
        d.shell->ShowErrorMessage(2);
        return false;
    }
    if (step->redoProcs.Add(redo) < 0) {
        // The undo record alone puts back the region that is still there.
        delete redo;
        d.shell->ShowErrorMessage(2);
        return false;
    }
    text.textData.region = placed;
    text.textData.renderedArea = r;
    GrowArea(area, r);
    return true;
}

// Draws source (sourceWidth x sourceHeight, the lifted rectangle at
// sourceRect inside it) into the work buffer for the current corners.
void DrawTransformed(DocumentWindow& d, const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight,
                     const VMRect& sourceRect, bool exact, const TQMatrix3Int& pixels, bool commit)
{
    const TransformState& t = d.transform;
    if (exact) {
        RemapPixelRect(d.workBuffer, d.width, d.height, t.bounds.left, t.bounds.top, source, sourceWidth,
                       sourceHeight, pixels, t.bounds.right - t.bounds.left, t.bounds.bottom - t.bounds.top,
                       &sourceRect);
        return;
    }
    TransformOptions options;
    d.shell->GetTransformOptions(options);
    const double corners[8] = {t.corners[0].x, t.corners[0].y, t.corners[1].x, t.corners[1].y,
                               t.corners[2].x, t.corners[2].y, t.corners[3].x, t.corners[3].y};
    const double texCoords[8] = {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0};
    WarpPixelsToQuad(d.workBuffer, d.width, d.height, source, sourceWidth, sourceHeight, corners, texCoords, 0,
                     commit && options.antialias ? 1 : 0, commit && options.bilinear, &sourceRect, 1,
                     options.boundaryAlpha, &sourceRect);
}

} // namespace

bool DocumentWindow::GetExactTransformMapping(TQMatrix3Int& pixels, TQMatrix4Dbl& vectors, const VMRect& sourceRect,
                                              const VMRect& sizeRect, const VMRect&, const TQVector2Dbl* corners)
{
    if (!corners) return false;
    const TQVector2Dbl& c0 = corners[0];
    const TQVector2Dbl& c1 = corners[1];
    const TQVector2Dbl& c2 = corners[2];
    const TQVector2Dbl& c3 = corners[3];
    const double w = static_cast<double>(sizeRect.right) - sizeRect.left;
    const double h = static_cast<double>(sizeRect.bottom) - sizeRect.top;
    const bool axisAligned = c0.x == c3.x && c0.y == c1.y && c1.x == c2.x && c3.y == c2.y &&
                             fabs(trunc(c1.x - c0.x)) + 1 == w && fabs(trunc(c3.y - c0.y)) + 1 == h;
    const bool quarterTurn = c0.x == c1.x && c0.y == c3.y && c1.y == c2.y && c3.x == c2.x &&
                             fabs(trunc(c3.x - c0.x)) + 1 == h && fabs(trunc(c1.y - c0.y)) + 1 == w;
    if (!axisAligned && !quarterTurn) return false;
    // Whole pixels only: a corner off the pixel grid is resampled.
    if (c0.x != floor(c0.x) || c0.y != floor(c0.y)) return false;
    if (fabs(c0.x) > 1e8 || fabs(c0.y) > 1e8) return false;

    // Source pixel (u, v) of the lifted rectangle lands on c0 + u a + v b,
    // a and b the unit steps towards corners 1 and 3; a target pixel t maps
    // back to u = (t - c0) . a, v = (t - c0) . b.
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    UnitStep(c0, c1, ax, ay);
    UnitStep(c0, c3, bx, by);
    if (w == 1 && ax == 0 && ay == 0) {
        // One column: corners 0 and 1 coincide; the step is the one
        // perpendicular to b that keeps the orientation.
        ax = by;
        ay = -bx;
    }
    if (h == 1 && bx == 0 && by == 0) {
        bx = -ay;
        by = ax;
    }
    if (ax * by - ay * bx == 0) return false;
    const int32_t x0 = static_cast<int32_t>(c0.x), y0 = static_cast<int32_t>(c0.y);
    const int32_t u0 = sizeRect.left - sourceRect.left, v0 = sizeRect.top - sourceRect.top;
    memset(&pixels, 0, sizeof(pixels));
    pixels.m[0][0] = ax;
    pixels.m[1][0] = ay;
    pixels.m[2][0] = u0 - x0 * ax - y0 * ay;
    pixels.m[0][1] = bx;
    pixels.m[1][1] = by;
    pixels.m[2][1] = v0 - x0 * bx - y0 * by;
    pixels.m[2][2] = 1;

    // Points (x, y, 0, 1) from the lifted rectangle to the target, rows.
    vectors.SetIdentity();
    vectors.m[0][0] = ax;
    vectors.m[0][1] = ay;
    vectors.m[1][0] = bx;
    vectors.m[1][1] = by;
    vectors.m[3][0] = c0.x - sizeRect.left * ax - sizeRect.top * bx;
    vectors.m[3][1] = c0.y - sizeRect.left * ay - sizeRect.top * by;
    return true;
}

bool DocumentWindow::CommitTransformToLayer(VMRect& area, int32_t layer, int32_t subLayer, int32_t group,
                                            const TQMatrix3Int& pixels, const TQMatrix4Dbl& vectors, int32_t sourceWidth,
                                            int32_t sourceHeight, const VMRect& sourceRect, bool exact,
                                            bool pathFlag)
{
    LayerObject* member = MemberObject(*this, layer, subLayer);
    if (!member || member->IsPathObject(false)) return true;
    if (group >= 0 && member->GetGroupId() != group && transform.targetKind != kKindPathLayer) return true;
    LayerObjectText* text =
        member->IsEditableText(false) ? dynamic_cast<LayerObjectText*>(member) : nullptr;
    if (text && HasPlacedText(*this, *text)) {
        // The text's own image over its source rectangle, then its corners
        // carried through the transform.
        if (!DrawTextData(&text->textData, false, false)) {
            ClearWorkBuffer();
            shell->ShowErrorMessage(2);
            return false;
        }
        const VMRect& own = text->textData.region.sourceRect;
        const int32_t tw = own.right - own.left, th = own.bottom - own.top;
        TQColor64* image = reinterpret_cast<TQColor64*>(scratchBuffer);
        CopyPixelRect(image, tw, th, 0, 0, workBuffer, width, height, own.left, own.top, tw, th);
        TQVector2Dbl corners[4];
        for (int32_t k = 0; k < 4; ++k) {
            const TQVector2Dbl& p = text->textData.region.corners[k];
            if (exact) {
                corners[k] = TQVector2Dbl(p.x * vectors.m[0][0] + p.y * vectors.m[1][0] + vectors.m[3][0],
                                          p.x * vectors.m[0][1] + p.y * vectors.m[1][1] + vectors.m[3][1]);
            } else {
                corners[k] = MapPointToTransform(p);
            }
        }
        return CommitTextMember(*this, layer, subLayer, *text, image, tw, th, corners, area);
    }
    SetImageDocumentHistoryProc* lift = LiftRecordOf(transform.pendingStep, layer, subLayer);
    if (!lift) return true;
    const size_t sourceCount = static_cast<size_t>(sourceWidth) * sourceHeight;
    if (sourceWidth <= 0 || sourceHeight <= 0 || sourceCount * sizeof(TQColor64) > static_cast<size_t>(width) * height * 8)
        return true;

    // The member's own lifted pixels, masked as they were lifted, into the
    // scratch buffer at their place in the lifted block.
    transformdetail::ClearWorkRect(*this, lift->rect);
    if (lift->pixels && !HasNoArea(lift->rect)) {
        const bool masked = selectionCount > 0 && !transform.pathContent;
        const int32_t rw = lift->rect.right - lift->rect.left;
        const int32_t rh = lift->rect.bottom - lift->rect.top;
        ImageBlock saved(lift->rect);
        if (!saved.HasPixels()) {
            shell->ShowErrorMessage(2);
            return false;
        }
        memcpy(saved.GetPixels(), lift->pixels, static_cast<size_t>(rw) * rh * sizeof(TQColor64));
        saved.CompositeTo(workBuffer, width, height, &lift->rect, 0, 100, nullptr, false,
                          masked ? selectionMask : nullptr, masked ? &selectionBounds : nullptr, nullptr, 0, 0);
    }
    TQColor64* scratch = reinterpret_cast<TQColor64*>(scratchBuffer);
    memset(scratch, 0, sourceCount * sizeof(TQColor64));
    const VMRect& block = transform.liftedBlock->GetRect();
    for (int32_t y = lift->rect.top; y < lift->rect.bottom; ++y) {
        const int32_t sy = y - block.top;
        if (sy < 0 || sy >= sourceHeight) continue;
        for (int32_t x = lift->rect.left; x < lift->rect.right; ++x) {
            const int32_t sx = x - block.left;
            if (sx < 0 || sx >= sourceWidth) continue;
            scratch[static_cast<size_t>(sy) * sourceWidth + sx] = workBuffer[static_cast<size_t>(y) * width + x];
        }
    }
    memset(workBuffer, 0, static_cast<size_t>(width) * height * sizeof(TQColor64));
    DrawTransformed(*this, scratch, sourceWidth, sourceHeight, sourceRect, exact, pixels, true);
    const VMRect r = ClampToCanvas(*this, transform.bounds);
    if (HasNoArea(r)) return true;
    GrowArea(area, r);
    return MergeWorkIntoMember(*this, layer, subLayer, r, pathFlag);
}

bool DocumentWindow::ApplyTransform(bool commit)
{
    TransformState& t = transform;
    if (t.pathContent) {
        DrawTransformFrame(true, true);
        HidePathOverlays(false);
        if (!ApplyTransformToPaths(commit)) return false;
        if (!t.rasterContent) {
            ShowPathOverlay(false, -1);
            DrawTransformFrame(false, true);
            t.previousBounds = t.bounds;
            return true;
        }
    }
    if (!t.liftedBlock || !t.liftedBlock->HasPixels() || !workBuffer) return false;

    VMRect area = t.bounds;
    if (!t.previousBounds.IsEmpty() && !HasNoArea(t.previousBounds)) {
        if (t.previousBounds.left < area.left) area.left = t.previousBounds.left;
        if (t.previousBounds.top < area.top) area.top = t.previousBounds.top;
        if (t.previousBounds.right > area.right) area.right = t.previousBounds.right;
        if (t.previousBounds.bottom > area.bottom) area.bottom = t.previousBounds.bottom;
    }
    transformdetail::ClearWorkRect(*this, area);

    const VMRect& blockRect = t.liftedBlock->GetRect();
    const int32_t bw = blockRect.right - blockRect.left;
    const int32_t bh = blockRect.bottom - blockRect.top;
    const VMRect sourceRect(t.floatedRect.left - blockRect.left, t.floatedRect.top - blockRect.top,
                            t.floatedRect.right - blockRect.left, t.floatedRect.bottom - blockRect.top);
    TQMatrix3Int pixels;
    TQMatrix4Dbl vectors;
    const bool exact = GetExactTransformMapping(pixels, vectors, blockRect, t.floatedRect, t.bounds, t.corners);
    float pivot[2] = {static_cast<float>(t.pivot.x), static_cast<float>(t.pivot.y)};

    if (commit && t.targetKind == kKindTextPlacement) {
        // The placement takes the corners; the text is drawn through them.
        const int32_t sub = FocusSubLayer(*this);
        LayerObject* focus = MemberObject(*this, currentLayer, sub);
        LayerObjectText* text = focus && focus->IsEditableText(false) ? dynamic_cast<LayerObjectText*>(focus) : nullptr;
        if (!text) return false;
        VMRect changed(0, 0, 0, 0);
        if (!CommitTextMember(*this, currentLayer, sub, *text, t.liftedBlock->GetPixels(), bw, bh, t.corners, changed))
            return false;
        memset(workBuffer, 0, static_cast<size_t>(width) * height * sizeof(TQColor64));
        RedrawTransform(true, false, &changed);
        if (!background) shell->RefreshPreview(this, nullptr, true, false);
        if (t.pivotChanged && t.pivotApplies)
            SetLayerPivot(currentLayer, sub, t.hasPivot != 0, pivot, false, t.pendingStep, false);
    } else if (!commit || IsSingleTarget(t)) {
        DrawTransformed(*this, t.liftedBlock->GetPixels(), bw, bh, sourceRect, exact, pixels, commit);
        RedrawTransform(true, true, nullptr);
        if (commit) {
            const int32_t sub = FocusSubLayer(*this);
            LayerObject* current = MemberObject(*this, currentLayer, -1);
            const bool pathFlag = current && current->IsPathLayer(false) && t.targetKind != kKindSubLayer;
            if (!MergeWorkIntoMember(*this, currentLayer, sub, t.bounds, pathFlag)) return false;
            if (!background) shell->RefreshPreview(this, nullptr, true, false);
            if (t.pivotChanged && t.pivotApplies)
                SetLayerPivot(currentLayer, sub, t.hasPivot != 0, pivot, false, t.pendingStep, false);
        }
    } else {
        // Each member from its own lifted pixels, masked by the selection
        // it was lifted with.
        RestoreSelectDocumentHistoryProc* lifted = LiftedSelectionOf(t.pendingStep);
        if (lifted) SetSelectionMask(lifted->mask, lifted->rect, false);
        bool ok = true;
        VMRect changed(0, 0, 0, 0);
        const int32_t group =
            t.pathContent ? -1 : (t.layerGroup > 0 ? t.layerGroup : (t.subLayerGroup > 0 ? t.subLayerGroup : -1));
        ForEachTransformMember(*this, [&](int32_t layer, int32_t sub) {
            if (!ok) return;
            LayerObject* current = MemberObject(*this, layer, -1);
            const bool pathFlag = t.pathContent || (current && current->IsPathLayer(false));
            ok = CommitTransformToLayer(changed, layer, sub, group, pixels, vectors, bw, bh, sourceRect, exact,
                                        pathFlag);
            if (ok && t.pivotChanged && t.pivotApplies)
                SetLayerPivot(layer, sub, t.hasPivot != 0, pivot, false, t.pendingStep, false);
        });
        if (lifted) ClearSelectionMask(false);
        if (!ok) return false;
        memset(workBuffer, 0, static_cast<size_t>(width) * height * sizeof(TQColor64));
        RedrawTransform(true, false, &changed);
        if (!background) shell->RefreshPreview(this, nullptr, true, false);
    }
    if (t.pathContent) {
        ShowPathOverlay(false, -1);
        DrawTransformFrame(false, true);
    }
    t.previousBounds = t.bounds;
    return true;
}

bool DocumentWindow::ApplyTransformToPaths(bool commit)
{
    TransformState& t = transform;
    if (!t.pathContent || t.pathSnapshot.GetCount() == 0) return true;
    PathPointMapping mapping;
    TQMatrix3Int pixels;
    mapping.exact =
        GetExactTransformMapping(pixels, mapping.matrix, t.initialBounds, t.initialBounds, t.bounds, t.corners);
    mapping.source = t.initialBounds;
    for (int32_t k = 0; k < 4; ++k) mapping.corners[k] = t.corners[k];
    UpdateTransformGeometry();
    const double zoom = zoomPercent / 100.0;

    // Every moved point and gradient line from its copy. The walk is the
    // snapshot's; a count that no longer matches stops it.
    int32_t k = 0, g = 0;
    ForEachTransformPath(*this, [&](int32_t, int32_t, PathObject& path) {
        if (MovesFill(t, path) && g < t.fillSnapshot.GetCount()) {
            path.gradientStart = mapping.Map(t.fillSnapshot[g].start);
            path.gradientEnd = mapping.Map(t.fillSnapshot[g].end);
            ++g;
        }
        bool changed = false;
        for (int32_t i = 0; i < path.points.GetCount() && k < t.pathSnapshot.GetCount(); ++i) {
            if (!MovesPoint(t, path.points[i])) continue;
            MapPathCPGeometry(t.pathSnapshot[k++].cp, mapping, path.points[i].cp);
            path.points[i].dirty = true;
            changed = true;
        }
        if (changed) path.Flatten(zoom, false);
    });
    if (!commit) return true;

    // One record pair per path for its points, and one for its fill when
    // its gradient line moved; the undo records go to the front, so that a
    // failed commit undoes exactly what it added.
    TQHistoryData* step = t.pendingStep;
    if (!step) return false;
    TransformOptions options;
    shell->GetTransformOptions(options);
    const double factor = options.scaleBrushes ? TransformBrushFactor(t.setupCorners, t.corners) : 1.0;
    const bool resize = fabs(factor - 1.0) >= 1e-6;
    int32_t result = 0;
    VMRect area;
    TQArray<int32_t> touched;
    k = 0;
    g = 0;
    ForEachTransformPath(*this, [&](int32_t layer, int32_t sub, PathObject& path) {
        if (result != 0) return;
        if (MovesFill(t, path) && g < t.fillSnapshot.GetCount()) {
            const GradationCP& saved = t.fillSnapshot[g++];
            if (resize && path.fillKind == kPathFillGradient && path.gradientType == 4)
                ScaleShapeGradientTerms(path.shapeOffset, path.shapeScale, factor);
            PathFillHistoryProc* before = nullptr;
            PathFillHistoryProc* after = nullptr;
            if (!PathFillHistoryProc::MakePair(this, layer, sub, path, before, after)) {
                result = 2;
                return;
            }
            before->render = false;
            after->render = false;
            before->gradientStart = saved.start;
            before->gradientEnd = saved.end;
            before->shapeOffset = saved.shapeOffset;
            before->shapeScale = saved.shapeScale;
            if (!AddRecordPair(step, before, after)) {
                result = 2;
                return;
            }
        }
        TQHeapArray<PathCPDataHist>* old = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
        TQHeapArray<PathCPDataHist>* now = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
        bool built = old && now;
        for (int32_t i = 0; built && i < path.points.GetCount() && k < t.pathSnapshot.GetCount(); ++i) {
            if (!MovesPoint(t, path.points[i])) continue;
            PathCPDataHist h;
            h.index = i;
            h.cp.CopyFrom(t.pathSnapshot[k].cp, false);
            h.selected = t.pathSnapshot[k].selected;
            ++k;
            built = old->Add(h) >= 0;
            h.cp.CopyFrom(path.points[i].cp, false);
            h.selected = path.points[i].selected;
            if (resize && h.cp.brush) {
                PathBrushObject* resized = ResizePathBrush(0, factor, h.cp.brush);
                if (resized) {
                    h.cp.SetBrush(resized);
                    resized->Release();
                }
            }
            built = built && now->Add(h) >= 0;
        }
        EditPathCPDocumentHistoryProc* undo = nullptr;
        EditPathCPDocumentHistoryProc* redo = nullptr;
        if (built) {
            undo = new (std::nothrow) EditPathCPDocumentHistoryProc(this, EditPathCPDocumentHistoryProc::kReplace,
                                                                    layer, sub, old, true, true, true);
            if (undo) old = nullptr;
            redo = new (std::nothrow) EditPathCPDocumentHistoryProc(this, EditPathCPDocumentHistoryProc::kReplace,
                                                                    layer, sub, now, true, true, true);
            if (redo) now = nullptr;
            built = AddRecordPair(step, undo, redo);
        }
        delete old;
        delete now;
        if (!built) {
            result = 2;
            return;
        }
        VMRect bounds;
        path.GetContentBounds(bounds, true, false);
        area.Union(bounds);
        result = ReplacePathCPs(layer, sub, redo->points, true, true, nullptr, true);
        if (result == -1) result = 0;
        path.GetContentBounds(bounds, true, false);
        area.Union(bounds);
        if (touched.GetCount() == 0 || touched[touched.GetCount() - 1] != layer) touched.Add(layer);
    });
    if (result != 0) {
        shell->ShowErrorMessage(result);
        return false;
    }
    if (!area.IsEmpty()) {
        for (int32_t i = 0; i < touched.GetCount(); ++i) RefreshLayer(touched[i], &area, true, true);
        // The last point records of the step redraw the whole area.
        for (TQHistoryList<TQHistoryProc*>* list : {&step->undoProcs, &step->redoProcs}) {
            for (int32_t i = list->GetCount(); i-- > 0;) {
                auto* points = dynamic_cast<EditPathCPDocumentHistoryProc*>((*list)[i]);
                if (!points) continue;
                points->noRedraw = false;
                points->redraw = area;
                break;
            }
        }
    }
    if (t.pivotChanged && t.pivotApplies && t.targetKind != kKindPathLayer && t.targetKind != kKindVisibleLayers) {
        const float pivot[2] = {static_cast<float>(t.pivot.x), static_cast<float>(t.pivot.y)};
        ForEachTransformPath(*this, [&](int32_t layer, int32_t sub, PathObject& path) {
            if (t.targetKind != kKindPathPoints || path.selectedCount == path.points.GetCount())
                SetLayerPivot(layer, sub, t.hasPivot != 0, pivot, false, step, false);
        });
    }
    return true;
}

TQVector2Dbl DocumentWindow::MapPointToTransform(const TQVector2Dbl& p)
{
    const TransformState& t = transform;
    return MapPointToQuad(t.pathContent ? t.initialBounds : t.floatedRect, t.corners, p);
}

void DocumentWindow::RedrawTransform(bool recomposite, bool previewOnCurrent, const VMRect* extra)
{
    TransformState& t = transform;
    const VMRect oldFrame = t.frameRect;
    DrawTransformFrame(true, false);
    VMRect view;
    if (recomposite && compositeBuffer) {
        VMRect area = t.bounds;
        if (!t.previousBounds.IsEmpty() && !HasNoArea(t.previousBounds)) {
            if (HasNoArea(area)) area = t.previousBounds;
            if (t.previousBounds.left < area.left) area.left = t.previousBounds.left;
            if (t.previousBounds.top < area.top) area.top = t.previousBounds.top;
            if (t.previousBounds.right > area.right) area.right = t.previousBounds.right;
            if (t.previousBounds.bottom > area.bottom) area.bottom = t.previousBounds.bottom;
        }
        if (extra && !extra->IsEmpty() && !HasNoArea(*extra)) {
            if (HasNoArea(area)) area = *extra;
            if (extra->left < area.left) area.left = extra->left;
            if (extra->top < area.top) area.top = extra->top;
            if (extra->right > area.right) area.right = extra->right;
            if (extra->bottom > area.bottom) area.bottom = extra->bottom;
        }
        if (zoomPercent > 0 && zoomPercent < 100) {
            // Reduced views average several canvas pixels into one.
            const int32_t grow = 199 / zoomPercent;
            area = VMRect(area.left - grow, area.top - grow, area.right + grow, area.bottom + grow);
        }
        area = ClampToCanvas(*this, area);
        if (!HasNoArea(area) && CompositeLayers(area, previewOnCurrent, false, false) <= 0 && frameBuffer)
            RenderView(&view, area, false, true, false, true, false);
    }
    DrawTransformFrame(false, false);
    if (!frameBuffer || !handle) return;
    VMRect dirty = view;
    if (!oldFrame.IsEmpty()) dirty.Union(oldFrame);
    if (!t.frameRect.IsEmpty()) dirty.Union(t.frameRect);
    if (!dirty.IsEmpty() && !HasNoArea(dirty)) {
        const RECT r = {dirty.left, dirty.top, dirty.right, dirty.bottom};
        InvalidateFrame(&r);
    }
}
