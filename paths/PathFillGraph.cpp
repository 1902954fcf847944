// Building the fill graph: crossings, loops, splits at vertices, duplicates
// (see PathFillGraph.h). The faces are in PathFillFaces.cpp.
#include "paths/PathFillGraph.h"

#include <math.h>

#include <algorithm>

#include "paths/PathObject.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

TQVector2Dbl ToDbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

double Tolerance()
{
    return GetPointTolerance();
}

// The axes are compared separately and strictly, so the tolerance is a square and not a circle:
// offsets of 0.9 tolerance in both x and y agree, although the distance is about 1.27 tolerance.
bool Agree(const TQVector2& a, const TQVector2& b, double tolerance)
{
    return fabs(static_cast<double>(a.x) - b.x) < tolerance && fabs(static_cast<double>(a.y) - b.y) < tolerance;
}

bool AgreeDbl(const TQVector2Dbl& a, const TQVector2& b, double tolerance)
{
    return fabs(a.x - b.x) < tolerance && fabs(a.y - b.y) < tolerance;
}

// Edges that just touch count as overlapping, so segments that meet at the border of their bounds
// are still examined.
bool BoundsOverlap(const VMRect& a, const VMRect& b)
{
    return b.left <= a.right && b.right >= a.left && b.top <= a.bottom && b.bottom >= a.top;
}

// i / m + ((i + 1) / m - i / m) t, as the polyline positions are written.
double PolylinePosition(int32_t i, int32_t m, double t)
{
    // Assumes that the m pieces cover equal shares of 0 to 1. For i = 2, m = 8 and t = 0.5 the
    // share runs from 0.25 to 0.375 and the result is 0.3125.
    const double lo = static_cast<double>(i) / m;
    const double hi = static_cast<double>(i + 1) / m;
    return lo + (hi - lo) * t;
}

// The bounds of pieces [first, first + n) of a polyline, widened by margin.
struct PieceBox {
    double left, top, right, bottom;

    bool Overlaps(const PieceBox& o) const
    {
        return !(o.left > right || o.right < left || o.top > bottom || o.bottom < top);
    }
};

PieceBox BoxOf(const TQVector2* points, int32_t first, int32_t n, double margin)
{
    PieceBox box = {points[first].x, points[first].y, points[first].x, points[first].y};
    // n pieces have n + 1 points, hence the inclusive end.
    for (int32_t k = first + 1; k <= first + n; ++k) {
        box.left = std::min(box.left, static_cast<double>(points[k].x));
        box.right = std::max(box.right, static_cast<double>(points[k].x));
        box.top = std::min(box.top, static_cast<double>(points[k].y));
        box.bottom = std::max(box.bottom, static_cast<double>(points[k].y));
    }
    box.left -= margin;
    box.top -= margin;
    box.right += margin;
    box.bottom += margin;
    return box;
}

// Pieces are searched in blocks: the blocks' boxes are tested first.
const int32_t kBlock = 16;

// A segment's pieces grouped in blocks of kBlock, each with its box.
struct PieceBlocks {
    TQArray<PieceBox> boxes;

    bool Build(const PathFillSegment& s, int32_t first, int32_t last, double margin)
    {
        boxes.SetSize(0);
        const TQVector2* pts = s.polyline.GetData();
        // Block k begins at first + 16k, not at a multiple of 16, and a search must start from the
        // same first to find its pieces again. Pieces 1 to 40 form blocks at 1, 17 and 33, the
        // last with eight pieces.
        for (int32_t b = first; b <= last; b += kBlock) {
            const int32_t n = std::min(kBlock, last - b + 1);
            if (boxes.Add(BoxOf(pts, b, n, margin)) < 0) return false;
        }
        return true;
    }
};

// The two halves of a segment split at polyline position u on vertex k:
// a straight segment through the vertex, a curved one by de Casteljau.
void SplitHalves(const PathFillSegment& s, double u, const TQVector2& vk, TQVector2Dbl halves[8])
{
    // A straight segment does not need u: both halves simply end at the vertex, and the control
    // points are left at their default.
    if (s.straight) {
        halves[0] = ToDbl(s.p0);
        halves[1] = TQVector2Dbl();
        halves[2] = TQVector2Dbl();
        halves[3] = ToDbl(vk);
        halves[4] = ToDbl(vk);
        halves[5] = TQVector2Dbl();
        halves[6] = TQVector2Dbl();
        halves[7] = ToDbl(s.p3);
        return;
    }
    const TQVector2Dbl p0 = ToDbl(s.p0), p1 = ToDbl(s.p1), p2 = ToDbl(s.p2), p3 = ToDbl(s.p3);
    // Repeated interpolation at u. With one coordinate 0, 0, 10, 10 and u = 0.5 the first row is
    // 0, 5, 10, the second 2.5, 7.5 and the last 5, so the halves are 0, 0, 2.5, 5 and 5, 7.5, 10,
    // 10. They meet at the curve's own point, not at vk.
    const TQVector2Dbl q01 = p0.Add(p1.Subtract(p0).Scale(u));
    const TQVector2Dbl q12 = p1.Add(p2.Subtract(p1).Scale(u));
    const TQVector2Dbl q23 = p2.Add(p3.Subtract(p2).Scale(u));
    const TQVector2Dbl q012 = q01.Add(q12.Subtract(q01).Scale(u));
    const TQVector2Dbl q123 = q12.Add(q23.Subtract(q12).Scale(u));
    const TQVector2Dbl q0123 = q012.Add(q123.Subtract(q012).Scale(u));
    halves[0] = p0;
    halves[1] = q01;
    halves[2] = q012;
    halves[3] = q0123;
    halves[4] = q0123;
    halves[5] = q123;
    halves[6] = q23;
    halves[7] = p3;
}

