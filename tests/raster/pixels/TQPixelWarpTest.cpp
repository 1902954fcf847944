// The quadrilateral warp against its definition and itself: a plain form of
// the definition (the patch solved per sample, fractional bilinear weights,
// double sums) agrees within the rounding of the warp's 1/256-pixel
// fractions over turns, scales, shears and quads off their parallelogram
// large enough for the tiles' caches; an opaque interior stays fully
// opaque and a uniform colour keeps its value (exact sums); and every
// vector width gives the same bits.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelWarp_p.h"
#include "tests/raster/pixels/PixelTestSupport.h"

namespace {

struct Quad {
    double corners[8];
};

// The source's corner pixels (0, 0) .. (w - 1, h - 1) turned by angle,
// scaled, sheared along x, moved; the far corner pushed by offX, offY (off
// its parallelogram when not 0).
Quad Place(int32_t w, int32_t h, double angle, double scale, double shear, double moveX, double moveY,
           double offX = 0.0, double offY = 0.0)
{
    const double local[8] = {0, 0, w - 1.0, 0, w - 1.0, h - 1.0, 0, h - 1.0};
    Quad q;
    for (int k = 0; k < 4; k++) {
        double x = local[2 * k] * scale, y = local[2 * k + 1] * scale;
        x += shear * y;
        if (k == 2) {
            x += offX;
            y += offY;
        }
        q.corners[2 * k] = moveX + x * cos(angle) - y * sin(angle);
        q.corners[2 * k + 1] = moveY + x * sin(angle) + y * cos(angle);
    }
    return q;
}

const double kUnitSquare[8] = {0, 0, 1, 0, 1, 1, 0, 1};

// The definition, plainly: per target pixel its samples, each solved on
// the patch of the quad widened by half a pixel, read with fractional
// bilinear weights, summed in doubles. Also gives each pixel's coverage.
struct Plain {
    double originX, originY, aX, aY, bX, bY, dX, dY;

    explicit Plain(const double* c)
    {
        auto unit = [](double x, double y, double& ux, double& uy) {
            const double length = sqrt(x * x + y * y);
            ux = length < 1e-6 ? 0.0 : x / length;
            uy = length < 1e-6 ? 0.0 : y / length;
        };
        // Corner order 0: O = 0, H = 1, I = 3, F = 2.
        double uHx, uHy, uIx, uIy, uFx, uFy;
        unit(c[2] - c[0], c[3] - c[1], uHx, uHy);
        unit(c[6] - c[0], c[7] - c[1], uIx, uIy);
        unit(c[4] - c[2], c[5] - c[3], uFx, uFy);
        originX = c[0] - 0.5 * (uHx + uIx);
        originY = c[1] - 0.5 * (uHy + uIy);
        aX = c[2] - c[0] + uHx;
        aY = c[3] - c[1] + uHy;
        bX = c[6] - c[0] + uIx;
        bY = c[7] - c[1] + uIy;
        dX = c[4] - c[2] + uFx - bX;
        dY = c[5] - c[3] + uFy - bY;
    }

    static bool In(double p) { return p > -1e-6 && p < 1.000001; }

    double SolveI(double qx, double qy, double h) const
    {
        const double denX = h * dX + bX, denY = h * dY + bY;
        if (fabs(denX) >= fabs(denY)) return fabs(denX) < 1e-6 ? -1 : (qx - h * aX) / denX;
        return fabs(denY) < 1e-6 ? -1 : (qy - h * aY) / denY;
    }

