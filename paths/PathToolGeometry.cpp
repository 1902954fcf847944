// The geometry of the path creation tools (see PathToolGeometry.h).
#include "paths/PathToolGeometry.h"

#include <math.h>
#include <stdlib.h>

#include "raster/geometry/TQDragGeometry.h"
#include "raster/geometry/TQPolynomial.h"

// ---------------------------------------------------------------------------
// Free-line fit

namespace {

const double kPi = 3.14159265358979323846;

// One possible split point of the trail, in increasing point order.
struct FreePathSplit {
    // Strictly increasing over the records. Span lengths are taken as differences of these, so a
    // new record must be inserted at its sorted place.
    int32_t index;       // into the smoothed points
    int32_t prominence;  // how many neighbouring curvatures on both sides stay below the peak
    bool split;          // becomes a control point
    bool inSet;
    // Set once the span from this record to the next split record has its handles. Both passes
    // skip such a span, and a span without it is tried again.
    bool outSet;
    TQVector2Dbl inHandle;   // second inner point of the segment ending here
    TQVector2Dbl outHandle;  // first inner point of the segment starting here
};

const double kFitTolerance = 1.0;
// The share of a straight piece's length its handles take.
const double kStraightHandleShare = static_cast<double>(0.333333f);
// Profiles are thinned with this tolerance over (arc share, pressure).
const double kProfileTolerance = 0.0025;
// Slightly below 1, so that a pressure such as 0.99995 still counts as full and a segment pressed
// fully throughout needs no profile entries.
const float kFullPressure = 0.9999f;

FreePathSplit MakeSplit(int32_t index, int32_t prominence, bool split)
{
    FreePathSplit r;
    r.index = index;
    r.prominence = prominence;
    r.split = split;
    r.inSet = r.outSet = false;
    return r;
}

// The next split-flagged record after i, or -1.
int32_t NextSplit(const TQArray<FreePathSplit>& records, int32_t i)
{
    for (int32_t k = i + 1; k < records.GetCount(); ++k) {
        if (records[k].split) return k;
    }
    return -1;
}

// Fits points S..E of the trail into the span's two records; false when the
// fit does not meet the tolerance (fewer than 4 points never do).
bool FitSpan(const TQArray<TQVector2Dbl>& smoothed, FreePathSplit& start, FreePathSplit& end)
{
    TQVector2Dbl cubic[4];
    // Both end points belong to the span: indices 4 to 9 make 6 points.
    const int32_t n = end.index - start.index + 1;
    // A failed fit changes neither record, so the start's outSet stays false and the next pass
    // picks the span up again.
    if (FitBezier(smoothed.GetData() + start.index, n, nullptr, kFitTolerance, cubic) != 1) return false;
    start.outHandle = cubic[1];
    start.outSet = true;
    end.inHandle = cubic[2];
    end.inSet = true;
    return true;
}

// Refinement: each span without handles is split at its best-ranked
// candidate; passes repeat while a fit failed. A span without candidates
// is left to the division.
void RefineSpans(const TQArray<TQVector2Dbl>& smoothed, TQArray<FreePathSplit>& records)
{
    // The loop ends because failed is set only after a candidate has been turned into a split
    // point, and the candidates run out.
    for (;;) {
        bool failed = false;
        int32_t s = 0;
        while (s >= 0) {
            const int32_t e = NextSplit(records, s);
            if (e < 0) break;
            if (!records[s].outSet) {
                const int32_t sIndex = records[s].index, eIndex = records[e].index;
                int32_t best = -1, bestProminence = 0, bestDistance = 0;
                for (int32_t k = s + 1; k < e; ++k) {
                    const int32_t m = records[k].index;
                    const int32_t toStart = m - sIndex, toEnd = eIndex - m;
                    // The distance to the nearer span end breaks ties in prominence, which favours
                    // even halves. In a span 0 .. 20 with equal candidates at 4 and 9 the
                    // distances are 4 and 9, so 9 wins.
                    const int32_t distance = toStart < toEnd ? toStart : toEnd;
                    if (best < 0 || records[k].prominence > bestProminence ||
                        (records[k].prominence == bestProminence && distance > bestDistance)) {
                        best = k;
                        bestProminence = records[k].prominence;
                        bestDistance = distance;
                    }
                }
                if (best >= 0) {
                    records[best].split = true;
                    if (!FitSpan(smoothed, records[s], records[best])) failed = true;
                    if (!FitSpan(smoothed, records[best], records[e])) failed = true;
                }
            }
            // e is still the end of the span as it was before the split, so the two halves just
            // tried are not visited again in this pass. Halves that failed wait for the next one.
            s = e;
        }
        if (!failed) return;
    }
}

// Division: spans still without handles are halved (long ones) or cut one
// step from their longer end until they fit or become straight pieces of
// one step. false when a record cannot be inserted.
bool DivideSpans(const TQArray<TQVector2Dbl>& smoothed, TQArray<FreePathSplit>& records)
{
    // Each cut leaves two shorter spans, so repeated failures lead down to spans of one step,
    // which get their handles without a fit. That bounds the number of passes.
    for (;;) {
        bool failed = false;
        int32_t s = 0;
        while (s >= 0) {
            int32_t e = NextSplit(records, s);
            if (e < 0) break;
            if (!records[s].outSet) {
                const int32_t sIndex = records[s].index, eIndex = records[e].index;
                // A one-step span has just two points and cannot pass FitSpan, so its failure
                // brings on another pass, which ends here. Between (0, 0) and (3, 0) the handles
                // land near (1, 0) and (2, 0), giving a straight cubic.
                if (eIndex - sIndex < 2) {
                    const TQVector2Dbl& a = smoothed[sIndex];
                    const TQVector2Dbl& b = smoothed[eIndex];
                    const TQVector2Dbl v = b.Subtract(a).Scale(kStraightHandleShare);
                    records[s].outHandle = a.Add(v);
                    records[s].outSet = true;
                    records[e].inHandle = b.Subtract(v);
                    records[e].inSet = true;
                } else {
                    int32_t m;
                    // From 8 steps on, halving keeps the number of passes small: 10 .. 19 is cut
                    // at 14. A shorter span loses a single step at the end whose outermost step is
                    // longer, so 4 .. 9 is cut at 5 or 8, and at 5 on a tie. Either way m lies
                    // strictly inside the span.
                    if (eIndex - sIndex >= 8) {
                        m = (sIndex + eIndex) / 2;
                    } else {
                        const double first = smoothed[sIndex + 1].DistanceTo(smoothed[sIndex]);
                        const double last = smoothed[eIndex].DistanceTo(smoothed[eIndex - 1]);
                        m = first >= last ? sIndex + 1 : eIndex - 1;
                    }
                    // The record goes in index order (before the span's end).
                    int32_t at = s + 1;
                    while (at < e && records[at].index < m) ++at;
                    // A record already at m is reused, because two records with one index would
                    // make a span of no length.
                    if (at < e && records[at].index == m) {
                        records[at].split = true;
                    } else {
                        if (records.InsertAt(at, MakeSplit(m, 0, true)) < 0) return false;
                        // The insertion moved the span's end up by one place. Without this step
                        // the second fit would take the wrong record as its end, and the walk
                        // would go on from there.
                        ++e;
                    }
                    if (!FitSpan(smoothed, records[s], records[at])) failed = true;
                    if (!FitSpan(smoothed, records[at], records[e])) failed = true;
                }
            }
            s = e;
        }
        if (!failed) return true;
    }
}

// The pressure profile of the segment from trail point k to n into the
// fit's profile list; false when an array cannot grow.
bool AddSegmentProfile(const TQArray<TQVector2Dbl>& params, int32_t k, int32_t n, FreePathFit& out,
                       FreePathPoint& point)
{
    // The count stays 0 on each early return, which readers of the fit take as full pressure. It
    // is set only after the entries have been added.
    point.profileFirst = out.profile.GetCount();
    point.profileCount = 0;
    TQArray<int> kept;
    // A false result is passed on as a failure only when the segment has two or more points; with
    // fewer, the empty profile stands.
    if (!GetPolylineSplitPoints(kept, n - k + 1, kProfileTolerance, params.GetData() + k)) {
        return n - k + 1 < 2;
    }
    const double from = params[k].x, span = params[n].x - from;
    bool neutral = true;
    for (int32_t i = 0; i < kept.GetCount(); ++i) {
        // Only the kept points are tested, as they alone would enter the profile. One of them
        // below the limit is enough to need it.
        if (static_cast<float>(params[k + kept[i]].y) < kFullPressure) neutral = false;
    }
    if (neutral) return true;
    for (int32_t i = 0; i < kept.GetCount(); ++i) {
        const TQVector2Dbl& b = params[k + kept[i]];
        double position;
        // Positions are shares of this segment, not of the trail: with arc shares from 0.2 to 0.6,
        // a point at 0.3 lands at 0.25. The first and last are set to exactly 0 and 1, so rounding
        // cannot leave a gap at the ends, and a segment of zero length avoids the division.
        if (i == 0) {
            position = 0.0;
        } else if (i == kept.GetCount() - 1) {
            position = 1.0;
        } else {
            position = span != 0.0 ? (b.x - from) / span : 0.0;
        }
        if (out.profile.Add(BrushPressData(static_cast<float>(position), static_cast<float>(b.y))) < 0) {
            return false;
        }
    }
    point.profileCount = kept.GetCount();
    return true;
}

} // namespace

