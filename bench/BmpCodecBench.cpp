// Speed of the codec plug-in's BMP reader and writer on a 4096 x 4096
// image at 24 and 32 bits, side by side in one run with
//   Copy   a plain copy of the file's bytes (memcpy into a buffer already
//          touched): the least any reader or writer of those bytes costs;
//   Stb    stb_image 2.27 / stb_image_write 1.16 (Debian's libstb), an
//          independent public-domain codec, reading into and writing from
//          the same 32-bit pixels (4 channels; 3 for its 24-bit writer).
// Own reading goes through the container reader over a memory file (as the
// loader reads a file, the bytes passed through); own writing into a memory
// file sized once. Every result is checked before timing: each codec reads
// what the other wrote, pixel for pixel.
//
// Rates are MB/s of file bytes; the summary gives each time over the copy's
// and own over stb. Targets: own within 2 x the copy and at least as fast
// as stb, reading and writing.
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "plugins/codecpack/BmpFile.h"
#include "raster/bitmap/TQBitmap.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const int32_t kSide = 4096;
const size_t kPixels = size_t(kSide) * kSide;
typedef std::vector<uint8_t> Bytes;

// A seeded image: soft gradients with noise in every channel, alpha too.
const std::vector<uint32_t>& Image()
{
    static std::vector<uint32_t> image = [] {
        std::vector<uint32_t> p(kPixels);
        uint32_t seed = 20261101u;
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t n = seed >> 24;
                p[size_t(y) * kSide + x] = ((x + n) & 255u) << 24 | ((y >> 4) & 255u) << 16 |
                                           ((x * 3 + y) & 255u) << 8 | n;
            }
        }
        return p;
    }();
    return image;
}

// The same pixels in stb's byte order (R, G, B, A).
const Bytes& ImageRgba()
{
    static Bytes rgba = [] {
        Bytes b(kPixels * 4);
        const std::vector<uint32_t>& p = Image();
        for (size_t i = 0; i < kPixels; ++i) {
            b[i * 4] = uint8_t(p[i] >> 16);
            b[i * 4 + 1] = uint8_t(p[i] >> 8);
            b[i * 4 + 2] = uint8_t(p[i]);
            b[i * 4 + 3] = uint8_t(p[i] >> 24);
        }
        return b;
    }();
    return rgba;
}

const Bytes& ImageRgb()
{
    static Bytes rgb = [] {
        Bytes b(kPixels * 3);
        const Bytes& rgba = ImageRgba();
        for (size_t i = 0; i < kPixels; ++i) memcpy(&b[i * 3], &rgba[i * 4], 3);
        return b;
    }();
    return rgb;
}

TQBitmap& Bitmap()
{
    static TQBitmap bitmap(const_cast<uint32_t*>(Image().data()), kSide, kSide, false);
    return bitmap;
}

