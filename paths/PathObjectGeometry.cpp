// PathObject: flattening, hit-testing, the nearest point and line
// crossings (PathObject.h).
//
// Flatten caches, per segment, the polyline in canvas coordinates (float
// points, one step per pixel of arc length, at least 3 steps for a curve)
// and the integer screen polyline at the display zoom. A segment is
// rebuilt when forced, when its cache is empty, or when either of its
// points is dirty; the screen polylines also at a new zoom. Zoom 0 stands
// for "no view": only the canvas polylines are brought up to date.
#include <math.h>

#include "document/BrushPressObject.h"
#include "document/ImageBlock.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"
#include "paths/PathSelection.h"
#include "raster/geometry/TQClip.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

// Brings one stored coordinate into the range that the later arithmetic and integer casts can
// handle.
float ClampCoordinate(float value)
{
    // NaN fails both range comparisons below and would come back unchanged, so it is caught first
    // by being unequal to itself.
    if (value != value) return 0.0f;
    if (value < -kPathCoordinateLimit) return -kPathCoordinateLimit;
    if (value > kPathCoordinateLimit) return kPathCoordinateLimit;
    return value;
}

// Clamps the anchor and both handles in place, so the control point itself is changed and not just
// the geometry derived from it.
void ClampPoint(PathCP& cp)
{
    cp.anchor.x = ClampCoordinate(cp.anchor.x);
    cp.anchor.y = ClampCoordinate(cp.anchor.y);
    cp.prevHandle.x = ClampCoordinate(cp.prevHandle.x);
    cp.prevHandle.y = ClampCoordinate(cp.prevHandle.y);
    cp.nextHandle.x = ClampCoordinate(cp.nextHandle.x);
    cp.nextHandle.y = ClampCoordinate(cp.nextHandle.y);
}

TQVector2Dbl Dbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

// The distance between two stored points in single precision; below
// 0.0001 it counts 0.
double PieceLength(const TQVector2& a, const TQVector2& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float d = sqrtf(dx * dx + dy * dy);
    return d < 0.0001f ? 0.0 : static_cast<double>(d);
}

// The step count of a curve of arc length length (at least 3, at most the
// cap).
int32_t StepCount(double length)
{
    // Written as a negated "less than" so that a NaN length also ends at the cap instead of
    // reaching the integer cast. Otherwise the fraction is cut off: 120.9 gives 120 steps, and 2.7
    // gives 2, which is raised to 3.
    if (!(length < static_cast<double>(kPathMaxSegmentSteps))) return kPathMaxSegmentSteps;
    const int32_t n = static_cast<int32_t>(length);
    return n < 3 ? 3 : n;
}

VMPoint TruncatedPoint(const TQVector2Dbl& v)
{
    return VMPoint(VMTruncateToInt32(v.x), VMTruncateToInt32(v.y));
}

// Appends the truncated points of the curve at t = k / n, dropping the
// corner pixel of every L-shaped step.
void BuildScreenCurve(TQArray<VMPoint>& out, const TQVector2Dbl q[4], int32_t n)
{
    VMPoint last = TruncatedPoint(q[0]);
    VMPoint secondLast = last;
    out.Add(last);
    for (int32_t k = 1; k <= n; ++k) {
        const VMPoint c = TruncatedPoint(GetBezierPoint(q[0], q[1], q[2], q[3], static_cast<double>(k) / n));
        // Neighbouring steps often truncate to the same pixel. Repeats are skipped, so a curve
        // lying inside one pixel leaves a single point.
        if (c.x == last.x && c.y == last.y) continue;
        // With (0,0) and (1,0) seen, c = (1,1) is one away from secondLast on both axes and shares
        // x with last, so (1,0) is removed and the line goes diagonally. On the first new point
        // secondLast still equals last and the test cannot hold, which keeps the start point in
        // the list.
        if (abs(c.x - secondLast.x) == 1 && abs(c.y - secondLast.y) == 1 && (c.x == last.x || c.y == last.y)) {
            out.RemoveAt(out.GetCount() - 1, 1);
        }
        out.Add(c);
        secondLast = last;
        last = c;
    }
}

} // namespace

