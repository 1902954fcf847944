// TransformRegion: corner classification, point mapping, bounds, source
// rectangle changes and drawing through the transform.
#include "document/TransformRegion.h"

#include <math.h>

#include "raster/geometry/TQMatrix.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

const double kEpsilon = 1e-6;

// Place in the source of corners 0 to 3 (top-left, top-right, bottom-right,
// bottom-left) in units of the source's width and height.
const TQVector2Dbl kQuadUnits[4] = {TQVector2Dbl(0, 0), TQVector2Dbl(1, 0), TQVector2Dbl(1, 1), TQVector2Dbl(0, 1)};

double Cross(const TQVector2Dbl& a, const TQVector2Dbl& b)
{
    return a.x * b.y - a.y * b.x;
}

TQVector2Dbl Unit(const TQVector2Dbl& from, const TQVector2Dbl& to)
{
    TQVector2Dbl d;
    d.SetDirection(from, to);
    return d;
}

void Swap(TQVector2Dbl& a, TQVector2Dbl& b)
{
    const TQVector2Dbl t = a;
    a = b;
    b = t;
}

void QuadDirections(const TQVector2Dbl corners[4], TQVector2Dbl directions[4])
{
    for (int32_t k = 0; k < 4; ++k) directions[k] = Unit(corners[k], corners[(k + 1) & 3]);
}

// Whether segment a0-a1 and segment b0-b1 cross: their lines are not
// parallel and the intersection lies within both (parameters 0..1).
bool SegmentsCross(const TQVector2Dbl& a0, const TQVector2Dbl& a1, const TQVector2Dbl& b0, const TQVector2Dbl& b1)
{
    if (fabs(Cross(Unit(a0, a1), Unit(b0, b1))) < kEpsilon) return false;
    const TQVector2Dbl da = a1.Subtract(a0), db = b1.Subtract(b0), ab = b0.Subtract(a0);
    const double det = Cross(da, db);
    if (det == 0.0) return false;
    const double s = Cross(ab, db) / det;
    const double t = Cross(ab, da) / det;
    return s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0;
}

bool InsideRoot(double value)
{
    return value >= 0.000001 && value < 1.000001;
}

int32_t MaxInt(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int32_t FloorToInt(double value)
{
    return VMTruncateToInt32(floor(value));
}

} // namespace

int32_t ClassifyQuad(TQVector2Dbl corners[4], TQVector2Dbl units[4], TQVector2Dbl directions[4],
                     const TQVector2Dbl input[4])
{
    int32_t start = 0;
    for (int32_t k = 1; k < 4; ++k) {
        if (input[k].y < input[start].y || (input[k].y == input[start].y && input[k].x < input[start].x)) start = k;
    }
    for (int32_t k = 0; k < 4; ++k) {
        corners[k] = input[(start + k) & 3];
        units[k] = kQuadUnits[(start + k) & 3];
    }
    QuadDirections(corners, directions);
    // Every quad turns the same way round (clockwise on the canvas).
    if (Cross(directions[0], Unit(corners[0], corners[3])) < -kEpsilon) {
        Swap(corners[1], corners[3]);
        Swap(units[1], units[3]);
        QuadDirections(corners, directions);
    }
    if (SegmentsCross(corners[1], corners[2], corners[3], corners[0])) {
        Swap(corners[2], corners[3]);
        Swap(units[2], units[3]);
        QuadDirections(corners, directions);
        return 1;
    }
    if (SegmentsCross(corners[0], corners[1], corners[2], corners[3])) {
        Swap(corners[1], corners[2]);
        Swap(units[1], units[2]);
        QuadDirections(corners, directions);
        return 2;
    }
    for (int32_t i = 0; i < 4; ++i) {
        // The triangle of the other three corners, in the quad's own turn.
        const int32_t order[3] = {(i + 2) & 3, (i + 3) & 3, (i + 1) & 3};
        const TQVector2Dbl t[3] = {corners[order[0]], corners[order[1]], corners[order[2]]};
        const TQVector2Dbl d[3] = {Unit(t[2], t[0]), Unit(t[0], t[1]), Unit(t[1], t[2])};
        bool inside = true;
        for (int32_t k = 0; k < 3 && inside; ++k) inside = Cross(d[k], Unit(t[k], corners[i])) >= -kEpsilon;
        if (!inside) continue;
        const TQVector2Dbl inner = corners[i];
        const TQVector2Dbl innerUnit = units[i];
        const TQVector2Dbl u[3] = {units[order[0]], units[order[1]], units[order[2]]};
        for (int32_t k = 0; k < 3; ++k) {
            corners[k] = t[k];
            units[k] = u[k];
            directions[k] = d[k];
        }
        corners[3] = inner;
        units[3] = innerUnit;
        directions[3] = TQVector2Dbl();
        return 3;
    }
    return 0;
}

