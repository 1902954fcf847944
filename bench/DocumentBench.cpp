// Native document speed: saving and loading, through memory files, a 4096 x
// 4096 document of 8 raster layers painted with soft round brush strokes
// (seeded random walks of dabs in varied colours and sizes, some layers
// sparse, some dense).
//
// Each iteration of
//   Save        copies every layer into a canvas-sized ARGB32 image (as the
//               document saver does) and writes the whole document with
//               Tq2ImageSaver into memory (FinishInMemory);
//   Load        reads it back with Tq2ImageLoader (OpenMemory) and builds a
//               raster layer from every pixel record (bounds of the pixels
//               with alpha, then LayerObjectDraw::DrawArgb32), as the
//               document builder does;
//   LoadReusedMemory  Load with the layers' memory taken from blocks used
//               before (zero-filled again), without the system's cost of
//               new pages;
//   LoadRead    only the reader's part of Load (GetLayerPixel into the
//               ARGB32 image).
// Before anything is timed the saved document is loaded once and every
// layer compared with the painted one.
//
// Rates are MB/s of pixel data: 8 layers x 4096 x 4096 x 4 bytes (the ARGB32
// images the reader and writer exchange) per iteration. The counter file_MB
// is the size of the saved container.
#include "document/LayerObjectDraw.h"
#include "document/Tq2ImageLoader.h"
#include "document/Tq2ImageSaver.h"

#include "core/TQMainHeap.h"
#include "core/io/TQMemoryFile.h"

#include "tests/support/PaintedLayers.h"

#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

const int32_t kSide = 4096;
const int32_t kLayers = 8;
const double kPixelBytes = double(kLayers) * kSide * kSide * 4;

using paintedlayers::Image;

void Bounds(int32_t out[4], const Image& image)
{
    GetArgb32AlphaBounds(out, image.data(), kSide, kSide);
}

struct Document {
    std::vector<std::unique_ptr<LayerObjectDraw>> layers;
    std::vector<uint8_t> saved;
};

Document& TheDocument()
{
    static Document* document = nullptr;
    if (document) return *document;
    document = new Document;
    for (int32_t k = 0; k < kLayers; ++k) {
        const Image image = paintedlayers::PaintLayer(k, kSide);
        int32_t b[4];
        Bounds(b, image);
        std::unique_ptr<LayerObjectDraw> layer(new LayerObjectDraw(nullptr, "layer", kSide, kSide));
        if (b[2] >= b[0] && !layer->DrawArgb32(image.data(), kSide, kSide, VMRect(b[0], b[1], b[2], b[3]))) {
            fprintf(stderr, "painting failed\n");
            exit(1);
        }
        layer->opacity = 100 - k;
        layer->blendMode = k % 3;
        document->layers.push_back(std::move(layer));
    }
    return *document;
}

// The document saver's walk; the container in memory, or empty on failure.
std::vector<uint8_t> Save(Document& document, Image& scratch)
{
    Tq2ImageSaver saver;
    std::vector<uint8_t> result;
    if (saver.Prepare("memory.tq2", nullptr, nullptr, nullptr, nullptr) != 1) return result;
    if (!saver.SetInfo(kSide, kSide, kLayers, 0xFFFFFFFFu, nullptr, 0)) return result;
    if (!saver.SetThumbnail(0, 0, nullptr)) return result;
    for (int32_t k = 0; k < kLayers; ++k) {
        LayerObjectDraw& layer = *document.layers[size_t(k)];
        memset(scratch.data(), 0, scratch.size() * 4);
        layer.CopyToArgb32(scratch.data(), VMRect(0, 0, kSide, kSide), nullptr, false);
        if (!saver.SetLayerInfo(k, "layer", layer.blendMode, layer.opacity, 1, 0, 0, 0, 0, -1) ||
            !saver.SetLayerPixel(k, -1, scratch.data()))
            return result;
    }
    TQMemoryFile* file = saver.FinishInMemory();
    if (!file) return result;
    result.assign(file->GetBuffer(), file->GetBuffer() + file->GetSize());
    delete file;
    return result;
}

// The document builder's walk; with build set, the layers it makes.
bool Load(const std::vector<uint8_t>& bytes, Image& scratch, bool build,
          std::vector<std::unique_ptr<LayerObjectDraw>>* out)
{
    Tq2ImageLoader loader;
    if (loader.OpenMemory(bytes.data(), int32_t(bytes.size()), false) != 1) return false;
    int32_t w = 0, h = 0, count = 0;
    if (!loader.GetInfo(&w, &h, &count, nullptr, nullptr, nullptr)) return false;
    for (int32_t k = 0; k < count; ++k) {
        char name[64] = {0};
        int32_t mode = -1, opacity = -1, visible = -1, mask = -1, protect = -1, locked = -1, group = -1, subs = -1;
        if (!loader.GetLayerInfo(k, name, &mode, &opacity, &visible, &mask, &protect, &locked, &group, &subs))
            return false;
        memset(scratch.data(), 0, scratch.size() * 4);
        if (!loader.GetLayerPixel(k, -1, scratch.data())) return false;
        if (!build) continue;
        int32_t b[4];
        Bounds(b, scratch);
        std::unique_ptr<LayerObjectDraw> layer(new LayerObjectDraw(nullptr, name, w, h));
        layer->blendMode = mode;
        layer->opacity = opacity;
        if (b[2] >= b[0] && !layer->DrawArgb32(scratch.data(), w, h, VMRect(b[0], b[1], b[2], b[3]))) return false;
        if (out) out->push_back(std::move(layer));
    }
    return loader.Close();
}

