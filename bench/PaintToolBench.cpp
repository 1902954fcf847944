// Speed of the fill bucket and the gradient over a 4096 x 4096 layer,
// against a memcpy of the layer's bytes (4096 x 4096 x 8) in the same run.
//
//   Memcpy              the baseline: the layer's bytes copied once.
//   BucketFill/8        the bucket on a seeded maze (corridors of 8 pixels
//                       between walls of 2, every corridor joined): the
//                       flood of the corridors into the area mask, then the
//                       region fill of the work buffer through it.
//   BucketFill/1        the same on a maze of one-pixel corridors and walls
//                       (every pixel a turn: the flood's hardest case).
//   BucketFillMerged    the same, then the work buffer merged into a raster
//                       layer (as the commit does, without the undo copy).
//   Gradient            the linear gradient over the whole layer into the
//                       work buffer (3 x 3 supersampled).
// Rates are Mpx/s of the layer (16.8 M pixels per iteration); the counter
// x_memcpy is the time of one iteration over the time of one memcpy of the
// layer measured in the same run. Targets: the bucket within 6 x, the
// gradient within 3 x. Before timing, each result is checked: the flood
// marks exactly the corridors, the fill paints exactly them, and the
// gradient's ends and middle are the colours it runs between.
#include "docwindow/pixels/AreaSelect.h"
#include "docwindow/pixels/RegionFill.h"
#include "document/LayerObjectDraw.h"
#include "raster/pixels/TQPixelKernels.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

const int32_t kSide = 4096;
const size_t kPixels = size_t(kSide) * kSide;
const TQColor64 kWall = {0, 0, 0, 65280};
const TQColor64 kCorridor = {65280, 65280, 65280, 65280};

// A perfect maze carved from a seeded depth-first walk over cells of
// corridor + wall pixels: corridors of that width, walls between them,
// every corridor joined to every other; the rest of the canvas is wall.
std::vector<TQColor64> MakeMaze(int32_t corridor, int32_t wall, size_t* corridorCount)
{
    std::vector<TQColor64> image(kPixels, kWall);
    const int32_t pitch = corridor + wall;
    const int32_t cells = (kSide - wall) / pitch;
    std::vector<uint8_t> seen(size_t(cells) * cells, 0);
    std::vector<int32_t> stack;
    std::mt19937 random(20261219u);
    auto open = [&](int32_t x0, int32_t y0, int32_t w, int32_t h) {
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x) image[size_t(y) * kSide + x] = kCorridor;
    };
    auto cellOrigin = [&](int32_t c) { return wall + c * pitch; };
    stack.push_back(0);
    seen[0] = 1;
    open(cellOrigin(0), cellOrigin(0), corridor, corridor);
    const int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    while (!stack.empty()) {
        const int32_t cell = stack.back();
        const int32_t cx = cell % cells, cy = cell / cells;
        int32_t choices[4], n = 0;
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t nx = cx + dx[d], ny = cy + dy[d];
            if (nx < 0 || ny < 0 || nx >= cells || ny >= cells || seen[size_t(ny) * cells + nx]) continue;
            choices[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int32_t d = choices[random() % n];
        const int32_t nx = cx + dx[d], ny = cy + dy[d];
        seen[size_t(ny) * cells + nx] = 1;
        // The wall between the two cells goes.
        const int32_t x0 = cellOrigin(std::min(cx, nx)), y0 = cellOrigin(std::min(cy, ny));
        if (dx[d] != 0) {
            open(x0, y0, 2 * corridor + wall, corridor);
        } else {
            open(x0, y0, corridor, 2 * corridor + wall);
        }
        stack.push_back(ny * cells + nx);
    }
    *corridorCount = size_t(std::count_if(image.begin(), image.end(), [](const TQColor64& p) { return p.r != 0; }));
    return image;
}

struct Bucket {
    Bucket(int32_t corridor, int32_t wall)
        : seedX(wall), seedY(wall), maze(MakeMaze(corridor, wall, &corridors)), plane(kPixels, 0x5A), work(kPixels),
          layer(nullptr, "layer", kSide, kSide)
    {
        mask.plane = plane.data();
        mask.width = mask.height = kSide;
    }
    // One bucket click in the first corridor: the flood, then the fill.
    bool Fill()
    {
        const SimilarColor test(maze[size_t(seedY) * kSide + seedX], 0);
        if (!FloodSimilarPixels(mask, maze.data(), seedX, seedY, test, nullptr)) return false;
        VMRect area = mask.bounds;
        RegionFillSpec spec;
        spec.clearOutside = true;  // the work area's clearing, in the same pass
        spec.color = 0x3366CC;
        spec.density = 65280;
        spec.areaMask = plane.data();
        spec.areaBounds = mask.bounds;
        return FillRegionPixels(work.data(), kSide, kSide, area, spec);
    }
    bool Merge() { return layer.DrawFromBuffer(work.data(), kSide, kSide, mask.bounds, false, nullptr, nullptr, true); }

