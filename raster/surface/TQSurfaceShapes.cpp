// Filled polygons, circle and ellipse outlines of the surfaces.
#include "raster/surface/TQSurfaceDraw.h"

#include "core/vm/VMClassArray.h"
#include "raster/geometry/TQClip.h"
#include "raster/surface/TQSurfaceDraw_p.h"

using namespace tqsurface;

namespace {

struct Point64 {
    int64_t x, y;
};

// Each clipping pass at most doubles the points (an edge emits at most two).
const int32_t kClipCapacity = kTQSurfaceMaxPolygonPoints * 16;

// One Sutherland-Hodgman pass against the boundary `axis` (0 x, 1 y) =
// `limit`, keeping the side where the coordinate is >= limit (keepAbove)
// or <= limit. Crossings in integers with truncating division.
int32_t ClipPass(const Point64* in, int32_t n, Point64* out, int32_t axis, int64_t limit, bool keepAbove)
{
    int32_t m = 0;
    if (n < 1) return 0;
    auto inside = [&](const Point64& p) {
        const int64_t v = axis == 0 ? p.x : p.y;
        return keepAbove ? v >= limit : v <= limit;
    };
    auto crossing = [&](const Point64& q, const Point64& p) {
        // The point of the edge from Q to P on the boundary, computed from P.
        if (axis == 0) {
            return Point64{limit, p.y + (q.y - p.y) * (limit - p.x) / (q.x - p.x)};
        }
        return Point64{p.x + (q.x - p.x) * (limit - p.y) / (q.y - p.y), limit};
    };
    Point64 q = in[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        const Point64 p = in[i];
        const bool pIn = inside(p), qIn = inside(q);
        if (pIn && !qIn) {
            if (m < kClipCapacity) out[m++] = crossing(q, p);
            if (m < kClipCapacity) out[m++] = p;
        } else if (pIn) {
            if (m < kClipCapacity) out[m++] = p;
        } else if (qIn) {
            if (m < kClipCapacity) out[m++] = crossing(q, p);
        }
        q = p;
    }
    return m;
}

template <class Plot>
void FillSpan(const Plot& plot, int64_t width, int64_t row, int64_t a, int64_t b)
{
    int64_t from = a < b ? a : b;
    int64_t to = a < b ? b : a;
    if (from < 0) from = 0;
    if (to > width) to = width;
    for (int64_t x = from; x < to; ++x) plot(x, row);
}

// One triangle: rows from the top point's row to the row above the bottom
// point, spans between the long edge and the current short edge (16.16).
template <class Plot>
void FillTriangle(const Plot& plot, int64_t width, int64_t height, Point64 p[3])
{
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = i + 1; j < 3; ++j) {
            if (p[j].y < p[i].y) {
                const Point64 t = p[i];
                p[i] = p[j];
                p[j] = t;
            }
        }
    }
    const Point64 a = p[0], b = p[1], c = p[2];
    if (c.y == a.y) return;
    int64_t longX = a.x * 65536;
    const int64_t longStep = (c.x - a.x) * 65536 / (c.y - a.y);
    int64_t row = a.y;
    const Point64 upper[2] = {a, b};
    const Point64 lower[2] = {b, c};
    for (int32_t edge = 0; edge < 2; ++edge) {
        const Point64 u = upper[edge], l = lower[edge];
        if (l.y == u.y) continue;
        const int64_t step = (l.x - u.x) * 65536 / (l.y - u.y);
        int64_t shortX = u.x * 65536 + (row - u.y) * step;
        for (; row < l.y; ++row) {
            if (row >= 0 && row < height) FillSpan(plot, width, row, shortX >> 16, longX >> 16);
            shortX += step;
            longX += longStep;
        }
    }
}

} // namespace

int32_t ClipPolygonToRect(int32_t width, int32_t height, int32_t count, const VMPoint* points, VMPoint* out)
{
    if (count < 1 || count > kTQSurfaceMaxPolygonPoints || !points || !out) return 0;
    Point64 a[kClipCapacity], b[kClipCapacity];
    for (int32_t i = 0; i < count; ++i) a[i] = Point64{points[i].x, points[i].y};
    int32_t n = ClipPass(a, count, b, 0, 0, true);
    n = ClipPass(b, n, a, 0, width, false);
    n = ClipPass(a, n, b, 1, 0, true);
    n = ClipPass(b, n, a, 1, height, false);
    for (int32_t i = 0; i < n; ++i) {
        out[i].x = static_cast<int32_t>(a[i].x);
        out[i].y = static_cast<int32_t>(a[i].y);
    }
    return n;
}

