// The scaling process through the fake host: sizes by pixels and by
// ratio (with the batch's clamping), vector points and brush factors, the
// skipped phase of an unchanged size, text layers left to the host, the
// resampling of raster layers, and every size bounded to 1..5120 before
// anything is allocated, whichever way it came (dialog, registry rules, a
// set-up object, a batch file, the host's canvas).
#include <gtest/gtest.h>

#include <vector>

#include "AdjustTestSupport.h"
#include "core/TQHeap.h"
#include "plugins/adjustpack/ScalingImageProcess.h"

using namespace adjustpack;

namespace {

// The dialog seam answering "変更" with the given values (or dropping).
struct ScalingAnswer {
    bool confirm = true;
    ScalingDialogValues values = {false, 0, 0, 100, 100, true, kInterpolationBilinear, 0, true, true};
    int32_t opened = 0;
    int32_t seenWidth = 0;

    static DialogOutcome Run(void* context, ImageProcess& process)
    {
        ScalingAnswer& self = *static_cast<ScalingAnswer*>(context);
        ++self.opened;
        self.seenWidth = process.width;
        if (!self.confirm) return kDialogDropped;
        return static_cast<ScalingImageProcess&>(process).Confirm(self.values);
    }
};

struct AnswerScope {
    explicit AnswerScope(ScalingAnswer& a) { SetSettingsDialogHook(&ScalingAnswer::Run, &a); }
    ~AnswerScope() { SetSettingsDialogHook(nullptr, nullptr); }
};

ScalingDialogValues Pixels(int32_t w, int32_t h, int32_t interpolation = kInterpolationBilinear)
{
    return ScalingDialogValues{false, w, h, 100, 100, true, interpolation, 0, true, true};
}

ScalingDialogValues Ratio(int32_t rw, int32_t rh)
{
    return ScalingDialogValues{true, 1, 1, rw, rh, true, kInterpolationBilinear, 0, true, true};
}

const TQColor64 kRed = {65280, 0, 0, 65280};

TEST(AdjustScaling, HalfByRatioMovesPointsAndBrushes)
{
    fakehost::Host host(adjusttest::LinkedExports(), 1000, 500);
    fakehost::Layer text = host.MakeLayer(kRed, 100, 100, 300, 200);
    text.vector = true;
    text.points = {{100, 100}, {300, 100}, {300, 200}, {100, 200}};
    fakehost::Layer path = host.MakeLayer(kRed, 10, 10, 20, 20);
    path.vector = true;
    path.path = true;
    path.points = {{10, 10}, {999, 499}};
    host.layers = {text, path, host.MakeLayer(kRed, 0, 0, 1000, 500)};
    ScalingAnswer answer;
    answer.values = Ratio(50, 50);
    AnswerScope scope(answer);
    ASSERT_EQ(1, host.Run("scaling", 0, -1));
    EXPECT_EQ(500, host.width);
    EXPECT_EQ(250, host.height);
    ASSERT_EQ(3u, host.layers.size());
    const std::vector<std::pair<double, double>> halved = {{50, 50}, {150, 50}, {150, 100}, {50, 100}};
    EXPECT_EQ(halved, host.layers[0].points);
    EXPECT_TRUE(host.layers[0].vector) << "every corner moved";
    EXPECT_EQ(0.5, host.layers[1].brushScaleX);
    EXPECT_EQ(0.5, host.layers[1].brushScaleY);
    EXPECT_EQ(499.5, host.layers[1].points[1].first);
    // The text layer's pixels are the host's to rebuild: not resampled.
    for (const TQColor64& p : host.layers[0].pixels) ASSERT_EQ(0, p.a);
    // The raster layer is: a red canvas of the new size.
    ASSERT_EQ(500u * 250u, host.layers[2].pixels.size());
    EXPECT_EQ(kRed.r, host.layers[2].pixels[125 * 500 + 250].r);
    EXPECT_EQ(kRed.a, host.layers[2].pixels[125 * 500 + 250].a);

    // Without brush scaling the factors stay.
    fakehost::Host again(adjusttest::LinkedExports(), 1000, 500);
    again.layers = host.original;
    answer.values.scaleBrushes = false;
    ASSERT_EQ(1, again.Run("scaling", 0, -1));
    EXPECT_EQ(1.0, again.layers[1].brushScaleX);
    EXPECT_EQ(halved, again.layers[0].points);
}

TEST(AdjustScaling, AnUnchangedSizeSkipsThePhase)
{
    fakehost::Host host(adjusttest::LinkedExports(), 40, 30);
    host.layers = {host.MakeLayer(kRed, 3, 3, 9, 9)};
    ScalingAnswer answer;
    answer.values = Pixels(40, 30);
    AnswerScope scope(answer);
    ASSERT_EQ(1, host.Run("scaling", 0, -1));
    for (const fakehost::Call& c : host.calls) EXPECT_NE("execute4", c.what);
    EXPECT_EQ(40, answer.seenWidth);
    EXPECT_EQ(host.original[0].pixels.size(), host.layers[0].pixels.size());
}

TEST(AdjustScaling, RatioLimitsAndTheFixedAspect)
{
    EXPECT_EQ(34, MinimumRatio(3));
    EXPECT_EQ(170667, MaximumRatio(3));
    EXPECT_EQ(1, MinimumRatio(100));
    EXPECT_EQ(5120, MaximumRatio(100));
    EXPECT_EQ(100, MinimumRatio(0)) << "a side below 1 counts as 1";
    EXPECT_EQ(600, FollowAspect(800, 300, 400)) << "400 x 300: width 800 gives height 600";
    EXPECT_EQ(1066, FollowAspect(800, 400, 300));
    EXPECT_EQ(800, FollowAspect(800, 300, 0));
    EXPECT_EQ(INT32_MAX, FollowAspect(INT32_MAX, 512000, 1)) << "kept in 32 bits";
    // The dialog's largest ratio of a side reaches 5120 at most (a ratio
    // rounded up would land above: the size is limited).
    EXPECT_EQ(5120, RatioSide(3000, MaximumRatio(3000)));
    EXPECT_EQ(5120, RatioSide(5120, 512000)) << "5120 x 512000 does not fit 32 bits";
    EXPECT_EQ(1, RatioSide(3, 1));
    EXPECT_EQ(50, RatioSide(101, 50));
}

TEST(AdjustScaling, EverySizeIsBounded)
{
    // Interactive: the ratio of the largest canvas to the largest ratio.
    {
        fakehost::Host host(adjusttest::LinkedExports(), 3000, 2);
        host.layers = {host.MakeLayer(kRed, 0, 0, 3000, 2)};
        ScalingAnswer answer;
        answer.values = Ratio(MaximumRatio(3000), 100);
        AnswerScope scope(answer);
        ASSERT_EQ(1, host.Run("scaling", 0, -1));
        EXPECT_EQ(5120, host.width);
    }
    // Pixel values the controls could not give are limited too.
    for (int32_t asked : {0, -5, 99999}) {
        ScalingImageProcess p;
        p.width = 10;
        p.height = 10;
        p.Confirm(Pixels(asked, 7));
        EXPECT_EQ(asked < 1 ? 1 : 5120, p.newWidth) << asked;
    }
    // Stored settings out of their ranges take the defaults.
    ScalingImageProcess p;
    const struct {
        int32_t index, in, out;
    } rules[] = {{0, 2, 0}, {1, 0, 100}, {1, 512000, 512000}, {1, 512001, 100}, {2, -1, 100}, {3, 5, 1},
                 {4, 3, 2}, {5, 3, 0},   {6, -1, 1},          {7, 2, 1}};
    for (const auto& r : rules) {
        p.SetSetting(r.index, r.in);
        EXPECT_EQ(r.out, p.GetSetting(r.index)) << r.index << " " << r.in;
    }
    // A host canvas outside 1..5120 is refused before anything is made.
    for (int32_t side : {0, 5121, -3}) {
        ScalingImageProcess q;
        int32_t w = side, h = 10, readOnly = 0;
        EXPECT_EQ(0, q.Phase(0, &w, &h, nullptr, nullptr, nullptr, &readOnly)) << side;
    }
}

TEST(AdjustScaling, BatchRunsScaleEachFileByTheSetUp)
{
    ScalingAnswer answer;
    answer.values = Ratio(200, 200);
    AnswerScope scope(answer);
    int32_t cancelled = 0;
    void* setUp = ImagePluginBatchPrepare("scaling", nullptr, &cancelled);
    ASSERT_NE(nullptr, setUp);
    EXPECT_EQ(512, answer.seenWidth) << "the set-up dialog sees a 512 x 512 image";
    fakehost::Host host(adjusttest::LinkedExports(), 4000, 100);
    host.layers = {host.MakeLayer(kRed, 0, 0, 10, 10)};
    ASSERT_EQ(1, host.Run("scaling", 0, -1, setUp));
    EXPECT_EQ(5120, host.width);
    EXPECT_EQ(200, host.height);
    EXPECT_EQ(1, answer.opened) << "a file's run shows nothing";

    // A set-up object's pixel size out of range is limited per file.
    ScalingImageProcess* object = static_cast<ScalingImageProcess*>(setUp);
    object->ratioMode = false;
    object->newWidth = 0;
    object->newHeight = 999999;
    fakehost::Host small(adjusttest::LinkedExports(), 20, 20);
    small.layers = {small.MakeLayer(kRed, 0, 0, 20, 20)};
    ASSERT_EQ(1, small.Run("scaling", 0, -1, setUp));
    EXPECT_EQ(1, small.width);
    EXPECT_EQ(5120, small.height);
    EXPECT_TRUE(ImagePluginBatchDispose("scaling", setUp));

    // Dropped: no set-up.
    answer.confirm = false;
    cancelled = 0;
    EXPECT_EQ(nullptr, ImagePluginBatchPrepare("scaling", nullptr, &cancelled));
    EXPECT_EQ(1, cancelled);
}

TEST(AdjustScaling, LayersAreResampled)
{
    // Nearest enlargement of an opaque block keeps its exact colour.
    const TQColor64 odd = {12345, 54321, 777, 65280};
    fakehost::Host host(adjusttest::LinkedExports(), 8, 8);
    host.layers = {host.MakeLayer(odd, 2, 2, 6, 6)};
    ScalingAnswer answer;
    answer.values = Pixels(24, 24, kInterpolationNearest);
    AnswerScope scope(answer);
    ASSERT_EQ(1, host.Run("scaling", 0, -1));
    int32_t written = 0;
    for (const TQColor64& p : host.layers[0].pixels) {
        if (p.a == 0) continue;
        ++written;
        EXPECT_TRUE(p.r == odd.r && p.g == odd.g && p.b == odd.b && p.a == odd.a);
    }
    EXPECT_EQ(12 * 12, written);

    // Bilinear with clip fades the outer ring of the content rectangle.
    fakehost::Host faded(adjusttest::LinkedExports(), 8, 8);
    faded.layers = host.original;
    answer.values = Pixels(24, 24, kInterpolationBilinear);
    ASSERT_EQ(1, faded.Run("scaling", 0, -1));
    const std::vector<TQColor64>& px = faded.layers[0].pixels;
    EXPECT_LT(px[6 * 24 + 12].a, 65280) << "the ring";
    EXPECT_GT(px[6 * 24 + 12].a, 0);
    EXPECT_EQ(65280, px[12 * 24 + 12].a) << "inside";
    EXPECT_EQ(0, px[2 * 24 + 2].a) << "outside the content nothing is extended";

    // An empty layer stays empty at the new size.
    fakehost::Host empty(adjusttest::LinkedExports(), 8, 8);
    empty.layers = {empty.MakeLayer(TQColor64{}, 0, 0, 0, 0)};
    ASSERT_EQ(1, empty.Run("scaling", 0, -1));
    EXPECT_EQ(24u * 24u, empty.layers[0].pixels.size());
    for (const TQColor64& p : empty.layers[0].pixels) EXPECT_EQ(0, p.a);
}

TEST(AdjustScaling, ResamplingWithoutMemoryIsAnError)
{
    ScalingImageProcess p;
    TQHeap refusing(1);
    p.resampleHeap = &refusing;
    p.newWidth = 30;
    p.newHeight = 30;
    int32_t w = 10, h = 10, readOnly = 0;
    ASSERT_EQ(1, p.Phase(0, &w, &h, nullptr, nullptr, nullptr, &readOnly));
    std::vector<TQColor64> source(100, kRed), destination(900, TQColor64{});
    const int32_t content[4] = {0, 0, 10, 10};
    int32_t out[4] = {0, 0, -1, -1};
    int32_t action = 0, visible = 1, blend = 0, opacity = 100, mask = 0;
    char name[64] = "x";
    EXPECT_FALSE(p.Execute(0, 0, -1, 0, destination.data(), out, source.data(), content, 0, &action, &visible, &blend,
                           &opacity, &mask, name));
}

TEST(AdjustScaling, PositionsMapToTheNewCanvas)
{
    ScalingImageProcess p;
    p.width = 400;
    p.height = 300;
    p.newWidth = 100;
    p.newHeight = 600;
    double x = 40, y = 30;
    EXPECT_TRUE(p.AdjustLocate(0, 0, -1, &x, &y));
    EXPECT_EQ(10, x);
    EXPECT_EQ(60, y);
    double sx = 1, sy = 1;
    p.AdjustScale(0, 0, &sx, &sy);
    EXPECT_EQ(0.25, sx);
    EXPECT_EQ(2.0, sy);
    ScalingImageProcess none;
    EXPECT_FALSE(none.AdjustLocate(0, 0, -1, &x, &y)) << "no canvas yet";
}

} // namespace