int32_t FitFreePath(const PathStrokeSample* samples, int32_t count, FreePathFit& out)
{
    // Emptied before any check, so that no result of an earlier fit remains in out when this one
    // returns early.
    out.points.SetSize(0);
    out.profile.SetSize(0);
    if (!samples || count < kFreePathMinSamples) return -1;
    const int32_t n = count;

    // 1, 2. The trail smoothed by a running mean over two samples, the
    // pressures alike.
    TQArray<TQVector2Dbl> smoothed;
    TQArray<TQVector2Dbl> params;  // (arc share, smoothed pressure)
    TQArray<double> curvature;
    TQArray<FreePathSplit> records;
    // n samples become n + 1 trail points: the two end samples as they are and n - 1 midpoints
    // between them. Each midpoint has a curvature, so curvature[j] belongs to trail point j + 1.
    // Six samples give 7 points and 5 curvatures.
    if (!smoothed.SetSize(n + 1) || !params.SetSize(n + 1) || !curvature.SetSize(n - 1)) return 2;
    smoothed[0] = samples[0].position;
    params[0].y = samples[0].pressure;
    for (int32_t k = 1; k < n; ++k) {
        smoothed[k].SetMidpoint(samples[k - 1].position, samples[k].position);
        params[k].y = (samples[k - 1].pressure + samples[k].pressure) / 2.0;
    }
    smoothed[n] = samples[n - 1].position;
    params[n].y = samples[n - 1].pressure;

    // 3. Arc length shares.
    double total = 0.0;
    TQArray<double> lengths;
    if (!lengths.SetSize(n + 1)) return 2;
    lengths[0] = 0.0;
    for (int32_t k = 1; k <= n; ++k) {
        total += smoothed[k].DistanceTo(smoothed[k - 1]);
        lengths[k] = total;
    }
    // This also keeps the division by total below from meeting zero, as happens when all samples
    // lie on one spot.
    if (static_cast<float>(total) < 0.0001f) return -1;
    for (int32_t k = 0; k <= n; ++k) params[k].x = lengths[k] / total;

    // 4. Curvature at every inner point.
    for (int32_t j = 0; j <= n - 2; ++j) {
        curvature[j] = GetCircleCurvature(smoothed[j], smoothed[j + 1], smoothed[j + 2], 1e-6);
    }

    // 5. Split candidates at the curvature peaks (the last point of a
    // plateau after a rise), ranked by prominence.
    if (records.Add(MakeSplit(0, 0, true)) < 0) return 2;
    int32_t trend = 0;
    // Equal neighbours leave trend as it is, so a plateau is judged by the rise before it.
    // Curvatures 5, 1, 2, 4, 3, 1 give one record, at point 4 for the value 4, with two lower
    // values on either side and so prominence 2. The opening fall from 5 gives none, as no rise
    // came before it.
    for (int32_t j = 0; j <= n - 3; ++j) {
        if (curvature[j + 1] > curvature[j]) {
            trend = 1;
        } else if (curvature[j + 1] < curvature[j]) {
            if (trend > 0) {
                const double peak = curvature[j];
                int32_t left = 0, right = 0;
                for (int32_t i = j - 1; i >= 1 && curvature[i] < peak; --i) ++left;
                for (int32_t i = j + 1; i <= n - 2 && curvature[i] <= peak; ++i) ++right;
                // The smaller side counts, so a peak close to an end of the trail or next to a
                // higher one ranks low.
                if (records.Add(MakeSplit(j + 1, left < right ? left : right, false)) < 0) return 2;
            }
            trend = -1;
        }
    }
    if (records.Add(MakeSplit(n, 0, true)) < 0) return 2;

    // 6. One cubic over the whole trail, else 7, 8 the spans.
    FreePathSplit& first = records[0];
    FreePathSplit& last = records[records.GetCount() - 1];
    if (!FitSpan(smoothed, first, last)) {
        RefineSpans(smoothed, records);
        if (!DivideSpans(smoothed, records)) return 2;
    }

    // 9, 10. One point per split record with the profile of the segment
    // that leaves it.
    int32_t pointCount = 0;
    // Candidates that were not promoted are still among the records and must be left out of the
    // count and the output.
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        if (records[i].split) ++pointCount;
    }
    if (!out.points.SetSize(pointCount)) return 2;
    int32_t p = 0;
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        const FreePathSplit& r = records[i];
        if (!r.split) continue;
        FreePathPoint& point = out.points[p];
        point.anchor = smoothed[r.index];
        point.prevHandle = p == 0 ? TQVector2Dbl() : r.inHandle;
        point.nextHandle = p == pointCount - 1 ? TQVector2Dbl() : r.outHandle;
        point.index = r.index;
        point.profileFirst = out.profile.GetCount();
        point.profileCount = 0;
        // A segment's profile needs its end index, so it is added to the previous point once this
        // one is reached. The entries thus lie in the profile list in point order, each segment's
        // in one block.
        if (p > 0) {
            FreePathPoint& previous = out.points[p - 1];
            if (!AddSegmentProfile(params, previous.index, r.index, out, previous)) {
                out.points.SetSize(0);
                out.profile.SetSize(0);
                return 2;
            }
        }
        ++p;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Shapes

