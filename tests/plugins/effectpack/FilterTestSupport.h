// Shared pieces of the filter library's tests: pixel images, and the blur
// and sharpen worked out tap by tap from their definitions (every tap of
// every pixel summed afresh, exact integers, floor division), against
// which the library's sliding and row-cached kernels are compared.
#pragma once

#include <stdint.h>

#include <random>
#include <vector>

#include "plugins/effectpack/FilterKernels.h"
#include "raster/pixels/TQColor64.h"

namespace filtertest {

using effectpack::FilterRect;

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TQColor64> px;

    Image() {}
    Image(int32_t w, int32_t h, TQColor64 fill = TQColor64{0, 0, 0, 0})
        : width(w), height(h), px(static_cast<size_t>(w) * h, fill)
    {
    }
    TQColor64& at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * width + x]; }
    const TQColor64& at(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * width + x]; }
    void Fill(const FilterRect& r, TQColor64 c)
    {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) at(x, y) = c;
    }
};

inline bool Same(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Random pixels (some transparent, some opaque, colour anywhere in 0..65280).
inline void Randomize(Image& image, std::mt19937& random)
{
    std::uniform_int_distribution<int32_t> channel(0, 65280);
    std::uniform_int_distribution<int32_t> kind(0, 3);
    for (TQColor64& p : image.px) {
        p.r = static_cast<uint16_t>(channel(random));
        p.g = static_cast<uint16_t>(channel(random));
        p.b = static_cast<uint16_t>(channel(random));
        const int32_t k = kind(random);
        p.a = static_cast<uint16_t>(k == 0 ? 0 : (k == 1 ? 65280 : channel(random)));
    }
}

// A tap coordinate outside 0..n - 1 by the boundary kind; -1 skipped.
inline int32_t MapTap(int32_t c, int32_t n, int32_t boundary)
{
    if (c >= 0 && c < n) return c;
    if (boundary == 1) return c < 0 ? 0 : n - 1;
    if (boundary == 2) {
        if (c < 0) {
            const int32_t m = n - ((-c) % n);
            return m == n ? 0 : m;
        }
        return c % n;
    }
    return -1;
}

struct TapSums {
    int64_t a = 0, r = 0, g = 0, b = 0;
    void Add(const TQColor64& p, int64_t k)
    {
        a += int64_t(p.a) * k;
        r += int64_t(p.r) * p.a * k;
        g += int64_t(p.g) * p.a * k;
        b += int64_t(p.b) * p.a * k;
    }
};

// The blur by its definition: every output pixel sums its (2r + 1)^2
// taps, each tap row and column mapped by the boundary kind when it lies
// outside the image and skipped when it then lies outside the source
// rectangle.
inline void ReferenceBlur(Image& out, const Image& src, const FilterRect& s, const FilterRect& o, int32_t radius,
                          int32_t boundary)
{
    const int64_t n = 2 * radius + 1;
    for (int32_t y = o.top; y < o.bottom; ++y) {
        for (int32_t x = o.left; x < o.right; ++x) {
            TapSums t;
            for (int32_t i = -radius; i <= radius; ++i) {
                const int32_t row = MapTap(y + i, src.height, boundary);
                if (row < s.top || row >= s.bottom) continue;
                for (int32_t j = -radius; j <= radius; ++j) {
                    const int32_t col = MapTap(x + j, src.width, boundary);
                    if (col < s.left || col >= s.right) continue;
                    t.Add(src.at(col, row), 1);
                }
            }
            if (t.a > 0) {
                out.at(x, y) = TQColor64{uint16_t(t.r / t.a), uint16_t(t.g / t.a), uint16_t(t.b / t.a),
                                         uint16_t(t.a / (n * n))};
            }
        }
    }
}

inline uint16_t Limit(int64_t v)
{
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 65280 ? 65280 : v));
}

// The 3 x 3 convolution by its definition over the (already limited)
// region, taps inside `valid` only.
inline void ReferenceConvolve(Image& out, const Image& src, const FilterRect& region, const FilterRect& valid,
                              const effectpack::FilterKernel3x3& k)
{
    for (int32_t y = region.top; y < region.bottom; ++y) {
        for (int32_t x = region.left; x < region.right; ++x) {
            TapSums t;
            for (int32_t i = -1; i <= 1; ++i) {
                for (int32_t j = -1; j <= 1; ++j) {
                    const int32_t tx = x + j, ty = y + i;
                    if (tx < valid.left || tx >= valid.right || ty < valid.top || ty >= valid.bottom) continue;
                    t.Add(src.at(tx, ty), k.weight[1 + i][1 + j]);
                }
            }
            if (t.a <= 0) continue;
            out.at(x, y) = TQColor64{Limit(t.r <= 0 ? 0 : t.r / t.a), Limit(t.g <= 0 ? 0 : t.g / t.a),
                                     Limit(t.b <= 0 ? 0 : t.b / t.a), Limit(t.a / k.divisor)};
        }
    }
}

} // namespace filtertest
