// Whole-image process speed: a 4096 x 4096 painted layer (opaque ground
// with soft translucent dabs) run through the image processes' own layer
// step, as the document hands it over:
//   Scale up to 8192 x 8192 and down to 1024 x 1024 with each resampling
//   (nearest, bilinear, nearest with 3 x 3 anti-aliasing, bilinear with
//   anti-aliasing: the best);
//   Rotate by 30 degrees (bilinear with anti-aliasing, the defaults).
// The reductions run again on the two-lane loops (SSE2, what a processor
// without AVX2 runs) where the widest loops are wider.
// Reported as output Mpx/s and as times over a memcpy of the output's
// bytes in the same run (targets: bilinear scaling within 10 x, the best
// resampling within 30 x).
//
// The baseline copies into a buffer allocated and touched once before its
// loop, as each process writes into an output buffer kept from one
// iteration to the next (allocated and first touched by one run before the
// loop). That is how the document runs a process: its layer pass keeps one
// output buffer for every layer and clears it before each; the bench
// clears its buffer in every iteration too, and that clearing is counted
// in the process's time. Both sides thus write pages that are already
// mapped. A buffer allocated per iteration would add a first touch of
// every page (page faults, and whether the allocator maps fresh memory or
// reuses its own varies from run to run), which moved the baseline between
// 0.9 and 2 ms for the 8 MB of a 1024 x 1024 output and the ratios with
// it. The large scales draw their rows on the part threads
// (ParallelParts.h); the rotation and the baseline run on one thread.
//
// Before timing, each result is checked: scaled pixels against the source
// pixel they map back to (nearest) or its neighbourhood (the others), the
// opaque ground covering the whole output, and the rotated centre and
// corners.
#include "app/processes/ImageProcess.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelScale_p.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const int32_t kSize = 4096;

typedef std::vector<TQColor64> Image;

Image MakePaintedLayer()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Image image(static_cast<size_t>(kSize) * kSize);
    // An opaque ground in a slow gradient, so that every output pixel has a
    // value to check.
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            image[static_cast<size_t>(y) * kSize + x] =
                TQColor64{static_cast<uint16_t>((x >> 4) << 8), static_cast<uint16_t>((y >> 4) << 8), 0x4000, 65280};
        }
    }
    for (int n = 0; n < 600; n++) {
        const double cx = unit(rng) * kSize, cy = unit(rng) * kSize;
        const double radius = 10 + unit(rng) * 120;
        const TQColor64 colour = {(uint16_t)(rng() % 256 << 8), (uint16_t)(rng() % 256 << 8),
                                  (uint16_t)(rng() % 256 << 8), 65280};
        const int32_t x0 = (int32_t)fmax(0, cx - radius), x1 = (int32_t)fmin(kSize - 1, cx + radius);
        const int32_t y0 = (int32_t)fmax(0, cy - radius), y1 = (int32_t)fmin(kSize - 1, cy + radius);
        for (int32_t y = y0; y <= y1; y++) {
            for (int32_t x = x0; x <= x1; x++) {
                const double d = sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                if (d >= radius) continue;
                TQColor64 dab = colour;
                dab.a = (uint16_t)((uint32_t)((1.0 - d / radius) * 200) << 8);
                BlendPixelOver(image[(size_t)y * kSize + x], dab, false);
            }
        }
    }
    return image;
}

const Image& Source()
{
    static Image image = MakePaintedLayer();
    return image;
}

struct Resampling {
    const char* name;
    bool bilinear;
    bool antiAlias;
};

const Resampling kResamplings[] = {
    {"Nearest", false, false},
    {"Bilinear", true, false},
    {"NearestAA", false, true},
    {"BilinearAA", true, true},
};

// Runs a process's layer step over the whole source into out (resized).
bool RunLayer(ImageProcess& process, int32_t& w, int32_t& h, Image& out)
{
    process.Prepare(kSize, kSize, 1, 0, -1, 0, 0, 1);
    int32_t readOnly = 0;
    const VMRect none(0, 0, -1, -1);
    w = kSize;
    h = kSize;
    if (process.RunPhase(0, &w, &h, nullptr, nullptr, &none, &readOnly) <= 0) return false;
    out.assign(static_cast<size_t>(w) * h, TQColor64{0, 0, 0, 0});
    const VMRect content(0, 0, kSize, kSize);
    VMRect written(0, 0, -1, -1);
    int32_t action = 0, visible = 1, blend = 0, opacity = 100, mask = 0;
    char name[64] = "layer";
    return process.ProcessLayer(0, 0, -1, 0, out.data(), &written, Source().data(), &content, false, &action,
                                &visible, &blend, &opacity, &mask, name);
}

