// The fill graph of the fill regions: n random closed curves (smooth
// star-shaped loops of 4 to 7 cubic segments, radius 15 to 60 pixels,
// seeded) over a canvas whose side grows with the square root of n, so
// that a curve meets about as many others at every size. The graph is
// built (segments, loops, crossings, splits, duplicates, sort) and every
// face is found (all regions), as the fill-all command does.
//
// Figures per size: time per search, segments and crossings, and the time
// per element (segments of the finished graph, which counts every piece
// the crossings made). The growth exponent is log(t1 / t0) / log(e1 / e0)
// between neighbouring sizes, e the element count; 1 is linear. Target:
// no worse than n log n (an exponent near 1), and the 100-curve search
// under 100 ms.
//
// Before timing, the result is checked: the faces found are closed walks,
// there is at least one face per curve, and the faces' summed area lies
// between the largest curve's area and the canvas area.
#include "document/LayerOwner.h"
#include "paths/PathFillGraph.h"
#include "paths/PathObject.h"

#include <benchmark/benchmark.h>
#include <math.h>

#include <memory>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

class BenchOwner : public LayerOwner {};

struct Scene {
    BenchOwner owner;
    std::vector<PathObject*> paths;
    std::vector<PathFillSource> sources;
    PathCPData corners[4];
    int32_t side = 0;
    double largest = 0.0;

    ~Scene()
    {
        for (PathObject* p : paths) p->Release();
    }
};

std::unique_ptr<Scene> MakeScene(int32_t n)
{
    std::unique_ptr<Scene> scene(new Scene());
    scene->side = static_cast<int32_t>(100.0 * sqrt(static_cast<double>(n)) + 200.0);
    std::mt19937 random(20261228u + n);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t c = 0; c < n; ++c) {
        PathObject* path = new PathObject(&scene->owner, "curve", scene->side, scene->side);
        path->Acquire();
        const double r = 15.0 + 45.0 * unit(random);
        const double cx = r + (scene->side - 2 * r) * unit(random);
        const double cy = r + (scene->side - 2 * r) * unit(random);
        const int32_t k = 4 + static_cast<int32_t>(unit(random) * 4.0);
        for (int32_t i = 0; i < k; ++i) {
            const double a = 2.0 * kPi * i / k;
            const double ri = r * (0.6 + 0.4 * unit(random));
            const TQVector2 anchor(static_cast<float>(cx + ri * cos(a)), static_cast<float>(cy + ri * sin(a)));
            const double h = ri * 0.55 * (2.0 * kPi / k);
            const TQVector2 prev(static_cast<float>(anchor.x + h * sin(a)), static_cast<float>(anchor.y - h * cos(a)));
            const TQVector2 next(static_cast<float>(anchor.x - h * sin(a)), static_cast<float>(anchor.y + h * cos(a)));
            PathCPData point(anchor, prev, next, kPathHandleSmooth, 0, 0xFF000000u, false, nullptr);
            path->points.Add(point);
        }
        path->Flatten(0.0, true);
        scene->largest = fmax(scene->largest, kPi * r * r * 0.36);
        scene->paths.push_back(path);
        scene->sources.push_back({0, c, path});
    }
    TQVector2 c[4];
    GetFillFrameCorners(scene->side, scene->side, c);
    for (int32_t k = 0; k < 4; ++k) scene->corners[k] = PathCPData(c[k], TQVector2(), TQVector2(), kPathHandleSharp, 0, 0, true, nullptr);
    return scene;
}

PathFillSearch AllRegions()
{
    PathFillSearch search;
    search.allRegions = true;
    search.pointer = TQVector2Dbl(-2, -2);
    search.pointerPixel = VMPoint(-2, -2);
    search.rule = {0, 2, 0, nullptr, 0};
    return search;
}

double Area(const PathFillRegion& r)
{
    std::vector<TQVector2Dbl> poly;
    for (int32_t i = 0; i < r.segments.GetCount(); ++i) {
        const PathFillSegment& s = r.segments[i];
        const int32_t n = s.polyline.GetCount();
        for (int32_t k = 0; k < n - 1; ++k) {
            const TQVector2& p = s.polyline[s.forward ? k : n - 1 - k];
            poly.push_back(TQVector2Dbl(p.x, p.y));
        }
    }
    double sum = 0.0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) sum += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
    return fabs(sum / 2.0);
}

bool Closed(const PathFillRegion& r)
{
    const int32_t n = r.segments.GetCount();
    for (int32_t i = 0; i < n; ++i) {
        const PathFillSegment& a = r.segments[i];
        const PathFillSegment& b = r.segments[(i + 1) % n];
        if ((a.forward ? a.endVertex : a.startVertex) != (b.forward ? b.startVertex : b.endVertex)) return false;
    }
    return n > 0;
}

void BM_FillGraph(benchmark::State& st)
{
    const int32_t n = static_cast<int32_t>(st.range(0));
    std::unique_ptr<Scene> scene = MakeScene(n);
    const PathFillSearch search = AllRegions();

    // The graph alone, for the counts.
    int32_t segments = 0, crossings = 0;
    {
        PathFillVertexList vertices;
        TQArray<PathFillSegment> list;
        int32_t anchors = 0;
        for (const PathFillSource& s : scene->sources) {
            for (int32_t j = 0; j < s.path->points.GetCount(); ++j) vertices.FindOrAdd(s.path->points[j].cp.anchor);
            anchors += s.path->points.GetCount();
        }
        for (const PathFillSource& s : scene->sources) AddPathFillSegments(vertices, list, s.layer, s.subLayer, *s.path, 0.0);
        if (NormaliseFillGraph(vertices, list) != 0) {
            st.SkipWithError("graph failed");
            return;
        }
        segments = list.GetCount();
        crossings = vertices.GetCount() - anchors;
    }

    PathFillVertexList vertices;
    TQArray<PathFillRegion> regions;
    if (FindFillRegionsOfPaths(scene->sources.data(), n, scene->corners, search, vertices, regions) != 0) {
        st.SkipWithError("search failed");
        return;
    }
    double total = 0.0;
    for (int32_t i = 0; i < regions.GetCount(); ++i) {
        if (!Closed(regions[i])) {
            st.SkipWithError("a face is not closed");
            return;
        }
        total += Area(regions[i]);
    }
    if (regions.GetCount() < n || total < scene->largest || total > double(scene->side) * scene->side) {
        st.SkipWithError("faces do not add up");
        return;
    }
    for (auto _ : st) {
        vertices.Clear();
        benchmark::DoNotOptimize(
            FindFillRegionsOfPaths(scene->sources.data(), n, scene->corners, search, vertices, regions));
    }
    st.counters["segments"] = segments;
    st.counters["crossings"] = crossings;
    st.counters["faces"] = regions.GetCount();
    st.counters["per_segment_us"] = benchmark::Counter(static_cast<double>(st.iterations()) * segments / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillGraph)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
