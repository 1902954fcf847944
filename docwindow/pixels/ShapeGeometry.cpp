// Geometry of the shape tools.
#include "docwindow/pixels/ShapeGeometry.h"

#include <math.h>
#include <stdlib.h>

#include "raster/geometry/TQClip.h"
#include "raster/geometry/TQDragGeometry.h"

namespace {

// Gives 1 when the bounds' extent in tenths is even and 0 when it is odd: 100..200 gives -101 & 1
// = 1, 100..205 gives -106 & 1 = 0. The bounds must be set before this runs.
void SetParities(ShapeOutline& shape)
{
    shape.px = (shape.bounds.left - shape.bounds.right - 1) & 1;
    shape.py = (shape.bounds.top - shape.bounds.bottom - 1) & 1;
}

// Appends a point unless it repeats the last one.
bool AppendNew(VMClassArray<VMPoint>& out, const VMPoint& p)
{
    // A skipped repeat also returns true, so false means only a failed append. Just the previous
    // point is compared; a last point equal to the first one stays.
    if (out.GetCount() > 0) {
        const VMPoint* last = out.GetLast();
        if (last->x == p.x && last->y == p.y) return true;
    }
    return out.Append(&p) >= 0;
}

} // namespace

// From the centre the drag gives half the size: start (10, 10) and end (13, 15) give 7..13 by
// 5..15, and with `square` the larger distance 5 serves both axes, giving 5..15 twice.
VMRect GetShapeRectangle(const VMPoint& start, const VMPoint& end, bool centre, bool square)
{
    VMRect rect;
    if (centre) {
        int32_t halfWidth = abs(end.x - start.x), halfHeight = abs(end.y - start.y);
        if (square) halfWidth = halfHeight = halfWidth > halfHeight ? halfWidth : halfHeight;
        rect = VMRect(start.x - halfWidth, start.y - halfHeight, start.x + halfWidth, start.y + halfHeight);
    } else {
        GetDragRect(rect, start.x, start.y, end.x, end.y, square);
    }
    return rect;
}

// For columns 2..5 an odd tip runs through the pixel centres, 2.5..5.5, and an even one along the
// outer pixel edges, 2..6. The fifth point repeats the first to close the path.
void GetRectangleOutline(const VMRect& rect, bool oddTip, TQVector2Dbl out[5])
{
    double left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    if (oddTip) {
        left += 0.5;
        top += 0.5;
        right += 0.5;
        bottom += 0.5;
    } else {
        right += 1;
        bottom += 1;
    }
    out[0] = TQVector2Dbl(left, top);
    out[1] = TQVector2Dbl(right, top);
    out[2] = TQVector2Dbl(right, bottom);
    out[3] = TQVector2Dbl(left, bottom);
    out[4] = out[0];
}

// Points, bounds and centre are all in tenths of a pixel, which the functions below divide out
// again. The parities come last because they read the bounds filled in by the branches; fewer than
// two points count as failure.
bool MakeEllipseOutline(ShapeOutline& out, const VMPoint& start, const VMPoint& end, bool circle, bool centre)
{
    out.points.RemoveAll();
    const int32_t x0 = start.x * 10, y0 = start.y * 10, x1 = end.x * 10, y1 = end.y * 10;
    if (centre) {
        if (circle) {
            MakeCirclePointsFromCenter(out.points, &out.bounds, &out.centre, x0, y0, x1, y1);
        } else {
            MakeEllipsePointsFromCenter(out.points, &out.bounds, &out.centre, x0, y0, x1, y1);
        }
    } else if (circle) {
        int32_t cx, cy, diameter;
        GetDragCircle(cx, cy, diameter, &out.bounds, x0, y0, x1, y1);
        out.centre = VMPoint(cx, cy);
        MakeCirclePoints(out.points, cx, cy, diameter, nullptr);
    } else {
        int32_t cx, cy, w, h;
        GetDragEllipse(cx, cy, w, h, &out.bounds, x0, y0, x1, y1);
        out.centre = VMPoint(cx, cy);
        MakeEllipsePoints(out.points, cx, cy, w, h, nullptr);
    }
    SetParities(out);
    return out.points.GetCount() >= 2;
}