bool MakeRectanglePathCorners(TQVector2Dbl corners[4], const VMPoint& start, const VMPoint& end, bool fromCentre,
                              bool square)
{
    VMRect r;
    if (fromCentre) {
        // Taken in 64 bits, since the difference of two 32-bit coordinates can exceed the 32-bit
        // range.
        int64_t dx = llabs(static_cast<int64_t>(start.x) - end.x);
        int64_t dy = llabs(static_cast<int64_t>(start.y) - end.y);
        // From (10, 10) to (13, 8) the half extents are 3 and 2. With square both become 3, so the
        // box runs from 7 to 13 on both axes.
        if (square) dx = dy = dx > dy ? dx : dy;
        r.left = static_cast<int32_t>(start.x - dx);
        r.top = static_cast<int32_t>(start.y - dy);
        r.right = static_cast<int32_t>(start.x + dx);
        r.bottom = static_cast<int32_t>(start.y + dy);
    } else {
        GetDragRect(r, start.x, start.y, end.x, end.y, square);
    }
    // Both extents must be zero to be refused. A drag along one axis still gives corners, of a
    // rectangle without width or height.
    if (r.left == r.right && r.top == r.bottom) return false;
    const double l = r.left + 0.5, t = r.top + 0.5, rt = r.right + 0.5, b = r.bottom + 0.5;
    corners[0] = TQVector2Dbl(l, t);
    corners[1] = TQVector2Dbl(l, b);
    corners[2] = TQVector2Dbl(rt, b);
    corners[3] = TQVector2Dbl(rt, t);
    return true;
}

