// Scan conversion of closed outlines: the lasso's pixel fill and the path
// fills' sub-pixel coverage.
#include "docwindow/pixels/PolygonScan.h"

#include <math.h>
#include <string.h>

#include <new>

#include "raster/geometry/TQClip.h"

namespace {

inline int32_t Key(const VMPoint& p, bool columns)
{
    return columns ? p.x : p.y;
}

inline int32_t Position(const VMPoint& p, bool columns)
{
    return columns ? p.y : p.x;
}

// The unit vector from a to b, or zero when they are closer than 1e-4.
void UnitVector(const VMPoint& a, const VMPoint& b, double& x, double& y)
{
    // The subtraction runs in double, so points far apart cannot overflow the 32-bit coordinates.
    x = static_cast<double>(b.x) - a.x;
    y = static_cast<double>(b.y) - a.y;
    const double length = sqrt(x * x + y * y);
    // The zero vector makes every cross product with it 0, so FindChainStart takes a neighbour
    // lying on the start vertex as no turn and moves on to another one.
    if (length < 1e-4) {
        x = 0.0;
        y = 0.0;
        return;
    }
    x /= length;
    y /= length;
}

inline int64_t Distance(int64_t a, int64_t b)
{
    // With 64-bit arguments the difference of two 32-bit coordinates fits.
    return a > b ? a - b : b - a;
}

inline int64_t SquaredLength(int64_t dx, int64_t dy)
{
    // Lengths are only compared with each other, so the square root can be left out.
    return dx * dx + dy * dy;
}

// The state of a scan line's edge walk at one coordinate: the parity walk
// over the sorted edges, starting even. A crossing edge turns even into odd
// from its first on (and becomes the entering edge) and odd into even from
// its last on; a turning edge turns even into odd on [first, last).
inline bool WalkEdges(const PathEdge* edges, int32_t count, int32_t at, int32_t& entering)
{
    // With crossing edges [2, 2] and [5, 6], coordinates 2 to 5 come out odd with entering 0, and
    // 6 comes out even again.
    bool odd = false;
    // The index is not reset when the walk falls back to even, so a caller may use it only when
    // the result is true.
    entering = -1;
    for (int32_t i = 0; i < count; ++i) {
        const PathEdge& e = edges[i];
        if (!e.turning) {
            if (!odd) {
                if (at >= e.first) {
                    odd = true;
                    entering = i;
                }
            } else if (at >= e.last) {
                odd = false;
            }
        } else if (!odd && e.first <= at && at < e.last) {
            // A turning edge met while already odd changes nothing, and one whose first equals its
            // last covers no coordinate.
            odd = true;
            entering = i;
        }
    }
    return odd;
}

// Sorted unique break points of a line's walk within [from, to]: from and
// every edge's first and last (the walk's state is constant between two).
int32_t BreakPoints(const PathEdge* edges, int32_t count, int32_t from, int32_t to, int32_t* out)
{
    int32_t n = 0;
    // Edges that begin at or before from need no break of their own, because WalkEdges evaluates
    // them at from itself.
    out[n++] = from;
    for (int32_t i = 0; i < count; ++i) {
        // An edge adds at most two entries, so out must hold 2 x count + 1 values.
        if (edges[i].first > from && edges[i].first <= to) out[n++] = edges[i].first;
        if (edges[i].last > from && edges[i].last <= to) out[n++] = edges[i].last;
    }
    // Insertion sort: a line has few edges.
    for (int32_t i = 1; i < n; ++i) {
        const int32_t v = out[i];
        int32_t j = i;
        while (j > 0 && out[j - 1] > v) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = v;
    }
    // Compacts in place: the write index never passes the read index. Edges [2, 4] and [4, 7] over
    // 0..9 give 0, 2, 4, 4, 7 and then 0, 2, 4, 7.
    int32_t unique = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (unique == 0 || out[unique - 1] != out[i]) out[unique++] = out[i];
    }
    return unique;
}

// One pass (rows, or columns) of the sub-pixel conversion.
class CoveragePass {
public:
    CoveragePass(const ChainCoverageJob& job, int32_t* breaks) : job_(job), breaks_(breaks) {}