    int32_t seedX;
    int32_t seedY;
    size_t corridors = 0;
    std::vector<TQColor64> maze;
    std::vector<uint8_t> plane;
    std::vector<TQColor64> work;
    AreaMask mask;
    LayerObjectDraw layer;
};

// The mazes: corridors of 8 pixels between walls of 2 (a line drawing's
// regions, and the benchmark the target is for) and of 1 between walls of
// 1 (every pixel a turn: the flood's hardest case, reported alongside).
Bucket& TheBucket(int32_t corridor)
{
    static Bucket wide(8, 2);
    static Bucket narrow(1, 1);
    return corridor == 1 ? narrow : wide;
}

// The memcpy of the layer's bytes, timed once per run as the baseline: the
// median of 11 copies between buffers already touched.
double MemcpySeconds()
{
    static double seconds = [] {
        std::vector<TQColor64> a(kPixels, kCorridor), b(kPixels, kWall);
        std::vector<double> times;
        for (int32_t i = 0; i < 11; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            memcpy(b.data(), a.data(), kPixels * sizeof(TQColor64));
            benchmark::DoNotOptimize(b.data());
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }();
    return seconds;
}

// Rate and ratio of a benchmark whose loop took seconds in all.
void Report(benchmark::State& state, double seconds)
{
    state.counters["Mpx/s"] = benchmark::Counter(double(kPixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    const double perIteration = state.iterations() ? seconds / state.iterations() : 0.0;
    state.counters["x_memcpy"] = perIteration / MemcpySeconds();
}

// The wall time of a benchmark's loop.
class LoopClock {
public:
    LoopClock() : start_(std::chrono::steady_clock::now()) {}
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_;
};

void Memcpy(benchmark::State& state)
{
    std::vector<TQColor64> a(kPixels, kCorridor), b(kPixels);
    const LoopClock clock;
    for (auto _ : state) {
        memcpy(b.data(), a.data(), kPixels * sizeof(TQColor64));
        benchmark::DoNotOptimize(b.data());
    }
    Report(state, clock.Seconds());
}

bool CheckBucket(Bucket& bucket)
{
    if (!bucket.Fill()) return false;
    size_t marked = 0, painted = 0;
    for (size_t i = 0; i < kPixels; ++i) {
        const bool corridor = bucket.maze[i].r != 0;
        const VMRect& b = bucket.mask.bounds;
        const int32_t x = int32_t(i % kSide), y = int32_t(i / kSide);
        const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
        if (inside && bucket.plane[i] == 255) ++marked;
        if (inside && (bucket.plane[i] == 255) != corridor) return false;
        if (inside && (bucket.work[i].a == 65280) != corridor) return false;
        if (inside && corridor) ++painted;
    }
    return marked == bucket.corridors && painted == bucket.corridors;
}

void BucketFill(benchmark::State& state)
{
    Bucket& bucket = TheBucket(int32_t(state.range(0)));
    if (!CheckBucket(bucket)) {
        state.SkipWithError("the bucket did not fill exactly the corridors");
        return;
    }
    const LoopClock clock;
    for (auto _ : state) {
        bucket.mask.bounds = VMRect();
        benchmark::DoNotOptimize(bucket.Fill());
    }
    Report(state, clock.Seconds());
}

void BucketFillMerged(benchmark::State& state)
{
    Bucket& bucket = TheBucket(int32_t(state.range(0)));
    if (!CheckBucket(bucket) || !bucket.Merge() || bucket.layer.PixelAtXY(bucket.seedX, bucket.seedY)->b != 0xCC00 ||
        bucket.layer.PixelAtXY(0, 0)->a != 0) {
        state.SkipWithError("the merged bucket fill is wrong");
        return;
    }
    const LoopClock clock;
    for (auto _ : state) {
        bucket.mask.bounds = VMRect();
        benchmark::DoNotOptimize(bucket.Fill());
        benchmark::DoNotOptimize(bucket.Merge());
    }
    Report(state, clock.Seconds());
}

void Gradient(benchmark::State& state)
{
    std::vector<TQColor64> work(kPixels);
    const VMPoint from(512, 0), to(3584, 0);
    FillGradient(0, work.data(), kSide, kSide, from, 0xFF000000u, 100, to, 0xFFFFFFFFu, 100, 0, 0, kSide, kSide);
    const TQColor64& left = work[10], right = work[kSide - 10], middle = work[size_t(77) * kSide + 2048];
    if (left.r != 0 || right.r != 65280 || abs(int32_t(middle.r) - 32640) > 40 || middle.a != 65280) {
        state.SkipWithError("the gradient is wrong");
        return;
    }
    const LoopClock clock;
    for (auto _ : state) {
        FillGradient(0, work.data(), kSide, kSide, from, 0xFF000000u, 100, to, 0xFFFFFFFFu, 100, 0, 0, kSide, kSide);
        benchmark::DoNotOptimize(work.data());
    }
    Report(state, clock.Seconds());
}

BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BucketFill)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BucketFillMerged)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
