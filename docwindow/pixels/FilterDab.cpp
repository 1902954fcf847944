// The pixels of the filter brushes.
#include "docwindow/pixels/FilterDab.h"

#include <math.h>

namespace {

inline uint16_t ToChannel(double value)
{
    // The negated comparison is also true for NaN, so NaN becomes 0 and never reaches the cast,
    // which would be undefined for it.
    if (!(value > 0)) return 0;
    if (value > 65280) return 65280;
    return static_cast<uint16_t>(value);
}

} // namespace

bool BlurDabPixel(const TQColor64* source, int32_t width, int32_t height, int32_t x, int32_t y, TQColor64& pixel)
{
    int64_t alphaSum = 0;
    int32_t count = 0;
    double r = 0, g = 0, b = 0;
    for (int32_t sy = y - 1; sy <= y + 1; ++sy) {
        if (sy < 0 || sy >= height) continue;
        const TQColor64* row = source + static_cast<size_t>(sy) * width;
        for (int32_t sx = x - 1; sx <= x + 1; ++sx) {
            if (sx < 0 || sx >= width) continue;
            const TQColor64& s = row[sx];
            // Transparent neighbours leave both sums and the count alone, so they neither darken
            // the colour nor lower the mean alpha.
            if (s.a == 0) continue;
            alphaSum += s.a;
            ++count;
            r += s.r * static_cast<double>(s.a) / 65280;
            g += s.g * static_cast<double>(s.a) / 65280;
            b += s.b * static_cast<double>(s.a) / 65280;
        }
    }
    // This also keeps the two divisions below from dividing by zero.
    if (count == 0) return false;
    // Undoes the alpha weighting. Red 65280 at alpha 65280 beside red 0 at alpha 32640 gives r =
    // 65280 and alphaSum = 97920, so the result is about 43520.
    const double scale = 65280.0 / static_cast<double>(alphaSum);
    pixel.r = ToChannel(scale * r);
    pixel.g = ToChannel(scale * g);
    pixel.b = ToChannel(scale * b);
    // The integer mean is taken first: alphas 65280 and 32640 average 48960, and a dab alpha of
    // 32640 then yields 24480.
    pixel.a = static_cast<uint16_t>(alphaSum / count * pixel.a / 65280);
    return true;
}

bool SmudgeDabPixel(const TQColor64* source, int32_t width, int32_t height, int32_t x, int32_t y,
                    const VMPoint& from, const VMPoint& to, TQColor64& pixel)
{
    // Looks back along the movement: from (10, 10) to (14, 10), the pixel at x = 20 reads x = 16.
    const int32_t sx = x + from.x - to.x, sy = y + from.y - to.y;
    if (sx < 0 || sx >= width || sy < 0 || sy >= height) return false;
    const TQColor64& s = source[static_cast<size_t>(sy) * width + sx];
    pixel.r = s.r;
    pixel.g = s.g;
    pixel.b = s.b;
    // Unsigned 32 bits hold the product: 65280 x 65280 is 4261478400, too large for a signed int.
    pixel.a = static_cast<uint16_t>(static_cast<uint32_t>(pixel.a) * s.a / 65280);
    return true;
}

bool DodgeDabPixel(const TQColor64& sourcePixel, TQColor64& pixel)
{
    const double e = sourcePixel.a / 65280.0;
    // A zero e would make cover zero, and cover is a divisor below.
    if (e == 0) return false;
    // The alpha of the pixel laid over itself, 1 - (1 - e)^2: e = 0.5 gives 0.75.
    const double e2 = e * e, cover = 2 * e - e2;
    const uint16_t channels[3] = {sourcePixel.r, sourcePixel.g, sourcePixel.b};
    uint16_t out[3];
    for (int32_t i = 0; i < 3; ++i) {
        const double c = channels[i] / 65280.0;
        // The first case caps the dodge at full and keeps 1 - c away from zero.
        const double d = 2 * c >= 1 ? e2 : c * e2 / (1 - c);
        // Dividing by cover takes the alpha back out of the colour. With c = 0.25 and e = 0.5, d
        // is 0.0833 and the sum 0.2083, which over 0.75 is 0.2778 of full.
        out[i] = ToChannel(trunc((d + 2 * c * e * (1 - e)) * 65280 / cover));
    }
    pixel.r = out[0];
    pixel.g = out[1];
    pixel.b = out[2];
    pixel.a = static_cast<uint16_t>(static_cast<int64_t>(pixel.a) * static_cast<int64_t>(cover * 65280) / 65280);
    return true;
}

bool BurnDabPixel(const TQColor64& sourcePixel, TQColor64& pixel)
{
    const double e = sourcePixel.a / 65280.0;
    if (e == 0) return false;
    const double e2 = e * e, cover = 2 * e - e2;
    const uint16_t channels[3] = {sourcePixel.r, sourcePixel.g, sourcePixel.b};
    uint16_t out[3];
    for (int32_t i = 0; i < 3; ++i) {
        const double c = channels[i] / 65280.0;
        // 0 exactly where e^2 >= 2 c e^2, that is c <= 0.5.
        const double d = e2 >= 2 * c * e2 ? 0.0 : e2 * (2 * c - 1) / c;
        // At c = 0.75 and e = 1, d is 0.5 / 0.75 = 0.667 and cover is 1, so the channel comes out
        // near 43520.
        out[i] = ToChannel(trunc((d + 2 * c * e * (1 - e)) * 65280 / cover));
    }
    pixel.r = out[0];
    pixel.g = out[1];
    pixel.b = out[2];
    return true;
}

int32_t FilterDabReach(int32_t tool, double interval, double size)
{
    if (tool == 8) return 1;
    // The added 1 covers the fraction floor drops: interval 0.25 and size 10 give 2 + 1 = 3.
    if (tool == 9) return static_cast<int32_t>(floor(interval * size)) + 1;
    return 0;
}
