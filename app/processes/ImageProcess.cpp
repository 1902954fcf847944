// The whole-image process family, portable part: names, options, phases
// and the pixel work of each process (see ImageProcess.h).
#include "app/processes/ImageProcess.h"

#include <math.h>

#include <new>

#include "app/processes/ProcessGeometry_p.h"
#include "app/processes/ProcessOptions.h"
#include "raster/geometry/TQVector.h"

namespace {

using processgeometry::MapPoint;
using processgeometry::SetFlipMatrices;
using processgeometry::SetIntMatrix;
using processgeometry::SetPointMatrix;
using processgeometry::Warp;

// Carries out the commands that resize, scale, rotate, flip or trim a whole image. Prepare stores
// the image figures, ShowDialog settles the options and calls the apply callback, and within that
// callback RunPhase works out the new size together with the offsets, matrices or rectangle.
// ProcessLayer and AdjustLocate then read these back from the same object, so RunPhase has to come
// first and pixels and path points move alike. Vector layers get a new rectangle but no pixel
// work. A batch run takes its options beforehand in BatchPrepare, and ShowDialog then asks
// nothing.
const CommandNameEntry kRotateNames[] = {
    {32959, "回転：右に９０度"},
    {32960, "回転：左に９０度"},
    {32961, "回転：１８０度"},
    {32954, "回転：角度を指定"},
};

const CommandNameEntry kFlipNames[] = {
    {32952, "反転：水平方向"},
    {32953, "反転：垂直方向"},
};

const char kResizeKey[] = "\\Option\\Image\\Resize";
const char kScaleKey[] = "\\Option\\Image\\Scale";
const char kRotateKey[] = "\\Option\\Image\\Rotate";

// One hook for the whole program, shared by all processes; null means none is set.
ImageProcessDialogHook dialogHook = nullptr;

// The box (exclusive) of a source rectangle's pixels carried through an
// exact pixel matrix: the point matrix moves pixel edges onto pixel edges.
VMRect MapExactRect(const TQMatrix4Dbl& m, const VMRect& r, int32_t width, int32_t height)
{
    // All four corners are carried over, as a turn can swap the axes or reverse an edge, and two
    // opposite corners would no longer be left top and right bottom.
    double xs[4] = {static_cast<double>(r.left), static_cast<double>(r.right), static_cast<double>(r.right),
                    static_cast<double>(r.left)};
    double ys[4] = {static_cast<double>(r.top), static_cast<double>(r.top), static_cast<double>(r.bottom),
                    static_cast<double>(r.bottom)};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int32_t k = 0; k < 4; ++k) {
        MapPoint(m, &xs[k], &ys[k]);
        // The first corner seeds the box; starting from 0 would wrongly pull the origin into it.
        if (k == 0 || xs[k] < minX) minX = xs[k];
        if (k == 0 || xs[k] > maxX) maxX = xs[k];
        if (k == 0 || ys[k] < minY) minY = ys[k];
        if (k == 0 || ys[k] > maxY) maxY = ys[k];
    }
    // Rounds to the nearest edge. On a half turn of a canvas 100 wide, edges 10 and 30 land on 90
    // and 70, so the box runs from 70 to 90.
    VMRect out(static_cast<int32_t>(floor(minX + 0.5)), static_cast<int32_t>(floor(minY + 0.5)),
               static_cast<int32_t>(floor(maxX + 0.5)), static_cast<int32_t>(floor(maxY + 0.5)));
    // Clipped to the canvas, so a rectangle reaching past the border does not report pixels that
    // are not there.
    if (out.left < 0) out.left = 0;
    if (out.top < 0) out.top = 0;
    if (out.right > width) out.right = width;
    if (out.bottom > height) out.bottom = height;
    return out;
}

} // namespace

void SetImageProcessDialogHook(ImageProcessDialogHook hook)
{
    dialogHook = hook;
}

ImageProcessDialogHook GetImageProcessDialogHook()
{
    return dialogHook;
}

// Keeps the size, the layer count and the flag; the current layer and the colours play no part in
// the processes here.
int32_t ImageProcess::Prepare(int32_t width, int32_t height, int32_t count, int32_t, int32_t, uint32_t, uint32_t,
                              int32_t flag)
{
    imageWidth = width;
    imageHeight = height;
    layerCount = count;
    prepareFlag = flag;
    return 1;
}

