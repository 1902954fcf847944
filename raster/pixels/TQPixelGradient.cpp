// Gradient fill of a TQColor64 rectangle: linear, circular, mirrored linear
// and diamond, each pixel the average of 3 x 3 samples (a pixel of the
// linear shapes whose samples lie on one straight piece of the gradient as
// the value at its centre, which is their mean).
#include <math.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelMath_p.h"

using namespace tqpixels;

namespace {

// Sample offsets inside a pixel, thirds of a pixel around its centre
// (rows of samples run top to bottom, samples in a row left to right).
const double kThird = 0.3333333333333333;
const double kOffsets[3] = {-kThird, 0.0, kThird};
// Weight of one of the nine samples.
const double kNinth = 0.1111111111111111;

// An end colour with its alpha scaled by an opacity in percent (integer
// division toward zero, kept to 16 bits), channels as doubles.
void EndColour(uint32_t argb, int32_t opacity, double out[4])
{
    const TQColor64 c = Argb32ToColor64(argb);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = (uint16_t)((int64_t)((argb >> 24) << 8) * opacity / 100);
}

#if defined(__SSE2__)
// Pixels x, x + 1, ... of a row of a linear shape on the ramp, two at a
// time, while both are on it; answers the first pixel not written. Each
// value is ToChannel (c1 + t x span) with t the pixel centre's position
// ((x - cx) kx + ry, its magnitude for the mirrored shape), truncated as
// the one-at-a-time path does.
int32_t RampPairs(TQColor64* row, int32_t x, int32_t right, double cx, double kx, double ry, double spread,
                  bool mirrored, const double c1[4], const double span[4])
{
    const __m128d vkx = _mm_set1_pd(kx), vry = _mm_set1_pd(ry), vcx = _mm_set1_pd(cx);
    const __m128d vspread = _mm_set1_pd(spread), low = _mm_set1_pd(1e-6), high = _mm_set1_pd(0.999999);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d r1 = _mm_set1_pd(c1[0]), g1 = _mm_set1_pd(c1[1]), b1 = _mm_set1_pd(c1[2]), a1 = _mm_set1_pd(c1[3]);
    const __m128d rs = _mm_set1_pd(span[0]), gs = _mm_set1_pd(span[1]), bs = _mm_set1_pd(span[2]);
    const __m128d as = _mm_set1_pd(span[3]);
    for (; x + 1 < right; x += 2) {
        const __m128d xs = _mm_set_pd(x + 1, x);
        __m128d t = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(xs, vcx), vkx), vry);
        if (mirrored)
            t = _mm_andnot_pd(sign, t);
        const __m128d ok = _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(t, vspread), low),
                                      _mm_cmple_pd(_mm_add_pd(t, vspread), high));
        if (_mm_movemask_pd(ok) != 3)
            break;
        const __m128i r = _mm_cvttpd_epi32(_mm_add_pd(r1, _mm_mul_pd(t, rs)));
        const __m128i g = _mm_cvttpd_epi32(_mm_add_pd(g1, _mm_mul_pd(t, gs)));
        const __m128i b = _mm_cvttpd_epi32(_mm_add_pd(b1, _mm_mul_pd(t, bs)));
        const __m128i a = _mm_cvttpd_epi32(_mm_add_pd(a1, _mm_mul_pd(t, as)));
        const __m128i rg = _mm_or_si128(r, _mm_slli_epi32(g, 16));
        const __m128i ba = _mm_or_si128(b, _mm_slli_epi32(a, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_unpacklo_epi32(rg, ba));
    }
    return x;
}
#endif

} // namespace

