// Colour reduction speed and error: a generated 2048 x 2048 photograph-like
// image (gradients, soft discs, noise) reduced to 256 and to 16 colours with
// each mapping of ReduceColors (nearest, ordered dither, error diffusion
// small and large, and the gradual palette with nearest mapping), side by
// side with libimagequant (Debian's libimagequant-dev) on the same pixels:
// quantise and remap without dithering and with its full dithering, at its
// default speed.
//
// Both run on one thread: the peer's OpenMP threads are limited by running
// the benchmark with OMP_NUM_THREADS=1 (main starts itself again with it
// set when it is not).
//
// Before timing, every configuration is run once and checked: at most the
// asked colours, every index inside the palette, and a mean squared error
// against the source (over red, green and blue) below a loose bound. The
// table at the end gives each one's time, its error and the time ratio to
// the peer at the same colour count (nearest against the peer without
// dithering, the others against the peer with dithering).
#include <benchmark/benchmark.h>

#include <libimagequant.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/common/TQColorPalette.h"
#include "tests/plugins/common/ColorTestSupport.h"

namespace {

const int32_t kSize = 2048;

TQBitmap& Photo()
{
    static TQBitmap* photo = colortest::PhotoLike(kSize, kSize, 2024);
    return *photo;
}

// Mean squared error over red, green and blue of an index image against
// the source.
double ColourError(const TQBitmap& source, const uint32_t* palette, const uint8_t* indices, int32_t stride)
{
    double sum = 0;
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            const uint32_t s = source.pixels[static_cast<size_t>(y) * source.width + x];
            const uint32_t r = palette[indices[static_cast<size_t>(y) * stride + x]];
            for (int c = 0; c < 3; ++c) {
                const double d = double((s >> (8 * c)) & 0xFF) - double((r >> (8 * c)) & 0xFF);
                sum += d * d;
            }
        }
    }
    return sum / (double(source.width) * source.height * 3);
}

struct Outcome {
    int32_t colours = 0;
    double error = -1;
    bool ok = false;
};

// Ours: the codec's entry (alpha forced opaque) with a dither kind, or the
// gradual palette (dither -1).
Outcome RunOurs(int32_t bits, int32_t dither, bool measure)
{
    Outcome o;
    std::unique_ptr<TQBitmap> result(
        ReduceColors(&Photo(), dither < 0 ? 1 : -1, bits, dither < 0 ? 0 : dither, dither < 0));
    if (!result) return o;
    o.colours = result->paletteCount;
    o.ok = o.colours >= 1 && o.colours <= (1 << bits);
    for (int32_t y = 0; measure && o.ok && y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            if (result->rows[static_cast<size_t>(y) * result->GetStride() + x] >= o.colours) o.ok = false;
    if (measure) o.error = ColourError(Photo(), result->pixels, result->rows, result->GetStride());
    return o;
}

// The peer: quantise and remap the same pixels (RGBA bytes).
Outcome RunPeer(int32_t colours, bool dither, bool measure)
{
    static std::vector<uint8_t> rgba;
    if (rgba.empty()) {
        rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
        for (size_t i = 0; i < static_cast<size_t>(kSize) * kSize; ++i) {
            const uint32_t w = Photo().pixels[i];
            rgba[i * 4 + 0] = uint8_t(w >> 16);
            rgba[i * 4 + 1] = uint8_t(w >> 8);
            rgba[i * 4 + 2] = uint8_t(w);
            rgba[i * 4 + 3] = uint8_t(w >> 24);
        }
    }
    Outcome o;
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, colours);
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), kSize, kSize, 0);
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) == LIQ_OK) {
        liq_set_dithering_level(result, dither ? 1.0f : 0.0f);
        std::vector<uint8_t> indices(static_cast<size_t>(kSize) * kSize);
        if (liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK) {
            const liq_palette* p = liq_get_palette(result);
            o.colours = static_cast<int32_t>(p->count);
            o.ok = o.colours >= 1 && o.colours <= colours;
            if (measure) {
                uint32_t words[256] = {};
                for (unsigned i = 0; i < p->count; ++i)
                    words[i] = colortest::Argb(p->entries[i].a, p->entries[i].r, p->entries[i].g, p->entries[i].b);
                o.error = ColourError(Photo(), words, indices.data(), kSize);
            }
            benchmark::DoNotOptimize(indices.data());
        }
        liq_result_destroy(result);
    }
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    return o;
}

struct Config {
    std::string name;
    bool peer;
    int32_t bits;    // colours = 2^bits
    int32_t dither;  // ours: 0..3, -1 gradual; peer: 0 or 1
};

std::vector<Config> Configs()
{
    std::vector<Config> list;
    for (int32_t bits : {8, 4}) {
        const std::string n = std::to_string(1 << bits);
        list.push_back({"Ours/" + n + "/nearest", false, bits, 0});
        list.push_back({"Ours/" + n + "/pattern", false, bits, 1});
        list.push_back({"Ours/" + n + "/diffused-small", false, bits, 2});
        list.push_back({"Ours/" + n + "/diffused-large", false, bits, 3});
        list.push_back({"Ours/" + n + "/gradual", false, bits, -1});
        list.push_back({"Peer/" + n + "/none", true, bits, 0});
        list.push_back({"Peer/" + n + "/dithered", true, bits, 1});
    }
    return list;
}

Outcome Run(const Config& c, bool measure)
{
    return c.peer ? RunPeer(1 << c.bits, c.dither != 0, measure) : RunOurs(c.bits, c.dither, measure);
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type == Run::RT_Aggregate) continue;
            seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Milliseconds(const std::string& name) const
    {
        const auto it = seconds.find(name);
        return it == seconds.end() ? -1.0 : it->second;
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    // One thread for the peer too (libgomp reads the variable when loaded).
    if (!getenv("OMP_NUM_THREADS")) {
        setenv("OMP_NUM_THREADS", "1", 1);
        execv("/proc/self/exe", argv);
    }
    const std::vector<Config> configs = Configs();
    std::map<std::string, Outcome> checked;
    bool failed = false;
    for (const Config& c : configs) {
        const Outcome o = Run(c, true);
        // Loose bounds: a photograph at 256 colours within a few levels, at
        // 16 within a few tens.
        const double bound = c.bits == 8 ? 80.0 : 1000.0;
        if (!o.ok || o.error < 0 || o.error > bound) {
            fprintf(stderr, "%s: check failed (%d colours, error %.2f)\n", c.name.c_str(), o.colours, o.error);
            failed = true;
        }
        checked[c.name] = o;
    }
    if (failed) return 1;
    for (const Config& c : configs) {
        benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(Run(c, false).colours);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n%-26s %10s %8s %10s %10s\n", "configuration", "time ms", "colours", "MSE (RGB)", "vs peer");
    for (const Config& c : configs) {
        const double t = reporter.Milliseconds(c.name);
        if (t < 0) continue;
        const std::string n = std::to_string(1 << c.bits);
        const std::string peer = "Peer/" + n + (c.dither == 0 || c.dither == -1 ? "/none" : "/dithered");
        const double p = reporter.Milliseconds(peer);
        const Outcome& o = checked[c.name];
        if (c.peer || p <= 0)
            printf("%-26s %10.1f %8d %10.2f %10s\n", c.name.c_str(), t, o.colours, o.error, "");
        else
            printf("%-26s %10.1f %8d %10.2f %9.2fx\n", c.name.c_str(), t, o.colours, o.error, t / p);
    }
    benchmark::Shutdown();
    return 0;
}