Bytes OwnWrite(int32_t bits)
{
    TQMemoryFile file;
    file.Create(int32_t(kPixels * 4 + 4096), true);
    if (!codecpack::WriteBmp(&Bitmap(), &file, uint32_t(bits))) return Bytes();
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// The files the benchmarks read: own writer's output.
const Bytes& File(int32_t bits)
{
    static Bytes f24 = OwnWrite(24), f32 = OwnWrite(32);
    return bits == 24 ? f24 : f32;
}

TQBitmap* OwnRead(const Bytes& file)
{
    TQMemoryFile* memory = new TQMemoryFile;
    memory->Attach(file.data(), 0, int32_t(file.size()));
    TQInflate stream(kTQContainerId);
    if (stream.Open(memory) == 0) return nullptr;
    return codecpack::ReadBmpFromStream(&stream);
}

struct StbSink {
    Bytes* out;
};
void StbWrite(void* context, void* data, int size)
{
    Bytes* out = static_cast<StbSink*>(context)->out;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

bool StbWriteFile(int32_t bits, Bytes* out)
{
    out->clear();
    StbSink sink = {out};
    return bits == 24 ? stbi_write_bmp_to_func(StbWrite, &sink, kSide, kSide, 3, ImageRgb().data()) != 0
                      : stbi_write_bmp_to_func(StbWrite, &sink, kSide, kSide, 4, ImageRgba().data()) != 0;
}

// Pixels equal to the image (alpha forced opaque at 24 bits).
bool SameAsImage(const uint32_t* p, int32_t bits)
{
    const std::vector<uint32_t>& image = Image();
    const uint32_t force = bits == 24 ? 0xFF000000u : 0;
    for (size_t i = 0; i < kPixels; ++i) {
        if (p[i] != (image[i] | force)) return false;
    }
    return true;
}
bool SameAsImageRgba(const uint8_t* rgba, int32_t bits)
{
    const Bytes& expected = ImageRgba();
    for (size_t i = 0; i < kPixels; ++i) {
        if (memcmp(rgba + i * 4, &expected[i * 4], 3) != 0) return false;
        if (rgba[i * 4 + 3] != (bits == 24 ? 255 : expected[i * 4 + 3])) return false;
    }
    return true;
}

// Each codec reads what the other wrote.
bool Check()
{
    for (int32_t bits : {24, 32}) {
        const Bytes& own = File(bits);
        if (own.empty()) return false;
        TQBitmap* read = OwnRead(own);
        const bool ownRound = read && read->width == kSide && SameAsImage(read->pixels, bits);
        delete read;
        int w = 0, h = 0, c = 0;
        uint8_t* stb = stbi_load_from_memory(own.data(), int(own.size()), &w, &h, &c, 4);
        const bool stbReadsOwn = stb && w == kSide && h == kSide && SameAsImageRgba(stb, bits);
        stbi_image_free(stb);
        Bytes stbFile;
        if (!StbWriteFile(bits, &stbFile)) return false;
        TQBitmap* fromStb = OwnRead(stbFile);
        const bool ownReadsStb = fromStb && SameAsImage(fromStb->pixels, bits);
        delete fromStb;
        if (!ownRound || !stbReadsOwn || !ownReadsStb) {
            fprintf(stderr, "check failed at %d bits: own %d, stb reads own %d, own reads stb %d\n", bits, ownRound,
                    stbReadsOwn, ownReadsStb);
            return false;
        }
    }
    return true;
}

void BM_Copy(benchmark::State& state)
{
    const Bytes& file = File(int32_t(state.range(0)));
    Bytes target(file.size());
    memcpy(target.data(), file.data(), file.size());
    for (auto _ : state) {
        memcpy(target.data(), file.data(), file.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

// The same copy into new memory each time (zero-filled, as the readers'
// pixel blocks are): what producing the bytes in fresh memory costs.
void BM_CopyFresh(benchmark::State& state)
{
    const Bytes& file = File(int32_t(state.range(0)));
    for (auto _ : state) {
        uint8_t* target = static_cast<uint8_t*>(calloc(1, file.size()));
        if (!target) state.SkipWithError("no memory");
        memcpy(target, file.data(), file.size());
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        free(target);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_ReadOwn(benchmark::State& state)
{
    const Bytes& file = File(int32_t(state.range(0)));
    for (auto _ : state) {
        TQBitmap* b = OwnRead(file);
        if (!b) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(b);
        delete b;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_ReadStb(benchmark::State& state)
{
    const Bytes& file = File(int32_t(state.range(0)));
    for (auto _ : state) {
        int w = 0, h = 0, c = 0;
        uint8_t* p = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &c, 4);
        if (!p) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_WriteOwn(benchmark::State& state)
{
    const int32_t bits = int32_t(state.range(0));
    const size_t size = File(bits).size();
    // One memory file written over again (as stb's output vector is kept).
    TQMemoryFile file;
    file.Create(int32_t(size), true);
    for (auto _ : state) {
        file.Seek(0, kTQSeekSet);
        if (!codecpack::WriteBmp(&Bitmap(), &file, uint32_t(bits)) || size_t(file.GetSize()) != size) {
            state.SkipWithError("write failed");
        }
        benchmark::DoNotOptimize(file.GetBuffer());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_WriteStb(benchmark::State& state)
{
    const int32_t bits = int32_t(state.range(0));
    Bytes out;
    out.reserve(kPixels * 4 + 4096);
    for (auto _ : state) {
        if (!StbWriteFile(bits, &out)) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// Keeps each benchmark's time per iteration for the summary: the median
// when repetitions are asked for, else the one run's.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (median) medians.insert(name);
            if (median || medians.count(name) == 0) seconds[name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> seconds;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!Check()) return 1;
    for (int32_t bits : {24, 32}) {
        for (auto [name, function] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
                 {"Copy", BM_Copy}, {"CopyFresh", BM_CopyFresh}, {"ReadOwn", BM_ReadOwn}, {"ReadStb", BM_ReadStb}, {"WriteOwn", BM_WriteOwn},
                 {"WriteStb", BM_WriteStb}}) {
            benchmark::RegisterBenchmark(name, function)->Arg(bits)->Unit(benchmark::kMillisecond);
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Reading makes new memory, so its copy is the one into fresh memory;
    // writing goes into a kept file, so its copy is the one into a kept
    // buffer.
    printf("\n%-6s %-6s %10s %10s %10s %10s %10s\n", "bits", "what", "own ms", "stb ms", "copy ms", "own/copy",
           "own/stb");
    for (const char* bits : {"24", "32"}) {
        for (const char* what : {"Read", "Write"}) {
            const bool read = what[0] == 'R';
            const double copy = reporter.seconds[std::string(read ? "CopyFresh/" : "Copy/") + bits];
            const double own = reporter.seconds[std::string(what) + "Own/" + bits];
            const double stb = reporter.seconds[std::string(what) + "Stb/" + bits];
            if (copy <= 0 || own <= 0 || stb <= 0) continue;
            printf("%-6s %-6s %10.2f %10.2f %10.2f %10.2f %10.2f\n", bits, what, own, stb, copy, own / copy,
                   own / stb);
        }
    }
    return 0;
}
