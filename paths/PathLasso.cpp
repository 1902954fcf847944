// The free-form selection outline (see PathLasso.h).
#include "paths/PathLasso.h"

namespace {

const double kEpsilon = 1e-6;

typedef TQArray<TQVector2Dbl> Loop;

// The line of edge k (from vertex k - 1 to vertex k): normal (-u.y, u.x)
// of the unit direction u, through vertex k.
TQLine2Dbl EdgeLine(const Loop& v, int32_t k)
{
    const int32_t n = v.GetCount();
    const TQVector2Dbl& from = v[(k + n - 1) % n];
    const TQVector2Dbl& to = v[k];
    TQLine2Dbl line;
    line.TrySetThroughPoints(to, from, kEpsilon, true);
    return line;
}

double Signed(const TQLine2Dbl& line, const TQVector2Dbl& p)
{
    return p.DistanceToLine(line, true);
}

// The side of the next vertex from edge k's line: +1, -1 or 0.
int32_t SideFlag(const Loop& v, int32_t k)
{
    const int32_t n = v.GetCount();
    const double d = Signed(EdgeLine(v, k), v[(k + 1) % n]);
    return d >= kEpsilon ? 1 : (d <= -kEpsilon ? -1 : 0);
}

// Appends vertices first .. last of v (cyclic), then extra when given.
bool AppendRun(Loop& out, const Loop& v, int32_t first, int32_t last, const TQVector2Dbl* extra)
{
    const int32_t n = v.GetCount();
    for (int32_t k = first;; k = (k + 1) % n) {
        if (out.Add(v[k]) < 0) return false;
        if (k == last) break;
    }
    return !extra || out.Add(*extra) >= 0;
}

// The first crossing of two edges that are not neighbours: true with the
// two loops on either side of it (each closed through the crossing).
bool SplitAtCrossing(const Loop& v, Loop& first, Loop& second, bool& failed)
{
    const int32_t n = v.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const TQVector2Dbl& a0 = v[(i + n - 1) % n];
        const TQVector2Dbl& a1 = v[i];
        const TQLine2Dbl li = EdgeLine(v, i);
        if (li.IsZero()) continue;
        for (int32_t w = i + 2; w < (i == 0 ? n - 1 : n); ++w) {
            const TQVector2Dbl& b0 = v[w - 1];
            const TQVector2Dbl& b1 = v[w];
            const TQLine2Dbl lw = EdgeLine(v, w);
            if (lw.IsZero()) continue;
            TQVector2Dbl x;
            if (!IntersectLines(li, lw, x)) continue;
            if (!x.IsAlongSegment(a0, a1) || !x.IsAlongSegment(b0, b1)) continue;
            // The loop from vertex i to vertex w - 1, and the one from
            // vertex w round to vertex i - 1, each through the crossing.
            first.SetSize(0);
            second.SetSize(0);
            if (!AppendRun(first, v, i, w - 1, &x) || !AppendRun(second, v, w, (i + n - 1) % n, &x)) {
                failed = true;
                return false;
            }
            return true;
        }
    }
    return false;
}

// Turns the loop so that its inside lies on the negative side; false when
// its turn cannot be told.
bool Orient(Loop& v)
{
    const int32_t n = v.GetCount();
    int32_t top = 0;
    for (int32_t k = 1; k < n; ++k) {
        if (v[k].y < v[top].y || (v[k].y == v[top].y && v[k].x < v[top].x)) top = k;
    }
    int32_t p = (top + n - 1) % n, q = (top + 1) % n;
    for (int32_t tries = 0; tries < n; ++tries) {
        TQVector2Dbl b = v[p].Subtract(v[top]), a = v[q].Subtract(v[top]);
        const bool bOk = b.Length() >= 0.0001, aOk = a.Length() >= 0.0001;
        if (bOk && aOk) {
            b.Normalize();
            a.Normalize();
            const double z = b.y * a.x - b.x * a.y;
            if (z >= 0.0001) {
                for (int32_t k = 0; k < n / 2; ++k) {
                    const TQVector2Dbl t = v[k];
                    v[k] = v[n - 1 - k];
                    v[n - 1 - k] = t;
                }
                return true;
            }
            if (z <= -0.0001) return true;
        }
        // Further away, alternately backward and forward.
        if (tries % 2 == 0) {
            p = (p + n - 1) % n;
        } else {
            q = (q + 1) % n;
        }
        if (p == top || q == top || p == q) break;
    }
    return false;
}

