// Saving a document through the document window against the native writer
// alone, on a 4096 x 4096 document of 8 raster layers painted with soft
// round brush strokes (seeded random walks of dabs in varied colours and
// sizes, some layers sparse, some dense).
//
//   WriterAlone       the native writer (Tq2ImageSaver) fed with ARGB32
//                     images and a thumbnail made beforehand: SetInfo, the
//                     thumbnail, every layer's header and pixels, the
//                     container finished in memory;
//   ThroughDocument   the document window's save (SaveToImageSaver's walk,
//                     WriteDocumentToSaver over the document's layers, its
//                     composite and its work buffer as scratch image, which
//                     is cleared afterwards) into the same writer: the
//                     thumbnail reduced from the composite, each layer drawn
//                     into the scratch image, then written;
//   Ratio             both in every iteration; the counter "ratio" is the
//                     document's time over the writer's (target at most
//                     1.15);
//   PiecesVsZlib      the writer alone (its container deflated in pieces on
//                     several threads) against zlib's deflate of the same
//                     uncompressed bytes in one stream on one thread (level
//                     6, raw, what the writer did before the pieces), both
//                     in every iteration: the counter "time_ratio" is the
//                     writer's time over zlib's (target at most 0.35 on 8
//                     cores) and "size_ratio" the container's body over
//                     zlib's stream (target at most 1.01); "threads" the
//                     threads the writer used.
// Before anything is timed both produce their document once, and the two
// containers must be byte for byte the same; the container must read back
// (through the program's reader and zlib) to the bytes zlib compresses.
#include "docwindow/exchange/DocumentExchange.h"
#include "docwindow/exchange/DocumentExport.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerOwner.h"
#include "document/Tq2ImageSaver.h"

#include "core/io/TQDeflate.h"
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"

#include "tests/support/PaintedLayers.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

const int32_t kSide = 4096;
const int32_t kLayers = 8;

using paintedlayers::Image;

struct Fixture {
    LayerOwner owner;
    TQArray<LayerObject*> layers;
    std::vector<Image> images;      // what each layer gives back, for the writer alone
    std::vector<TQColor64> composite;
    std::vector<TQColor64> work;    // the document's work buffer (scratch of the save)
    Image thumbnail;
    int32_t thumbWidth = 0;
    int32_t thumbHeight = 0;
    ImageGridInfo grid{};
};

Fixture& TheFixture()
{
    static Fixture* f = nullptr;
    if (f) return *f;
    f = new Fixture;
    Image over(size_t(kSide) * kSide, 0xFFFFFFFFu);  // the layers over the white canvas
    for (int32_t k = 0; k < kLayers; ++k) {
        const Image image = paintedlayers::PaintLayer(k, kSide);
        int32_t b[4];
        GetArgb32AlphaBounds(b, image.data(), kSide, kSide);
        LayerObjectDraw* layer = new LayerObjectDraw(&f->owner, "layer", kSide, kSide);
        layer->Acquire();
        if (b[2] >= b[0] && !layer->DrawArgb32(image.data(), kSide, kSide, VMRect(b[0], b[1], b[2], b[3]))) {
            fprintf(stderr, "painting failed\n");
            exit(1);
        }
        layer->opacity = 100 - k;
        layer->blendMode = k % 3;
        f->layers.Add(layer);
        Image back(size_t(kSide) * kSide);
        DrawLayerPixels(layer, back.data(), kSide, kSide);
        f->images.push_back(std::move(back));
        for (size_t i = 0; i < image.size(); ++i) paintedlayers::Blend(over[i], image[i] & 0xFFFFFF, image[i] >> 24);
    }
    f->composite.resize(over.size());
    for (size_t i = 0; i < over.size(); ++i) f->composite[i] = Argb32ToColor64(over[i]);
    f->work.assign(f->composite.size(), TQColor64{0, 0, 0, 0});
    f->grid = MakeDocumentGridInfo(false, false, 16, 16, 0x3FFF0000u);
    const int32_t d = GetThumbnailDivisor(kSide, kSide);
    f->thumbnail.resize(size_t(kSide) * kSide);
    ReduceCompositeImage(f->composite.data(), kSide, kSide, 0xFFFFFFFFu, d, d, &f->thumbWidth, &f->thumbHeight,
                         f->thumbnail.data());
    f->thumbnail.resize(size_t(f->thumbWidth) * size_t(f->thumbHeight));
    return *f;
}

std::vector<uint8_t> Finish(Tq2ImageSaver& saver)
{
    std::vector<uint8_t> bytes;
    TQMemoryFile* file = saver.FinishInMemory();
    if (!file) return bytes;
    bytes.assign(file->GetBuffer(), file->GetBuffer() + file->GetSize());
    delete file;
    return bytes;
}