    // line: the sub-pixel row (or column); [from, to] the sub-pixels along it.
    void Line(const ChainEdgeLists& lists, bool columns, int32_t line, int32_t from, int32_t to)
    {
        const PathEdge* edges = lists.Edges(line);
        const int32_t count = lists.Count(line);
        if (count <= 0) return;
        // The cache is keyed by the coordinate along the line alone. The same coordinate on
        // another line is another point, so each line starts afresh.
        cachedBoundary_ = INT32_MIN;
        const int32_t n = BreakPoints(edges, count, from, to, breaks_);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t start = breaks_[k];
            // Each interval ends just before the next break and the last one ends at to, so one
            // walk at its start settles all of its sub-pixels.
            const int32_t end = k + 1 < n ? breaks_[k + 1] - 1 : to;
            int32_t entering;
            if (!WalkEdges(edges, count, start, entering)) continue;
            for (int32_t at = start; at <= end; ++at) {
                const int32_t sx = columns ? line : at;
                const int32_t sy = columns ? at : line;
                // Dividing by 3 maps the sub-pixel to its pixel. The index stays inside the plane
                // only because line, from and to were clipped to the sub-pixel plane. The count
                // reaches 9 per pass and 18 in all, which fits a byte.
                uint8_t& cell = job_.area[static_cast<size_t>(sy / 3) * job_.width + sx / 3];
                ++cell;
                // Without reference points or an offset buffer only the coverage is counted.
                if (job_.referenceCount < 1 || !job_.references || !job_.offsets) continue;
                // The nearer boundary: the entering edge's last, or the next
                // edge's first when that is nearer.
                int32_t boundary = edges[entering].last;
                if (entering + 1 < count) {
                    const int32_t next = edges[entering + 1].first;
                    // On a tie the entering edge's last is kept.
                    if (Distance(at, boundary) > Distance(at, next))
                        boundary = next;
                }
                // Neighbouring sub-pixels mostly share a boundary, so the nearest-point search is
                // repeated only when the boundary changes.
                if (boundary != cachedBoundary_) {
                    cachedBoundary_ = boundary;
                    const VMPoint point = columns ? VMPoint(line, boundary) : VMPoint(boundary, line);
                    cachedReference_ = FindNearestPoint(point, job_.referenceCount, job_.references);
                }
                if (cachedReference_ < 0) continue;
                const VMPoint& ref = job_.references[cachedReference_];
                const int64_t dx = static_cast<int64_t>(ref.x) - sx;
                const int64_t dy = static_cast<int64_t>(ref.y) - sy;
                int32_t* pair = job_.offsets + 2 * (static_cast<size_t>(sy / 3) * job_.width + sx / 3);
                // The marker is tested before the lengths, since INT32_MIN stands for no offset
                // and not for a distance. The strict comparison keeps the earlier offer on a tie.
                if (pair[0] == INT32_MIN || SquaredLength(dx, dy) < SquaredLength(pair[0], pair[1])) {
                    pair[0] = static_cast<int32_t>(dx);
                    pair[1] = static_cast<int32_t>(dy);
                }
            }
        }
    }

private:
    // Held by reference, so the job must outlive the pass; the break buffer likewise belongs to
    // the caller.
    const ChainCoverageJob& job_;
    int32_t* breaks_;
    int32_t cachedBoundary_ = INT32_MIN;
    int32_t cachedReference_ = -1;
};

} // namespace

int32_t FindChainStart(int32_t count, const VMPoint* chain, int32_t& start)
{
    start = 0;
    if (count < 3 || !chain) return 0;
    int32_t s = 0;
    for (int32_t i = 1; i < count; ++i) {
        // Strict comparisons keep the first of several equal points.
        if (chain[i].y < chain[s].y || (chain[i].y == chain[s].y && chain[i].x < chain[s].x)) s = i;
    }
    start = s;
    int32_t successor = (s + 1) % count;
    // Adding count before the modulo keeps the index from going negative when s is 0.
    int32_t predecessor = (s + count - 1) % count;
    // The captures are references, so each call sees the neighbours as the loop below has moved
    // them.
    auto turn = [&]() -> int32_t {
        double ux, uy, vx, vy;
        UnitVector(chain[s], chain[successor], ux, uy);
        UnitVector(chain[s], chain[predecessor], vx, vy);
        // For the square (0,0), (1,0), (1,1), (0,1) the start is (0,0), the unit vectors are (1,0)
        // and (0,1), and the cross product 1 gives direction +1. Unit vectors make the 1e-4
        // threshold one of angle, independent of how far the neighbours are.
        const double cross = ux * vy - uy * vx;
        if (cross >= 1e-4) return 1;
        if (cross <= -1e-4) return -1;
        return 0;
    };
    int32_t direction = turn();
    // Neighbours on one line with the start: move them apart, the
    // predecessor back on odd counts, the successor on on even ones.
    for (int32_t k = 2; direction == 0 && k < count; ++k) {
        if (k & 1)
            predecessor = (predecessor + count - 1) % count;
        else
            successor = (successor + 1) % count;
        direction = turn();
    }
    return direction;
}

