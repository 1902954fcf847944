// The per-layer process family, portable part: names, options, geometry
// and the pixel work of each process (see LayerProcess.h).
#include "app/processes/LayerProcess.h"

#include <math.h>

#include <new>

#include "app/processes/ProcessGeometry_p.h"
#include "app/processes/ProcessOptions.h"
#include "raster/geometry/TQVector.h"

namespace {

using processgeometry::ClampSide;
using processgeometry::MapPoint;
using processgeometry::SetFlipMatrices;
using processgeometry::SetIntMatrix;
using processgeometry::SetPointMatrix;

// RotateLayerProcess::GetName looks its commandId up here, so an id the process can be built with
// needs its own row.
const CommandNameEntry kRotateNames[] = {
    {32963, "回転：右に９０度"},
    {32964, "回転：左に９０度"},
    {32965, "回転：１８０度"},
    {32966, "回転：角度を指定"},
};

const CommandNameEntry kFlipNames[] = {
    {32967, "反転：水平方向"},
    {32968, "反転：垂直方向"},
};

// The constructor and the destructor of a process must use the same key, or stored options would
// not be found again.
const char kScaleKey[] = "\\Option\\Layer\\Scale";
const char kRotateKey[] = "\\Option\\Layer\\Rotate";

// One hook serves both the scale and the rotate RunDialog; null means that none is set.
LayerProcessDialogHook dialogHook = nullptr;

// The layer's own size is the canvas size.
void Warp(TQColor64* destination, int32_t width, int32_t height, const TQColor64* source, const double corners[8],
          const VMRect* sourceRect, const ResampleOptions& o)
{
    processgeometry::Warp(destination, width, height, source, width, height, corners, sourceRect, o);
}

} // namespace

void SetLayerProcessDialogHook(LayerProcessDialogHook hook)
{
    dialogHook = hook;
}

LayerProcessDialogHook GetLayerProcessDialogHook()
{
    return dialogHook;
}

// ---- scaling ------------------------------------------------------------------------

ScaleLayerProcess::ScaleLayerProcess(int32_t id) : LayerProcess(id)
{
    ReadOptions(kScaleKey);
    anchor = ReadProcessOption(kScaleKey, "Origin", 0, 8, anchor);
}

ScaleLayerProcess::~ScaleLayerProcess()
{
    // Every instance stores its values when destroyed, clones included, so the last one to go
    // decides what the next constructor reads.
    WriteOptions(kScaleKey);
    WriteProcessOption(kScaleKey, "Origin", anchor);
}

CommandProcess* ScaleLayerProcess::Clone()
{
    // The copy takes its options from this object and does not read them from storage again. The
    // result is null when memory runs out.
    return new (std::nothrow) ScaleLayerProcess(*this);
}

void ScaleLayerProcess::GetName(TQString& name)
{
    name = commandId == 32962 ? TQString("拡大・縮小") : TQString();
}

int32_t ScaleLayerProcess::BatchPrepare(TQWin32Window*)
{
    // No real canvas is known yet, so the dialog works on this placeholder size. ShowDialog later
    // calls ApplyRatio with the size that Prepare stored. A cancelled dialog leaves batchPrepared
    // as it was.
    imageWidth = 512;
    imageHeight = 512;
    if (!RunDialog()) return -1;
    batchPrepared = true;
    return 1;
}

void ScaleLayerProcess::Place()
{
    // Anchor 5 gives column 2 and row 1. On an 800 x 600 canvas with a new size of 400 x 300 the
    // offsets become 400 and 150.
    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    // An enlarged layer gets a negative offset: 1000 pixels centred on 800 start at -100. Halving
    // truncates towards zero, so 801 on 800 starts at 0.
    offsetX = column == 0 ? 0 : (column == 1 ? (imageWidth - newWidth) / 2 : imageWidth - newWidth);
    offsetY = row == 0 ? 0 : (row == 1 ? (imageHeight - newHeight) / 2 : imageHeight - newHeight);
}

int32_t ScaleLayerProcess::ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback)
{
    if (batchPrepared) {
        ApplyRatio(imageWidth, imageHeight);
    } else if (!RunDialog()) {
        return -1;
    }
    // A stored or entered anchor outside the nine places is the centre.
    if (anchor < 0 || anchor > 8) anchor = 4;
    // The size must be final before Place, which derives the offsets from it, and both must be set
    // before apply, because ProcessLayer and AdjustLocate read them while it runs.
    newWidth = ClampSide(newWidth);
    newHeight = ClampSide(newHeight);
    Place();
    return apply && apply() ? 1 : 0;
}

