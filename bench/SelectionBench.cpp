// The selection on a 4096 x 4096 layer: the magic wand over a noisy region
// (the flood and the merge, and with the copy of the layer's pixels the
// document makes first), selection by colour over the canvas, shrinking and
// expanding by 1, 8 and 32 pixels (and by the same of the selection
// feathered by 8, whose soft edge takes the general path), and feathering
// by 8 and 32,
// each merged into a selection plane as the document does (Mpx/s of
// canvas).
//
// The layer: grey noise (+-6 of 255 in each channel) with an ellipse of
// another grey's noise covering 60 % of it; the wand's tolerance takes in
// the noise's spread, not the other grey, so it selects the ellipse. Baselines in the
// same run: a memcpy of the selection plane (16 MB) and of the layer's
// pixels (128 MB). The ratios printed at the end are each operation's time
// over each memcpy's; the target is at most 10 times the layer's memcpy,
// and shrink and expand costs that grow less than linearly with the radius
// (their 32 / 1 time ratio is printed too). ExpandSoftCellByCell sums
// the windows of selected pixels cell by cell instead of from prefix rows
// (what the soft expand did before), after checking that both give the
// same bytes over the whole plane.
//
// Before timing, each result is checked: the wand and the colour selection
// select exactly the ellipse; shrink and expand agree on sampled pixels with
// the distance to the nearest edge pixel found by search; the feather agrees
// on sampled pixels with its kernel summed in full.
#include "bench/MedianReporter.h"
#include "docwindow/pixels/AreaSelect.h"
#include "docwindow/pixels/SelectionDistance.h"
#include "docwindow/pixels/SelectionDistance_p.h"
#include "docwindow/pixels/SelectionMask.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerOwner.h"
#include "raster/pixels/TQPixelKernels.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

const int32_t kSide = 4096;
const size_t kPixels = static_cast<size_t>(kSide) * kSide;
// On the 16-bit scale: the noise's spread (12 of 255) from any seed pixel,
// far from the other grey (64 of 255 away).
const int32_t kTolerance = 13 * 256;

struct Setup {
    LayerOwner owner;
    LayerObjectDraw* layer = nullptr;
    std::vector<TQColor64> source;     // the layer's pixels as the colour test reads them
    std::vector<uint8_t> area;         // plane 1
    std::vector<uint8_t> selection;    // plane 0: the wand's result
    std::vector<uint8_t> soft;         // the wand's result feathered by 8
    std::vector<uint8_t> target;       // where the timed merges go
    std::vector<uint8_t> scratch;      // the third buffer
    SelectionPlane wand;               // the selection over `selection`
    SelectionPlane feathered;          // over `soft`
    int32_t ellipseCount = 0;
    VMPoint seed{kSide / 2, kSide / 2};
    bool ok = false;

