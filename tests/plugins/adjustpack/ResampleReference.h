// The resampling rules written pixel by pixel, as the tests and the
// benchmark's check read them: each destination pixel on its own, its
// samples or footprint pixels visited in the rules' order, the sums in a
// wider type (long double), so that the result is the exact value of the
// rules truncated. The geometry (cuts, coverages, running
// sums, source positions) is computed in doubles as the rules give it, so
// the nearest neighbour is compared bit for bit and the others within one
// unit per channel.
#pragma once

#include <math.h>
#include <stdint.h>

#include <algorithm>

#include "raster/pixels/TQColor64.h"

namespace resampleref {

// Nearest reads the source at the start of a pixel's covered part, average weighs the whole
// footprint, and bilinear mixes the four samples around the centre of the covered part.
enum Kind { kNearest, kAverage, kBilinear };

// The clip is left, top, right, bottom in source pixels, right and bottom exclusive. A negative sW
// or sH stands for the full source width or height.
struct Args {
    int32_t dw, dh, sw, sh;
    bool hasClip;
    int32_t clip[4];
    double dx, dy, dW, dH, sx, sy, sW, sH;
    int32_t boundary;  // bilinear: 0 clip, 1 clamp, 2 repeat
    // Takes effect only for bilinear with boundary 1 or 2.
    bool fade;
};

// Working copy of the rectangles after trimming, with the clip clamped to the source and the
// half-open ranges of destination columns and rows to visit.
struct Geometry {
    double dx, dy, dW, dH, sx, sy, sW, sH;
    int32_t cl, ct, cr, cb;
    int32_t col0, col1, row0, row1;
};

// Trims the span a, aW to 0 .. limit and takes the same fraction off its partner b, bW, so the
// scale between them stays. With a = -2, aW = 10, b = 0, bW = 20 and limit 6, the first step gives
// a = 0, aW = 8, b = 4, bW = 16, the second aW = 6, bW = 12.
inline void Cut(double& a, double& aW, double& b, double& bW, int32_t limit)
{
    if (a < 0) {
        const double f = -a / aW;
        b += f * bW;
        bW -= f * bW;
        aW += a;
        a = 0;
    }
    // A span wholly below 0 has no positive length left here, so it must not reach the division;
    // Usable then rejects it.
    if (aW > 0 && a + aW > limit) {
        const double f = (a + aW - limit) / aW;
        bW -= f * bW;
        aW = limit - a;
    }
}

inline bool Usable(const Geometry& g)
{
    return g.sW >= 1e-6 && g.sH >= 1e-6 && g.dW >= 1e-6 && g.dH >= 1e-6;
}

// False means there is nothing to draw. Usable runs before each pair of cuts because Cut divides
// by the lengths it is given.
inline bool Prepare(const Args& a, Geometry& g)
{
    if (a.sw <= 0 || a.sh <= 0 || a.dw <= 0 || a.dh <= 0) return false;
    g = Geometry{a.dx, a.dy, a.dW, a.dH, a.sx, a.sy, a.sW < 0 ? a.sw : a.sW, a.sH < 0 ? a.sh : a.sH,
                 0,    0,    a.sw, a.sh, 0,    0,    0,    0};
    if (!Usable(g)) return false;
    if (a.hasClip) {
        g.cl = std::clamp(a.clip[0], 0, a.sw);
        g.ct = std::clamp(a.clip[1], 0, a.sh);
        g.cr = std::clamp(a.clip[2], 0, a.sw);
        g.cb = std::clamp(a.clip[3], 0, a.sh);
    }
    // A clip that is not empty is also what lets bilinear clamp to g.cr - 1 and take remainders by
    // the clip size.
    if (g.cr <= g.cl || g.cb <= g.ct) return false;
    Cut(g.sx, g.sW, g.dx, g.dW, a.sw);
    Cut(g.sy, g.sH, g.dy, g.dH, a.sh);
    if (!Usable(g)) return false;
    Cut(g.dx, g.dW, g.sx, g.sW, a.dw);
    Cut(g.dy, g.dH, g.sy, g.sH, a.dh);
    if (!Usable(g)) return false;
    // Rounding outwards keeps partly covered edge pixels: dx = 1.25 with dW = 2.5 visits columns 1
    // to 3.
    g.col0 = std::clamp(static_cast<int32_t>(floor(g.dx)), 0, a.dw);
    g.col1 = std::clamp(static_cast<int32_t>(ceil(g.dx + g.dW)), 0, a.dw);
    g.row0 = std::clamp(static_cast<int32_t>(floor(g.dy)), 0, a.dh);
    g.row1 = std::clamp(static_cast<int32_t>(ceil(g.dy + g.dH)), 0, a.dh);
    return g.col1 > g.col0 && g.row1 > g.row0;
}

// Share of pixel j that the span covers. For d = 1.25 and extent 2.5, pixels 1, 2 and 3 get 0.75,
// 1 and 0.75, which add up to the extent.
inline double Coverage(int32_t j, double d, double extent)
{
    if (j < d) return j - d + 1;
    return std::min(d + extent - j, 1.0);
}

// The exact value truncated: the long double sums lie far closer to it than
// 1e-9, so a value within that of a whole number below is that number.
inline uint16_t Trunc(long double v)
{
    v += 1e-9L;
    const long double t = v < 0 ? 0 : (v > 65535 ? 65535 : v);
    return static_cast<uint16_t>(t);
}

// The destination pixels of the rows row0 .. row1 - 1 (all rows when
// rowStep is 1, else every rowStep-th) written into dst, which holds the
// destination's earlier content.
inline void Resample(Kind kind, TQColor64* dst, const TQColor64* src, const Args& a, int32_t rowStep = 1)
{
    Geometry g;
    if (!Prepare(a, g)) return;
    // The clip lies within the source, so a position that passes is also a valid index into src.
    const auto insideClip = [&](int64_t x, int64_t y) { return x >= g.cl && x < g.cr && y >= g.ct && y < g.cb; };
    double ay = 0;
    for (int32_t i = g.row0; i < g.row1; ++i) {
        const double wy = Coverage(i, g.dy, g.dH);
        const double rowStart = ay;
        ay += wy;
        // Skipped only after ay has grown, so the rows that are computed get the same source
        // position whatever rowStep is.
        if ((i - g.row0) % rowStep != 0) continue;
        double ax = 0;
        for (int32_t j = g.col0; j < g.col1; ++j) {
            const double wx = Coverage(j, g.dx, g.dW);
            const double colStart = ax;
            ax += wx;
            TQColor64& out = dst[static_cast<size_t>(i) * a.dw + j];
            if (kind == kNearest) {
                // colStart is the destination width covered before this column. With sx = 0, sW =
                // 2 and dW = 4, columns 0 to 3 read source columns 0, 0, 1, 1.
                const double k = floor(g.sx + colStart * g.sW / g.dW);
                const double l = floor(g.sy + rowStart * g.sH / g.dH);
                if (!insideClip(static_cast<int64_t>(k), static_cast<int64_t>(l))) continue;
                const TQColor64 p = src[static_cast<size_t>(l) * a.sw + static_cast<size_t>(k)];
                // A transparent or clipped source pixel leaves the destination as it was.
                if (p.a == 0) continue;
                out = TQColor64{p.r, p.g, p.b, static_cast<uint16_t>(static_cast<int32_t>(wx * wy * p.a))};
            } else if (kind == kAverage) {
                const double x0 = g.sx + colStart * g.sW / g.dW;
                const double x1 = g.sx + (colStart + wx) * g.sW / g.dW;
                const double y0 = g.sy + rowStart * g.sH / g.dH;
                const double y1 = g.sy + (rowStart + wy) * g.sH / g.dH;
                long double area = 0, s = 0, rs = 0, gs = 0, bs = 0;
                for (int64_t l = static_cast<int64_t>(floor(y0)); l < static_cast<int64_t>(ceil(y1)); ++l) {
                    const double cy = l < y0 ? l - y0 + 1 : std::min(y1 - l, 1.0);
                    for (int64_t k = static_cast<int64_t>(floor(x0)); k < static_cast<int64_t>(ceil(x1)); ++k) {
                        const double cx = k < x0 ? k - x0 + 1 : std::min(x1 - k, 1.0);
                        // Counted before the clip and alpha tests, so clipped and transparent
                        // pixels thin the resulting alpha.
                        area += static_cast<long double>(cx) * cy;
                        if (!insideClip(k, l)) continue;
                        const TQColor64 p = src[static_cast<size_t>(l) * a.sw + static_cast<size_t>(k)];
                        if (p.a == 0) continue;
                        const long double w = static_cast<long double>(cx) * cy * p.a / 65280;
                        s += w;
                        rs += p.r * w / 65280;
                        gs += p.g * w / 65280;
                        bs += p.b * w / 65280;
                    }
                }
                if (!(s > 0) || !(area > 1e-6L)) continue;
                // Colours are weighted by alpha and divided by s again, so transparent pixels do
                // not darken them. One opaque and one transparent pixel, both fully inside the
                // footprint, give the opaque one's colour at alpha 32640.
                out = TQColor64{Trunc(65280 / s * rs), Trunc(65280 / s * gs), Trunc(65280 / s * bs),
                                Trunc(s * wx * wy * 65280 / area)};
            } else {
                const double X = g.sx + (colStart + wx / 2) * g.sW / g.dW;
                const double Y = g.sy + (rowStart + wy / 2) * g.sH / g.dH;
                // Pixel centres lie at halves, so the samples are J - 1 and J. X = 2.25 gives J =
                // 2 and fx = 0.75: column 1 weighs 0.25, column 2 weighs 0.75.
                const double J = floor(X + 0.5);
                const double fx = X + 0.5 - J;
                const double I = floor(Y + 0.5);
                const double fy = Y + 0.5 - I;
                long double n = 0, s = 0, rs = 0, gs = 0, bs = 0;
                for (int32_t row = 0; row < 2; ++row) {
                    for (int32_t col = 0; col < 2; ++col) {
                        int64_t x = static_cast<int64_t>(J) - 1 + col;
                        int64_t y = static_cast<int64_t>(I) - 1 + row;
                        const long double w = static_cast<long double>(row ? fy : 1 - fy) * (col ? fx : 1 - fx);
                        // Remembered before x and y are moved, because n must count only samples
                        // that were inside on their own.
                        bool outside = !insideClip(x, y);
                        if (outside) {
                            if (a.boundary == 1) {
                                x = std::clamp<int64_t>(x, g.cl, g.cr - 1);
                                y = std::clamp<int64_t>(y, g.ct, g.cb - 1);
                            } else if (a.boundary == 2) {
                                const int64_t cw = g.cr - g.cl;
                                const int64_t ch = g.cb - g.ct;
                                // The remainder of a negative number is negative in C++, hence the
                                // second one: with cl = 0 and cw = 4, x = -1 becomes 3.
                                x = g.cl + (((x - g.cl) % cw) + cw) % cw;
                                y = g.ct + (((y - g.ct) % ch) + ch) % ch;
                            } else {
                                continue;
                            }
                        }
                        if (!outside) n += w;
                        const TQColor64 p = src[static_cast<size_t>(y) * a.sw + static_cast<size_t>(x)];
                        if (p.a == 0) continue;
                        s += w * p.a / 65280;
                        rs += p.r * w * p.a / 65280 / 65280;
                        gs += p.g * w * p.a / 65280 / 65280;
                        bs += p.b * w * p.a / 65280 / 65280;
                    }
                }
                const bool clipMode = a.boundary != 1 && a.boundary != 2;
                // With clamp or repeat, a pixel whose samples all came from outside the clip is
                // not written.
                if (!(s > 0) || !(clipMode || n > 0)) continue;
                // The four weights add up to 1, so no division by an area is needed here.
                long double alpha = s * wx * wy * 65280;
                // Alpha falls in proportion below 0.85 and joins without a step there; n = 0.425
                // halves it.
                if (a.fade && !clipMode && n < 0.85L) alpha = alpha * n / 0.85L;
                out = TQColor64{Trunc(65280 / s * rs), Trunc(65280 / s * gs), Trunc(65280 / s * bs), Trunc(alpha)};
            }
        }
    }
}

} // namespace resampleref
