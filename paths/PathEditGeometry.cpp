// The rules of editing existing paths (see PathEditGeometry.h).
#include "paths/PathEditGeometry.h"

#include "document/BrushPressObject.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"

namespace {

TQVector2Dbl Dbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

// The first point's type alone decides; an empty list counts as not open.
bool IsOpen(const TQArray<PathCPData>& points)
{
    return points.GetCount() > 0 && points[0].cp.handleType == kPathHandleEnd;
}

} // namespace

// ---------------------------------------------------------------------------
// Joining

int32_t JoinPathPoints(const TQArray<PathCPData>& a, int32_t endA, const TQArray<PathCPData>& b, int32_t endB,
                       TQArray<PathCPData>& out, bool& bAtStart)
{
    // Emptied before a and b are read, so out must be a different array from both. It stays empty
    // on the -1 returns.
    out.SetSize(0);
    const int32_t na = a.GetCount(), nb = b.GetCount();
    if (na < 2 || nb < 2 || !IsOpen(a) || !IsOpen(b)) return -1;
    if ((endA != 0 && endA != na - 1) || (endB != 0 && endB != nb - 1)) return -1;
    bAtStart = endB == 0;
    // A has to arrive at the joint when it precedes b and leave from it when it follows. With endA
    // 0 and b joined at its start, A's point 0 must come last of its run, so A is turned round.
    const bool reversed = (bAtStart && endA == 0) || (!bAtStart && endA == na - 1);
    if (!out.SetSize(na + nb - 1)) {
        out.SetSize(0);
        return 2;
    }

    // B keeps its order and everything it holds.
    const int32_t bFirst = bAtStart ? na - 1 : 0;
    for (int32_t k = 0; k < nb; ++k) out[bFirst + k].Assign(b[k]);

    // A's other points run on through the joint. Placed in order, source
    // index by position.
    const int32_t aFirst = bAtStart ? 0 : nb;
    for (int32_t k = 0; k < na - 1; ++k) {
        int32_t source;
        if (bAtStart) {
            // With three points in A, the reversed run takes sources 2, 1 and the forward run 0,
            // 1; the end at the joint is left out because b's point stands for it.
            source = reversed ? na - 1 - k : k;
        } else {
            // Here the joint comes before A's run: with three points in A the sources are 1, 0
            // when reversed and 1, 2 when forward.
            source = reversed ? na - 2 - k : k + 1;
        }
        PathCPData& target = out[aFirst + k];
        const PathCPData& s = a[source];
        if (!reversed) {
            target.Assign(s);
            continue;
        }
        target.cp.CopyFrom(s.cp, true);
        // The segment that now leaves the point was its predecessor's
        // (none for A's first point, now the far end of an open path).
        target.cp.CopySegmentFrom(source > 0 ? a[source - 1].cp : s.cp, source > 0);
        target.selected = s.selected;
        // The length describes the outgoing segment, so it moves with that segment from the former
        // predecessor. Source 0 occurs here just when A follows b, and nothing leaves that point.
        target.length = source > 0 ? a[source - 1].length : 0.0;
        target.dirty = true;
    }

    // The joint: sharp, with the dropped end's handle and taper toward A.
    const PathCP& dropped = a[endA].cp;
    // Index na - 1 when A comes first, nb - 1 when b does.
    PathCP& joint = out[bFirst + endB].cp;
    joint.handleType = kPathHandleSharp;
    // With A in front, the joint keeps b's own outgoing segment and the arriving one is stored on
    // the A point before it, so the previous side alone changes. With b in front, the joint was
    // b's last point and must also take over A's adjoining segment, held by a[na - 2] when
    // reversed, else by a[0].
    if (bAtStart) {
        joint.prevHandle = reversed ? dropped.nextHandle : dropped.prevHandle;
        joint.prevShape = reversed ? dropped.nextShape : dropped.prevShape;
        joint.prevExtent = reversed ? dropped.nextExtent : dropped.prevExtent;
    } else {
        joint.nextHandle = reversed ? dropped.prevHandle : dropped.nextHandle;
        joint.nextShape = reversed ? dropped.prevShape : dropped.nextShape;
        joint.nextExtent = reversed ? dropped.prevExtent : dropped.nextExtent;
        joint.CopySegmentFrom(reversed ? a[na - 2].cp : a[0].cp, reversed);
    }
    out[bFirst + endB].dirty = true;
    // The far ends stay ends.
    out[0].cp.handleType = kPathHandleEnd;
    // The entry test looked at first points alone, and reversal can bring a last point to the
    // front, where its type decides whether the path reads as open.
    out[na + nb - 2].cp.handleType = kPathHandleEnd;
    return 0;
}