void SurfaceFillPolygon(const TQSurfacePixels& s, int32_t count, const VMPoint* points, const TQPixelEffect& effect)
{
    if (s.IsEmpty() || count < 3 || count > kTQSurfaceMaxPolygonPoints || !points) return;
    VMPoint clipped[kClipCapacity];
    const int32_t n = ClipPolygonToRect(s.width, s.height, count, points, clipped);
    if (n < 3) return;
    WithPlotter(s, effect, [&](const auto& plot) {
        for (int32_t i = 1; i + 1 < n; ++i) {
            Point64 t[3] = {{clipped[0].x, clipped[0].y}, {clipped[i].x, clipped[i].y},
                            {clipped[i + 1].x, clipped[i + 1].y}};
            FillTriangle(plot, s.width, s.height, t);
        }
    });
}

namespace {

// The midpoint walk of the 32-bit surfaces: the right and lower half
// centred on (cx, cy), the left and upper half on (cx - e, cy - e); no
// pixel plotted twice.
template <class Plot>
void PlotCircle(const Plot& plot, const Box& box, int64_t cx, int64_t cy, int64_t diameter)
{
    const int64_t r = (diameter - 1) >> 1;
    const int64_t e = (diameter & 1) == 0 ? 1 : 0;
    const bool odd = e == 0;
    if (cx + r < box.left || cy + r < box.top || cx - e - r >= box.right || cy - e - r >= box.bottom) return;
    auto put = [&](int64_t x, int64_t y) {
        if (box.Contains(x, y)) plot(x, y);
    };
    int64_t i = 0, y = r, decision = 3 - 2 * r;
    while (y >= i) {
        put(cx + i, cy + y);
        if (diameter != 1) put(cx - e - i, cy - e - y);
        if (y != i) {
            put(cx + y, cy + i);
            put(cx - e - y, cy - e - i);
        }
        if (!(i == 0 && odd)) {
            put(cx + i, cy - e - y);
            put(cx - e - i, cy + y);
            if (y != i) {
                put(cx + y, cy - e - i);
                put(cx - e - y, cy + i);
            }
        }
        if (decision < 0) {
            decision += 4 * i + 6;
        } else {
            decision += 4 * (i - y) + 10;
            y -= 1;
        }
        i += 1;
    }
}

template <class Plot>
void PlotPoints(const Plot& plot, const VMClassArray<VMPoint>& points, int64_t width, int64_t height)
{
    const int32_t n = points.GetCount();
    const VMPoint* data = points.GetData();
    for (int32_t i = 0; i < n; ++i) {
        const VMPoint& p = data[i];
        // The generators clip already; the test keeps a stray point out.
        if (p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) plot(p.x, p.y);
    }
}

} // namespace

void SurfaceApplyCircle(const TQSurfacePixels& s, int32_t centreX, int32_t centreY, int32_t diameter,
                        const TQPixelEffect& effect, const VMRect* clip)
{
    if (s.IsEmpty() || diameter <= 0) return;
    const Box box = SurfaceBox(s.width, s.height, clip);
    if (box.IsEmpty()) return;
    if (s.bitCount == 16) {
        // The 16-bit surface takes the outline from the shape generator.
        const VMRect rect(static_cast<int32_t>(box.left), static_cast<int32_t>(box.top),
                          static_cast<int32_t>(box.right), static_cast<int32_t>(box.bottom));
        VMClassArray<VMPoint> points;
        MakeCirclePoints(points, centreX, centreY, diameter, &rect);
        WithPlotter(s, effect, [&](const auto& plot) { PlotPoints(plot, points, s.width, s.height); });
        return;
    }
    WithPlotter(s, effect, [&](const auto& plot) { PlotCircle(plot, box, centreX, centreY, diameter); });
}

void SurfaceApplyEllipse(const TQSurfacePixels& s, int32_t centreX, int32_t centreY, int32_t width, int32_t height,
                         const TQPixelEffect& effect)
{
    if (s.IsEmpty() || width <= 0 || height <= 0) return;
    const VMRect rect(0, 0, s.width, s.height);
    VMClassArray<VMPoint> points;
    MakeEllipsePoints(points, centreX, centreY, width, height, &rect);
    WithPlotter(s, effect, [&](const auto& plot) { PlotPoints(plot, points, s.width, s.height); });
}