    Setup()
        : source(kPixels), area(kPixels), selection(kPixels), soft(kPixels), target(kPixels),
          scratch(static_cast<size_t>(kSide) * kSide * 8 + static_cast<size_t>(kSide) * 16)
    {
        layer = new LayerObjectDraw(&owner, "noise", kSide, kSide);
        layer->Acquire();
        const int32_t block = layer->CoverRect(VMRect(0, 0, kSide, kSide));
        if (block < 0) return;
        TQColor64* pixels = layer->GetBlock(block)->GetPixels();
        std::mt19937 rng(7);
        const double rx = kSide * 0.45, ry = kSide * 0.42;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const double dx = (x - kSide / 2) / rx, dy = (y - kSide / 2) / ry;
                const bool inside = dx * dx + dy * dy < 1.0;
                ellipseCount += inside;
                const int32_t base = inside ? 0xA0 : 0x60;
                TQColor64& p = pixels[static_cast<size_t>(y) * kSide + x];
                p.r = static_cast<uint16_t>((base + static_cast<int32_t>(rng() % 13) - 6) << 8);
                p.g = static_cast<uint16_t>((base + static_cast<int32_t>(rng() % 13) - 6) << 8);
                p.b = static_cast<uint16_t>((base + static_cast<int32_t>(rng() % 13) - 6) << 8);
                p.a = 65280;
            }
        CopyLayer();
        wand.plane = selection.data();
        wand.width = kSide;
        wand.height = kSide;
        ok = true;
    }
    ~Setup()
    {
        if (layer) layer->Release();
    }
    // What the document does before a colour test on a layer.
    void CopyLayer()
    {
        FillPixelRect(source.data(), kSide, kSide, 0, 0, 0, kSide, kSide);
        const VMRect canvas(0, 0, kSide, kSide);
        layer->CopyToPixels(source.data(), canvas, &canvas);
    }
    AreaMask Area()
    {
        AreaMask mask;
        mask.plane = area.data();
        mask.width = kSide;
        mask.height = kSide;
        return mask;
    }
    SelectionPlane Target()
    {
        SelectionPlane s;
        s.plane = target.data();
        s.width = kSide;
        s.height = kSide;
        // What the last merge left (replace clears within its bounds).
        s.count = targetCount;
        s.bounds = targetBounds;
        return s;
    }
    void Keep(const SelectionPlane& s)
    {
        targetCount = s.count;
        targetBounds = s.bounds;
    }
    // The wand: flood and merge into the target.
    bool Wand(VMRect& bounds)
    {
        AreaMask mask = Area();
        const SimilarColor test(source[static_cast<size_t>(seed.y) * kSide + seed.x], kTolerance);
        if (!FloodSimilarPixels(mask, source.data(), seed.x, seed.y, test, nullptr)) return false;
        bounds = mask.bounds;
        SelectionPlane s = Target();
        MergeAreaIntoSelection(s, area.data(), mask.bounds, 0, kSelectReplace, scratch.data(), scratch.size());
        Keep(s);
        return true;
    }
    void ByColor()
    {
        AreaMask mask = Area();
        const SimilarColor test(source[static_cast<size_t>(seed.y) * kSide + seed.x], kTolerance);
        SelectSimilarPixels(mask, source.data(), VMRect(0, 0, kSide, kSide), test, nullptr);
        SelectionPlane s = Target();
        MergeAreaIntoSelection(s, area.data(), mask.bounds, 0, kSelectReplace, scratch.data(), scratch.size());
        Keep(s);
    }
    bool Resize(int32_t radius, bool expand, bool ofSoft = false)
    {
        SelectionDistanceJob job;
        job.selection = ofSoft ? soft.data() : selection.data();
        job.area = area.data();
        job.width = kSide;
        job.height = kSide;
        job.bounds = ofSoft ? feathered.bounds : wand.bounds;
        job.radius = radius;
        job.scratch = scratch.data();
        job.scratchBytes = scratch.size();
        VMRect region;
        if (!(expand ? ExpandSelectionArea(job, region) : ShrinkSelectionArea(job, region))) return false;
        SelectionPlane s = Target();
        MergeAreaIntoSelection(s, area.data(), region, 0, kSelectReplace, scratch.data(), scratch.size());
        Keep(s);
        return true;
    }
    void Feather(int32_t feather)
    {
        // The wand's selection as the area (as Blur does with the selection).
        const VMRect b(wand.bounds.left, wand.bounds.top, wand.bounds.right + 1, wand.bounds.bottom + 1);
        SelectionPlane s = Target();
        MergeAreaIntoSelection(s, selection.data(), b, feather, kSelectReplace, scratch.data(), scratch.size());
        Keep(s);
    }
    uint8_t TargetAt(int32_t x, int32_t y) const { return target[static_cast<size_t>(y) * kSide + x]; }
    uint8_t SelectedAt(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide) return 0;
        return selection[static_cast<size_t>(y) * kSide + x];
    }
    bool Edge(int32_t x, int32_t y) const
    {
        if (!SelectedAt(x, y)) return false;
        const VMRect& b = wand.bounds;
        if (x == b.left || x == b.right || y == b.top || y == b.bottom) return true;
        return !SelectedAt(x - 1, y) || !SelectedAt(x + 1, y) || !SelectedAt(x, y - 1) || !SelectedAt(x, y + 1);
    }
    // The squared distance to the nearest edge pixel within reach, or -1.
    int64_t EdgeDistance2(int32_t x, int32_t y, int32_t reach) const
    {
        int64_t best = -1;
        for (int32_t j = y - reach; j <= y + reach; ++j)
            for (int32_t i = x - reach; i <= x + reach; ++i) {
                if (i < 0 || j < 0 || i >= kSide || j >= kSide || !Edge(i, j)) continue;
                const int64_t d2 = static_cast<int64_t>(i - x) * (i - x) + static_cast<int64_t>(j - y) * (j - y);
                if (best < 0 || d2 < best) best = d2;
            }
        return best;
    }

    int32_t targetCount = 0;
    VMRect targetBounds;
};

Setup& Data()
{
    static Setup setup;
    return setup;
}

int32_t CountTarget()
{
    int32_t n = 0;
    for (uint8_t v : Data().target) n += v != 0;
    return n;
}

// The wand's selection, made once for the shrink, expand and feather runs.
bool PrepareWandSelection(std::string& error)
{
    Setup& d = Data();
    if (!d.ok) {
        error = "the layer could not be made";
        return false;
    }
    if (d.wand.count > 0) return true;
    VMRect bounds;
    if (!d.Wand(bounds)) {
        error = "the flood ran out of memory";
        return false;
    }
    memcpy(d.selection.data(), d.target.data(), kPixels);
    RecountSelectionPlane(d.wand, true);
    if (d.wand.count != d.ellipseCount || CountTarget() != d.ellipseCount) {
        error = "the wand did not select the ellipse";
        return false;
    }
    d.Feather(8);
    memcpy(d.soft.data(), d.target.data(), kPixels);
    d.feathered.plane = d.soft.data();
    d.feathered.width = kSide;
    d.feathered.height = kSide;
    RecountSelectionPlane(d.feathered, true);
    return true;
}

