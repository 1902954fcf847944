// Inflate speed: the container reader's own decoder against zlib's inflate
// on the same raw deflate streams (made by the container writer, level 6),
// for three kinds of data: a 64 MB painted layer of 16-bit RGBA pixels
// (gradients, soft brush strokes with alpha, transparent areas), random
// bytes and text. Each data set is compressed once, decoded by both
// inflaters and compared with the input before anything is timed.
//
// Two pairs per data set:
//   Raw/...        the raw decoder (TQInflateDecoder) vs zlib's inflate
//   Container/...  TQInflate over a memory file, CRC check included, vs
//                  zlib's inflate followed by zlib's crc32
// At the end a summary prints MB/s of both and the ratio own / zlib.
#include "core/io/TQDeflate.h"
#include "core/io/TQInflate.h"
#include "core/io/TQInflateDecoder.h"
#include "core/io/TQMemoryFile.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds three seeded data sets, compresses them and times two decoders on the results. Prepare
// fills the one static list behind DataSets; each entry holds the input, its container and the raw
// deflate body cut from that container, and a mismatch ends the program before anything is
// registered. The BM functions take a pointer to an entry and run the same decode functions that
// Prepare has checked. SummaryReporter gathers the rates while the benchmarks run, and main looks
// them up by benchmark name for the closing table. Prepare must therefore run before registration,
// and the list must not change afterwards.
typedef std::vector<uint8_t> Bytes;

// ---------------------------------------------------------------------------
// Data

// A painted layer: width x height pixels of four 16-bit channels (0..65280
// scale, straight alpha). The top third is transparent; below it an opaque
// vertical gradient with a slight horizontal step every 128 pixels; over
// everything soft round dabs along wandering strokes, blended normally.
Bytes MakePaintedLayer(int width, int height, uint32_t seed)
{
    std::mt19937 rng(seed);
    // Dividing a 32-bit draw by 2^32 gives a fraction in [0, 1), so the result can reach a but not
    // b.
    auto uniform = [&](double a, double b) { return a + (b - a) * (double(rng()) / 4294967296.0); };
    std::vector<uint16_t> px(size_t(width) * size_t(height) * 4, 0);

    const int top = height / 3;
    double from[3], to[3];
    for (int c = 0; c < 3; ++c) {
        from[c] = uniform(0, 65280);
        to[c] = uniform(0, 65280);
    }
    for (int y = top; y < height; ++y) {
        const double t = double(y - top) / double(height - top);
        for (int x = 0; x < width; ++x) {
            // Both divisions by 128 are integer divisions, so the step is constant within a
            // 128-pixel column; the width must be at least 128 to keep the divisor above zero. At
            // width 2048 the last column gives 0.15 * 15 / 16 = 0.14. With t * 0.85 below 0.85 the
            // blend factor stays under 1, and the colour stays between from and to.
            const double step = 0.15 * double(x / 128) / double(width / 128);
            uint16_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) p[c] = uint16_t(from[c] + (to[c] - from[c]) * (t * 0.85 + step));
            p[3] = 65280;
        }
    }

    for (int stroke = 0; stroke < 260; ++stroke) {
        // A stroke may start in the transparent top third too, which is where partial alpha values
        // come from.
        double x = uniform(0, width), y = uniform(0, height);
        const double radius = uniform(2, 30), opacity = uniform(0.05, 0.5);
        double direction = uniform(0, 6.283);
        // Truncating to 0..254 before the multiplication gives whole multiples of 256, at most
        // 65024, within the 65280 scale.
        const uint16_t colour[3] = {uint16_t(int(uniform(0, 255)) * 256), uint16_t(int(uniform(0, 255)) * 256),
                                    uint16_t(int(uniform(0, 255)) * 256)};
        const int dabs = 20 + int(rng() % 120);
        for (int d = 0; d < dabs; ++d) {
            direction += uniform(-0.3, 0.3);
            // Each dab moves on by half a radius, so neighbouring dabs overlap and read as one
            // stroke.
            x += cos(direction) * radius * 0.5;
            y += sin(direction) * radius * 0.5;
            // Strokes can wander off the canvas. The left and top edges are clamped here, the
            // right and bottom by the loop conditions; a dab wholly outside writes no pixels.
            const int x0 = int(x - radius) < 0 ? 0 : int(x - radius);
            const int y0 = int(y - radius) < 0 ? 0 : int(y - radius);
            for (int yy = y0; yy <= int(y + radius) && yy < height; ++yy) {
                for (int xx = x0; xx <= int(x + radius) && xx < width; ++xx) {
                    const double r = hypot(xx - x, yy - y) / radius;
                    if (r >= 1) continue;
                    // Coverage falls from the full opacity at the centre to zero at the rim:
                    // opacity 0.4 at half the radius gives 0.4 * 0.75 = 0.3.
                    const double k = opacity * (1 - r * r);
                    uint16_t* p = &px[(size_t(yy) * size_t(width) + size_t(xx)) * 4];
                    const double srcA = k * 65280, dstA = p[3];
                    // Straight-alpha blending: colours are weighted by their alpha and divided by
                    // the resulting alpha. With k = 0.25 on a transparent pixel, outA is 16320 and
                    // the colour is the dab's own; the same dab again gives 16320 + 16320 * 0.75 =
                    // 28560. An opaque pixel stays at 65280, give or take rounding.
                    const double outA = srcA + dstA * (1 - k);
                    for (int c = 0; c < 3; ++c) {
                        p[c] = uint16_t((colour[c] * srcA + p[c] * dstA * (1 - k)) / (outA > 0 ? outA : 1));
                    }
                    p[3] = uint16_t(outA);
                }
            }
        }
    }
    // Two bytes per channel, in the machine's own byte order.
    Bytes bytes(px.size() * 2);
    memcpy(bytes.data(), px.data(), bytes.size());
    return bytes;
}

