// Scaling a whole source onto a whole target: the quadrilateral warp's
// result for an upright rectangle, computed in two passes. Every sample of
// the warp then maps each axis on its own, so the weights of a target
// pixel are a product of a column part and a row part: each target column
// gets its list of source columns with summed weights (sub-samples and
// bilinear taps merged), each target row its list of source rows; source
// rows are filtered along x once into a small cache of premultiplied rows,
// and the target rows are summed from them. The sums are those of the warp
// (alpha-weighted colour, the coverage of the sampling clip), so the result
// agrees with it within rounding.
#include <math.h>
#include <string.h>

#include <new>

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelMath_p.h"

using namespace tqpixels;

namespace {

struct Tap {
    int32_t index;
    double weight;
};

// The taps of one target coordinate, and the weight of its samples that
// fall inside the sampling clip.
struct AxisTaps {
    int32_t first;  // into the tap array
    int32_t count;
    double coverage;
};

inline bool InsidePatch(double p)
{
    return p > -1e-6 && p < 1.000001;
}

inline int32_t FloorToInt(double v)
{
    return TruncToInt32(floor(v));
}

// Builds the taps of every target coordinate 0..targetSize - 1 along one
// axis. Returns false when memory is refused.
bool BuildAxis(int32_t targetSize, int32_t sourceSize, int32_t clipLow, int32_t clipHigh, int32_t n, bool bilinear,
               int32_t outsideMode, AxisTaps* axis, Tap*& taps, int32_t& tapCount)
{
    const int32_t steps = 2 * n + 1;
    const int32_t perTarget = steps * (bilinear ? 2 : 1);
    taps = new (std::nothrow) Tap[static_cast<size_t>(targetSize) * perTarget];
    if (!taps) return false;
    tapCount = 0;
    const int64_t span = static_cast<int64_t>(clipHigh) - clipLow;
    for (int32_t t = 0; t < targetSize; ++t) {
        AxisTaps& a = axis[t];
        a.first = tapCount;
        a.count = 0;
        a.coverage = 0.0;
        for (int32_t k = -n; k <= n; ++k) {
            // The patch of the upright rectangle widened by half a pixel:
            // the fraction along the axis is (t + k / steps + 0.5) / size.
            const double fraction = (t + static_cast<double>(k) / steps + 0.5) / targetSize;
            if (!InsidePatch(fraction)) continue;
            const double s = fraction * sourceSize;
            int64_t index[2];
            double weight[2];
            int32_t reads = 1;
            if (bilinear) {
                const double centre = floor(s + 0.5);
                const double f = s - centre + 0.5;
                const int64_t c = TruncToInt32(centre);
                index[0] = c - 1;
                weight[0] = 1 - f;
                index[1] = c;
                weight[1] = f;
                reads = 2;
            } else {
                index[0] = FloorToInt(s);
                weight[0] = 1.0;
            }
            for (int32_t r = 0; r < reads; ++r) {
                int64_t i = index[r];
                const bool inside = i >= clipLow && i < clipHigh;
                if (inside) {
                    a.coverage += weight[r];
                } else if (outsideMode == 1) {
                    i = i < clipLow ? clipLow : clipHigh - 1;
                } else if (outsideMode == 2) {
                    int64_t o = (i - clipLow) % span;
                    if (o < 0) o += span;
                    i = clipLow + o;
                } else {
                    continue;
                }
                // Merge with a tap of the same source index.
                bool merged = false;
                for (int32_t m = a.first; m < a.first + a.count; ++m) {
                    if (taps[m].index == i) {
                        taps[m].weight += weight[r];
                        merged = true;
                        break;
                    }
                }
                if (!merged) {
                    taps[a.first + a.count].index = static_cast<int32_t>(i);
                    taps[a.first + a.count].weight = weight[r];
                    ++a.count;
                }
            }
        }
        tapCount += a.count;
    }
    return true;
}

// Premultiplied sums of one pixel (alpha, and colour times alpha).
struct Sum4 {
    double a, r, g, b;
};

} // namespace

