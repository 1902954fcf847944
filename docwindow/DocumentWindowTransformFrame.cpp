// DocumentWindow: frame, handles and dragging.
//
// The frame is drawn by adding 128 to every channel of the frame buffer's
// pixels along its lines (modulo 256), so drawing it twice erases it and no
// copy of the pixels under it is kept. The view geometry behind it (the
// handles in view pixels, which handles are drawn) is computed even without
// a frame buffer, so that hit tests and cursors work for a document that is
// not shown.
//
// Drags change only the corners (and the pivot); every new corner derives
// from the corners saved when the drag began, so a drag depends only on
// where the pointer is now.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "docwindow/DocumentWindow.h"
#include "docwindow/DocumentWindowTransform_p.h"
#include "docwindow/ShellServices.h"
#include "raster/surface/TQWin32DIB.h"

using namespace transformdetail;

namespace {

const double kPi = 3.14159265358979323846;
const double kSnapToWhole = 0.00009999999747378752;

uint32_t SystemTick()
{
    // Milliseconds since the system started, as an unsigned 32-bit count; NudgeTransform takes the
    // difference of two readings.
    return GetTickCount();
}

bool SystemKeyDown(int32_t virtualKey)
{
    // The high bit of the SHORT from GetKeyState means the key is down, so a pressed key reads as
    // negative. The toggle state in the low bit has no influence.
    return GetKeyState(virtualKey) < 0;
}

// The clock and the key reader are file-wide, so replacing them through SetTransformInput changes
// the nudging of every DocumentWindow at once.
DocumentWindow::TransformTickClock tickClock = &SystemTick;
DocumentWindow::TransformKeyDown keyDown = &SystemKeyDown;

// Removes the rounding noise of sines and factors: 9.99999999 becomes 10, while 9.5 stays. Without
// it the later casts to int32_t, which cut off the fraction, would put such a corner one pixel too
// low.
double SnapNearWhole(double v)
{
    const double whole = floor(v + 0.5);
    return fabs(v - whole) <= kSnapToWhole ? whole : v;
}

double Length(double x, double y)
{
    return sqrt(x * x + y * y);
}

// Vectors shorter than 1e-6 give (0, 0) instead of a division by almost zero. Callers rely on
// this: UpdateTransformGeometry recognises a collapsed edge by its zero direction.
TQVector2Dbl UnitOf(const TQVector2Dbl& v)
{
    const double l = Length(v.x, v.y);
    if (l < 1e-6) return TQVector2Dbl(0.0, 0.0);
    return TQVector2Dbl(v.x / l, v.y / l);
}

// The angle of the vector in -pi < a <= pi, measured as the frame's
// cursors are (acos of x, mirrored for negative y).
double AngleOf(const TQVector2Dbl& v)
{
    const TQVector2Dbl u = UnitOf(v);
    double x = u.x;
    // Rounding in UnitOf can leave x a hair outside -1 .. 1, where acos returns NaN.
    if (x < -1.0) x = -1.0;
    if (x > 1.0) x = 1.0;
    double a = acos(x);
    // acos alone cannot tell up from down. For (0, -1) it gives pi / 2, which turns into 3 pi / 2
    // here and into -pi / 2 after the loop.
    if (u.y < 0) a = 2 * kPi - a;
    while (a >= kPi) a -= 2 * kPi;
    return a;
}

// The angle of the vector in 0 .. 2 pi.
double FullAngleOf(double x, double y)
{
    double a = atan2(y, x);
    if (a < 0) a += 2 * kPi;
    return a;
}

// Unit normal (a, b) and offset c of the line through p and q, with
// a x + b y + c the signed distance; false when the points coincide.
bool LineThrough(const TQVector2Dbl& p, const TQVector2Dbl& q, double& a, double& b, double& c)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double l = Length(dx, dy);
    if (l < 1e-6) return false;
    // The normal is the direction p to q turned a quarter. From (0, 0) to (10, 0) it is (0, 1), so
    // with y running down a point below the line has a positive distance. For corners that run
    // clockwise on the screen, positive therefore means towards the inside.
    a = -dy / l;
    b = dx / l;
    c = -(a * p.x + b * p.y);
    return true;
}

// Turns the corners saved at the start of the drag, not the current ones, so repeated calls during
// a drag do not add up. With y running down, positive degrees turn clockwise on the screen: at 90
// degrees a corner 10 to the right of the centre ends 10 below it.
void RotateCorners(TransformState& t, double cx, double cy, double degrees)
{
    const double theta = degrees * 0.017453292519943295;
    const double c = cos(theta), s = sin(theta);
    for (int32_t k = 0; k < 4; ++k) {
        const double x = t.dragStartCorners[k].x - cx, y = t.dragStartCorners[k].y - cy;
        t.corners[k] = TQVector2Dbl(SnapNearWhole(x * c + cx - y * s), SnapNearWhole(x * s + cy + y * c));
    }
}

} // namespace

