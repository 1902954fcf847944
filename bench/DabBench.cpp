// Dab stamping speed: soft round dabs of radius 12, 40 and 100 pixels along
// one long curved stroke across a 4096 x 4096 work buffer, stamped by the
// brush tip's scaled stamp (the path every soft stroke takes) and, as the
// reference, drawn with libmypaint into its fixed tiled surface of the same
// size. Same dab centres, radius, colour and opacity for both; one thread
// (libmypaint's tile processing is held to one OpenMP thread). Dabs are
// spaced a tenth of the diameter apart, as the default brush spaces them,
// and laid over each other (build-up).
//
// Figures: megapixels of dab area (pi r^2 per dab) per second, and the
// ratio of the two. The .../pressure runs change the radius from dab to dab
// (within 80..100 %, as pen pressure does), so no dab has the shape of the
// one before it; the others keep it, as a mouse or a pen without size
// pressure does. Before anything is timed, dabs of each radius are
// stamped on a small buffer by the fast stamp and by the plain 100-sample
// restatement of the tests, and compared bit for bit; libmypaint's stroke
// must have changed the surface on the stroke and nowhere far from it.
//
// The stamp blends with the widest vector form the processor has;
// --lanes=2 times the two-pixel (SSE2) form instead.
#include "document/BrushTip.h"
#include "document/BrushTip_p.h"
#include "tests/document/DabReference.h"

extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#include <mypaint-tiled-surface.h>
}

#include <benchmark/benchmark.h>
#include <math.h>
#include <omp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const int32_t kSide = 4096;
const double kPi = 3.14159265358979323846;
const uint32_t kColour = 0x3366CC;  // 0.2, 0.4, 0.8
const double kOpacity = 0.5;
// The tip: full coverage out to 0.55 of the radius (inner ratio 0.55), then
// a soft rim over the outer 45 %. libmypaint's hardness shapes its dabs
// otherwise: the opacity falls from the centre on, linearly in (d / r)^2,
// from 1 to the hardness at (d / r)^2 = hardness (the knee, here at 0.74 of
// the radius), then linearly to 0 at the rim. Both dabs are soft round dabs
// of the same radius; hardness 0.55 is the comparable setting, not the same
// profile.
const int32_t kSoftEdgePosition = 50;
const float kHardness = 0.55f;

struct Dab {
    double x, y, radius;
};

// Centres along a sine wave across the buffer, a tenth of the diameter
// apart along the curve.
std::vector<Dab> MakeStroke(double radius, bool pressure)
{
    std::vector<Dab> dabs;
    const double spacing = 0.2 * radius;
    const double margin = radius + 8;
    double x = margin, carry = 0.0;
    double lastX = x, lastY = kSide / 2.0;
    dabs.push_back({lastX, lastY, radius});
    while (x < kSide - margin) {
        x += 0.05;
        const double y = kSide / 2.0 + (kSide / 2.0 - margin - 8) * sin(x / 520.0);
        carry += hypot(x - lastX, y - lastY);
        lastX = x;
        lastY = y;
        if (carry >= spacing) {
            const double r = pressure ? radius * (0.9 + 0.1 * sin(dabs.size() * 0.7)) : radius;
            dabs.push_back({x, y, r});
            carry = 0.0;
        }
    }
    return dabs;
}

struct Work {
    std::vector<TQColor64> buffer;
    Work() : buffer((size_t)kSide * kSide, TQColor64{0, 0, 0, 0}) {}
};

Work& SharedWork()
{
    static Work work;
    return work;
}

bool MakeTip(BrushTip& tip, double radius)
{
    tip.softEdge = true;
    tip.buildUp = true;
    tip.size = (float)(2 * radius);
    return tip.CreateRoundMask((int32_t)ceil(2 * radius), kSoftEdgePosition);
}

// The fast stamp against the plain one on a small buffer: dabs with
// different sub-pixel centres, blended over each other.
bool CheckStamp(const BrushTip& tip, double radius)
{
    const int32_t side = (int32_t)(2 * radius) + 40;
    std::vector<TQColor64> fast((size_t)side * side, TQColor64{0, 0, 0, 0}), plain = fast;
    const int32_t density = (int32_t)(kOpacity * 65280);
    // Dabs of changing size, then of one size at every sub-pixel phase (the
    // shapes the stamp keeps).
    for (int32_t i = 0; i < 27; ++i) {
        const double x = side / 2.0 + i * 0.37 - 1.1, y = side / 2.0 - i * 0.53 + 0.9;
        const int32_t x10 = (int32_t)(10 * x), y10 = (int32_t)(10 * y);
        const int32_t d10 = (int32_t)(20 * radius) - (i < 7 ? 3 * i : 0);
        tip.StampDabScaled(fast.data(), side, side, x10, y10, d10, kColour, density, 0, true, nullptr, nullptr,
                           nullptr);
        dabref::StampScaled(tip, plain.data(), side, side, x10, y10, d10, kColour, density, 0, true);
    }
    return memcmp(fast.data(), plain.data(), fast.size() * sizeof(TQColor64)) == 0 &&
           fast[(size_t)side / 2 * side + side / 2].a > 0;
}

