// The faces of the fill graph: components, pruning of dangling pieces, the
// start of the outer boundary, the face walks and the point-in-face test
// (see PathFillGraph.h).
#include <math.h>

#include <algorithm>

#include "paths/PathFillGraph.h"

namespace {

const double kPi = 3.14159265358979323846264338327950288;
const double kTwoPi = 2.0 * kPi;

TQVector2Dbl ToDbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

// Unit vector from point base to point at (float differences, then double)
// and its length.
TQVector2Dbl Chord(const TQVector2* pts, int32_t base, int32_t at, double& length)
{
    TQVector2Dbl d(static_cast<double>(pts[at].x - pts[base].x), static_cast<double>(pts[at].y - pts[base].y));
    // Normalize hands back the length along with the direction. The callers compare it with 1e-6
    // before they use the direction, because two points that nearly coincide give a chord with no
    // usable angle.
    d.Normalize(&length);
    return d;
}

// A rectangle whose right is below its left, or whose bottom is below its top, counts as empty: an
// empty r changes nothing and an empty into takes r whole, so a running union may start from an
// empty rectangle. Otherwise the result spans both: (0, 0, 10, 10) with (5, -3, 20, 4) becomes (0,
// -3, 20, 10).
void UniteBounds(VMRect& into, const VMRect& r)
{
    if (r.right < r.left || r.bottom < r.top) return;
    if (into.right < into.left || into.bottom < into.top) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// Takes component segment e out of the graph: its part becomes -1 and its
// ends lose it.
void RemoveFromGraph(TQArray<PathFillSegment>& component, TQArray<PathFillVertex>& table, int32_t e)
{
    PathFillSegment& s = component[e];
    // A segment taken out earlier returns here, so its ends do not lose their degree a second
    // time.
    if (!s.IsLive()) return;
    s.part = kPathPartNone;
    const int32_t ends[2] = {s.startLocal, s.endLocal};
    // A segment with both ends at one vertex lowers that degree by two. This matches
    // ProcessComponent, which counts ends in degree but lists such a segment once in edges.
    for (int32_t k = 0; k < 2; ++k) {
        if (ends[k] < 0) continue;
        PathFillVertex& v = table[ends[k]];
        --v.degree;
        v.edges.RemoveValue(e);
    }
}

// ---------------------------------------------------------------------------
// The start of the outer boundary

// An interior extreme point q of segment s: the turn there says which way
// the boundary runs. 1 forward, 0 backward, -1 no start.
int32_t InteriorStart(const PathFillSegment& s, int32_t q)
{
    const TQVector2* pts = s.polyline.GetData();
    const int32_t last = s.polyline.GetCount() - 1;
    int32_t a = q - 1, b = q + 1, p = q;
    // The chords from p back to a and on to b are compared until they open by at least 1e-6. While
    // they coincide, the polyline runs back over itself and shows no side, so p moves back or b
    // moves on and the angle is taken again. Running out of points on either side gives -1.
    while (a >= 0 && b <= last) {
        double len1 = 0.0, len2 = 0.0;
        const TQVector2Dbl d1 = Chord(pts, p, a, len1);
        const TQVector2Dbl d2 = Chord(pts, p, b, len2);
        // A chord this short has no direction, so its far point moves one step out; when both are
        // short, both move.
        if (len1 < 1e-6) {
            --a;
            if (len2 < 1e-6) ++b;
        } else if (len2 < 1e-6) {
            ++b;
        } else {
            const double angle = d1.SignedAngleTo(d2);
            // The sign of the turn decides, not its size: -0.5 gives 1, 0.5 gives 0, and 1e-7 is
            // too small to tell and leads to the moves below.
            if (angle <= -1e-6) return 1;
            if (angle >= 1e-6) return 0;
            if (p > 0 && p - a <= b - p) {
                --p;
            } else if (b < last && p - a >= b - p) {
                ++b;
            } else {
                return -1;
            }
        }
    }
    return -1;
}

// The leaving direction of a segment end at a vertex: the first chord from
// the end point that is at least 1e-6 long; its index into found.
bool LeavingChord(const PathFillSegment& s, bool fromStart, TQVector2Dbl& out, int32_t& found)
{
    const TQVector2* pts = s.polyline.GetData();
    const int32_t n = s.polyline.GetCount();
    const int32_t base = fromStart ? 0 : n - 1;
    const int32_t step = fromStart ? 1 : -1;
    // Lengths are measured from the end point itself, not from point to point, so a run of nearly
    // equal points is passed over as a whole. With five points and fromStart false, base is 4 and
    // j runs 3, 2, 1, 0. A polyline that stays within 1e-6 of its end has no leaving direction.
    for (int32_t j = base + step; j >= 0 && j < n; j += step) {
        double len = 0.0;
        const TQVector2Dbl d = Chord(pts, base, j, len);
        if (len >= 1e-6) {
            out = d;
            found = j;
            return true;
        }
    }
    return false;
}

// Where a trace begins: an index into the component and the direction in which that segment is
// walked first. Forward means from startLocal to endLocal.
struct Start {
    int32_t segment;
    bool forward;
};

// A vertex extreme point: of the segment ends at it, the one leaving
// nearest to the reference direction. False when none leaves.
bool VertexStart(const TQArray<PathFillSegment>& component, const PathFillVertex& vertex, int32_t local,
                 const TQVector2Dbl& reference, Start& out)
{
    bool have = false;
    int32_t bestSegment = -1;
    bool bestFromStart = true;
    double bestAngle = 0.0;
    for (int32_t e = 0; e < vertex.edges.GetCount(); ++e) {
        const int32_t id = vertex.edges[e];
        const PathFillSegment& s = component[id];
        if (!s.IsLive()) continue;
        // A closed segment has both ends at this vertex and can leave it in two directions, so the
        // two ends are judged separately.
        for (int32_t end = 0; end < 2; ++end) {
            const bool fromStart = end == 0;
            if ((fromStart ? s.startLocal : s.endLocal) != local) continue;
            TQVector2Dbl d;
            int32_t found = -1;
            if (!LeavingChord(s, fromStart, d, found)) continue;
            const double angle = reference.AngleTo(d);
            if (!have) {
                have = true;
                bestSegment = id;
                bestFromStart = fromStart;
                bestAngle = angle;
                continue;
            }
            if (angle < bestAngle) {
                bestSegment = id;
                bestFromStart = fromStart;
                bestAngle = angle;
                continue;
            }
            if (angle != bestAngle) continue;
            // An equal angle: both walk on until their directions part.
            const PathFillSegment& inc = component[bestSegment];
            const TQVector2* cp = s.polyline.GetData();
            const TQVector2* ip = inc.polyline.GetData();
            const int32_t cn = s.polyline.GetCount(), in = inc.polyline.GetCount();
            const int32_t cBase = fromStart ? 0 : cn - 1, cStep = fromStart ? 1 : -1;
            const int32_t iBase = bestFromStart ? 0 : in - 1, iStep = bestFromStart ? 1 : -1;
            int32_t cc = found, ic = iBase;
            for (;;) {
                cc += cStep;
                ic += iStep;
                // When either polyline runs out before the angles differ, the earlier choice
                // stands, so the order of vertex.edges settles a complete tie.
                if (cc < 0 || cc >= cn || ic < 0 || ic >= in) break;
                double cl = 0.0, il = 0.0;
                const TQVector2Dbl cd = Chord(cp, cBase, cc, cl);
                const TQVector2Dbl id2 = Chord(ip, iBase, ic, il);
                if (cl < 1e-6 || il < 1e-6) continue;
                const double ca = reference.AngleTo(cd), ia = reference.AngleTo(id2);
                if (ia > ca) {
                    bestSegment = id;
                    bestFromStart = fromStart;
                    bestAngle = angle;
                    break;
                }
                if (ia < ca) break;
            }
        }
    }
    if (!have) return false;
    out.segment = bestSegment;
    out.forward = bestFromStart;
    return true;
}

// The entries of extreme list k (0 smallest y, 1 largest y, 2 smallest x,
// 3 largest x) over the live members, in member and point order.
bool BuildExtremeList(const TQArray<PathFillSegment>& component, int32_t k, TQArray<PathFillEdge>& list)
{
    list.SetSize(0);
    const bool useY = k < 2;
    const bool smaller = k == 0 || k == 2;
    for (int32_t m = 0; m < component.GetCount(); ++m) {
        const PathFillSegment& s = component[m];
        if (!s.IsLive()) continue;
        const int32_t n = s.polyline.GetCount();
        const TQVector2* pts = s.polyline.GetData();
        for (int32_t q = 0; q < n; ++q) {
            const double v = useY ? pts[q].y : pts[q].x;
            PathFillEdge entry;
            // Polyline ends are entered as vertices, with the local vertex index and point -1;
            // inner points carry the segment index and their own position. FindOuterStart tells
            // the two kinds apart by the sign of point.
            if (q == 0)
                entry = PathFillEdge(s.startLocal, -1, v);
            else if (q == n - 1)
                entry = PathFillEdge(s.endLocal, -1, v);
            else
                entry = PathFillEdge(m, q, v);
            if (list.GetCount() == 0) {
                if (list.Add(entry) < 0) return false;
                continue;
            }
            const double first = list[0].value;
            // Values are compared exactly: a strictly better one starts the list afresh and an
            // equal one joins it. For k = 0, inner points with y values 3, 1, 1, 2 leave two
            // entries, both at 1.
            const bool better = smaller ? v < first : v > first;
            if (better) {
                list.SetSize(0);
                if (list.Add(entry) < 0) return false;
            } else if (v == first) {
                bool known = false;
                // Several segments can end at one vertex, which should be tried once. An inner
                // point belongs to a single segment, so it needs no search.
                if (entry.point < 0) {
                    for (int32_t e = 0; e < list.GetCount() && !known; ++e)
                        known = list[e].point < 0 && list[e].id == entry.id;
                }
                if (!known && list.Add(entry) < 0) return false;
            }
        }
    }
    return true;
}

// The start of the outer boundary: 1 found, 0 none, 2 memory.
int32_t FindOuterStart(const TQArray<PathFillSegment>& component, const TQArray<PathFillVertex>& table,
                       TQArray<PathFillEdge>& list, Start& out)
{
    // One reference for each list of BuildExtremeList, in the order of k. With y growing downward
    // they run clockwise round the component: right at the top, left at the bottom, up at the left
    // side and down at the right side. Changing the order of the lists means changing this table
    // too.
    static const TQVector2Dbl references[4] = {TQVector2Dbl(1.0, 0.0), TQVector2Dbl(-1.0, 0.0),
                                               TQVector2Dbl(0.0, -1.0), TQVector2Dbl(0.0, 1.0)};
    // A point with an extreme coordinate lies on the outside of the component, so the outer
    // boundary passes through it. The next list is tried when no entry of this one gives a usable
    // direction. With no live segment left the lists are empty and the result is 0, which ends the
    // rounds in ProcessComponent.
    for (int32_t k = 0; k < 4; ++k) {
        if (!BuildExtremeList(component, k, list)) return 2;
        for (int32_t e = 0; e < list.GetCount(); ++e) {
            const PathFillEdge& entry = list[e];
            if (entry.point >= 0) {
                const int32_t r = InteriorStart(component[entry.id], entry.point);
                if (r >= 0) {
                    out.segment = entry.id;
                    out.forward = r == 1;
                    return 1;
                }
            } else if (entry.id >= 0) {
                if (VertexStart(component, table[entry.id], entry.id, references[k], out)) return 1;
            }
        }
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The walk

namespace {

// The walk with a scratch of one entry per table vertex, -1 on entry and
// again on return: where each vertex stands in the trace (from position 1).
int32_t Trace(TQArray<int32_t>& vertexTrace, TQArray<int32_t>& segmentTrace, TQArray<bool>& forwardTrace,
              TQArray<PathFillSegment>& component, TQArray<PathFillVertex>& table, int32_t start, bool forward,
              bool outer, TQArray<int32_t>& place)
{
    vertexTrace.SetSize(0);
    segmentTrace.SetSize(0);
    forwardTrace.SetSize(0);
    const PathFillSegment& s0 = component[start];
    const int32_t first = forward ? s0.startLocal : s0.endLocal;
    const int32_t second = forward ? s0.endLocal : s0.startLocal;
    // vertexTrace holds one entry more than the other two: segment k runs from vertexTrace[k] to
    // vertexTrace[k + 1]. The cuts further down keep this relation.
    if (vertexTrace.Add(first) < 0 || vertexTrace.Add(second) < 0 || segmentTrace.Add(start) < 0 ||
        forwardTrace.Add(forward) < 0)
        return 2;
    if (!outer) component[start].forward = forward;
    // Position 0 is not recorded, so coming back to the first vertex is not taken for a loop to
    // cut. The walk closes when the start segment itself turns out to be the best turn.
    if (second >= 0) place[second] = 1;

    int32_t l = start, e = second;
    bool c = forward;
    const int32_t steps = component.GetCount();
    // The number of segments bounds the steps, so a walk that does not meet its start again still
    // ends.
    for (int32_t step = 0; step < steps && e >= 0; ++step) {
        // a, b. The best turn at e.
        int32_t winner = -1;
        bool winnerForward = true;
        double best = 0.0;
        const PathFillVertex& v = table[e];
        for (int32_t k = 0; k < v.edges.GetCount(); ++k) {
            const int32_t u = v.edges[k];
            // The segment just walked is no candidate, so the walk does not turn back on it. At a
            // vertex with no other live segment winner stays -1 and the walk stops there.
            if (u == l || !component[u].IsLive()) continue;
            for (int32_t side = 0; side < 2; ++side) {
                const bool leftForward = side == 0;
                if ((leftForward ? component[u].startLocal : component[u].endLocal) != e) continue;
                double w = component[l].TurnAngle(!c, component[u], leftForward, outer);
                // Turns are brought to one sign before they are compared: the outer walk then
                // takes the smallest, the face walk the one nearest zero from below. Outer turns
                // of -pi/2 and pi/4 become 3pi/2 and pi/4, and the second wins; for a face, pi/2
                // and -pi/4 become -3pi/2 and -pi/4, and again the second wins.
                if (outer) {
                    if (w < 0.0) w += kTwoPi;
                } else if (w > 0.0) {
                    w -= kTwoPi;
                }
                const bool better = winner < 0 || (outer ? w < best : w > best);
                if (better) {
                    winner = u;
                    winnerForward = leftForward;
                    best = w;
                }
            }
        }
        // c.
        if (winner < 0 || winner == start) break;
        // d.
        const int32_t m = winnerForward ? component[winner].endLocal : component[winner].startLocal;
        if (vertexTrace.Add(m) < 0 || segmentTrace.Add(winner) < 0 || forwardTrace.Add(winnerForward) < 0) return 2;
        if (!outer) component[winner].forward = winnerForward;
        // e. Back at a vertex passed before.
        const int32_t count = vertexTrace.GetCount();
        const int32_t i = m >= 0 ? place[m] : -1;
        if (count >= 3 && i >= 1 && i <= count - 2) {
            if (outer) {
                // The outer walk has closed a loop, so the way that led to it is cut off and the
                // loop is the result. Vertices A, B, C, D, B give i = 1 and leave B, C, D, B with
                // three segments. The places of the cut vertices are cleared here because the
                // sweep at the end sees just what remains.
                for (int32_t p = 0; p < i; ++p) {
                    if (vertexTrace[p] >= 0 && place[vertexTrace[p]] == p) place[vertexTrace[p]] = -1;
                }
                vertexTrace.RemoveAt(0, i);
                segmentTrace.RemoveAt(0, i);
                forwardTrace.RemoveAt(0, i);
                break;
            }
            // The face walk does the opposite: it drops the loop and goes on from the vertex where
            // the loop closed. A, B, C, D, B shrinks to A, B with one segment. The next turn is
            // still measured from the segment that came back to B.
            for (int32_t p = i + 1; p < count - 1; ++p) {
                if (vertexTrace[p] >= 0 && place[vertexTrace[p]] == p) place[vertexTrace[p]] = -1;
            }
            vertexTrace.SetSize(i + 1);
            segmentTrace.SetSize(i);
            forwardTrace.SetSize(i);
        } else if (m >= 0 && place[m] < 1) {
            place[m] = count - 1;
        }
        // f.
        l = winner;
        e = m;
        c = winnerForward;
    }
    // Clearing by way of the trace costs the length of the walk, not the size of the table.
    // ProcessComponent relies on it to use one scratch array for many walks.
    for (int32_t p = 0; p < vertexTrace.GetCount(); ++p) {
        if (vertexTrace[p] >= 0) place[vertexTrace[p]] = -1;
    }
    return 0;
}

bool ResetPlaces(TQArray<int32_t>& place, int32_t count)
{
    if (!place.SetSize(count)) return false;
    for (int32_t i = 0; i < count; ++i) place[i] = -1;
    return true;
}

} // namespace

// A single walk with its own scratch, for callers that hold a component whose local vertex indexes
// are already set. The three traces are overwritten; the result is 0, or 2 when memory ran out.
int32_t TraceFillFace(TQArray<int32_t>& vertexTrace, TQArray<int32_t>& segmentTrace, TQArray<bool>& forwardTrace,
                      TQArray<PathFillSegment>& component, TQArray<PathFillVertex>& table, int32_t start,
                      bool forward, bool outer)
{
    TQArray<int32_t> place;
    if (!ResetPlaces(place, table.GetCount())) return 2;
    return Trace(vertexTrace, segmentTrace, forwardTrace, component, table, start, forward, outer, place);
}

// ---------------------------------------------------------------------------
// The point-in-face test

bool IsPointInFillRegion(const PathFillRegion& region, const TQVector2Dbl& point)
{
    const VMRect& b = region.bounds;
    // The test line is laid across the narrower side of the bounds: a region 40 wide and 100 high
    // gets a horizontal line through the point. Positions on it are then compared by x alone, or
    // by y alone for a vertical line.
    const bool horizontal = (b.right - b.left) <= (b.bottom - b.top);
    TQLine2Dbl ray;
    if (horizontal)
        ray.SetThroughPoints(TQVector2Dbl(0.0, point.y), TQVector2Dbl(1.0, point.y), 1e-6);
    else
        ray.SetThroughPoints(TQVector2Dbl(point.x, 0.0), TQVector2Dbl(point.x, 1.0), 1e-6);
    const double tolerance = GetPointTolerance();
    auto along = [horizontal](const TQVector2Dbl& v) { return horizontal ? v.x : v.y; };

    TQArray<PathFillRegionEdge> entries;
    for (int32_t s = 0; s < region.segments.GetCount(); ++s) {
        const PathFillSegment& seg = region.segments[s];
        const int32_t lineCount = seg.lines.GetCount();
        for (int32_t j = 0; j < lineCount; ++j) {
            // Line j joins polyline points j and j + 1, so the polyline must hold one point more
            // than there are lines.
            const TQVector2Dbl a = ToDbl(seg.polyline[j]), c = ToDbl(seg.polyline[j + 1]);
            const TQLine2Dbl line(seg.lines[j].x, seg.lines[j].y, seg.lines[j].z);
            TQVector2Dbl x;
            if (IntersectLines(ray, line, x)) {
                if (!x.IsAlongSegment(a, c)) continue;
                int32_t vertex = -1;
                if (j == 0 && x.IsNear(ToDbl(seg.p0), tolerance)) vertex = seg.startVertex;
                if (j == lineCount - 1 && x.IsNear(ToDbl(seg.p3), tolerance)) vertex = seg.endVertex;
                // A crossing at a shared vertex is reported by the segments on both sides of it.
                // One entry per vertex is kept, since counting it twice would flip the parity.
                if (vertex >= 0) {
                    bool known = false;
                    for (int32_t e = 0; e < entries.GetCount() && !known; ++e) known = entries[e].vertex == vertex;
                    if (known) continue;
                }
                const PathFillRegionEdge entry = {along(x), along(x), false, vertex};
                if (entries.InsertSorted(entry) < 0) return false;
            } else if (a.DistanceToLine(ray, false) < 1e-6) {
                // A piece that lies on the test line has no single crossing. It is entered as an
                // interval, which can hold the point but is not counted as a crossing.
                const double u = along(a), w = along(c);
                const PathFillRegionEdge entry = {std::min(u, w), std::max(u, w), true, -1};
                if (entries.InsertSorted(entry) < 0) return false;
            }
        }
    }
    const double at = along(point);
    int32_t on = 0, cross = 0;
    const int32_t n = entries.GetCount();
    for (int32_t e = 0; e < n; ++e) {
        const PathFillRegionEdge& entry = entries[e];
        // An entry that covers the point means the point is on the boundary there; an odd number
        // of these counts as inside. Entries that end before the point feed the usual parity
        // count: for crossings at 0 and 10, a point at 4 has one before it and is inside.
        if (entry.from <= at && at <= entry.to) ++on;
        if (entry.onRay || !(entry.to < at)) continue;
        // A last crossing without a partner is left out, so a point beyond it stays outside.
        // Crossings at 0, 10 and 20 with the point at 25 count two, not three.
        if (e == n - 1 && cross % 2 == 0) continue;
        ++cross;
    }
    return on % 2 == 1 || cross % 2 == 1;
}

// ---------------------------------------------------------------------------
// The search

bool PathFillCreateRule::Passes(const PathFillSegment& s) const
{
    if (s.layer == currentLayer || create == 0) return true;
    // A negative layer must be turned away before it is used as an index. The frame sides carry
    // layer -1, so under a restricting rule they do not qualify a component or a face by
    // themselves unless currentLayer is -1 too.
    if (create != 1 || filter <= 0 || s.layer < 0) return false;
    return groups && s.layer < groupCount && groups[s.layer] == filter;
}

namespace {

// A max-heap of segment-list indexes.
class IndexHeap {
public:
    bool Push(int32_t v)
    {
        // The new value rises from the end until its parent is at least as large, so items[0]
        // stays the largest. Equal values are allowed.
        int32_t i = items.Add(v);
        if (i < 0) return false;
        while (i > 0) {
            const int32_t parent = (i - 1) / 2;
            if (items[parent] >= items[i]) break;
            std::swap(items[parent], items[i]);
            i = parent;
        }
        return true;
    }
    int32_t Pop()
    {
        // Needs a heap that is not empty; FindFillRegions asks Empty() first. The last item moves
        // to the root and sinks below its larger child: 9, 7, 8 gives back 9 and leaves 8, 7. With
        // a single item the loop ends at once.
        const int32_t top = items[0];
        const int32_t last = items.GetCount() - 1;
        items[0] = items[last];
        items.SetSize(last);
        int32_t i = 0;
        for (;;) {
            const int32_t l = 2 * i + 1, r = l + 1;
            int32_t m = i;
            if (l < last && items[l] > items[m]) m = l;
            if (r < last && items[r] > items[m]) m = r;
            if (m == i) break;
            std::swap(items[m], items[i]);
            i = m;
        }
        return top;
    }
    bool Empty() const { return items.GetCount() == 0; }
    void Clear() { items.SetSize(0); }

private:
    TQArray<int32_t> items;
};

// The segments at each vertex (compressed rows): at[first[v] .. first[v+1]).
struct Incidence {
    TQArray<int32_t> first;
    TQArray<int32_t> at;

    bool Build(const TQArray<PathFillSegment>& list, int32_t vertexCount)
    {
        // Counts are stored two places up so that filling can use first[v + 1] as the write
        // position of v, which ends up as the end of v and the start of the next row. For segments
        // (0, 1) and (1, 0) the sums are 0, 0, 2, 4, and after filling first is 0, 2, 4, 4: vertex
        // 0 owns at[0..2) and vertex 1 at[2..4). A closed segment is listed twice at its vertex.
        if (!first.SetSize(vertexCount + 2)) return false;
        for (int32_t v = 0; v < vertexCount + 2; ++v) first[v] = 0;
        const int32_t n = list.GetCount();
        for (int32_t i = 0; i < n; ++i) {
            const int32_t ends[2] = {list[i].startVertex, list[i].endVertex};
            for (int32_t k = 0; k < 2; ++k) {
                if (ends[k] >= 0 && ends[k] < vertexCount) ++first[ends[k] + 2];
            }
        }
        for (int32_t v = 2; v < vertexCount + 2; ++v) first[v] += first[v - 1];
        if (!at.SetSize(first[vertexCount + 1])) return false;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t ends[2] = {list[i].startVertex, list[i].endVertex};
            for (int32_t k = 0; k < 2; ++k) {
                if (ends[k] >= 0 && ends[k] < vertexCount) at[first[ends[k] + 1]++] = i;
            }
        }
        return true;
    }
    int32_t Begin(int32_t v) const { return first[v]; }
    int32_t End(int32_t v) const { return first[v + 1]; }
};

// One component: its vertex table and the peeling rounds. Adds the regions
// found to out (in single mode, replaces them); found is set when the
// pointer's face was taken.
int32_t ProcessComponent(TQArray<PathFillSegment>& component, int32_t vertexCount, const PathFillSearch& search,
                         TQArray<PathFillRegion>& out, bool& found)
{
    // 10. The vertex table.
    TQArray<PathFillVertex> table;
    TQArray<int32_t> localOf;
    if (!localOf.SetSize(vertexCount)) return 2;
    // Maps a vertex of the whole graph to its place in this component's table, -1 while unseen.
    // The local indexes written into the segments are what the walks and the pruning use.
    for (int32_t v = 0; v < vertexCount; ++v) localOf[v] = -1;
    for (int32_t m = 0; m < component.GetCount(); ++m) {
        PathFillSegment& s = component[m];
        for (int32_t end = 0; end < 2; ++end) {
            const int32_t vertex = end == 0 ? s.startVertex : s.endVertex;
            if (vertex < 0 || vertex >= vertexCount) return 2;
            int32_t local = localOf[vertex];
            if (local < 0) {
                PathFillVertex entry;
                entry.vertex = vertex;
                local = table.Add(entry);
                if (local < 0) return 2;
                localOf[vertex] = local;
            }
            if (end == 0)
                s.startLocal = local;
            else
                s.endLocal = local;
            PathFillVertex& entry = table[local];
            ++entry.degree;
            const int32_t n = entry.edges.GetCount();
            // Segments come in ascending order, so a closed one can repeat just the last entry,
            // and comparing with that entry is enough to list it once.
            if ((n == 0 || entry.edges[n - 1] != m) && entry.edges.Add(m) < 0) return 2;
        }
    }

    TQArray<PathFillEdge> extremes;
    TQArray<int32_t> outerV, outerS, faceV, faceS;
    TQArray<bool> outerF, faceF;
    TQArray<int32_t> outerFirst, outerNext, place;
    TQArray<bool> outerGone;
    // Filled once here and shared by the walks of this component, because Trace leaves it at -1
    // when it succeeds.
    if (!ResetPlaces(place, table.GetCount())) return 2;
    // One round prunes dangling pieces, traces the outer boundary, takes the faces along it and
    // removes their boundary segments, so the next round works on what lay further in. An outer
    // trace holds at least one segment and a round removes it, so the rounds come to an end when
    // no start is found.
    for (;;) {
        // 11a. Dangling pieces.
        for (int32_t pos = 0; pos < table.GetCount();) {
            PathFillVertex& v = table[pos];
            if (v.degree != 1 || v.edges.GetCount() == 0) {
                ++pos;
                continue;
            }
            const int32_t e = v.edges[0];
            PathFillSegment& s = component[e];
            if (!s.IsLive()) {
                ++pos;
                continue;
            }
            int32_t o = -1;
            if (s.endLocal == pos)
                o = s.startLocal;
            else if (s.startLocal == pos)
                o = s.endLocal;
            else {
                ++pos;
                continue;
            }
            RemoveFromGraph(component, table, e);
            // Removing the piece may leave its other end dangling. If that vertex was already
            // passed, the scan goes back to it; a later one is reached anyway. With 2 hanging on 1
            // and 1 on a ring vertex 0, the scan passes 1, prunes at 2, returns to 1 and prunes
            // there, and then stops because 0 still has degree 2.
            if (o != pos && o >= 0 && table[o].degree < 2 && o < pos)
                pos = o;
            else
                ++pos;
        }

        // 11b, c. The start of the outer boundary.
        Start start = {-1, true};
        const int32_t r = FindOuterStart(component, table, extremes, start);
        if (r == 2) return 2;
        if (r == 0) break;

        // 11d. The outer boundary.
        if (Trace(outerV, outerS, outerF, component, table, start.segment, start.forward, true, place) != 0)
            return 2;

        // Where each component segment stands in the outer trace.
        if (!outerFirst.SetSize(component.GetCount()) || !outerNext.SetSize(outerS.GetCount()) ||
            !outerGone.SetSize(outerS.GetCount()))
            return 2;
        for (int32_t i = 0; i < component.GetCount(); ++i) outerFirst[i] = -1;
        // Builds a chain of trace positions for each segment. Going from the back puts the lowest
        // position first, and a segment that stood at several positions can be struck out at all
        // of them.
        for (int32_t p = outerS.GetCount() - 1; p >= 0; --p) {
            outerNext[p] = outerFirst[outerS[p]];
            outerFirst[outerS[p]] = p;
            outerGone[p] = false;
        }

        // 11e. The faces along the outer boundary.
        for (int32_t head = 0;;) {
            while (head < outerS.GetCount() && outerGone[head]) ++head;
            if (head >= outerS.GetCount()) break;
            const int32_t s = outerS[head];
            // Segment head leaves from outerV[head], so the face walk starts in the same direction
            // as the outer one. It chooses its turns the other way and thus follows the face
            // inside the boundary.
            const bool fwd = component[s].startLocal == outerV[head];
            if (Trace(faceV, faceS, faceF, component, table, s, fwd, false, place) != 0) return 2;
            if (faceV.GetCount() >= 2 && faceS.GetCount() >= 1) {
                PathFillRegion region;
                bool passes = false;
                for (int32_t k = 0; k < faceS.GetCount(); ++k) {
                    PathFillSegment copy = component[faceS[k]];
                    copy.forward = faceF[k];
                    if (region.segments.Add(copy) < 0) return 2;
                    UniteBounds(region.bounds, copy.bounds);
                    if (search.rule.Passes(copy)) passes = true;
                }
                if (passes) {
                    if (search.allRegions) {
                        if (out.Add(region) < 0) return 2;
                    } else {
                        const VMRect& b = region.bounds;
                        const VMPoint& q = search.pointerPixel;
                        // The whole-pixel bounds are compared first, as the exact test has to
                        // intersect the line with the pieces of the region.
                        if (q.x >= b.left && q.x <= b.right && q.y >= b.top && q.y <= b.bottom &&
                            IsPointInFillRegion(region, search.pointer)) {
                            // A later face that also holds the pointer replaces the earlier one.
                            // Rounds move inward, so the search is not cut short at the first hit.
                            out.SetSize(0);
                            if (out.Add(region) < 0) return 2;
                            found = true;
                        }
                    }
                }
            }
            // The face's segments on the outer trace leave it and the graph.
            for (int32_t k = 0; k < faceS.GetCount(); ++k) {
                const int32_t id = faceS[k];
                // Segments off the outer trace stay in the graph, because they may border another
                // face. The face begins with the segment at head, which is still on the trace, so
                // one is removed on each pass and the loop ends. Resetting outerFirst keeps an id
                // that occurs twice from being handled again.
                if (outerFirst[id] < 0) continue;
                for (int32_t p = outerFirst[id]; p >= 0; p = outerNext[p]) outerGone[p] = true;
                outerFirst[id] = -1;
                RemoveFromGraph(component, table, id);
            }
        }
    }
    return 0;
}

} // namespace

int32_t FindFillRegions(TQArray<PathFillSegment>& list, const PathFillVertexList& vertices,
                        const PathFillSearch& search, TQArray<PathFillRegion>& out)
{
    out.SetSize(0);
    const int32_t count = list.GetCount();
    const int32_t vertexCount = vertices.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        // Vertex indexes are checked up front, because the incidence rows below are read without a
        // check. A bad index gives the same result 2 as lack of memory.
        if (list[i].startVertex < 0 || list[i].startVertex >= vertexCount || list[i].endVertex < 0 ||
            list[i].endVertex >= vertexCount)
            return 2;
    }
    Incidence incidence;
    TQArray<bool> taken;
    if (!incidence.Build(list, vertexCount) || !taken.SetSize(count)) return 2;
    for (int32_t i = 0; i < count; ++i) taken[i] = false;

    IndexHeap frontier;
    TQArray<PathFillSegment> component;
    bool found = false;
    int32_t seed = count - 1;
    // In single mode the search ends with the component that held the pointer; components not yet
    // reached are left alone.
    while (!(found && !search.allRegions)) {
        while (seed >= 0 && taken[seed]) --seed;
        if (seed < 0) break;
        // 9a, b. The component: the segment nearest the end of the list
        // that shares a vertex with it joins next.
        component.SetSize(0);
        frontier.Clear();
        if (!frontier.Push(seed)) return 2;
        while (!frontier.Empty()) {
            const int32_t i = frontier.Pop();
            // A segment can be pushed several times, through either of its vertices, before it is
            // popped. The first pop takes it and the others are skipped here.
            if (taken[i]) continue;
            taken[i] = true;
            if (component.Add(list[i]) < 0) return 2;
            const int32_t ends[2] = {list[i].startVertex, list[i].endVertex};
            for (int32_t k = 0; k < 2; ++k) {
                for (int32_t a = incidence.Begin(ends[k]); a < incidence.End(ends[k]); ++a) {
                    if (!taken[incidence.at[a]] && !frontier.Push(incidence.at[a])) return 2;
                }
            }
        }
        // 9c. The create test.
        bool passes = false;
        // One passing segment is enough for the whole component; ProcessComponent applies the rule
        // again to each face.
        for (int32_t m = 0; m < component.GetCount() && !passes; ++m) passes = search.rule.Passes(component[m]);
        if (!passes) continue;
        const int32_t r = ProcessComponent(component, vertexCount, search, out, found);
        if (r != 0) return r;
    }
    list.SetSize(0);
    return 0;
}
