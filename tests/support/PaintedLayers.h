// Painted layer images for the document benchmarks and the figure program:
// each layer is strokes of soft round dabs (seeded random walks in varied
// colours, sizes and opacities; the odd layers sparse, the even ones dense),
// straight-alpha ARGB32, the same pixels for the same layer number and side
// on every build. Portable, header only.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stddef.h>

#include <algorithm>
#include <random>
#include <vector>

namespace paintedlayers {

typedef std::vector<uint32_t> Image;

// Source-over of one straight-alpha colour with coverage alpha (0..255)
// onto an ARGB32 pixel, in integers.
inline void Blend(uint32_t& pixel, uint32_t rgb, uint32_t alpha)
{
    if (alpha == 0) return;
    const uint32_t da = pixel >> 24;
    const uint32_t ra = alpha + da * (255 - alpha) / 255;
    if (ra == 0) return;
    uint32_t out = ra << 24;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (rgb >> shift) & 0xFF, d = (pixel >> shift) & 0xFF;
        const uint32_t c = (s * alpha + d * da * (255 - alpha) / 255) / ra;
        out |= (c > 255 ? 255 : c) << shift;
    }
    pixel = out;
}

// A soft round dab on a side x side image: coverage (1 - (d / r)^2)^2
// times the opacity.
inline void Dab(Image& image, int32_t side, double cx, double cy, double r, uint32_t rgb, double opacity)
{
    const int32_t x0 = std::max(0, int32_t(floor(cx - r))), x1 = std::min(side - 1, int32_t(ceil(cx + r)));
    const int32_t y0 = std::max(0, int32_t(floor(cy - r))), y1 = std::min(side - 1, int32_t(ceil(cy + r)));
    const double inv = 1.0 / (r * r);
    for (int32_t y = y0; y <= y1; ++y) {
        uint32_t* row = image.data() + size_t(y) * side;
        const double dy = (y + 0.5 - cy) * (y + 0.5 - cy);
        for (int32_t x = x0; x <= x1; ++x) {
            const double q = ((x + 0.5 - cx) * (x + 0.5 - cx) + dy) * inv;
            if (q >= 1.0) continue;
            const double falloff = (1.0 - q) * (1.0 - q);
            Blend(row[x], rgb, uint32_t(falloff * opacity * 255.0));
        }
    }
}

// Layer k of a side x side document: strokes are random walks of dabs,
// fewer on the odd layers.
inline Image PaintLayer(int32_t k, int32_t side)
{
    Image image(size_t(side) * side, 0);
    std::mt19937 rng(0x5EED0000u + uint32_t(k));
    auto uniform = [&](double a, double b) { return a + (b - a) * (double(rng()) / 4294967296.0); };
    const int32_t strokes = (k & 1) ? 12 : 40;
    for (int32_t s = 0; s < strokes; ++s) {
        double x = uniform(0, side), y = uniform(0, side), angle = uniform(0, 6.283185307);
        const double radius = uniform(6, 48);
        const uint32_t rgb = rng() & 0xFFFFFF;
        const double opacity = uniform(0.35, 1.0);
        const int32_t steps = int32_t(uniform(300, 1400));
        for (int32_t i = 0; i < steps; ++i) {
            Dab(image, side, x, y, radius, rgb, opacity);
            angle += uniform(-0.25, 0.25);
            x += cos(angle) * radius * 0.3;
            y += sin(angle) * radius * 0.3;
            if (x < 0 || x >= side) angle = 3.14159265 - angle;
            if (y < 0 || y >= side) angle = -angle;
        }
    }
    return image;
}

} // namespace paintedlayers