// ---- rotation geometry ---------------------------------------------------------

int32_t ComputeRotation(double angle, int32_t width, int32_t height, RotationGeometry& out)
{
    // The results start as "no change": same size and identity matrices. The early -1 returns
    // below rely on this, since RotateImageProcess::RunPhase copies the geometry even then.
    out.newWidth = width;
    out.newHeight = height;
    out.exact = false;
    for (double& q : out.quad) q = 0.0;
    SetIntMatrix(out.pixelMatrix, 1, 0, 0, 0, 1, 0);
    out.pointMatrix.SetIdentity();
    // True for NaN alone, the one value that differs from itself; it counts as nothing to do.
    if (!(angle == angle)) return -1;
    // Whole when within 1e-6 of an integer (on either side, so that
    // 359.9999999 counts as 360).
    const double nearest = floor(angle + 0.5);
    // The 1e9 bound keeps the cast to int32_t in range; larger angles take the general path.
    if (fabs(angle - nearest) <= 1e-6 && fabs(nearest) < 1e9) {
        const int32_t j = static_cast<int32_t>(nearest);
        // Brings negative angles into 0..359, as % keeps the sign: -90 gives -90, then 270, which
        // is the left quarter turn.
        const int32_t turn = ((j % 360) + 360) % 360;
        if (turn == 0) return -1;
        if (turn == 180) {
            out.exact = true;
            // Pixel indexes mirror about width - 1 but edges about width: with width 4, target
            // pixel 0 takes source pixel 3, while edge 0 moves to edge 4. The two matrices also
            // run in opposite directions, target to source and old to new.
            SetIntMatrix(out.pixelMatrix, -1, 0, width - 1, 0, -1, height - 1);
            SetPointMatrix(out.pointMatrix, -1, 0, width, 0, -1, height);
            return 1;
        }
        if (turn == 90) {
            out.exact = true;
            // A quarter turn swaps the sides. The matrices below still use the old width and
            // height.
            out.newWidth = height;
            out.newHeight = width;
            // Target (x, y) takes source (y, H - 1 - x); points (x, y) -> (H - y, x).
            SetIntMatrix(out.pixelMatrix, 0, 1, 0, -1, 0, height - 1);
            SetPointMatrix(out.pointMatrix, 0, -1, height, 1, 0, 0);
            return 1;
        }
        if (turn == 270) {
            out.exact = true;
            out.newWidth = height;
            out.newHeight = width;
            // Target (x, y) takes source (W - 1 - y, x); points (x, y) -> (y, W - x).
            SetIntMatrix(out.pixelMatrix, 0, -1, width - 1, 1, 0, 0);
            SetPointMatrix(out.pointMatrix, 0, 1, 0, -1, 0, width);
            return 1;
        }
    }
    // Any other angle turns the image about its centre. As y grows downward, the usual rotation
    // formula turns clockwise on the screen for positive angles.
    const double theta = angle * 3.14159265358979323846 / 180.0;
    const double c = cos(theta);
    const double s = sin(theta);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    const double cornersX[4] = {0.0, static_cast<double>(width), static_cast<double>(width), 0.0};
    const double cornersY[4] = {0.0, 0.0, static_cast<double>(height), static_cast<double>(height)};
    double qx[4];
    double qy[4];
    double mx = 0, my = 0;
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // Turns the corners, in the order left top, right top, right bottom, left bottom. The exact
    // minimum is kept for shifting the result to the origin, the floored extremes for counting
    // pixels.
    for (int32_t k = 0; k < 4; ++k) {
        const double px = cornersX[k] - cx;
        const double py = cornersY[k] - cy;
        qx[k] = px * c - py * s;
        qy[k] = px * s + py * c;
        const int64_t fx = static_cast<int64_t>(floor(qx[k]));
        const int64_t fy = static_cast<int64_t>(floor(qy[k]));
        if (k == 0 || qx[k] < mx) mx = qx[k];
        if (k == 0 || qy[k] < my) my = qy[k];
        if (k == 0 || fx < x0) x0 = fx;
        if (k == 0 || fx > x1) x1 = fx;
        if (k == 0 || fy < y0) y0 = fy;
        if (k == 0 || fy > y1) y1 = fy;
    }
    // Counts the pixel columns touched, both ends included. A 100 x 100 image at 45 degrees spans
    // about -70.71 to 70.71, which floors to -71 and 70 and gives 142.
    const int64_t w = x1 - x0 + 1;
    const int64_t h = y1 - y0 + 1;
    // Beyond any canvas the document accepts; it refuses the size (error 9).
    out.newWidth = static_cast<int32_t>(w > 0x7FFFFFFF ? 0x7FFFFFFF : w);
    out.newHeight = static_cast<int32_t>(h > 0x7FFFFFFF ? 0x7FFFFFFF : h);
    for (int32_t k = 0; k < 4; ++k) {
        // Shifts the turned corners so that the smallest x and y become 0. In the 45 degree
        // example the left top corner lands at about (70.71, 0).
        out.quad[2 * k] = qx[k] - mx;
        out.quad[2 * k + 1] = qy[k] - my;
    }
    // p -> R(p - c) - m.
    SetPointMatrix(out.pointMatrix, c, -s, -cx * c + cy * s - mx, s, c, -cx * s - cy * c - my);
    return 1;
}