// Walks the points in order and treats point i as the owner of the segment from i to i + 1. A
// dirty point therefore affects two segments, its own and the one before it, and the order in
// which flags are read and cleared below depends on that.
void PathObject::Flatten(double zoom, bool force)
{
    const int32_t count = points.GetCount();
    if (count == 0) return;
    // mode is -1 for canvas polylines only, 0 to fill in missing or dirty screen polylines, and 1
    // to rebuild every screen polyline. Zoom 0 overrides force here, but force still rebuilds the
    // canvas polylines through rebuildCanvas.
    int32_t mode = force ? 1 : 0;
    if (zoom == 0.0)
        mode = -1;
    else if (zoom != lastZoom)
        mode = 1;
    const bool closed = IsClosed();
    // Point 0's flag is cleared with segment 0 and needed again for the
    // closing segment.
    const bool firstDirty = points[0].dirty;
    bool canvasRebuilt = false;
    // Index of the point already clamped as the end of the previous segment, so that it is not
    // clamped again when it becomes the start of the next one.
    int32_t clamped = -1;

    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = i + 1 < count ? i + 1 : 0;
        PathCPData& from = points[i];
        // The last point of an open path starts no segment. Its cache is emptied so that geometry
        // left from a time when the path was closed is neither found by hit tests nor added to the
        // total length.
        if (i == count - 1 && !closed) {
            from.polyline.Clear();
            from.polylineBounds = VMRect();
            from.screenPolyline.Clear();
            from.screenBounds = VMRect();
            from.length = 0.0;
            // Clearing is correct only at this stage, because the segment that ends in this point
            // read the flag one iteration earlier.
            from.dirty = false;
            break;
        }
        PathCPData& to = points[j];
        const bool toDirty = j == 0 ? firstDirty : to.dirty;
        bool rebuildCanvas = force || from.polyline.GetCount() == 0;
        // Without a view (zoom 0) the screen polylines wait for one.
        bool rebuildScreen = mode > 0 || (mode == 0 && from.screenPolyline.GetCount() == 0);
        if (from.dirty || toDirty) {
            rebuildCanvas = true;
            if (mode != -1) rebuildScreen = true;
        }
        // A dirty end always sets rebuildCanvas, so a segment skipped here has no pending change
        // at either end.
        if (!rebuildCanvas && !rebuildScreen) continue;
        // Only the start's flag is cleared. The end point keeps its flag until the next iteration,
        // where its own segment still has to see it.
        from.dirty = false;
        if (clamped != i) ClampPoint(from.cp);
        if (toDirty) {
            ClampPoint(to.cp);
            clamped = j;
        }
        if (rebuildCanvas) {
            from.polyline.Clear();
            from.length = 0.0;
            canvasRebuilt = true;
        }
        if (rebuildScreen) from.screenPolyline.Clear();

        const TQVector2Dbl p[4] = {Dbl(from.cp.anchor), Dbl(from.cp.nextHandle), Dbl(to.cp.prevHandle),
                                   Dbl(to.cp.anchor)};
        if (!from.cp.straight) {
            const double length = GetBezierLength(p[0], p[1], p[2], p[3], 1.0);
            // A curve with practically no length gets no vertices and a length of 0. Its polyline
            // stays empty, so each later call tries it again, and SegmentDistance reports it as
            // unusable.
            if (length > 1e-6) {
                const int32_t n = StepCount(length);
                if (rebuildCanvas && from.polyline.SetSize(-(n + 1))) {
                    from.polyline.Add(from.cp.anchor);
                    for (int32_t k = 1; k <= n; ++k) {
                        const TQVector2Dbl b = GetBezierPoint(p[0], p[1], p[2], p[3], static_cast<double>(k) / n);
                        const TQVector2 point(static_cast<float>(b.x), static_cast<float>(b.y));
                        // The length is summed over the stored float vertices, so it is the length
                        // of the polyline and not the value GetBezierLength returned.
                        from.length += PieceLength(from.polyline[from.polyline.GetCount() - 1], point);
                        from.polyline.Add(point);
                    }
                }
                if (rebuildScreen) {
                    const TQVector2Dbl q[4] = {p[0].Scale(zoom), p[1].Scale(zoom), p[2].Scale(zoom),
                                               p[3].Scale(zoom)};
                    const int32_t steps =
                        zoom > 1.0 ? StepCount(GetBezierLength(q[0], q[1], q[2], q[3], 1.0) / zoom) : n;
                    BuildScreenCurve(from.screenPolyline, q, steps);
                }
            }
        } else {
            // Handles are ignored for a straight segment. SegmentDistance relies on exactly two
            // vertices here to choose its projection branch.
            if (rebuildCanvas) {
                from.polyline.Add(from.cp.anchor);
                from.polyline.Add(to.cp.anchor);
                from.length = PieceLength(from.cp.anchor, to.cp.anchor);
            }
            if (rebuildScreen) {
                from.screenPolyline.Add(TruncatedPoint(p[0].Scale(zoom)));
                from.screenPolyline.Add(TruncatedPoint(p[3].Scale(zoom)));
            }
        }
        if (rebuildCanvas) GetVector2Bounds(from.polylineBounds, from.polyline.GetCount(), from.polyline.GetData());
        if (rebuildScreen)
            GetPointBounds(from.screenBounds, from.screenPolyline.GetCount(), from.screenPolyline.GetData(), true);
    }
    // Segments that were not rebuilt keep their old length, so the sum runs over all points and
    // not just the changed ones.
    if (canvasRebuilt) {
        double total = 0.0;
        for (int32_t i = 0; i < count; ++i) total += points[i].length;
        totalLength = total;
    }
    // After a call with zoom 0 this holds 0, so the next call with a real zoom sees a difference
    // and rebuilds every screen polyline. That matters because the zoom 0 pass clears dirty flags
    // without updating the screen polylines.
    lastZoom = zoom;
}