bool ScaleLayerProcess::ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                                     const VMRect* sourceRect, const TQColor64*, bool vectorContent, int32_t*,
                                     int32_t*, int32_t*)
{
    // Without a source rectangle there is nothing to scale; the call succeeds and leaves the
    // destination and its rectangle untouched.
    if (!sourceRect) return true;
    // Vector content has no pixels to warp, but its destination rectangle is still reported. That
    // rectangle is not clipped, so it can reach beyond the canvas.
    if (!vectorContent) {
        // The corners run from top left to top right, bottom right and bottom left. They name the
        // first and last pixel covered: offset 200 and width 400 give 200 and 599, while the
        // rectangle below ends at 600.
        const double x0 = offsetX;
        const double y0 = offsetY;
        const double x1 = offsetX + newWidth - 1;
        const double y1 = offsetY + newHeight - 1;
        const double corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        Warp(destination, imageWidth, imageHeight, source, corners, sourceRect, resample);
    }
    *destinationRect = VMRect(offsetX, offsetY, offsetX + newWidth, offsetY + newHeight);
    return true;
}

void ScaleLayerProcess::AdjustScale(double* scaleX, double* scaleY)
{
    GetBrushScale(imageWidth, imageHeight, scaleX, scaleY);
}

bool ScaleLayerProcess::AdjustLocate(double* x, double* y)
{
    // Guards the divisions below; on false the point is unchanged. With a canvas width of 800, a
    // new width of 400 and an offset of 200, x = 800 moves to 600.
    if (imageWidth <= 0 || imageHeight <= 0) return false;
    *x = newWidth * *x / imageWidth + offsetX;
    *y = newHeight * *y / imageHeight + offsetY;
    return true;
}

// ---- rotation -----------------------------------------------------------------------

RotateLayerProcess::RotateLayerProcess(int32_t id, int32_t rotateMode) : LayerProcess(id), mode(rotateMode)
{
    // Only mode 0 lets stored options replace this angle; the fixed turns keep the default of
    // their mode.
    angle = DefaultAngle(mode);
    SetIntMatrix(pixelMatrix, 1, 0, 0, 0, 1, 0);
    pointMatrix.SetIdentity();
    if (mode == 0) ReadOptions(kRotateKey);
}

RotateLayerProcess::~RotateLayerProcess()
{
    // A fixed turn must not overwrite the free angle the user last entered.
    if (mode == 0) WriteOptions(kRotateKey);
}

CommandProcess* RotateLayerProcess::Clone()
{
    return new (std::nothrow) RotateLayerProcess(*this);
}

void RotateLayerProcess::GetName(TQString& name)
{
    name = LookupCommandName(kRotateNames, commandId);
}

int32_t RotateLayerProcess::BatchPrepare(TQWin32Window*)
{
    // The fixed turns have nothing to ask and count as prepared at once.
    if (mode == 0 && !RunDialog()) return -1;
    batchPrepared = true;
    return 1;
}

void RotateLayerProcess::ComputeGeometry()
{
    const int32_t W = imageWidth;
    const int32_t H = imageHeight;
    const double cx = W / 2.0;
    const double cy = H / 2.0;
    // Everything is reset first, because one process can run over several canvases and the
    // branches below fill in only what they need.
    whole = false;
    noTurn = false;
    SetIntMatrix(pixelMatrix, 1, 0, 0, 0, 1, 0);
    pointMatrix.SetIdentity();
    for (double& q : quad) q = 0.0;
    // Whole when within 1e-6 of an integer, as the image rotation decides.
    const double nearest = floor(angle + 0.5);
    // The self-comparison rejects NaN, and the bound keeps the cast to an integer in range.
    // 89.9999999 counts as 90, while 89.5 is not whole.
    if (angle == angle && fabs(angle - nearest) <= 1e-6 && fabs(nearest) < 1e9) {
        whole = true;
        const int64_t j = static_cast<int64_t>(nearest);
        // The remainder of a negative number is negative in C++, hence the second step: -90
        // becomes 270, and 450 becomes 90.
        const int32_t turn = static_cast<int32_t>(((j % 360) + 360) % 360);
        if (turn == 0) {
            noTurn = true;
            return;
        }
        if (turn % 90 == 0) {
            // The canvas keeps its size: the turned content is centred (k)
            // and what leaves the canvas is cut off. Index and point
            // matrices follow the same quarter turn (450 turns as 90 does).
            const int32_t k = static_cast<int32_t>(floor((W - H) / 2.0));
            if (turn == 90) {
                // For 800 x 600, k is 100: target pixel (100, 0) reads source pixel (100, 599), so
                // the left end of the bottom row comes to the top. The point matrix maps the
                // opposite way and sends (100, 600) to (100, 0).
                SetIntMatrix(pixelMatrix, 0, 1, k, -1, 0, H + k - 1);
                SetPointMatrix(pointMatrix, 0, -1, cx + cy, 1, 0, cy - cx);
            } else if (turn == 270) {
                SetIntMatrix(pixelMatrix, 0, -1, W - k - 1, 1, 0, -k);
                SetPointMatrix(pointMatrix, 0, 1, cx - cy, -1, 0, cx + cy);
            } else {
                // Pixel indices mirror about W - 1, so column 0 of 800 pairs with 799; points
                // mirror about the full width, so 0 pairs with 800.
                SetIntMatrix(pixelMatrix, -1, 0, W - 1, 0, -1, H - 1);
                SetPointMatrix(pointMatrix, -1, 0, 2.0 * cx, 0, -1, 2.0 * cy);
            }
            return;
        }
        // Whole degrees that are no quarter turn, such as 45, end up here. After this method whole
        // stands for multiples of 90 only, and ProcessLayer relies on that to choose between
        // remapping and warping.
        whole = false;
    }
    // Any other angle: the exact rotation about the centre, clockwise for
    // positive angles (y points down).
    const double theta = angle * 3.14159265358979323846 / 180.0;
    const double c = cos(theta);
    const double s = sin(theta);
    // The constant terms keep the centre fixed: putting in (cx, cy) gives (cx, cy) back.
    SetPointMatrix(pointMatrix, c, -s, cx - cx * c + cy * s, s, c, cy - cx * s - cy * c);
    const double xs[4] = {0.0, static_cast<double>(W), static_cast<double>(W), 0.0};
    const double ys[4] = {0.0, 0.0, static_cast<double>(H), static_cast<double>(H)};
    // The corner order is the one ScaleLayerProcess passes to Warp. At 45 degrees on 800 x 600 the
    // top left corner lands near (329, -195), above the canvas.
    for (int32_t k = 0; k < 4; ++k) {
        double x = xs[k];
        double y = ys[k];
        MapPoint(pointMatrix, &x, &y);
        quad[2 * k] = x;
        quad[2 * k + 1] = y;
    }
}