bool MakePolygonOutline(ShapeOutline& out, const VMPoint& start, const VMPoint& end, int32_t corners, bool centre,
                        bool snap)
{
    out.points.RemoveAll();
    const int32_t x0 = start.x * 10, y0 = start.y * 10, x1 = end.x * 10, y1 = end.y * 10;
    if (centre) {
        MakePolygonPointsFromCenter(out.points, &out.bounds, &out.centre, x0, y0, x1, y1, corners, snap);
    } else {
        MakePolygonPointsInBox(out.points, &out.bounds, &out.centre, x0, y0, x1, y1, corners, snap);
    }
    SetParities(out);
    return out.points.GetCount() >= 2;
}

// Left of the centre the parity shifts the point, right of it an even tip adds a whole pixel. With
// centre.x 150 and px 1, x = 99 and x = 200 become 10 and 21 for an even tip, 10.5 and 20.5 for an
// odd one.
TQVector2Dbl EllipseStrokePoint(const ShapeOutline& shape, const VMPoint& point, bool oddTip)
{
    const int32_t cx = shape.centre.x, cy = shape.centre.y;
    if (oddTip) {
        return TQVector2Dbl((point.x + (point.x < cx ? shape.px : 0)) / 10.0 + 0.5,
                            (point.y + (point.y < cy ? shape.py : 0)) / 10.0 + 0.5);
    }
    return TQVector2Dbl(point.x < cx ? (point.x + shape.px) / 10.0 : point.x / 10.0 + 1,
                        point.y < cy ? (point.y + shape.py) / 10.0 : point.y / 10.0 + 1);
}

// For an even tip the whole pixel goes to the near side instead, so the same points 99 and 200
// give 11 and 20, one pixel inside the stroke's 10 and 21 on either side.
TQVector2Dbl EllipseEdgePoint(const ShapeOutline& shape, const VMPoint& point, bool oddTip)
{
    const int32_t cx = shape.centre.x, cy = shape.centre.y;
    if (oddTip) return EllipseStrokePoint(shape, point, true);
    return TQVector2Dbl(point.x < cx ? (point.x + shape.px) / 10.0 + 1 : point.x / 10.0,
                        point.y < cy ? (point.y + shape.py) / 10.0 + 1 : point.y / 10.0);
}

bool GetEllipseFillPoints(const ShapeOutline& shape, bool antialias, VMClassArray<VMPoint>& out)
{
    out.RemoveAll();
    const int32_t cx = shape.centre.x, cy = shape.centre.y;
    const VMPoint* points = shape.points.GetData();
    for (int32_t i = 0; i < shape.points.GetCount(); ++i) {
        const int32_t x = points[i].x, y = points[i].y;
        VMPoint p;
        if (antialias) {
            // Antialiased fills round towards the centre: with px 0, x = 101 on the left becomes
            // 11 and 209 on the right becomes 20.
            p.x = x < cx ? (x + shape.px + 9) / 10 : x / 10;
            p.y = y < cy ? (y + shape.py + 9) / 10 : y / 10;
        } else {
            // px | 6 is 6 or 7, so a left point rounds up from a last digit of 4 with px 0, or 3
            // with px 1. A right point rounds up only from 8: 207 gives 20, 208 gives 21.
            p.x = x < cx ? (x + (shape.px | 6)) / 10 : (x + 2) / 10;
            p.y = y < cy ? (y + (shape.py | 6)) / 10 : (y + 2) / 10;
        }
        if (!AppendNew(out, p)) return false;
    }
    return true;
}

bool GetPolygonFillPoints(const ShapeOutline& shape, bool antialias, VMClassArray<VMPoint>& out)
{
    out.RemoveAll();
    const int32_t n = shape.points.GetCount();
    if (n == 0) return true;
    const VMPoint* v = shape.points.GetData();
    VMClassArray<VMPoint> edges;
    for (int32_t i = 0; i < n; ++i) {
        // Adding n before the modulo avoids index -1: the first edge runs from the last corner to
        // corner 0, which closes the polygon.
        const VMPoint& from = v[(i + n - 1) % n];
        AppendLinePoints(edges, from.x, from.y, v[i].x, v[i].y, i == 0);
    }
    const int32_t cx = shape.centre.x, cy = shape.centre.y;
    const VMPoint* points = edges.GetData();
    for (int32_t i = 0; i < edges.GetCount(); ++i) {
        const int32_t x = points[i].x, y = points[i].y;
        VMPoint p;
        if (antialias) {
            p.x = x < cx ? (x + 9) / 10 : x / 10;
            p.y = y < cy ? (y + 9) / 10 : y / 10;
        } else {
            // Same rounding as the ellipse with parity 0; px and py are not applied to polygons.
            p.x = x < cx ? (x + 6) / 10 : (x + 2) / 10;
            p.y = y < cy ? (y + 6) / 10 : (y + 2) / 10;
        }
        if (!AppendNew(out, p)) return false;
    }
    return true;
}