ChainEdgeLists::~ChainEdgeLists()
{
    delete[] offsets_;
    delete[] edges_;
}

bool ChainEdgeLists::Build(int32_t count, const VMPoint* chain, int32_t start, int32_t direction, bool columns,
                           int32_t lo, int32_t hi)
{
    // Releasing the old arrays first lets one object be built repeatedly.
    delete[] offsets_;
    delete[] edges_;
    offsets_ = nullptr;
    edges_ = nullptr;
    lo_ = lo;
    hi_ = hi;
    // An inverted range becomes zero lines, which leaves offsets_ with its single closing entry.
    if (hi < lo) hi_ = lo - 1;
    const int32_t lines = hi_ - lo_ + 1;
    // The extra entry closes the last line: line i owns the edges from offsets_[i] up to
    // offsets_[i + 1].
    offsets_ = new (std::nothrow) int32_t[static_cast<size_t>(lines) + 1];
    if (!offsets_) return false;
    memset(offsets_, 0, (static_cast<size_t>(lines) + 1) * sizeof(int32_t));
    if (count <= 0 || !chain || lines <= 0) return true;
    auto at = [&](int64_t k) -> const VMPoint& {
        // The remainder takes the sign of the dividend, so backward walks and k = -1 need count
        // added to land in the chain. Indexes past the end wrap to the start.
        int64_t i = (static_cast<int64_t>(start) + direction * k) % count;
        if (i < 0) i += count;
        return chain[i];
    };
    // Columns start where a run starts, so that none is cut in two.
    int64_t first = 0;
    if (columns) {
        for (int64_t k = 0; k < count; ++k) {
            if (Key(at(k - 1), true) != Key(at(k), true)) {
                first = k;
                break;
            }
        }
    }
    // Two walks: the runs per line counted, then stored in walk order.
    for (int32_t pass = 0; pass < 2; ++pass) {
        int32_t* fill = nullptr;
        if (pass == 1) {
            // Counts were stored one slot late, so the running sum turns them into start
            // positions: counts 2, 0, 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5.
            for (int32_t i = 0; i < lines; ++i) offsets_[i + 1] += offsets_[i];
            const int32_t total = offsets_[lines];
            edges_ = new (std::nothrow) PathEdge[total > 0 ? total : 1];
            // A write cursor per line, because the walk reaches the lines in outline order and may
            // return to each of them several times.
            fill = new (std::nothrow) int32_t[lines];
            if (!edges_ || !fill) {
                // Only the cursors are released here; the destructor or the next Build frees the
                // members.
                delete[] fill;
                return false;
            }
            for (int32_t i = 0; i < lines; ++i) fill[i] = offsets_[i];
        }
        int64_t k = 0;
        while (k < count) {
            const int64_t runStart = k;
            const int32_t line = Key(at(first + k), columns);
            while (k + 1 < count && Key(at(first + k + 1), columns) == line) ++k;
            const int64_t runEnd = k;
            ++k;
            // Both passes must skip the same runs, or the stored edges would not match the counted
            // room.
            if (line < lo_ || line > hi_) continue;
            if (pass == 0) {
                ++offsets_[line - lo_ + 1];
                continue;
            }
            const VMPoint& a = at(first + runStart);
            const VMPoint& b = at(first + runEnd);
            const int64_t before = Key(at(first + runStart - 1), columns);
            const int64_t after = Key(at(first + runEnd + 1), columns);
            PathEdge edge;
            const int32_t pa = Position(a, columns), pb = Position(b, columns);
            edge.first = pa < pb ? pa : pb;
            edge.last = pa < pb ? pb : pa;
            edge.turning = (line - before) * (after - line) < 0 ? 1 : 0;
            edges_[fill[line - lo_]++] = edge;
        }
        if (pass == 1) delete[] fill;
    }
    // Each line's edges in walk order, each inserted before the first
    // already there whose first is at least its own.
    for (int32_t i = 0; i < lines; ++i) {
        PathEdge* e = edges_ + offsets_[i];
        const int32_t n = offsets_[i + 1] - offsets_[i];
        for (int32_t m = 1; m < n; ++m) {
            const PathEdge edge = e[m];
            int32_t j = 0;
            while (j < m && e[j].first < edge.first) ++j;
            // Source and target overlap, which memmove allows and memcpy does not.
            memmove(e + j + 1, e + j, static_cast<size_t>(m - j) * sizeof(PathEdge));
            e[j] = edge;
        }
    }
    return true;
}