void DocumentWindow::SetTransformInput(TransformTickClock clock, TransformKeyDown keys)
{
    // Null puts the system's own function back, so both pointers can be called without a check.
    tickClock = clock ? clock : &SystemTick;
    keyDown = keys ? keys : &SystemKeyDown;
}

// Erases the old frame, recomputes the view geometry from the corners and draws the new frame.
// Anything that reads viewHandles, cornerState or pivotMarkerShown, such as HitTestTransform, sees
// the values of the last call that was not erase-only.
void DocumentWindow::DrawTransformFrame(bool eraseOnly, bool invalidate)
{
    TransformState& t = transform;
    VMRect dirty;
    // A non-empty frameRect means that a frame is in the buffer now. It has to be erased before
    // the geometry below is recomputed, because ToggleTransformFrame must draw exactly the same
    // lines again to cancel them.
    if (!t.frameRect.IsEmpty()) {
        ToggleTransformFrame();
        dirty = t.frameRect;
        t.frameRect = VMRect();
    }
    if (!eraseOnly && t.handleState != 0) {
        // Until the pivot has been dragged it follows the mean of the four corners. Once hasPivot
        // is set, the stored point is kept.
        if (!t.hasPivot) {
            t.pivot = TQVector2Dbl((t.corners[0].x + t.corners[1].x + t.corners[2].x + t.corners[3].x) / 4,
                                   (t.corners[0].y + t.corners[1].y + t.corners[2].y + t.corners[3].y) / 4);
        }
        const int32_t z = zoomPercent > 0 ? zoomPercent : 100;
        // Above 100 % the handles sit at the middle of a magnified pixel.
        const int32_t o = z > 100 ? z / 200 : 0;
        const int32_t ox = canvasRect.left, oy = canvasRect.top;
        // Canvas to view coordinates, with the fraction cut off. At 200 % with the canvas at 10, a
        // corner at 5 lands on 10 + 10 + 1 = 21.
        auto toView = [&](const TQVector2Dbl& c) {
            if (z == 100) return VMPoint(static_cast<int32_t>(ox + c.x), static_cast<int32_t>(oy + c.y));
            const float fx = static_cast<float>(ox) + static_cast<float>(c.x) * static_cast<float>(z) / 100.0f;
            const float fy = static_cast<float>(oy) + static_cast<float>(c.y) * static_cast<float>(z) / 100.0f;
            return VMPoint(static_cast<int32_t>(fx) + o, static_cast<int32_t>(fy) + o);
        };
        VMRect frame;
        for (int32_t k = 0; k < 4; ++k) {
            t.viewHandles[k] = toView(t.corners[k]);
            const VMPoint& p = t.viewHandles[k];
            frame.Union(VMRect(p.x, p.y, p.x, p.y));
        }
        t.pivotViewPoint = toView(t.pivot);
        frame.Union(VMRect(t.pivotViewPoint.x, t.pivotViewPoint.y, t.pivotViewPoint.x, t.pivotViewPoint.y));

        t.pivotMarkerShown = 1;
        int32_t hidden = 0;
        const VMPoint* v = t.viewHandles;
        auto near13 = [](const VMPoint& a, const VMPoint& b) { return abs(a.x - b.x) < 13 && abs(a.y - b.y) < 13; };
        auto same = [](const VMPoint& a, const VMPoint& b) { return a.x == b.x && a.y == b.y; };
        for (int32_t k = 0; k < 4; ++k) {
            t.edgeDrawn[k] = 1;
            t.cornerState[k] = 1;
            // Edge k runs from corner k - 1 to corner k, so edge 0 joins corners 3 and 0. The hit
            // test and the edge drag use the same numbering.
            const VMPoint& a = v[(k + 3) & 3];
            const VMPoint& b = v[k];
            for (int32_t j = 0; j < k; ++j) {
                const VMPoint& c = v[(j + 3) & 3];
                const VMPoint& d = v[j];
                // An edge that coincides with an earlier one, in either direction, is left out.
                // Drawn as well it would cancel the first and both would vanish, as in a frame
                // that is one pixel high.
                if ((same(a, c) && same(b, d)) || (same(a, d) && same(b, c))) t.edgeDrawn[k] = 0;
            }
            // Full boxes reach 6 pixels to each side, so two of them overlap when their centres
            // are less than 13 apart on both axes. Corner 2 then shrinks to a small box instead of
            // vanishing, and corners 1 and 3 give way entirely to corner 0 or 2.
            if (k == 2 && near13(v[0], v[2])) {
                t.cornerState[2] = -1;
                ++hidden;
            }
            if ((k == 1 || k == 3) && (near13(v[k], v[0]) || near13(v[k], v[2]))) {
                t.cornerState[k] = 0;
                ++hidden;
            }
        }
        // On a tiny frame the pivot marker would cover the handles that are left. On a long thin
        // one, say 100 by 10, corners 1 and 3 are hidden too, but a pivot in the middle is far
        // from corners 0 and 2 and stays visible.
        if (hidden > 1 && (near13(t.pivotViewPoint, v[0]) || near13(t.pivotViewPoint, v[2]))) t.pivotMarkerShown = 0;

        if (frameBuffer && frameBuffer->GetBits()) {
            // The pivot diamond reaches 8 pixels from its centre, further than the corner boxes.
            // The right and bottom sides are exclusive and so need one more.
            frame = VMRect(frame.left - 8, frame.top - 8, frame.right + 9, frame.bottom + 9);
            if (frame.left < 0) frame.left = 0;
            if (frame.top < 0) frame.top = 0;
            if (frame.right > frameBuffer->GetWidth()) frame.right = frameBuffer->GetWidth();
            if (frame.bottom > frameBuffer->GetHeight()) frame.bottom = frameBuffer->GetHeight();
            if (frame.right > frame.left && frame.bottom > frame.top) {
                // Set before the toggle and left empty when nothing falls inside the buffer, so
                // that the next call erases just what was really drawn.
                t.frameRect = frame;
                dirty.Union(frame);
                ToggleTransformFrame();
            }
        }
    }
    UpdateSizeStatus(eraseOnly ? nullptr : &t.bounds);
    // The dirty rectangle joins the erased and the new frame, so one repaint covers both.
    if (invalidate && handle && !dirty.IsEmpty()) {
        const RECT r = {dirty.left, dirty.top, dirty.right, dirty.bottom};
        InvalidateFrame(&r);
    }
}

