// The filter library's blur and sharpen on a 4096 x 4096 layer, against
// OpenCV's closest operations on the same pixels (a 16-bit four-channel
// image): the box blur (cv::blur, the normalised box filter of side
// 2r + 1, edge pixels repeated) against the blur with clamped edges, and
// cv::filter2D with the sharpen's own 3 x 3 kernel against the sharpen.
// OpenCV averages the channels as they are; the library weights colour by
// alpha, so on an opaque layer both compute the same mean, which is
// checked first (within two units for the blur, which truncates its
// quotients where OpenCV rounds, and one for the sharpen), together with
// the library's kernels against their tap by tap definition on a corner of
// the layer. Each pair runs on one thread
// (OpenCV's pool held to one thread, the library's bands to one), and
// again with each library's own choice of threads (OpenCV's pool of all
// the machine's threads, the library's bands on up to 8).
//
// Figures: megapixels of the layer per second, the ratio of the two, and
// the blur's cost at radius 20 against radius 1 (it slides its sums: far
// below the 20 of a cost growing with the radius).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <set>
#include <string>
#include <vector>

#include "plugins/effectpack/FilterKernels.h"
#include "tests/plugins/effectpack/FilterTestSupport.h"

namespace {

using effectpack::FilterRect;
using filtertest::Image;

const int32_t kSide = 4096;
const int32_t kCheckSide = 96;

// A layer of soft colour gradients and noise; opaque, or with an alpha
// that varies across it.
Image MakeLayer(bool opaque)
{
    Image image(kSide, kSide);
    uint32_t s = 12345;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            s = s * 1664525u + 1013904223u;
            const int32_t n = static_cast<int32_t>(s >> 24) - 128;
            TQColor64& p = image.at(x, y);
            p.r = static_cast<uint16_t>((x * 15 + n * 40 + 8000) % 65281);
            p.g = static_cast<uint16_t>((y * 15 + 20000) % 65281);
            p.b = static_cast<uint16_t>(((x + y) * 7 + n * 90 + 30000) % 65281);
            p.a = static_cast<uint16_t>(opaque ? 65280 : ((x * y / 64 + n * 20) & 0xFFFF) % 65281);
        }
    }
    return image;
}

const Image& OpaqueLayer()
{
    static const Image image = MakeLayer(true);
    return image;
}

const Image& PartlyClearLayer()
{
    static const Image image = MakeLayer(false);
    return image;
}

cv::Mat AsMat(const Image& image)
{
    return cv::Mat(image.height, image.width, CV_16UC4, const_cast<TQColor64*>(image.px.data()));
}

cv::Mat SharpenKernel(int32_t c)
{
    const effectpack::FilterKernel3x3 k = effectpack::MakeSharpenKernel(c);
    cv::Mat m(3, 3, CV_32F);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) m.at<float>(i, j) = static_cast<float>(k.weight[i][j]) / k.divisor;
    return m;
}

bool Blur(Image& out, const Image& src, int32_t r, int32_t boundary)
{
    const FilterRect s = {0, 0, src.width, src.height};
    return effectpack::BoxBlur(out.px.data(), src.px.data(), src.width, src.height, s, s, r, boundary, nullptr);
}

bool Sharpen(Image& out, const Image& src, int32_t c)
{
    const FilterRect s = {0, 0, src.width, src.height};
    return effectpack::ConvolveKernel3x3(out.px.data(), src.width, src.height, 0, 0, src.px.data(), src.width,
                                         src.height, effectpack::MakeSharpenKernel(c), src.width, src.height, &s);
}

// The library's result against OpenCV's on the opaque layer: every channel
// within `units`.
bool CloseToOpenCv(const Image& ours, const cv::Mat& theirs, int32_t units)
{
    for (int32_t y = 0; y < kSide; ++y) {
        const uint16_t* t = theirs.ptr<uint16_t>(y);
        for (int32_t x = 0; x < kSide; ++x) {
            const TQColor64& p = ours.at(x, y);
            const uint16_t mine[4] = {p.r, p.g, p.b, p.a};
            for (int32_t k = 0; k < 4; ++k) {
                if (abs(static_cast<int32_t>(mine[k]) - static_cast<int32_t>(t[4 * x + k])) > units) {
                    fprintf(stderr, "(%d, %d) channel %d: %u against OpenCV's %u\n", x, y, k, mine[k], t[4 * x + k]);
                    return false;
                }
            }
        }
    }
    return true;
}

