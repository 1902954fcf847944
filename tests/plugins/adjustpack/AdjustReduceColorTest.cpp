// The colour-reduction process through the fake host: one colour per
// layer, the top layer's palette shared by the layers below (and only in
// the application that built it), gradual reduction with sharing, the
// combined image, the settings' rules and what a batch run takes, and a
// palette or mapping that cannot be made reaching the host as a failure.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "AdjustTestSupport.h"
#include "plugins/adjustpack/ReduceColorImageProcess.h"
#include "raster/bitmap/TQBitmap.h"

using namespace adjustpack;
using adjusttest::DialogScope;
using adjusttest::Press;
using adjusttest::ScriptedDialog;

namespace {

const int32_t kW = 12;
const int32_t kH = 10;

const TQColor64 kRed = {65280, 0, 0, 65280};
const TQColor64 kGreen = {0, 65280, 0, 65280};
const TQColor64 kBlue = {0, 0, 65280, 65280};
const TQColor64 kYellow = {65280, 65280, 0, 65280};

uint64_t Key(const TQColor64& p)
{
    return static_cast<uint64_t>(p.r) << 48 | static_cast<uint64_t>(p.g) << 32 | static_cast<uint64_t>(p.b) << 16 | p.a;
}

// The colours of a layer's pixels that are not transparent.
std::set<uint64_t> Colours(const fakehost::Layer& l)
{
    std::set<uint64_t> out;
    for (const TQColor64& p : l.pixels) {
        if (p.a != 0) out.insert(Key(p));
    }
    return out;
}

// Two colours side by side over the left part of the canvas.
fakehost::Layer TwoColours(fakehost::Host& host, const TQColor64& a, const TQColor64& b)
{
    fakehost::Layer l = host.MakeLayer(a, 0, 0, 4, kH);
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 4; x < 8; ++x) l.pixels[y * kW + x] = b;
    }
    return l;
}

// Many colours: a gradient.
fakehost::Layer Gradient(fakehost::Host& host, uint16_t shift)
{
    fakehost::Layer l = host.MakeLayer(TQColor64{}, 0, 0, 0, 0);
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            l.pixels[y * kW + x] = TQColor64{static_cast<uint16_t>((x * 20 + shift) << 8),
                                            static_cast<uint16_t>((y * 25) << 8),
                                            static_cast<uint16_t>(((x + y) * 10) << 8), 65280};
        }
    }
    return l;
}

class AdjustReduceColor : public ::testing::Test {
protected:
    AdjustReduceColor() : host(adjusttest::LinkedExports(), kW, kH) {}
    void TearDown() override { SetBitmapAllocateFunction(nullptr); }

    // One run confirmed with the values: count, dither, target, share,
    // gradual.
    int32_t Run(std::vector<int32_t> values, int32_t currentLayer = 0)
    {
        ScriptedDialog dialog;
        dialog.presses = {Press{values, true}};
        DialogScope scope(dialog);
        return host.Run("col_reduce", currentLayer, -1);
    }

    fakehost::Host host;
};

TEST_F(AdjustReduceColor, OneColourLeavesEachLayerOneColour)
{
    host.layers = {TwoColours(host, kRed, kGreen), TwoColours(host, kBlue, kYellow)};
    ASSERT_EQ(1, Run({1, 0, 1, 0, 0}));
    for (const fakehost::Layer& l : host.layers) {
        EXPECT_EQ(1u, Colours(l).size());
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 8; x < kW; ++x) EXPECT_EQ(0, l.pixels[y * kW + x].a) << "outside the content";
        }
    }
    EXPECT_NE(*Colours(host.layers[0]).begin(), *Colours(host.layers[1]).begin()) << "each its own palette";
}

TEST_F(AdjustReduceColor, FewColoursStayExact)
{
    const TQColor64 odd = {12345, 40000, 65535, 30000};  // channels between the 8-bit levels, one past full
    fakehost::Layer l = TwoColours(host, kRed, odd);
    host.layers = {l};
    ASSERT_EQ(1, Run({16, 3, 1, 0, 0}));
    EXPECT_EQ(kRed.r, host.layers[0].pixels[0].r);
    const TQColor64 got = host.layers[0].pixels[5];
    // Each channel through its byte: (c + 127) >> 8, kept to 255, then back.
    EXPECT_EQ(48 << 8, got.r);
    EXPECT_EQ(156 << 8, got.g);
    EXPECT_EQ(255 << 8, got.b);
    EXPECT_EQ(117 << 8, got.a);
}

TEST_F(AdjustReduceColor, TheTopLayersPaletteIsShared)
{
    host.layers = {TwoColours(host, kRed, kGreen), TwoColours(host, kBlue, kYellow)};
    ASSERT_EQ(1, Run({2, 0, 1, 1, 0}));
    const std::set<uint64_t> top = Colours(host.layers[0]);
    EXPECT_EQ((std::set<uint64_t>{Key(kRed), Key(kGreen)}), top);
    for (uint64_t c : Colours(host.layers[1])) EXPECT_TRUE(top.count(c)) << "only the top layer's colours below";
}

TEST_F(AdjustReduceColor, ASharedPaletteServesOnlyItsApplication)
{
    host.layers = {TwoColours(host, kRed, kGreen), TwoColours(host, kBlue, kYellow)};
    ScriptedDialog dialog;
    // Preview shared, then confirm without sharing: the second application
    // reduces each layer with its own palette.
    dialog.presses = {Press{{2, 0, 1, 1, 0}, false}, Press{{2, 0, 1, 0, 0}, true}};
    DialogScope scope(dialog);
    ASSERT_EQ(1, host.Run("col_reduce", 0, -1));
    EXPECT_EQ(2, host.applyCount);
    EXPECT_EQ((std::set<uint64_t>{Key(kBlue), Key(kYellow)}), Colours(host.layers[1]));
}