// Draws from the stored view geometry alone and never from the corners. Corners may therefore
// change between the drawing and the erasing call, but viewHandles, edgeDrawn, cornerState and the
// pivot marker's fields may not.
void DocumentWindow::ToggleTransformFrame()
{
    const TransformState& t = transform;
    if (!frameBuffer || !frameBuffer->GetBits()) return;
    TQWin32DIB* fb = frameBuffer;
    auto line = [fb](const VMPoint& a, const VMPoint& b) { fb->AddLine(a.x, a.y, b.x, b.y, 128, 128, 128, 0); };
    for (int32_t k = 0; k < 4; ++k) {
        if (t.edgeDrawn[k]) line(t.viewHandles[(k + 3) & 3], t.viewHandles[k]);
    }
    for (int32_t k = 0; k < 4; ++k) {
        if (t.cornerState[k] == 0) continue;
        // Half the side of the box, 6 for a full handle and 3 for a shrunken one. HitTestTransform
        // uses the same sizes and has to change with them.
        const int32_t h = t.cornerState[k] > 0 ? 6 : 3;
        const VMPoint& p = t.viewHandles[k];
        const VMPoint q[4] = {VMPoint(p.x + h, p.y - h), VMPoint(p.x - h, p.y - h), VMPoint(p.x - h, p.y + h),
                              VMPoint(p.x + h, p.y + h)};
        for (int32_t i = 0; i < 4; ++i) line(q[(i + 3) & 3], q[i]);
    }
    if (t.pivotMarkerShown) {
        const VMPoint& p = t.pivotViewPoint;
        // A diamond reaching 8 pixels from the pivot, the same distance at which the hit test
        // takes the pointer to be on the marker.
        const VMPoint q[4] = {VMPoint(p.x, p.y - 8), VMPoint(p.x + 8, p.y), VMPoint(p.x, p.y + 8),
                              VMPoint(p.x - 8, p.y)};
        for (int32_t i = 0; i < 4; ++i) line(q[(i + 3) & 3], q[i]);
    }
}

