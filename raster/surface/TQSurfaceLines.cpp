// Segments, fixed-point segments, patterned segments, rhombi and whole
// straight lines of the surfaces: one Bresenham walk, clipped before it
// starts (segments) or jumping straight to the visible box (fixed-point
// segments and whole lines, whose anchor points may lie far outside).
#include "raster/surface/TQSurfaceDraw.h"

#include <math.h>

#include "raster/surface/TQSurfaceDraw_p.h"

using namespace tqsurface;

namespace {

// --- Exact jump arithmetic ------------------------------------------------
// The jump of a whole line to its box multiplies a step count by an error
// increment; with anchor points anywhere in the int32 range that product
// needs up to 68 bits. A signed magnitude of 128 bits keeps it exact.

struct Wide {
    bool negative;
    uint64_t hi, lo;
};

Wide Multiply(int64_t a, uint64_t b)
{
    const bool negative = a < 0;
    const uint64_t m = negative ? 0u - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    const uint64_t a0 = m & 0xFFFFFFFFu, a1 = m >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    Wide w;
    w.negative = negative;
    w.lo = (p00 & 0xFFFFFFFFu) | (mid << 32);
    w.hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
    if (w.hi == 0 && w.lo == 0) w.negative = false;
    return w;
}

bool MagnitudeLess(const Wide& w, uint64_t v)
{
    return w.hi == 0 && w.lo < v;
}

// w - v for v >= 0.
Wide SubtractSmall(Wide w, uint64_t v)
{
    if (w.negative) {
        const uint64_t lo = w.lo + v;
        w.hi += lo < w.lo ? 1u : 0u;
        w.lo = lo;
        return w;
    }
    if (MagnitudeLess(w, v)) {
        w.negative = true;
        w.lo = v - w.lo;
        return w;
    }
    const uint64_t lo = w.lo - v;
    w.hi -= w.lo < v ? 1u : 0u;
    w.lo = lo;
    return w;
}

// Truncating division of the magnitude by d (0 < d < 2^47); the quotient
// fits 64 bits for every value the walks produce.
uint64_t DivideMagnitude(const Wide& w, uint64_t d, uint64_t* remainder)
{
    uint64_t q = 0, r = 0;
    for (int32_t digit = 7; digit >= 0; --digit) {
        const uint64_t part = digit >= 4 ? w.hi >> (16 * (digit - 4)) : w.lo >> (16 * digit);
        const uint64_t current = (r << 16) | (part & 0xFFFFu);
        q = (q << 16) | (current / d);
        r = current % d;
    }
    *remainder = r;
    return q;
}

// --- The walk ---------------------------------------------------------------

struct Walk {
    int64_t x, y;
    int64_t majorX, majorY;
    int64_t minorX, minorY;
    int64_t major2, minor2;
    int64_t error;
    int64_t major;

    // dx = |x2 - x1|, dy = y2 - y1 >= 0: x is the major axis when dx >= dy.
    void Init(int64_t startX, int64_t startY, int64_t dx, int64_t dy, int64_t sx)
    {
        x = startX;
        y = startY;
        if (dx >= dy) {
            majorX = sx;
            majorY = 0;
            minorX = 0;
            minorY = 1;
            major = dx;
            minor2 = 2 * dy;
        } else {
            majorX = 0;
            majorY = 1;
            minorX = sx;
            minorY = 0;
            major = dy;
            minor2 = 2 * dx;
        }
        major2 = 2 * major;
        error = -major;
    }
    bool XMajor() const { return majorX != 0 || majorY == 0; }

    void Step()
    {
        error += minor2;
        if (error >= 0) {
            x += majorX + minorX;
            y += majorY + minorY;
            error -= major2;
        } else {
            x += majorX;
            y += majorY;
        }
    }