    bool Solve(double sx, double sy, double& h, double& i) const
    {
        const double qx = sx - originX, qy = sy - originY;
        const double A = 2 * (dY * aX - dX * aY);
        const double B = qy * dX - qx * dY + (bY * aX - bX * aY), C = qy * bX - qx * bY;
        if (fabs(A) >= 1e-6) {
            const double disc = B * B - 2 * A * C;
            if (disc < 0) return false;
            const double h1 = (sqrt(disc) - B) / A, h2 = (-B - sqrt(disc)) / A;
            if (In(h1) && In(h2)) {
                const double i1 = SolveI(qx, qy, h1), i2 = SolveI(qx, qy, h2);
                if (In(i1) && In(i2)) {
                    const bool second = sqrt(h2 * h2 + i2 * i2) < sqrt(h1 * h1 + i1 * i1);
                    h = second ? h2 : h1;
                    i = second ? i2 : i1;
                    return true;
                }
                if (!In(i1) && !In(i2)) return false;
                h = In(i1) ? h1 : h2;
                i = In(i1) ? i1 : i2;
                return true;
            }
            h = In(h1) ? h1 : h2;
        } else if (fabs(B) >= 1e-6) {
            h = -C / B;
        } else {
            return false;
        }
        i = SolveI(qx, qy, h);
        return In(h) && In(i);
    }
};

struct PlainPixel {
    bool drawn;
    double r, g, b, a, coverage;  // premultiplied channels and alpha, in channel units
};

std::vector<PlainPixel> PlainWarp(const std::vector<TQColor64>& source, int32_t sw, int32_t sh, int32_t tw,
                                  int32_t th, const Quad& q, int32_t n, bool bilinear, const VMRect& clip,
                                  int32_t mode, bool fade)
{
    const Plain patch(q.corners);
    const int32_t steps = 2 * n + 1;
    const double weight = 1.0 / (steps * steps);
    std::vector<PlainPixel> out(static_cast<size_t>(tw) * th, PlainPixel{false, 0, 0, 0, 0, 0});
    // The pixels from the floors of the corners.
    double minX = q.corners[0], maxX = minX, minY = q.corners[1], maxY = minY;
    for (int k = 1; k < 4; k++) {
        minX = fmin(minX, q.corners[2 * k]);
        maxX = fmax(maxX, q.corners[2 * k]);
        minY = fmin(minY, q.corners[2 * k + 1]);
        maxY = fmax(maxY, q.corners[2 * k + 1]);
    }
    auto read = [&](int64_t x, int64_t y, double w, double sums[5]) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            sums[4] += w;
        } else if (mode == 1) {
            x = x < clip.left ? clip.left : (x >= clip.right ? clip.right - 1 : x);
            y = y < clip.top ? clip.top : (y >= clip.bottom ? clip.bottom - 1 : y);
        } else if (mode == 2) {
            const int64_t cw = clip.right - clip.left, ch = clip.bottom - clip.top;
            x = clip.left + ((x - clip.left) % cw + cw) % cw;
            y = clip.top + ((y - clip.top) % ch + ch) % ch;
        } else {
            return;
        }
        const TQColor64& p = source[static_cast<size_t>(y) * sw + static_cast<size_t>(x)];
        sums[0] += p.r * (p.a * w);
        sums[1] += p.g * (p.a * w);
        sums[2] += p.b * (p.a * w);
        sums[3] += p.a * w;
    };
    for (int32_t y = 0; y < th; y++) {
        for (int32_t x = 0; x < tw; x++) {
            if (x < floor(minX) || x > floor(maxX) || y < floor(minY) || y > floor(maxY)) continue;
            double sums[5] = {0, 0, 0, 0, 0};
            for (int32_t l = -n; l <= n; l++) {
                for (int32_t k = -n; k <= n; k++) {
                    double h, i;
                    if (!patch.Solve(x + static_cast<double>(k) / steps, y + static_cast<double>(l) / steps, h, i))
                        continue;
                    const double xs = h * sw, ys = i * sh;
                    if (!bilinear) {
                        read(static_cast<int64_t>(floor(xs)), static_cast<int64_t>(floor(ys)), weight, sums);
                        continue;
                    }
                    const double cx = floor(xs + 0.5), cy = floor(ys + 0.5);
                    const double fx = xs - cx + 0.5, fy = ys - cy + 0.5;
                    const int64_t ix = static_cast<int64_t>(cx), iy = static_cast<int64_t>(cy);
                    read(ix - 1, iy - 1, (1 - fx) * (1 - fy) * weight, sums);
                    read(ix, iy - 1, fx * (1 - fy) * weight, sums);
                    read(ix - 1, iy, (1 - fx) * fy * weight, sums);
                    read(ix, iy, fx * fy * weight, sums);
                }
            }
            PlainPixel& p = out[static_cast<size_t>(y) * tw + x];
            p.drawn = sums[3] > 0 && (mode == 0 || sums[4] > 0);
            double alpha = sums[3];
            if ((mode == 1 || mode == 2) && fade && sums[4] < 0.85) alpha = alpha * sums[4] / 0.85;
            const double scale = sums[3] > 0 ? alpha / sums[3] : 0.0;
            p.r = sums[0] / 65280 * scale;
            p.g = sums[1] / 65280 * scale;
            p.b = sums[2] / 65280 * scale;
            p.a = alpha;
            p.coverage = sums[4];
        }
    }
    return out;
}