bool ScalePixelsToRect(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const TQColor64* source,
                       int32_t sourceWidth, int32_t sourceHeight, uint8_t supersampling, bool bilinear,
                       const VMRect* samplingClip, int32_t outsideMode, bool edgeFade)
{
    if (!target || !source || targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return true;
    const VMRect clip = samplingClip ? *samplingClip : VMRect(0, 0, sourceWidth, sourceHeight);
    if (clip.right <= clip.left || clip.bottom <= clip.top) return true;
    const int32_t n = supersampling;
    const int32_t steps = 2 * n + 1;
    const double weight = 1.0 / (steps * steps);
    const bool fade = edgeFade && (outsideMode == 1 || outsideMode == 2);

    AxisTaps* columns = new (std::nothrow) AxisTaps[targetWidth];
    AxisTaps* rows = new (std::nothrow) AxisTaps[targetHeight];
    Tap* columnTaps = nullptr;
    Tap* rowTaps = nullptr;
    int32_t columnTapCount = 0, rowTapCount = 0;
    // The cache of rows filtered along x: direct-mapped by source row.
    const int32_t kSlots = 16;
    Sum4* cache = nullptr;
    int32_t tags[kSlots];
    bool ok = columns && rows &&
              BuildAxis(targetWidth, sourceWidth, clip.left, clip.right, n, bilinear, outsideMode, columns,
                        columnTaps, columnTapCount) &&
              BuildAxis(targetHeight, sourceHeight, clip.top, clip.bottom, n, bilinear, outsideMode, rows, rowTaps,
                        rowTapCount);
    if (ok) {
        cache = new (std::nothrow) Sum4[static_cast<size_t>(kSlots) * targetWidth];
        ok = cache != nullptr;
    }
    Sum4* acc = ok ? new (std::nothrow) Sum4[targetWidth] : nullptr;
    Sum4* premultiplied = acc ? new (std::nothrow) Sum4[sourceWidth] : nullptr;
    ok = ok && acc && premultiplied;
    if (ok) {
        for (int32_t s = 0; s < kSlots; ++s) tags[s] = -1;
        for (int32_t ty = 0; ty < targetHeight; ++ty) {
            const AxisTaps& row = rows[ty];
            if (row.count == 0) continue;
            memset(acc, 0, sizeof(Sum4) * targetWidth);
            for (int32_t rt = row.first; rt < row.first + row.count; ++rt) {
                const int32_t sy = rowTaps[rt].index;
                const double wy = rowTaps[rt].weight;
                const int32_t slot = sy % kSlots;
                Sum4* filtered = cache + static_cast<size_t>(slot) * targetWidth;
                if (tags[slot] != sy) {
                    // The source row premultiplied once, then filtered.
                    const TQColor64* line = source + static_cast<size_t>(sy) * sourceWidth;
                    for (int32_t x = 0; x < sourceWidth; ++x) {
                        const TQColor64& p = line[x];
                        const double a = p.a;
                        premultiplied[x] = Sum4{a, p.r * a, p.g * a, p.b * a};
                    }
                    for (int32_t tx = 0; tx < targetWidth; ++tx) {
                        const AxisTaps& column = columns[tx];
                        Sum4 f = {0.0, 0.0, 0.0, 0.0};
                        for (int32_t ct = column.first; ct < column.first + column.count; ++ct) {
                            const Sum4& p = premultiplied[columnTaps[ct].index];
                            const double w = columnTaps[ct].weight;
                            f.a += p.a * w;
                            f.r += p.r * w;
                            f.g += p.g * w;
                            f.b += p.b * w;
                        }
                        filtered[tx] = f;
                    }
                    tags[slot] = sy;
                }
                for (int32_t tx = 0; tx < targetWidth; ++tx) {
                    const Sum4& f = filtered[tx];
                    acc[tx].a += f.a * wy;
                    acc[tx].r += f.r * wy;
                    acc[tx].g += f.g * wy;
                    acc[tx].b += f.b * wy;
                }
            }
            TQColor64* out = target + static_cast<size_t>(ty) * targetWidth;
            for (int32_t tx = 0; tx < targetWidth; ++tx) {
                const Sum4& s = acc[tx];
                const double alpha = s.a * weight;
                const double coverage = columns[tx].coverage * row.coverage * weight;
                if (!(alpha > 0) || (outsideMode != 0 && !(coverage > 0))) continue;
                TQColor64& p = out[tx];
                p.r = ToChannel(s.r / s.a);
                p.g = ToChannel(s.g / s.a);
                p.b = ToChannel(s.b / s.a);
                p.a = fade && coverage < 0.85 ? ToChannel(alpha * coverage / 0.85) : ToChannel(alpha);
            }
        }
    }
    delete[] premultiplied;
    delete[] acc;
    delete[] cache;
    delete[] rowTaps;
    delete[] columnTaps;
    delete[] rows;
    delete[] columns;
    return ok;
}
