// Helpers of the colour reduction's tests and benchmark: bitmaps from pixel
// lists, a generated photograph-like image, palette reading, and the mean
// squared error of a palettised result against its source.
#pragma once

#include <stdint.h>

#include <random>
#include <set>
#include <vector>

#include "plugins/common/TQColorPalette.h"
#include "raster/bitmap/TQBitmap.h"

namespace colortest {

// Pixel word from channels.
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// A 32-bit bitmap of width x height whose pixels are the words given row
// by row (repeated when fewer).
inline TQBitmap* BitmapOf(int32_t width, int32_t height, const std::vector<uint32_t>& words)
{
    TQBitmap* b = new TQBitmap(width, height);
    for (int32_t i = 0; i < width * height; ++i) b->pixels[i] = words[static_cast<size_t>(i) % words.size()];
    return b;
}

// A photograph-like image: smooth gradients in every channel, a few soft
// discs and per-pixel noise, seeded; alpha 255.
inline TQBitmap* PhotoLike(int32_t width, int32_t height, uint32_t seed)
{
    TQBitmap* b = new TQBitmap(width, height);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 6.0);
    struct Disc {
        double x, y, r, cr, cg, cb;
    };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Disc> discs;
    for (int i = 0; i < 6; ++i)
        discs.push_back({unit(random) * width, unit(random) * height, (0.1 + 0.25 * unit(random)) * width,
                         unit(random) * 255, unit(random) * 255, unit(random) * 255});
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            double r = 40 + 180 * u, g = 30 + 150 * v + 40 * u * v, bl = 200 - 120 * u * (1 - v);
            for (const Disc& d : discs) {
                const double dx = x - d.x, dy = y - d.y;
                double w = 1.0 - (dx * dx + dy * dy) / (d.r * d.r);
                if (w <= 0) continue;
                w *= w;
                r += (d.cr - r) * w;
                g += (d.cg - g) * w;
                bl += (d.cb - bl) * w;
            }
            auto channel = [&](double c) {
                const double n = c + noise(random);
                return uint32_t(n < 0 ? 0 : (n > 255 ? 255 : n + 0.5));
            };
            b->pixels[static_cast<size_t>(y) * width + x] = Argb(255, channel(r), channel(g), channel(bl));
        }
    }
    return b;
}

inline std::vector<uint32_t> PaletteOf(const TQBitmap& b)
{
    return std::vector<uint32_t>(b.pixels, b.pixels + b.paletteCount);
}

inline uint8_t IndexAt(const TQBitmap& b, int32_t x, int32_t y)
{
    return b.rows[static_cast<size_t>(y) * b.GetStride() + x];
}

// The indices of a palettised bitmap, row by row.
inline std::vector<int> IndicesOf(const TQBitmap& b)
{
    std::vector<int> out;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) out.push_back(IndexAt(b, x, y));
    return out;
}

// Mean squared error over the four channels of a palettised result
// against its 32-bit source.
inline double MeanSquaredError(const TQBitmap& source, const TQBitmap& result)
{
    double sum = 0;
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            const uint32_t s = source.pixels[static_cast<size_t>(y) * source.width + x];
            const uint32_t r = result.pixels[IndexAt(result, x, y)];
            for (int c = 0; c < 4; ++c) {
                const double d = double((s >> (8 * c)) & 0xFF) - double((r >> (8 * c)) & 0xFF);
                sum += d * d;
            }
        }
    }
    return sum / (double(source.width) * source.height * 4);
}

// A palette object holding the given words, prepared for searching.
inline void FillPalette(TQColorPaletteArray& palette, const std::vector<uint32_t>& words)
{
    palette.SetSize(0);
    for (uint32_t w : words) {
        TQColorPalette e = {};
        for (int c = 0; c < 4; ++c) e.colour[c] = uint8_t(w >> (8 * c));
        e.nearest = -1;
        palette.Add(e);
    }
    palette.PrepareSearch();
}

} // namespace colortest