TEST(WarpPixelsToQuad, FollowsItsDefinitionWithinTheRoundingOfItsFractions)
{
    tqtest::PixelRandom random(91);
    struct Case {
        int32_t sw, sh, tw, th;
        double angle, scale, shear, moveX, moveY, offX, offY;
    };
    // Turns, enlargements, reductions, a shear, quads off their
    // parallelogram (the patch solved per sample), one reaching past the
    // target; the large ones fill tiles' caches.
    const Case cases[] = {{40, 30, 90, 90, 0.5, 1.3, 0.0, 30, 2, 0, 0},
                          {120, 90, 200, 190, 0.7853981633974483, 1.0, 0.0, 100, 0, 0, 0},
                          {200, 150, 150, 150, 0.3, 0.6, 0.2, 40, 10, 0, 0},
                          {64, 64, 200, 200, -0.2, 2.7, 0.0, 20, 30, 0, 0},
                          {50, 40, 90, 90, 0.4, 1.2, 0.1, 30, 5, 9, -6},
                          {80, 60, 70, 70, 2.5, 1.1, 0.0, 60, 60, -4, 7}};
    int64_t compared = 0;
    for (const Case& c : cases) {
        std::vector<TQColor64> source(static_cast<size_t>(c.sw) * c.sh);
        for (TQColor64& p : source) {
            p = random.Pixel();
            if (random.Below(4) == 0) p.a = 65280;
        }
        const Quad q = Place(c.sw, c.sh, c.angle, c.scale, c.shear, c.moveX, c.moveY, c.offX, c.offY);
        const VMRect clip(1, 2, c.sw - 2, c.sh - 1);
        for (int32_t variant = 0; variant < 8; variant++) {
            const int32_t n = variant & 1;
            const bool bilinear = (variant & 2) != 0;
            const int32_t mode = variant < 4 ? 1 : variant % 3;
            const bool fade = variant >= 4;
            std::vector<TQColor64> target(static_cast<size_t>(c.tw) * c.th, TQColor64{1, 2, 3, 4});
            WarpPixelsToQuad(target.data(), c.tw, c.th, source.data(), c.sw, c.sh, q.corners, kUnitSquare, 0,
                             static_cast<uint8_t>(n), bilinear, &clip, mode, fade, nullptr);
            const std::vector<PlainPixel> plain =
                PlainWarp(source, c.sw, c.sh, c.tw, c.th, q, n, bilinear, clip, mode, fade);
            int32_t mismatched = 0;
            for (size_t k = 0; k < target.size(); k++) {
                const TQColor64& t = target[k];
                const PlainPixel& p = plain[k];
                const bool drawn = !(t == TQColor64{1, 2, 3, 4});
                // Pixels whose weight inside the clip or alpha is within the
                // fractions' rounding of 0 may fall either way; nearest reads
                // landing on a source pixel's edge may take its neighbour.
                if (drawn != p.drawn) {
                    if (p.coverage > 1.0 / 128 && p.a > 256) ++mismatched;
                    continue;
                }
                if (!drawn) continue;
                ++compared;
                const double pr = t.r * (t.a / 65280.0), pg = t.g * (t.a / 65280.0), pb = t.b * (t.a / 65280.0);
                const double tolerance = 300;  // one 8-bit level and the truncations
                if (fabs(pr - p.r) > tolerance || fabs(pg - p.g) > tolerance || fabs(pb - p.b) > tolerance ||
                    fabs(t.a - p.a) > tolerance)
                    ++mismatched;
            }
            // Nearest sampling may take a neighbour where a sample lies on a
            // pixel edge within the positions' rounding: a few pixels.
            EXPECT_LE(mismatched, bilinear ? 0 : 4)
                << c.sw << "x" << c.sh << " onto " << c.tw << "x" << c.th << " variant " << variant;
        }
    }
    EXPECT_GT(compared, 400000);
}