// Sampled pixels against the distance found by search (hard selection).
bool CheckResize(int32_t radius, bool expand, std::string& error)
{
    Setup& d = Data();
    std::mt19937 rng(radius * 2 + expand);
    const VMRect& b = d.wand.bounds;
    int32_t checked = 0;
    for (int32_t k = 0; k < 40000 && checked < 3000; ++k) {
        // Near the boundary, where the answers differ.
        const int32_t x = b.left - 40 + static_cast<int32_t>(rng() % static_cast<uint32_t>(b.right - b.left + 80));
        const int32_t y = kSide / 2 + static_cast<int32_t>(rng() % 200) - 100;
        if (x < 0 || x >= kSide) continue;
        const int64_t d2 = d.EdgeDistance2(x, y, radius + 2);
        bool expected;
        if (expand)
            expected = d.SelectedAt(x, y) || (d2 >= 0 && d2 < static_cast<int64_t>(radius + 1) * (radius + 1));
        else
            expected = d.SelectedAt(x, y) && (d2 < 0 || d2 > static_cast<int64_t>(radius - 1) * (radius - 1));
        const uint8_t got = d.TargetAt(x, y);
        if (got != (expected ? 255 : 0)) {
            error = "shrink or expand differs from the distance at a sampled pixel";
            return false;
        }
        ++checked;
    }
    return true;
}

bool CheckFeather(int32_t feather, std::string& error)
{
    Setup& d = Data();
    std::mt19937 rng(feather);
    const VMRect b(d.wand.bounds.left, d.wand.bounds.top, d.wand.bounds.right + 1, d.wand.bounds.bottom + 1);
    for (int32_t k = 0; k < 400; ++k) {
        const int32_t x = b.left - feather + static_cast<int32_t>(rng() % static_cast<uint32_t>(b.right - b.left + 2 * feather));
        const int32_t y = kSide / 2 + static_cast<int32_t>(rng() % 64) - 32;
        if (x < 0 || x >= kSide) continue;
        if (d.TargetAt(x, y) != FeatherValueAt(d.selection.data(), kSide, b, feather, x, y)) {
            error = "the feather differs from its kernel at a sampled pixel";
            return false;
        }
    }
    return true;
}

