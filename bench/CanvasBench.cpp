// The document window's canvas: compositing the layer stack and rendering
// the view.
//
// Compositing: a 4096 x 4096 document of ten raster layers, each one block
// over the whole canvas with painted, partly translucent pixels, in mixed
// blend modes and opacities, composited whole and over a 256 x 256 dirty
// rectangle (Mpx/s of canvas). Baseline: the blend kernel over the same
// pixels once per layer, with each layer's own mode and opacity (the
// kernel work the composite does, so the ratio shows what the pass around
// the kernels costs). The ratios printed at the end are the baseline's
// time over the composite's (1.0: compositing costs what the layer kernels
// alone cost; the target is at least 0.8, whole and dirty). A mixed stack
// costs more than a stack of normal layers in the kernels alone (the other
// modes' kernels do more per pixel); the ratios against the normal-mode
// kernel once per layer are printed too, and show that difference on top.
//
// View: a 1920 x 1080 frame buffer rendered from the composite at 25, 50,
// 100, 200 and 400 % (Mpx/s of output). Baseline: a memcpy of the output
// bytes. The target at 100 % is at least 0.25 of the memcpy's rate.
//
// Before timing, the composite is compared bit for bit with the layers
// composited one by one with the kernel (the same pixels must come out),
// and the view with the composite at 100 % and with a uniform canvas at
// every zoom; a mismatch stops the benchmark with an error.
#include "bench/MedianReporter.h"
#include "docwindow/pixels/ViewRender.h"
#include "document/LayerComposite.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerOwner.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

const int32_t kSide = 4096;
const size_t kPixels = static_cast<size_t>(kSide) * kSide;
const int32_t kLayers = 10;
const uint32_t kCanvasColor = 0xFFFFFFFFu;
const uint32_t kModes[kLayers] = {kBlendNormal, kBlendMultiply, kBlendScreen, kBlendOverlay, kBlendNormal,
                                  kBlendAdd,    kBlendDarken,   kBlendLighten, kBlendSoftLight, kBlendNormal};
const int32_t kOpacities[kLayers] = {100, 100, 80, 100, 100, 60, 100, 100, 100, 90};

// Soft discs of random colour over a transparent ground, the way a painted
// layer looks, written straight into the block's pixels.
void Paint(TQColor64* pixels, int32_t side, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t n = 0; n < 160; ++n) {
        const double cx = unit(rng) * side, cy = unit(rng) * side, radius = 40 + unit(rng) * 400;
        const TQColor64 colour = {static_cast<uint16_t>(rng() % 256 << 8), static_cast<uint16_t>(rng() % 256 << 8),
                                  static_cast<uint16_t>(rng() % 256 << 8), 65280};
        const int32_t x0 = static_cast<int32_t>(fmax(0, cx - radius)), x1 = static_cast<int32_t>(fmin(side - 1, cx + radius));
        const int32_t y0 = static_cast<int32_t>(fmax(0, cy - radius)), y1 = static_cast<int32_t>(fmin(side - 1, cy + radius));
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                const double d = sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                if (d >= radius) continue;
                const double t = 1.0 - d / radius;
                TQColor64 dab = colour;
                dab.a = static_cast<uint16_t>(static_cast<uint32_t>(fmin(1.0, t * 1.6) * 255) << 8);
                BlendPixelOver(pixels[static_cast<size_t>(y) * side + x], dab, false);
            }
        }
    }
}

struct Document {
    LayerOwner owner;
    std::vector<LayerObject*> layers;
    std::vector<TQColor64> composite;
    std::vector<uint8_t> planes;
    bool ok = false;

    Document() : composite(kPixels), planes(kPixels * 2, 0)
    {
        for (int32_t i = 0; i < kLayers; ++i) {
            LayerObjectDraw* layer = new LayerObjectDraw(&owner, "layer", kSide, kSide);
            layer->Acquire();
            layer->blendMode = static_cast<int32_t>(kModes[i]);
            layer->opacity = kOpacities[i];
            layers.push_back(layer);
            const int32_t block = layer->CoverRect(VMRect(0, 0, kSide, kSide));
            if (block < 0) return;
            Paint(layer->GetBlock(block)->GetPixels(), kSide, 100 + i);
        }
        ok = true;
    }
    ~Document()
    {
        for (LayerObject* layer : layers) layer->Release();
    }
    TQColor64* LayerPixels(int32_t i) const
    {
        return static_cast<LayerObjectDraw*>(layers[i])->GetBlock(0)->GetPixels();
    }
    int32_t Composite(const VMRect& rect)
    {
        LayerStackComposite job;
        job.target = composite.data();
        job.width = kSide;
        job.height = kSide;
        job.canvasColor = kCanvasColor;
        job.layers = layers.data();
        job.layerCount = kLayers;
        job.planes = planes.data();
        return CompositeLayerStack(job, rect);
    }
};