Bytes MakeRandom(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    return bytes;
}

// Text: sentences of words from a vocabulary of 2,000 syllable words with a
// Zipf-like choice, punctuation and line breaks.
Bytes MakeText(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    const char* syllables[] = {"ka", "to", "ri", "ne", "sa", "mo", "lu", "pe", "in", "or", "an", "el",
                               "th", "st", "qu", "er", "is", "on", "ar", "es", "de", "la", "co", "ve"};
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) {
        std::string w;
        const int n = 1 + int(rng() % 4);
        // Words are not checked for duplicates, so the vocabulary can hold the same word more than
        // once.
        for (int k = 0; k < n; ++k) w += syllables[rng() % 24];
        words.push_back(w);
    }
    std::string text;
    size_t line = 0;
    bool capital = true;
    while (text.size() < size) {
        // Zipf-like: small indices much more often.
        const double u = double(rng()) / 4294967296.0;
        // 2000^u lies in [1, 2000), so the index runs from 0 to 1998. With u = 0.5 the power is
        // 44.7 and the index 43: about half of all choices fall on the first 44 words.
        std::string w = words[size_t(pow(2000.0, u)) - 1];
        // Subtracting 32 turns an ASCII lower-case letter into its capital; this holds because the
        // syllables are all lower case. w is a copy, so the vocabulary is unchanged.
        if (capital) w[0] = char(w[0] - 32);
        capital = false;
        text += w;
        line += w.size() + 1;
        const uint32_t r = rng() % 100;
        if (r < 8) {
            text += ".";
            capital = true;
        } else if (r < 14) {
            text += ",";
        }
        if (line > 70) {
            text += "\n";
            line = 0;
        } else {
            text += " ";
        }
    }
    // The loop stops after the word that reaches the size, so the excess is cut off here.
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

// ---------------------------------------------------------------------------
// Decoders

class MemoryInput : public TQInflateInput {
public:
    // Keeps only a pointer into the caller's bytes, which must outlive this object.
    MemoryInput(const uint8_t* bytes, size_t size) : next_(bytes), left_(size) {}
    // Hands out the bytes in order, as many as fit: 100 bytes read with a capacity of 64 come as
    // 64, then 36, then 0 at the end. The capacity must not be negative, as it is compared as
    // size_t.
    int32_t ReadInput(uint8_t* buffer, int32_t capacity) override
    {
        const size_t n = left_ < size_t(capacity) ? left_ : size_t(capacity);
        memcpy(buffer, next_, n);
        next_ += n;
        left_ -= n;
        return int32_t(n);
    }

private:
    const uint8_t* next_;
    size_t left_;
};

