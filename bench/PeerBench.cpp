// The program's kernels side by side with an independent image library
// (OpenCV's imgproc, one thread), on the same pixels, in one run:
//   Flood      the magic wand's flood (FloodSimilarPixels) against
//              floodFill (fixed range, 4 neighbours, mask only) over a
//              4096 x 4096 layer of grey noise with an ellipse of another
//              grey's noise (60 %), the 16-bit channels as 32-bit integers
//              for the peer (the layer is opaque, so the wand's
//              premultiplied test is the plain one);
//   Expand/a   ExpandSelectionArea of the hard ellipse against dilate with
//   Shrink/a   the same disk (d^2 < (a + 1)^2), ShrinkSelectionArea against
//              erode with the disk of the pixels it keeps, at radii 1, 8,
//              32, over the 4096 x 4096 selection plane;
//   Rotate/f   WarpPixelsToQuad turning a 4096 x 4096 painted layer by 30
//              degrees onto its rotated box (as the image rotation does)
//              against warpAffine onto the same box, for each filter:
//              nearest, bilinear; the default anti-aliased bilinear (3 x 3
//              samples) against warpAffine onto a box three times larger
//              and an area reduction by 3 (the same filter), and against
//              warpAffine's bilinear alone.
// Ratios (program time over peer time) are printed at the end.
//
// Before timing: the flood's mask equals the peer's pixel for pixel; the
// expansion equals the peer's dilation pixel for pixel; the shrink (no edge
// pixel within (a - 1)^2, a definition of its own) differs from the peer's
// erosion by the disk d^2 <= a^2 on at most 5 % of the band it removes; the
// turned centres agree within an 8-bit level.
#include "bench/MedianReporter.h"
#include "docwindow/pixels/AreaSelect.h"
#include "docwindow/pixels/SelectionDistance.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

const int32_t kSide = 4096;
const size_t kPixels = static_cast<size_t>(kSide) * kSide;
const int32_t kTolerance = 13 * 256;

// ---------------------------------------------------------------------------
// The flood and the selection

struct Selection {
    std::vector<TQColor64> layer;
    cv::Mat peerLayer;   // CV_32SC3: the layer's r, g, b
    std::vector<uint8_t> plane;  // the hard ellipse (the wand's result)
    VMRect bounds;               // its bounds, inclusive
    std::vector<uint8_t> area;
    std::vector<uint8_t> scratch;

    Selection() : layer(kPixels), plane(kPixels, 0), area(kPixels, 0), scratch(DistanceScratchBytes(kSide, kSide))
    {
        std::mt19937 rng(7);
        const double rx = kSide * 0.45, ry = kSide * 0.42;
        peerLayer.create(kSide, kSide, CV_32SC3);
        int32_t left = kSide, top = kSide, right = -1, bottom = -1;
        for (int32_t y = 0; y < kSide; ++y) {
            int32_t* row = peerLayer.ptr<int32_t>(y);
            for (int32_t x = 0; x < kSide; ++x) {
                const double dx = (x - kSide / 2) / rx, dy = (y - kSide / 2) / ry;
                const bool inside = dx * dx + dy * dy < 1.0;
                const int32_t base = inside ? 0xA0 : 0x60;
                TQColor64& p = layer[static_cast<size_t>(y) * kSide + x];
                p.r = static_cast<uint16_t>((base + static_cast<int32_t>(rng() % 13) - 6) << 8);
                p.g = static_cast<uint16_t>((base + static_cast<int32_t>(rng() % 13) - 6) << 8);
                p.b = static_cast<uint16_t>((base + static_cast<int32_t>(rng() % 13) - 6) << 8);
                p.a = 65280;
                row[3 * x] = p.r;
                row[3 * x + 1] = p.g;
                row[3 * x + 2] = p.b;
                if (inside) {
                    plane[static_cast<size_t>(y) * kSide + x] = 255;
                    left = x < left ? x : left;
                    right = x > right ? x : right;
                    top = y < top ? y : top;
                    bottom = y > bottom ? y : bottom;
                }
            }
        }
        bounds = VMRect(left, top, right, bottom);
    }