std::vector<uint8_t> WriterAlone(Fixture& f)
{
    Tq2ImageSaver saver;
    std::vector<uint8_t> none;
    int32_t mode = 1, keep = 0, threshold = 0;
    if (saver.Prepare("memory.tq2", &mode, &keep, &threshold, nullptr) != 1) return none;
    if (!saver.SetInfo(kSide, kSide, kLayers, 0xFFFFFFFFu, &f.grid, 0)) return none;
    if (!saver.SetThumbnail(f.thumbWidth, f.thumbHeight, f.thumbnail.data())) return none;
    for (int32_t k = 0; k < kLayers; ++k) {
        LayerObject* layer = f.layers[k];
        if (!saver.SetLayerInfo(k, "layer", layer->blendMode, layer->opacity, 1, 0, 0, 0, 0, -1) ||
            !saver.SetLayerPixel(k, -1, f.images[size_t(k)].data())) {
            return none;
        }
    }
    return Finish(saver);
}

std::vector<uint8_t> ThroughDocument(Fixture& f)
{
    Tq2ImageSaver saver;
    std::vector<uint8_t> none;
    int32_t mode = 1, keep = 0, threshold = 0;
    if (saver.Prepare("memory.tq2", &mode, &keep, &threshold, nullptr) != 1) return none;
    DocumentSource source;
    source.width = kSide;
    source.height = kSide;
    source.canvasColour = 0xFFFFFFFFu;
    source.grid = f.grid;
    source.layers = &f.layers;
    source.composite = f.composite.data();
    source.scratch = reinterpret_cast<uint32_t*>(f.work.data());
    const bool ok = WriteDocumentToSaver(&saver, source, mode, keep != 0, threshold, -1);
    memset(f.work.data(), 0, f.work.size() * sizeof(TQColor64));
    if (!ok) return none;
    return Finish(saver);
}

void CheckOnce()
{
    static bool checked = false;
    if (checked) return;
    Fixture& f = TheFixture();
    const std::vector<uint8_t> a = WriterAlone(f);
    const std::vector<uint8_t> b = ThroughDocument(f);
    if (a.empty() || a != b) {
        fprintf(stderr, "the document's save differs from the writer's (%zu / %zu bytes)\n", a.size(), b.size());
        exit(1);
    }
    checked = true;
}

// The container's uncompressed bytes (its data), read back once.
const std::vector<uint8_t>& DocumentData()
{
    static std::vector<uint8_t> data;
    if (!data.empty()) return data;
    const std::vector<uint8_t> c = WriterAlone(TheFixture());
    int32_t size = -1;
    void* block = InflateMemory(c.data(), int32_t(c.size()), &size);
    if (!block || size <= 0) {
        fprintf(stderr, "the container does not read back\n");
        exit(1);
    }
    data.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    GlobalFree(block);
    // zlib reads the body too.
    z_stream z;
    memset(&z, 0, sizeof z);
    inflateInit2(&z, -15);
    std::vector<uint8_t> out(data.size() + 1);
    z.next_in = const_cast<Bytef*>(c.data() + 16);
    z.avail_in = uInt(c.size() - 16);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (result != Z_STREAM_END || z.total_out != data.size() || memcmp(out.data(), data.data(), data.size()) != 0) {
        fprintf(stderr, "zlib does not read the container back\n");
        exit(1);
    }
    return data;
}

// zlib's raw deflate at level 6 of the bytes in one stream: its size.
size_t ZlibOneStream(const std::vector<uint8_t>& data)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    const size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

void BM_PiecesVsZlib(benchmark::State& state)
{
    CheckOnce();
    Fixture& f = TheFixture();
    const std::vector<uint8_t>& data = DocumentData();
    double writer = 0, zlib = 0;
    size_t containerBody = 0, stream = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        containerBody = WriterAlone(f).size() - 16 - 5;
        auto t1 = std::chrono::steady_clock::now();
        stream = ZlibOneStream(data);
        auto t2 = std::chrono::steady_clock::now();
        writer += std::chrono::duration<double, std::milli>(t1 - t0).count();
        zlib += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    const uint32_t cores = std::thread::hardware_concurrency();
    state.counters["writer_ms"] = writer / n;
    state.counters["zlib_ms"] = zlib / n;
    state.counters["time_ratio"] = zlib > 0 ? writer / zlib : 0;
    state.counters["size_ratio"] = stream > 0 ? double(containerBody) / double(stream) : 0;
    state.counters["threads"] = cores < 1 ? 1 : (cores > 8 ? 8 : cores);
}

void BM_WriterAlone(benchmark::State& state)
{
    CheckOnce();
    Fixture& f = TheFixture();
    for (auto _ : state) benchmark::DoNotOptimize(WriterAlone(f).size());
}

void BM_ThroughDocument(benchmark::State& state)
{
    CheckOnce();
    Fixture& f = TheFixture();
    for (auto _ : state) benchmark::DoNotOptimize(ThroughDocument(f).size());
}

void BM_Ratio(benchmark::State& state)
{
    CheckOnce();
    Fixture& f = TheFixture();
    double writer = 0, document = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WriterAlone(f).size());
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ThroughDocument(f).size());
        auto t2 = std::chrono::steady_clock::now();
        writer += std::chrono::duration<double, std::milli>(t1 - t0).count();
        document += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["writer_ms"] = writer / n;
    state.counters["document_ms"] = document / n;
    state.counters["ratio"] = writer > 0 ? document / writer : 0;
}

} // namespace

BENCHMARK(BM_WriterAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ThroughDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PiecesVsZlib)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
