// Layer composite speed: a 2048 x 2048 RGBA64 layer composited onto a
// canvas of the same size in each of the fourteen blend modes (and a mode
// above 13, which changes alpha only), the canvas converted to ARGB32, and
// a plain copy of the same bytes (the memory-bound limit). Figures are
// megapixels per second on one thread.
//
// Two data sets:
//   Painted/...  a painted layer (transparent ground, soft round dabs with
//                opaque cores and soft edges) over an opaque canvas (a
//                gradient with opaque dabs): what layer compositing meets.
//   Noise/...    every channel of layer and canvas random on the 8-bit
//                scale, alpha included: every pixel translucent over
//                translucent, the slowest case of every mode.
// Before anything is timed each mode's result is compared bit for bit with
// the one-pixel-at-a-time reference of the tests, and with the mode
// definitions worked out independently in long double (each stored channel
// the exact value truncated), and the conversion with its plain formula; a
// mismatch stops the benchmark with an error.
//
// The composite runs the widest vector form the processor has; --lanes=2
// times the two-pixel (SSE2) form instead, the one every processor runs.
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"
#include "tests/raster/pixels/BlendReference.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const int32_t kSize = 2048;
const size_t kPixels = (size_t)kSize * kSize;

typedef std::vector<TQColor64> Image;

// Soft round dabs: colour random, alpha full inside the core and falling off
// smoothly to 0 at the radius, composited source-over.
void PaintDabs(Image& image, std::mt19937& rng, int count, double maxRadius)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < count; n++) {
        const double cx = unit(rng) * kSize, cy = unit(rng) * kSize;
        const double radius = 6 + unit(rng) * maxRadius, core = radius * (0.2 + 0.6 * unit(rng));
        const TQColor64 colour = {(uint16_t)(rng() % 256 << 8), (uint16_t)(rng() % 256 << 8),
                                  (uint16_t)(rng() % 256 << 8), 65280};
        const int32_t x0 = (int32_t)fmax(0, cx - radius), x1 = (int32_t)fmin(kSize - 1, cx + radius);
        const int32_t y0 = (int32_t)fmax(0, cy - radius), y1 = (int32_t)fmin(kSize - 1, cy + radius);
        for (int32_t y = y0; y <= y1; y++) {
            for (int32_t x = x0; x <= x1; x++) {
                const double d = sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                if (d >= radius)
                    continue;
                const double t = d <= core ? 1.0 : 1.0 - (d - core) / (radius - core);
                TQColor64 dab = colour;
                dab.a = (uint16_t)((uint32_t)(t * t * (3 - 2 * t) * 255) << 8);
                BlendPixelOver(image[(size_t)y * kSize + x], dab, false);
            }
        }
    }
}

Image MakePaintedLayer()
{
    std::mt19937 rng(11);
    Image layer(kPixels, TQColor64{0, 0, 0, 0});
    PaintDabs(layer, rng, 900, 70);
    return layer;
}

Image MakePaintedCanvas()
{
    std::mt19937 rng(12);
    Image canvas(kPixels);
    for (int32_t y = 0; y < kSize; y++)
        for (int32_t x = 0; x < kSize; x++)
            canvas[(size_t)y * kSize + x] = TQColor64{(uint16_t)((x * 255 / kSize) << 8),
                                                      (uint16_t)((y * 255 / kSize) << 8), 0x8000, 65280};
    PaintDabs(canvas, rng, 300, 120);
    return canvas;
}

Image MakeNoise(uint32_t seed)
{
    std::mt19937 rng(seed);
    Image image(kPixels);
    for (auto& p : image)
        p = TQColor64{(uint16_t)(rng() % 256 << 8), (uint16_t)(rng() % 256 << 8), (uint16_t)(rng() % 256 << 8),
                      (uint16_t)(rng() % 256 << 8)};
    return image;
}

struct DataSet {
    const char* name;
    Image layer, canvas;
};

DataSet& Painted()
{
    static DataSet set = {"Painted", MakePaintedLayer(), MakePaintedCanvas()};
    return set;
}

DataSet& Noise()
{
    static DataSet set = {"Noise", MakeNoise(21), MakeNoise(22)};
    return set;
}

void Composite(Image& canvas, const Image& layer, uint32_t mode)
{
    CompositePixels(canvas.data(), kSize, kSize, 0, 0, layer.data(), kSize, kSize, 0, 0, mode, false, nullptr, false,
                    nullptr, VMRect(), -1, -1, 100, nullptr, 0, 0, nullptr);
}

