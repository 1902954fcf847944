// Clipping, the grid walk, point-list bounds and the outline generators.
#include "raster/geometry/TQClip.h"

#include <math.h>

namespace {

const double kEpsilon = 1e-6;
const double kCellBias = 5e-7;
// 2 pi rounded to single precision, as the integer polygon generator takes it.
const double kTwoPiSingle = 6.283185005187988;
const double kTwoPi = 6.283185307179586;
// Up to this width or height the ellipse steps fit 32-bit integers.
const int32_t kEllipseIntegerLimit = 1624;

int32_t ClampToInt32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The Liang-Barsky test of one edge: p the directed extent, q the distance
// from the edge (inside when positive).
bool ClipEdge(double p, double q, double& t0, double& t1)
{
    if (p < 0.0) {
        const double r = q / p;
        if (r > t1) return false;
        if (r > t0) t0 = r;
    } else if (p > 0.0) {
        const double r = q / p;
        if (r < t0) return false;
        if (r < t1) t1 = r;
    } else if (q < 0.0) {
        return false;
    }
    return true;
}

// Writes an outline into a point array sized once for the whole shape;
// when that block is refused it appends point by point and stops at the
// first refusal. Points are read back by index while the outline is
// mirrored.
class OutlineWriter {
public:
    OutlineWriter(VMClassArray<VMPoint>& points, int64_t expected) : points_(points), count_(0), failed_(false)
    {
        points_.SetSize(0);
        if (expected > 0 && expected <= INT32_MAX) points_.SetSize(static_cast<int32_t>(expected));
    }

    void Put(int32_t x, int32_t y)
    {
        if (failed_) return;
        if (count_ < points_.GetCount()) {
            VMPoint* p = points_.ElementAt(count_);
            p->x = x;
            p->y = y;
            ++count_;
            return;
        }
        const VMPoint p(x, y);
        if (points_.Append(&p) < 0) {
            failed_ = true;
            return;
        }
        ++count_;
    }

    int32_t GetCount() const { return count_; }
    VMPoint Get(int32_t i) const { return *points_.ElementAt(i); }
    void Set(int32_t i, const VMPoint& p) { points_.ElementAt(i)->CopyFrom(&p); }
    // Drops the points from n on.
    void Truncate(int32_t n)
    {
        if (n >= 0 && n < count_) count_ = n;
    }
    // Drops the point at i.
    void RemoveAt(int32_t i)
    {
        for (int32_t k = i; k + 1 < count_; ++k) Set(k, Get(k + 1));
        --count_;
    }

    // Trims the array to the points written, moves them by the centre and
    // removes those outside the clip (right and bottom exclusive).
    void Finish(int32_t centerX, int32_t centerY, const VMRect* clip)
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < count_; ++i) {
            VMPoint* p = points_.ElementAt(i);
            const int32_t x = ClampToInt32(static_cast<int64_t>(p->x) + centerX);
            const int32_t y = ClampToInt32(static_cast<int64_t>(p->y) + centerY);
            if (clip && (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom)) continue;
            VMPoint* q = points_.ElementAt(kept++);
            q->x = x;
            q->y = y;
        }
        points_.SetSize(kept);
    }

private:
    VMClassArray<VMPoint>& points_;
    int32_t count_;
    bool failed_;
};

// Completes a quarter outline from (0, +ry) to (+rx, 0) to the whole
// shape: the y mirror with the height's parity, then the x mirror with the
// width's parity (an even size mirrors to -v - 1 and includes the mirror of
// the last point).
void MirrorQuarter(OutlineWriter& w, bool oddHeight, bool oddWidth)
{
    const int32_t quarter = w.GetCount();
    if (quarter == 0) return;
    if (oddHeight) {
        for (int32_t i = quarter - 2; i >= 0; --i) {
            const VMPoint p = w.Get(i);
            w.Put(p.x, -p.y);
        }
    } else {
        const VMPoint last = w.Get(quarter - 1);
        w.Put(last.x, -last.y - 1);
        for (int32_t i = quarter - 2; i >= 0; --i) {
            const VMPoint p = w.Get(i);
            w.Put(p.x, -p.y - 1);
        }
    }
    const int32_t half = w.GetCount();
    if (oddWidth) {
        for (int32_t i = half - 2; i >= 1; --i) {
            const VMPoint p = w.Get(i);
            w.Put(-p.x, p.y);
        }
    } else {
        const VMPoint last = w.Get(half - 1);
        w.Put(-last.x - 1, last.y);
        for (int32_t i = half - 2; i >= 0; --i) {
            const VMPoint p = w.Get(i);
            w.Put(-p.x - 1, p.y);
        }
    }
}