    // Moves k major steps from the anchor (k < 0: backward) with the minor
    // moves those steps make, exactly.
    void Jump(int64_t k)
    {
        const uint64_t a = static_cast<uint64_t>(minor2);
        const uint64_t d = static_cast<uint64_t>(major2);
        const Wide e = SubtractSmall(Multiply(k, a), static_cast<uint64_t>(major));
        int64_t m = 0;
        int64_t rest;
        uint64_t r = 0;
        if (k >= 1 && !e.negative) {
            m = static_cast<int64_t>(DivideMagnitude(e, d, &r)) + 1;
            rest = static_cast<int64_t>(r) - major2;
        } else if (k < 1 && e.negative && !MagnitudeLess(e, d + 1)) {
            // e < -2 major: trunc(e / 2 major) is negative.
            m = -static_cast<int64_t>(DivideMagnitude(e, d, &r));
            rest = -static_cast<int64_t>(r);
        } else {
            // |e| fits: e lies in [-major, 0) for k >= 1, in [-2 major, -major]
            // for k < 1.
            rest = e.negative ? -static_cast<int64_t>(e.lo) : static_cast<int64_t>(e.lo);
        }
        error = rest;
        x += k * majorX + m * minorX;
        y += k * majorY + m * minorY;
    }
};

// A segment walked from its upper point.
struct Segment {
    int64_t x1, y1, x2, y2;
    bool swapped;
};

Segment MakeSegment(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    Segment g{x1, y1, x2, y2, false};
    if (g.y2 < g.y1) {
        g = Segment{x2, y2, x1, y1, true};
    }
    return g;
}

// Clips the ends to the surface by interpolation (truncating divisions,
// 64-bit products); false when nothing of the segment is inside.
bool ClipSegment(Segment& g, int64_t width, int64_t height)
{
    if (g.y1 >= height || g.y2 < 0) return false;
    if (g.y1 < 0) {
        g.x1 += (g.x2 - g.x1) * (-g.y1) / (g.y2 - g.y1);
        g.y1 = 0;
    }
    if (g.y2 >= height) {
        g.x2 += (g.x1 - g.x2) * (g.y2 - height + 1) / (g.y2 - g.y1);
        g.y2 = height - 1;
    }
    if ((g.x1 < 0 && g.x2 < 0) || (g.x1 >= width && g.x2 >= width)) return false;
    if (g.x1 < 0) {
        g.y1 += (g.y2 - g.y1) * (-g.x1) / (g.x2 - g.x1);
        g.x1 = 0;
    } else if (g.x1 >= width) {
        g.y1 += (g.y2 - g.y1) * (g.x1 - width + 1) / (g.x1 - g.x2);
        g.x1 = width - 1;
    }
    if (g.x2 < 0) {
        g.y2 += (g.y1 - g.y2) * (-g.x2) / (g.x1 - g.x2);
        g.x2 = 0;
    } else if (g.x2 >= width) {
        g.y2 += (g.y1 - g.y2) * (g.x2 - width + 1) / (g.x2 - g.x1);
        g.x2 = width - 1;
    }
    return true;
}

int64_t Abs(int64_t v)
{
    return v < 0 ? -v : v;
}

// The segment of the integer operations; box (surface and clip) limits the
// pixels when given.
template <class Plot>
void PlotSegment(const Plot& plot, int64_t width, int64_t height, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                 bool bothEnds, const Box* box)
{
    Segment g = MakeSegment(x1, y1, x2, y2);
    if (!ClipSegment(g, width, height)) return;
    Walk w;
    w.Init(g.x1, g.y1, Abs(g.x2 - g.x1), g.y2 - g.y1, g.x2 < g.x1 ? -1 : 1);
    int64_t count = w.major + 1;
    if (!bothEnds) {
        count = w.major;
        if (g.swapped) w.Step();
    }
    bool started = false;
    for (int64_t i = 0; i < count; ++i) {
        if (!box || box->Contains(w.x, w.y)) {
            plot(w.x, w.y);
            started = true;
        } else if (started) {
            break;
        }
        w.Step();
    }
}

// The walk from a jump into the box: at most the box's extent on the major
// axis + 1 pixels, outside ones skipped until the first inside one, ended
// by the first outside one after it. record (when given) receives the first
// and last pixel inside instead of drawing.
template <class Plot>
bool WalkThroughBox(Walk& w, const Box& box, const Plot* plot, VMPoint* first, VMPoint* last)
{
    const int64_t steps = (w.XMajor() ? box.right - box.left : box.bottom - box.top) + 1;
    bool started = false;
    for (int64_t i = 0; i < steps; ++i) {
        if (box.Contains(w.x, w.y)) {
            if (plot) (*plot)(w.x, w.y);
            if (!started && first) {
                first->x = static_cast<int32_t>(w.x);
                first->y = static_cast<int32_t>(w.y);
            }
            if (last) {
                last->x = static_cast<int32_t>(w.x);
                last->y = static_cast<int32_t>(w.y);
            }
            started = true;
        } else if (started) {
            break;
        }
        w.Step();
    }
    return started;
}

// The whole line through two points (fixed point with bits below the
// pixel) inside the box; false when no pixel of it is inside.
template <class Plot>
bool PlotFullLine(const Box& box, int32_t bits, int64_t x1, int64_t y1, int64_t x2, int64_t y2, const Plot* plot,
                  VMPoint* first, VMPoint* last)
{
    if (box.IsEmpty() || (x1 == x2 && y1 == y2)) return false;
    if (y2 < y1) {
        int64_t t = x1;
        x1 = x2;
        x2 = t;
        t = y1;
        y1 = y2;
        y2 = t;
    }
    const int64_t sx = x2 < x1 ? -1 : 1;
    const int64_t anchorX = x1 >> bits;
    const int64_t anchorY = y1 >> bits;
    Walk w;
    w.Init(anchorX, anchorY, Abs(x2 - x1), y2 - y1, sx);
    int64_t k;
    if (w.XMajor()) {
        k = sx > 0 ? box.left - anchorX : anchorX - box.right;
    } else {
        k = box.top - anchorY;
    }
    w.Jump(k);
    return WalkThroughBox(w, box, plot, first, last);
}

// Saturates a vertex computed in 64 bits to the int32 coordinates.
int64_t Saturate(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return v;
}

} // namespace