TransformRegion::TransformRegion() : bilinear(0), supersampling(0), warpOption(0) {}

TransformRegion::TransformRegion(const TransformRegion& other)
    : sourceRect(other.sourceRect),
      bilinear(other.bilinear),
      supersampling(other.supersampling),
      warpOption(other.warpOption)
{
    for (int32_t k = 0; k < 4; ++k) corners[k] = other.corners[k];
}

TransformRegion& TransformRegion::operator=(const TransformRegion& other)
{
    sourceRect = other.sourceRect;
    for (int32_t k = 0; k < 4; ++k) corners[k] = other.corners[k];
    bilinear = other.bilinear;
    supersampling = other.supersampling;
    warpOption = other.warpOption;
    return *this;
}

TransformRegion::~TransformRegion() {}

bool TransformRegion::IsTransformed() const
{
    if (sourceRect.IsEmpty()) return false;
    const TQVector2Dbl* c = corners;
    const bool upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[0].x == c[3].x;
    if (!upright) return true;
    const double width = double(sourceRect.right) - sourceRect.left;
    const double height = double(sourceRect.bottom) - sourceRect.top;
    return floor(c[1].x - c[0].x + 1) != width || floor(c[3].y - c[0].y + 1) != height;
}

void TransformRegion::GetBounds(VMRect& out) const
{
    out = VMRect();
    if (sourceRect.IsEmpty()) return;
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int32_t k = 1; k < 4; ++k) {
        minX = fmin(minX, corners[k].x);
        maxX = fmax(maxX, corners[k].x);
        minY = fmin(minY, corners[k].y);
        maxY = fmax(maxY, corners[k].y);
    }
    out = VMRect(FloorToInt(minX), FloorToInt(minY), FloorToInt(maxX) + 1, FloorToInt(maxY) + 1);
}

void TransformRegion::SetSourceRect(const VMRect& rect, bool reset)
{
    const int32_t W = rect.right - rect.left;
    const int32_t H = rect.bottom - rect.top;
    if (W < 1 || H < 1) return;
    TQVector2Dbl* c = corners;
    if (!reset && IsTransformed()) {
        const int32_t w = sourceRect.right - sourceRect.left;
        const int32_t h = sourceRect.bottom - sourceRect.top;
        const double newW = MaxInt(3, W - 1), newH = MaxInt(3, H - 1);
        const double oldW = MaxInt(3, w - 1), oldH = MaxInt(3, h - 1);
        const double sx = newW / oldW, sy = newH / oldH;
        // Worked out about the old corner 0; the move of the rectangle's
        // top-left corner is added to every corner at the end.
        const TQVector2Dbl edge1 = c[1].Subtract(c[0]).Scale(sx);
        const TQVector2Dbl edge3 = c[3].Subtract(c[0]).Scale(sy);
        const TQVector2Dbl c1 = c[0].Add(edge1);
        const TQVector2Dbl c3 = c[0].Add(edge3);
        TQVector2Dbl c2;
        const TQVector2Dbl far = c[0].Add(c[1].Subtract(c[0])).Add(c[3].Subtract(c[0]));
        if (fabs(c[2].x - far.x) <= kEpsilon && fabs(c[2].y - far.y) <= kEpsilon) {
            c2 = c[0].Add(edge1).Add(edge3);
        } else {
            // From the new corner 1 towards the old bottom edge at sx, and from
            // the new corner 3 towards the old right edge at sy.
            const TQVector2Dbl p = c[3].Add(c[2].Subtract(c[3]).Scale(sx));
            const TQVector2Dbl q = c[1].Add(c[2].Subtract(c[1]).Scale(sy));
            const TQVector2Dbl d1 = p.Subtract(c1), d2 = q.Subtract(c3);
            const double det = Cross(d1, d2);
            if (fabs(det) <= kEpsilon) {
                const double ratio = (newH * newH + newW * newW) / (oldH * oldH + oldW * oldW);
                c2 = c[0].Add(c[2].Subtract(c[0]).Scale(ratio));
            } else {
                c2 = c1.Add(d1.Scale(Cross(c3.Subtract(c1), d2) / det));
            }
        }
        const TQVector2Dbl move(double(rect.left) - sourceRect.left, double(rect.top) - sourceRect.top);
        c[0] = c[0].Add(move);
        c[1] = c1.Add(move);
        c[2] = c2.Add(move);
        c[3] = c3.Add(move);
    } else {
        const double ox = c[0].x - (sourceRect.IsEmpty() ? 0 : sourceRect.left);
        const double oy = c[0].y - (sourceRect.IsEmpty() ? 0 : sourceRect.top);
        const double left = rect.left + ox, top = rect.top + oy;
        const double right = left + MaxInt(4, W) - 1, bottom = top + MaxInt(4, H) - 1;
        c[0] = TQVector2Dbl(left, top);
        c[1] = TQVector2Dbl(right, top);
        c[2] = TQVector2Dbl(right, bottom);
        c[3] = TQVector2Dbl(left, bottom);
    }
    sourceRect = rect;
}