// ---------------------------------------------------------------------------
// The press on the current path

int32_t CollectPathPickCandidates(const PathObject& path, const TQVector2Dbl& p, double k,
                                  TQArray<PathPickCandidate>& out)
{
    out.SetSize(0);
    const int32_t count = path.points.GetCount();
    // Scaling by k keeps the reach at six window pixels at any zoom: with k 0.5 it is 3 canvas
    // units.
    const double r = 6.0 * k;
    const double r2 = r * r;
    // A false result makes the caller return -1 at once; out then still holds the parts found so
    // far and must not be used.
    auto add = [&](int32_t point, int32_t part, double t) {
        PathPickCandidate c = {point, part, t};
        return out.Add(c) >= 0;
    };
    // The last point has an outgoing segment just when the path is closed. This also rejects the
    // wrapped predecessor of an open path's first point.
    auto segmentExists = [&](int32_t i) {
        return i >= 0 && i < count && !(i == count - 1 && path.points[0].cp.handleType == kPathHandleEnd);
    };
    for (int32_t i = 0; i < count; ++i) {
        const PathCP& cp = path.points[i].cp;
        const TQVector2Dbl anchor = Dbl(cp.anchor);
        // A side's handle counts when the segment on that side exists and
        // is curved.
        const int32_t before = i > 0 ? i - 1 : count - 1;
        const bool inSide = segmentExists(before) && !path.points[before].cp.straight;
        const bool outSide = segmentExists(i) && !cp.straight;
        const TQVector2Dbl prev = Dbl(cp.prevHandle), next = Dbl(cp.nextHandle);
        // The tests do not exclude one another: one press can add the anchor, its handles and the
        // segment of the same point.
        if (p.IsWithinSquaredDistance(anchor, r2) && !add(i, kPathPartAnchor, 0.0)) return -1;
        if (inSide && p.IsWithinSquaredDistance(prev, r2) && !add(i, kPathPartPrevHandle, 0.0)) return -1;
        if (outSide && p.IsWithinSquaredDistance(next, r2) && !add(i, kPathPartNextHandle, 0.0)) return -1;
        if (segmentExists(i)) {
            double d = 0.0, t = 0.0;
            if (path.SegmentDistance(i, p, d, t)) {
                double tolerance = 1.0;
                // The brush width is taken at the nearest position t, with full pressure when
                // there is no profile. A size of 20 there and k 0.5 give 10 + 1.5 + 1 = 12.5.
                if (const PathBrushObject* brush = cp.brush) {
                    const double pressure = cp.pressure ? cp.pressure->GetValueAt(t) : 1.0;
                    tolerance = brush->GetSizeAtPressure(pressure) / 2.0 + 3.0 * k + 1.0;
                }
                if (tolerance > d && !add(i, kPathPartSegment, t)) return -1;
            }
        }
        if (inSide && p.IsNearSegment(anchor, prev, r) && !add(i, kPathPartPrevLine, 0.0)) return -1;
        if (outSide && p.IsNearSegment(anchor, next, r) && !add(i, kPathPartNextLine, 0.0)) return -1;
    }
    return out.GetCount();
}