// ---- canvas size ------------------------------------------------------------------

ResizeImageProcess::ResizeImageProcess(int32_t id) : ImageProcess(id)
{
    // The anchor is a cell of a 3 x 3 grid, hence 0 to 8, with 4 the centre.
    anchor = ReadProcessOption(kResizeKey, "Origin", 0, 8, 4);
}

ResizeImageProcess::~ResizeImageProcess()
{
    // Clones run this too when they are destroyed, so the object that goes last decides the stored
    // anchor.
    WriteProcessOption(kResizeKey, "Origin", anchor);
}

CommandProcess* ResizeImageProcess::Clone()
{
    // A failed allocation gives null instead of throwing, so the caller has to check the result.
    // The same goes for the other Clone methods.
    return new (std::nothrow) ResizeImageProcess(*this);
}

void ResizeImageProcess::GetName(TQString& name)
{
    name = commandId == 32939 ? TQString("サイズ変更") : TQString();
}

int32_t ResizeImageProcess::RunPhase(int32_t, int32_t* width, int32_t* height, const TQColor64*, const uint8_t*,
                                     const VMRect*, int32_t*)
{
    *width = newWidth;
    *height = newHeight;
    // The size is already handed out at this point; -1 tells that the canvas stays as it is.
    if (newWidth == imageWidth && newHeight == imageHeight) return -1;
    // Anchor 5, for example, gives column 2 and row 1: the image sits at the right edge, centred
    // vertically.
    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    // Negative when the canvas shrinks. Going from 100 to 97 with a centred anchor gives dx -3 and
    // offsetX -1, so one column is lost on the left and two on the right.
    const int32_t dx = newWidth - imageWidth;
    const int32_t dy = newHeight - imageHeight;
    // Division by 2 truncates toward zero.
    offsetX = column == 0 ? 0 : (column == 1 ? dx / 2 : dx);
    offsetY = row == 0 ? 0 : (row == 1 ? dy / 2 : dy);
    return 1;
}