bool TransformRegion::Contains(const TQVector2Dbl& point) const
{
    if (sourceRect.IsEmpty()) return false;
    TQVector2Dbl q[4], units[4], directions[4];
    const int32_t kind = ClassifyQuad(q, units, directions, corners);
    const int32_t edges = kind == 3 ? 3 : 4;
    for (int32_t k = 0; k < edges; ++k) {
        if (Cross(directions[k], Unit(q[k], point)) < -kEpsilon) return false;
    }
    return true;
}

void TransformRegion::MapToCanvas(VMPoint& out, const VMPoint& point) const
{
    if (sourceRect.IsEmpty()) {
        out = point;
        return;
    }
    const int32_t w = sourceRect.right - sourceRect.left;
    const int32_t h = sourceRect.bottom - sourceRect.top;
    const double u = (double(point.x) - sourceRect.left - 1) / MaxInt(3, w - 1);
    const double v = (double(point.y) - sourceRect.top - 1) / MaxInt(3, h - 1);
    const TQVector2Dbl* c = corners;
    const TQVector2Dbl top = c[0].Add(c[1].Subtract(c[0]).Scale(u));
    const TQVector2Dbl bottom = c[3].Add(c[2].Subtract(c[3]).Scale(u));
    const TQVector2Dbl left = c[0].Add(c[3].Subtract(c[0]).Scale(v));
    const TQVector2Dbl right = c[1].Add(c[2].Subtract(c[1]).Scale(v));
    const TQVector2Dbl d1 = bottom.Subtract(top), d2 = right.Subtract(left);
    const double det = Cross(d1, d2);
    if (fabs(det) <= kEpsilon) return;
    const TQVector2Dbl hit = top.Add(d1.Scale(Cross(left.Subtract(top), d2) / det));
    out = VMPoint(FloorToInt(hit.x), FloorToInt(hit.y));
}

bool TransformRegion::MapToSource(VMPoint& out, const VMPoint& point) const
{
    out = point;
    if (sourceRect.IsEmpty()) return false;
    TQVector2Dbl q[4], units[4], directions[4];
    if (ClassifyQuad(q, units, directions, corners) == 3) return false;
    // p = q0 + s b + t c + s t d, solved for s by eliminating t.
    const TQVector2Dbl e(double(point.x) - q[0].x, double(point.y) - q[0].y);
    const TQVector2Dbl b = q[1].Subtract(q[0]);
    const TQVector2Dbl c = q[3].Subtract(q[0]);
    const TQVector2Dbl d = q[0].Subtract(q[1]).Add(q[2]).Subtract(q[3]);
    const double qa = Cross(b, d);
    const double qb = Cross(b, c) - Cross(e, d);
    const double qc = -Cross(e, c);
    // t for a given s; -1 (outside) when its divisor vanishes.
    auto solveT = [&](double s) {
        const TQVector2Dbl den = c.Add(d.Scale(s));
        if (fabs(den.x) >= fabs(den.y)) return fabs(den.x) < kEpsilon ? -1.0 : (e.x - s * b.x) / den.x;
        return fabs(den.y) < kEpsilon ? -1.0 : (e.y - s * b.y) / den.y;
    };
    double s = -1, t = -1;
    if (fabs(qa) < kEpsilon) {
        if (fabs(qb) < kEpsilon) return false;
        s = -qc / qb;
        t = solveT(s);
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc < kEpsilon) return false;
        const double root = sqrt(disc);
        const double s1 = (-qb + root) / (2 * qa), s2 = (-qb - root) / (2 * qa);
        const double t1 = solveT(s1), t2 = solveT(s2);
        const bool ok1 = InsideRoot(s1) && InsideRoot(t1), ok2 = InsideRoot(s2) && InsideRoot(t2);
        if (ok1 && ok2) {
            const bool second = s2 * s2 + t2 * t2 < s1 * s1 + t1 * t1;
            s = second ? s2 : s1;
            t = second ? t2 : t1;
        } else if (ok1 || ok2) {
            s = ok1 ? s1 : s2;
            t = ok1 ? t1 : t2;
        }
    }
    if (!InsideRoot(s) || !InsideRoot(t)) return false;
    const double w0 = (1 - s) * (1 - t), w1 = s * (1 - t), w2 = s * t, w3 = (1 - s) * t;
    const double U = units[0].x * w0 + units[1].x * w1 + units[2].x * w2 + units[3].x * w3;
    const double V = units[0].y * w0 + units[1].y * w1 + units[2].y * w2 + units[3].y * w3;
    const double w = double(sourceRect.right) - sourceRect.left;
    const double h = double(sourceRect.bottom) - sourceRect.top;
    out = VMPoint(FloorToInt(w * U), FloorToInt(h * V));
    return true;
}