// Derives what the hit test needs: edge lines in view pixels, and an ordered quadrilateral in
// canvas units with its source coordinates. It picks the starting corner from viewHandles, so
// DrawTransformFrame must have run for the current corners first.
void DocumentWindow::UpdateTransformGeometry()
{
    TransformState& t = transform;
    const int32_t z = zoomPercent > 0 ? zoomPercent : 100;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t cx = static_cast<int32_t>(t.corners[k].x);
        const int32_t cy = static_cast<int32_t>(t.corners[k].y);
        t.viewCorners[k][0] = static_cast<double>(z) * cx / 100 + canvasRect.left;
        t.viewCorners[k][1] = static_cast<double>(z) * cy / 100 + canvasRect.top;
        // At other zooms the position is cut to a whole view pixel: at 50 % a corner at 5 gives 2,
        // not 2.5. The 64-bit product keeps large coordinates from overflowing.
        if (z != 100) {
            t.viewCorners[k][0] = static_cast<double>(static_cast<int64_t>(z) * cx / 100 + canvasRect.left);
            t.viewCorners[k][1] = static_cast<double>(static_cast<int64_t>(z) * cy / 100 + canvasRect.top);
        }
    }
    for (int32_t k = 0; k < 4; ++k) {
        const double* p = t.viewCorners[(k + 3) & 3];
        const double* q = t.viewCorners[k];
        const double dx = q[0] - p[0], dy = q[1] - p[1];
        const double l = Length(dx, dy);
        // Coinciding corners have no direction. The edge is marked invalid so that the hit test
        // skips it rather than measuring against a meaningless line.
        if (l < 1e-6) {
            t.edgeValid[k] = 0;
            t.edgeLines[k][0] = t.edgeLines[k][1] = t.edgeLines[k][2] = 0.0;
            continue;
        }
        t.edgeValid[k] = 1;
        const double ux = dx / l, uy = dy / l;
        // The same form as in LineThrough: a x + b y + c is the signed distance in view pixels,
        // positive inside when the corners run clockwise on the screen.
        t.edgeLines[k][0] = -uy;
        t.edgeLines[k][1] = ux;
        t.edgeLines[k][2] = -(ux * p[1] - uy * p[0]);
    }
    // The quadrilateral from the top-most handle on, in canvas units,
    // turned so that its edges run clockwise on the screen.
    int32_t s = 0;
    // On equal height the left-most handle wins, so an upright rectangle starts at its top-left
    // corner.
    for (int32_t k = 1; k < 4; ++k) {
        const VMPoint& a = t.viewHandles[k];
        const VMPoint& b = t.viewHandles[s];
        if (a.y < b.y || (a.y == b.y && a.x < b.x)) s = k;
    }
    t.quadClass = 0;
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t c = (s + j) & 3;
        t.quadCorners[j] = TQVector2Dbl((t.viewCorners[c][0] - canvasRect.left) * 100.0 / z,
                                        (t.viewCorners[c][1] - canvasRect.top) * 100.0 / z);
        // The source coordinate follows the original corner number c, not the position j, so each
        // corner keeps its own part of the picture however the quadrilateral is started or turned.
        t.sourceUV[j] = TQVector2Dbl((c == 1 || c == 2) ? 1.0 : 0.0, (c == 2 || c == 3) ? 1.0 : 0.0);
    }
    auto directions = [&]() {
        // Here direction j leads from quad corner j to j + 1, unlike edgeLines, where edge k ends
        // at corner k.
        for (int32_t j = 0; j < 4; ++j) t.edgeDirections[j] = UnitOf(t.quadCorners[(j + 1) & 3].Subtract(t.quadCorners[j]));
    };
    directions();
    const TQVector2Dbl v = UnitOf(t.quadCorners[3].Subtract(t.quadCorners[0]));
    const TQVector2Dbl& e0 = t.edgeDirections[0];
    // A negative cross product means the corners run counter-clockwise, as after mirroring. For
    // (0, 0), (0, 10), (10, 10), (10, 0) it is -1. Swapping corners 1 and 3 with their source
    // coordinates reverses the order and keeps the start; the directions must then be computed
    // anew.
    if (e0.x * v.y - e0.y * v.x < -1e-6) {
        const TQVector2Dbl q = t.quadCorners[1], uv = t.sourceUV[1];
        t.quadCorners[1] = t.quadCorners[3];
        t.sourceUV[1] = t.sourceUV[3];
        t.quadCorners[3] = q;
        t.sourceUV[3] = uv;
        directions();
    }
    t.quadUsable = 1;
    for (int32_t j = 0; j < 4; ++j) {
        if (Length(t.edgeDirections[j].x, t.edgeDirections[j].y) < 1e-6) t.quadUsable = 0;
    }
}

