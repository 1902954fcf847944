// Warp of a source rectangle onto a quadrilateral (free transform and
// rotation): every target pixel in the quadrilateral's box is mapped back
// through the bilinear patch of the four corners and sampled, with
// supersampling, nearest or bilinear reads and three ways of treating
// positions outside the sampling clip.
#include <math.h>

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelMath_p.h"

using namespace tqpixels;

namespace {

struct Vec {
    double x, y;
};

inline Vec Sub(Vec a, Vec b)
{
    return Vec{a.x - b.x, a.y - b.y};
}

// Unit vector; one shorter than 1e-6 gives the zero vector.
inline Vec Unit(Vec v)
{
    const double length = sqrt(v.x * v.x + v.y * v.y);
    if (length < 1e-6)
        return Vec{0.0, 0.0};
    return Vec{v.x / length, v.y / length};
}

inline bool Inside(double p)
{
    return p > -1e-6 && p < 1.000001;
}

// Which corner is the origin O, H (h = 1), I (i = 1) and the far corner F
// for each corner order.
const int kCornerOrders[3][4] = {{0, 1, 3, 2}, {0, 1, 2, 3}, {3, 0, 1, 2}};

// Floor of a double into int32 (0x80000000 outside the range, which lies
// outside every clip).
inline int32_t FloorToInt(double v)
{
    return TruncToInt32(floor(v));
}

// The patch solved per sample: P(h, i) = origin + a h + b i + d h i.
struct Patch {
    Vec origin, a, b, d;
    double quadA;  // 2 (d.y a.x - d.x a.y)
    double crossBA;  // b.y a.x - b.x a.y

    // i for a given h; -1 (outside) when the chosen denominator vanishes.
    double SolveI(Vec q, double h) const
    {
        const double denX = h * d.x + b.x, denY = h * d.y + b.y;
        if (fabs(denX) >= fabs(denY)) {
            if (fabs(denX) < 1e-6)
                return -1;
            return (q.x - h * a.x) / denX;
        }
        if (fabs(denY) < 1e-6)
            return -1;
        return (q.y - h * a.y) / denY;
    }

    // The patch parameters of a sample position; false when the sample lies
    // outside the patch.
    bool Solve(double sx, double sy, double& h, double& i) const
    {
        const Vec q = {sx - origin.x, sy - origin.y};
        const double B = q.y * d.x - q.x * d.y + crossBA;
        const double C = q.y * b.x - q.x * b.y;
        if (fabs(quadA) >= 1e-6) {
            const double disc = B * B - 2 * quadA * C;
            if (disc < 0)
                return false;
            const double root = sqrt(disc);
            const double h1 = (root - B) / quadA;
            const double h2 = (-B - root) / quadA;
            if (Inside(h1) && Inside(h2)) {
                const double i1 = SolveI(q, h1), i2 = SolveI(q, h2);
                const bool in1 = Inside(i1), in2 = Inside(i2);
                if (in1 && in2) {
                    if (sqrt(h2 * h2 + i2 * i2) < sqrt(h1 * h1 + i1 * i1)) {
                        h = h2;
                        i = i2;
                    } else {
                        h = h1;
                        i = i1;
                    }
                    return true;
                }
                if (in1) {
                    h = h1;
                    i = i1;
                    return true;
                }
                if (in2) {
                    h = h2;
                    i = i2;
                    return true;
                }
                return false;
            }
            h = Inside(h1) ? h1 : h2;
        } else if (fabs(B) >= 1e-6) {
            h = -C / B;
        } else {
            return false;
        }
        i = SolveI(q, h);
        return Inside(h) && Inside(i);
    }
};

// Sums of one target pixel. Alpha and colour are summed in channel units
// (alpha x weight, colour x alpha x weight); the result colour is their
// quotient and the result alpha the alpha sum, so a pixel read once with
// weight 1 comes out unchanged.
struct Sums {
    double alpha, r, g, b, coverage;
};

struct Sampler {
    const TQColor64* source;
    int32_t sourceWidth;
    int32_t clipLeft, clipTop, clipRight, clipBottom;
    int32_t outsideMode;

    // A pixel's colour weighted by its alpha and the read's weight.
    static void AddColour(const TQColor64& p, double weight, Sums& sums)
    {
        if (p.a == 0)
            return;
        const double aw = p.a * weight;
        sums.alpha += aw;
        sums.r += p.r * aw;
        sums.g += p.g * aw;
        sums.b += p.b * aw;
    }