int32_t FillChainArea(uint8_t* area, int32_t width, int32_t height, int32_t count, const VMPoint* chain,
                      VMRect& filled)
{
    filled = VMRect();
    if (!area || width <= 0 || height <= 0 || count < 3 || !chain) return 0;
    int32_t start;
    const int32_t direction = FindChainStart(count, chain, start);
    if (direction == 0) return 0;
    VMRect b;
    GetPointBounds(b, count, chain, true);
    if (b.left < 0) b.left = 0;
    if (b.top < 0) b.top = 0;
    if (b.right > width - 1) b.right = width - 1;
    if (b.bottom > height - 1) b.bottom = height - 1;
    if (b.IsEmpty()) return 0;
    ChainEdgeLists rows;
    const int32_t span = b.right - b.left + 1;
    // One block holds two difference arrays of span + 1 entries each. The spare entry takes the
    // decrement that follows an edge reaching the right bound.
    int32_t* inside = new (std::nothrow) int32_t[2 * (static_cast<size_t>(span) + 1)];
    if (!inside || !rows.Build(count, chain, start, direction, false, b.top, b.bottom)) {
        delete[] inside;
        return -1;
    }
    int32_t* crossed = inside + span + 1;
    for (int32_t y = b.top; y <= b.bottom; ++y) {
        uint8_t* row = area + static_cast<size_t>(y) * width;
        // The row is cleared before the edge count is looked at, so rows without edges are cleared
        // too.
        memset(row + b.left, 0, static_cast<size_t>(span));
        const PathEdge* edges = rows.Edges(y);
        const int32_t n = rows.Count(y);
        if (n <= 0) continue;
        memset(inside, 0, 2 * (static_cast<size_t>(span) + 1) * sizeof(int32_t));
        // Differences: a (edges over the pixel) over [first, last], the
        // crossings to the left from last + 1 on.
        for (int32_t i = 0; i < n; ++i) {
            const int32_t fa = edges[i].first < b.left ? b.left : edges[i].first;
            const int32_t la = edges[i].last > b.right ? b.right : edges[i].last;
            // An edge wholly left or right of the visible span ends up with fa beyond la and marks
            // no pixel.
            if (fa <= la) {
                ++inside[fa - b.left];
                --inside[la - b.left + 1];
            }
            if (!edges[i].turning) {
                // Widened before adding 1, so the largest 32-bit coordinate does not overflow.
                const int64_t fb = static_cast<int64_t>(edges[i].last) + 1;
                // Crossings left of the visible span are counted at its first pixel, otherwise the
                // parity of the whole row would be wrong.
                if (fb <= b.right) ++crossed[fb < b.left ? 0 : fb - b.left];
            }
        }
        int32_t a = 0, c = 0;
        for (int32_t x = 0; x < span; ++x) {
            // With crossing edges [2, 3] and [7, 7] and left bound 0, a is positive at 2, 3 and 7,
            // and c is 1 from 4 to 7 and 2 from 8 on, so pixels 2 to 7 are marked.
            a += inside[x];
            c += crossed[x];
            // A pixel of the outline itself is inside however many times the
            // outline passes it; elsewhere the crossings' parity decides.
            if (a > 0 || (c & 1)) row[b.left + x] = 255;
        }
    }
    delete[] inside;
    filled = b;
    return 1;
}