void SurfaceApplyLine(const TQSurfacePixels& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const TQPixelEffect& effect, bool bothEnds, const VMRect* clip)
{
    const Box box = SurfaceBox(s.width, s.height, clip);
    WithPlotter(s, effect, [&](const auto& plot) {
        PlotSegment(plot, s.width, s.height, x1, y1, x2, y2, bothEnds, clip ? &box : nullptr);
    });
}

void SurfaceApplyLineFixed(const TQSurfacePixels& s, int32_t fractionBits, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, const TQPixelEffect& effect, const VMRect* clip)
{
    if (s.IsEmpty() || (x1 == x2 && y1 == y2)) return;
    const int32_t bits = fractionBits & 31;
    const int64_t px1 = x1 >> bits, py1 = y1 >> bits, px2 = x2 >> bits, py2 = y2 >> bits;
    Box box{px1 < px2 ? px1 : px2, py1 < py2 ? py1 : py2, (px1 > px2 ? px1 : px2) + 1, (py1 > py2 ? py1 : py2) + 1};
    const Box surface = SurfaceBox(s.width, s.height, clip);
    if (surface.left > box.left) box.left = surface.left;
    if (surface.top > box.top) box.top = surface.top;
    if (surface.right < box.right) box.right = surface.right;
    if (surface.bottom < box.bottom) box.bottom = surface.bottom;
    if (box.right < box.left || box.bottom < box.top) return;
    WithPlotter(s, effect, [&](const auto& plot) { PlotFullLine(box, bits, x1, y1, x2, y2, &plot, nullptr, nullptr); });
}

void SurfaceApplyDiamond(const TQSurfacePixels& s, int32_t centreX, int32_t centreY, int32_t width, int32_t height,
                         const TQPixelEffect& effect, bool bothEnds)
{
    const int64_t left = static_cast<int64_t>(centreX) - (width >> 1);
    const int64_t top = static_cast<int64_t>(centreY) - (height >> 1);
    const int64_t tx = centreX, ty = Saturate(top);
    const int64_t rx = Saturate(left + width), ry = centreY;
    const int64_t bx = centreX, by = Saturate(top + height);
    const int64_t lx = Saturate(left), ly = centreY;
    WithPlotter(s, effect, [&](const auto& plot) {
        PlotSegment(plot, s.width, s.height, tx, ty, rx, ry, bothEnds, nullptr);
        PlotSegment(plot, s.width, s.height, rx, ry, bx, by, bothEnds, nullptr);
        PlotSegment(plot, s.width, s.height, bx, by, lx, ly, bothEnds, nullptr);
        PlotSegment(plot, s.width, s.height, lx, ly, tx, ty, bothEnds, nullptr);
    });
}

void SurfaceApplyFullLine(const TQSurfacePixels& s, int32_t fractionBits, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, const TQPixelEffect& effect, const VMRect* clip)
{
    const Box box = SurfaceBox(s.width, s.height, clip);
    WithPlotter(s, effect, [&](const auto& plot) {
        PlotFullLine(box, fractionBits & 31, x1, y1, x2, y2, &plot, nullptr, nullptr);
    });
}

bool ClipFullLineToBox(int32_t width, int32_t height, VMPoint* first, VMPoint* last, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2, const VMRect* clip)
{
    VMPoint a, b;
    const Box box = SurfaceBox(width, height, clip);
    const SetColour32* none = nullptr;
    if (width >= 1 && height >= 1 && PlotFullLine(box, 0, x1, y1, x2, y2, none, &a, &b)) {
        if (first) *first = a;
        if (last) *last = b;
        return true;
    }
    if (first) *first = VMPoint(x1, y1);
    if (last) *last = VMPoint(x2, y2);
    return false;
}

// --- Patterned segments ---------------------------------------------------------