double DabArea(const std::vector<Dab>& dabs)
{
    double area = 0.0;
    for (const Dab& dab : dabs) area += kPi * dab.radius * dab.radius;
    return area;
}

void BM_BrushTip(benchmark::State& state, double radius, bool pressure)
{
    BrushTip tip;
    if (!MakeTip(tip, radius)) {
        state.SkipWithError("no mask");
        return;
    }
    if (!CheckStamp(tip, radius)) {
        state.SkipWithError("fast stamp differs from the plain 100-sample stamp");
        return;
    }
    const std::vector<Dab> dabs = MakeStroke(radius, pressure);
    std::vector<TQColor64>& buffer = SharedWork().buffer;
    memset(buffer.data(), 0, buffer.size() * sizeof(TQColor64));
    const int32_t density = (int32_t)(kOpacity * 65280);
    for (auto _ : state) {
        VMRect touched;
        for (const Dab& dab : dabs) {
            tip.StampDabScaled(buffer.data(), kSide, kSide, (int32_t)(10 * dab.x), (int32_t)(10 * dab.y),
                               (int32_t)(20 * dab.radius), kColour, density, 0, true, &touched, nullptr, nullptr);
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] =
        benchmark::Counter(DabArea(dabs) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// One pixel of libmypaint's surface (four 15-bit premultiplied channels).
uint64_t MyPaintPixel(MyPaintFixedTiledSurface* surface, int32_t x, int32_t y)
{
    MyPaintTiledSurface* tiled = (MyPaintTiledSurface*)surface;
    const int32_t tile = MYPAINT_TILE_SIZE;
    MyPaintTileRequest request;
    mypaint_tile_request_init(&request, 0, x / tile, y / tile, TRUE);
    tiled->tile_request_start(tiled, &request);
    uint64_t pixel = 0;
    if (request.buffer) memcpy(&pixel, request.buffer + ((y % tile) * tile + x % tile) * 4, sizeof(pixel));
    tiled->tile_request_end(tiled, &request);
    return pixel;
}

void DrawMyPaintStroke(MyPaintSurface* surface, const std::vector<Dab>& dabs)
{
    mypaint_surface_begin_atomic(surface);
    for (const Dab& dab : dabs) {
        mypaint_surface_draw_dab(surface, (float)dab.x, (float)dab.y, (float)dab.radius, 0.2f, 0.4f, 0.8f,
                                 (float)kOpacity, kHardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    }
    mypaint_surface_end_atomic(surface, nullptr);
}

void BM_MyPaint(benchmark::State& state, double radius, bool pressure)
{
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
    if (!fixed) {
        state.SkipWithError("no libmypaint surface");
        return;
    }
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    const std::vector<Dab> dabs = MakeStroke(radius, pressure);
    DrawMyPaintStroke(surface, dabs);
    const Dab& middle = dabs[dabs.size() / 2];
    // The surface starts out filled: the stroke must have changed it where
    // it ran and nowhere far from it.
    if (MyPaintPixel(fixed, (int32_t)middle.x, (int32_t)middle.y) == MyPaintPixel(fixed, 2, 2) ||
        MyPaintPixel(fixed, 2, 2) != MyPaintPixel(fixed, kSide - 3, 2)) {
        mypaint_surface_unref(surface);
        state.SkipWithError("libmypaint drew no stroke");
        return;
    }
    for (auto _ : state) {
        DrawMyPaintStroke(surface, dabs);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] =
        benchmark::Counter(DabArea(dabs) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    mypaint_surface_unref(surface);
}

// Keeps each benchmark's rate for the summary: the median when
// repetitions are asked for, else the one run's.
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

const int kRadii[3] = {12, 40, 100};

} // namespace

int main(int argc, char** argv)
{
    omp_set_num_threads(1);
    // --lanes=N (ours) is taken out before the library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (strncmp(argv[i], "--lanes=", 8) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        if (!brushtip::SetBuildUpLanes((int32_t)atoi(argv[i] + 8))) {
            fprintf(stderr, "this processor does not run %s\n", argv[i]);
            return 1;
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    for (bool pressure : {false, true}) {
        for (int radius : kRadii) {
            const std::string r = "r" + std::to_string(radius) + (pressure ? "/pressure" : "");
            benchmark::RegisterBenchmark(("Dab/BrushTip/" + r).c_str(), BM_BrushTip, (double)radius, pressure)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Dab/libmypaint/" + r).c_str(), BM_MyPaint, (double)radius, pressure)
                ->Unit(benchmark::kMillisecond);
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\nMegapixels of dab area per second, one thread\n");
    printf("%-14s %14s %14s %8s\n", "radius", "BrushTip", "libmypaint", "ratio");
    for (bool pressure : {false, true}) {
        for (int radius : kRadii) {
            const std::string r = "r" + std::to_string(radius) + (pressure ? "/pressure" : "");
            const std::string own = "Dab/BrushTip/" + r, other = "Dab/libmypaint/" + r;
            if (reporter.rates.count(own) == 0 || reporter.rates.count(other) == 0) continue;
            const double a = reporter.rates[own], b = reporter.rates[other];
            printf("%-14s %14.1f %14.1f %8.2f\n", r.c_str(), a, b, a / b);
        }
    }
    benchmark::Shutdown();
    return 0;
}