// Inserts the points between the last point of region 1 (at end - 1) and
// the first point of region 2 (at end) when the two do not touch. On flat
// or narrow ellipses each region stops at its own slope test and the two
// can end a few pixels apart (for 32 x 5 region 1 stops at (14, 1) and
// region 2 starts at (16, 0)); the outline would have holes there. The
// bridge runs along the longer side of the gap, one point per column (or
// row), each at the ellipse rounded to the nearest pixel by the midpoint
// test, the ellipse's own side kept on a tie. It stays inside the box of
// the two end points, so the extents do not change, and every step moves
// at most one pixel on each axis. A transposed ellipse gets the transposed
// bridge.
template <typename N>
void BridgeEllipseRegions(OutlineWriter& w, int32_t end, N a2, N b2)
{
    if (end <= 0 || end >= w.GetCount()) return;
    const VMPoint from = w.Get(end - 1);
    const VMPoint to = w.Get(end);
    const int32_t dx = to.x - from.x;  // the quarter runs right and down
    const int32_t dy = from.y - to.y;
    if (dx <= 1 && dy <= 1) return;
    const int32_t gap = (dx >= dy ? dx : dy) - 1;
    const int32_t count = w.GetCount();
    // Room for the bridge at the end, then the region-2 points moved up.
    for (int32_t i = 0; i < gap; ++i) w.Put(0, 0);
    if (w.GetCount() != count + gap) {
        w.Truncate(count);  // the array could not grow: the outline stays as it was
        return;
    }
    for (int32_t i = count - 1; i >= end; --i) w.Set(i + gap, w.Get(i));
    const N four = 4;
    const N limit = four * a2 * b2;
    int32_t x = from.x;
    int32_t y = from.y;
    for (int32_t i = 0; i < gap; ++i) {
        if (dx >= dy) {
            // Column x + 1: y falls by at most one per column and must still
            // reach to.y by to.x.
            ++x;
            int32_t low = y - 1 > to.y ? y - 1 : to.y;
            const int32_t high = y < to.y + (to.x - x) ? y : to.y + (to.x - x);
            if (low > high) low = high;
            y = high;
            // Down while the midpoint (x, y - 1/2) lies outside the ellipse.
            while (y > low) {
                const N my = 2 * static_cast<N>(y) - 1;
                if (four * b2 * static_cast<N>(x) * static_cast<N>(x) + a2 * my * my <= limit) break;
                --y;
            }
        } else {
            // Row y - 1: x grows by at most one per row and must still reach
            // to.x by to.y.
            --y;
            int32_t low = x > to.x - (y - to.y) ? x : to.x - (y - to.y);
            const int32_t high = x + 1 < to.x ? x + 1 : to.x;
            if (low > high) low = high;
            x = high;
            // Left while the midpoint (x - 1/2, y) lies outside the ellipse.
            while (x > low) {
                const N mx = 2 * static_cast<N>(x) - 1;
                if (b2 * mx * mx + four * a2 * static_cast<N>(y) * static_cast<N>(y) <= limit) break;
                --x;
            }
        }
        w.Set(end + i, VMPoint(x, y));
    }
}

// The quarter of the midpoint ellipse from (0, ry) to (rx, 0), in the
// arithmetic of N (64-bit integers, or doubles for large sizes).
template <typename N>
void WriteEllipseQuarter(OutlineWriter& w, int32_t rx, int32_t ry)
{
    const N a2 = static_cast<N>(rx) * rx;
    const N b2 = static_cast<N>(ry) * ry;
    const N one = 1;
    const N regionA = a2 > one ? a2 : one;
    const N regionB = b2 > one ? b2 : one;

    // Region 1 from (0, ry), stepping x.
    int32_t x = 0;
    int32_t y = ry;
    N e = 2 * b2 + a2 * (1 - 2 * static_cast<N>(ry));
    do {
        w.Put(x, y);
        if (e >= 0) {
            e += 4 * a2 * (1 - static_cast<N>(y));
            --y;
        }
        e += b2 * (4 * static_cast<N>(x) + 6);
        ++x;
    } while (static_cast<N>(y) * regionA >= static_cast<N>(x) * regionB);
    const int32_t regionOneEnd = w.GetCount();

    // Region 2 from (rx, 0), stepping y; written after region 1 and then
    // turned round so that the quarter runs on toward (rx, 0).
    x = rx;
    y = 0;
    e = 2 * a2 + b2 * (1 - 2 * static_cast<N>(rx));
    do {
        w.Put(x, y);
        if (e >= 0) {
            e += 4 * b2 * (1 - static_cast<N>(x));
            --x;
        }
        e += a2 * (4 * static_cast<N>(y) + 6);
        ++y;
    } while (static_cast<N>(x) * regionB >= static_cast<N>(y) * regionA);
    for (int32_t i = regionOneEnd, j = w.GetCount() - 1; i < j; ++i, --j) {
        const VMPoint p = w.Get(i);
        w.Set(i, w.Get(j));
        w.Set(j, p);
    }
    if (regionOneEnd > 0 && regionOneEnd < w.GetCount()) {
        const VMPoint joint = w.Get(regionOneEnd);
        const VMPoint last = w.Get(regionOneEnd - 1);
        if (joint.x == last.x && joint.y == last.y) w.RemoveAt(regionOneEnd);
    }
    BridgeEllipseRegions<N>(w, regionOneEnd, a2, b2);
}

