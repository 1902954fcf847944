// Free transform speed: a 2048 x 2048 painted layer (transparent ground,
// soft round dabs) turned by 30 degrees and scaled by 1.37 about its
// centre, drawn onto its quadrilateral in a 4096 x 4096 work buffer as the
// document window's transform does:
//   Commit   3 x 3 samples per pixel with bilinear reads (the "AA" and
//            "バイリニア" options), edges clamped to the source;
//   Preview  one nearest sample per pixel (what every preview at 100 %
//            draws).
// The baseline is a memcpy of the output's bounding box (the pixels the
// warp writes) in the same run; the ratios are printed at the end (targets:
// the commit within 20 x, the preview within 5 x).
//
// Before timing, the preview is checked against an independent inverse
// mapping at the centre and over a grid of interior pixels, and both
// results must cover the scaled area of the source's painted pixels.
#include "bench/MedianReporter.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelWarp_p.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

const int32_t kSize = 2048;
const int32_t kTarget = 4096;
const double kAngle = 30.0 * 0.017453292519943295;
const double kScale = 1.37;

typedef std::vector<TQColor64> Image;

Image MakePaintedLayer()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Image image(static_cast<size_t>(kSize) * kSize, TQColor64{0, 0, 0, 0});
    for (int n = 0; n < 900; n++) {
        const double cx = unit(rng) * kSize, cy = unit(rng) * kSize;
        const double radius = 6 + unit(rng) * 70, core = radius * (0.2 + 0.6 * unit(rng));
        const TQColor64 colour = {(uint16_t)(rng() % 256 << 8), (uint16_t)(rng() % 256 << 8),
                                  (uint16_t)(rng() % 256 << 8), 65280};
        const int32_t x0 = (int32_t)fmax(0, cx - radius), x1 = (int32_t)fmin(kSize - 1, cx + radius);
        const int32_t y0 = (int32_t)fmax(0, cy - radius), y1 = (int32_t)fmin(kSize - 1, cy + radius);
        for (int32_t y = y0; y <= y1; y++) {
            for (int32_t x = x0; x <= x1; x++) {
                const double d = sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                if (d >= radius) continue;
                const double t = d <= core ? 1.0 : 1.0 - (d - core) / (radius - core);
                TQColor64 dab = colour;
                dab.a = (uint16_t)((uint32_t)(t * t * (3 - 2 * t) * 255) << 8);
                BlendPixelOver(image[(size_t)y * kSize + x], dab, false);
            }
        }
    }
    return image;
}

struct Setup {
    Image source;
    double corners[8];
    double texCoords[8];
    VMRect box;  // exclusive bounds of the corners, the memcpy's area

    Setup() : source(MakePaintedLayer())
    {
        // Inclusive pixel corners (0, 0) .. (2047, 2047), turned and scaled
        // about the source's centre, placed at the middle of the target.
        const double c = (kSize - 1) * 0.5, m = (kTarget - 1) * 0.5;
        const double in[4][2] = {{0, 0}, {kSize - 1.0, 0}, {kSize - 1.0, kSize - 1.0}, {0, kSize - 1.0}};
        const double tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        for (int k = 0; k < 4; k++) {
            const double x = (in[k][0] - c) * kScale, y = (in[k][1] - c) * kScale;
            corners[2 * k] = x * cos(kAngle) - y * sin(kAngle) + m;
            corners[2 * k + 1] = x * sin(kAngle) + y * cos(kAngle) + m;
            texCoords[2 * k] = tex[k][0];
            texCoords[2 * k + 1] = tex[k][1];
            l = fmin(l, corners[2 * k]);
            t = fmin(t, corners[2 * k + 1]);
            r = fmax(r, corners[2 * k]);
            b = fmax(b, corners[2 * k + 1]);
        }
        box = VMRect((int32_t)floor(l), (int32_t)floor(t), (int32_t)floor(r) + 1, (int32_t)floor(b) + 1);
    }
    void Warp(Image& target, bool commit) const
    {
        const VMRect clip(0, 0, kSize, kSize);
        WarpPixelsToQuad(target.data(), kTarget, kTarget, source.data(), kSize, kSize, corners, texCoords, 0,
                         commit ? 1 : 0, commit, &clip, 1, false, &clip);
    }
    int64_t BoxPixels() const { return (int64_t)(box.right - box.left) * (box.bottom - box.top); }
};

const Setup& Data()
{
    static Setup setup;
    return setup;
}