// The blend of one pixel straight from the mode definitions, in long
// double (another arithmetic than the kernels' and the reference's doubles,
// written from the definitions alone): the exact values before they are
// stored, out[0..3] = R, G, B, A.
void FormulaPixel(const TQColor64& target, const TQColor64& source, uint32_t mode, long double out[4])
{
    typedef long double L;
    const L full = 65280;
    const L Sa = source.a / full, Da = target.a / full;
    const L Ra = Sa + Da - Sa * Da;
    const uint16_t s[3] = {source.r, source.g, source.b}, t[3] = {target.r, target.g, target.b};
    out[3] = mode == 13 ? (1 - Sa) * Da * full : Ra * full;
    for (int c = 0; c < 3; c++) {
        const L Sc = s[c] / full, Dc = t[c] / full, Sca = Sc * Sa, Dca = Dc * Da;
        const L rest = Sca * (1 - Da) + Dca * (1 - Sa);
        L X = 0;
        switch (mode) {
        case 0: out[c] = (t[c] * (1 - Sa) * Da + s[c] * Sa) / Ra; continue;
        case 1: X = Sca * Dca + rest; break;
        case 2: X = std::min(Sca + Dca, Sa * Da + rest); break;
        case 3: X = std::max(Dca - Sca, rest); break;
        case 4: X = Sca + Dca - Sca * Dca; break;
        case 5: X = Da > 2 * Dca ? 2 * Sca * Dca + rest : Sa * Da - 2 * (Sa - Sca) * (Da - Dca) + rest; break;
        case 6: X = (Sca * Dca + rest) * (1 - Dca) + (Sca + Dca - Sca * Dca) * Dca; break;
        case 7: X = Sa > 2 * Sca ? 2 * Sca * Dca + rest : Sa * Da - 2 * (Sa - Sca) * (Da - Dca) + rest; break;
        case 8: X = Sca * Da + Dca * Sa >= Sa * Da ? Sa * Da + rest : Dca * Sa / (1 - Sc) + rest; break;
        case 9: X = Sca * Da + Dca * Sa <= Sa * Da ? rest : (Sca * Da + Dca * Sa - Sa * Da) * Sa / Sca + rest; break;
        case 10: X = std::max(Sca * Da, Dca * Sa) + rest; break;
        case 11: X = std::min(Sca * Da, Dca * Sa) + rest; break;
        case 12: X = Sca + Dca - 2 * std::min(Sca * Da, Dca * Sa); break;
        default: out[c] = t[c]; continue;  // 13 and above: colour untouched
        }
        out[c] = X * full / Ra;
    }
}

// A stored channel is the exact value truncated; where that value lies
// within a hair of an integer, double arithmetic may land on either side.
bool StoredAs(uint16_t stored, long double exact)
{
    const long double hair = 1e-7L * (1 + fabsl(exact));
    return stored == (uint16_t)(int64_t)truncl(exact - hair) || stored == (uint16_t)(int64_t)truncl(exact + hair);
}

// The kernel's result against the reference's (bit for bit), and against
// the mode definitions evaluated independently (FormulaPixel, every third
// pixel), once per data set and mode.
bool CheckedAgainstReference(DataSet& set, uint32_t mode, std::string& error)
{
    Image fast = set.canvas, slow = set.canvas;
    Composite(fast, set.layer, mode);
    tqref::Composite(slow.data(), kSize, kSize, 0, 0, set.layer.data(), nullptr, kSize, kSize, 0, 0, mode, false,
                     nullptr, false, nullptr, VMRect(), -1, -1, 100, nullptr, 0, 0, nullptr);
    if (memcmp(fast.data(), slow.data(), kPixels * sizeof(TQColor64)) != 0) {
        error = std::string(set.name) + ": composite differs from the reference in mode " + std::to_string(mode);
        return false;
    }
    for (size_t i = 0; i < kPixels; i += 3) {
        const TQColor64& source = set.layer[i];
        const TQColor64& target = set.canvas[i];
        const TQColor64& got = fast[i];
        bool same;
        if (source.a == 0) {
            same = got.r == target.r && got.g == target.g && got.b == target.b && got.a == target.a;
        } else {
            long double exact[4];
            FormulaPixel(target, source, mode, exact);
            same = StoredAs(got.r, exact[0]) && StoredAs(got.g, exact[1]) && StoredAs(got.b, exact[2]) &&
                   StoredAs(got.a, exact[3]);
        }
        if (!same) {
            error = std::string(set.name) + ": composite differs from the mode's definition in mode " +
                    std::to_string(mode) + " at pixel " + std::to_string(i);
            return false;
        }
    }
    return true;
}