// The library's kernels against their definitions on a corner of the
// partly transparent layer, bit for bit.
bool MatchesDefinition(int32_t r, int32_t c)
{
    Image corner(kCheckSide, kCheckSide);
    for (int32_t y = 0; y < kCheckSide; ++y)
        for (int32_t x = 0; x < kCheckSide; ++x) corner.at(x, y) = PartlyClearLayer().at(x, y);
    const FilterRect all = {0, 0, kCheckSide, kCheckSide};
    Image a(kCheckSide, kCheckSide), b(kCheckSide, kCheckSide);
    if (!Blur(a, corner, r, effectpack::kBoundaryClamp)) return false;
    filtertest::ReferenceBlur(b, corner, all, all, r, effectpack::kBoundaryClamp);
    Image d(kCheckSide, kCheckSide), e(kCheckSide, kCheckSide);
    if (!Sharpen(d, corner, c)) return false;
    filtertest::ReferenceConvolve(e, corner, all, all, effectpack::MakeSharpenKernel(c));
    for (size_t i = 0; i < a.px.size(); ++i) {
        if (!filtertest::Same(a.px[i], b.px[i]) || !filtertest::Same(d.px[i], e.px[i])) return false;
    }
    return true;
}

void BM_Blur(benchmark::State& state, int32_t r, bool oneThread)
{
    effectpack::SetFilterKernelThreads(oneThread ? 1 : 0);
    if (!MatchesDefinition(r, 1)) {
        state.SkipWithError("the blur differs from its definition");
        return;
    }
    Image out(kSide, kSide);
    if (!Blur(out, OpaqueLayer(), r, effectpack::kBoundaryClamp)) {
        state.SkipWithError("no working memory");
        return;
    }
    cv::Mat theirs;
    cv::blur(AsMat(OpaqueLayer()), theirs, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    if (!CloseToOpenCv(out, theirs, 2)) {
        state.SkipWithError("the blur is not OpenCV's box blur on an opaque layer");
        return;
    }
    const Image& layer = PartlyClearLayer();
    for (auto _ : state) {
        Blur(out, layer, r, effectpack::kBoundaryClamp);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(kSide * double(kSide) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpenCvBlur(benchmark::State& state, int32_t r, bool oneThread)
{
    cv::setNumThreads(oneThread ? 1 : -1);
    const cv::Mat src = AsMat(PartlyClearLayer());
    cv::Mat dst(kSide, kSide, CV_16UC4);
    for (auto _ : state) {
        cv::blur(src, dst, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(kSide * double(kSide) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Sharpen(benchmark::State& state, int32_t c, bool oneThread)
{
    effectpack::SetFilterKernelThreads(oneThread ? 1 : 0);
    if (!MatchesDefinition(1, c)) {
        state.SkipWithError("the sharpen differs from its definition");
        return;
    }
    Image out(kSide, kSide);
    if (!Sharpen(out, OpaqueLayer(), c)) {
        state.SkipWithError("no working memory");
        return;
    }
    cv::Mat theirs;
    cv::filter2D(AsMat(OpaqueLayer()), theirs, -1, SharpenKernel(c), cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    // Edge pixels differ by design (the library skips taps outside the
    // layer, OpenCV repeats the edge): the inner pixels are compared.
    for (int32_t y = 1; y < kSide - 1; ++y) {
        for (int32_t x = 1; x < kSide - 1; ++x) {
            const TQColor64& p = out.at(x, y);
            const uint16_t* t = theirs.ptr<uint16_t>(y) + 4 * x;
            const uint16_t mine[4] = {p.r, p.g, p.b, p.a};
            for (int32_t k = 0; k < 3; ++k) {
                // OpenCV limits to 65535, the library to 65280.
                const int32_t expected = t[k] > 65280 ? 65280 : t[k];
                if (abs(int32_t(mine[k]) - expected) > 1) {
                    fprintf(stderr, "(%d, %d) channel %d: %u against OpenCV's %u\n", x, y, k, mine[k], t[k]);
                    state.SkipWithError("the sharpen is not OpenCV's filter2D on an opaque layer");
                    return;
                }
            }
            if (mine[3] != 65280) {
                state.SkipWithError("the sharpen changed an opaque alpha");
                return;
            }
        }
    }
    const Image& layer = PartlyClearLayer();
    for (auto _ : state) {
        Sharpen(out, layer, c);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(kSide * double(kSide) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpenCvSharpen(benchmark::State& state, int32_t c, bool oneThread)
{
    cv::setNumThreads(oneThread ? 1 : -1);
    const cv::Mat src = AsMat(PartlyClearLayer());
    const cv::Mat kernel = SharpenKernel(c);
    cv::Mat dst(kSide, kSide, CV_16UC4);
    for (auto _ : state) {
        cv::filter2D(src, dst, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx"] = benchmark::Counter(kSide * double(kSide) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps each benchmark's rate for the summary: the median when
// repetitions are asked for, else the one run's.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("Mpx");
            if (it == run.counters.end()) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string& name = run.run_name.function_name;
            if (median) medians.insert(name);
            if (median || medians.count(name) == 0) rates[name] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
    std::set<std::string> medians;
};

const int32_t kStrengths[2] = {1, 20};

const char* const kThreadTags[2] = {"1", "own"};

std::string Name(const char* filter, const char* library, const char* tag, int32_t strength, int32_t threads)
{
    return std::string(filter) + "/" + library + "/" + tag + std::to_string(strength) + "/threads:" +
           kThreadTags[threads];
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int32_t t = 0; t < 2; ++t) {
        const bool one = t == 0;
        for (int32_t s : kStrengths) {
            benchmark::RegisterBenchmark(Name("Blur", "effectpack", "r", s, t).c_str(), BM_Blur, s, one)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(Name("Blur", "OpenCV", "r", s, t).c_str(), BM_OpenCvBlur, s, one)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        }
        for (int32_t s : kStrengths) {
            benchmark::RegisterBenchmark(Name("Sharpen", "effectpack", "c", s, t).c_str(), BM_Sharpen, s, one)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(Name("Sharpen", "OpenCV", "c", s, t).c_str(), BM_OpenCvSharpen, s, one)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\nMegapixels per second on a 4096 x 4096 layer\n");
    printf("%-12s %-8s %12s %12s %8s\n", "filter", "threads", "effectpack", "OpenCV", "ratio");
    for (int32_t t = 0; t < 2; ++t) {
        for (const char* f : {"Blur", "Sharpen"}) {
            const char* tag = f[0] == 'B' ? "r" : "c";
            for (int32_t s : kStrengths) {
                const std::string own = Name(f, "effectpack", tag, s, t), other = Name(f, "OpenCV", tag, s, t);
                if (reporter.rates.count(own) == 0 || reporter.rates.count(other) == 0) continue;
                const double a = reporter.rates[own], b = reporter.rates[other];
                printf("%-12s %-8s %12.1f %12.1f %8.2f\n", (std::string(f) + " " + tag + std::to_string(s)).c_str(),
                       kThreadTags[t], a, b, a / b);
            }
        }
    }
    const std::string r1 = Name("Blur", "effectpack", "r", 1, 0), r20 = Name("Blur", "effectpack", "r", 20, 0);
    if (reporter.rates.count(r1) && reporter.rates.count(r20)) {
        printf("blur cost at radius 20 / radius 1, one thread: %.2f (a cost growing with the radius: about %.0f)\n",
               reporter.rates[r1] / reporter.rates[r20], 41.0 / 3.0);
    }
    benchmark::Shutdown();
    return 0;
}