TEST(WarpPixelsToQuad, AnOpaqueInteriorStaysFullyOpaqueAndAUniformColourKeepsItsValue)
{
    // An opaque source of random colours and one of a single colour, turned,
    // scaled and sheared with every resampling: every pixel well inside the
    // quad (all its samples read opaque pixels inside the source) is opaque
    // at 65280; the single colour comes out unchanged everywhere it is drawn.
    tqtest::PixelRandom random(17);
    const int32_t sw = 150, sh = 110, tw = 260, th = 260;
    std::vector<TQColor64> mixed(static_cast<size_t>(sw) * sh), uniform(mixed.size(), TQColor64{43776, 7680, 61184, 65280});
    for (TQColor64& p : mixed) p = TQColor64{random.Channel(), random.Channel(), random.Channel(), 65280};
    const Quad quads[] = {Place(sw, sh, 0.7853981633974483, 1.0, 0.0, 130, 10),
                          Place(sw, sh, 0.5235987755982988, 1.37, 0.0, 100, 5),
                          Place(sw, sh, -0.3, 0.8, 0.25, 30, 70), Place(sw, sh, 0.2, 1.1, 0.0, 40, 20, 12, -9)};
    int64_t interior = 0;
    for (const Quad& q : quads) {
        for (int32_t variant = 0; variant < 8; variant++) {
            const int32_t n = variant & 1;
            const bool bilinear = (variant & 2) != 0;
            const int32_t mode = (variant & 4) ? 1 : 0;
            std::vector<TQColor64> target(static_cast<size_t>(tw) * th, TQColor64{0, 0, 0, 0});
            WarpPixelsToQuad(target.data(), tw, th, mixed.data(), sw, sh, q.corners, kUnitSquare, 0,
                             static_cast<uint8_t>(n), bilinear, nullptr, mode, false, nullptr);
            const Plain patch(q.corners);
            for (int32_t y = 0; y < th; y++) {
                for (int32_t x = 0; x < tw; x++) {
                    // Well inside: the pixel's centre two pixels inside the
                    // patch's source edges, at any scale here.
                    double h, i;
                    if (!patch.Solve(x, y, h, i)) continue;
                    if (h * sw < 3 || h * sw > sw - 3 || i * sh < 3 || i * sh > sh - 3) continue;
                    ++interior;
                    ASSERT_EQ(target[static_cast<size_t>(y) * tw + x].a, 65280)
                        << "variant " << variant << " at " << x << "," << y;
                }
            }
            std::vector<TQColor64> single(static_cast<size_t>(tw) * th, TQColor64{0, 0, 0, 0});
            WarpPixelsToQuad(single.data(), tw, th, uniform.data(), sw, sh, q.corners, kUnitSquare, 0,
                             static_cast<uint8_t>(n), bilinear, nullptr, mode, false, nullptr);
            for (const TQColor64& p : single) {
                if (p.a == 0) continue;
                ASSERT_TRUE(p.r == 43776 && p.g == 7680 && p.b == 61184) << "variant " << variant << ": " << p;
            }
        }
    }
    EXPECT_GT(interior, 200000);
}

TEST(WarpPixelsToQuad, EveryVectorWidthGivesTheSameBits)
{
    EXPECT_TRUE(SetWarpLanes(2));
    EXPECT_FALSE(SetWarpLanes(3));
    if (!SetWarpLanes(4)) {
        SetWarpLanes(0);
        GTEST_SKIP() << "this processor runs only the two-lane loops";
    }
    tqtest::PixelRandom random(5);
    int64_t drawn = 0;
    for (int32_t round = 0; round < 60; round++) {
        // Any 16-bit values, small and large warps (the large ones fill the
        // tiles' caches and take the interior's path), every option.
        const bool large = round % 3 == 0;
        const int32_t sw = 2 + random.Below(large ? 200 : 30), sh = 2 + random.Below(large ? 200 : 30);
        const int32_t tw = 1 + random.Below(large ? 300 : 40), th = 1 + random.Below(large ? 300 : 40);
        std::vector<TQColor64> source(static_cast<size_t>(sw) * sh);
        for (TQColor64& p : source) p = TQColor64{uint16_t(random.Next()), uint16_t(random.Next()),
                                                  uint16_t(random.Next()), uint16_t(random.Below(3) ? random.Next() : 65535)};
        const double angle = random.Below(628) / 100.0, scale = 0.3 + random.Below(300) / 100.0;
        const bool skewed = random.Below(3) == 0;
        const Quad q = Place(sw, sh, angle, scale, random.Below(2) ? 0.3 : 0.0, random.Below(tw + 20) - 10.0,
                             random.Below(th + 20) - 10.0, skewed ? random.Below(20) - 10.0 : 0.0,
                             skewed ? random.Below(20) - 10.0 : 0.0);
        const VMRect clip(random.Below(2), random.Below(2), sw - random.Below(2), sh - random.Below(2));
        const int32_t n = random.Below(3);
        const bool bilinear = random.Below(2) != 0;
        const int32_t mode = random.Below(3);
        const bool fade = random.Below(2) != 0;
        std::vector<TQColor64> widths[2];
        for (int32_t w = 0; w < 2; w++) {
            SetWarpLanes(w == 0 ? 2 : 4);
            widths[w].assign(static_cast<size_t>(tw) * th, TQColor64{1, 2, 3, 4});
            WarpPixelsToQuad(widths[w].data(), tw, th, source.data(), sw, sh, q.corners, kUnitSquare, 0,
                             static_cast<uint8_t>(n), bilinear, &clip, mode, fade, nullptr);
        }
        for (size_t k = 0; k < widths[0].size(); k++) {
            ASSERT_EQ(widths[0][k], widths[1][k]) << "round " << round << " pixel " << k;
            drawn += !(widths[0][k] == TQColor64{1, 2, 3, 4});
        }
    }
    SetWarpLanes(0);
    EXPECT_GT(drawn, 40000);
}