Document& Doc()
{
    static Document document;
    return document;
}

// The layers one by one with the kernel over the rectangle, bottom first.
void CompositeByKernel(Document& d, TQColor64* target, const VMRect& r, bool normalOnly)
{
    FillPixelRect(target, kSide, kSide, kCanvasColor, r.left, r.top, r.right, r.bottom);
    for (int32_t i = kLayers - 1; i >= 0; --i) {
        CompositePixels(target, kSide, kSide, r.left, r.top, d.LayerPixels(i), kSide, kSide, r.left, r.top,
                        normalOnly ? kBlendNormal : kModes[i], true, nullptr, false, nullptr, VMRect(),
                        r.right - r.left, r.bottom - r.top, normalOnly ? 100 : kOpacities[i], nullptr, 0, 0, nullptr);
    }
}

bool CheckComposite(const VMRect& r, std::string& error)
{
    Document& d = Doc();
    if (!d.ok) {
        error = "the layers could not be made";
        return false;
    }
    if (d.Composite(r) != 0) {
        error = "the composite stopped";
        return false;
    }
    std::vector<TQColor64> reference(kPixels);
    CompositeByKernel(d, reference.data(), r, false);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * kSide + r.left;
        if (memcmp(&d.composite[at], &reference[at], static_cast<size_t>(r.right - r.left) * sizeof(TQColor64)) != 0) {
            error = "the composite differs from the layers composited one by one";
            return false;
        }
    }
    return true;
}

const VMRect kWhole(0, 0, kSide, kSide);
const VMRect kDirty(1900, 1700, 2156, 1956);