// The range may wrap, so first can exceed last: anchor 0 of a closed path of five points gives
// first 4, last 1, saved 3. Walk it by saved, not by comparing the ends. The outputs are untouched
// on false.
bool GetPathShapeEditRange(int32_t dragState, int32_t part, int32_t point, int32_t pointCount, bool closed,
                           int32_t& first, int32_t& last, int32_t& saved)
{
    if (pointCount < 2 || point < 0 || point >= pointCount) return false;
    if (dragState == 23 || dragState == 24) {
        if (part == kPathPartSegment) {
            first = point;
            // The closed flag is not consulted here, so the caller must not pass an open path's
            // last point, which starts no segment.
            last = point + 1 < pointCount ? point + 1 : 0;
            saved = 2;
            return true;
        }
        if (part != kPathPartAnchor) return false;
        if (!closed && (point == 0 || point == pointCount - 1)) {
            first = last = point;
            saved = 1;
            return true;
        }
        const int32_t before = point > 0 ? point - 1 : pointCount - 1;
        const int32_t after = point + 1 < pointCount ? point + 1 : 0;
        // Without this case the other point would be saved twice, once as each neighbour.
        if (before == after) {
            // A closed path of two points: the other point and this one.
            first = before;
            last = point;
            saved = 2;
            return true;
        }
        first = before;
        last = after;
        saved = 3;
        return true;
    }
    // The part is not examined in these states, so a handle starts the edit too.
    if (dragState >= 25 && dragState <= 28) {
        first = 0;
        last = pointCount - 1;
        saved = pointCount;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Gradient lines and the selection tools

int32_t ChooseGradientHandle(const TQVector2Dbl& p, const TQVector2Dbl& start, const TQVector2Dbl& end,
                             double radius, int32_t previous)
{
    const double r2 = radius * radius;
    const bool atStart = p.IsWithinSquaredDistance(start, r2);
    const bool atEnd = p.IsWithinSquaredDistance(end, r2);
    // Excluding both ends leaves the contest between start and end; the line competes with
    // neither.
    const bool onLine = !atStart && !atEnd && p.IsNearSegment(start, end, radius);
    const bool qualifies[3] = {atStart, atEnd, onLine};
    const int32_t g = previous < 0 ? -1 : previous % 3;
    int32_t chosen = -1;
    for (int32_t step = 1; step <= 3; ++step) {
        const int32_t h = ((g + step) % 3 + 3) % 3;
        // No break: a later match replaces an earlier one, and step 3 comes back to the previous
        // handle. With both ends in reach, previous 0 examines 1, 2, 0 and keeps 0, while -1
        // examines 0, 1, 2 and ends on 1.
        if (qualifies[h]) chosen = h;
    }
    return chosen;
}

bool IsSelectedPathHit(const PathObject& path, const PathSelectStatus& hit)
{
    const int32_t count = path.points.GetCount();
    // Relies on the part constants being ordered, with the handles and handle lines between anchor
    // and segment; a hit on any of these is judged by its point's selection.
    if (hit.part >= kPathPartAnchor && hit.part < kPathPartSegment) {
        return hit.point >= 0 && hit.point < count && path.points[hit.point].selected;
    }
    if (hit.part == kPathPartSegment) {
        if (hit.point < 0 || hit.point >= count) return false;
        int32_t selected = 0;
        for (int32_t i = 0; i < count; ++i) selected += path.points[i].selected ? 1 : 0;
        // Also rejects a closed path of one point, whose next index wraps back to the same point.
        if (selected < 2) return false;
        if (hit.point == count - 1 && !path.IsClosed()) return false;
        const int32_t next = hit.point + 1 < count ? hit.point + 1 : 0;
        return path.points[hit.point].selected && path.points[next].selected;
    }
    if (hit.part == kPathPartPixels) {
        // The loop below would accept an empty path, having found no unselected point.
        if (count == 0) return false;
        for (int32_t i = 0; i < count; ++i) {
            if (!path.points[i].selected) return false;
        }
        return true;
    }
    return false;
}
