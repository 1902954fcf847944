// The software renderer's fill rate and its cost per triangle.
//
// A generated scene tiles the whole 1024 x 1024 view once with a grid of
// quads (two triangles each) facing the default camera, of 2 (the fill
// alone), 10,000 and 100,000 triangles, drawn with each rasteriser family
// (an unlit material with a 64 x 64 texture, so that every family does its
// full per-pixel work). The peer, in the same run, is a memset of the colour and the
// depth buffer (8 bytes a pixel). Every pixel passes the depth test on
// every iteration (equal depth passes), so each render writes the whole
// target.
//
// Before anything is timed, one render per family and size is checked:
// every pixel of the target is drawn exactly once (no gap, no pixel of a
// shared edge twice: the vertex colours are half transparent for this
// check only)
// and the flat family's pixels are the material's white. A summary prints
// triangles/s, filled Mpx/s and the time per pixel over the memset's.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "raster/bitmap/TQBitmap.h"
#include "render3d/TQRender3D.h"
#include "tests/render3d/RenderTestMesh.h"

namespace {

const int32_t kSide = 1024;
// Two triangles: the fill alone; 10,000 and 100,000: the cost per triangle.
const int32_t kTriangleCounts[] = {2, 10000, 100000};
const struct {
    int32_t selector;
    const char* name;
} kFamilies[] = {{5, "flat"}, {4, "shaded"}, {2, "flat-textured"}, {1, "shaded-textured"}, {0, "sampled"}};

std::vector<uint32_t> g_colour(size_t(kSide) * kSide);
std::vector<int32_t> g_depth(size_t(kSide) * kSide);

void Fail(const char* what)
{
    fprintf(stderr, "check failed: %s\n", what);
    exit(1);
}

// A grid of about `triangles` triangles over the view at z = -4 (the
// default camera sees x and y in -2..2 there); the caller holds one
// reference.
TQRenderModelObject* GridScene(int32_t triangles, uint32_t colour)
{
    int32_t columns = 1;
    while (2 * columns * columns < triangles) ++columns;
    const int32_t rows = triangles / (2 * columns);
    rendertest::VectorMesh* mesh = new rendertest::VectorMesh;
    const float z = -4.0f;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const float x0 = -2.0f + 4.0f * float(c) / float(columns), x1 = -2.0f + 4.0f * float(c + 1) / float(columns);
            const float y0 = -2.0f + 4.0f * float(r) / float(rows), y1 = -2.0f + 4.0f * float(r + 1) / float(rows);
            mesh->AddTriangle(TQVector3(x0, y0, z), TQVector3(x1, y0, z), TQVector3(x1, y1, z), colour);
            mesh->AddTriangle(TQVector3(x0, y0, z), TQVector3(x1, y1, z), TQVector3(x0, y1, z), colour);
        }
    }
    for (const TQVector3& p : mesh->positions) mesh->uvs.push_back(TQVector2((p.x + 2.0f) / 4.0f, (p.y + 2.0f) / 4.0f));
    TQBitmap* bitmap = new TQBitmap;
    if (!bitmap->Create(64, 64)) Fail("texture");
    for (int32_t i = 0; i < 64 * 64; ++i) bitmap->pixels[i] = ((i / 8 + i / 512) % 2) ? 0xFFFFFFFFu : 0xFFC0C0C0u;
    TQRenderModelTextureMaterialObject* material = new TQRenderModelTextureMaterialObject("bench");
    material->lit = false;
    material->SetTexture(new TQRenderModelBitmapTextureObject(bitmap));
    mesh->AddMaterial(material);
    return rendertest::ObjectOf({mesh});
}