void FillGradient(uint32_t shape, TQColor64* pixels, int32_t width, int32_t height, const VMPoint& point1,
                  uint32_t argb1, int32_t opacity1, const VMPoint& point2, uint32_t argb2, int32_t opacity2,
                  int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!pixels || shape > 3)
        return;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right < 0 || right > width)
        right = width;
    if (bottom < 0 || bottom > height)
        bottom = height;
    if (left >= right || top >= bottom)
        return;

    double cx, cy;
    if (shape <= 1) {
        cx = point1.x;
        cy = point1.y;
    } else {
        cx = (double)((int64_t)point1.x + point2.x) * 0.5;
        cy = (double)((int64_t)point1.y + point2.y) * 0.5;
    }
    const double vx = point2.x - cx, vy = point2.y - cy;
    const double v = sqrt(vx * vx + vy * vy);
    if (v < 1e-6)
        return;
    const double ux = vx / v, uy = vy / v;

    double c1[4], c2[4], span[4];
    EndColour(argb1, opacity1, c1);
    EndColour(argb2, opacity2, c2);
    for (int k = 0; k < 4; k++)
        span[k] = c2[k] - c1[k];

    // The linear shapes (0, and 2 mirrored) change along a row by the same
    // step from pixel to pixel: a pixel whose nine samples all lie before
    // the start, after the end, or on the ramp in between (and, mirrored,
    // on one side of the midpoint) is the mean of its samples, which is the
    // value at its centre; only the pixels across a bend take the samples
    // one by one. The samples lie within (|ux| + |uy|) / 3v of the centre's
    // value; the margin keeps rounding on the safe side.
    const bool linear = shape == 0 || shape == 2;
    const double kx = ux / v, ky = uy / v;
    const double spread = (fabs(kx) + fabs(ky)) * kThird + 1e-9;
    TQColor64 first, last;
    first.r = ToChannel(c1[0]);
    first.g = ToChannel(c1[1]);
    first.b = ToChannel(c1[2]);
    first.a = ToChannel(c1[3]);
    last.r = ToChannel(c2[0]);
    last.g = ToChannel(c2[1]);
    last.b = ToChannel(c2[2]);
    last.a = ToChannel(c2[3]);

    for (int32_t y = top; y < bottom; y++) {
        TQColor64* row = pixels + (size_t)y * width;
        double qy[3];
        for (int j = 0; j < 3; j++)
            qy[j] = (y + kOffsets[j]) - cy;
        const double ry = (y - cy) * ky;
        for (int32_t x = left; x < right; x++) {
            if (linear) {
                double t = (x - cx) * kx + ry;
                double lo = t - spread, hi = t + spread;
                bool even = true;
                if (shape == 2) {
                    if (hi <= 0) {
                        t = -t;
                        const double l = -hi;
                        hi = -lo;
                        lo = l;
                    } else if (lo < 0) {
                        even = false;
                    }
                }
                if (even) {
                    if (hi < 1e-6) {
                        row[x] = first;
                        continue;
                    }
                    if (lo > 0.999999) {
                        row[x] = last;
                        continue;
                    }
                    if (lo >= 1e-6 && hi <= 0.999999) {
                        row[x].r = ToChannel(c1[0] + t * span[0]);
                        row[x].g = ToChannel(c1[1] + t * span[1]);
                        row[x].b = ToChannel(c1[2] + t * span[2]);
                        row[x].a = ToChannel(c1[3] + t * span[3]);
#if defined(__SSE2__)
                        // The ramp goes on: two pixels a step while both are
                        // on it (the same values as one at a time).
                        x = RampPairs(row, x + 1, right, cx, kx, ry, spread, shape == 2, c1, span) - 1;
#endif
                        continue;
                    }
                }
            }
            double qx[3];
            for (int i = 0; i < 3; i++)
                qx[i] = (x + kOffsets[i]) - cx;
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (int j = 0; j < 3; j++) {
                for (int i = 0; i < 3; i++) {
                    double r;
                    if (shape == 0) {
                        r = (qx[i] * ux + qy[j] * uy) / v;
                    } else if (shape == 1) {
                        double d = sqrt(qx[i] * qx[i] + qy[j] * qy[j]);
                        if (d < 1e-6)
                            d = 0;
                        r = d / v;
                    } else if (shape == 2) {
                        r = fabs(qx[i] * ux + qy[j] * uy) / v;
                    } else {
                        r = (fabs(qx[i] * ux + qy[j] * uy) + fabs(qx[i] * uy - qy[j] * ux)) / v;
                    }
                    if (r < 1e-6) {
                        for (int k = 0; k < 4; k++)
                            sum[k] += c1[k];
                    } else if (r > 0.999999) {
                        for (int k = 0; k < 4; k++)
                            sum[k] += c2[k];
                    } else {
                        for (int k = 0; k < 4; k++)
                            sum[k] += c1[k] + r * span[k];
                    }
                }
            }
            row[x].r = ToChannel(sum[0] * kNinth);
            row[x].g = ToChannel(sum[1] * kNinth);
            row[x].b = ToChannel(sum[2] * kNinth);
            row[x].a = ToChannel(sum[3] * kNinth);
        }
    }
}
