// The adjustment plug-in's pixel work on a 4096 x 4096 image: gray scale
// (NTSC weights), two-level (threshold 128) and negative, side by side
// with the same operation in OpenCV (4.6, Debian's libopencv-imgproc-dev,
// one thread: cv::setNumThreads(1)) and with a memcpy of the image's bytes,
// all from the same source into a destination allocated once, as the host
// hands them over.
//   OpenCV gray scale: cv::transform with the same weights (alpha kept);
//   two-level: the red plane thresholded and merged with the alpha plane;
//   negative: cv::absdiff with (65280, 65280, 65280, 0).
// Reported as Mpx/s and as times over the memcpy in this run (target:
// within 3 x, and at least as fast as OpenCV). The image is opaque (a
// painted canvas); the gray scale also runs on a translucent image, where
// every pixel takes the normalised read's doubles.
//
// Before timing, every result is checked: ours pixel for pixel against the
// one-pixel functions, OpenCV's against ours (the gray scale within 1 for
// its float rounding).
#include "plugins/adjustpack/AdjustPixels.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace adjustpack;

namespace {

const int32_t kSize = 4096;
const size_t kPixels = static_cast<size_t>(kSize) * kSize;
typedef std::vector<TQColor64> Image;

Image MakeImage(bool translucent)
{
    std::mt19937 rng(11);
    Image image(kPixels);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            const uint32_t noise = rng() & 0x3FFF;
            TQColor64& p = image[static_cast<size_t>(y) * kSize + x];
            p.r = static_cast<uint16_t>(((x * 255 / kSize) << 8) ^ (noise & 0xFF00));
            p.g = static_cast<uint16_t>((y * 255 / kSize) << 8);
            p.b = static_cast<uint16_t>(noise << 2 & 0xFF00);
            p.a = translucent ? static_cast<uint16_t>((1 + (rng() % 255)) << 8) : 65280;
        }
    }
    return image;
}

const Image& Source(bool translucent)
{
    static Image opaque = MakeImage(false);
    static Image soft = MakeImage(true);
    return translucent ? soft : opaque;
}

const PixelRect kWhole = {0, 0, kSize, kSize};

bool Same(const TQColor64& a, const TQColor64& b, int32_t tolerance)
{
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance && a.a == b.a;
}

enum Kind { kGray, kMono, kNega };

void Ours(Kind kind, const Image& source, Image& out)
{
    if (kind == kGray) GrayScalePixels(source.data(), out.data(), kSize, kWhole, 2, GetGrayColouring(0, 0, 0));
    if (kind == kMono) MonoPixels(source.data(), out.data(), kSize, kWhole, 128);
    if (kind == kNega) NegaPixels(source.data(), out.data(), kSize, kWhole);
}

struct Peer {
    cv::Mat grayMatrix;
    std::vector<cv::Mat> planes;
    cv::Mat red;
    cv::Mat level;

    Peer() : grayMatrix(4, 4, CV_32F, cv::Scalar(0)), planes(4)
    {
        for (int32_t row = 0; row < 3; ++row) {
            // The same weights (BT.601 in units of 1/16384); OpenCV rounds
            // where ours truncates.
            grayMatrix.at<float>(row, 0) = 4897.0f / 16384.0f;
            grayMatrix.at<float>(row, 1) = 9611.0f / 16384.0f;
            grayMatrix.at<float>(row, 2) = 1876.0f / 16384.0f;
        }
        grayMatrix.at<float>(3, 3) = 1.0f;
    }

    void Run(Kind kind, const Image& source, Image& out)
    {
        const cv::Mat in(kSize, kSize, CV_16UC4, const_cast<TQColor64*>(source.data()));
        cv::Mat result(kSize, kSize, CV_16UC4, out.data());
        if (kind == kGray) cv::transform(in, result, grayMatrix);
        if (kind == kMono) {
            cv::extractChannel(in, red, 0);
            cv::threshold(red, level, 128 * 256 - 1, 65280, cv::THRESH_BINARY);
            cv::extractChannel(in, planes[3], 3);
            planes[0] = planes[1] = planes[2] = level;
            cv::merge(planes, result);
        }
        if (kind == kNega) cv::absdiff(in, cv::Scalar(65280, 65280, 65280, 0), result);
    }
};