struct ScaleCase {
    int32_t side;
    Resampling resampling;
    int32_t lanes;  // the scale's vector width, 0 for the widest
};

void SetUpScale(ScaleImageProcess& p, const ScaleCase& c)
{
    p.newWidth = c.side;
    p.newHeight = c.side;
    p.resample.bilinear = c.resampling.bilinear;
    p.resample.antiAlias = c.resampling.antiAlias;
    p.resample.boundaryType = 0;
    p.resample.boundaryAlpha = false;
}

bool Near(const TQColor64& a, const TQColor64& b, int32_t tolerance)
{
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance &&
           abs(a.a - b.a) <= tolerance;
}

// The output pixel against the source around the point it maps back to:
// nearest must equal one of the source pixels of the neighbourhood, the
// others must lie within the neighbourhood's range.
std::string CheckScale(const ScaleCase& c)
{
    ScaleImageProcess p(32946);
    SetUpScale(p, c);
    Image out;
    int32_t w = 0, h = 0;
    if (!RunLayer(p, w, h, out)) return "the scale did not run";
    if (w != c.side || h != c.side) return "wrong output size";
    const Image& s = Source();
    // Inside a border of two pixels (where samples reach past the source
    // and fade with the clip) the opaque ground stays opaque.
    int64_t transparent = 0;
    for (int32_t y = 2; y < c.side - 2; ++y) {
        for (int32_t x = 2; x < c.side - 2; ++x) transparent += out[static_cast<size_t>(y) * c.side + x].a < 65000;
    }
    if (transparent > 0) return "the opaque ground does not cover the output";
    std::mt19937 rng(3);
    int32_t mismatched = 0;
    const double scale = static_cast<double>(kSize) / c.side;
    for (int32_t n = 0; n < 2000; ++n) {
        const int32_t tx = 2 + static_cast<int32_t>(rng() % (c.side - 4));
        const int32_t ty = 2 + static_cast<int32_t>(rng() % (c.side - 4));
        const double sx = (tx + 0.5) * scale, sy = (ty + 0.5) * scale;
        const int32_t reach = static_cast<int32_t>(scale) + 2;
        int32_t lo[4] = {65535, 65535, 65535, 65535}, hi[4] = {0, 0, 0, 0};
        bool equal = false;
        const TQColor64& got = out[static_cast<size_t>(ty) * c.side + tx];
        for (int32_t y = (int32_t)sy - reach; y <= (int32_t)sy + reach; ++y) {
            for (int32_t x = (int32_t)sx - reach; x <= (int32_t)sx + reach; ++x) {
                if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
                const TQColor64& v = s[static_cast<size_t>(y) * kSize + x];
                const int32_t ch[4] = {v.r, v.g, v.b, v.a};
                for (int k = 0; k < 4; ++k) {
                    lo[k] = ch[k] < lo[k] ? ch[k] : lo[k];
                    hi[k] = ch[k] > hi[k] ? ch[k] : hi[k];
                }
                equal = equal || Near(v, got, 0);
            }
        }
        const int32_t g[4] = {got.r, got.g, got.b, got.a};
        bool inside = true;
        for (int k = 0; k < 4; ++k) inside = inside && g[k] >= lo[k] - 256 && g[k] <= hi[k] + 256;
        if (c.resampling.bilinear || c.resampling.antiAlias ? !inside : !equal) ++mismatched;
    }
    if (mismatched > 0) return "scaled pixels do not come from the source pixels they map to";
    return std::string();
}

