// The adjustment plug-in's resampling on a 4096 x 4096 image, down to
// 1024 x 1024 and up to 8192 x 8192, with each of its three forms, side by
// side with the nearest matching filter of OpenCV (4.6, Debian's
// libopencv-imgproc-dev) on the same pixels into a destination allocated
// once:
//   nearest neighbour  - cv::resize INTER_NEAREST (the same source pixel:
//                        floor of the destination position times the scale)
//   pixel average      - cv::resize INTER_AREA (the box mean over the
//                        footprint; upwards OpenCV blends like a bilinear)
//   bilinear (clip)    - cv::resize INTER_LINEAR (the same half-pixel
//                        sample positions; OpenCV extends the edge pixels)
// Each pair runs on one thread (OpenCV's pool held to one thread, the
// library's bands to one), with each library's own choice (OpenCV's pool of
// all the machine's threads, the library's bands on the pool's threads,
// GetPartThreadCount), and with OpenCV held to the library's thread count
// ("equal"). The image is opaque (a painted canvas), so the alpha weighting
// of the library changes no colour and the peers compute comparable
// results. The two are timed in turns, round after round
// (TQ_RESAMPLE_ROUNDS, 11 by default), and the median round of each is
// printed with the median of the rounds' ratios and the machine's load
// average, so that other work on the machine weighs on both alike; Google
// Benchmark's own runs of each follow when a --benchmark_filter is given.
//
// Before timing, every result is checked against the rules read pixel by
// pixel (tests/plugins/adjustpack/ResampleReference.h, sums in long
// double): the nearest neighbour bit for bit, the average and the bilinear
// form within one unit per channel (the count of pixels off by one is
// printed). The downscale is checked whole, the upscale on every 16th row.
// The differences from OpenCV are printed too (information, not a check).
#include "plugins/adjustpack/AdjustResample.h"
#include "core/ParallelParts.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <stdio.h>
#include <stdlib.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "tests/plugins/adjustpack/ResampleReference.h"

using namespace adjustpack;