int32_t ScanConvertChainCoverage(const ChainCoverageJob& job, VMRect& out)
{
    out = VMRect();
    if (!job.area || job.width <= 0 || job.height <= 0 || job.count < 3 || !job.chain) return 0;
    int32_t start;
    const int32_t direction = FindChainStart(job.count, job.chain, start);
    if (direction == 0) return 0;
    VMRect s;
    GetPointBounds(s, job.count, job.chain, true);
    // Three times the width may exceed 32 bits. The casts below are still exact, because they run
    // only when the limit is smaller than a 32-bit coordinate.
    const int64_t subWidth = static_cast<int64_t>(job.width) * 3, subHeight = static_cast<int64_t>(job.height) * 3;
    if (s.left < 0) s.left = 0;
    if (s.top < 0) s.top = 0;
    if (s.right > subWidth - 1) s.right = static_cast<int32_t>(subWidth - 1);
    if (s.bottom > subHeight - 1) s.bottom = static_cast<int32_t>(subHeight - 1);
    if (s.IsEmpty()) return 0;
    // Right and bottom round up, so the rectangle may take in one pixel more: sub-pixel 4 lies in
    // pixel 1, but (4 + 2) / 3 gives 2.
    VMRect p(s.left / 3, s.top / 3, (s.right + 2) / 3, (s.bottom + 2) / 3);
    // The clip rectangle only widens the output; pixels it adds outside the outline are reset and
    // end with coverage 0.
    if (job.clip && !job.clip->IsEmpty()) p.Union(*job.clip);
    if (p.left < 0) p.left = 0;
    if (p.top < 0) p.top = 0;
    if (p.right > job.width - 1) p.right = job.width - 1;
    if (p.bottom > job.height - 1) p.bottom = job.height - 1;
    if (p.IsEmpty()) return 0;

    ChainEdgeLists rows, columns;
    // Room for the two breaks of each edge and the starting one; a line cannot have more runs than
    // the chain has points.
    int32_t* breaks = new (std::nothrow) int32_t[2 * static_cast<size_t>(job.count) + 2];
    if (!breaks || !rows.Build(job.count, job.chain, start, direction, false, s.top, s.bottom) ||
        !columns.Build(job.count, job.chain, start, direction, true, s.left, s.right)) {
        delete[] breaks;
        return 2;
    }
    for (int32_t y = p.top; y <= p.bottom; ++y) {
        memset(job.area + static_cast<size_t>(y) * job.width + p.left, 0, static_cast<size_t>(p.right - p.left + 1));
        if (!job.offsets) continue;
        int32_t* pair = job.offsets + 2 * (static_cast<size_t>(y) * job.width + p.left);
        for (int32_t x = p.left; x <= p.right; ++x, pair += 2) {
            pair[0] = INT32_MIN;
            pair[1] = 0;
        }
    }
    // Set only after the last allocation has succeeded, so a failure leaves out empty.
    out = p;

    CoveragePass pass(job, breaks);
    for (int32_t y = s.top; y <= s.bottom; ++y) pass.Line(rows, false, y, s.left, s.right);
    // The columns add to the counts and offsets the rows left, so nothing may be reset between the
    // two passes.
    for (int32_t x = s.left; x <= s.right; ++x) pass.Line(columns, true, x, s.top, s.bottom);
    delete[] breaks;

    if (job.referenceCount >= 1 && job.references && job.offsets) {
        // The four diagonal sweeps come first, then the four straight ones.
        static const int32_t kSweeps[8][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const int32_t* d : kSweeps) {
            const int32_t dx = d[0], dy = d[1];
            // The neighbour q = p + (dx, dy) is visited before p.
            const int32_t y0 = dy > 0 ? p.bottom : p.top, y1 = dy > 0 ? p.top - 1 : p.bottom + 1;
            // The visiting order lets an offset travel the whole rectangle in one sweep: for (-1,
            // 0) x runs left to right, so each pixel reads a left neighbour already updated.
            const int32_t ys = dy > 0 ? -1 : 1;
            const int32_t x0 = dx > 0 ? p.right : p.left, x1 = dx > 0 ? p.left - 1 : p.right + 1;
            const int32_t xs = dx > 0 ? -1 : 1;
            for (int32_t y = y0; y != y1; y += ys) {
                const int32_t qy = y + dy;
                if (qy < p.top || qy > p.bottom) continue;
                for (int32_t x = x0; x != x1; x += xs) {
                    const int32_t qx = x + dx;
                    if (qx < p.left || qx > p.right) continue;
                    int32_t* own = job.offsets + 2 * (static_cast<size_t>(y) * job.width + x);
                    const int32_t* neighbour = job.offsets + 2 * (static_cast<size_t>(qy) * job.width + qx);
                    // Pixels without an offset neither pass one on nor receive one, so offsets
                    // spread only between pixels the passes covered.
                    if (own[0] == INT32_MIN || neighbour[0] == INT32_MIN) continue;
                    // One pixel is three sub-pixels, so the step to the neighbour is added to its
                    // offset: (-2, 0) held by the left neighbour becomes (-5, 0) here.
                    const int64_t cx = static_cast<int64_t>(neighbour[0]) + 3 * dx;
                    const int64_t cy = static_cast<int64_t>(neighbour[1]) + 3 * dy;
                    if (SquaredLength(cx, cy) < SquaredLength(own[0], own[1])) {
                        own[0] = static_cast<int32_t>(cx);
                        own[1] = static_cast<int32_t>(cy);
                    }
                }
            }
        }
    }
    for (int32_t y = p.top; y <= p.bottom; ++y) {
        uint8_t* row = job.area + static_cast<size_t>(y) * job.width;
        for (int32_t x = p.left; x <= p.right; ++x) {
            // Nine of the 18 possible hits already give full coverage: 9 x 510 / 18 is 255, while
            // 4 gives 113. Without the cap 18 would give 510 and not fit the byte.
            const int32_t c = row[x] < 9 ? row[x] : 9;
            row[x] = static_cast<uint8_t>(c * 510 / 18);
        }
    }
    return 0;
}
