// The free-line fit of the path tools: a freehand pen stroke of 2000
// samples (a looping wave with seeded hand jitter and a pressure swell) is
// fitted into cubic segments with pressure profiles (FitFreePath), and the
// same stroke at 500, 1000 and 4000 samples shows whether the cost grows
// linearly. The baseline is one least-squares cubic over the whole smoothed
// trail (FitBezier, the fit's own first attempt), timed in the same run.
//
// Figures: time per stroke (the target is below 16 ms, one frame, for 2000
// samples), time per sample at every size, and the ratio to the baseline.
// Before anything is timed, the fit's result is checked: it succeeds and
// the samples lie on average within 1.5 canvas pixels of the fitted curve
// (the fit keeps the smoothed trail within 1 on average) and none farther
// than 8.
#include "paths/PathToolGeometry.h"
#include "raster/geometry/TQPolynomial.h"

#include <benchmark/benchmark.h>
#include <math.h>

#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

std::vector<PathStrokeSample> MakeStroke(int32_t n)
{
    std::mt19937 random(20261228u);
    std::uniform_real_distribution<double> jitter(-0.35, 0.35);
    std::vector<PathStrokeSample> out(n);
    // The same drawing at every size: the samples are spread over one
    // curve of about 4000 pixels.
    for (int32_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const double x = 100.0 + 1800.0 * t + 60.0 * cos(t * 40.0);
        const double y = 500.0 + 300.0 * sin(t * 9.0) + 60.0 * sin(t * 40.0);
        out[i].position = TQVector2Dbl(x + jitter(random), y + jitter(random));
        out[i].pressure = 0.3 + 0.6 * sin(t * kPi);
    }
    return out;
}

bool FitIsFaithful(const std::vector<PathStrokeSample>& stroke, const FreePathFit& fit)
{
    if (fit.points.GetCount() < 2) return false;
    std::vector<TQVector2Dbl> curve;
    for (int32_t i = 0; i + 1 < fit.points.GetCount(); ++i) {
        const FreePathPoint& a = fit.points[i];
        const FreePathPoint& b = fit.points[i + 1];
        for (int32_t k = 0; k <= 64; ++k) {
            curve.push_back(GetBezierPoint(a.anchor, a.nextHandle, b.prevHandle, b.anchor, k / 64.0));
        }
    }
    double sum = 0.0, worst = 0.0;
    for (const PathStrokeSample& s : stroke) {
        double best = 1e300;
        for (const TQVector2Dbl& c : curve) best = fmin(best, s.position.DistanceTo(c));
        sum += best;
        worst = fmax(worst, best);
    }
    return sum / stroke.size() < 1.5 && worst < 8.0;
}

void BM_FitFreePath(benchmark::State& st)
{
    const int32_t n = static_cast<int32_t>(st.range(0));
    const std::vector<PathStrokeSample> stroke = MakeStroke(n);
    FreePathFit fit;
    if (FitFreePath(stroke.data(), n, fit) != 0 || !FitIsFaithful(stroke, fit)) {
        st.SkipWithError("fit failed or strays from the stroke");
        return;
    }
    const int32_t points = fit.points.GetCount();
    for (auto _ : st) {
        benchmark::DoNotOptimize(FitFreePath(stroke.data(), n, fit));
    }
    st.counters["points"] = points;
    st.counters["time_per_sample"] = benchmark::Counter(
        static_cast<double>(st.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FitFreePath)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The baseline: one cubic through the whole smoothed trail.
void BM_WholeTrailCubic(benchmark::State& st)
{
    const int32_t n = static_cast<int32_t>(st.range(0));
    const std::vector<PathStrokeSample> stroke = MakeStroke(n);
    std::vector<TQVector2Dbl> smoothed(n + 1);
    smoothed[0] = stroke[0].position;
    for (int32_t k = 1; k < n; ++k) smoothed[k].SetMidpoint(stroke[k - 1].position, stroke[k].position);
    smoothed[n] = stroke[n - 1].position;
    TQVector2Dbl out[4];
    if (FitBezier(smoothed.data(), n + 1, nullptr, 1.0, out) == 0) {
        st.SkipWithError("no cubic written");
        return;
    }
    for (auto _ : st) {
        benchmark::DoNotOptimize(FitBezier(smoothed.data(), n + 1, nullptr, 1.0, out));
    }
    st.counters["time_per_sample"] = benchmark::Counter(
        static_cast<double>(st.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeTrailCubic)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