bool ResizeImageProcess::ProcessLayer(int32_t, int32_t, int32_t, int32_t, TQColor64* destination,
                                      VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect,
                                      bool vectorContent, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, char*)
{
    // A layer without a source rectangle is left alone and counts as done; the other ProcessLayer
    // methods do the same.
    if (!sourceRect) return true;
    const VMRect& r = *sourceRect;
    *destinationRect = VMRect(r.left + offsetX, r.top + offsetY, r.right + offsetX, r.bottom + offsetY);
    // Vector content has no pixels to copy here; its points move through AdjustLocate by the same
    // offsets.
    if (!vectorContent) {
        CopyPixelRect(destination, newWidth, newHeight, r.left + offsetX, r.top + offsetY, source, imageWidth,
                      imageHeight, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return true;
}

bool ResizeImageProcess::AdjustLocate(int32_t, int32_t, int32_t, double* x, double* y)
{
    *x += offsetX;
    *y += offsetY;
    return true;
}

// ---- scaling ---------------------------------------------------------------------------

ScaleImageProcess::ScaleImageProcess(int32_t id) : ImageProcess(id)
{
    ReadOptions(kScaleKey);
}

ScaleImageProcess::~ScaleImageProcess()
{
    WriteOptions(kScaleKey);
}

CommandProcess* ScaleImageProcess::Clone()
{
    return new (std::nothrow) ScaleImageProcess(*this);
}

void ScaleImageProcess::GetName(TQString& name)
{
    name = commandId == 32946 ? TQString("拡大・縮小") : TQString();
}

int32_t ScaleImageProcess::RunPhase(int32_t, int32_t* width, int32_t* height, const TQColor64*, const uint8_t*,
                                    const VMRect*, int32_t*)
{
    // Tested before the outputs are written, so on -1 the caller's width and height keep their
    // values.
    if (newWidth == imageWidth && newHeight == imageHeight) return -1;
    *width = newWidth;
    *height = newHeight;
    return 1;
}

bool ScaleImageProcess::ProcessLayer(int32_t, int32_t, int32_t, int32_t, TQColor64* destination,
                                     VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect,
                                     bool vectorContent, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, char*)
{
    if (!sourceRect) return true;
    if (!vectorContent) {
        // The separable form of the warp onto the whole new canvas; the warp
        // itself when its tables cannot be had.
        if (!ScalePixelsToRect(destination, newWidth, newHeight, source, imageWidth, imageHeight,
                               resample.antiAlias ? 1 : 0, resample.bilinear, sourceRect, resample.boundaryType,
                               resample.boundaryAlpha)) {
            // The corners are indexes of the outermost pixels, not far edges: a new width of 200
            // gives 199. They go clockwise from the left top.
            const double w = newWidth - 1;
            const double h = newHeight - 1;
            const double corners[8] = {0.0, 0.0, w, 0.0, w, h, 0.0, h};
            Warp(destination, newWidth, newHeight, source, imageWidth, imageHeight, corners, sourceRect, resample);
        }
    }
    *destinationRect = VMRect(0, 0, newWidth, newHeight);
    return true;
}

// Overrides the empty base version, because scaling is the one process here that changes the size
// of path brushes.
void ScaleImageProcess::AdjustScale(int32_t, int32_t, double* scaleX, double* scaleY)
{
    GetBrushScale(imageWidth, imageHeight, scaleX, scaleY);
}

bool ScaleImageProcess::AdjustLocate(int32_t, int32_t, int32_t, double* x, double* y)
{
    // Guards the divisions below, and false leaves the point unmoved. The products are computed in
    // double, so fractions survive: x 101 on a width halved from 512 to 256 becomes 50.5.
    if (imageWidth <= 0 || imageHeight <= 0) return false;
    *x = newWidth * *x / imageWidth;
    *y = newHeight * *y / imageHeight;
    return true;
}

// ---- rotation -----------------------------------------------------------------------------

RotateImageProcess::RotateImageProcess(int32_t id, int32_t rotateMode) : ImageProcess(id), mode(rotateMode)
{
    // The fixed turns keep this angle; in mode 0 the stored options are read over it below.
    angle = DefaultAngle(mode);
    SetIntMatrix(pixelMatrix, 1, 0, 0, 0, 1, 0);
    if (mode == 0) ReadOptions(kRotateKey);
}

RotateImageProcess::~RotateImageProcess()
{
    // Fixed turns must not save, or they would write their options over those kept for the free
    // angle.
    if (mode == 0) WriteOptions(kRotateKey);
}

CommandProcess* RotateImageProcess::Clone()
{
    return new (std::nothrow) RotateImageProcess(*this);
}

void RotateImageProcess::GetName(TQString& name)
{
    name = LookupCommandName(kRotateNames, commandId);
}

int32_t RotateImageProcess::RunPhase(int32_t, int32_t* width, int32_t* height, const TQColor64*, const uint8_t*,
                                     const VMRect*, int32_t*)
{
    RotationGeometry g;
    // The geometry is worked out anew on each run, as it depends on the image size as well as the
    // angle.
    const int32_t r = ComputeRotation(angle, imageWidth, imageHeight, g);
    newWidth = g.newWidth;
    newHeight = g.newHeight;
    exact = g.exact;
    for (int32_t k = 0; k < 8; ++k) quad[k] = g.quad[k];
    pixelMatrix = g.pixelMatrix;
    pointMatrix = g.pointMatrix;
    // A whole turn, such as 0 or 360, stops here. The members above then hold the unchanged size
    // and identity matrices.
    if (r < 0) return -1;
    *width = newWidth;
    *height = newHeight;
    return 1;
}

bool RotateImageProcess::ProcessLayer(int32_t, int32_t, int32_t, int32_t, TQColor64* destination,
                                      VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect,
                                      bool vectorContent, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, char*)
{
    if (!sourceRect) return true;
    // Whole quarter turns copy pixels by index without resampling, so nothing is blurred. The new
    // rectangle comes from the point matrix, because a rectangle is made of edges, not pixel
    // indexes.
    if (exact) {
        if (!vectorContent) {
            RemapPixelRect(destination, newWidth, newHeight, 0, 0, source, imageWidth, imageHeight, pixelMatrix,
                           newWidth, newHeight, sourceRect);
        }
        *destinationRect = MapExactRect(pointMatrix, *sourceRect, newWidth, newHeight);
        return true;
    }
    // Free angles are resampled into the turned quadrilateral, and the whole new canvas is
    // reported as the layer's rectangle.
    if (!vectorContent) {
        Warp(destination, newWidth, newHeight, source, imageWidth, imageHeight, quad, sourceRect, resample);
    }
    *destinationRect = VMRect(0, 0, newWidth, newHeight);
    return true;
}

bool RotateImageProcess::AdjustLocate(int32_t, int32_t, int32_t, double* x, double* y)
{
    // The point matrix is filled for exact and free angles alike, so no case distinction is
    // needed.
    MapPoint(pointMatrix, x, y);
    return true;
}

// ---- flips ------------------------------------------------------------------------------------

FlipImageProcess::FlipImageProcess(int32_t id, int32_t flipMode) : ImageProcess(id), mode(flipMode)
{
    SetIntMatrix(pixelMatrix, 1, 0, 0, 0, 1, 0);
}

CommandProcess* FlipImageProcess::Clone()
{
    return new (std::nothrow) FlipImageProcess(*this);
}

void FlipImageProcess::GetName(TQString& name)
{
    name = LookupCommandName(kFlipNames, commandId);
}

// A flip has no options to ask for. batchPrepared stays unset, which does no harm as ShowDialog
// here does not look at it.
int32_t FlipImageProcess::BatchPrepare(TQWin32Window*)
{
    return 1;
}

int32_t FlipImageProcess::RunPhase(int32_t, int32_t* width, int32_t* height, const TQColor64*, const uint8_t*,
                                   const VMRect*, int32_t*)
{
    *width = imageWidth;
    *height = imageHeight;
    // Mirroring depends on the image size, so the matrices are rebuilt for each document, also in
    // a batch.
    SetFlipMatrices(mode, imageWidth, imageHeight, pixelMatrix, pointMatrix);
    return 1;
}

bool FlipImageProcess::ProcessLayer(int32_t, int32_t, int32_t, int32_t, TQColor64* destination,
                                    VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect,
                                    bool vectorContent, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, char*)
{
    if (!sourceRect) return true;
    if (!vectorContent) {
        // Source and target share one size, as a flip leaves the canvas unchanged.
        RemapPixelRect(destination, imageWidth, imageHeight, 0, 0, source, imageWidth, imageHeight, pixelMatrix,
                       imageWidth, imageHeight, sourceRect);
    }
    *destinationRect = MapExactRect(pointMatrix, *sourceRect, imageWidth, imageHeight);
    return true;
}

bool FlipImageProcess::AdjustLocate(int32_t, int32_t, int32_t, double* x, double* y)
{
    MapPoint(pointMatrix, x, y);
    return true;
}

// ---- trimming ----------------------------------------------------------------------------------

TrimImageProcess::TrimImageProcess(int32_t id) : ImageProcess(id), trimRect(0, 0, -1, -1) {}

CommandProcess* TrimImageProcess::Clone()
{
    // The copy shares the selection mask pointer; the mask itself is not duplicated.
    return new (std::nothrow) TrimImageProcess(*this);
}

void TrimImageProcess::GetName(TQString& name)
{
    name = commandId == 32944 ? TQString("切り抜き") : TQString();
}

int32_t TrimImageProcess::RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64*,
                                   const uint8_t* mask, const VMRect* bounds, int32_t*)
{
    // Phase 0 finds the starting rectangle. It answers 1 when the layers still have to be measured
    // by ProcessLayer, and -1 when the rectangle comes from the batch options or the selection.
    if (phase == 0) {
        // The batch rectangle is already final, with right and bottom exclusive, and must not be
        // reset below.
        if (batchPrepared) return -1;
        selectionMask = mask;
        // Right less than left marks the rectangle as empty, which ProcessLayer and phase 1 both
        // test for.
        trimRect = VMRect(0, 0, -1, -1);
        if (!mask) return 1;
        if (bounds) trimRect = *bounds;
        return -1;
    }
    if (phase != 1) return 0;
    if (!batchPrepared) {
        // Nothing was collected, for instance because no layer is visible, so the dialog starts
        // with the whole image. Corners are inclusive here: a width of 640 gives 0 to 639.
        if (trimRect.right < trimRect.left || trimRect.bottom < trimRect.top) {
            trimRect = VMRect(0, 0, imageWidth - 1, imageHeight - 1);
        }
        // Cancelling answers -2, distinct from the -1 of a cut that changes nothing.
        if (!RunDialog()) return -2;
        StoreDialogRect();
    }
    // Right and bottom are exclusive by now on both paths, so the plain difference is the size:
    // corners 10 to 19 were stored as 10 and 20, giving 10.
    const int32_t w = trimRect.right - trimRect.left;
    const int32_t h = trimRect.bottom - trimRect.top;
    if (w > 0 && h > 0 && (w != imageWidth || h != imageHeight)) {
        *width = w;
        *height = h;
        return 1;
    }
    return -1;
}

bool TrimImageProcess::ProcessLayer(int32_t phase, int32_t, int32_t, int32_t, TQColor64* destination,
                                    VMRect* destinationRect, const TQColor64* source, const VMRect* sourceRect,
                                    bool vectorContent, int32_t*, int32_t* visible, int32_t*, int32_t*, int32_t*,
                                    char*)
{
    if (!sourceRect) return true;
    const VMRect& s = *sourceRect;
    // Phase 0 writes no pixels; it widens trimRect to enclose the layers.
    if (phase == 0) {
        // Hidden layers do not count towards the content bounds.
        if (*visible == 0) return true;
        if (trimRect.right < trimRect.left || trimRect.bottom < trimRect.top) {
            // The first visible layer replaces the empty marker. Source rectangles are exclusive,
            // hence the -1.
            trimRect = VMRect(s.left, s.top, s.right - 1, s.bottom - 1);
        } else {
            // Joins the layer to the bounds so far: layers from 10 to 50 and 30 to 80 give the
            // inclusive range 10 to 79.
            if (s.left < trimRect.left) trimRect.left = s.left;
            if (s.top < trimRect.top) trimRect.top = s.top;
            if (s.right - 1 > trimRect.right) trimRect.right = s.right - 1;
            if (s.bottom - 1 > trimRect.bottom) trimRect.bottom = s.bottom - 1;
        }
        return true;
    }
    if (phase == 1) {
        const int32_t w = trimRect.right - trimRect.left;
        const int32_t h = trimRect.bottom - trimRect.top;
        // Positions relative to the cut. With a cut from 20 to 50, a layer from 5 to 60 moves to
        // -15 to 40.
        VMRect moved(s.left - trimRect.left, s.top - trimRect.top, s.right - trimRect.left,
                     s.bottom - trimRect.top);
        if (!vectorContent) {
            // The copy gets the unclipped position, so that source and target starts still belong
            // together; clipping first would shift the picture.
            CopyPixelRect(destination, w, h, moved.left, moved.top, source, imageWidth, imageHeight, s.left, s.top,
                          s.right - s.left, s.bottom - s.top);
        }
        // Only the reported rectangle is clipped; the example above becomes 0 to 30.
        if (moved.left < 0) moved.left = 0;
        if (moved.top < 0) moved.top = 0;
        if (moved.right > w) moved.right = w;
        if (moved.bottom > h) moved.bottom = h;
        // A layer wholly outside the cut leaves the caller's rectangle as it was.
        if (moved.left < moved.right && moved.top < moved.bottom) *destinationRect = moved;
    }
    return true;
}

bool TrimImageProcess::AdjustLocate(int32_t phase, int32_t, int32_t, double* x, double* y)
{
    // Points move in the cutting phase alone, as phase 0 leaves the canvas as it is and trimRect
    // is still being collected.
    if (phase == 1 && trimRect.left <= trimRect.right && trimRect.top <= trimRect.bottom) {
        *x -= trimRect.left;
        *y -= trimRect.top;
    }
    return true;
}

// ---- dialogs and batch preparation -------------------------------------------------------

int32_t ResizeImageProcess::ShowDialog(ProcessApplyCallback apply)
{
    // In a batch the new size chosen in BatchPrepare stays in force; otherwise the dialog opens
    // with the current size.
    if (!batchPrepared) {
        newWidth = imageWidth;
        newHeight = imageHeight;
        if (!RunDialog()) return -1;
    }
    // The phases run inside this call, so the options must be final before it. A missing callback
    // counts as refused.
    return apply && apply() ? 1 : 0;
}

int32_t ResizeImageProcess::BatchPrepare(TQWin32Window*)
{
    // No document has been given yet, so the dialog starts from 512 x 512. Prepare later replaces
    // the image size but not the chosen new size.
    imageWidth = 512;
    imageHeight = 512;
    newWidth = 512;
    newHeight = 512;
    if (!RunDialog()) return -1;
    // Set after OK, so a cancelled dialog does not mark the process as prepared.
    batchPrepared = true;
    return 1;
}

int32_t ScaleImageProcess::ShowDialog(ProcessApplyCallback apply)
{
    if (batchPrepared) {
        // Has to wait until Prepare has stored the real image size: 50 percent means 500 on an
        // image 1000 wide, whatever size the batch dialog was based on.
        ApplyBatchRatio();
    } else {
        newWidth = imageWidth;
        newHeight = imageHeight;
        if (!RunDialog()) return -1;
    }
    return apply && apply() ? 1 : 0;
}

int32_t ScaleImageProcess::BatchPrepare(TQWin32Window*)
{
    // The ratio is chosen against this size and worked out again for each image in ShowDialog.
    imageWidth = 512;
    imageHeight = 512;
    newWidth = 512;
    newHeight = 512;
    if (!RunDialog()) return -1;
    batchPrepared = true;
    return 1;
}

int32_t RotateImageProcess::ShowDialog(ProcessApplyCallback apply)
{
    // The fixed turns have nothing to ask and go straight to the callback.
    if (!batchPrepared && mode == 0 && !RunDialog()) return -1;
    return apply && apply() ? 1 : 0;
}

int32_t RotateImageProcess::BatchPrepare(TQWin32Window*)
{
    // Modes other than 0 are prepared without a dialog, their angle being set by the constructor.
    if (mode == 0 && !RunDialog()) return -1;
    batchPrepared = true;
    return 1;
}

int32_t FlipImageProcess::ShowDialog(ProcessApplyCallback apply)
{
    return apply && apply() ? 1 : 0;
}

int32_t TrimImageProcess::ShowDialog(ProcessApplyCallback apply)
{
    // The dialog runs inside phase 1, once the content bounds are known.
    return apply && apply() ? 1 : 0;
}

int32_t TrimImageProcess::BatchPrepare(TQWin32Window*)
{
    // The image figures take the largest side while no document is known. The rectangle starts as
    // 0 to 511 inclusive, 512 pixels a side.
    selectionMask = nullptr;
    imageWidth = kImageProcessMaxSide;
    imageHeight = kImageProcessMaxSide;
    trimRect = VMRect(0, 0, 511, 511);
    if (!RunDialog()) return -1;
    // Done here because RunPhase skips both the dialog and this step for a prepared batch.
    StoreDialogRect();
    batchPrepared = true;
    return 1;
}

// Must run exactly once after each accepted dialog; a second call would make the cut one pixel
// wider and higher.
void TrimImageProcess::StoreDialogRect()
{
    // The dialog edits inclusive corners; the cut uses right and bottom
    // exclusive.
    trimRect.right += 1;
    trimRect.bottom += 1;
}