// Saves once, loads once and compares every layer with the painted one.
void CheckOnce()
{
    static bool checked = false;
    if (checked) return;
    Document& document = TheDocument();
    Image scratch(size_t(kSide) * kSide);
    document.saved = Save(document, scratch);
    std::vector<std::unique_ptr<LayerObjectDraw>> loaded;
    if (document.saved.empty() || !Load(document.saved, scratch, true, &loaded) || loaded.size() != size_t(kLayers)) {
        fprintf(stderr, "save or load failed\n");
        exit(1);
    }
    Image a(size_t(kSide) * kSide), b(size_t(kSide) * kSide);
    for (int32_t k = 0; k < kLayers; ++k) {
        std::fill(a.begin(), a.end(), 0u);
        std::fill(b.begin(), b.end(), 0u);
        document.layers[size_t(k)]->CopyToArgb32(a.data(), VMRect(0, 0, kSide, kSide), nullptr, false);
        loaded[size_t(k)]->CopyToArgb32(b.data(), VMRect(0, 0, kSide, kSide), nullptr, false);
        if (a != b || loaded[size_t(k)]->opacity != document.layers[size_t(k)]->opacity) {
            fprintf(stderr, "layer %d differs after the round trip\n", int(k));
            exit(1);
        }
    }
    int32_t painted = 0;
    for (int32_t k = 0; k < kLayers; ++k) {
        VMRect r;
        document.layers[size_t(k)]->GetContentBounds(r, true, false);
        painted += (r.right - r.left) * (r.bottom - r.top) / (kSide * kSide / 100);
    }
    fprintf(stderr, "document checked: %d layers, blocks cover %d %% of the canvas on average, %.1f MB saved\n",
            int(kLayers), int(painted / kLayers), double(document.saved.size()) / 1e6);
    checked = true;
}

void BM_Save(benchmark::State& state)
{
    CheckOnce();
    Document& document = TheDocument();
    Image scratch(size_t(kSide) * kSide);
    size_t size = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = Save(document, scratch);
        if (bytes.empty()) state.SkipWithError("save failed");
        size = bytes.size();
    }
    state.SetBytesProcessed(int64_t(kPixelBytes) * int64_t(state.iterations()));
    state.counters["file_MB"] = double(size) / 1e6;
}

// A program heap that keeps the blocks given back and hands them out again
// (zero-filled, as the heap's contract says) to requests of the same size,
// so that the layers' memory is not new to the process: what a document
// loaded again into memory that was used before costs.
class ReusingHeap : public TQHeap {
public:
    ~ReusingHeap() override
    {
        for (auto& entry : kept_)
            for (void* block : entry.second) TQHeap::Free(block);
    }
    void* Alloc(uint32_t bytes) override
    {
        std::vector<void*>& list = kept_[bytes];
        if (list.empty()) return TQHeap::Alloc(bytes);
        void* block = list.back();
        list.pop_back();
        memset(block, 0, bytes);
        return block;
    }
    void Free(void* block) override
    {
        if (!block) return;
        kept_[uint32_t(GetBlockSize(block))].push_back(block);
    }

private:
    std::map<uint32_t, std::vector<void*>> kept_;
};

void LoadLoop(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = TheDocument().saved;
    Image scratch(size_t(kSide) * kSide);
    for (auto _ : state) {
        std::vector<std::unique_ptr<LayerObjectDraw>> layers;
        if (!Load(bytes, scratch, true, &layers)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(layers.data());
        // Closing the document is not part of loading it.
        state.PauseTiming();
        layers.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(kPixelBytes) * int64_t(state.iterations()));
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

void BM_Load(benchmark::State& state)
{
    CheckOnce();
    LoadLoop(state);
}

// The same with the layers' memory reused between the loads: the difference
// to BM_Load is the system's cost of giving the process new pages.
void BM_LoadReusedMemory(benchmark::State& state)
{
    CheckOnce();
    ReusingHeap heap;
    SetMainHeap(&heap);
    {
        // One load beforehand, so that the heap holds the blocks.
        Image scratch(size_t(kSide) * kSide);
        std::vector<std::unique_ptr<LayerObjectDraw>> layers;
        Load(TheDocument().saved, scratch, true, &layers);
    }
    LoadLoop(state);
    SetMainHeap(nullptr);
}

void BM_LoadRead(benchmark::State& state)
{
    CheckOnce();
    const std::vector<uint8_t>& bytes = TheDocument().saved;
    Image scratch(size_t(kSide) * kSide);
    for (auto _ : state) {
        if (!Load(bytes, scratch, false, nullptr)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(scratch.data());
    }
    state.SetBytesProcessed(int64_t(kPixelBytes) * int64_t(state.iterations()));
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}

} // namespace

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadReusedMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadRead)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