    bool Flood()
    {
        AreaMask mask;
        mask.plane = area.data();
        mask.width = kSide;
        mask.height = kSide;
        const SimilarColor test(layer[kPixels / 2 + kSide / 2], kTolerance);
        return FloodSimilarPixels(mask, layer.data(), kSide / 2, kSide / 2, test, nullptr);
    }

    bool Resize(int32_t radius, bool expand)
    {
        SelectionDistanceJob job;
        job.selection = plane.data();
        job.area = area.data();
        job.width = kSide;
        job.height = kSide;
        job.bounds = bounds;
        job.radius = radius;
        job.scratch = scratch.data();
        job.scratchBytes = scratch.size();
        VMRect region;
        return expand ? ExpandSelectionArea(job, region) : ShrinkSelectionArea(job, region);
    }
};

Selection& TheSelection()
{
    static Selection s;
    return s;
}

cv::Mat PeerFlood(Selection& s)
{
    cv::Mat mask = cv::Mat::zeros(kSide + 2, kSide + 2, CV_8UC1);
    const cv::Scalar diff(kTolerance, kTolerance, kTolerance);
    cv::floodFill(s.peerLayer, mask, cv::Point(kSide / 2, kSide / 2), cv::Scalar(), nullptr, diff, diff,
                  4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    return mask;
}

// The disk of offsets with d^2 < limit.
cv::Mat Disk(int32_t a, int64_t limit)
{
    cv::Mat k = cv::Mat::zeros(2 * a + 1, 2 * a + 1, CV_8UC1);
    for (int32_t dy = -a; dy <= a; ++dy)
        for (int32_t dx = -a; dx <= a; ++dx)
            if (static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy < limit) k.at<uint8_t>(dy + a, dx + a) = 1;
    return k;
}

cv::Mat PeerResize(Selection& s, int32_t a, bool expand)
{
    const cv::Mat plane(kSide, kSide, CV_8UC1, s.plane.data());
    cv::Mat out;
    if (expand) {
        cv::dilate(plane, out, Disk(a, static_cast<int64_t>(a + 1) * (a + 1)), cv::Point(-1, -1), 1,
                   cv::BORDER_CONSTANT, cv::Scalar(0));
    } else {
        cv::erode(plane, out, Disk(a, static_cast<int64_t>(a) * a + 1), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                  cv::Scalar(0));
    }
    return out;
}

std::string CheckFlood()
{
    Selection& s = TheSelection();
    if (!s.Flood()) return "the flood failed";
    const cv::Mat peer = PeerFlood(s);
    int64_t marked = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const bool ours = s.area[static_cast<size_t>(y) * kSide + x] == 255;
            if (ours != (peer.at<uint8_t>(y + 1, x + 1) != 0)) return "the floods differ";
            marked += ours;
        }
    if (marked < static_cast<int64_t>(kPixels) / 2) return "the flood selected too little";
    return std::string();
}

std::string CheckResize(int32_t a, bool expand)
{
    Selection& s = TheSelection();
    std::fill(s.area.begin(), s.area.end(), 0);
    if (!s.Resize(a, expand)) return "the resize failed";
    const cv::Mat peer = PeerResize(s, a, expand);
    int64_t differ = 0, band = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const size_t i = static_cast<size_t>(y) * kSide + x;
            const bool ours = s.area[i] == 255, theirs = peer.at<uint8_t>(y, x) != 0;
            differ += ours != theirs;
            band += ours != (s.plane[i] != 0);
        }
    if (band == 0) return "nothing changed";
    if (expand ? differ != 0 : differ * 20 > band) return "the resize differs from the peer's";
    return std::string();
}

void BM_Flood(benchmark::State& state, bool peer)
{
    const std::string error = CheckFlood();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Selection& s = TheSelection();
    for (auto _ : state) {
        if (peer) {
            benchmark::DoNotOptimize(PeerFlood(s).data);
        } else {
            s.Flood();
            benchmark::DoNotOptimize(s.area.data());
        }
        benchmark::ClobberMemory();
    }
}

