/*
 * Carries path points, brush sizes and gradient terms through a free transform. MapPathCPGeometry
 * sends a control point's three positions through PathPointMapping::Map, which picks the matrix or
 * MapPointToQuad; the float overload then passes each coordinate through ToStored.
 * TransformBrushFactor gives the matching size factor, in the form ScaleShapeGradientTerms takes.
 */
#include "paths/PathTransform.h"

#include <math.h>

namespace {

float ToStored(double value, float unchanged)
{
    // Only NaN differs from itself. It must be caught first, since both limit tests are false for
    // it and the cast would pass it on.
    if (value != value) return unchanged;
    if (value < -kPathCoordinateLimit) return -kPathCoordinateLimit;
    if (value > kPathCoordinateLimit) return kPathCoordinateLimit;
    return static_cast<float>(value);
}

} // namespace

TQVector2Dbl MapPointToQuad(const VMRect& source, const TQVector2Dbl corners[4], const TQVector2Dbl& p)
{
    if (source.right <= source.left || source.bottom <= source.top) return p;
    // The last pixel, not the exclusive edge, lands on the far corner: with left 10 and right 20,
    // w is 9 and x = 19 gives f = 1.
    const double w = static_cast<double>(source.right) - source.left - 1;
    const double h = static_cast<double>(source.bottom) - source.top - 1;
    const double f = w < 1e-6 ? 0.0 : (p.x - source.left) / w;
    const double g = h < 1e-6 ? 0.0 : (p.y - source.top) / h;
    const TQVector2Dbl* c = corners;
    const TQVector2Dbl a(c[0].x + (c[1].x - c[0].x) * f, c[0].y + (c[1].y - c[0].y) * f);
    const TQVector2Dbl b(c[3].x + (c[2].x - c[3].x) * f, c[3].y + (c[2].y - c[3].y) * f);
    const TQVector2Dbl cc(c[0].x + (c[3].x - c[0].x) * g, c[0].y + (c[3].y - c[0].y) * g);
    const TQVector2Dbl d(c[1].x + (c[2].x - c[1].x) * g, c[1].y + (c[2].y - c[1].y) * g);
    // a + s (b - a) = cc + r (d - cc).
    const double ex = b.x - a.x, ey = b.y - a.y, fx = d.x - cc.x, fy = d.y - cc.y;
    // A source one pixel wide (or high) has coincident corners: one of the
    // lines is a point, and the point's place is along the other line.
    const bool abPoint = ex * ex + ey * ey < 1e-12, cdPoint = fx * fx + fy * fy < 1e-12;
    if (abPoint && cdPoint) return a;
    if (cdPoint) return TQVector2Dbl(a.x + ex * g, a.y + ey * g);
    if (abPoint) return TQVector2Dbl(cc.x + fx * f, cc.y + fy * f);
    const double det = ex * fy - ey * fx;
    if (det > -1e-6 && det < 1e-6) return p;
    // Cramer's rule for s. With corners (0,0), (18,0), (18,18), (0,18), f = 1/3 and g = 2/3, det
    // is -324, s is 2/3 and the result (6, 12).
    const double s = ((cc.x - a.x) * fy - (cc.y - a.y) * fx) / det;
    return TQVector2Dbl(a.x + ex * s, a.y + ey * s);
}

TQVector2Dbl PathPointMapping::Map(const TQVector2Dbl& point) const
{
    return exact ? point.Transform(matrix) : MapPointToQuad(source, corners, point);
}

TQVector2 PathPointMapping::Map(const TQVector2& point) const
{
    const TQVector2Dbl mapped = Map(TQVector2Dbl(point.x, point.y));
    return TQVector2(ToStored(mapped.x, point.x), ToStored(mapped.y, point.y));
}

void MapPathCPGeometry(const PathCP& from, const PathPointMapping& mapping, PathCP& to)
{
    // Each field is read only for its own result, so from and to may be the same point.
    to.anchor = mapping.Map(from.anchor);
    to.prevHandle = mapping.Map(from.prevHandle);
    to.nextHandle = mapping.Map(from.nextHandle);
}

double TransformBrushFactor(const TQVector2Dbl setUp[4], const TQVector2Dbl now[4])
{
    double before = 0.0, after = 0.0;
    for (int32_t k = 0; k < 4; ++k) {
        // The mask wraps k = 3 back to corner 0 and closes the perimeter.
        before += setUp[k].DistanceTo(setUp[(k + 1) & 3]);
        after += now[k].DistanceTo(now[(k + 1) & 3]);
    }
    if (before < 1e-6) return 1.0;
    const double factor = after / before;
    return factor < 1e-6 ? 1.0 : factor;
}

void ScaleShapeGradientTerms(float& offset, float& scale, double factor)
{
    // Written as a negated comparison so that a NaN factor is refused along with zero, tiny and
    // negative ones.
    if (!(factor >= 1e-6)) return;
    offset = static_cast<float>(offset * factor);
    scale = static_cast<float>(scale / factor);
}