bool GetEllipseOffsetOutline(const ShapeOutline& shape, double offset, TQArray<TQVector2Dbl>& out)
{
    out.SetSize(0);
    const int32_t cx = shape.centre.x, cy = shape.centre.y;
    const double centreX = cx / 10.0, centreY = cy / 10.0;
    const double rx = (shape.bounds.right - shape.bounds.left) / 20.0;
    const double ry = (shape.bounds.bottom - shape.bounds.top) / 20.0;
    const VMPoint* points = shape.points.GetData();
    for (int32_t i = 0; i < shape.points.GetCount(); ++i) {
        const int32_t X = points[i].x, Y = points[i].y;
        double x = (X + (X < cx ? shape.px : 0)) / 10.0;
        double y = (Y + (Y < cy ? shape.py : 0)) / 10.0;
        if (offset > 0) {
            // This is the ellipse's normal (dx / rx², dy / ry²) multiplied by rx² ry², which keeps
            // its direction without dividing by a radius that may be 0. With rx 10, ry 5 and a
            // point (6, 4) from the centre it is (150, 400), steeper than the line from the
            // centre.
            const double nx = (x - centreX) * ry * ry, ny = (y - centreY) * rx * rx;
            const double length = sqrt(nx * nx + ny * ny);
            // A point at the centre or a flat shape has no usable normal and stays where it is
            // rather than being divided by nearly 0.
            if (length >= 1e-4) {
                x += nx / length * offset;
                y += ny / length * offset;
            }
        }
        if (out.Add(TQVector2Dbl(x + 0.5, y + 0.5)) < 0) return false;
    }
    return true;
}

bool GetPolygonOffsetOutline(const ShapeOutline& shape, double offset, TQArray<TQVector2Dbl>& out)
{
    out.SetSize(0);
    const double centreX = shape.centre.x / 10.0, centreY = shape.centre.y / 10.0;
    const VMPoint* points = shape.points.GetData();
    for (int32_t i = 0; i < shape.points.GetCount(); ++i) {
        double x = points[i].x / 10.0, y = points[i].y / 10.0;
        if (offset > 0) {
            const double dx = x - centreX, dy = y - centreY;
            const double length = sqrt(dx * dx + dy * dy);
            if (length >= 1e-4) {
                // Corners move along the line from the centre: (6, 8) lies 10 away and with offset
                // 5 becomes (9, 12). The edges between them move by less than the offset.
                x = centreX + dx / length * (length + offset);
                y = centreY + dy / length * (length + offset);
            }
        }
        if (out.Add(TQVector2Dbl(x + 0.5, y + 0.5)) < 0) return false;
    }
    return true;
}

// Turns inclusive tenths into an exclusive pixel rectangle: a right edge of 205 gives 21. A shape
// wholly off the plane yields right <= left or bottom <= top, which callers must treat as empty.
VMRect GetShapeFillArea(const ShapeOutline& shape, int32_t width, int32_t height)
{
    VMRect area(shape.bounds.left / 10, shape.bounds.top / 10, shape.bounds.right / 10 + 1,
                shape.bounds.bottom / 10 + 1);
    if (area.left < 0) area.left = 0;
    if (area.top < 0) area.top = 0;
    if (area.right > width) area.right = width;
    if (area.bottom > height) area.bottom = height;
    return area;
}

// Fractional sizes count as the next whole one: 2.3 becomes 3 and is odd, 4.0 stays even.
bool IsOddTipSize(double size)
{
    return (static_cast<int64_t>(ceil(size)) & 1) != 0;
}
