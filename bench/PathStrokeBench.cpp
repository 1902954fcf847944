// The stroke of a path against the raster stroke it is made of: one long
// path of 64 curved segments across a 2048 x 2048 work buffer, stroked
// with a soft round brush of diameter 24 (density 100, interval 20: dabs a
// tenth of the diameter apart, size following pressure), by the path
// renderer (StrokePathObject: the brush's tip, every vertex's pressure and
// colour from the segment's taper and colours) and, as the baseline, the
// same dabs drawn through the raster stroke renderer along the flattened
// polyline (DrawStrokeSegment with the pressures and colours the path gives
// its vertices, computed before timing).
//
// Figure: nanoseconds per path and the ratio of the path stroke to the
// raster one (the target is 1.2 at most). Before anything is timed both
// strokes are drawn once and their work buffers compared byte for byte.
#include "docwindow/pixels/PathRender.h"
#include "document/BrushTip.h"
#include "document/StrokeRenderer.h"
#include "document/StrokeState.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"

#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <vector>

namespace {

const int32_t kSide = 2048;
const int32_t kSegments = 64;

class OneTip : public PathRenderHost {
public:
    explicit OneTip(BrushTip* t) : tip(t) {}
    BrushTip* GetTipForBrush(PathBrushObject*) override { return tip; }
    BrushTip* tip;
};

struct Scene {
    Scene()
    {
        brush = new PathBrushObject();
        brush->Acquire();
        brush->size = 24.0f;
        brush->softEdge = true;
        brush->softEdgePosition = 60;
        brush->buildUp = false;
        brush->interval = 20;
        tip.reset(brush->CreateTip());
        host.reset(new OneTip(tip.get()));
        path.reset(new PathObject(nullptr, "path", kSide, kSide));
        // A wave across the canvas: curved segments with tapers at the ends
        // and colours changing along.
        for (int32_t i = 0; i <= kSegments; ++i) {
            const float x = 40.0f + i * (kSide - 80.0f) / kSegments;
            const float y = kSide / 2.0f + ((i & 1) ? 600.0f : -600.0f);
            PathCPData point(TQVector2(x, y), TQVector2(x - 12.0f, y + ((i & 1) ? 300.0f : -300.0f)),
                             TQVector2(x + 12.0f, y + ((i & 1) ? -300.0f : 300.0f)), kPathHandleSmooth, 1234 + i,
                             0xFF000000u | uint32_t(i * 4) << 16 | 0x4080u, false, brush);
            path->points.Add(point);
        }
        path->points[0].cp.handleType = kPathHandleEnd;
        path->points[kSegments].cp.handleType = kPathHandleEnd;
        path->points[0].cp.nextShape = 2;
        path->points[kSegments].cp.prevShape = 2;
        path->Flatten(0.0, true);
        work.assign(size_t(kSide) * kSide, TQColor64{0, 0, 0, 0});
        state.workBuffer = work.data();
        state.width = kSide;
        state.height = kSide;
        job.stroke = &state;
        job.host = host.get();
        // The baseline's stroke points: what the path gives every vertex.
        for (int32_t i = 0; i < kSegments; ++i) {
            const PathCPData& data = path->points[i];
            const PathCP& end = path->points[i + 1].cp;
            double along = 0.0;
            for (int32_t k = 1; k < data.polyline.GetCount(); ++k) {
                const TQVector2& a = data.polyline[k - 1];
                const TQVector2& b = data.polyline[k];
                const float dx = b.x - a.x, dy = b.y - a.y;
                const float d = sqrtf(dx * dx + dy * dy);
                if (!(d < 0.0001f)) along += d;
                const double t = data.length < 1e-6 ? 0.0 : along / data.length;
                Vertex v;
                v.event.x = b.x;
                v.event.y = b.y;
                v.event.position = VMPoint(int32_t(b.x), int32_t(b.y));
                v.event.pressure = GetPathSegmentPressure(data.cp, end, t);
                v.colour = GetPathSegmentColor(data.cp.color, end.color, t) & 0x00FFFFFFu;
                v.seed = k == 1 ? static_cast<uint32_t>(data.cp.seed) : 0;
                v.first = k == 1;
                v.startPressure = GetPathSegmentPressure(data.cp, end, 0.0);
                vertices.push_back(v);
            }
        }
    }
    ~Scene() { brush->Release(); }

    void StrokePath()
    {
        StrokePathObject(job, *path);
    }
    void StrokeRaster()
    {
        const TQVector2& start = path->points[0].polyline[0];
        TabletStatus first;
        first.x = start.x;
        first.y = start.y;
        first.position = VMPoint(int32_t(start.x), int32_t(start.y));
        BeginStroke(state, first, 0);
        state.tool = kPathStrokeTool;
        state.sizePressure = brush->sizePressure;
        state.densityPressure = brush->densityPressure;
        for (const Vertex& v : vertices) {
            if (v.first) {
                state.random = v.seed;
                state.previous.pressure = v.startPressure;
            }
            DrawStrokeSegment(state, v.event, *tip, v.colour, false, true, false, nullptr, nullptr, false);
        }
        state.tool = 0;
        state.sizePressure = false;
        state.densityPressure = false;
        tip->ForgetCoverage();
    }
    void Clear()
    {
        const VMRect& a = state.workArea;
        for (int32_t y = a.top; y < a.bottom; ++y)
            memset(&work[size_t(y) * kSide + a.left], 0, size_t(a.right - a.left) * sizeof(TQColor64));
        state.workArea = VMRect();
    }

    struct Vertex {
        TabletStatus event;
        uint32_t colour;
        uint32_t seed;
        bool first;
        float startPressure;
    };
    PathBrushObject* brush;
    std::unique_ptr<BrushTip> tip;
    std::unique_ptr<OneTip> host;
    std::unique_ptr<PathObject> path;
    std::vector<TQColor64> work;
    std::vector<Vertex> vertices;
    StrokeState state;
    PathRenderJob job;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

bool CheckSameDabs()
{
    Scene& s = TheScene();
    s.Clear();
    s.StrokePath();
    const std::vector<TQColor64> path = s.work;
    const VMRect pathArea = s.state.workArea;
    s.Clear();
    s.StrokeRaster();
    const bool same = pathArea.left == s.state.workArea.left && pathArea.bottom == s.state.workArea.bottom &&
                      memcmp(path.data(), s.work.data(), path.size() * sizeof(TQColor64)) == 0;
    s.Clear();
    if (!same) fprintf(stderr, "the path stroke and the raster stroke differ\n");
    return same;
}

void BM_PathStroke(benchmark::State& st)
{
    if (!CheckSameDabs()) {
        st.SkipWithError("result differs");
        return;
    }
    Scene& s = TheScene();
    for (auto _ : st) {
        s.StrokePath();
        benchmark::ClobberMemory();
        s.Clear();
    }
}

void BM_RasterStroke(benchmark::State& st)
{
    if (!CheckSameDabs()) {
        st.SkipWithError("result differs");
        return;
    }
    Scene& s = TheScene();
    for (auto _ : st) {
        s.StrokeRaster();
        benchmark::ClobberMemory();
        s.Clear();
    }
}

BENCHMARK(BM_RasterStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathStroke)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