// The two-lane loops merge the tap weights of a pixel's 3 x 3 bilinear
// samples onto the source pixels they fall on when the samples' first taps
// lie within two columns and two rows, and sum sample by sample where they
// spread further (reductions): turned, scaled and sheared warps large
// enough for the tiles' caches, with every outside mode, give the bits of
// the four-lane loops' per-sample sums.
TEST(WarpPixelsToQuad, TheTwoLaneMergedReadsGiveTheBitsOfThePerSampleSums)
{
    if (!SetWarpLanes(4)) {
        SetWarpLanes(0);
        GTEST_SKIP() << "this processor runs only the two-lane loops";
    }
    struct Case {
        double angle, scale, shear;
    };
    // Enlarged (merged), upright, reduced (per sample), near 1 (both in
    // one warp), sheared.
    const Case cases[] = {{0.5235987755982988, 1.37, 0.0}, {0.0, 1.0, 0.0}, {2.1, 0.45, 0.0},
                          {1.2, 0.8, 0.0},                 {4.0, 1.9, 0.3}};
    tqtest::PixelRandom random(17);
    const int32_t sw = 120, sh = 90, tw = 260, th = 240;
    std::vector<TQColor64> source(static_cast<size_t>(sw) * sh);
    for (TQColor64& p : source)
        p = TQColor64{uint16_t(random.Next()), uint16_t(random.Next()), uint16_t(random.Next()),
                      uint16_t(random.Below(3) ? random.Next() : 65535)};
    const VMRect clip(1, 2, sw - 1, sh - 1);
    for (const Case& c : cases) {
        // Centred on the target.
        Quad q = Place(sw, sh, c.angle, c.scale, c.shear, 0.0, 0.0);
        const double mx = (q.corners[0] + q.corners[4]) * 0.5, my = (q.corners[1] + q.corners[5]) * 0.5;
        for (int k = 0; k < 4; k++) {
            q.corners[2 * k] += tw * 0.5 - mx;
            q.corners[2 * k + 1] += th * 0.5 - my;
        }
        for (int32_t mode = 0; mode <= 2; mode++) {
            std::vector<TQColor64> widths[2];
            for (int32_t w = 0; w < 2; w++) {
                SetWarpLanes(w == 0 ? 2 : 4);
                widths[w].assign(static_cast<size_t>(tw) * th, TQColor64{1, 2, 3, 4});
                WarpPixelsToQuad(widths[w].data(), tw, th, source.data(), sw, sh, q.corners, kUnitSquare, 0, 1, true,
                                 &clip, mode, mode != 0, nullptr);
            }
            int64_t drawn = 0;
            for (size_t k = 0; k < widths[0].size(); k++) {
                ASSERT_EQ(widths[0][k], widths[1][k])
                    << "angle " << c.angle << " scale " << c.scale << " mode " << mode << " pixel " << k;
                drawn += !(widths[0][k] == TQColor64{1, 2, 3, 4});
            }
            EXPECT_GT(drawn, 2000) << "angle " << c.angle;
        }
    }
    SetWarpLanes(0);
}

} // namespace