struct DataSet {
    std::string name;
    Bytes data;
    Bytes container;  // made by DeflateMemory
    Bytes stream;     // its raw deflate body
};

// Decodes with one Read into a caller-supplied buffer, and takes the work memory from the caller
// so that its allocation is not timed. Only the byte count is judged; Prepare compares the
// contents. Because out is larger than the data, a stream that yields too much also fails the
// count, and a negative result becomes a huge size_t that cannot match.
bool OwnRaw(const DataSet& set, std::vector<uint8_t>& work, Bytes& out)
{
    MemoryInput input(set.stream.data(), set.stream.size());
    TQInflateDecoder decoder;
    decoder.Start(work.data(), &input, "bench", 0);
    const int32_t got = decoder.Read(out.data(), int32_t(out.size()));
    decoder.Stop();
    return size_t(got) == set.data.size();
}

bool ZlibRaw(const DataSet& set, Bytes& out, uint32_t* crc)
{
    z_stream z;
    // Zeroed allocator fields make zlib use its default allocation functions, so this must come
    // before inflateInit2.
    memset(&z, 0, sizeof z);
    // Negative window bits select raw deflate without a zlib header or trailer; 15 is the full 32
    // KB window.
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(set.stream.data());
    z.avail_in = uInt(set.stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(set.data.size());
    // Z_FINISH asks for the whole stream in one call. The output limit is exactly the data size,
    // so a longer stream does not reach Z_STREAM_END and counts as a failure.
    const int result = inflate(&z, Z_FINISH);
    const size_t total = z.total_out;
    inflateEnd(&z);
    // Computed inside this function so that the container benchmark times the checksum along with
    // the decoding.
    if (crc != nullptr) *crc = uint32_t(crc32(0L, out.data(), uInt(total)));
    return result == Z_STREAM_END && total == set.data.size();
}

bool OwnContainer(const DataSet& set, Bytes& out)
{
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(set.container.data(), 0, int32_t(set.container.size()));
    TQInflate reader;
    if (reader.Open(file, nullptr) != 1) return false;
    const int32_t got = reader.Read(out.data(), 0, int32_t(set.data.size()));
    // The operands run left to right, so the file is closed before IsVerified is asked; a failure
    // of either, or a wrong length, fails the decode.
    return reader.Close() && reader.IsVerified() && size_t(got) == set.data.size();
}

// The static list lives until the program ends. The benchmarks hold pointers to its elements, so
// adding an entry after registration could move them and leave those pointers dangling.
std::vector<DataSet>& DataSets()
{
    static std::vector<DataSet> sets;
    return sets;
}

void Prepare()
{
    std::vector<DataSet>& sets = DataSets();
    sets.push_back({"layer", MakePaintedLayer(2048, 4096, 12345), {}, {}});
    sets.push_back({"random", MakeRandom(16 << 20, 777), {}, {}});
    sets.push_back({"text", MakeText(32 << 20, 4242), {}, {}});
    std::vector<uint8_t> work(size_t(TQInflateDecoder::kWorkBytes), 0);
    for (DataSet& set : sets) {
        int32_t size = 0;
        void* block = DeflateMemory(&size, set.data.data(), int32_t(set.data.size()));
        if (block == nullptr) {
            fprintf(stderr, "%s: DeflateMemory failed\n", set.name.c_str());
            exit(1);
        }
        // The bytes are copied into the set first, so the block can be freed straight away.
        set.container.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
        GlobalFree(block);
        // The first 16 bytes of the container come before the deflate body; both raw decoders
        // start after them.
        set.stream.assign(set.container.begin() + 16, set.container.end());

        // Both inflaters must reproduce the input before they are timed.
        Bytes out(set.data.size() + 64);
        if (!OwnRaw(set, work, out) || memcmp(out.data(), set.data.data(), set.data.size()) != 0) {
            fprintf(stderr, "%s: own decoder result differs\n", set.name.c_str());
            exit(1);
        }
        // Cleared between decoders, so that correct bytes left by the previous one cannot pass the
        // comparison.
        memset(out.data(), 0, out.size());
        if (!OwnContainer(set, out) || memcmp(out.data(), set.data.data(), set.data.size()) != 0) {
            fprintf(stderr, "%s: container reader result differs\n", set.name.c_str());
            exit(1);
        }
        memset(out.data(), 0, out.size());
        if (!ZlibRaw(set, out, nullptr) || memcmp(out.data(), set.data.data(), set.data.size()) != 0) {
            fprintf(stderr, "%s: zlib result differs\n", set.name.c_str());
            exit(1);
        }
        printf("%-7s %9zu bytes -> %9zu compressed (%.2f:1), checked\n", set.name.c_str(), set.data.size(),
               set.stream.size(), double(set.data.size()) / double(set.stream.size()));
    }
}

// Buffers are allocated and zeroed before the loop, so the timing covers decoder set-up and
// decoding but not those allocations.
void BM_OwnRaw(benchmark::State& state, const DataSet* set)
{
    std::vector<uint8_t> work(size_t(TQInflateDecoder::kWorkBytes), 0);
    Bytes out(set->data.size() + 64);
    for (auto _ : state) {
        if (!OwnRaw(*set, work, out)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts uncompressed bytes, which makes the rates comparable between decoders and fills the
    // bytes_per_second counter that SummaryReporter reads.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(set->data.size()));
}

void BM_ZlibRaw(benchmark::State& state, const DataSet* set)
{
    Bytes out(set->data.size() + 64);
    for (auto _ : state) {
        if (!ZlibRaw(*set, out, nullptr)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(set->data.size()));
}

void BM_OwnContainer(benchmark::State& state, const DataSet* set)
{
    Bytes out(set->data.size() + 64);
    for (auto _ : state) {
        if (!OwnContainer(*set, out)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(set->data.size()));
}

void BM_ZlibContainer(benchmark::State& state, const DataSet* set)
{
    Bytes out(set->data.size() + 64);
    // Worked out once outside the timed loop, so each iteration pays for a single checksum, that
    // of the decoded bytes.
    const uint32_t expected = uint32_t(crc32(0L, set->data.data(), uInt(set->data.size())));
    for (auto _ : state) {
        uint32_t crc = 0;
        if (!ZlibRaw(*set, out, &crc) || crc != expected) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(set->data.size()));
}

// Keeps each benchmark's rate for the summary: the median when
// repetitions are asked for, else the one run's.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end()) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Other aggregates, such as mean and standard deviation, must not replace a rate.
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string& name = run.run_name.function_name;
            if (median) medians.insert(name);
            // A single run is stored only while no median is known for its name. Repetitions at
            // 400, 420 and 390 leave 390 at first, then the median 400 replaces it for good.
            if (median || medians.count(name) == 0) rates[name] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Prepare();
    for (const DataSet& set : DataSets()) {
        benchmark::RegisterBenchmark(("Raw/own/" + set.name).c_str(), BM_OwnRaw, &set)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Raw/zlib/" + set.name).c_str(), BM_ZlibRaw, &set)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Container/own/" + set.name).c_str(), BM_OwnContainer, &set)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Container/zlib/" + set.name).c_str(), BM_ZlibContainer, &set)
            ->Unit(benchmark::kMillisecond);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\nMB/s of uncompressed data (10^6 bytes per second)\n");
    printf("%-22s %12s %12s %8s\n", "data", "own MB/s", "zlib MB/s", "own/zlib");
    for (const char* kind : {"Raw", "Container"}) {
        for (const DataSet& set : DataSets()) {
            // These keys must be spelt exactly like the names registered above, or the row is left
            // out.
            const std::string own = std::string(kind) + "/own/" + set.name;
            const std::string zlib = std::string(kind) + "/zlib/" + set.name;
            // A benchmark filter on the command line can leave out either half of a pair, and then
            // there is no ratio to print.
            if (reporter.rates.count(own) == 0 || reporter.rates.count(zlib) == 0) continue;
            const double a = reporter.rates[own] / 1e6, b = reporter.rates[zlib] / 1e6;
            printf("%-22s %12.1f %12.1f %8.2f\n", (std::string(kind) + " " + set.name).c_str(), a, b, a / b);
        }
    }
    benchmark::Shutdown();
    return 0;
}
