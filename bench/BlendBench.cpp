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
// the one-pixel-at-a-time reference of the tests, and the conversion with
// its plain formula; a mismatch stops the benchmark with an error.
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"
#include "tests/raster/pixels/BlendReference.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <random>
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

// The kernel's result against the reference's, once per data set and mode.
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

const int registered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