int32_t RoundHalfAway(double v)
{
    return VMTruncateToInt32(v > 0.0 ? v + 0.5 : v - 0.5);
}

// The polygon's start angle reduced to [-step / 2, step / 2].
double ReduceStartAngle(double angle, double step)
{
    double start = fmod(angle, step);
    if (start > step / 2.0)
        start -= step;
    else if (start < -step / 2.0)
        start += step;
    return start;
}

} // namespace

// ---------------------------------------------------------------------------
// Rectangles and segments

TQRectDbl& TQRectDbl::Union(const TQRectDbl& other)
{
    if (other.IsEmpty()) return *this;
    const double xs[2] = {other.left, other.right};
    const double ys[2] = {other.top, other.bottom};
    for (int32_t i = 0; i < 2; ++i) {
        if (IsEmpty()) {
            left = right = xs[i];
            top = bottom = ys[i];
            continue;
        }
        if (xs[i] < left) left = xs[i];
        if (xs[i] > right) right = xs[i];
        if (ys[i] < top) top = ys[i];
        if (ys[i] > bottom) bottom = ys[i];
    }
    return *this;
}

bool TQRectDbl::ClipSegment(TQVector2Dbl& start, TQVector2Dbl& end) const
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    double t0 = 0.0;
    double t1 = 1.0;
    if (!ClipEdge(-dy, start.y - top, t0, t1)) return false;
    if (!ClipEdge(dy, bottom - start.y, t0, t1)) return false;
    if (!ClipEdge(-dx, start.x - left, t0, t1)) return false;
    if (!ClipEdge(dx, right - start.x, t0, t1)) return false;
    const TQVector2Dbl origin = start;
    if (t0 > 0.0 && t0 <= 1.0) start = TQVector2Dbl(origin.x + dx * t0, origin.y + dy * t0);
    if (t1 >= 0.0 && t1 < 1.0) end = TQVector2Dbl(origin.x + dx * t1, origin.y + dy * t1);
    return true;
}

bool ClipSegmentToViewVolume(TQVector4Dbl& start, TQVector4Dbl& end)
{
    const TQVector4Dbl d = end.Subtract(start);
    double t0 = 0.0;
    double t1 = 1.0;
    if (!ClipEdge(-d.z, start.z - 0.0, t0, t1)) return false;
    if (!ClipEdge(d.z, 1.0 - start.z, t0, t1)) return false;
    if (!ClipEdge(-d.y, start.y + 1.0, t0, t1)) return false;
    if (!ClipEdge(d.y, 1.0 - start.y, t0, t1)) return false;
    if (!ClipEdge(-d.x, start.x + 1.0, t0, t1)) return false;
    if (!ClipEdge(d.x, 1.0 - start.x, t0, t1)) return false;
    const TQVector4Dbl origin = start;
    if (t0 > 0.0 && t0 <= 1.0) start.SetAlongRay(origin, d, t0);
    if (t1 >= 0.0 && t1 < 1.0) end.SetAlongRay(origin, d, t1);
    return true;
}

// ---------------------------------------------------------------------------
// Grid walk

void TQGridWalk::Start(double fromX, double fromY, double toX, double toY)
{
    originX = fromX;
    originY = fromY;
    endX = toX;
    endY = toY;
    directionX = toX - fromX;
    directionY = toY - fromY;
    currentX = fromX;
    currentY = fromY;
    cellX = VMTruncateToInt32(floor(fromX + kCellBias));
    cellY = VMTruncateToInt32(floor(fromY + kCellBias));
    crossingX = kNotComputed;
    crossingY = kNotComputed;
    t = 0.0;
    stepX = (directionX > 0.0) ? 1 : (directionX < 0.0 ? -1 : 0);
    stepY = (directionY > 0.0) ? 1 : (directionY < 0.0 ? -1 : 0);
    active = 1;
}