void TransformRegion::DrawImage(const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, TQColor64* target,
                                int32_t targetWidth, int32_t targetHeight, bool quality) const
{
    if (sourceRect.IsEmpty() || !source || !target) return;
    const TQVector2Dbl* c = corners;
    VMRect bounds;
    GetBounds(bounds);
    const int32_t x0 = FloorToInt(c[0].x), y0 = FloorToInt(c[0].y);
    // The matrix maps each target pixel (x, y, 1) to its source pixel.
    TQMatrix3Int m = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
    bool exact = false;
    if (c[0].x == c[3].x && c[0].y == c[1].y && c[1].x == c[2].x && c[3].y == c[2].y &&
        VMTruncateToInt32(fabs(c[1].x - c[0].x)) + 1 == sourceWidth &&
        VMTruncateToInt32(fabs(c[3].y - c[0].y)) + 1 == sourceHeight) {
        // Moved, and mirrored in x when x1 < x0, in y when y3 < y0.
        const int32_t sx = c[1].x < c[0].x ? -1 : 1, sy = c[3].y < c[0].y ? -1 : 1;
        m.m[0][0] = sx;
        m.m[2][0] = -x0 * sx;
        m.m[1][1] = sy;
        m.m[2][1] = -y0 * sy;
        exact = true;
    } else if (c[0].x == c[1].x && c[0].y == c[3].y && c[1].y == c[2].y && c[3].x == c[2].x &&
               VMTruncateToInt32(fabs(c[3].x - c[0].x)) + 1 == sourceHeight &&
               VMTruncateToInt32(fabs(c[1].y - c[0].y)) + 1 == sourceWidth) {
        // A quarter turn: source columns run from corner 0 towards corner 1
        // (along y), source rows towards corner 3 (along x).
        const int32_t a = c[3].x < c[0].x ? -1 : 1, b = c[1].y < c[0].y ? -1 : 1;
        m.m[1][0] = b;
        m.m[2][0] = -y0 * b;
        m.m[0][1] = a;
        m.m[2][1] = -x0 * a;
        exact = true;
    }
    if (exact) {
        RemapPixelRect(target, targetWidth, targetHeight, bounds.left, bounds.top, source, sourceWidth, sourceHeight,
                       m, bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr);
        return;
    }
    TQVector2Dbl q[4], units[4], directions[4];
    int32_t kind = ClassifyQuad(q, units, directions, corners);
    if (kind == 3) {
        // A concave quad: the warp kernel takes no triangle order, so the
        // bilinear patch of the corners in their own order is drawn (order
        // 0 goes round the quad), the patch MapToCanvas maps through. Its
        // points are blends of the corners, so the drawing stays within
        // (half a pixel of) the triangle of the outer corners that Contains
        // tests.
        for (int32_t k = 0; k < 4; ++k) {
            q[k] = corners[k];
            units[k] = kQuadUnits[k];
        }
        kind = 0;
    }
    double points[8], texture[8];
    for (int32_t k = 0; k < 4; ++k) {
        points[2 * k] = q[k].x;
        points[2 * k + 1] = q[k].y;
        texture[2 * k] = units[k].x;
        texture[2 * k + 1] = units[k].y;
    }
    WarpPixelsToQuad(target, targetWidth, targetHeight, source, sourceWidth, sourceHeight, points, texture, kind,
                     quality ? supersampling : uint8_t(0), quality && bilinear, nullptr, 0, quality && warpOption,
                     nullptr);
}