std::string CheckRotate()
{
    RotateImageProcess p(32954, 0);
    p.angle = 30.0;
    Image out;
    int32_t w = 0, h = 0;
    if (!RunLayer(p, w, h, out)) return "the rotation did not run";
    // 4096 turned by 30 degrees: 4096 (cos 30 + sin 30) = 5595.4.
    if (w < 5595 || w > 5597 || w != h) return "wrong rotated size";
    if (out[0].a != 0 || out[static_cast<size_t>(w) * h - 1].a != 0) return "the corners are not transparent";
    const TQColor64& centre = out[static_cast<size_t>(h / 2) * w + w / 2];
    const TQColor64& source = Source()[static_cast<size_t>(kSize / 2) * kSize + kSize / 2];
    if (!Near(centre, source, 8 * 256)) return "the rotated centre is not the source centre";
    return std::string();
}

void BM_Scale(benchmark::State& state, ScaleCase c)
{
    SetScaleLanes(c.lanes);
    const std::string error = CheckScale(c);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        SetScaleLanes(0);
        return;
    }
    ScaleImageProcess p(32946);
    SetUpScale(p, c);
    Image out;
    int32_t w = 0, h = 0;
    RunLayer(p, w, h, out);  // the output buffer allocated and touched
    for (auto _ : state) {
        RunLayer(p, w, h, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetScaleLanes(0);
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(c.side) * c.side / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Rotate(benchmark::State& state)
{
    const std::string error = CheckRotate();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    RotateImageProcess p(32954, 0);
    p.angle = 30.0;
    Image out;
    int32_t w = 0, h = 0;
    RunLayer(p, w, h, out);  // the output buffer allocated and touched
    for (auto _ : state) {
        RunLayer(p, w, h, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(w) * h / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The baseline: the output's bytes copied into a buffer allocated and
// touched once before the loop, as each process's output buffer is (see
// the header comment).
void BM_Memcpy(benchmark::State& state, int64_t pixels)
{
    Image from(static_cast<size_t>(pixels), TQColor64{1, 2, 3, 4});
    Image to(static_cast<size_t>(pixels));
    for (auto _ : state) {
        memcpy(to.data(), from.data(), static_cast<size_t>(pixels) * sizeof(TQColor64));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type == Run::RT_Aggregate) continue;
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        for (const auto& entry : seconds) {
            const std::string& key = entry.first;
            if (key.compare(0, name.size(), name) == 0 &&
                (key.size() == name.size() || key.compare(name.size(), 10, "/min_time:") == 0 ||
                 key.compare(name.size(), 10, "/real_time") == 0)) {
                return entry.second;
            }
        }
        return -1.0;
    }
    std::map<std::string, double> seconds;
};

int64_t RotatedPixels()
{
    RotationGeometry g;
    ComputeRotation(30.0, kSize, kSize, g);
    return static_cast<int64_t>(g.newWidth) * g.newHeight;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::pair<std::string, std::string>> ratios;  // benchmark, its memcpy
    for (int32_t side : {8192, 1024}) {
        const std::string base = "Memcpy/" + std::to_string(side);
        benchmark::RegisterBenchmark(base.c_str(), BM_Memcpy, static_cast<int64_t>(side) * side)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (const Resampling& r : kResamplings) {
            const std::string name = std::string("Scale/") + std::to_string(side) + "/" + r.name;
            benchmark::RegisterBenchmark(name.c_str(), BM_Scale, ScaleCase{side, r, 0})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(side > kSize ? 0.1 : 0.5);
            ratios.push_back({name, base});
        }
    }
    if (GetScaleLanes() > 2) {
        for (const Resampling& r : kResamplings) {
            const std::string name = std::string("Scale/1024/") + r.name + "/TwoLanes";
            benchmark::RegisterBenchmark(name.c_str(), BM_Scale, ScaleCase{1024, r, 2})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.5);
            ratios.push_back({name, "Memcpy/1024"});
        }
    }
    benchmark::RegisterBenchmark("Memcpy/Rotated", BM_Memcpy, RotatedPixels())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Rotate/30", BM_Rotate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.1);
    ratios.push_back({"Rotate/30", "Memcpy/Rotated"});
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\nTimes over a memcpy of the output in this run:\n");
    for (const auto& r : ratios) {
        const double t = reporter.Seconds(r.first), base = reporter.Seconds(r.second);
        if (t > 0 && base > 0) printf("%-32s %8.1f x\n", r.first.c_str(), t / base);
    }
    benchmark::Shutdown();
    return 0;
}