namespace {

// The parameter at which the walk next crosses a cell boundary on one
// axis, or none (kNotComputed) when that lies at or past the end.
double NextCrossing(int32_t cell, int32_t step, double current, double origin, double direction)
{
    double boundary;
    if (step > 0)
        boundary = static_cast<double>(cell) + 1.0;
    else if (fabs(current - cell) < kEpsilon)
        boundary = static_cast<double>(cell) - 1.0;
    else
        boundary = static_cast<double>(cell);
    const double crossing = (boundary - origin) / direction;
    return (crossing >= 1.0) ? TQGridWalk::kNotComputed : crossing;
}

} // namespace

void StepGridWalk(TQGridWalk& walk)
{
    if (!walk.active) return;
    if (fabs(walk.currentX - walk.endX) < kEpsilon && fabs(walk.currentY - walk.endY) < kEpsilon) {
        walk.active = 0;
        return;
    }
    const double none = TQGridWalk::kNotComputed;
    if (walk.crossingX == none && walk.stepX != 0)
        walk.crossingX = NextCrossing(walk.cellX, walk.stepX, walk.currentX, walk.originX, walk.directionX);
    if (walk.crossingY == none && walk.stepY != 0)
        walk.crossingY = NextCrossing(walk.cellY, walk.stepY, walk.currentY, walk.originY, walk.directionY);

    double t;
    if (walk.crossingX == none && walk.crossingY == none) {
        t = 1.0;
    } else if (walk.crossingX < walk.crossingY) {
        t = walk.crossingX;
        walk.crossingX = none;
    } else if (walk.crossingY < walk.crossingX) {
        t = walk.crossingY;
        walk.crossingY = none;
    } else {
        // Through a grid corner: both boundaries at once.
        t = walk.crossingX;
        walk.crossingX = none;
        walk.crossingY = none;
    }
    walk.t = t;
    walk.currentX = walk.originX + walk.directionX * t;
    walk.currentY = walk.originY + walk.directionY * t;
    const int32_t cellX = VMTruncateToInt32(floor(walk.currentX + kCellBias));
    const int32_t cellY = VMTruncateToInt32(floor(walk.currentY + kCellBias));
    if (cellX != walk.cellX) walk.crossingX = none;
    if (cellY != walk.cellY) walk.crossingY = none;
    walk.cellX = cellX;
    walk.cellY = cellY;
}

// ---------------------------------------------------------------------------
// Rectangles and point lists

void ExtendRect(RECT& result, const RECT& current, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    RECT out = current;
    if (right < left || bottom < top) {
        result = out;
        return;
    }
    if (current.right < current.left) {
        out.left = left;
        out.right = right;
    } else {
        if (left < out.left) out.left = left;
        if (right > out.right) out.right = right;
    }
    if (current.bottom < current.top) {
        out.top = top;
        out.bottom = bottom;
    } else {
        if (top < out.top) out.top = top;
        if (bottom > out.bottom) out.bottom = bottom;
    }
    result = out;
}

void GetPointBounds(VMRect& result, int32_t count, const VMPoint* points, bool inclusive)
{
    if (count <= 0 || !points) {
        result = VMRect(0, 0, -1, -1);
        return;
    }
    int32_t minX = points[0].x, maxX = points[0].x;
    int32_t minY = points[0].y, maxY = points[0].y;
    for (int32_t i = 1; i < count; ++i) {
        if (points[i].x < minX) minX = points[i].x;
        if (points[i].x > maxX) maxX = points[i].x;
        if (points[i].y < minY) minY = points[i].y;
        if (points[i].y > maxY) maxY = points[i].y;
    }
    const int32_t extra = inclusive ? 0 : 1;
    result = VMRect(minX, minY, ClampToInt32(static_cast<int64_t>(maxX) + extra),
                    ClampToInt32(static_cast<int64_t>(maxY) + extra));
}