// The first reflex corner's cut: the loops j .. k and k .. j along the
// diagonal from vertex j to the first vertex k after it back on the inside
// of edge j. 1 cut, 0 convex, -1 no such vertex (the loop is dropped).
int32_t CutAtReflex(const Loop& v, Loop& first, Loop& second, bool& failed)
{
    const int32_t n = v.GetCount();
    for (int32_t j = 0; j < n; ++j) {
        if (SideFlag(v, j) != 1) continue;
        const TQLine2Dbl line = EdgeLine(v, j);
        // The vertices after j up to the one before j - 1 (which lies on
        // the line itself).
        for (int32_t step = 2; step <= n - 2; ++step) {
            const int32_t k = (j + step) % n;
            if (Signed(line, v[k]) >= kEpsilon) continue;
            first.SetSize(0);
            second.SetSize(0);
            if (!AppendRun(first, v, j, k, nullptr) || !AppendRun(second, v, k, j, nullptr)) {
                failed = true;
                return -1;
            }
            return 1;
        }
        return -1;
    }
    return 0;
}

} // namespace

int32_t BuildPathLasso(const TQVector2Dbl* points, int32_t count, double margin, TQArray<PathLassoPiece>& out)
{
    out.SetSize(0);
    // 2. The outline's distinct points.
    Loop outline;
    for (int32_t k = 0; points && k < count; ++k) {
        const int32_t n = outline.GetCount();
        if (n > 0 && points[k].DistanceTo(outline[n - 1]) < kEpsilon) continue;
        if (outline.Add(points[k]) < 0) return 2;
    }
    if (outline.GetCount() > 1 && outline[0].DistanceTo(outline[outline.GetCount() - 1]) < kEpsilon) {
        outline.RemoveAt(outline.GetCount() - 1, 1);
    }
    if (outline.GetCount() < 3) return -1;

    // 3 to 5. Loops split at crossings, oriented, cut into convex pieces.
    TQArray<Loop> pending, convex;
    if (pending.Add(outline) < 0) return 2;
    bool failed = false;
    // Every split and cut leaves smaller loops; the bound only guards
    // against degenerate outlines.
    int64_t budget = static_cast<int64_t>(outline.GetCount()) * 8 + 64;
    while (pending.GetCount() > 0 && !failed && budget-- > 0) {
        Loop loop = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1, 1);
        Loop a, b;
        if (loop.GetCount() >= 4 && SplitAtCrossing(loop, a, b, failed)) {
            if (a.GetCount() > 3 && pending.Add(a) < 0) failed = true;
            if (b.GetCount() > 3 && pending.Add(b) < 0) failed = true;
            continue;
        }
        if (failed) break;
        if (!Orient(loop)) continue;
        const int32_t cut = loop.GetCount() >= 4 ? CutAtReflex(loop, a, b, failed) : 0;
        if (cut == 0) {
            if (convex.Add(loop) < 0) failed = true;
            continue;
        }
        if (cut < 0) continue;
        // The pieces of a cut are already turned; they are examined again
        // for further reflex corners (and crossings, which they cannot have).
        if (a.GetCount() > 2 && pending.Add(a) < 0) failed = true;
        if (b.GetCount() > 2 && pending.Add(b) < 0) failed = true;
    }
    if (failed) return 2;

    // 6. Each piece grown by the margin; its edge lines.
    for (int32_t i = 0; i < convex.GetCount(); ++i) {
        PathLassoPiece piece;
        const Loop& v = convex[i];
        const int32_t n = v.GetCount();
        TQVector2Dbl centre;
        for (int32_t k = 0; k < n; ++k) centre = centre.Add(v[k]);
        centre = centre.Scale(1.0 / n);
        if (!piece.vertices.SetSize(n) || !piece.lines.SetSize(n)) return 2;
        for (int32_t k = 0; k < n; ++k) {
            TQVector2Dbl away;
            away.SetDirection(centre, v[k]);
            piece.vertices[k] = v[k].Add(away.Scale(margin));
        }
        for (int32_t k = 0; k < n; ++k) piece.lines[k] = EdgeLine(piece.vertices, k);
        if (out.Add(piece) < 0) {
            out.SetSize(0);
            return 2;
        }
    }
    return 0;
}

bool IsInsidePathLasso(const TQArray<PathLassoPiece>& pieces, const TQVector2Dbl& p)
{
    for (int32_t i = 0; i < pieces.GetCount(); ++i) {
        const PathLassoPiece& piece = pieces[i];
        bool inside = piece.lines.GetCount() >= 3;
        for (int32_t k = 0; inside && k < piece.lines.GetCount(); ++k) {
            if (piece.lines[k].IsZero()) continue;
            if (Signed(piece.lines[k], p) > kEpsilon) inside = false;
        }
        if (inside) return true;
    }
    return false;
}
