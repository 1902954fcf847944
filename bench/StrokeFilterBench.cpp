// Filter-tool strokes that read the merged image: the cost of one dab
// against the length of the segment it lies on. Such a stroke composites
// the document after every dab so that the next dab reads what the last
// one changed; only the newest dab's area needs it, and then a dab costs
// the same on a segment of 100 px as on one of 1600 px.
//
// One straight segment of a hard round tip of diameter 20 (1:1 stamps,
// 2 px apart) over a 1700 x 40 canvas of one opaque layer, the composite
// going through the document's default (CompositeStrokeArea). Figures:
// nanoseconds per dab and pixels composited per dab; compare the .../100
// and .../1600 rows. Before timing, each length's merged image is checked
// against one composite of the whole stroke.
#include "document/LayerObjectDraw.h"
#include "document/StrokeRenderer.h"
#include "document/StrokeState.h"

#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

namespace {

const int32_t kWidth = 1700;
const int32_t kHeight = 40;

class AreaHost : public StrokeHost {
public:
    int32_t CompositeLayers(StrokeState& state, const VMRect& rect) override
    {
        pixels += int64_t(rect.right - rect.left) * (rect.bottom - rect.top);
        ++calls;
        return StrokeHost::CompositeLayers(state, rect);
    }
    int64_t pixels = 0;
    int64_t calls = 0;
};

TabletStatus At(double x, double y)
{
    TabletStatus e;
    e.x = static_cast<float>(x);
    e.y = static_cast<float>(y);
    e.position = VMPoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
    e.pressure = 1.0f;
    return e;
}

struct Canvas {
    Canvas() : layer(nullptr, "layer", kWidth, kHeight)
    {
        work.assign(size_t(kWidth) * kHeight, TQColor64{0, 0, 0, 0});
        composite = work;
        selection.assign(work.size() * 3, 0);
        layer.CoverRect(VMRect(0, 0, kWidth, kHeight));
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                *layer.PixelAtXY(x, y) = TQColor64{uint16_t((x & 0xFF) << 8), 0x4000, 0x2000, 0xFF00};
        layers[0] = &layer;
        state.width = kWidth;
        state.height = kHeight;
        state.workBuffer = work.data();
        state.compositeBuffer = composite.data();
        state.canvasColor = 0xFFFFFFFFu;
        state.selectionMask = selection.data();
        state.layers = layers;
        state.layerCount = 1;
        state.currentLayer = 0;
        state.host = &host;
        state.tool = kStrokeToolFilterFirst;
        state.useMergedImage = true;
        state.drawColor = 0x2040C0;
        state.strokeTip.softEdge = false;
        state.strokeTip.buildUp = false;
        state.strokeTip.size = 20.0f;
        state.strokeTip.interval = 0.1f;
        state.strokeTip.CreateRoundMask(20, -1);
    }
    // One segment of length px from x = 40 at mid height.
    void Segment(int32_t length)
    {
        BeginStroke(state, At(40, kHeight / 2), 1);
        DrawStrokeSegment(state, At(40 + length, kHeight / 2), state.strokeTip, state.drawColor, false, true, false,
                          nullptr, nullptr, false);
    }
    std::vector<TQColor64> work, composite;
    std::vector<uint8_t> selection;
    LayerObjectDraw layer;
    LayerObject* layers[1];
    AreaHost host;
    StrokeState state;
};

bool MergedImageIsRight(int32_t length)
{
    Canvas canvas;
    canvas.Segment(length);
    const std::vector<TQColor64> perDab = canvas.composite;
    canvas.composite.assign(canvas.composite.size(), TQColor64{0, 0, 0, 0});
    if (CompositeStrokeArea(canvas.state, canvas.state.workArea) != 0) return false;
    return memcmp(perDab.data(), canvas.composite.data(), perDab.size() * sizeof(TQColor64)) == 0;
}

void BM_FilterSegment(benchmark::State& state)
{
    const int32_t length = static_cast<int32_t>(state.range(0));
    if (!MergedImageIsRight(length)) {
        state.SkipWithError("the merged image differs from one composite of the stroke");
        return;
    }
    Canvas canvas;
    int64_t dabs = 0, pixels = 0;
    for (auto _ : state) {
        canvas.host.calls = canvas.host.pixels = 0;
        canvas.Segment(length);
        dabs += canvas.host.calls;
        pixels += canvas.host.pixels;
    }
    state.counters["us/dab"] =
        benchmark::Counter(double(dabs) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["px/dab"] = dabs ? double(pixels) / double(dabs) : 0.0;
}

BENCHMARK(BM_FilterSegment)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