// Returns the code that DragTransform later acts on: 0 without a transform, 1 for nothing hit, 2
// move, 3 rotate about the centre of the bounds, 4 to 7 a corner, 8 to 11 an edge, 12 move the
// pivot, 13 rotate about the pivot, 14 scale about it. Corner boxes win over edges, edges over the
// pivot and the inside, and the zone around the corners comes after those.
int32_t DocumentWindow::HitTestTransform(const VMPoint& point, bool alt)
{
    TransformState& t = transform;
    if (t.handleState == 0) return 0;
    UpdateTransformGeometry();
    const int32_t z = zoomPercent > 0 ? zoomPercent : 100;
    const TQVector2Dbl p((point.x - canvasRect.left) * 100.0 / z, (point.y - canvasRect.top) * 100.0 / z);

    int32_t ring = 0;
    for (int32_t k = 3; k >= 0; --k) {
        if (t.cornerState[k] == 0) continue;
        const int32_t s = t.cornerState[k] > 0 ? 6 : 3;
        const int32_t dx = abs(point.x - t.viewHandles[k].x), dy = abs(point.y - t.viewHandles[k].y);
        if (dx <= s && dy <= s) return 4 + k;
        // The zone around a box, three times its size, is just remembered here. Beside the box it
        // means move, off its corner rotate: with s = 6 an offset of (15, 3) gives 2 and (15, 15)
        // gives 3.
        if (dx <= 3 * s && dy <= 3 * s) ring = (dx < s || dy < s) ? 2 : 3;
    }
    int32_t edge = 0;
    for (int32_t k = 3; k >= 0; --k) {
        if (!t.edgeValid[k]) continue;
        const double d = t.edgeLines[k][0] * point.x + t.edgeLines[k][1] * point.y + t.edgeLines[k][2];
        if (!(fabs(d) < 6)) continue;
        const double* a = t.viewCorners[(k + 3) & 3];
        const double* b = t.viewCorners[k];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double el = Length(ex, ey);
        const double px = point.x - a[0], py = point.y - a[1];
        double along = 0.0;
        // Position of the pointer's foot along the edge, 0 at its start and 1 at its end. Without
        // this check the endless line beyond the corners would be hit too.
        if (el >= 1e-6 && Length(px, py) >= 1e-6) along = (px * ex + py * ey) / (el * el);
        if (along < 0 || along > 1) continue;
        // With clockwise corners a pointer just outside takes the edge at once. On the inner side
        // a second edge may be equally close: in a frame 8 pixels high the middle is 4 from both
        // long edges, and the result is 2, so that a thin frame can still be moved.
        if (d < -1e-6) return 8 + k;
        if (edge != 0) return 2;
        edge = 8 + k;
    }
    if (edge != 0) return edge;

    int32_t pivotCode = 0;
    if (t.pivotMarkerShown) {
        // The larger of the two axis distances, so the zones are squares: up to 8 the marker
        // itself, up to 16 the ring that rotates.
        const int32_t m = std::max(abs(point.x - t.pivotViewPoint.x), abs(point.y - t.pivotViewPoint.y));
        if (m <= 8) {
            pivotCode = alt ? 12 : 14;
        } else if (m <= 16) {
            pivotCode = 13;
        }
    }
    if (t.quadUsable) {
        bool inside = true;
        // The pointer must lie on the inner side of all four edges. Pointing exactly at a corner
        // gives a zero vector and passes.
        for (int32_t j = 0; j < 4 && inside; ++j) {
            const TQVector2Dbl u = UnitOf(p.Subtract(t.quadCorners[j]));
            const TQVector2Dbl& e = t.edgeDirections[j];
            if (u.y * e.x - u.x * e.y < -1e-6) inside = false;
        }
        if (inside) return pivotCode != 0 ? pivotCode : 2;
    }
    if (ring != 0) return ring;
    return pivotCode != 0 ? pivotCode : 1;
}

int32_t DocumentWindow::GetTransformCursor(const VMPoint& point, int32_t code)
{
    const TransformState& t = transform;
    // A negative code asks for the cursor of the handle held now.
    if (code < 0) code = t.handleState;
    if (code == 2 || code == 12) return 1;
    if (code == 14) return 10;
    const int32_t z = zoomPercent > 0 ? zoomPercent : 100;
    if (code == 3 || code == 13) {
        const TQVector2Dbl p(static_cast<double>((point.x - canvasRect.left) * 100 / z),
                             static_cast<double>((point.y - canvasRect.top) * 100 / z));
        TQVector2Dbl centre = t.pivot;
        if (code == 3) {
            // The right and bottom sides are exclusive, hence the - 1: bounds from 0 to 10 cover
            // pixels 0 to 9 and have their centre at 4.5. DragTransform rotates about the same
            // point.
            centre = TQVector2Dbl((static_cast<double>(t.bounds.left) + t.bounds.right - 1) * 0.5,
                                  (static_cast<double>(t.bounds.top) + t.bounds.bottom - 1) * 0.5);
        }
        const double a = AngleOf(p.Subtract(centre));
        if (a > kPi / 2) return 8;
        if (a >= 0 && a < kPi / 2) return 9;
        if (a < -kPi / 2) return 7;
        return 6;
    }
    TQVector2Dbl d;
    if (code >= 4 && code <= 7) {
        const int32_t k = code - 4;
        const TQVector2Dbl& c = t.corners[k];
        const TQVector2Dbl toNext = UnitOf(c.Subtract(t.corners[(k + 1) & 3]));
        const TQVector2Dbl toPrevious = UnitOf(t.corners[(k + 3) & 3].Subtract(c));
        // The direction runs along the outline at the corner, across its diagonal. For corner 0 of
        // an upright rectangle (-1, 0) and (0, 1) add up to an angle of 3 pi / 4, which selects
        // cursor 4.
        d = UnitOf(toNext.Add(toPrevious));
    } else if (code >= 8 && code <= 11) {
        const int32_t k = code - 8;
        d = UnitOf(t.corners[(k + 3) & 3].Subtract(t.corners[k]));
    } else {
        return 0;
    }
    const double a = AngleOf(d);
    // Each cursor covers a sector pi / 4 wide around a multiple of pi / 4 together with the
    // opposite one, since a line has no front or back.
    const double e = kPi / 8;
    if (fabs(a) < e || fabs(a) >= 7 * e) return 3;
    if ((a >= e && a < 3 * e) || (a >= -7 * e && a < -5 * e)) return 5;
    if ((a >= 3 * e && a < 5 * e) || (a >= -5 * e && a < -3 * e)) return 2;
    return 4;
}