void BM_Resize(benchmark::State& state, int32_t a, bool expand, bool peer)
{
    const std::string error = CheckResize(a, expand);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Selection& s = TheSelection();
    for (auto _ : state) {
        if (peer) {
            benchmark::DoNotOptimize(PeerResize(s, a, expand).data);
        } else {
            s.Resize(a, expand);
            benchmark::DoNotOptimize(s.area.data());
        }
        benchmark::ClobberMemory();
    }
}

// ---------------------------------------------------------------------------
// The rotation

struct Turn {
    std::vector<TQColor64> source;
    cv::Mat peerSource;  // CV_16UC4: r, g, b, a
    double corners[8];
    int32_t width = 0, height = 0;
    cv::Mat matrix;      // target -> source... as warpAffine takes it (source -> target)

    Turn() : source(kPixels)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                source[static_cast<size_t>(y) * kSide + x] = TQColor64{static_cast<uint16_t>((x >> 4) << 8),
                                                                       static_cast<uint16_t>((y >> 4) << 8), 0x4000,
                                                                       65280};
        for (int n = 0; n < 600; n++) {
            const double cx = unit(rng) * kSide, cy = unit(rng) * kSide, radius = 10 + unit(rng) * 120;
            const TQColor64 colour = {(uint16_t)(rng() % 256 << 8), (uint16_t)(rng() % 256 << 8),
                                      (uint16_t)(rng() % 256 << 8), 65280};
            for (int32_t y = (int32_t)fmax(0, cy - radius); y <= (int32_t)fmin(kSide - 1, cy + radius); y++)
                for (int32_t x = (int32_t)fmax(0, cx - radius); x <= (int32_t)fmin(kSide - 1, cx + radius); x++) {
                    const double d = sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                    if (d >= radius) continue;
                    TQColor64 dab = colour;
                    dab.a = (uint16_t)((uint32_t)((1.0 - d / radius) * 200) << 8);
                    BlendPixelOver(source[(size_t)y * kSide + x], dab, false);
                }
        }
        peerSource.create(kSide, kSide, CV_16UC4);
        memcpy(peerSource.data, source.data(), kPixels * sizeof(TQColor64));
        // The image rotation's quad: the corner pixels turned about the
        // centre onto the rotated box.
        const double theta = 30.0 * 3.14159265358979323846 / 180.0, c = cos(theta), s = sin(theta);
        width = static_cast<int32_t>(ceil(kSide * c + kSide * s));
        height = width;
        const double local[8] = {0, 0, kSide - 1.0, 0, kSide - 1.0, kSide - 1.0, 0, kSide - 1.0};
        const double half = (kSide - 1) * 0.5;
        for (int k = 0; k < 4; ++k) {
            const double x = local[2 * k] - half, y = local[2 * k + 1] - half;
            corners[2 * k] = x * c - y * s + (width - 1) * 0.5;
            corners[2 * k + 1] = x * s + y * c + (height - 1) * 0.5;
        }
        // Source -> target for warpAffine: the same turn about the centres.
        matrix = (cv::Mat_<double>(2, 3) << c, -s, (width - 1) * 0.5 - (c * half - s * half), s, c,
                  (height - 1) * 0.5 - (s * half + c * half));
    }

    void Ours(std::vector<TQColor64>& out, bool antiAlias, bool bilinear) const
    {
        out.assign(static_cast<size_t>(width) * height, TQColor64{0, 0, 0, 0});
        const double tex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        WarpPixelsToQuad(out.data(), width, height, source.data(), kSide, kSide, corners, tex, 0, antiAlias ? 1 : 0,
                         bilinear, nullptr, 0, false, nullptr);
    }

    // kind 0 nearest, 1 bilinear, 2 bilinear onto three times the box and
    // reduced by 3 with the area filter.
    cv::Mat Peer(int32_t kind) const
    {
        cv::Mat out;
        if (kind < 2) {
            cv::warpAffine(peerSource, out, matrix, cv::Size(width, height), kind == 0 ? cv::INTER_NEAREST : cv::INTER_LINEAR,
                           cv::BORDER_CONSTANT, cv::Scalar());
            return out;
        }
        cv::Mat big, m3 = matrix * 3.0;
        cv::warpAffine(peerSource, big, m3, cv::Size(width * 3, height * 3), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar());
        cv::resize(big, out, cv::Size(width, height), 0, 0, cv::INTER_AREA);
        return out;
    }
};