TQVector2 ToFloat(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// A copy of the segment's value fields with the cubic q[0..3].
PathFillSegment MakePiece(const PathFillSegment& s, const TQVector2Dbl* q)
{
    PathFillSegment piece;
    // Vertices and source parameters start out as those of s; the callers then replace the ones
    // that the cut changes.
    piece.Assign(s, false);
    piece.p0 = ToFloat(q[0]);
    piece.p1 = ToFloat(q[1]);
    piece.p2 = ToFloat(q[2]);
    piece.p3 = ToFloat(q[3]);
    return piece;
}

// The pieces of s split at vertex k (position u, source parameter split).
// False when memory ran out.
bool AddSplitPieces(TQArray<PathFillSegment>& out, const PathFillSegment& s, double u, double split, int32_t k,
                    const PathFillVertexList& vertices)
{
    TQVector2Dbl halves[8];
    SplitHalves(s, u, vertices[k], halves);
    const double tolerance = Tolerance();
    PathFillSegment first = MakePiece(s, halves);
    first.endVertex = k;
    first.endT = split;
    // A piece that FitToVertices turns down is left out without an error, so out may gain two
    // pieces, one or none. Just a failed Add makes the result false. The first piece keeps the
    // start of s and the second its end, and they share vertex k and the parameter split.
    if (first.FitToVertices(vertices.Positions(), true, tolerance) && out.Add(first) < 0) return false;
    PathFillSegment second = MakePiece(s, halves + 4);
    second.startVertex = k;
    second.t = split;
    if (second.FitToVertices(vertices.Positions(), true, tolerance) && out.Add(second) < 0) return false;
    return true;
}

// Replaces list[index] by the pieces; false when the list cannot grow (the
// list then lacks the segment).
bool ReplaceAt(TQArray<PathFillSegment>& list, int32_t index, const TQArray<PathFillSegment>& pieces)
{
    list.RemoveAt(index);
    if (pieces.GetCount() == 0) return true;
    return list.InsertArrayAt(index, pieces);
}

} // namespace

// ---------------------------------------------------------------------------
// Two segments

