// A plain, slow restatement of the scaled dab stamp for the tests and the
// dab benchmark: every pixel takes its 100 samples one by one, straight
// from the rules, so the fast stamp (which sums runs of equal mask index)
// can be compared with it bit for bit. No work area and no filter.
#pragma once

#include <math.h>
#include <stdint.h>

#include "document/BrushTip.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQColor64.h"

namespace dabref {

// Stamps a square brush mask of side c, measured in tenths of a pixel, around the centre (x10,
// y10) into a 64-bit colour buffer. StampScaled walks the pixels of the dab's bounding square,
// skips those outside the buffer and turns each SampleSum into a coverage. An optional texture
// lowers that coverage, density turns it into alpha, and Blend merges the result. Plain division
// would put coordinate -1 into pixel 0; FloorDiv10 puts it into pixel -1, which is then clipped.
inline int32_t FloorDiv10(int32_t v)
{
    return v >= 0 ? v / 10 : -((9 - v) / 10);
}

// Brings v into 0..n-1 for n above 0: v = -1 with n = 8 gives (-1 + 8) % 8 = 7.
inline int32_t Wrap(int32_t v, int32_t n)
{
    return ((v % n) + n) % n;
}

inline void Blend(TQColor64& target, const TQColor64& dab, bool buildUp)
{
    if (buildUp) {
        // Must return first: over a transparent target a zero alpha would make out 0, and the
        // divisions below divide by it.
        if (dab.a == 0) return;
        const double a = dab.a / 65280.0, t = target.a / 65280.0;
        const double out = t + a - t * a;
        target.r = (uint16_t)(int32_t)((target.r * (1.0 - a) * t + dab.r * a) / out);
        target.g = (uint16_t)(int32_t)((target.g * (1.0 - a) * t + dab.g * a) / out);
        target.b = (uint16_t)(int32_t)((target.b * (1.0 - a) * t + dab.b * a) / out);
        target.a = (uint16_t)(int32_t)(out * 65280.0);
    } else if (dab.a > target.a) {
        // The stronger pixel wins whole, so repeated dabs do not add up; on equal alpha the target
        // keeps its colour.
        target = dab;
    }
}

// The sum of the 100 mask samples of pixel (X, Y).
inline int32_t SampleSum(const BrushTip& tip, int32_t X, int32_t Y, int32_t x10, int32_t y10, int32_t c,
                         int32_t left10, int32_t top10, bool rotated, double cs, double sn)
{
    const int32_t D = tip.maskSide;
    int32_t sum = 0;
    for (int32_t k = 0; k < 10; ++k) {
        for (int32_t l = 0; l < 10; ++l) {
            int32_t column, row;
            if (!rotated) {
                column = (int32_t)((int64_t)D * (10 * X - left10 + l) / c);
                row = (int32_t)((int64_t)D * (10 * Y - top10 + k) / c);
            } else {
                const double px = 10 * X + l - x10, py = 10 * Y + k - y10;
                // Turns the offset from the centre back by the dab's angle, then maps -c/2..c/2
                // onto 0..D.
                const double u = ((px * cs + py * sn) / c + 0.5) * D;
                const double v = ((py * cs - px * sn) / c + 0.5) * D;
                const double half = (double)(D / 2);
                // Rounds away from the middle of the mask: with D = 10, u = 5.5 gives 6 while u =
                // 4.4 gives 3.
                column = (int32_t)(u >= half ? u + 0.5 : u - 0.5);
                row = (int32_t)(v >= half ? v + 0.5 : v - 0.5);
            }
            // A skipped sample still counts in the caller's division by 100, which gives partly
            // covered pixels their lower coverage.
            if (column < 0 || column >= D || row < 0 || row >= D) continue;
            sum += tip.mask[row * D + column];
        }
    }
    return sum;
}

inline void StampScaled(const BrushTip& tip, TQColor64* buffer, int32_t width, int32_t height, int32_t x10,
                        int32_t y10, int32_t c, uint32_t colour, int32_t density, int32_t angle, bool buildUp)
{
    const bool rotated = angle != 0;
    double cs = 1.0, sn = 0.0;
    int32_t o = c;
    if (rotated) {
        const double rad = (angle % 360) * 0.01745329238474369;
        cs = cos(rad);
        sn = sin(rad);
        // The side of the square that encloses the turned mask: c = 100 at 45 degrees gives 141.
        o = (int32_t)((fabs(cs) + fabs(sn)) * c + 0.5);
    }
    const int32_t left10 = x10 - o / 2, top10 = y10 - o / 2;
    double s = 1.0;
    // The factor applies to canvas coordinates, so a scale of 100 gives 0.5 and draws the texture
    // twice as large.
    if (tip.textureScale > 0) s = 100.0 / (tip.textureScale + 100);
    if (tip.textureScale < 0) s = (100 - tip.textureScale) / 100.0;
    const bool transform = tip.texture && (rotated || tip.textureScale != 0);
    const double v = s * cs, w = s * sn;
    for (int32_t Y = FloorDiv10(top10); Y <= FloorDiv10(o + top10 - 1); ++Y) {
        if (Y < 0 || Y >= height) continue;
        for (int32_t X = FloorDiv10(left10); X <= FloorDiv10(o + left10 - 1); ++X) {
            if (X < 0 || X >= width) continue;
            int32_t coverage = SampleSum(tip, X, Y, x10, y10, c, left10, top10, rotated, cs, sn) / 100;
            if (coverage == 0) continue;
            if (tip.texture) {
                const TQBitmap* t = tip.texture;
                const int32_t tw = t->width, th = t->height, stride = t->GetStride();
                if (!transform) {
                    // Texture values count inverted: 0 keeps the coverage, 255 removes it.
                    coverage = (255 - t->rows[(Y % th) * stride + X % tw]) * coverage / 255;
                } else {
                    int32_t sum = 0;
                    for (int32_t k = 0; k < 10; ++k)
                        for (int32_t l = 0; l < 10; ++l) {
                            const double x = X + l / 10.0, y = Y + k / 10.0;
                            const int32_t col = Wrap((int32_t)(x * v + y * w), tw);
                            const int32_t row = Wrap((int32_t)(y * v - x * w), th);
                            sum += 255 - t->rows[row * stride + col];
                        }
                    coverage = (int32_t)((int64_t)coverage * sum / 25500);
                }
                if (coverage == 0) continue;
            }
            // Unsigned arithmetic is needed: density 16711680 with coverage 255 multiplies to
            // 4261478400, beyond int32_t, and yields alpha 65280.
            uint32_t alpha = ((uint32_t)density * (uint32_t)coverage + 12700u) / 65280u;
            if (!tip.softEdge && alpha) alpha = 65280;
            const TQColor64 dab = {(uint16_t)(((colour >> 16) & 255) << 8), (uint16_t)(((colour >> 8) & 255) << 8),
                                   (uint16_t)((colour & 255) << 8), (uint16_t)alpha};
            Blend(buffer[Y * width + X], dab, buildUp);
        }
    }
}

} // namespace dabref