void BM_Composite(benchmark::State& state, VMRect rect)
{
    std::string error;
    if (!CheckComposite(rect, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Document& d = Doc();
    for (auto _ : state) {
        d.Composite(rect);
        benchmark::DoNotOptimize(d.composite.data());
        benchmark::ClobberMemory();
    }
    const double px = static_cast<double>(rect.right - rect.left) * (rect.bottom - rect.top);
    state.counters["Mpx"] = benchmark::Counter(px / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The normal-mode kernel over the same pixels once per layer (modes false),
// or each layer's own mode and opacity (the same work as the composite's
// kernels, without the pass around them).
void BM_KernelTimesLayers(benchmark::State& state, VMRect rect, bool normalOnly)
{
    Document& d = Doc();
    if (!d.ok) {
        state.SkipWithError("the layers could not be made");
        return;
    }
    std::vector<TQColor64> target(kPixels);
    for (auto _ : state) {
        CompositeByKernel(d, target.data(), rect, normalOnly);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    const double px = static_cast<double>(rect.right - rect.left) * (rect.bottom - rect.top);
    state.counters["Mpx"] = benchmark::Counter(px / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// ---------------------------------------------------------------------------
// View rendering

const int32_t kFrameW = 1920;
const int32_t kFrameH = 1080;

struct ViewSetup {
    std::vector<uint32_t> frame;
    std::vector<uint8_t> above;
    ViewRenderJob job;

    ViewSetup(const TQColor64* composite, int32_t zoom) : frame(static_cast<size_t>(kFrameW) * kFrameH), above(kSide * 16)
    {
        job.composite = composite;
        job.canvasWidth = kSide;
        job.canvasHeight = kSide;
        job.frame = frame.data();
        job.frameStride = kFrameW;
        job.frameHeight = kFrameH;
        job.zoom = zoom;
        // The view scrolled into the canvas's middle: the frame is covered.
        job.originX = -(kSide * zoom / 100 - kFrameW) / 2;
        job.originY = -(kSide * zoom / 100 - kFrameH) / 2;
        job.canvasRight = job.originX + kSide * zoom / 100;
        job.canvasBottom = job.originY + kSide * zoom / 100;
        job.left = job.originX > 0 ? job.originX : 0;
        job.top = job.originY > 0 ? job.originY : 0;
        job.right = job.canvasRight < kFrameW ? job.canvasRight : kFrameW;
        job.bottom = job.canvasBottom < kFrameH ? job.canvasBottom : kFrameH;
        job.aboveRow = above.data();
    }
    double OutputPixels() const { return static_cast<double>(job.right - job.left) * (job.bottom - job.top); }
};

bool CheckView(int32_t zoom, std::string& error)
{
    // A uniform opaque canvas renders uniformly at every zoom.
    std::vector<TQColor64> uniform(kPixels, Argb32ToColor64(0xFF336699u));
    ViewSetup flat(uniform.data(), zoom);
    RenderViewPixels(flat.job);
    for (int32_t y = flat.job.top; y < flat.job.bottom; ++y)
        for (int32_t x = flat.job.left; x < flat.job.right; ++x)
            if (flat.frame[static_cast<size_t>(y) * kFrameW + x] != 0xFF336699u) {
                error = "a uniform canvas does not render uniformly";
                return false;
            }
    if (zoom != 100) return true;
    // At 100 % every view pixel is its canvas pixel over the checkerboard.
    Document& d = Doc();
    ViewSetup v(d.composite.data(), 100);
    RenderViewPixels(v.job);
    for (int32_t y = v.job.top; y < v.job.bottom; ++y) {
        for (int32_t x = v.job.left; x < v.job.right; ++x) {
            const int32_t cx = x - v.job.originX, cy = y - v.job.originY;
            const uint32_t checker = (((cx & 8) != 0) != ((cy & 8) != 0)) ? kCheckerDark : kCheckerLight;
            const uint32_t expected =
                ViewPixelWord(d.composite[static_cast<size_t>(cy) * kSide + cx], checker, false, TQColor64{});
            if (v.frame[static_cast<size_t>(y) * kFrameW + x] != expected) {
                error = "the view at 100 % differs from the composite";
                return false;
            }
        }
    }
    return true;
}

void BM_RenderView(benchmark::State& state, int32_t zoom)
{
    std::string error;
    if (!Doc().ok || Doc().Composite(kWhole) != 0) {
        state.SkipWithError("the composite could not be made");
        return;
    }
    if (!CheckView(zoom, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ViewSetup v(Doc().composite.data(), zoom);
    for (auto _ : state) {
        RenderViewPixels(v.job);
        benchmark::DoNotOptimize(v.frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(v.OutputPixels() / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FrameMemcpy(benchmark::State& state)
{
    std::vector<uint32_t> source(static_cast<size_t>(kFrameW) * kFrameH, 0xFF808080u), target(source.size());
    for (auto _ : state) {
        memcpy(target.data(), source.data(), source.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] =
        benchmark::Counter(static_cast<double>(source.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Prints baseline time / measured time when both ran.
void PrintRatio(const MedianReporter& reporter, const char* what, const std::string& baseline,
                const std::string& measured)
{
    const double base = reporter.Time(baseline), time = reporter.Time(measured);
    if (base < 0 || time < 0) return;
    printf("%-44s %.3f\n", what, base / time);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Composite/Whole", BM_Composite, kWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("KernelTimesLayers/Whole", BM_KernelTimesLayers, kWhole, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("KernelTimesLayers/WholeOwnModes", BM_KernelTimesLayers, kWhole, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Composite/Dirty256", BM_Composite, kDirty)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("KernelTimesLayers/Dirty256", BM_KernelTimesLayers, kDirty, true)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("KernelTimesLayers/Dirty256OwnModes", BM_KernelTimesLayers, kDirty, false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    for (int32_t zoom : {25, 50, 100, 200, 400}) {
        benchmark::RegisterBenchmark(("RenderView/" + std::to_string(zoom)).c_str(), BM_RenderView, zoom)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("FrameMemcpy", BM_FrameMemcpy)->Unit(benchmark::kMicrosecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\nRatios (baseline time / measured time, same run; target at least 0.8):\n");
    PrintRatio(reporter, "composite whole vs own-mode kernels x layers", "KernelTimesLayers/WholeOwnModes/real_time",
               "Composite/Whole/real_time");
    PrintRatio(reporter, "composite 256 x 256 vs own-mode kernels", "KernelTimesLayers/Dirty256OwnModes/real_time",
               "Composite/Dirty256/real_time");
    printf("Against the normal-mode kernel once per layer (the modes' own cost on top):\n");
    PrintRatio(reporter, "composite whole vs normal kernel x layers", "KernelTimesLayers/Whole/real_time",
               "Composite/Whole/real_time");
    PrintRatio(reporter, "composite 256 x 256 vs normal kernel", "KernelTimesLayers/Dirty256/real_time",
               "Composite/Dirty256/real_time");
    // The view's output pixels against the memcpy's: rate over rate.
    const double framePixels = static_cast<double>(kFrameW) * kFrameH;
    for (int32_t zoom : {25, 50, 100, 200, 400}) {
        const std::string name = "RenderView/" + std::to_string(zoom) + "/real_time";
        const double viewTime = reporter.Time(name), copyTime = reporter.Time("FrameMemcpy/real_time");
        if (viewTime < 0 || copyTime < 0) continue;
        const ViewSetup v(nullptr, zoom);
        const double viewRate = v.OutputPixels() / viewTime;
        const double copyRate = framePixels / copyTime;
        printf("view %4d %% output rate vs memcpy                %.3f\n", zoom, viewRate / copyRate);
    }
    benchmark::Shutdown();
    return 0;
}