bool PathObject::SegmentDistance(int32_t i, const TQVector2Dbl& point, double& distance, double& t) const
{
    const PathCPData& data = points[i];
    const int32_t n = data.polyline.GetCount();
    if (n < 2) return false;
    const TQVector2* line = data.polyline.GetData();
    if (data.cp.straight && n == 2) {
        const TQVector2Dbl a = Dbl(line[0]);
        const TQVector2Dbl b = Dbl(line[1]);
        // For a = (0,0), b = (10,0) and point (13,4), s ends at 1, the nearest position is (10,0)
        // and the distance is 5.
        double s = point.ProjectOnSegment(a, b);
        if (s < 0.0) s = 0.0;
        if (s > 1.0) s = 1.0;
        const TQVector2Dbl on = a.Add(b.Subtract(a).Scale(s));
        double d = point.DistanceTo(on);
        if (d < 0.0001) d = 0.0;
        distance = d;
        t = s;
        return true;
    }
    double best = 0.0;
    const int32_t index =
        FindNearestVector2(TQVector2(static_cast<float>(point.x), static_cast<float>(point.y)), n, line, &best);
    if (index < 0) return false;
    distance = best;
    // Flatten puts vertex k of a curve at parameter k / n, so this division gives back the curve
    // parameter: vertex 30 of 121 yields 0.25.
    t = static_cast<double>(index) / (n - 1);
    return true;
}

// Collects candidates in rising precedence: rendered pixels, then the nearest accepted segment,
// then an anchor. Without out the caller only wants a yes or no, so the first sufficient hit
// returns at once.
bool PathObject::HitTest(const TQVector2Dbl& point, double tolerance, PathSelectStatus* out, bool closedOnly,
                         bool acceptPixels, bool testAnchors, bool skipSelected, int32_t excludedPoint,
                         int32_t excludedSegment)
{
    int32_t part = kPathPartNone;
    int32_t hitPoint = -1;
    double hitT = 0.0;
    if (out) {
        out->point = -1;
        out->part = kPathPartNone;
        out->t = 0.0;
    }
    if (!visible || (closedOnly && !IsClosed())) return false;

    const int32_t radius = static_cast<int32_t>(ceil(3.0 * tolerance));
    if ((acceptPixels || out) && !IsPagedOut()) {
        const VMPoint at(VMTruncateToInt32(point.x), VMTruncateToInt32(point.y));
        for (int32_t b = 0; b < blocks.GetCount(); ++b) {
            if (blocks[b] && blocks[b]->HasAlphaNear(at, radius, 0)) {
                // Only provisional when out is given: a segment or an anchor found below replaces
                // it.
                part = kPathPartPixels;
                if (!out && acceptPixels) return true;
                break;
            }
        }
    }

    const int32_t count = points.GetCount();
    const bool closed = IsClosed();
    const bool filled = IsFilled();
    const bool exclusion = excludedPoint != -1 || excludedSegment != -1;
    // The end point of the excluded segment, wrapping to 0 for the closing one. Excluding segment
    // 2 of a longer path thus also skips segments 1 and 3, which share its ends.
    const int32_t excludedNext = excludedSegment != -1 ? (excludedSegment + 1 < count ? excludedSegment + 1 : 0) : -1;
    const double anchorRadius = 6.0 * tolerance;
    bool accepted = false;
    double bestDistance = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = i + 1 < count ? i + 1 : 0;
        if (skipSelected && (points[i].selected || points[j].selected)) continue;
        if (excludedPoint != -1 && (i == excludedPoint || j == excludedPoint)) continue;
        if (excludedSegment != -1 &&
            (i == excludedSegment || i == excludedNext || j == excludedSegment || j == excludedNext))
            continue;
        // The first anchor in range ends the search, even if a segment was already accepted. The
        // test stands before the open-path break so that the last point of an open path can be
        // picked too.
        if (testAnchors && point.IsWithinSquaredDistance(Dbl(points[i].cp.anchor), anchorRadius * anchorRadius)) {
            part = kPathPartAnchor;
            hitPoint = i;
            hitT = 0.0;
            break;
        }
        if (!closed && i == count - 1) break;
        double d = 0.0, t = 0.0;
        if (!SegmentDistance(i, point, d, t)) continue;
        bool take = false;
        // Once one segment has passed, later ones only have to be nearer; their own brush width is
        // not consulted.
        if (accepted) {
            take = d < bestDistance;
        } else if (filled || part != kPathPartPixels || exclusion) {
            const PathBrushObject* brush = points[i].cp.brush;
            if (brush) {
                const double pressure = points[i].cp.pressure ? points[i].cp.pressure->GetValueAt(t) : 1.0;
                // Half the brush width plus some slack: a size of 10 at tolerance 0.5 accepts
                // distances below 5 + 1.5 + 1 = 7.5.
                take = d < brush->GetSizeAtPressure(pressure) / 2.0 + 3.0 * tolerance + 1.0;
            } else {
                take = d < 1.0;
            }
        } else {
            // The pixels of an unfilled path were hit and nothing is excluded, so a segment at any
            // distance is accepted and the hit goes to the nearest one.
            take = true;
        }
        if (!take) continue;
        accepted = true;
        bestDistance = d;
        part = kPathPartSegment;
        hitPoint = i;
        hitT = t;
        if (!out) return true;
    }
    // The pixel hit was then needed only to relax the segment test above, and it does not count as
    // a result by itself.
    if (!acceptPixels && part == kPathPartPixels) part = kPathPartNone;
    if (out) {
        out->part = part;
        out->point = part == kPathPartPixels ? -1 : hitPoint;
        out->t = hitT;
    }
    return part != kPathPartNone;
}

