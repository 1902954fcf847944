// The two one-pixel line drawers of TQColor64 buffers: the opaque black
// line (the caret of the in-place text editor) and the grey pattern line
// whose pattern follows the distance along a chain of segments.
#include <math.h>

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelMath_p.h"

namespace {

// End points of a line being clipped, with the distance along the line at
// each end (used by the pattern line only). Coordinates are kept in 64 bits
// so that the clipping products cannot overflow.
struct LineEnds {
    int64_t x0, y0, x1, y1;
    double d0, d1;
};

// Orders the ends top first (swapping the distances with them) and clips
// the line to the buffer with integer divisions toward zero, moving each
// clipped end's distance by the same fraction of the span. False when
// nothing is left to draw.
bool ClipLine(LineEnds& e, int32_t width, int32_t height)
{
    if (e.y0 > e.y1) {
        int64_t t = e.x0;
        e.x0 = e.x1;
        e.x1 = t;
        t = e.y0;
        e.y0 = e.y1;
        e.y1 = t;
        double d = e.d0;
        e.d0 = e.d1;
        e.d1 = d;
    }
    if (width <= 0 || height <= 0 || e.y0 >= height || e.y1 < 0)
        return false;
    if (e.y0 < 0) {
        e.d0 += (e.d1 - e.d0) * ((double)-e.y0 / (double)(e.y1 - e.y0));
        e.x0 -= (e.x1 - e.x0) * e.y0 / (e.y1 - e.y0);
        e.y0 = 0;
    }
    if (e.y1 >= height) {
        e.d1 += (e.d0 - e.d1) * ((double)(e.y1 - height + 1) / (double)(e.y1 - e.y0));
        e.x1 += (e.x0 - e.x1) * (e.y1 - height + 1) / (e.y1 - e.y0);
        e.y1 = height - 1;
    }
    if ((e.x0 < 0 && e.x1 < 0) || (e.x0 >= width && e.x1 >= width))
        return false;
    if (e.x0 < 0) {
        e.d0 += (e.d1 - e.d0) * ((double)-e.x0 / (double)(e.x1 - e.x0));
        e.y0 -= (e.y1 - e.y0) * e.x0 / (e.x1 - e.x0);
        e.x0 = 0;
    }
    if (e.x0 >= width) {
        e.d0 += (e.d1 - e.d0) * ((double)(e.x0 - width + 1) / (double)(e.x0 - e.x1));
        e.y0 += (e.y1 - e.y0) * (e.x0 - width + 1) / (e.x0 - e.x1);
        e.x0 = width - 1;
    }
    if (e.x1 < 0) {
        e.d1 += (e.d0 - e.d1) * ((double)-e.x1 / (double)(e.x0 - e.x1));
        e.y1 -= (e.y0 - e.y1) * e.x1 / (e.x0 - e.x1);
        e.x1 = 0;
    }
    if (e.x1 >= width) {
        e.d1 += (e.d0 - e.d1) * ((double)(e.x1 - width + 1) / (double)(e.x1 - e.x0));
        e.y1 += (e.y0 - e.y1) * (e.x1 - width + 1) / (e.x1 - e.x0);
        e.x1 = width - 1;
    }
    return true;
}

// Bresenham from (x0, y0) to (x1, y1), both ends included: the major axis is
// x when |dx| >= |dy|; the error starts at -n and grows by twice the minor
// extent after each pixel, a minor step being taken (and 2n subtracted)
// when it reaches 0. Calls plot(pixel) for each of the n + 1 pixels; the
// clipped ends lie inside the buffer.
template <class Plot>
void WalkLine(TQColor64* pixels, int32_t width, const LineEnds& e, Plot plot)
{
    int64_t dx = e.x1 - e.x0, dy = e.y1 - e.y0;
    const int64_t stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
    if (dx < 0)
        dx = -dx;
    if (dy < 0)
        dy = -dy;
    int64_t x = e.x0, y = e.y0;
    if (dx >= dy) {
        int64_t err = -dx;
        for (int64_t k = 0; k <= dx; k++) {
            plot(pixels[(size_t)y * width + (size_t)x]);
            x += stepX;
            err += 2 * dy;
            if (err >= 0) {
                y += stepY;
                err -= 2 * dx;
            }
        }
    } else {
        int64_t err = -dy;
        for (int64_t k = 0; k <= dy; k++) {
            plot(pixels[(size_t)y * width + (size_t)x]);
            y += stepY;
            err += 2 * dx;
            if (err >= 0) {
                x += stepX;
                err -= 2 * dy;
            }
        }
    }
}

int64_t MajorExtent(const LineEnds& e)
{
    int64_t dx = e.x1 - e.x0, dy = e.y1 - e.y0;
    if (dx < 0)
        dx = -dx;
    if (dy < 0)
        dy = -dy;
    return dx >= dy ? dx : dy;
}

// Grey pattern of the pattern line, one entry per unit of distance.
const uint32_t kPattern[8] = {0xFF000000u, 0xFF404040u, 0xFFC0C0C0u, 0xFFFFFFFFu,
                              0xFFFFFFFFu, 0xFFC0C0C0u, 0xFF404040u, 0xFF000000u};

// Phase of the pattern in 16.16 fixed point, one period.
const int32_t kPatternPeriod = 8 * 65536;

} // namespace

void DrawBlackLine(TQColor64* pixels, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!pixels)
        return;
    LineEnds e = {x0, y0, x1, y1, 0.0, 0.0};
    if (!ClipLine(e, width, height))
        return;
    const TQColor64 black = {0, 0, 0, (uint16_t)kChannelFull};
    WalkLine(pixels, width, e, [&](TQColor64& p) { p = black; });
}

double DrawPatternLine(TQColor64* pixels, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1, double startDistance)
{
    const double dx = (double)x1 - x0, dy = (double)y1 - y0;
    const double endDistance = startDistance + sqrt(dx * dx + dy * dy);
    if (!pixels)
        return endDistance;
    LineEnds e = {x0, y0, x1, y1, startDistance, endDistance};
    if (!ClipLine(e, width, height))
        return endDistance;
    const int64_t n = MajorExtent(e);
    int32_t phase = tqpixels::TruncToInt32(fmod(e.d0, 8.0) * 65536);
    const int32_t step = n > 0 ? tqpixels::TruncToInt32((e.d1 - e.d0) * 65536 / (double)n) : 0;
    WalkLine(pixels, width, e, [&](TQColor64& p) {
        p = Argb32ToColor64(kPattern[(phase >> 16) & 7]);
        phase += step;
        if (phase >= kPatternPeriod)
            phase -= kPatternPeriod;
        else if (phase < 0)
            phase += kPatternPeriod;
    });
    return endDistance;
}