Peer& ThePeer()
{
    static Peer peer;
    return peer;
}

// Checks ours against the one-pixel functions and the peer against ours;
// exits on a mismatch.
void Check(Kind kind, bool translucent)
{
    const Image& source = Source(translucent);
    Image ours(kPixels), peer(kPixels);
    Ours(kind, source, ours);
    const GrayColouring white = GetGrayColouring(0, 0, 0);
    for (size_t i = 0; i < kPixels; ++i) {
        const TQColor64 want = kind == kGray   ? GrayScalePixel(source[i], 2, white)
                               : kind == kMono ? MonoPixel(source[i], 128)
                                               : NegaPixel(source[i]);
        if (!Same(want, ours[i], 0)) {
            fprintf(stderr, "ours differs at %zu\n", i);
            exit(1);
        }
    }
    if (translucent) return;  // the peer reads no normalised colour
    ThePeer().Run(kind, source, peer);
    for (size_t i = 0; i < kPixels; ++i) {
        if (!Same(ours[i], peer[i], kind == kGray ? 1 : 0)) {
            fprintf(stderr, "OpenCV differs at %zu: %u %u %u %u against %u %u %u %u\n", i, peer[i].r, peer[i].g,
                    peer[i].b, peer[i].a, ours[i].r, ours[i].g, ours[i].b, ours[i].a);
            exit(1);
        }
    }
}

struct Case {
    Kind kind;
    bool peer;
    bool translucent;
};

void BM_Adjust(benchmark::State& state, Case c)
{
    const Image& source = Source(c.translucent);
    Image out(kPixels);
    for (auto _ : state) {
        if (c.peer) {
            ThePeer().Run(c.kind, source, out);
        } else {
            Ours(c.kind, source, out);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Memcpy(benchmark::State& state)
{
    const Image& source = Source(false);
    Image out(kPixels);
    for (auto _ : state) {
        memcpy(out.data(), source.data(), kPixels * sizeof(TQColor64));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            // Repetitions: the median wins over the single runs.
            if (run.run_type == Run::RT_Aggregate || !seconds.count(name) || !medians.count(name)) {
                seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                if (run.run_type == Run::RT_Aggregate) medians[name] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    std::map<std::string, bool> medians;
};

} // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"Gray", kGray}, {"Mono", kMono}, {"Nega", kNega}};
    for (const auto& k : kinds) Check(k.kind, false);
    Check(kGray, true);
    Check(kMono, true);

    benchmark::RegisterBenchmark("Memcpy", BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
    for (const auto& k : kinds) {
        benchmark::RegisterBenchmark((std::string(k.name) + "/Ours").c_str(), BM_Adjust, Case{k.kind, false, false})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5);
        benchmark::RegisterBenchmark((std::string(k.name) + "/OpenCV").c_str(), BM_Adjust, Case{k.kind, true, false})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.5);
    }
    benchmark::RegisterBenchmark("Gray/Ours/Translucent", BM_Adjust, Case{kGray, false, true})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double copy = reporter.seconds["Memcpy"];
    printf("\n%-24s %10s %12s %12s\n", "operation", "Mpx/s", "x memcpy", "x OpenCV");
    for (const char* name : {"Gray/Ours", "Gray/OpenCV", "Mono/Ours", "Mono/OpenCV", "Nega/Ours", "Nega/OpenCV",
                             "Gray/Ours/Translucent", "Memcpy"}) {
        const double t = reporter.seconds[name];
        if (t <= 0) continue;
        std::string peer = name;
        const size_t slash = peer.find('/');
        peer = peer.substr(0, slash) + "/OpenCV";
        const double p = reporter.seconds.count(peer) ? reporter.seconds[peer] : 0;
        printf("%-24s %10.0f %12.2f", name, kPixels / 1e6 / t, copy > 0 ? t / copy : 0);
        if (p > 0 && std::string(name) != "Memcpy") {
            printf(" %12.2f\n", t / p);
        } else {
            printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