Turn& TheTurn()
{
    static Turn t;
    return t;
}

bool NearCentre(const TQColor64& p, const uint16_t* q)
{
    return abs(p.r - q[0]) <= 8 * 256 && abs(p.g - q[1]) <= 8 * 256 && abs(p.b - q[2]) <= 8 * 256 &&
           abs(p.a - q[3]) <= 8 * 256;
}

std::string CheckTurn(bool antiAlias, bool bilinear, int32_t peerKind)
{
    const Turn& t = TheTurn();
    std::vector<TQColor64> ours;
    t.Ours(ours, antiAlias, bilinear);
    const cv::Mat peer = t.Peer(peerKind);
    const size_t centre = static_cast<size_t>(t.height / 2) * t.width + t.width / 2;
    const TQColor64& source = t.source[kPixels / 2 + kSide / 2];
    const uint16_t s[4] = {source.r, source.g, source.b, source.a};
    if (!NearCentre(ours[centre], s)) return "the turned centre is not the source's";
    if (!NearCentre(ours[centre], peer.ptr<uint16_t>(t.height / 2) + 4 * (t.width / 2))) return "the peer's centre differs";
    if (ours[0].a != 0) return "a corner is not transparent";
    return std::string();
}

void BM_Rotate(benchmark::State& state, bool antiAlias, bool bilinear, int32_t peerKind, bool peer)
{
    const std::string error = CheckTurn(antiAlias, bilinear, peerKind);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Turn& t = TheTurn();
    std::vector<TQColor64> out;
    for (auto _ : state) {
        if (peer) {
            benchmark::DoNotOptimize(t.Peer(peerKind).data);
        } else {
            t.Ours(out, antiAlias, bilinear);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    std::vector<std::pair<std::string, std::string>> pairs;
    auto add = [&pairs](const std::string& name) { pairs.push_back({name, name + "/Peer"}); };
    benchmark::RegisterBenchmark("Flood", BM_Flood, false)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Flood/Peer", BM_Flood, true)->Unit(benchmark::kMillisecond)->UseRealTime();
    add("Flood");
    for (int32_t a : {1, 8, 32}) {
        for (bool expand : {true, false}) {
            const std::string name = std::string(expand ? "Expand/" : "Shrink/") + std::to_string(a);
            benchmark::RegisterBenchmark(name.c_str(), BM_Resize, a, expand, false)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((name + "/Peer").c_str(), BM_Resize, a, expand, true)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            add(name);
        }
    }
    struct Filter {
        const char* name;
        bool antiAlias, bilinear;
        int32_t peer;
    };
    const Filter filters[] = {{"Nearest", false, false, 0},
                              {"Bilinear", false, true, 1},
                              {"BilinearAA", true, true, 2},
                              {"BilinearAA/AgainstBilinear", true, true, 1}};
    for (const Filter& f : filters) {
        const std::string name = std::string("Rotate/") + f.name;
        benchmark::RegisterBenchmark(name.c_str(), BM_Rotate, f.antiAlias, f.bilinear, f.peer, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/Peer").c_str(), BM_Rotate, f.antiAlias, f.bilinear, f.peer, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        add(name);
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto seconds = [&reporter](const std::string& name) { return reporter.Time(name + "/real_time"); };
    printf("\nProgram time over the peer's (one thread each, same run):\n");
    for (const auto& p : pairs) {
        const double ours = seconds(p.first), theirs = seconds(p.second);
        if (ours > 0 && theirs > 0) printf("%-32s %7.2f\n", p.first.c_str(), ours / theirs);
    }
    benchmark::Shutdown();
    return 0;
}