namespace {

struct PhasedSegment {
    int64_t x1, y1, x2, y2;
    double phase1, phase2;
};

// The clipping of ClipSegment, moving each clipped end's phase by the same
// fraction as its coordinate.
bool ClipPhasedSegment(PhasedSegment& g, int64_t width, int64_t height)
{
    if (g.y1 >= height || g.y2 < 0) return false;
    if (g.y1 < 0) {
        g.phase1 += (g.phase2 - g.phase1) * static_cast<double>(-g.y1) / static_cast<double>(g.y2 - g.y1);
        g.x1 += (g.x2 - g.x1) * (-g.y1) / (g.y2 - g.y1);
        g.y1 = 0;
    }
    if (g.y2 >= height) {
        g.phase2 += (g.phase1 - g.phase2) * static_cast<double>(g.y2 - height + 1) / static_cast<double>(g.y2 - g.y1);
        g.x2 += (g.x1 - g.x2) * (g.y2 - height + 1) / (g.y2 - g.y1);
        g.y2 = height - 1;
    }
    if ((g.x1 < 0 && g.x2 < 0) || (g.x1 >= width && g.x2 >= width)) return false;
    if (g.x1 < 0) {
        g.phase1 += (g.phase2 - g.phase1) * static_cast<double>(-g.x1) / static_cast<double>(g.x2 - g.x1);
        g.y1 += (g.y2 - g.y1) * (-g.x1) / (g.x2 - g.x1);
        g.x1 = 0;
    } else if (g.x1 >= width) {
        g.phase1 += (g.phase2 - g.phase1) * static_cast<double>(g.x1 - width + 1) / static_cast<double>(g.x1 - g.x2);
        g.y1 += (g.y2 - g.y1) * (g.x1 - width + 1) / (g.x1 - g.x2);
        g.x1 = width - 1;
    }
    if (g.x2 < 0) {
        g.phase2 += (g.phase1 - g.phase2) * static_cast<double>(-g.x2) / static_cast<double>(g.x1 - g.x2);
        g.y2 += (g.y1 - g.y2) * (-g.x2) / (g.x1 - g.x2);
        g.x2 = 0;
    } else if (g.x2 >= width) {
        g.phase2 += (g.phase1 - g.phase2) * static_cast<double>(g.x2 - width + 1) / static_cast<double>(g.x2 - g.x1);
        g.y2 += (g.y1 - g.y2) * (g.x2 - width + 1) / (g.x2 - g.x1);
        g.x2 = width - 1;
    }
    return true;
}

// A double that converts to int64 without undefined behaviour: finite and
// inside +-2^62; anything else becomes 0.
int64_t TruncateSafely(double v)
{
    if (!(v > -4.6e18 && v < 4.6e18)) return 0;
    return static_cast<int64_t>(v);
}

template <class Pixel, class Pack>
void WalkPattern(Pixel* bits, int64_t width, const PhasedSegment& g, int32_t patternLength, const uint32_t* pattern,
                 Pack pack)
{
    Walk w;
    w.Init(g.x1, g.y1, Abs(g.x2 - g.x1), g.y2 - g.y1, g.x2 < g.x1 ? -1 : 1);
    // 16.16 position along the pattern, kept in [0, period).
    const int64_t period = static_cast<int64_t>(patternLength) * 65536;
    int64_t position = TruncateSafely(fmod(g.phase1, patternLength) * 65536.0) % period;
    if (position < 0) position += period;
    int64_t step = w.major > 0 ? TruncateSafely((g.phase2 - g.phase1) * 65536.0 / static_cast<double>(w.major)) : 0;
    step %= period;
    for (int64_t i = 0; i <= w.major; ++i) {
        bits[w.y * width + w.x] = pack(pattern[position >> 16]);
        position += step;
        if (position >= period) position -= period;
        if (position < 0) position += period;
        w.Step();
    }
}

} // namespace

double SurfaceDrawPatternLine(const TQSurfacePixels& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t patternLength, const uint32_t* pattern, double phase)
{
    if (s.IsEmpty()) return 0.0;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double length = sqrt(dx * dx + dy * dy);
    const double result = phase + length;
    if (patternLength < 1 || !pattern) return result;
    PhasedSegment g{x1, y1, x2, y2, phase, phase + length};
    if (g.y2 < g.y1) g = PhasedSegment{x2, y2, x1, y1, phase + length, phase};
    if (!ClipPhasedSegment(g, s.width, s.height)) return result;
    if (s.bitCount == 32) {
        WalkPattern(static_cast<uint32_t*>(s.bits), s.width, g, patternLength, pattern,
                    [](uint32_t c) { return c; });
    } else if (s.bitCount == 16) {
        WalkPattern(static_cast<uint16_t*>(s.bits), s.width, g, patternLength, pattern,
                    [](uint32_t c) { return PackRgb555(c); });
    }
    return result;
}