// Besides the pivot, this chooses the corner that sticks to the grid during a move: the one
// nearest to the pointer. snapCorner stays -1 when the drag is not a move or grid snapping is off,
// and DragTransform then moves freely.
void DocumentWindow::PickTransformSnapCorner(const TabletStatus& event)
{
    TransformState& t = transform;
    // Every drag start runs this right after saving the corners: the pivot
    // of the drag's start is saved here with them.
    t.dragStartHasPivot = t.hasPivot;
    t.dragStartPivot = t.pivot;
    t.snapCorner = -1;
    t.snapOffsetX = t.snapOffsetY = 0;
    if (t.handleState != 2) return;
    TransformOptions options;
    shell->GetTransformOptions(options);
    if (!options.gridSnap) return;
    double best = 0.0;
    for (int32_t k = 0; k < 4; ++k) {
        double d = Length(t.corners[k].x - event.x, t.corners[k].y - event.y);
        if (d < 1e-6) d = 0.0;
        if (t.snapCorner < 0 || d < best) {
            t.snapCorner = k;
            best = d;
        }
    }
    const int32_t k = t.snapCorner;
    // The sum of the directions to both neighbours points into the shape. At the bottom-right
    // corner both parts are negative, so both offsets become 1.
    const TQVector2Dbl n = UnitOf(UnitOf(t.corners[(k + 3) & 3].Subtract(t.corners[k]))
                                      .Add(UnitOf(t.corners[(k + 1) & 3].Subtract(t.corners[k]))));
    t.snapOffsetX = n.x < -1e-6 ? 1 : 0;
    t.snapOffsetY = n.y < -1e-6 ? 1 : 0;
}