    // A read known to lie inside the clip.
    static void ReadInside(const TQColor64& p, double weight, Sums& sums)
    {
        sums.coverage += weight;
        AddColour(p, weight, sums);
    }

    void Read(int64_t x, int64_t y, double weight, Sums& sums) const
    {
        const bool inside = x >= clipLeft && x < clipRight && y >= clipTop && y < clipBottom;
        if (inside) {
            sums.coverage += weight;
        } else if (outsideMode == 1) {
            x = x < clipLeft ? clipLeft : (x >= clipRight ? clipRight - 1 : x);
            y = y < clipTop ? clipTop : (y >= clipBottom ? clipBottom - 1 : y);
        } else if (outsideMode == 2) {
            const int64_t w = (int64_t)clipRight - clipLeft, h = (int64_t)clipBottom - clipTop;
            int64_t ox = (x - clipLeft) % w, oy = (y - clipTop) % h;
            if (ox < 0)
                ox += w;
            if (oy < 0)
                oy += h;
            x = clipLeft + ox;
            y = clipTop + oy;
        } else {
            return;
        }
        AddColour(source[(size_t)y * sourceWidth + (size_t)x], weight, sums);
    }
};

// The columns [first, last) of target row y whose samples can lie inside
// the patch: a bilinear patch lies within the hull of its four corners, so
// the parts of the segments between the corners inside the band of the
// row's sample heights bound it; a pixel's samples reach `reach` to either side
// and a margin of one pixel covers the tolerance of the inside tests.
// Pixels outside had no sample inside and drew nothing, so skipping them
// changes no pixel.
void PatchRowSpan(const Patch& patch, double y, double reach, int32_t boxLeft, int32_t boxRight, int32_t& first,
                  int32_t& last)
{
    const Vec c[4] = {patch.origin,
                      Vec{patch.origin.x + patch.a.x, patch.origin.y + patch.a.y},
                      Vec{patch.origin.x + patch.a.x + patch.b.x + patch.d.x,
                          patch.origin.y + patch.a.y + patch.b.y + patch.d.y},
                      Vec{patch.origin.x + patch.b.x, patch.origin.y + patch.b.y}};
    const double low = y - reach - 1.0, high = y + reach + 1.0;
    double minX = 0.0, maxX = 0.0;
    bool any = false;
    for (int e = 0; e < 6; e++) {
        // Every segment between two corners (the edges and the diagonals:
        // the hull's edges are among them, whatever the corners' order),
        // cut to the band low..high.
        static const int kEnds[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
        const Vec p = c[kEnds[e][0]], q = c[kEnds[e][1]];
        double t0 = 0.0, t1 = 1.0;
        const double dy = q.y - p.y;
        if (dy == 0.0) {
            if (p.y < low || p.y > high)
                continue;
        } else {
            double ta = (low - p.y) / dy, tb = (high - p.y) / dy;
            if (ta > tb) {
                const double swap = ta;
                ta = tb;
                tb = swap;
            }
            t0 = fmax(t0, ta);
            t1 = fmin(t1, tb);
            if (!(t0 <= t1))
                continue;
        }
        const double xa = p.x + (q.x - p.x) * t0, xb = p.x + (q.x - p.x) * t1;
        const double lo = fmin(xa, xb), hi = fmax(xa, xb);
        minX = any ? fmin(minX, lo) : lo;
        maxX = any ? fmax(maxX, hi) : hi;
        any = true;
    }
    if (!any || !(minX == minX) || !(maxX == maxX)) {
        // No segment meets the band (or the corners are not numbers): keep
        // the whole row unless the band lies clear of every corner.
        first = boxLeft;
        last = boxRight;
        if (any)
            return;
        bool above = true, below = true;
        for (int k = 0; k < 4; k++) {
            above = above && c[k].y < low;
            below = below && c[k].y > high;
        }
        if (above || below)
            last = first;
        return;
    }
    const double from = floor(minX - reach - 1.0), to = floor(maxX + reach + 1.0) + 1.0;
    first = from > boxLeft ? (from < boxRight ? (int32_t)from : boxRight) : boxLeft;
    last = to < boxRight ? (to > boxLeft ? (int32_t)to : boxLeft) : boxRight;
    if (last < first)
        last = first;
}

} // namespace

void WarpPixelsToQuad(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const TQColor64* source,
                      int32_t sourceWidth, int32_t sourceHeight, const double corners[8], const double texCoords[8],
                      int32_t cornerOrder, uint8_t supersampling, bool bilinear, const VMRect* samplingClip,
                      int32_t outsideMode, bool edgeFade, const VMRect* mapping)
{
    if (!source || sourceWidth <= 0 || sourceHeight <= 0 || !target || !corners || !texCoords)
        return;
    double minX = corners[0], maxX = corners[0], minY = corners[1], maxY = corners[1];
    for (int k = 1; k < 4; k++) {
        minX = fmin(minX, corners[2 * k]);
        maxX = fmax(maxX, corners[2 * k]);
        minY = fmin(minY, corners[2 * k + 1]);
        maxY = fmax(maxY, corners[2 * k + 1]);
    }
    const double boxLeft = fmax(floor(minX), 0.0), boxRight = fmin(floor(maxX) + 1, (double)targetWidth);
    const double boxTop = fmax(floor(minY), 0.0), boxBottom = fmin(floor(maxY) + 1, (double)targetHeight);
    if (!(boxLeft <= boxRight) || !(boxTop <= boxBottom))
        return;

    const VMRect clip = samplingClip ? *samplingClip : VMRect(0, 0, sourceWidth, sourceHeight);
    const VMRect map = mapping ? *mapping : VMRect(0, 0, sourceWidth, sourceHeight);
    if (clip.right <= clip.left || clip.bottom <= clip.top || map.right <= map.left || map.bottom <= map.top)
        return;
    if (cornerOrder < 0 || cornerOrder > 2)
        return;

    const int* order = kCornerOrders[cornerOrder];
    const Vec O = {corners[2 * order[0]], corners[2 * order[0] + 1]};
    const Vec H = {corners[2 * order[1]], corners[2 * order[1] + 1]};
    const Vec I = {corners[2 * order[2]], corners[2 * order[2] + 1]};
    const Vec F = {corners[2 * order[3]], corners[2 * order[3] + 1]};
    const double sO = texCoords[2 * order[0]], tO = texCoords[2 * order[0] + 1];
    const double sH = texCoords[2 * order[1]], tH = texCoords[2 * order[1] + 1];
    const double sI = texCoords[2 * order[2]], tI = texCoords[2 * order[2] + 1];
    const double sF = texCoords[2 * order[3]], tF = texCoords[2 * order[3] + 1];

    // The quad widened by half a pixel on every side.
    const Vec uH = Unit(Sub(H, O)), uI = Unit(Sub(I, O)), uF = Unit(Sub(F, H));
    Patch patch;
    patch.origin = Vec{O.x - 0.5 * (uH.x + uI.x), O.y - 0.5 * (uH.y + uI.y)};
    patch.a = Vec{(H.x - O.x) + uH.x, (H.y - O.y) + uH.y};
    patch.b = Vec{(I.x - O.x) + uI.x, (I.y - O.y) + uI.y};
    patch.d = Vec{(F.x - H.x) + uF.x - patch.b.x, (F.y - H.y) + uF.y - patch.b.y};
    patch.quadA = 2 * (patch.d.y * patch.a.x - patch.d.x * patch.a.y);
    patch.crossBA = patch.b.y * patch.a.x - patch.b.x * patch.a.y;

    // Texture position s = sO + (sH - sO) h + (sI - sO) i + (sO - sH + sF - sI) h i, likewise t.
    const double sdH = sH - sO, sdI = sI - sO, sdHI = sO - sH + sF - sI;
    const double tdH = tH - tO, tdI = tI - tO, tdHI = tO - tH + tF - tI;
    const double mapWidth = (double)map.right - map.left, mapHeight = (double)map.bottom - map.top;

    Sampler sampler = {source, sourceWidth, clip.left, clip.top, clip.right, clip.bottom, outsideMode};
    const int32_t n = supersampling;
    const int32_t steps = 2 * n + 1;
    const double weight = 1.0 / (steps * steps);
    const bool fade = edgeFade && (outsideMode == 1 || outsideMode == 2);

    const int32_t x0 = (int32_t)boxLeft, x1 = (int32_t)boxRight;
    const int32_t y0 = (int32_t)boxTop, y1 = (int32_t)boxBottom;
    const double reach = (double)n / steps;
    auto drawPixel = [&](int32_t x, int32_t y) {
        Sums sums = {0.0, 0.0, 0.0, 0.0, 0.0};
        for (int32_t l = -n; l <= n; l++) {
            const double sy = y + (double)l / steps;
            for (int32_t k = -n; k <= n; k++) {
                const double sx = x + (double)k / steps;
                double h, i;
                if (!patch.Solve(sx, sy, h, i))
                    continue;
                const double s = sO + sdH * h + sdI * i + sdHI * h * i;
                const double t = tO + tdH * h + tdI * i + tdHI * h * i;
                const double xs = s * mapWidth + map.left;
                const double ys = t * mapHeight + map.top;
                if (!bilinear) {
                    sampler.Read(FloorToInt(xs), FloorToInt(ys), weight, sums);
                    continue;
                }
                const double fcx = floor(xs + 0.5), fcy = floor(ys + 0.5);
                const double fx = xs - fcx + 0.5, fy = ys - fcy + 0.5;
                const int64_t cx = TruncToInt32(fcx), cy = TruncToInt32(fcy);
                if (cx > clip.left && cx < clip.right && cy > clip.top && cy < clip.bottom) {
                    // All four inside: the reads of the general form without
                    // its tests, in the same order.
                    const TQColor64* p = source + (size_t)(cy - 1) * sourceWidth + (size_t)(cx - 1);
                    Sampler::ReadInside(p[0], (1 - fx) * (1 - fy) * weight, sums);
                    Sampler::ReadInside(p[1], fx * (1 - fy) * weight, sums);
                    Sampler::ReadInside(p[sourceWidth], (1 - fx) * fy * weight, sums);
                    Sampler::ReadInside(p[sourceWidth + 1], fx * fy * weight, sums);
                    continue;
                }
                sampler.Read(cx - 1, cy - 1, (1 - fx) * (1 - fy) * weight, sums);
                sampler.Read(cx, cy - 1, fx * (1 - fy) * weight, sums);
                sampler.Read(cx - 1, cy, (1 - fx) * fy * weight, sums);
                sampler.Read(cx, cy, fx * fy * weight, sums);
            }
        }
        if (!(sums.alpha > 0) || (outsideMode != 0 && !(sums.coverage > 0)))
            return;
        TQColor64& p = target[(size_t)y * targetWidth + x];
        p.r = ToChannel(sums.r / sums.alpha);
        p.g = ToChannel(sums.g / sums.alpha);
        p.b = ToChannel(sums.b / sums.alpha);
        if (fade && sums.coverage < 0.85)
            p.a = ToChannel(sums.alpha * sums.coverage / 0.85);
        else
            p.a = ToChannel(sums.alpha);
    };
    // Every target pixel is computed on its own, so the order they are
    // drawn in changes no pixel: bands of rows are walked in tiles of
    // columns, which keeps the source pixels a turned or sheared shape
    // reads within a small part of the source (a whole row of a turned
    // target would read a new source row, and a new memory page, almost
    // at every pixel).
    const int32_t kBand = 32, kTile = 64;
    for (int32_t band = y0; band < y1; band += kBand) {
        const int32_t bandEnd = band + kBand < y1 ? band + kBand : y1;
        int32_t firsts[kBand], lasts[kBand];
        int32_t from = x1, to = x0;
        for (int32_t y = band; y < bandEnd; y++) {
            int32_t& first = firsts[y - band];
            int32_t& last = lasts[y - band];
            PatchRowSpan(patch, y, reach, x0, x1, first, last);
            if (first < last) {
                from = first < from ? first : from;
                to = last > to ? last : to;
            }
        }
        for (int32_t tile = from; tile < to; tile += kTile) {
            const int32_t tileEnd = tile + kTile < to ? tile + kTile : to;
            for (int32_t y = band; y < bandEnd; y++) {
                const int32_t first = firsts[y - band] > tile ? firsts[y - band] : tile;
                const int32_t last = lasts[y - band] < tileEnd ? lasts[y - band] : tileEnd;
                for (int32_t x = first; x < last; x++)
                    drawPixel(x, y);
            }
        }
    }
}