namespace {

const int32_t kSource = 4096;
const int32_t kTargets[2] = {1024, 8192};
typedef std::vector<TQColor64> Image;

const Image& Source()
{
    static const Image image = [] {
        std::mt19937 rng(11);
        Image im(static_cast<size_t>(kSource) * kSource);
        for (int32_t y = 0; y < kSource; ++y) {
            for (int32_t x = 0; x < kSource; ++x) {
                const uint32_t noise = rng() & 0x3FFF;
                TQColor64& p = im[static_cast<size_t>(y) * kSource + x];
                p.r = static_cast<uint16_t>(((x * 255 / kSource) << 8) ^ (noise & 0x0F00));
                p.g = static_cast<uint16_t>(((y * 255 / kSource) << 8) + (noise & 0xFF));
                p.b = static_cast<uint16_t>(((x + y) & 0xFF) << 8);
                p.a = 65280;
            }
        }
        return im;
    }();
    return image;
}

enum Kind { kNearest, kAverage, kBilinear };
const char* const kKindNames[3] = {"nearest", "average", "bilinear"};
const int kPeerFilters[3] = {cv::INTER_NEAREST, cv::INTER_AREA, cv::INTER_LINEAR};
const char* const kPeerNames[3] = {"INTER_NEAREST", "INTER_AREA", "INTER_LINEAR"};

void Ours(Kind kind, int32_t side, TQColor64* out)
{
    const Image& src = Source();
    bool ok = false;
    if (kind == kNearest) {
        ok = ResampleNearest(out, side, side, src.data(), kSource, kSource, nullptr, 0, 0, side, side, 0, 0, -1, -1);
    } else if (kind == kAverage) {
        ok = ResampleAverage(out, side, side, src.data(), kSource, kSource, nullptr, 0, 0, side, side, 0, 0, -1, -1);
    } else {
        ok = ResampleBilinear(out, side, side, src.data(), kSource, kSource, nullptr, 0, 0, side, side, 0, 0, -1, -1,
                              kBoundaryClip, false);
    }
    if (!ok) {
        fprintf(stderr, "no working memory\n");
        exit(1);
    }
}

void Peer(Kind kind, int32_t side, cv::Mat& out)
{
    const cv::Mat in(kSource, kSource, CV_16UC4, const_cast<TQColor64*>(Source().data()));
    cv::resize(in, out, cv::Size(side, side), 0, 0, kPeerFilters[kind]);
}

// The destination buffers, made once (the largest is 512 MB).
Image& OurBuffer()
{
    static Image buffer(static_cast<size_t>(kTargets[1]) * kTargets[1]);
    return buffer;
}

cv::Mat& PeerBuffer()
{
    static cv::Mat buffer(kTargets[1], kTargets[1], CV_16UC4);
    return buffer;
}

// Ours against the rules and against OpenCV; exits on a mismatch.
void Check(Kind kind, int32_t side)
{
    SetResampleThreads(0);
    Image& ours = OurBuffer();
    const TQColor64 marker = {1, 2, 3, 4};
    std::fill(ours.begin(), ours.begin() + static_cast<ptrdiff_t>(side) * side, marker);
    Ours(kind, side, ours.data());
    const int32_t step = side > kSource ? 16 : 1;
    Image reference(static_cast<size_t>(side) * side, marker);
    resampleref::Args a = {};
    a.dw = a.dh = side;
    a.sw = a.sh = kSource;
    a.dW = a.dH = side;
    a.sW = a.sH = -1;
    resampleref::Resample(static_cast<resampleref::Kind>(kind), reference.data(), Source().data(), a, step);
    int64_t offByOne = 0;
    int64_t checked = 0;
    for (int32_t y = 0; y < side; y += step) {
        for (int32_t x = 0; x < side; ++x) {
            const size_t i = static_cast<size_t>(y) * side + x;
            const TQColor64& o = ours[i];
            const TQColor64& r = reference[i];
            const int32_t d = std::max(std::max(abs(o.r - r.r), abs(o.g - r.g)), std::max(abs(o.b - r.b), abs(o.a - r.a)));
            const int32_t tolerance = kind == kNearest ? 0 : 1;
            if (d > tolerance) {
                fprintf(stderr, "%s to %d differs from the rules at %d,%d: %u %u %u %u against %u %u %u %u\n",
                        kKindNames[kind], side, x, y, o.r, o.g, o.b, o.a, r.r, r.g, r.b, r.a);
                exit(1);
            }
            offByOne += d;
            ++checked;
        }
    }
    cv::Mat& peer = PeerBuffer();
    cv::setNumThreads(-1);
    cv::Mat view(side, side, CV_16UC4, peer.data);
    Peer(kind, side, view);
    int32_t largest = 0;
    double sum = 0;
    for (int32_t y = 0; y < side; y += step) {
        const TQColor64* p = reinterpret_cast<const TQColor64*>(view.ptr(y));
        for (int32_t x = 0; x < side; ++x) {
            const TQColor64& o = ours[static_cast<size_t>(y) * side + x];
            const int32_t d = std::max(std::max(abs(o.r - p[x].r), abs(o.g - p[x].g)), abs(o.b - p[x].b));
            largest = std::max(largest, d);
            sum += d;
        }
    }
    printf("%-8s to %4d: rules %s (%lld of %lld pixels off by one); against %s: largest %d, mean %.2f\n",
           kKindNames[kind], side, kind == kNearest ? "exact" : "within 1", static_cast<long long>(offByOne),
           static_cast<long long>(checked), kPeerNames[kind], largest, sum / checked);
}

// Ours and the peer timed in turns (ours first in even rounds, the peer
// first in odd ones), so that a machine shared with other work slows both
// alike; the median round of each is reported, with the median of the
// per-round ratios.
struct Timing {
    double ours;
    double peer;
    double ratio;
};

template <typename F>
double Seconds(const F& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The thread choices of a pair: both on one thread, each its own, OpenCV
// held to the library's count.
enum Threads { kOneThread, kOwnThreads, kEqualThreads };
const char* const kThreadNames[3] = {"1", "own", "equal"};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double LoadAverage()
{
    double load = -1;
    if (FILE* f = fopen("/proc/loadavg", "r")) {
        if (fscanf(f, "%lf", &load) != 1) load = -1;
        fclose(f);
    }
    return load;
}

Timing Measure(Kind kind, int32_t side, Threads threads, int32_t rounds)
{
    SetResampleThreads(threads == kOneThread ? 1 : 0);
    cv::setNumThreads(threads == kOneThread ? 1 : (threads == kEqualThreads ? GetPartThreadCount() : -1));
    cv::Mat view(side, side, CV_16UC4, PeerBuffer().data);
    TQColor64* out = OurBuffer().data();
    std::vector<double> ours, peer, ratios;
    for (int32_t round = 0; round < rounds; ++round) {
        double a, b;
        if (round % 2 == 0) {
            a = Seconds([&] { Ours(kind, side, out); });
            b = Seconds([&] { Peer(kind, side, view); });
        } else {
            b = Seconds([&] { Peer(kind, side, view); });
            a = Seconds([&] { Ours(kind, side, out); });
        }
        ours.push_back(a);
        peer.push_back(b);
        ratios.push_back(a / b);
    }
    return Timing{Median(ours), Median(peer), Median(ratios)};
}

struct Case {
    Kind kind;
    int32_t side;
    bool peer;
    bool oneThread;
};

// The same runs one at a time for Google Benchmark's own figures.
void BM_Resample(benchmark::State& state, Case c)
{
    SetResampleThreads(c.oneThread ? 1 : 0);
    cv::setNumThreads(c.oneThread ? 1 : -1);
    cv::Mat view(c.side, c.side, CV_16UC4, PeerBuffer().data);
    for (auto _ : state) {
        if (c.peer) {
            Peer(c.kind, c.side, view);
        } else {
            Ours(c.kind, c.side, OurBuffer().data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(c.side) * c.side / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

std::string Name(Kind kind, int32_t side, bool peer, bool oneThread)
{
    return std::string(kKindNames[kind]) + "/" + std::to_string(side) + "/" + (peer ? "OpenCV" : "adjustpack") +
           "/threads:" + (oneThread ? "1" : "own");
}

// The cases TQ_RESAMPLE_CASES names ("average/1024,nearest": a form at
// one side, or at both), else all; only those are checked and timed.
bool Selected(Kind kind, int32_t side)
{
    const char* only = getenv("TQ_RESAMPLE_CASES");
    if (!only) return true;
    const std::string list = std::string(",") + only + ",";
    const std::string form = kKindNames[kind];
    return list.find("," + form + ",") != std::string::npos ||
           list.find("," + form + "/" + std::to_string(side) + ",") != std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t side : kTargets) {
            if (Selected(static_cast<Kind>(k), side)) Check(static_cast<Kind>(k), side);
        }
    }
    // Rounds of the interleaved timing: TQ_RESAMPLE_ROUNDS, else 11.
    const char* roundsText = getenv("TQ_RESAMPLE_ROUNDS");
    const int32_t rounds = roundsText && atoi(roundsText) > 0 ? atoi(roundsText) : 11;
    printf("\nadjustpack's threads: %d; OpenCV's own: %d\n", GetPartThreadCount(), cv::getNumberOfCPUs());
    printf("%-10s %6s %8s %14s %14s %14s %6s\n", "form", "side", "threads", "adjustpack ms", "OpenCV ms",
           "median ratio", "load");
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t side : kTargets) {
            if (!Selected(static_cast<Kind>(k), side)) continue;
            for (Threads threads : {kOneThread, kOwnThreads, kEqualThreads}) {
                const Timing t = Measure(static_cast<Kind>(k), side, threads, rounds);
                printf("%-10s %6d %8s %14.1f %14.1f %14.2f %6.1f   (%s)\n", kKindNames[k], side,
                       kThreadNames[threads], t.ours * 1e3, t.peer * 1e3, t.ratio, LoadAverage(), kPeerNames[k]);
                fflush(stdout);
            }
        }
    }

    // Google Benchmark's runs, when asked for by a filter.
    bool filtered = false;
    for (int32_t i = 1; i < argc; ++i) filtered = filtered || strncmp(argv[i], "--benchmark_filter", 18) == 0;
    if (!filtered) return 0;
    for (int32_t k = 0; k < 3; ++k) {
        for (int32_t side : kTargets) {
            for (bool oneThread : {true, false}) {
                for (bool peer : {false, true}) {
                    benchmark::RegisterBenchmark(Name(static_cast<Kind>(k), side, peer, oneThread).c_str(),
                                                 BM_Resample, Case{static_cast<Kind>(k), side, peer, oneThread})
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime()
                        ->MinTime(0.5);
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