double PathObject::FindNearest(const TQVector2Dbl& point, TQVector2Dbl* nearest, PathSelectStatus* out)
{
    const int32_t segments = GetSegmentCount();
    int32_t best = -1;
    double bestDistance = 0.0, bestT = 0.0;
    for (int32_t i = 0; i < segments; ++i) {
        double d = 0.0, t = 0.0;
        if (!SegmentDistance(i, point, d, t)) continue;
        // The strict comparison lets the lower index win when two segments are equally near.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            bestT = t;
        }
    }
    if (best < 0) {
        if (nearest) *nearest = point;
        if (out) {
            out->point = -1;
            out->part = kPathPartNone;
            out->t = 0.0;
        }
        // A path without usable segments also returns 0, so a caller must look at the part in out
        // to tell this from a point lying exactly on the path.
        return 0.0;
    }
    if (nearest) {
        const PathCPData& data = points[best];
        const TQVector2* line = data.polyline.GetData();
        const int32_t n = data.polyline.GetCount();
        // A curve's t came from a vertex index, so rounding t * (n - 1) recovers that vertex: 0.25
        // * 120 gives 30. Rounding guards against a product slightly below the whole number.
        if (data.cp.straight && n == 2) {
            *nearest = Dbl(line[0]).Add(Dbl(line[1]).Subtract(Dbl(line[0])).Scale(bestT));
        } else {
            *nearest = Dbl(line[static_cast<int32_t>(lround(bestT * (n - 1)))]);
        }
    }
    if (out) {
        out->point = best;
        out->part = kPathPartSegment;
        out->t = bestT;
    }
    return bestDistance;
}

bool PathObject::IntersectLine(const TQLine2Dbl& line, TQArray<TQVector2Dbl>& out)
{
    out.Clear();
    const int32_t segments = GetSegmentCount();
    const bool open = !IsClosed();
    // Distances within 1e-6 of the line count as on it (0), so rounding noise cannot make a
    // touching vertex flip sides.
    auto side = [](double d) { return d >= 1e-6 ? 1 : (d <= -1e-6 ? -1 : 0); };
    for (int32_t i = 0; i < segments; ++i) {
        const int32_t n = points[i].polyline.GetCount();
        if (n < 2) continue;
        const TQVector2* vertices = points[i].polyline.GetData();
        TQVector2Dbl v = Dbl(vertices[0]);
        double dv = v.DistanceToLine(line, true);
        for (int32_t k = 1; k < n; ++k) {
            const TQVector2Dbl w = Dbl(vertices[k]);
            const double dw = w.DistanceToLine(line, true);
            const bool finalVertex = open && i == segments - 1 && k == n - 1;
            // A vertex on the line is recorded when the path leaves it, not when it arrives, so
            // sides 1, 0, -1 give one crossing and not two. This also works across a joint, since
            // the next segment starts at the same vertex. The end of an open path has no leaving
            // step and is therefore counted on arrival.
            if (side(dv) != side(dw) && (side(dw) != 0 || finalVertex)) {
                const double sum = fabs(dw) + fabs(dv);
                // Share of the step before the line is reached: distances 3 and -1 give 3 / 4,
                // three quarters of the way from v to w.
                const double f = sum > 0.0 ? fabs(dv) / sum : 0.0;
                out.Add(v.Add(w.Subtract(v).Scale(f)));
            }
            v = w;
            dv = dw;
        }
    }
    return out.GetCount() > 0;
}