void Check()
{
    TQRender3D renderer;
    renderer.SetTarget(kSide, kSide, g_colour.data(), g_depth.data());
    for (int32_t triangles : kTriangleCounts) {
        // Half-transparent vertex colours for the coverage check: a pixel drawn twice
        // shows as a different value.
        TQRenderModelObject* object = GridScene(triangles, 0x80FFFFFFu);
        TQRenderModelMeshObject* mesh = object->shapeData[0]->GetShapeObject()->meshes[0];
        for (const auto& family : kFamilies) {
            // Without a texture the vertex colour is what is drawn.
            TQRenderModelMaterialObject* material = mesh->GetMaterial(0);
            TQRenderModelTextureObject* texture = material->GetTexture();
            texture->Acquire();
            material->SetTexture(nullptr);
            renderer.Clear(0);
            if (!renderer.RenderObject(object, nullptr, family.selector)) Fail("render");
            const uint32_t first = g_colour[0];
            if (first == 0) Fail("the first pixel is drawn");
            for (size_t i = 0; i < g_colour.size(); ++i) {
                if (g_colour[i] != first || g_depth[i] == kRender3DDepthClear) {
                    fprintf(stderr, "%s, %d triangles: pixel %zu is %08x, not %08x\n", family.name, triangles, i,
                            g_colour[i], first);
                    Fail("every pixel drawn exactly once");
                }
            }
            material->SetTexture(texture);
            texture->Release();
        }
        object->Release();
        TQRenderModelObject* opaque = GridScene(triangles, 0xFFFFFFFFu);
        renderer.Clear(0);
        if (!renderer.RenderObject(opaque, nullptr, 5)) Fail("render");
        for (uint32_t value : g_colour)
            if (value != 0xFFFFFFFFu) Fail("the flat family draws the unlit material's white");
        opaque->Release();
    }
}

void BM_Memset(benchmark::State& state)
{
    for (auto _ : state) {
        memset(g_colour.data(), 0, g_colour.size() * 4);
        memset(g_depth.data(), 0x7F, g_depth.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void BM_Render(benchmark::State& state, int32_t selector, int32_t triangles)
{
    TQRender3D renderer;
    renderer.SetTarget(kSide, kSide, g_colour.data(), g_depth.data());
    renderer.Clear(0);
    TQRenderModelObject* object = GridScene(triangles, 0xFFFFFFFFu);
    for (auto _ : state) {
        if (!renderer.RenderObject(object, nullptr, selector)) Fail("render");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    object->Release();
}

// Each benchmark's time per iteration (milliseconds): the median when
// repetitions are asked for, else the one run's.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string& name = run.run_name.function_name;
            if (median) medians.insert(name);
            if (median || medians.count(name) == 0) times[name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

std::string Name(const char* family, int32_t triangles)
{
    return std::string("Render/") + family + "/" + std::to_string(triangles);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Check();
    benchmark::RegisterBenchmark("Memset/colour+depth", BM_Memset)->Unit(benchmark::kMillisecond);
    for (const auto& family : kFamilies) {
        for (int32_t triangles : kTriangleCounts) {
            benchmark::RegisterBenchmark(Name(family.name, triangles).c_str(), BM_Render, family.selector, triangles)
                ->Unit(benchmark::kMillisecond);
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::map<std::string, double>& t = reporter.times;
    const double memset = t["Memset/colour+depth"];
    const double pixels = double(kSide) * kSide;
    printf("\nmemset of colour and depth: %.3f ms (%.0f Mpx/s)\n", memset, pixels / (memset * 1e3));
    printf("%-16s %9s %12s %10s %9s\n", "family", "triangles", "triangles/s", "Mpx/s", "x memset");
    for (const auto& family : kFamilies) {
        for (int32_t triangles : kTriangleCounts) {
            const double ms = t[Name(family.name, triangles)];
            if (ms <= 0) continue;
            printf("%-16s %9d %12.0f %10.1f %9.2f\n", family.name, triangles, triangles / (ms * 1e-3),
                   pixels / (ms * 1e3), memset > 0 ? ms / memset : 0.0);
        }
        const double small = t[Name(family.name, kTriangleCounts[1])], large = t[Name(family.name, kTriangleCounts[2])];
        if (small > 0)
            printf("%-16s 10x the triangles: %.2f x the time\n", family.name, large / small);
    }
    benchmark::Shutdown();
    return 0;
}