// Applies the drag named by handleState. Each branch writes the corners or the pivot from the
// state saved at the drag's start; the bounds are then updated before the render or the redraw.
// Codes below 2 hold nothing and change nothing.
void DocumentWindow::DragTransform(const TabletStatus& event, bool render)
{
    TransformState& t = transform;
    const int32_t code = t.handleState;
    if (code < 2) return;
    const int32_t tool = shell->GetCurrentTool();
    int32_t dx = event.position.x - dragStart.position.x;
    int32_t dy = event.position.y - dragStart.position.y;
    const TQVector2Dbl start(dragStart.x, dragStart.y);
    const TQVector2Dbl now(event.x, event.y);
    const TQVector2Dbl* s = t.dragStartCorners;

    if (code == 2) {
        if (t.snapCorner >= 0 && t.snapCorner < 4) {
            const TQVector2Dbl& c = s[t.snapCorner];
            const TQVector2Dbl target(c.x + (event.ctrl ? 0 : dx), c.y + (event.shift ? 0 : dy));
            TQVector2Dbl snapped;
            if (SnapPointToGridDbl(snapped, target)) {
                // Corners are inclusive pixels, so a right or bottom corner must stop one before
                // the grid line. From x = 9 to the line at 16 the step is 7 - 1 = 6, and the
                // corner ends on 15, the last pixel before the line.
                dx = static_cast<int32_t>(floor(snapped.x - c.x)) - t.snapOffsetX;
                dy = static_cast<int32_t>(floor(snapped.y - c.y)) - t.snapOffsetY;
            }
        }
        for (int32_t k = 0; k < 4; ++k)
            t.corners[k] = TQVector2Dbl(s[k].x + (event.ctrl ? 0 : dx), s[k].y + (event.shift ? 0 : dy));
    } else if (code == 3 || code == 13) {
        double cx = t.dragStartPivot.x, cy = t.dragStartPivot.y;
        if (code == 3) {
            cx = (static_cast<double>(t.dragStartBounds.left) + t.dragStartBounds.right - 1) * 0.5;
            cy = (static_cast<double>(t.dragStartBounds.top) + t.dragStartBounds.bottom - 1) * 0.5;
        }
        const double a0 = FullAngleOf(start.x - cx, start.y - cy);
        const double a1 = FullAngleOf(now.x - cx, now.y - cy);
        // Rotation goes in whole degrees. Passing the zero direction does no harm: from 350 to 10
        // degrees gives -340, the same turn as +20.
        RotateCorners(t, cx, cy, floor((a1 - a0) * 57.29577951308232 + 0.5));
    } else if (code >= 4 && code <= 7) {
        const int32_t k = code - 4, pi = (k + 3) & 3, ni = (k + 1) & 3;
        for (int32_t j = 0; j < 4; ++j) t.corners[j] = s[j];
        if (tool == kToolTransformAlt) {
            t.corners[k] = TQVector2Dbl(s[k].x + dx, s[k].y + dy);
        } else {
            // The pointer's movement is split along the normals of the two edges that meet at the
            // corner, and each edge shifts by its own part. With corners (0, 0), (9, 0), (9, 9),
            // (0, 9), pulling corner 2 by (5, 3) moves corner 1 to (14, 0), corner 3 to (0, 12)
            // and corner 2 to (14, 12).
            double a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
            const bool has1 = LineThrough(s[pi], s[k], a1, b1, c1);
            const bool has2 = LineThrough(s[k], s[ni], a2, b2, c2);
            // A region one pixel wide or high has coinciding corners and so an edge without a
            // normal. The missing one is set at right angles to the other edge, or both follow the
            // axes, so that such a region can still be pulled open.
            if (!has1 && !has2) {
                a1 = 1; b1 = 0; c1 = -s[k].x;
                a2 = 0; b2 = 1; c2 = -s[k].y;
            } else if (!has1) {
                a1 = -b2; b1 = a2; c1 = -(a1 * s[k].x + b1 * s[k].y);
            } else if (!has2) {
                a2 = -b1; b2 = a1; c2 = -(a2 * s[k].x + b2 * s[k].y);
            }
            double d1 = (a1 * now.x + b1 * now.y) - (a1 * start.x + b1 * start.y);
            double d2 = (a2 * now.x + b2 * now.y) - (a2 * start.x + b2 * start.y);
            if (event.ctrl) {
                const double l1 = Length(s[k].x - s[pi].x, s[k].y - s[pi].y);
                const double l2 = Length(s[k].x - s[ni].x, s[k].y - s[ni].y);
                // Ctrl keeps the proportions. d2 changes the length l1 and d1 the length l2, and
                // the longer edge leads: with l1 = 100, l2 = 50 and d2 = -10, d1 becomes -5 and an
                // upright rectangle grows to 110 by 55.
                if (l2 <= l1) {
                    d1 = l1 <= 1e-6 ? d2 : d2 * l2 / l1;
                } else {
                    d2 = l2 <= 1e-6 ? d1 : d1 * l1 / l2;
                }
            }
            // Whole steps keep corners that started on whole pixels there.
            const double m1x = floor(a1 * d1), m1y = floor(b1 * d1);
            const double m2x = floor(a2 * d2), m2y = floor(b2 * d2);
            t.corners[k] = TQVector2Dbl(s[k].x + m1x + m2x, s[k].y + m1y + m2y);
            t.corners[pi] = TQVector2Dbl(s[pi].x + m1x, s[pi].y + m1y);
            t.corners[ni] = TQVector2Dbl(s[ni].x + m2x, s[ni].y + m2y);
        }
    } else if (code >= 8 && code <= 11) {
        const int32_t k = code - 8, pi = (k + 3) & 3;
        for (int32_t j = 0; j < 4; ++j) t.corners[j] = s[j];
        if (tool == kToolTransformAlt) {
            t.corners[pi] = TQVector2Dbl(s[pi].x + dx, s[pi].y + dy);
            t.corners[k] = TQVector2Dbl(s[k].x + dx, s[k].y + dy);
        } else {
            double a = 0, b = 0, c = 0;
            // Both ends shift by the same step along the normal, so the edge stays parallel to
            // itself. An edge without length has no normal, and its corners stay as saved.
            if (LineThrough(s[pi], s[k], a, b, c)) {
                const double d = (a * now.x + b * now.y) - (a * start.x + b * start.y);
                const double mx = floor(a * d), my = floor(b * d);
                t.corners[pi] = TQVector2Dbl(s[pi].x + mx, s[pi].y + my);
                t.corners[k] = TQVector2Dbl(s[k].x + mx, s[k].y + my);
            }
        }
    } else if (code == 12) {
        // From here on DrawTransformFrame no longer moves the pivot back to the mean of the
        // corners.
        t.hasPivot = 1;
        t.pivotChanged = 1;
        t.pivot = TQVector2Dbl(t.dragStartPivot.x + (event.ctrl ? 0 : dx), t.dragStartPivot.y + (event.shift ? 0 : dy));
    } else if (code == 14) {
        const TQVector2Dbl& pv = t.dragStartPivot;
        const double distance = Length(now.x - start.x, now.y - start.y);
        double sum = 0.0, largest = 0.0;
        for (int32_t k = 0; k < 4; ++k) {
            const double r = Length(s[k].x - pv.x, s[k].y - pv.y);
            sum += r;
            if (r > largest) largest = r;
        }
        const double mean = sum / 4;
        // The way the pointer has gone is measured against the mean distance of the corners from
        // the pivot: 50 pixels at a mean of 50 double the size. The second term limits growth so
        // that no corner moves out by more than 5120. As f is at least 1, its reciprocal for a
        // drag to the left shrinks without reaching zero or mirroring.
        double f = std::min(distance / std::max(4.0, mean), 5120.0 / std::max(16.0, largest)) + 1;
        if (dx < 0) f = 1 / f;
        for (int32_t k = 0; k < 4; ++k)
            t.corners[k] = TQVector2Dbl(SnapNearWhole(pv.x + (s[k].x - pv.x) * f), SnapNearWhole(pv.y + (s[k].y - pv.y) * f));
    }
    UpdateTransformBounds();
    if (render) {
        ApplyTransform(false);
    } else {
        RedrawTransform(false, true, nullptr);
    }
    // 1 records that the corners have moved on without ApplyTransform having run for them.
    t.previewPending = render ? 0 : 1;
}