void BM_Composite(benchmark::State& state, DataSet& (*data)(), uint32_t mode)
{
    DataSet& set = data();
    std::string error;
    if (!CheckedAgainstReference(set, mode, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Image canvas = set.canvas;
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(canvas.data(), set.canvas.data(), kPixels * sizeof(TQColor64));
        state.ResumeTiming();
        Composite(canvas, set.layer, mode);
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ToArgb32(benchmark::State& state, DataSet& (*data)())
{
    DataSet& set = data();
    std::vector<uint32_t> argb(kPixels);
    CopyPixelsToArgb32(argb.data(), kSize, kSize, 0, 0, set.canvas.data(), kSize, kSize, 0, 0, -1, -1, false);
    for (size_t i = 0; i < kPixels; i++) {
        const TQColor64& c = set.canvas[i];
        const uint32_t expected = ((c.a + 127u) >> 8) << 24 | ((c.r + 127u) >> 8) << 16 | ((c.g + 127u) >> 8) << 8 |
                                  ((c.b + 127u) >> 8);
        if (argb[i] != expected) {
            state.SkipWithError("conversion to ARGB32 differs from its formula");
            return;
        }
    }
    for (auto _ : state) {
        CopyPixelsToArgb32(argb.data(), kSize, kSize, 0, 0, set.canvas.data(), kSize, kSize, 0, 0, -1, -1, false);
        benchmark::DoNotOptimize(argb.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// A plain copy of the canvas bytes, counted in the same pixels.
void BM_PlainCopy(benchmark::State& state)
{
    const Image& source = Painted().canvas;
    Image copy(kPixels);
    for (auto _ : state) {
        memcpy(copy.data(), source.data(), kPixels * sizeof(TQColor64));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

const char* const kModeNames[15] = {"0_Normal",   "1_Multiply",  "2_Add",        "3_Subtract", "4_Screen",
                                    "5_Overlay",  "6_SoftLight", "7_HardLight",  "8_ColorDodge", "9_ColorBurn",
                                    "10_Lighten", "11_Darken",   "12_Difference", "13_Erase",   "14_AlphaOnly"};

int RegisterAll()
{
    DataSet& (*sets[2])() = {&Painted, &Noise};
    const char* setNames[2] = {"Painted", "Noise"};
    for (int s = 0; s < 2; s++) {
        for (uint32_t mode = 0; mode < 15; mode++) {
            benchmark::RegisterBenchmark((std::string("Composite/") + setNames[s] + "/" + kModeNames[mode]).c_str(),
                                         BM_Composite, sets[s], mode)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark((std::string("ToArgb32/") + setNames[s]).c_str(), BM_ToArgb32, sets[s])
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("PlainCopy", BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
    return 0;
}

// Keeps each benchmark's rate: the median when repetitions are asked for,
// else the one run's.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("Mpx");
            if (it == run.counters.end()) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string& name = run.run_name.function_name;
            if (median) medians.insert(name);
            if (median || medians.count(name) == 0) rates[name] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    // --lanes=N (ours) is taken out before the library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (strncmp(argv[i], "--lanes=", 8) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        if (!SetBlendLanes((int32_t)atoi(argv[i] + 8))) {
            fprintf(stderr, "this processor does not run %s\n", argv[i]);
            return 1;
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.rates.count("PlainCopy") != 0) {
        const double copy = reporter.rates["PlainCopy"];
        printf("\nMegapixels per second, one thread, %d pixels per vector, and the ratio to a plain copy of "
               "the same pixels (%.1f Mpx/s)\n",
               (int)GetBlendLanes(), copy);
        printf("%-16s %10s %7s %10s %7s\n", "mode", "Painted", "ratio", "Noise", "ratio");
        for (uint32_t mode = 0; mode < 15; mode++) {
            printf("%-16s", kModeNames[mode]);
            for (const char* set : {"Painted", "Noise"}) {
                const std::string name = std::string("Composite/") + set + "/" + kModeNames[mode];
                if (reporter.rates.count(name) == 0) {
                    printf(" %10s %7s", "-", "-");
                    continue;
                }
                printf(" %10.1f %7.2f", reporter.rates[name], reporter.rates[name] / copy);
            }
            printf("\n");
        }
        for (const char* set : {"Painted", "Noise"}) {
            const std::string name = std::string("ToArgb32/") + set;
            if (reporter.rates.count(name) != 0)
                printf("%-16s %10.1f %7.2f\n", name.c_str(), reporter.rates[name], reporter.rates[name] / copy);
        }
    }
    benchmark::Shutdown();
    return 0;
}