void GetPolygonPathFrame(TQVector2Dbl& centre, double& radius, double& angle, const TQVector2Dbl& start,
                         const TQVector2Dbl& pointer, int32_t cornerCount, bool fromCentre, bool snap)
{
    if (fromCentre) {
        GetPolygonFromCenterDbl(centre, radius, angle, start, pointer, cornerCount, snap);
    } else {
        GetPolygonInBoxDbl(centre, radius, angle, start, pointer, cornerCount, snap);
    }
}

int32_t MakePolygonPathCorners(TQArray<TQVector2Dbl>& out, const TQVector2Dbl& centre, double radius, double angle,
                               int32_t cornerCount)
{
    out.SetSize(0);
    if (cornerCount < 3 || radius < 1.0) return 0;
    if (!out.SetSize(cornerCount)) return -1;
    const double step = 2.0 * kPi / cornerCount;
    // A regular polygon looks the same after a turn by one step, so only the remainder matters.
    // fmod keeps the sign of the angle, hence a correction on both sides: with 4 corners 80
    // degrees becomes -10, and -80 becomes 10.
    double d = fmod(angle, step);
    if (d > step / 2.0) d -= step;
    if (d < -step / 2.0) d += step;
    for (int32_t i = 0; i < cornerCount; ++i) {
        const double a = i * step + d;
        double ox = sin(a) * radius, oy = cos(a) * radius;
        // An offset of exactly zero goes to the negative side. With radius 10 and no rotation,
        // corner 0 has ox = -0.5 and oy = 10.5, which puts it at centre.x - 0.5, centre.y - 10.5.
        ox += ox > 0.0 ? 0.5 : -0.5;
        oy += oy > 0.0 ? 0.5 : -0.5;
        out[i] = TQVector2Dbl(centre.x + ox, centre.y - oy);
    }
    return cornerCount;
}