TEST_F(AdjustReduceColor, SharedAndGradualKeepsTheCount)
{
    host.layers = {Gradient(host, 0), Gradient(host, 7)};
    for (int32_t count : {1, 3, 5, 40}) {
        ASSERT_EQ(1, Run({count, 0, 1, 1, 1})) << count;
        for (const fakehost::Layer& l : host.layers) EXPECT_LE(Colours(l).size(), static_cast<size_t>(count));
        host.layers = host.original;
    }
}

TEST_F(AdjustReduceColor, TheCombinedImageBecomesOneLayer)
{
    host.layers = {Gradient(host, 0), TwoColours(host, kBlue, kYellow), Gradient(host, 50)};
    host.layers[0].visible = 0;
    ASSERT_EQ(1, Run({4, 2, 0, 0, 0}, 1));
    ASSERT_EQ(1u, host.layers.size());
    EXPECT_EQ(1, host.layers[0].visible);
    EXPECT_LE(Colours(host.layers[0]).size(), 4u);
    for (const TQColor64& p : host.layers[0].pixels) EXPECT_EQ(65280, p.a) << "the whole canvas";
}

// Pixel blocks that run out after some: every place where the palette or
// the mapping needs one fails the run as an error (Dialog 0), never as
// applied or cancelled.
int32_t allocationsLeft = 0;
void* Limited(SIZE_T bytes)
{
    if (allocationsLeft <= 0) return nullptr;
    --allocationsLeft;
    return GlobalAlloc(GPTR, bytes);
}

TEST_F(AdjustReduceColor, APaletteOrMappingThatFailsIsAnError)
{
    for (bool share : {false, true}) {
        for (bool gradual : {false, true}) {
            int32_t succeeded = 0;
            for (int32_t left = 0; left < 40 && !succeeded; ++left) {
                host.layers = {Gradient(host, 0), Gradient(host, 9)};
                allocationsLeft = left;
                SetBitmapAllocateFunction(&Limited);
                const int32_t result = Run({6, 3, 1, share ? 1 : 0, gradual ? 1 : 0});
                SetBitmapAllocateFunction(nullptr);
                if (result == 1) {
                    succeeded = left;
                    break;
                }
                EXPECT_EQ(0, result) << share << gradual << " with " << left << " blocks";
                EXPECT_NE(0, host.lastApply) << "the apply failed";
                EXPECT_EQ(host.original.size(), host.layers.size());
                EXPECT_EQ(Colours(host.original[0]), Colours(host.layers[0])) << "rolled back";
            }
            EXPECT_GT(succeeded, 0) << share << gradual;
        }
    }
    // In a batch run the failure is the run's result too.
    ScriptedDialog dialog;
    dialog.presses = {Press{{6, 3, 0, 1, 1}, true}};
    DialogScope scope(dialog);
    int32_t cancelled = 0;
    void* setUp = ImagePluginBatchPrepare("col_reduce", nullptr, &cancelled);
    ASSERT_NE(nullptr, setUp);
    host.layers = {Gradient(host, 0)};
    allocationsLeft = 0;
    SetBitmapAllocateFunction(&Limited);
    EXPECT_EQ(0, host.Run("col_reduce", 0, -1, setUp));
    SetBitmapAllocateFunction(nullptr);
    EXPECT_EQ(1, host.Run("col_reduce", 0, -1, setUp));
    EXPECT_TRUE(ImagePluginBatchDispose("col_reduce", setUp));
}

TEST_F(AdjustReduceColor, SettingsFollowTheirRules)
{
    ReduceColorImageProcess p;
    const struct {
        int32_t index, in, out;
    } cases[] = {
        {0, 1, 1},  {0, 256, 256}, {0, 0, 16}, {0, 257, 16}, {1, 0, 0}, {1, 4, 3}, {1, -1, 3},
        {2, 2, 2},  {2, 3, 0},     {3, 1, 1},  {3, 2, 0},    {4, 1, 1}, {4, -7, 0},
    };
    for (const auto& c : cases) {
        p.SetSetting(c.index, c.in);
        EXPECT_EQ(c.out, p.GetSetting(c.index)) << c.index << " " << c.in;
    }
    // A batch run takes all but the target.
    ReduceColorImageProcess setUp;
    setUp.colorCount = 99;
    setUp.dither = 1;
    setUp.target = 2;
    setUp.sharePalette = true;
    setUp.gradual = true;
    ReduceColorImageProcess run;
    run.CopyBatchSettings(setUp);
    EXPECT_EQ(99, run.colorCount);
    EXPECT_EQ(1, run.dither);
    EXPECT_EQ(0, run.target);
    EXPECT_TRUE(run.sharePalette);
    EXPECT_TRUE(run.gradual);
    // Out of range in the set-up object: corrected as the registry's would be.
    setUp.colorCount = 1000;
    run.CopyBatchSettings(setUp);
    EXPECT_EQ(16, run.colorCount);
}

TEST_F(AdjustReduceColor, ValuesOutOfRangeAreIgnoredByTheDialog)
{
    host.layers = {TwoColours(host, kRed, kGreen)};
    ScriptedDialog dialog;
    dialog.presses = {Press{{0, 0, 1, 0, 0}, false}, Press{{16, 4, 1, 0, 0}, true}, Press{{16, 0, 3, 0, 0}, true}};
    DialogScope scope(dialog);
    EXPECT_EQ(-1, host.Run("col_reduce", 0, -1));
    EXPECT_EQ(0, host.applyCount);
}

} // namespace