int32_t IntersectFillSegments(TQArray<PathFillSegment>& piecesA, TQArray<PathFillSegment>& piecesB,
                              PathFillVertexList& vertices, const PathFillSegment& a, const PathFillSegment& b)
{
    // The result is 0 when at least one list has pieces, -1 when there is nothing to replace and 2
    // when memory ran out. An empty list beside a result of 0 means that segment stays as it is.
    piecesA.SetSize(0);
    piecesB.SetSize(0);
    if (a.lines.GetCount() == 0 || b.lines.GetCount() == 0) return -1;
    if (!BoundsOverlap(a.bounds, b.bounds)) return -1;
    const double tolerance = Tolerance();

    // 2. Identical and overlapping segments of one kind.
    if (a.straight == b.straight) {
        // Segments that run together have no single crossing to split at, so they are left whole.
        // The same pair of ends is tested in both directions, and for the reverse direction p1 of
        // one is compared with p2 of the other.
        if (a.startVertex == b.startVertex && a.endVertex == b.endVertex && Agree(a.p0, b.p0, tolerance) &&
            Agree(a.p3, b.p3, tolerance)) {
            if (a.straight || (Agree(a.p1, b.p1, tolerance) && Agree(a.p2, b.p2, tolerance))) return -1;
        }
        if (a.endVertex == b.startVertex && a.startVertex == b.endVertex && Agree(a.p3, b.p0, tolerance) &&
            Agree(a.p0, b.p3, tolerance)) {
            if (a.straight || (Agree(a.p2, b.p1, tolerance) && Agree(a.p1, b.p2, tolerance))) return -1;
        }
        if (a.straight) {
            if (IsSegmentOnSegment(ToDbl(a.p0), ToDbl(a.p3), tolerance, ToDbl(b.p0), ToDbl(b.p3)) ||
                IsSegmentOnSegment(ToDbl(b.p0), ToDbl(b.p3), tolerance, ToDbl(a.p0), ToDbl(a.p3)))
                return -1;
        } else {
            const TQVector2Dbl ca[4] = {ToDbl(a.p0), ToDbl(a.p1), ToDbl(a.p2), ToDbl(a.p3)};
            const TQVector2Dbl cb[4] = {ToDbl(b.p0), ToDbl(b.p1), ToDbl(b.p2), ToDbl(b.p3)};
            if (IsBezierOnBezier(ca, cb, tolerance) || IsBezierOnBezier(cb, ca, tolerance)) return -1;
        }
    }

    // 3. End contacts narrow the pieces searched.
    const int32_t na = a.polyline.GetCount(), nb = b.polyline.GetCount();
    const TQVector2* pa = a.polyline.GetData();
    const TQVector2* pb = b.polyline.GetData();
    // The four flags say which ends touch: f1 start to start, f2 a's start to b's end, f3 a's end
    // to b's start, f4 end to end. A touching end would otherwise be found as a crossing, and the
    // real one further along would be missed.
    const bool f1 = Agree(pa[0], pb[0], tolerance), f2 = Agree(pa[0], pb[nb - 1], tolerance);
    const bool f3 = Agree(pa[na - 1], pb[0], tolerance), f4 = Agree(pa[na - 1], pb[nb - 1], tolerance);
    int32_t aFirst = 0, aLast = a.lines.GetCount() - 1;
    int32_t bFirst = 0, bLast = b.lines.GetCount() - 1;
    // The end piece is normally taken off a. When a is straight and b curved it comes off b
    // instead, because a straight segment has few pieces to give up and could be left with nothing
    // to search.
    const bool narrowA = !a.straight || b.straight;
    if (f1 || f2) {
        if (narrowA)
            aFirst = 1;
        else if (f1)
            bFirst = 1;
        else
            bLast -= 1;
    }
    if (f3 || f4) {
        if (narrowA)
            aLast -= 1;
        else if (f3)
            bFirst = std::max(bFirst, 1);
        else
            bLast -= 1;
    }
    // With no pieces left on one side, the touching ends are the only contact that counts.
    if (aFirst > aLast || bFirst > bLast) return -1;

    // 4. The first accepted pair of pieces, A's ascending, then B's.
    const double margin = tolerance + 1e-3;
    PieceBlocks blocks;
    // b's boxes carry the tolerance as a margin, so a crossing that lies just beyond its end and
    // is accepted further down is not lost in the box test. a's boxes can then go without one.
    if (!blocks.Build(b, bFirst, bLast, margin)) return 2;
    const PieceBox whole = BoxOf(pb, bFirst, bLast - bFirst + 1, margin);
    const TQVector3Dbl* la = a.lines.GetData();
    const TQVector3Dbl* lb = b.lines.GetData();
    // True where the end of this piece is still the end of its source segment, not a cut made by
    // an earlier split. Just those ends get the extra reach below.
    const bool bStarts = b.t <= 1e-6, bEnds = b.endT >= 0.999999;
    const bool aStarts = a.t <= 1e-6, aEnds = a.endT >= 0.999999;
    int32_t foundI = -1, foundJ = -1;
    double tA = 0.0, tB = 0.0;
    TQVector2Dbl x;
    // The search stops at the first crossing. Further ones are found when the callers run the
    // pieces through again.
    for (int32_t i = aFirst; i <= aLast && foundI < 0; ++i) {
        const PieceBox boxA = BoxOf(pa, i, 1, 0.0);
        if (!boxA.Overlaps(whole)) continue;
        const TQVector2Dbl a0 = ToDbl(pa[i]), a1 = ToDbl(pa[i + 1]);
        for (int32_t blk = 0; blk < blocks.boxes.GetCount() && foundI < 0; ++blk) {
            if (!boxA.Overlaps(blocks.boxes[blk])) continue;
            const int32_t jFirst = bFirst + blk * kBlock;
            const int32_t jLast = std::min(bLast, jFirst + kBlock - 1);
            for (int32_t j = jFirst; j <= jLast; ++j) {
                // Lines are held as x X + y Y + z = 0 and solved by Cramer's rule. For X = 2,
                // stored as (1, 0, -2), and Y = 3, stored as (0, 1, -3), det is 1 and the crossing
                // is (2, 3). A det near zero means the lines are almost parallel, and the pair is
                // passed over.
                const double det = lb[j].y * la[i].x - lb[j].x * la[i].y;
                if (fabs(det) < 1e-6) continue;
                const TQVector2Dbl cross((la[i].y * lb[j].z - la[i].z * lb[j].y) / det,
                                         (la[i].z * lb[j].x - lb[j].z * la[i].x) / det);
                double ta = 0.0, tb = 0.0;
                const bool onA = cross.IsAlongSegment(a0, a1, &ta);
                const bool onB = cross.IsAlongSegment(ToDbl(pb[j]), ToDbl(pb[j + 1]), &tb);
                bool accept = onA && onB;
                // The crossing lies on one piece and misses the other. It still counts if it is
                // within tolerance of a true end of the other segment, so a path that stops a hair
                // short of a line is joined to it.
                if (!accept && onA) {
                    accept = (j == 0 && bStarts && AgreeDbl(cross, pb[0], tolerance)) ||
                             (j == b.lines.GetCount() - 1 && bEnds && AgreeDbl(cross, pb[nb - 1], tolerance));
                } else if (!accept && onB) {
                    accept = (i == 0 && aStarts && AgreeDbl(cross, pa[0], tolerance)) ||
                             (i == a.lines.GetCount() - 1 && aEnds && AgreeDbl(cross, pa[na - 1], tolerance));
                }
                if (accept) {
                    foundI = i;
                    foundJ = j;
                    tA = ta;
                    tB = tb;
                    x = cross;
                    break;
                }
            }
        }
    }
    if (foundI < 0) return -1;

    // 5, 6. Positions and the vertex.
    const double uA = PolylinePosition(foundI, na - 1, tA);
    const double uB = PolylinePosition(foundJ, nb - 1, tB);
    // Turns the position within this piece into a parameter of the source segment: with t = 0.25,
    // endT = 0.75 and uA = 0.5 the split is at 0.5. The pieces thus stay comparable with the
    // source however often it is cut.
    const double splitA = a.t + (a.endT - a.t) * uA;
    const double splitB = b.t + (b.endT - b.t) * uB;
    const int32_t k = vertices.FindOrAdd(ToFloat(x));
    if (k < 0) return 2;

    // 7, 8. The pieces.
    if (k != a.startVertex && k != a.endVertex) {
        if (!AddSplitPieces(piecesA, a, uA, splitA, k, vertices)) return 2;
    }
    // A crossing at one of its own end vertices leaves a segment whole, so one segment may be
    // split while the other is not.
    if (k != b.startVertex && k != b.endVertex) {
        if (!AddSplitPieces(piecesB, b, uB, splitB, k, vertices)) return 2;
    }
    return (piecesA.GetCount() == 0 && piecesB.GetCount() == 0) ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Ranges of a list

int32_t IntersectFillSegmentRange(PathFillVertexList& vertices, TQArray<PathFillSegment>& list, int32_t& first,
                                  int32_t& last, int32_t oldStart, bool sameSourceToo)
{
    // The list is in two parts: old segments from oldStart up to first, and new ones from first to
    // last. New ones are compared with old ones, not with one another. first and last come back
    // adjusted, since both parts can grow.
    TQArray<PathFillSegment> piecesB, piecesI;
    bool split = false;
    for (int32_t b = first; b <= last && b < list.GetCount(); ++b) {
        if (list[b].lines.GetCount() == 0) continue;
        int32_t i = oldStart;
        while (i < first) {
            if (!sameSourceToo && list[i].layer == list[b].layer && list[i].subLayer == list[b].subLayer) {
                ++i;
                continue;
            }
            const int32_t r = IntersectFillSegments(piecesB, piecesI, vertices, list[b], list[i]);
            if (r > 0) return r;
            if (r < 0) {
                ++i;
                continue;
            }
            split = true;
            const int32_t nB = piecesB.GetCount(), nI = piecesI.GetCount();
            if (nI > 0) {
                if (!ReplaceAt(list, i, piecesI)) return 2;
                // Pieces put into the old part push the new part along, so its limits and b move
                // with it. With first 5, b 6 and last 7, an old segment replaced by two pieces
                // gives 6, 7 and 8. i stays, and the first of the pieces is compared next.
                first += nI - 1;
                b += nI - 1;
                last += nI - 1;
            }
            if (nB > 0) {
                if (!ReplaceAt(list, b, piecesB)) return 2;
                // b now names the first piece, which goes on with the same i. The other pieces
                // follow it within the range, and the outer loop compares them from oldStart.
                last += nB - 1;
            }
            if (nI == 0 && nB == 0) ++i;
            // A segment dropped whole (both pieces too short) ends the scan
            // of this index.
            if (b > last || b >= list.GetCount() || list[b].lines.GetCount() == 0) break;
        }
    }
    return split ? 0 : -1;
}

// Cuts a curve that crosses itself into the part before the loop, the loop and the part after it,
// in that order at the same place in the list. A straight segment, an index outside the list or a
// curve without a crossing leaves the list alone and gives 0.
int32_t SplitFillSegmentLoop(PathFillVertexList& vertices, TQArray<PathFillSegment>& list, int32_t index)
{
    if (index < 0 || index >= list.GetCount()) return 0;
    // A copy, because the list entry is removed further down while its data is still needed.
    const PathFillSegment s = list[index];
    const int32_t lineCount = s.lines.GetCount();
    if (s.straight || lineCount < 3) return 0;
    const double tolerance = Tolerance();
    const int32_t n = s.polyline.GetCount() - 1;
    const TQVector2* pts = s.polyline.GetData();
    const bool closed = Agree(pts[0], pts[n], tolerance);

    PieceBlocks blocks;
    if (!blocks.Build(s, 0, lineCount - 1, 1e-3)) return 2;
    for (int32_t i = 0; i < lineCount - 1; ++i) {
        // Neighbouring pieces share a point and would seem to cross there, which is why j starts
        // at i + 2. In a closed curve the first and last piece are neighbours as well, so that
        // pair is left out too.
        const int32_t jLast = (i == 0 && closed) ? lineCount - 2 : lineCount - 1;
        if (i + 2 > jLast) continue;
        const PieceBox boxI = BoxOf(pts, i, 1, 1e-3);
        const TQLine2Dbl lineI(s.lines[i].x, s.lines[i].y, s.lines[i].z);
        for (int32_t blk = (i + 2) / kBlock; blk * kBlock <= jLast; ++blk) {
            if (!boxI.Overlaps(blocks.boxes[blk])) continue;
            // Blocks begin at piece 0 here, so piece j is in block j / 16. For i = 20 the search
            // begins in block 1, and jFrom is 22 rather than 16.
            const int32_t jFrom = std::max(i + 2, blk * kBlock);
            const int32_t jTo = std::min(jLast, blk * kBlock + kBlock - 1);
            for (int32_t j = jFrom; j <= jTo; ++j) {
                const TQLine2Dbl lineJ(s.lines[j].x, s.lines[j].y, s.lines[j].z);
                TQVector2Dbl x;
                if (!IntersectLines(lineI, lineJ, x)) continue;
                double ti = 0.0, tj = 0.0;
                if (!x.IsAlongSegment(ToDbl(pts[i]), ToDbl(pts[i + 1]), &ti) ||
                    !x.IsAlongSegment(ToDbl(pts[j]), ToDbl(pts[j + 1]), &tj))
                    continue;
                const double tI = PolylinePosition(i, n, ti);
                const double tJ = PolylinePosition(j, n, tj);
                const int32_t k = vertices.FindOrAdd(ToFloat(x));
                if (k < 0) return 2;
                TQVector2Dbl parts[10];
                SplitBezierTwice(ToDbl(s.p0), ToDbl(s.p1), ToDbl(s.p2), ToDbl(s.p3), tI, tJ, parts);
                TQArray<PathFillSegment> pieces;
                const double starts[3] = {s.t, tI, tJ};
                const double ends[3] = {tI, tJ, s.endT};
                for (int32_t p = 0; p < 3; ++p) {
                    // The ten points hold three cubics that share their joints: 0 to 3, 3 to 6 and
                    // 6 to 9. The middle one starts and ends at vertex k, so it is a closed
                    // segment.
                    PathFillSegment piece = MakePiece(s, parts + 3 * p);
                    piece.startVertex = p == 0 ? s.startVertex : k;
                    piece.endVertex = p == 2 ? s.endVertex : k;
                    piece.t = starts[p];
                    piece.endT = ends[p];
                    if (piece.FitToVertices(vertices.Positions(), true, tolerance) && pieces.Add(piece) < 0) return 2;
                }
                list.RemoveAt(index);
                if (pieces.GetCount() > 0 && !list.InsertRangeAt(index, pieces.GetData(), pieces.GetCount())) return 2;
                // One crossing is enough, since a cubic curve crosses itself at most once.
                return 0;
            }
        }
    }
    return 0;
}

// Appends the segments of one path, already split where the path crosses itself. Its anchors must
// be in vertices beforehand, because they are looked up here and not added. A path without points
// or segments gives -1 and leaves the list alone.
int32_t AddPathFillSegments(PathFillVertexList& vertices, TQArray<PathFillSegment>& list, int32_t layer,
                            int32_t subLayer, const PathObject& path, double distance)
{
    const int32_t n = path.points.GetCount();
    if (n == 0 || path.GetSegmentCount() <= 0) return -1;
    const double tolerance = Tolerance();
    int32_t previous = vertices.Find(path.points[0].cp.anchor);
    if (previous < 0) return kPathFillNoVertex;
    const int32_t oldStart = list.GetCount();
    const bool open = path.points[0].cp.handleType == kPathHandleEnd;
    for (int32_t j = 0; j < n; ++j) {
        // An open path has one segment fewer than points. Four points give 0-1, 1-2 and 2-3; a
        // closed path adds 3-0 through the wrap to index 0.
        if (open && j == n - 1) break;
        const int32_t nextIndex = j + 1 < n ? j + 1 : 0;
        PathFillSegment s(layer, subLayer, j, path.points[j], path.points[nextIndex], 0.0, previous, -1);
        s.distance = distance;
        s.endVertex = vertices.Find(path.points[nextIndex].cp.anchor);
        if (s.endVertex < 0) return kPathFillNoVertex;
        s.FitToVertices(vertices.Positions(), false, tolerance);
        const int32_t index = list.Add(s);
        if (index < 0) return 2;
        int32_t r = SplitFillSegmentLoop(vertices, list, index);
        if (r > 0) return r;
        // Cutting the loop may have put several pieces in place of the new segment, or none, so
        // the range is taken from the list again. It is compared with what this path added
        // earlier, from oldStart on; other paths are dealt with in
        // IntersectFillSegmentsAcrossSources.
        int32_t first = index, last = list.GetCount() - 1;
        if (first <= last) {
            r = IntersectFillSegmentRange(vertices, list, first, last, oldStart, true);
            if (r > 0) return r;
        }
        previous = s.endVertex;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Splitting at vertices

namespace {

// A coarse grid over points or boxes: cells of a fixed size over the area
// of the content, each with a chain of entries.
class CellGrid {
public:
    bool Setup(double left, double top, double right, double bottom, double cell)
    {
        // Written as a negated test so that a size that is not a number also becomes 1.
        if (!(cell > 0.0)) cell = 1.0;
        originX = left;
        originY = top;
        size = cell;
        double w = floor((right - left) / cell) + 1.0;
        double h = floor((bottom - top) / cell) + 1.0;
        // Bounded; a larger area gets wider cells.
        while (w * h > 4.0e6) {
            // Doubling the cell size quarters the count, roughly: 3000 by 3000 cells become about
            // 1500 by 1500, which is within the limit. The product also has to fit the 32-bit
            // index used below.
            size *= 2.0;
            w = floor((right - left) / size) + 1.0;
            h = floor((bottom - top) / size) + 1.0;
        }
        columns = static_cast<int32_t>(w < 1.0 ? 1.0 : w);
        rows = static_cast<int32_t>(h < 1.0 ? 1.0 : h);
        if (!heads.SetSize(columns * rows)) return false;
        for (int32_t i = 0; i < columns * rows; ++i) heads[i] = -1;
        nodeNext.SetSize(0);
        nodeValue.SetSize(0);
        return true;
    }
    // Positions outside the area go to the nearest edge column, and a value that is not a number
    // goes to column 0, so the result is a valid index whatever comes in. Row does the same for y.
    int32_t Column(double x) const
    {
        const double c = floor((x - originX) / size);
        if (!(c >= 0.0)) return 0;
        return c >= columns ? columns - 1 : static_cast<int32_t>(c);
    }
    int32_t Row(double y) const
    {
        const double c = floor((y - originY) / size);
        if (!(c >= 0.0)) return 0;
        return c >= rows ? rows - 1 : static_cast<int32_t>(c);
    }
    bool Add(int32_t cell, int32_t value)
    {
        // A new entry goes to the front of its chain, so a chain is read in the reverse order of
        // adding.
        const int32_t node = nodeNext.Add(heads[cell]);
        if (node < 0 || nodeValue.Add(value) < 0) return false;
        heads[cell] = node;
        return true;
    }
    // The value is entered in each cell that its box touches. A search over several cells can
    // therefore meet it more than once and has to filter repeats.
    bool AddBox(double left, double top, double right, double bottom, int32_t value)
    {
        const int32_t c0 = Column(left), c1 = Column(right), r0 = Row(top), r1 = Row(bottom);
        for (int32_t r = r0; r <= r1; ++r) {
            for (int32_t c = c0; c <= c1; ++c) {
                if (!Add(r * columns + c, value)) return false;
            }
        }
        return true;
    }

    double originX = 0.0, originY = 0.0, size = 1.0;
    int32_t columns = 1, rows = 1;
    TQArray<int32_t> heads;
    TQArray<int32_t> nodeNext;
    TQArray<int32_t> nodeValue;
};

// The extent of a list's bounds and of the vertex positions.
void Extent(const TQArray<PathFillSegment>& list, const PathFillVertexList& vertices, double& left, double& top,
            double& right, double& bottom)
{
    // With nothing to measure, the area stays the unit square, so Setup gets a usable extent.
    // Inverted bounds are passed over.
    left = top = 0.0;
    right = bottom = 1.0;
    bool any = false;
    auto grow = [&](double l, double t, double r, double b) {
        if (!any) {
            left = l, top = t, right = r, bottom = b;
            any = true;
            return;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    };
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const VMRect& b = list[i].bounds;
        if (b.right >= b.left && b.bottom >= b.top) grow(b.left, b.top, b.right, b.bottom);
    }
    for (int32_t i = 0; i < vertices.GetCount(); ++i) grow(vertices[i].x, vertices[i].y, vertices[i].x, vertices[i].y);
}

} // namespace

// Cuts segments wherever a vertex lies on them, so that afterwards they meet at their ends. The
// list is rebuilt with the pieces in the place and order of their originals; the vertices do not
// change.
int32_t SplitFillSegmentsAtVertices(PathFillVertexList& vertices, TQArray<PathFillSegment>& list)
{
    const int32_t vertexCount = vertices.GetCount();
    const double tolerance = Tolerance();
    if (vertexCount == 0 || list.GetCount() == 0) return 0;
    double left, top, right, bottom;
    Extent(list, vertices, left, top, right, bottom);
    CellGrid grid;
    const double area = (right - left + 1.0) * (bottom - top + 1.0);
    // Aims at about one vertex per cell, with a lower limit of 4. An area of 1,000,000 with 100
    // vertices gives cells of 100.
    const double cell = std::max(4.0, sqrt(area / std::max(1, vertexCount)));
    if (!grid.Setup(left - 1.0, top - 1.0, right + 1.0, bottom + 1.0, cell)) return 2;
    // Chains are built from the last vertex down, so each holds ascending
    // indexes.
    for (int32_t k = vertexCount - 1; k >= 0; --k) {
        if (!grid.Add(grid.Row(vertices[k].y) * grid.columns + grid.Column(vertices[k].x), k)) return 2;
    }

    TQArray<PathFillSegment> out;
    TQArray<int32_t> candidates;
    // The pieces still to examine: a piece and the candidate it starts at.
    TQArray<PathFillSegment> pending;
    TQArray<int32_t> pendingFrom;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const PathFillSegment& original = list[i];
        candidates.SetSize(0);
        const VMRect& b = original.bounds;
        if (original.polyline.GetCount() >= 2 && b.right >= b.left) {
            const double m = tolerance + 1.0;
            const int32_t c0 = grid.Column(b.left - m), c1 = grid.Column(b.right + m);
            const int32_t r0 = grid.Row(b.top - m), r1 = grid.Row(b.bottom + m);
            for (int32_t r = r0; r <= r1; ++r) {
                for (int32_t c = c0; c <= c1; ++c) {
                    for (int32_t node = grid.heads[r * grid.columns + c]; node >= 0; node = grid.nodeNext[node]) {
                        const int32_t k = grid.nodeValue[node];
                        const TQVector2& v = vertices[k];
                        // Cells reach beyond the segment, so the position is checked against the
                        // widened bounds before the vertex becomes a candidate.
                        if (v.x >= b.left - m && v.x <= b.right + m && v.y >= b.top - m && v.y <= b.bottom + m &&
                            candidates.Add(k) < 0)
                            return 2;
                    }
                }
            }
            // Chains are in order within one cell but not from cell to cell. Sorting makes the
            // order of the cuts depend on the vertex index and not on the grid.
            std::sort(candidates.GetData(), candidates.GetData() + candidates.GetCount());
        }
        if (candidates.GetCount() == 0) {
            if (out.Add(original) < 0) return 2;
            continue;
        }
        pending.SetSize(0);
        pendingFrom.SetSize(0);
        if (pending.Add(original) < 0 || pendingFrom.Add(0) < 0) return 2;
        // Works as a stack: the first piece is finished and written out while the rest waits on
        // top, so the output follows the direction of the segment.
        while (pending.GetCount() > 0) {
            const int32_t top = pending.GetCount() - 1;
            PathFillSegment piece = pending[top];
            int32_t from = pendingFrom[top];
            pending.SetSize(top);
            pendingFrom.SetSize(top);
            bool alive = true;
            for (int32_t c = from; c < candidates.GetCount(); ++c) {
                const int32_t k = candidates[c];
                double u = 0.0;
                if (!piece.FindPieceNear(vertices.Positions(), ToDbl(vertices[k]), &u, tolerance,
                                         k == piece.startVertex, k == piece.endVertex))
                    continue;
                const double split = piece.t + (piece.endT - piece.t) * u;
                TQArray<PathFillSegment> pieces;
                if (!AddSplitPieces(pieces, piece, u, split, k, vertices)) return 2;
                // No piece survived the cut, so this part of the segment disappears from the
                // result.
                if (pieces.GetCount() == 0) {
                    alive = false;
                    break;
                }
                if (pieces.GetCount() == 2) {
                    // The second piece starts again at candidate 0, since vertices tried on the
                    // uncut piece may now be found on it.
                    if (pending.Add(pieces[1]) < 0 || pendingFrom.Add(0) < 0) return 2;
                }
                piece = pieces[0];
                // The same vertex again, for the piece now in this place.
                --c;
            }
            if (alive && out.Add(piece) < 0) return 2;
        }
    }
    list.SetSize(0);
    return list.Copy(out) ? 0 : 2;
}

// ---------------------------------------------------------------------------
// Duplicates

namespace {

// The straight one's first line against every polyline point of the curved
// one: summed distances within count x tolerance.
bool StraightCoversCurve(const PathFillSegment& straight, const PathFillSegment& curved, double tolerance)
{
    if (straight.lines.GetCount() == 0) return false;
    const TQLine2Dbl line(straight.lines[0].x, straight.lines[0].y, straight.lines[0].z);
    const int32_t n = curved.polyline.GetCount();
    double sum = 0.0;
    for (int32_t k = 0; k < n; ++k) sum += ToDbl(curved.polyline[k]).DistanceToLine(line, false);
    // The limit applies to the average distance, so a single point may lie further off than the
    // tolerance if the others are closer.
    return sum <= n * tolerance;
}

// P (more points; j's when equal) against Q's nearest pieces.
bool PolylinesAgree(const PathFillSegment& si, const PathFillSegment& sj, double tolerance)
{
    const PathFillSegment& p = si.polyline.GetCount() > sj.polyline.GetCount() ? si : sj;
    const PathFillSegment& q = &p == &si ? sj : si;
    const int32_t np = p.polyline.GetCount(), nq = q.polyline.GetCount();
    const int32_t lastLine = q.lines.GetCount() - 1;
    if (lastLine < 0) return false;
    double sum = 0.0;
    for (int32_t k = 0; k < np; ++k) {
        const TQVector2& pt = p.polyline[k];
        // Point m is where line m begins. The last point has no line of its own, so the result is
        // held to the last line.
        int32_t m = FindNearestVector2(pt, nq, q.polyline.GetData(), nullptr);
        if (m > lastLine) m = lastLine;
        if (m < 0) m = 0;
        const TQLine2Dbl line(q.lines[m].x, q.lines[m].y, q.lines[m].z);
        sum += ToDbl(pt).DistanceToLine(line, false);
    }
    return sum <= np * tolerance;
}

// Expects two segments between the same two vertices. Straight ones are then equal without further
// tests. For curves the control points are compared first, crosswise when one runs the other way,
// and the slower comparison of the polylines settles the rest.
bool IsDuplicate(const PathFillSegment& si, const PathFillSegment& sj, bool same, double tolerance)
{
    if (si.straight && sj.straight) return true;
    if (si.straight != sj.straight) {
        return si.straight ? StraightCoversCurve(si, sj, tolerance) : StraightCoversCurve(sj, si, tolerance);
    }
    if (same && Agree(si.p1, sj.p1, tolerance) && Agree(si.p2, sj.p2, tolerance)) return true;
    if (!same && Agree(si.p1, sj.p2, tolerance) && Agree(si.p2, sj.p1, tolerance)) return true;
    return PolylinesAgree(si, sj, tolerance);
}

// The smaller vertex index goes in low, so 7 to 3 and 3 to 7 get the same key and end up side by
// side after sorting.
struct PairKey {
    int32_t low, high, index;
};

} // namespace

// Keeps the earliest segment of each set of duplicates and the order of the list. Segments whose
// two vertices both lie below minimumVertex are not removed, which lets a second pass look just at
// those that touch new vertices.
int32_t RemoveDuplicateFillSegments(TQArray<PathFillSegment>& list, int32_t minimumVertex)
{
    const int32_t count = list.GetCount();
    if (count < 2) return 0;
    const double tolerance = Tolerance();
    // The segments by their two vertices (either way round), then index:
    // the only pairs that can be duplicates sit together.
    TQArray<PairKey> keys;
    if (!keys.SetSize(count)) return 2;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = list[i].startVertex, b = list[i].endVertex;
        keys[i].low = std::min(a, b);
        keys[i].high = std::max(a, b);
        keys[i].index = i;
    }
    std::sort(keys.GetData(), keys.GetData() + count, [](const PairKey& x, const PairKey& y) {
        if (x.low != y.low) return x.low < y.low;
        if (x.high != y.high) return x.high < y.high;
        return x.index < y.index;
    });
    TQArray<int32_t> place;
    TQArray<bool> removed;
    if (!place.SetSize(count) || !removed.SetSize(count)) return 2;
    for (int32_t p = 0; p < count; ++p) {
        // The way back from a list index to its sorted position, so that the pairs of segment i
        // can be read off directly in front of it.
        place[keys[p].index] = p;
        removed[p] = false;
    }
    for (int32_t i = count - 1; i >= 0; --i) {
        const PathFillSegment& si = list[i];
        if (si.startVertex < minimumVertex && si.endVertex < minimumVertex) continue;
        // The earlier segments of the same pair, nearest index first.
        for (int32_t p = place[i] - 1; p >= 0 && keys[p].low == keys[place[i]].low &&
                                       keys[p].high == keys[place[i]].high;
             --p) {
            const PathFillSegment& sj = list[keys[p].index];
            const bool same = si.startVertex == sj.startVertex && si.endVertex == sj.endVertex;
            const bool reversed = si.startVertex == sj.endVertex && si.endVertex == sj.startVertex;
            if (!same && !reversed) continue;
            if (IsDuplicate(si, sj, same, tolerance)) {
                // Just marked for now: a segment that is itself a duplicate can still serve as the
                // earlier one for others, and the indexes in keys stay valid until the marking is
                // done.
                removed[i] = true;
                break;
            }
        }
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (removed[i]) continue;
        // Moves survivors down in place. kept does not run ahead of i, so no segment is
        // overwritten before it has been read.
        if (kept != i) list[kept].Assign(list[i], true);
        ++kept;
    }
    list.SetSize(kept);
    return 0;
}

// ---------------------------------------------------------------------------
// Crossings of different paths

int32_t IntersectFillSegmentsAcrossSources(PathFillVertexList& vertices, TQArray<PathFillSegment>& list)
{
    const int32_t originals = list.GetCount();
    if (originals < 2) return -1;
    // Every piece lives in the pool; each original keeps the chain of its
    // pieces in list order.
    TQArray<PathFillSegment> pool;
    // These arrays run parallel to the pool: origin is the original a piece comes from, position
    // its rank in that chain, dead means it was replaced, and old means it is in the grid.
    // chainHead is different and has one entry per original.
    TQArray<int32_t> origin, position, chainHead, chainNext;
    TQArray<bool> dead, old;
    if (!pool.Copy(list) || !origin.SetSize(originals) || !position.SetSize(originals) ||
        !chainHead.SetSize(originals) || !chainNext.SetSize(originals) || !dead.SetSize(originals) ||
        !old.SetSize(originals))
        return 2;
    for (int32_t i = 0; i < originals; ++i) {
        origin[i] = i;
        position[i] = 0;
        chainHead[i] = i;
        chainNext[i] = -1;
        dead[i] = false;
        old[i] = false;
    }

    double left, top, right, bottom;
    Extent(list, vertices, left, top, right, bottom);
    double extent = 0.0;
    for (int32_t i = 0; i < originals; ++i) {
        const VMRect& b = list[i].bounds;
        if (b.right >= b.left) extent += (b.right - b.left + 1.0) + (b.bottom - b.top + 1.0);
    }
    CellGrid grid;
    // The average side of the bounds: ten segments that add 60 + 20 each give 800 / 20 = 40. The
    // lower limit of 8 keeps tiny segments from making too many cells.
    const double cell = std::max(8.0, extent / (2.0 * originals));
    if (!grid.Setup(left - 1.0, top - 1.0, right + 1.0, bottom + 1.0, cell)) return 2;

    // The arrays must grow together, because the pool index is used for all of them.
    auto addPiece = [&](const PathFillSegment& s, int32_t from) -> int32_t {
        const int32_t id = pool.Add(s);
        if (id < 0 || origin.Add(from) < 0 || position.Add(0) < 0 || chainNext.Add(-1) < 0 || dead.Add(false) < 0 ||
            old.Add(false) < 0)
            return -1;
        return id;
    };
    auto addToGrid = [&](int32_t id) -> bool {
        const VMRect& b = pool[id].bounds;
        // Empty bounds are not entered, and old stays false, so such a piece is not offered as a
        // candidate.
        if (b.right < b.left) return true;
        old[id] = true;
        return grid.AddBox(b.left, b.top, b.right, b.bottom, id);
    };
    // Replaces the piece id by pieces in its chain; their ids into ids.
    auto replace = [&](int32_t id, const TQArray<PathFillSegment>& pieces, TQArray<int32_t>& ids,
                       bool intoGrid) -> bool {
        ids.SetSize(0);
        const int32_t o = origin[id];
        for (int32_t p = 0; p < pieces.GetCount(); ++p) {
            const int32_t n = addPiece(pieces[p], o);
            if (n < 0 || ids.Add(n) < 0) return false;
            if (intoGrid && !addToGrid(n)) return false;
        }
        // A replaced piece is marked and not removed, because grid entries and chains refer to
        // pieces by pool index.
        dead[id] = true;
        // Relink the chain.
        int32_t previous = -1;
        // The chain is linked in one direction, so the piece before id has to be searched from the
        // head. Replacing 7 by 12 and 13 turns 4, 7, 9 into 4, 12, 13, 9, numbered 0 to 3. With no
        // pieces the chain closes over the gap.
        for (int32_t c = chainHead[o]; c >= 0 && c != id; c = chainNext[c]) previous = c;
        int32_t follow = chainNext[id];
        for (int32_t p = ids.GetCount() - 1; p >= 0; --p) {
            chainNext[ids[p]] = follow;
            follow = ids[p];
        }
        if (previous < 0)
            chainHead[o] = follow;
        else
            chainNext[previous] = follow;
        int32_t at = 0;
        for (int32_t c = chainHead[o]; c >= 0; c = chainNext[c]) position[c] = at++;
        return true;
    };

    TQArray<int32_t> candidates, stamp, ids;
    TQArray<PathFillSegment> piecesB, piecesI;
    bool split = false;
    int32_t mark = 0;
    // Originals are taken in list order and compared with what the grid holds, which is the pieces
    // of earlier originals. That way two originals are brought together once, with the later one
    // as b.
    for (int32_t o = 0; o < originals; ++o) {
        for (int32_t b = chainHead[o]; b >= 0;) {
            if (pool[b].lines.GetCount() == 0) {
                b = chainNext[b];
                continue;
            }
            // The old pieces that may meet b, in list order.
            candidates.SetSize(0);
            ++mark;
            // A reference into the pool, to be used just while candidates are gathered: replace
            // adds to the pool, which may move its storage.
            const VMRect& bb = pool[b].bounds;
            if (bb.right >= bb.left) {
                const int32_t c0 = grid.Column(bb.left), c1 = grid.Column(bb.right);
                const int32_t r0 = grid.Row(bb.top), r1 = grid.Row(bb.bottom);
                for (int32_t r = r0; r <= r1; ++r) {
                    for (int32_t c = c0; c <= c1; ++c) {
                        for (int32_t node = grid.heads[r * grid.columns + c]; node >= 0;
                             node = grid.nodeNext[node]) {
                            const int32_t id = grid.nodeValue[node];
                            if (dead[id] || !old[id]) continue;
                            while (stamp.GetCount() <= id) {
                                if (stamp.Add(0) < 0) return 2;
                            }
                            // A stamp equal to the current mark shows that this piece was already
                            // seen for b in another cell. Raising the mark for the next b saves
                            // clearing the stamps.
                            if (stamp[id] == mark) continue;
                            stamp[id] = mark;
                            const PathFillSegment& s = pool[id];
                            // Pieces of one path have already been split against one another in
                            // AddPathFillSegments.
                            if (s.layer == pool[b].layer && s.subLayer == pool[b].subLayer) continue;
                            if (!BoundsOverlap(bb, s.bounds)) continue;
                            if (candidates.Add(id) < 0) return 2;
                        }
                    }
                }
            }
            // Restores the order of the list, whatever order the cells gave, so the crossings are
            // found and the vertices numbered in the same sequence as in a plain scan.
            std::sort(candidates.GetData(), candidates.GetData() + candidates.GetCount(),
                      [&](int32_t x, int32_t y) {
                          if (origin[x] != origin[y]) return origin[x] < origin[y];
                          return position[x] < position[y];
                      });
            for (int32_t c = 0; c < candidates.GetCount();) {
                const int32_t i = candidates[c];
                const int32_t r = IntersectFillSegments(piecesB, piecesI, vertices, pool[b], pool[i]);
                if (r > 0) return r;
                if (r < 0) {
                    ++c;
                    continue;
                }
                split = true;
                const int32_t nB = piecesB.GetCount(), nI = piecesI.GetCount();
                if (nI > 0) {
                    if (!replace(i, piecesI, ids, true)) return 2;
                    // The pieces take the place of the old segment among the candidates, and c
                    // stays, so b is compared with them next. They also go into the grid for the
                    // originals still to come.
                    candidates.RemoveAt(c);
                    if (!candidates.InsertRangeAt(c, ids.GetData(), ids.GetCount())) return 2;
                }
                if (nB > 0) {
                    // The pieces of b are kept out of the grid for now, or they would be treated
                    // as old ones. b goes on as the first piece with the remaining candidates; the
                    // others follow in its chain and gather their own.
                    if (!replace(b, piecesB, ids, false)) return 2;
                    b = ids[0];
                }
                if (nI == 0 && nB == 0) ++c;
            }
            b = chainNext[b];
        }
        // The finished chain enters the grid here, after its last comparison, and is an old piece
        // for later originals.
        for (int32_t c = chainHead[o]; c >= 0; c = chainNext[c]) {
            if (!addToGrid(c)) return 2;
        }
    }

    TQArray<PathFillSegment> out;
    for (int32_t o = 0; o < originals; ++o) {
        for (int32_t c = chainHead[o]; c >= 0; c = chainNext[c]) {
            if (out.Add(pool[c]) < 0) return 2;
        }
    }
    list.SetSize(0);
    if (!list.Copy(out)) return 2;
    return split ? 0 : -1;
}

// Brings the list into the form that FindFillRegions needs: segments that meet at shared vertices,
// without duplicates, and sorted. A result of -1 from a step just means that nothing was split, so
// just positive results stop the work.
int32_t NormaliseFillGraph(PathFillVertexList& vertices, TQArray<PathFillSegment>& list)
{
    int32_t r = SplitFillSegmentsAtVertices(vertices, list);
    if (r > 0) return r;
    r = RemoveDuplicateFillSegments(list, 0);
    if (r > 0) return r;
    // Has to be read before the crossings are added. Vertices from this index on are new, and the
    // second removal looks just at segments that touch one of them.
    const int32_t before = vertices.GetCount();
    r = IntersectFillSegmentsAcrossSources(vertices, list);
    if (r > 0) return r;
    r = RemoveDuplicateFillSegments(list, before);
    if (r > 0) return r;
    // The order matters to the search, which takes its seeds from the end of the list and lets the
    // highest index join next.
    list.Sort();
    return 0;
}

// ---------------------------------------------------------------------------
// The whole search

void GetFillFrameCorners(int32_t width, int32_t height, TQVector2 corners[4])
{
    // The frame lies half a pixel outside the canvas: a canvas of 100 by 50 runs from -0.5 to
    // 100.5 and from -0.5 to 50.5. The corners go down the left side, along the bottom and up the
    // right, and the search joins neighbours in this order.
    const float w = static_cast<float>(width) + 0.5f;
    const float h = static_cast<float>(height) + 0.5f;
    corners[0] = TQVector2(-0.5f, -0.5f);
    corners[1] = TQVector2(-0.5f, h);
    corners[2] = TQVector2(w, h);
    corners[3] = TQVector2(w, -0.5f);
}

// Runs the whole search: anchors, path segments, frame, clean-up, faces. out is emptied first; the
// result is 0, or a positive code when a step failed. vertices is filled along the way and the
// region segments refer to it by index.
int32_t FindFillRegionsOfPaths(const PathFillSource* sources, int32_t count, const PathCPData corners[4],
                               const PathFillSearch& search, PathFillVertexList& vertices,
                               TQArray<PathFillRegion>& out)
{
    out.SetSize(0);
    // Summed in 64 bits, starting with the four frame corners, and limited so that twice the sum
    // still fits the 32-bit count passed to Reserve.
    int64_t points = 4;
    for (int32_t i = 0; i < count; ++i) points += sources[i].path->points.GetCount();
    if (points > INT32_MAX / 2) return 2;
    if (!vertices.Reserve(static_cast<int32_t>(2 * points))) return 2;
    TQArray<PathFillSegment> list;

    // The anchors, then each path's segments.
    for (int32_t i = 0; i < count; ++i) {
        // The anchors of all paths go in before the first segment is made, because
        // AddPathFillSegments looks them up and fails if one is missing.
        const PathObject& path = *sources[i].path;
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (vertices.FindOrAdd(path.points[j].cp.anchor) < 0) return 2;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        PathObject& path = *sources[i].path;
        PathSelectStatus status;
        const double d = path.FindNearest(search.pointer, nullptr, &status);
        // A path whose nearest part to the pointer is not a segment adds nothing to the graph,
        // though its anchors remain as vertices.
        if (status.part != kPathPartSegment) continue;
        const int32_t r = AddPathFillSegments(vertices, list, sources[i].layer, sources[i].subLayer, path, d);
        if (r > 0) return r;
    }

    // The canvas frame.
    int32_t frame[4];
    for (int32_t k = 0; k < 4; ++k) {
        frame[k] = vertices.FindOrAdd(corners[k].cp.anchor);
        if (frame[k] < 0) return 2;
    }
    const float fx = static_cast<float>(search.pointer.x) - corners[2].cp.anchor.x;
    const float fy = static_cast<float>(search.pointer.y) - corners[2].cp.anchor.y;
    // One distance, from the pointer to corners[2], serves all four sides. Values under 0.0001 are
    // taken as 0.
    double d = sqrtf(fx * fx + fy * fy);
    if (d < 0.0001) d = 0.0;
    for (int32_t k = 0; k < 4; ++k) {
        // Layer and sublayer -1 mark a side as belonging to no path. The remainder joins the last
        // corner to the first, so the frame is closed.
        PathFillSegment side(-1, -1, k, corners[k], corners[(k + 1) % 4], d, frame[k], frame[(k + 1) % 4]);
        side.straight = true;
        side.FitToVertices(vertices.Positions(), true, Tolerance());
        // A side that cannot be appended fails the search (a frame without
        // it would give wrong faces).
        if (list.Add(side) < 0) return 2;
    }

    const int32_t r = NormaliseFillGraph(vertices, list);
    if (r > 0) return r;
    return FindFillRegions(list, vertices, search, out);
}