void GetEllipsePathBox(TQVector2Dbl& centre, double& width, double& height, const TQVector2Dbl& start,
                       const TQVector2Dbl& pointer, bool fromCentre, bool circle)
{
    const double ax = fabs(start.x - pointer.x), ay = fabs(start.y - pointer.y);
    if (fromCentre) {
        centre = start;
        if (circle) {
            // start is the centre here, so the larger extent acts as the radius and is doubled
            // into the diameter.
            width = height = 2.0 * (ax > ay ? ax : ay);
        } else {
            width = 2.0 * ax;
            height = 2.0 * ay;
        }
    } else if (circle) {
        GetDragCircleDbl(centre, width, start, pointer);
        height = width;
    } else {
        // The start stays on the edge of the box and the added pixel goes beyond the pointer. From
        // x = 10 to 4 the width is 7 and the centre 6.5, a box from 3 to 10; from 4 to 10 the box
        // is 4 to 11.
        width = ax + 1.0;
        centre.x = start.x >= pointer.x ? start.x - width / 2.0 : start.x + width / 2.0;
        height = ay + 1.0;
        centre.y = pointer.y <= start.y ? start.y - height / 2.0 : start.y + height / 2.0;
    }
}

bool MakeEllipsePathPoints(TQVector2Dbl anchors[4], TQVector2Dbl prevHandles[4], TQVector2Dbl nextHandles[4],
                           const TQVector2Dbl& centre, double width, double height)
{
    // Refused before anything is written, so the three arrays keep their former contents on false.
    if (width < 1.0 || height < 1.0) return false;
    const double rx = width / 2.0, ry = height / 2.0;
    const double hx = rx * kEllipseHandleFactor, hy = ry * kEllipseHandleFactor;
    anchors[0] = TQVector2Dbl(centre.x, centre.y - ry);
    anchors[1] = TQVector2Dbl(centre.x + rx, centre.y);
    anchors[2] = TQVector2Dbl(centre.x, centre.y + ry);
    anchors[3] = TQVector2Dbl(centre.x - rx, centre.y);
    // The tangents at top, right, bottom and left in the order of travel. Using the same offset
    // backwards and forwards puts both handles on one line with their anchor. A width of 20 gives
    // hx of about 5.52, so the top point's handles lie that far left and right of it.
    const TQVector2Dbl offsets[4] = {TQVector2Dbl(hx, 0.0), TQVector2Dbl(0.0, hy), TQVector2Dbl(-hx, 0.0),
                                     TQVector2Dbl(0.0, -hy)};
    for (int32_t i = 0; i < 4; ++i) {
        prevHandles[i] = anchors[i].Subtract(offsets[i]);
        nextHandles[i] = anchors[i].Add(offsets[i]);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Smoothing

namespace {

TQVector2Dbl ToDbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

TQVector2 ToFloat(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// A segment between two snapshots, named by their positions in working and result rather than by
// point index.
struct SmoothSegment {
    int32_t start;  // snapshot positions; -1, -1 when the refit failed
    int32_t end;
};

} // namespace

int32_t SmoothPathPoints(const TQArray<PathCPData>& points, bool closed, TQArray<PathCPDataHist>& out)
{
    out.SetSize(0);
    const int32_t count = points.GetCount();
    if (count < 2) return -1;
    const int32_t last = count - 1;
    // Tells whether the segment leaving point j is a curve. The last point of an open path has no
    // such segment, so it counts as not curved.
    auto curvedOut = [&](int32_t j) { return !points[j].cp.straight && (closed || j != last); };
    // The neighbours wrap around even on an open path. That does no harm, as curvedOut is false
    // for its last point, which rules out both ends as corners.
    auto pred = [&](int32_t k) { return k == 0 ? last : k - 1; };
    auto succ = [&](int32_t k) { return k == last ? 0 : k + 1; };

    TQArray<int32_t> position;  // snapshot position of each point, -1 none
    // working takes the trial handles and result only the accepted ones. Both receive each
    // snapshot together, so one position is valid in both.
    TQArray<PathCPDataHist> working, result;
    TQArray<int32_t> smoothedPoints;
    TQArray<SmoothSegment> segments;
    if (!position.SetSize(count)) return 2;
    for (int32_t i = 0; i < count; ++i) position[i] = -1;
    auto snapshot = [&](int32_t i) -> bool {
        if (position[i] >= 0) return true;
        PathCPDataHist h;
        h.cp.CopyFrom(points[i].cp, false);
        h.selected = points[i].selected;
        h.index = i;
        const int32_t at = working.Add(h);
        if (at < 0 || result.Add(h) < 0) return false;
        position[i] = at;
        return true;
    };
    auto addSegment = [&](int32_t s, int32_t e) -> bool {
        // Two smoothed corners next to each other name the same segment between them. It is kept
        // once, so it is refitted once, along the new directions of both.
        for (int32_t i = 0; i < segments.GetCount(); ++i) {
            if (segments[i].start == s && segments[i].end == e) return true;
        }
        SmoothSegment seg = {s, e};
        return segments.Add(seg) >= 0;
    };

    // 1, 2. The nearly smooth corners get both handles on one line.
    for (int32_t k = 0; k <= last; ++k) {
        if (!curvedOut(pred(k)) || !curvedOut(k)) continue;
        const TQVector2Dbl a = ToDbl(points[k].cp.anchor);
        double lp = 0.0, ln = 0.0;
        TQVector2Dbl u, w;
        // u runs from the anchor to the previous handle and w from the next handle to the anchor,
        // so they are equal when all three lie on one line. Handles at (-10, 0) and (10, 2) from
        // the anchor deviate by about 0.197, which is within the limit.
        u.SetNormalized(ToDbl(points[k].cp.prevHandle).Subtract(a), &lp);
        w.SetNormalized(a.Subtract(ToDbl(points[k].cp.nextHandle)), &ln);
        // Written as a negated comparison, so that an angle that is not a number leaves the corner
        // alone as well.
        if (!(u.AngleTo(w) < kPathSmoothAngle)) continue;
        if (!snapshot(pred(k)) || !snapshot(k) || !snapshot(succ(k))) return 2;
        const int32_t pk = position[k];
        if (smoothedPoints.Add(pk) < 0) return 2;
        if (!addSegment(position[pred(k)], pk) || !addSegment(pk, position[succ(k)])) return 2;
        TQVector2Dbl d;
        d.SetNormalized(u.Add(w).Scale(0.5));
        // d is the mean of the two directions, so each handle turns by about half the deviation
        // while keeping its own length. Only working changes here; the corner is not yet accepted.
        working[pk].cp.prevHandle = ToFloat(a.Add(d.Scale(lp)));
        working[pk].cp.nextHandle = ToFloat(a.Subtract(d.Scale(ln)));
    }
    if (smoothedPoints.GetCount() == 0) return -1;

    // 3. Each segment beside a smoothed corner refitted to its former curve
    // along the new handle directions.
    for (int32_t i = 0; i < segments.GetCount(); ++i) {
        // The shape to match comes from the untouched points, the directions from working. A
        // segment writes only its start's next handle and its end's previous handle, which no
        // other segment uses, so the order of the refits does not matter.
        const PathCP& s = points[working[segments[i].start].index].cp;
        const PathCP& e = points[working[segments[i].end].index].cp;
        TQVector2Dbl curve[4] = {ToDbl(s.anchor), ToDbl(s.nextHandle), ToDbl(e.prevHandle), ToDbl(e.anchor)};
        const TQVector2Dbl h1 = ToDbl(working[segments[i].start].cp.nextHandle);
        const TQVector2Dbl h2 = ToDbl(working[segments[i].end].cp.prevHandle);
        if (RefitBezierHandles(curve, h1, h2, 1.0) == 1) {
            working[segments[i].start].cp.nextHandle = ToFloat(curve[1]);
            working[segments[i].end].cp.prevHandle = ToFloat(curve[2]);
        } else {
            // Clearing both positions keeps segmentFitted from finding this segment, which rejects
            // the corners beside it.
            segments[i].start = segments[i].end = -1;
        }
    }

    // 4. A corner is taken over only when both its segments were refitted.
    auto segmentFitted = [&](int32_t s, int32_t e) {
        for (int32_t i = 0; i < segments.GetCount(); ++i) {
            if (segments[i].start == s && segments[i].end == e) return true;
        }
        return false;
    };
    for (int32_t i = 0; i < smoothedPoints.GetCount(); ++i) {
        const int32_t pk = smoothedPoints[i];
        const int32_t k = working[pk].index;
        const int32_t pp = position[pred(k)], ps = position[succ(k)];
        if (!segmentFitted(pp, pk) || !segmentFitted(pk, ps)) continue;
        // The neighbours' facing handles go along with the corner's own, as the two handles of a
        // segment come from one fit and describe its curve only together.
        result[pp].cp.nextHandle = working[pp].cp.nextHandle;
        result[pk].cp.prevHandle = working[pk].cp.prevHandle;
        result[pk].cp.nextHandle = working[pk].cp.nextHandle;
        result[ps].cp.prevHandle = working[ps].cp.prevHandle;
        result[pk].cp.handleType = kPathHandleSmooth;
    }

    // 5. Only what changed, in point order.
    int32_t changed = 0;
    // Snapshots were also taken of neighbours that may have stayed the same, so each is compared
    // with its point. Going by point index gives ascending order, which working need not have:
    // smoothing corner 0 of a closed path of 4 points stores 3, 0, 1.
    for (int32_t i = 0; i < count; ++i) {
        if (position[i] >= 0 && !result[position[i]].cp.Equals(points[i].cp)) ++changed;
    }
    if (changed == 0) return -1;
    // The size is known from the count above, so out is grown once and a failure leaves no partial
    // list.
    if (!out.SetSize(changed)) return 2;
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (position[i] >= 0 && !result[position[i]].cp.Equals(points[i].cp)) out[at++] = result[position[i]];
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Snapping and joining rules

bool PathEndsMeet(const TQVector2& first, const TQVector2& last)
{
    // The cast comes before the subtraction, so fractions are dropped from each coordinate by
    // itself: 3.9 and 0.2 become 3 and 0, a difference of 3 that still closes the path.
    const int64_t dx = static_cast<int64_t>(first.x) - static_cast<int64_t>(last.x);
    const int64_t dy = static_cast<int64_t>(first.y) - static_cast<int64_t>(last.y);
    return dx * dx + dy * dy <= 9;
}

int32_t ChoosePathPick(const int32_t* parts, int32_t count, int32_t repeated)
{
    if (!parts || count <= 0) return -1;
    bool pointPart = false;
    for (int32_t i = 0; i < count; ++i) {
        if (parts[i] >= 0 && parts[i] <= 2) pointPart = true;
    }
    // Once a point part is present, all other candidates are passed over, wherever they stand in
    // the list.
    auto eligible = [&](int32_t i) { return !pointPart || (parts[i] >= 0 && parts[i] <= 2); };
    if (repeated < 0 || repeated >= count) {
        for (int32_t i = 0; i < count; ++i) {
            if (eligible(i)) return i;
        }
        return -1;
    }
    // With parts 4, 1, 5, 2 and repeated 1, position 2 is passed over and 3 is returned. From 3
    // the search wraps past 0 to 1, so repeated picks go round the eligible candidates.
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t i = (repeated + step) % count;
        if (i != repeated && eligible(i)) return i;
    }
    return repeated;
}