int32_t FindNearestPoint(const VMPoint& point, int32_t count, const VMPoint* points)
{
    if (count <= 0 || !points) return -1;
    int32_t best = -1;
    uint64_t bestSquared = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t dx = static_cast<int64_t>(points[i].x) - point.x;
        const int64_t dy = static_cast<int64_t>(points[i].y) - point.y;
        const uint64_t squared = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
        if (best < 0 || squared < bestSquared) {
            best = i;
            bestSquared = squared;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Outlines

void AppendLinePoints(VMClassArray<VMPoint>& points, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool clear)
{
    if (clear) points.SetSize(0);
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    const bool yMajor = adx < ady;
    const int64_t n = yMajor ? ady : adx;
    const int64_t minor = yMajor ? adx : ady;
    const int32_t sx = dx < 0 ? -1 : 1;
    const int32_t sy = dy < 0 ? -1 : 1;

    const int32_t count = points.GetCount();
    const bool joins = count > 0 && points.ElementAt(count - 1)->x == x0 && points.ElementAt(count - 1)->y == y0;
    if (!joins) {
        const VMPoint first(x0, y0);
        if (points.Append(&first) < 0) return;
    }
    int64_t error = -n;
    int32_t x = x0;
    int32_t y = y0;
    for (int64_t i = 0; i < n; ++i) {
        if (yMajor)
            y += sy;
        else
            x += sx;
        error += 2 * minor;
        if (error >= 0) {
            if (yMajor)
                x += sx;
            else
                y += sy;
            error -= 2 * n;
        }
        const VMPoint p(x, y);
        if (points.Append(&p) < 0) return;
    }
}

void MakeCirclePoints(VMClassArray<VMPoint>& points, int32_t centerX, int32_t centerY, int32_t diameter,
                      const VMRect* clip)
{
    if (diameter <= 0) {
        points.SetSize(0);
        return;
    }
    OutlineWriter w(points, 8 * static_cast<int64_t>(diameter));
    const int32_t r = (diameter - 1) >> 1;

    // The octant from (0, r) toward the diagonal.
    int64_t d = 3 - 2 * static_cast<int64_t>(r);
    int32_t x = 0;
    int32_t y = r;
    do {
        w.Put(x, y);
        if (d < 0) {
            d += 4 * static_cast<int64_t>(x) + 6;
        } else {
            d += 4 * (static_cast<int64_t>(x) - y) + 10;
            --y;
        }
        ++x;
    } while (y >= x);

    // The quarter to (r, 0): the octant mirrored about the diagonal, in
    // reverse, without repeating a point on the diagonal.
    const int32_t octant = w.GetCount();
    for (int32_t i = octant - 1; i >= 0; --i) {
        const VMPoint p = w.Get(i);
        if (i == octant - 1 && p.x == p.y) continue;
        w.Put(p.y, p.x);
    }
    const bool odd = (diameter & 1) != 0;
    MirrorQuarter(w, odd, odd);
    w.Finish(centerX, centerY, clip);
}

void MakeEllipsePoints(VMClassArray<VMPoint>& points, int32_t centerX, int32_t centerY, int32_t width, int32_t height,
                       const VMRect* clip)
{
    if (width <= 0 || height <= 0) {
        points.SetSize(0);
        return;
    }
    OutlineWriter w(points, 4 * (static_cast<int64_t>(width) + height));
    const int32_t rx = width >> 1;
    const int32_t ry = height >> 1;
    if (width > kEllipseIntegerLimit || height > kEllipseIntegerLimit)
        WriteEllipseQuarter<double>(w, rx, ry);
    else
        WriteEllipseQuarter<int64_t>(w, rx, ry);
    MirrorQuarter(w, (height & 1) != 0, (width & 1) != 0);
    w.Finish(centerX, centerY, clip);
}

void MakeRegularPolygonPoints(VMClassArray<VMPoint>& points, int32_t centerX, int32_t centerY, int32_t n,
                              double radius, double angle)
{
    points.SetSize(0);
    if (n < 3 || !(radius >= 1.0)) return;
    OutlineWriter w(points, n);
    const double start = ReduceStartAngle(angle, kTwoPiSingle / n);
    for (int32_t i = 0; i < n; ++i) {
        const double a = i * kTwoPiSingle / n + start;
        w.Put(RoundHalfAway(sin(a) * radius), ClampToInt32(-static_cast<int64_t>(RoundHalfAway(cos(a) * radius))));
    }
    w.Finish(centerX, centerY, nullptr);
}

void MakeRegularPolygonPointsDbl(TQArray<TQVector2Dbl>& points, const TQVector2Dbl& center, int32_t n, double radius,
                                 double angle)
{
    points.SetSize(0);
    if (n < 3 || !(radius >= 1.0)) return;
    if (!points.SetSize(n)) return;
    const double start = ReduceStartAngle(angle, kTwoPi / n);
    for (int32_t i = 0; i < n; ++i) {
        const double a = i * kTwoPi / n + start;
        points[i] = TQVector2Dbl(center.x + sin(a) * radius, center.y - cos(a) * radius);
    }
}