void Report(benchmark::State& state)
{
    state.counters["Mpx"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Wand(benchmark::State& state, bool withCopy)
{
    std::string error;
    if (!PrepareWandSelection(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Setup& d = Data();
    VMRect bounds;
    for (auto _ : state) {
        if (withCopy) d.CopyLayer();
        d.Wand(bounds);
        benchmark::ClobberMemory();
    }
    if (CountTarget() != d.ellipseCount) state.SkipWithError("the wand's result changed");
    Report(state);
}

void BM_ByColor(benchmark::State& state)
{
    std::string error;
    if (!PrepareWandSelection(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Setup& d = Data();
    d.ByColor();
    if (CountTarget() != d.ellipseCount) {
        state.SkipWithError("the colour selection did not select the ellipse");
        return;
    }
    for (auto _ : state) {
        d.ByColor();
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_Resize(benchmark::State& state, int32_t radius, bool expand)
{
    std::string error;
    if (!PrepareWandSelection(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Setup& d = Data();
    if (!d.Resize(radius, expand) || !CheckResize(radius, expand, error)) {
        state.SkipWithError(error.empty() ? "shrink or expand refused" : error.c_str());
        return;
    }
    for (auto _ : state) {
        d.Resize(radius, expand);
        benchmark::ClobberMemory();
    }
    Report(state);
}

// Shrink and expand of the feathered selection: its soft edge takes the
// windows summed cell by cell. Checked loosely: the middle stays fully
// selected, the far outside unselected, and the soft edge moves.
void BM_ResizeSoft(benchmark::State& state, int32_t radius, bool expand)
{
    std::string error;
    if (!PrepareWandSelection(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Setup& d = Data();
    if (!d.Resize(radius, expand, true)) {
        state.SkipWithError("shrink or expand refused");
        return;
    }
    const int32_t y = kSide / 2;
    const int32_t edge = d.feathered.bounds.left;
    int32_t firstSelected = -1;
    for (int32_t x = 0; x < kSide / 2 && firstSelected < 0; ++x)
        if (d.TargetAt(x, y)) firstSelected = x;
    const bool moved = expand ? firstSelected < edge : firstSelected > edge + radius - 1;
    if (d.TargetAt(kSide / 2, y) != 255 || d.TargetAt(2, 2) != 0 || !moved) {
        state.SkipWithError("the soft selection did not shrink or expand");
        return;
    }
    for (auto _ : state) {
        d.Resize(radius, expand, true);
        benchmark::ClobberMemory();
    }
    Report(state);
}

// The soft expand with the windows of selected pixels summed cell by cell
// (as the others), the way it was summed before the prefix rows: the same
// bytes, timed beside the default.
void BM_ExpandSoftCellByCell(benchmark::State& state, int32_t radius)
{
    Setup& d = Data();
    std::string error;
    if (!PrepareWandSelection(error) || !d.Resize(radius, true, true)) {
        state.SkipWithError("shrink or expand refused");
        return;
    }
    const std::vector<uint8_t> expected = d.target;
    SetExpandInsideSums(false);
    d.Resize(radius, true, true);
    if (d.target != expected) {
        SetExpandInsideSums(true);
        state.SkipWithError("the cell-by-cell sums give other bytes");
        return;
    }
    for (auto _ : state) {
        d.Resize(radius, true, true);
        benchmark::ClobberMemory();
    }
    SetExpandInsideSums(true);
    Report(state);
}

void BM_Feather(benchmark::State& state, int32_t feather)
{
    std::string error;
    if (!PrepareWandSelection(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Setup& d = Data();
    d.Feather(feather);
    if (!CheckFeather(feather, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        d.Feather(feather);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_Memcpy(benchmark::State& state, bool layerPixels)
{
    const size_t bytes = layerPixels ? kPixels * sizeof(TQColor64) : kPixels;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

const char* const kTimed[] = {"Wand",          "WandWithLayerCopy", "ByColor",       "Shrink/1",     "Shrink/8",
                              "Shrink/32",     "Expand/1",          "Expand/8",      "Expand/32",    "Feather/8",
                              "Feather/32",    "ShrinkSoft/1",      "ShrinkSoft/8",  "ShrinkSoft/32", "ExpandSoft/1",
                              "ExpandSoft/8",  "ExpandSoft/32", "ExpandSoftCellByCell/8", "ExpandSoftCellByCell/32"};

} // namespace

int main(int argc, char** argv)
{
    auto add = [](const std::string& name, auto function, auto... args) {
        // The process's CPU time: the kernels' bands run on the pool's
        // threads too.
        benchmark::RegisterBenchmark(name.c_str(), function, args...)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    };
    add("MemcpyPlane", BM_Memcpy, false);
    add("MemcpyLayer", BM_Memcpy, true);
    add("Wand", BM_Wand, false);
    add("WandWithLayerCopy", BM_Wand, true);
    add("ByColor", BM_ByColor);
    for (int32_t radius : {1, 8, 32}) add("Shrink/" + std::to_string(radius), BM_Resize, radius, false);
    for (int32_t radius : {1, 8, 32}) add("Expand/" + std::to_string(radius), BM_Resize, radius, true);
    for (int32_t feather : {8, 32}) add("Feather/" + std::to_string(feather), BM_Feather, feather);
    for (int32_t radius : {1, 8, 32}) add("ShrinkSoft/" + std::to_string(radius), BM_ResizeSoft, radius, false);
    for (int32_t radius : {1, 8, 32}) add("ExpandSoft/" + std::to_string(radius), BM_ResizeSoft, radius, true);
    for (int32_t radius : {8, 32}) add("ExpandSoftCellByCell/" + std::to_string(radius), BM_ExpandSoftCellByCell, radius);

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto seconds = [&reporter](const std::string& name, bool cpu) {
        return reporter.Time(name + "/process_time/real_time", cpu);
    };
    // Real time, and the process's CPU time (steadier on a busy machine).
    for (bool cpu : {false, true}) {
        const double plane = seconds("MemcpyPlane", cpu), layer = seconds("MemcpyLayer", cpu);
        printf("\nTimes over the memcpys of the same run, %s (target: at most 10 x the layer's):\n",
               cpu ? "CPU time" : "real time");
        printf("%-20s %12s %12s\n", "", "x plane", "x layer");
        for (const char* name : kTimed) {
            const double t = seconds(name, cpu);
            if (t < 0 || plane <= 0 || layer <= 0) continue;
            printf("%-20s %12.2f %12.2f\n", name, t / plane, t / layer);
        }
        for (const char* what : {"Shrink", "Expand"}) {
            const double one = seconds(std::string(what) + "/1", cpu);
            const double big = seconds(std::string(what) + "/32", cpu);
            if (one > 0 && big > 0) printf("%s radius 32 / radius 1 time: %.2f (linear would be 32)\n", what, big / one);
        }
    }
    benchmark::Shutdown();
    return 0;
}