int32_t RotateLayerProcess::ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback)
{
    if (!batchPrepared && mode == 0 && !RunDialog()) return -1;
    // Runs for prepared batches too, since the matrices depend on the canvas size as well as on
    // the angle.
    ComputeGeometry();
    return apply && apply() ? 1 : 0;
}

bool RotateLayerProcess::ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                                      const VMRect* sourceRect, const TQColor64*, bool vectorContent, int32_t*,
                                      int32_t*, int32_t*)
{
    if (!sourceRect) return true;
    // A whole turn: the destination stays empty and the layer unchanged.
    if (noTurn) return true;
    // Quarter turns go from pixel index to pixel index; other angles need the quadrilateral and
    // the resampling options. Either way the whole canvas is reported as changed.
    if (!vectorContent) {
        if (whole) {
            RemapPixelRect(destination, imageWidth, imageHeight, 0, 0, source, imageWidth, imageHeight, pixelMatrix,
                           imageWidth, imageHeight, sourceRect);
        } else {
            Warp(destination, imageWidth, imageHeight, source, quad, sourceRect, resample);
        }
    }
    *destinationRect = VMRect(0, 0, imageWidth, imageHeight);
    return true;
}

bool RotateLayerProcess::AdjustLocate(double* x, double* y)
{
    // Needs ComputeGeometry to have run for this canvas; until then the matrix is the identity.
    MapPoint(pointMatrix, x, y);
    return true;
}

// ---- flips ---------------------------------------------------------------------------

FlipLayerProcess::FlipLayerProcess(int32_t id, int32_t flipMode) : LayerProcess(id), mode(flipMode)
{
    SetIntMatrix(pixelMatrix, 1, 0, 0, 0, 1, 0);
    pointMatrix.SetIdentity();
}

CommandProcess* FlipLayerProcess::Clone()
{
    return new (std::nothrow) FlipLayerProcess(*this);
}

void FlipLayerProcess::GetName(TQString& name)
{
    name = LookupCommandName(kFlipNames, commandId);
}

int32_t FlipLayerProcess::BatchPrepare(TQWin32Window*)
{
    // A flip has no options, so batchPrepared need not be set: ShowDialog does not look at it.
    return 1;
}

void FlipLayerProcess::ComputeGeometry()
{
    SetFlipMatrices(mode, imageWidth, imageHeight, pixelMatrix, pointMatrix);
}

int32_t FlipLayerProcess::ShowDialog(ProcessApplyCallback apply, ProcessSettingsCallback)
{
    // Must come before apply, which leads to ProcessLayer and AdjustLocate and so to both
    // matrices.
    ComputeGeometry();
    return apply && apply() ? 1 : 0;
}

bool FlipLayerProcess::ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                                    const VMRect* sourceRect, const TQColor64*, bool vectorContent, int32_t*,
                                    int32_t*, int32_t*)
{
    if (!sourceRect) return true;
    // Vector layers skip the remapping; their points are mirrored through AdjustLocate instead.
    if (!vectorContent) {
        RemapPixelRect(destination, imageWidth, imageHeight, 0, 0, source, imageWidth, imageHeight, pixelMatrix,
                       imageWidth, imageHeight, sourceRect);
    }
    *destinationRect = VMRect(0, 0, imageWidth, imageHeight);
    return true;
}

bool FlipLayerProcess::AdjustLocate(double* x, double* y)
{
    MapPoint(pointMatrix, x, y);
    return true;
}