// Independent inverse of the preview: the quadrilateral's corners are the
// corner pixels' centres and the unit square of the source covers the
// quadrilateral widened by half a target pixel on every side, so a target
// pixel at distance d (along an edge, from corner 0) reads source pixel
// floor((d + 0.5) / (L + 1) x 2048), L the edge's length.
bool SourceOf(int32_t tx, int32_t ty, int32_t& sx, int32_t& sy)
{
    const double m = (kTarget - 1) * 0.5, half = (kSize - 1) * kScale * 0.5, length = (kSize - 1) * kScale;
    const double x = tx - m, y = ty - m;
    const double du = x * cos(kAngle) + y * sin(kAngle) + half;
    const double dv = -x * sin(kAngle) + y * cos(kAngle) + half;
    const double u = (du + 0.5) / (length + 1) * kSize, v = (dv + 0.5) / (length + 1) * kSize;
    sx = (int32_t)floor(u);
    sy = (int32_t)floor(v);
    // Samples close to a source pixel boundary may fall either way; they are
    // not compared.
    const double fu = u - floor(u), fv = v - floor(v);
    if (fu < 0.02 || fu > 0.98 || fv < 0.02 || fv > 0.98) return false;
    return sx >= 2 && sy >= 2 && sx < kSize - 2 && sy < kSize - 2;
}

// Equal within the rounding of the warp's alpha-weighted mean.
bool Close(const TQColor64& a, const TQColor64& b)
{
    if (a.a == 0 && b.a == 0) return true;
    return abs(a.r - b.r) <= 256 && abs(a.g - b.g) <= 256 && abs(a.b - b.b) <= 256 && abs(a.a - b.a) <= 256;
}

int64_t CountPainted(const Image& image)
{
    int64_t n = 0;
    for (const TQColor64& p : image) n += p.a != 0;
    return n;
}

std::string Check()
{
    const Setup& s = Data();
    Image preview((size_t)kTarget * kTarget, TQColor64{0, 0, 0, 0});
    Image commit = preview;
    s.Warp(preview, false);
    s.Warp(commit, true);
    int32_t compared = 0, mismatched = 0;
    for (int32_t ty = s.box.top; ty < s.box.bottom; ty += 37) {
        for (int32_t tx = s.box.left; tx < s.box.right; tx += 37) {
            int32_t sx = 0, sy = 0;
            if (!SourceOf(tx, ty, sx, sy)) continue;
            ++compared;
            const TQColor64& a = preview[(size_t)ty * kTarget + tx];
            const TQColor64& b = s.source[(size_t)sy * kSize + sx];
            if (!Close(a, b)) ++mismatched;
        }
    }
    if (compared < 1000) return "too few pixels compared";
    if (mismatched * 100 > compared) return "the preview does not sample the source pixel it maps to";
    const double expected = CountPainted(s.source) * kScale * kScale;
    for (const Image* image : {&preview, &commit}) {
        const double painted = (double)CountPainted(*image);
        if (painted < expected * 0.97 || painted > expected * 1.06) return "the warp does not cover the scaled area";
    }
    return std::string();
}

void BM_Warp(benchmark::State& state, bool commit, int32_t lanes)
{
    SetWarpLanes(lanes);
    const std::string error = Check();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        SetWarpLanes(0);
        return;
    }
    const Setup& s = Data();
    Image target((size_t)kTarget * kTarget, TQColor64{0, 0, 0, 0});
    for (auto _ : state) {
        s.Warp(target, commit);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetWarpLanes(0);
    state.counters["Mpx"] = benchmark::Counter(s.BoxPixels() / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MemcpyOutput(benchmark::State& state)
{
    const Setup& s = Data();
    const size_t row = (size_t)(s.box.right - s.box.left) * sizeof(TQColor64);
    Image from((size_t)kTarget * kTarget, TQColor64{1, 2, 3, 4}), to((size_t)kTarget * kTarget);
    for (auto _ : state) {
        for (int32_t y = s.box.top; y < s.box.bottom; y++)
            memcpy(&to[(size_t)y * kTarget + s.box.left], &from[(size_t)y * kTarget + s.box.left], row);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(s.BoxPixels() / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("MemcpyOutput", BM_MemcpyOutput)->Unit(benchmark::kMillisecond)->UseRealTime();
    std::vector<std::string> names = {"Commit", "Preview"};
    benchmark::RegisterBenchmark("Commit", BM_Warp, true, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Preview", BM_Warp, false, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
    if (GetWarpLanes() > 2) {
        // The two-lane loops, what a processor without AVX2 runs.
        names.push_back("Commit/TwoLanes");
        names.push_back("Preview/TwoLanes");
        benchmark::RegisterBenchmark("Commit/TwoLanes", BM_Warp, true, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("Preview/TwoLanes", BM_Warp, false, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto seconds = [&reporter](const std::string& name) { return reporter.Time(name + "/real_time"); };
    const double base = seconds("MemcpyOutput");
    if (base > 0) {
        printf("\nTimes over the memcpy of the output (%d x %d box):\n", Data().box.right - Data().box.left,
               Data().box.bottom - Data().box.top);
        for (const std::string& name : names) {
            const double t = seconds(name);
            if (t > 0) printf("%-18s %8.1f x\n", name.c_str(), t / base);
        }
    }
    benchmark::Shutdown();
    return 0;
}