// Moves or resizes by one pixel for the arrow keys. The first press acts at once; repeats count
// once 500 ms have passed since it, and as nudgeTick is not renewed, each later repeat then acts.
void DocumentWindow::NudgeTransform(bool repeat)
{
    TransformState& t = transform;
    if (repeat) {
        if (!t.nudgeKeyHeld || t.handleState == 0) {
            t.nudgeKeyHeld = 0;
            return;
        }
        if (tickClock() - t.nudgeTick < 500) return;
    } else {
        t.nudgeKeyHeld = 1;
        t.nudgeTick = tickClock();
    }
    // Opposite arrows held together cancel out. With no net direction the hold ends, and further
    // repeats are ignored until a new press.
    const int32_t dx = (keyDown(VK_RIGHT) ? 1 : 0) - (keyDown(VK_LEFT) ? 1 : 0);
    const int32_t dy = (keyDown(VK_DOWN) ? 1 : 0) - (keyDown(VK_UP) ? 1 : 0);
    if (dx == 0 && dy == 0) {
        t.nudgeKeyHeld = 0;
        return;
    }
    // The corners are touched after FloatSelection succeeds; on failure they stay as they were.
    if (t.handleState == 0 || !FloatSelection(false)) return;
    if (!keyDown(VK_SHIFT)) {
        for (int32_t k = 0; k < 4; ++k) t.corners[k] = TQVector2Dbl(t.corners[k].x + dx, t.corners[k].y + dy);
    } else {
        // Shift grows or shrinks the region by one pixel on the right or
        // bottom side.
        const int32_t w = t.bounds.right - t.bounds.left, h = t.bounds.bottom - t.bounds.top;
        // Corners at or beyond the middle belong to the right or bottom side. With bounds from 10
        // to 12 the middle is 11, so the corners at 11 move and those at 10 stay.
        const int32_t cx = (t.bounds.left + t.bounds.right) / 2, cy = (t.bounds.top + t.bounds.bottom) / 2;
        for (int32_t k = 0; k < 4; ++k) {
            // At a width of one all corners share the same x and the middle cannot separate them.
            // The right side is then taken by corner number, and it can just grow, so the region
            // never shrinks below one pixel this way. The height below follows the same rule.
            if (w > 1) {
                if (t.corners[k].x >= cx) t.corners[k].x += dx;
            } else if (dx > 0 && (k == 1 || k == 2)) {
                t.corners[k].x += dx;
            }
            if (h > 1) {
                if (t.corners[k].y >= cy) t.corners[k].y += dy;
            } else if (dy > 0 && (k == 2 || k == 3)) {
                t.corners[k].y += dy;
            }
        }
    }
    UpdateTransformBounds();
    RedrawTransform(false, true, nullptr);
    t.previewPending = 1;
}
