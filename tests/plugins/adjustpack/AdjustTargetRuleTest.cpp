// The target rule of the gray scale, two-level and negative processes:
// which layers and sub-layers each target changes, where the result goes,
// and which vector positions survive.
#include "plugins/adjustpack/AdjustImageProcess.h"

#include <gtest/gtest.h>

#include <vector>

using namespace adjustpack;

namespace {

// The sides differ, so code that swaps width and height or uses the wrong row stride puts pixels
// in the wrong place. The canvas is also large enough for the content rectangle used below to
// leave a border on every side.
const int32_t kW = 5;
const int32_t kH = 4;

// Builds an opaque pixel whose colour channels all differ, so swapped channels fail the
// comparison. The casts wrap above 65535, which the values used here stay well below.
TQColor64 P(uint32_t v)
{
    return TQColor64{static_cast<uint16_t>(v), static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2), 65280};
}

bool Same(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// What Execute must do with one layer. kUntouched succeeds without writing, kRefused returns
// false, kWorked writes the negative of the source, kParentKept copies the source unchanged,
// kDeleted sets the action to 1 and writes nothing, and kComposite writes the negative of the
// whole composite and makes the layer visible.
enum Expect { kUntouched, kRefused, kWorked, kParentKept, kDeleted, kComposite };

// One row of the target rule. A sub-layer of -1 means the layer itself, and content false hands
// Execute a null content rectangle.
struct Case {
    const char* what;
    int32_t target;
    int32_t currentLayer;
    int32_t currentSubLayer;
    int32_t layer;
    int32_t subLayer;
    bool content;
    Expect expect;
};

// Target 0 combines into layer 0, 1 takes all layers and 2 the current one. The rows for layer 0
// set the current layer to 3, showing that the combined result goes to layer 0 whichever layer is
// current.
const Case kCases[] = {
    {"all layers, empty layer", 1, 0, -1, 2, -1, false, kUntouched},
    {"all layers, a layer", 1, 0, -1, 2, -1, true, kWorked},
    {"all layers, a sub-layer", 1, 0, -1, 2, 1, true, kWorked},
    {"current, empty layer", 2, 1, -1, 1, -1, false, kUntouched},
    {"current, another layer", 2, 1, -1, 0, -1, true, kUntouched},
    {"current, the layer", 2, 1, -1, 1, -1, true, kWorked},
    {"current layer, its sub-layer handed in", 2, 1, -1, 1, 0, true, kRefused},
    {"current sub-layer, another sub-layer", 2, 1, 2, 1, 0, true, kUntouched},
    {"current sub-layer, that sub-layer", 2, 1, 2, 1, 2, true, kWorked},
    {"current sub-layer, its parent layer", 2, 1, 2, 1, -1, true, kParentKept},
    {"current sub-layer, another layer's sub-layer", 2, 1, 2, 0, 2, true, kUntouched},
    {"combined, a sub-layer", 0, 0, -1, 0, 0, true, kRefused},
    {"combined, layer above 0", 0, 0, -1, 1, -1, true, kDeleted},
    {"combined, layer above 0 without pixels", 0, 0, -1, 2, -1, false, kDeleted},
    {"combined, layer 0", 0, 3, -1, 0, -1, true, kComposite},
    {"combined, empty layer 0", 0, 3, -1, 0, -1, false, kComposite},
};

TEST(AdjustTargetRule, EveryTargetAndLayerKind)
{
    std::vector<TQColor64> source(kW * kH), composite(kW * kH);
    // Source values run from 1000 to 1192 and composite values from 30000 to 30192. The ranges do
    // not meet, so reading the wrong image cannot pass.
    for (int32_t i = 0; i < kW * kH; ++i) {
        source[i] = P(1000 + 10 * i);
        composite[i] = P(30000 + 10 * i);
    }
    const TQColor64 cleared = {0, 0, 0, 0};
    // Left, top, right, bottom, with right and bottom exclusive: columns 1 to 3 of rows 1 and 2,
    // six pixels of the twenty.
    const int32_t content[4] = {1, 1, 4, 3};
    for (const Case& c : kCases) {
        // A new process for each row, so no state carries over from the row before.
        NegaImageProcess process;
        process.width = kW;
        process.height = kH;
        process.currentLayer = c.currentLayer;
        process.currentSubLayer = c.currentSubLayer;
        process.SetSetting(0, c.target);
        int32_t w = kW, h = kH, readOnly = 0;
        // Phase has to run before Execute, since it alone is handed the composite; Execute
        // receives only the layer's own source pixels.
        ASSERT_EQ(1, process.Phase(0, &w, &h, composite.data(), nullptr, nullptr, &readOnly));
        std::vector<TQColor64> destination(kW * kH, cleared);
        // Starts as an empty rectangle, right below left and bottom below top, so a case that
        // writes nothing can leave it as it is.
        int32_t out[4] = {0, 0, -1, -1};
        // Visible starts at 0, so the 1 expected for the composite case must have been set by
        // Execute.
        int32_t action = 0, visible = 0, blend = 0, opacity = 100, mask = 0;
        char name[64] = "layer";
        const bool result = process.Execute(0, c.layer, c.subLayer, 0, destination.data(), out, source.data(),
                                            c.content ? content : nullptr, 0, &action, &visible, &blend, &opacity,
                                            &mask, name);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expect != kRefused, result);
        EXPECT_EQ(c.expect == kDeleted ? 1 : 0, action);
        EXPECT_EQ(c.expect == kComposite ? 1 : 0, visible);
        EXPECT_EQ(0, blend);
        EXPECT_EQ(100, opacity);
        const bool wrote = c.expect == kWorked || c.expect == kParentKept || c.expect == kComposite;
        const bool whole = c.expect == kComposite;
        if (wrote) {
            EXPECT_EQ(whole ? 0 : content[0], out[0]);
            EXPECT_EQ(whole ? 0 : content[1], out[1]);
            EXPECT_EQ(whole ? kW : content[2], out[2]);
            EXPECT_EQ(whole ? kH : content[3], out[3]);
        } else {
            EXPECT_TRUE(out[2] <= out[0] || out[3] <= out[1]) << "out rectangle left empty";
        }
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const int32_t i = y * kW + x;
                const bool inside = whole || (x >= content[0] && x < content[2] && y >= content[1] && y < content[3]);
                // Pixels outside the written area, and all pixels of a case that writes nothing,
                // must still be zero.
                TQColor64 want = cleared;
                if (wrote && inside) {
                    // NegaPixel comes from the plugin itself, so this checks which pixels are
                    // changed and from which image, not the arithmetic of the negative.
                    if (c.expect == kWorked) want = NegaPixel(source[i]);
                    if (c.expect == kParentKept) want = source[i];  // the layer's own pixels come back
                    if (c.expect == kComposite) want = NegaPixel(composite[i]);
                }
                EXPECT_TRUE(Same(want, destination[i])) << x << "," << y;
            }
        }
    }
}

TEST(AdjustTargetRule, ContentBeyondTheCanvasIsClipped)
{
    std::vector<TQColor64> source(kW * kH, P(500));
    std::vector<TQColor64> destination(kW * kH, TQColor64{0, 0, 0, 0});
    GrayScaleImageProcess process;
    process.width = kW;
    process.height = kH;
    // The target's setting index depends on the process: 2 here, 1 for MonoImageProcess and 0 for
    // NegaImageProcess.
    process.SetSetting(2, kTargetAllLayers);
    int32_t w = kW, h = kH, readOnly = 0;
    process.Phase(0, &w, &h, source.data(), nullptr, nullptr, &readOnly);
    // Crosses the left, right and bottom edges. Cut to the 5 x 4 canvas, -3, 2, 99, 99 becomes 0,
    // 2, 5, 4.
    const int32_t content[4] = {-3, 2, 99, 99};
    int32_t out[4] = {0, 0, -1, -1};
    int32_t action = 0, visible = 1, blend = 0, opacity = 100, mask = 0;
    char name[64] = "x";
    ASSERT_TRUE(process.Execute(0, 0, -1, 0, destination.data(), out, source.data(), content, 0, &action, &visible,
                                &blend, &opacity, &mask, name));
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(2, out[1]);
    EXPECT_EQ(kW, out[2]);
    EXPECT_EQ(kH, out[3]);
    // A rectangle wholly off the canvas is no content.
    const int32_t away[4] = {10, 10, 20, 20};
    // A fresh empty rectangle, because the first call filled the other one. Execute still
    // succeeds, and the right edge staying at -1 shows that nothing was reported as written.
    int32_t out2[4] = {0, 0, -1, -1};
    ASSERT_TRUE(process.Execute(0, 0, -1, 0, destination.data(), out2, source.data(), away, 0, &action, &visible,
                                &blend, &opacity, &mask, name));
    EXPECT_EQ(-1, out2[2]);
}

// AdjustLocate returns true where a vector position may stay, which is where the target leaves
// that layer's pixels alone. With sub-layer 2 of layer 1 current, its parent layer keeps its
// positions because its pixels are only copied.
TEST(AdjustTargetRule, VectorPositionsSurviveOnlyWhereNothingChanges)
{
    const struct {
        int32_t target, currentLayer, currentSubLayer, layer, subLayer;
        bool kept;
    } cases[] = {
        {0, 0, -1, 0, -1, false}, {1, 0, -1, 3, -1, false}, {1, 0, -1, 3, 2, false},
        {2, 1, -1, 1, -1, false}, {2, 1, -1, 0, -1, true},  {2, 1, -1, 1, 0, true},
        {2, 1, 2, 1, 2, false},   {2, 1, 2, 1, -1, true},   {2, 1, 2, 1, 0, true},
        {2, 1, 2, 0, 2, true},
    };
    for (const auto& c : cases) {
        // No canvas size and no Phase call are needed here: the target and the current layer
        // settle the answer.
        MonoImageProcess process;
        process.SetSetting(1, c.target);
        process.currentLayer = c.currentLayer;
        process.currentSubLayer = c.currentSubLayer;
        double x = 3.5, y = 4.5;
        EXPECT_EQ(c.kept, process.AdjustLocate(0, c.layer, c.subLayer, &x, &y))
            << c.target << " " << c.layer << " " << c.subLayer;
        // The coordinates stay as they were whichever answer is given, since these processes move
        // nothing.
        EXPECT_EQ(3.5, x);
        EXPECT_EQ(4.5, y);
    }
}

// A missing width pointer, a missing read-only pointer or a zero width makes Phase return 0. Null
// image pointers do not stop it, as the last call shows, and the size comes back unchanged.
TEST(AdjustTargetRule, PhaseWithoutItsArgumentsStopsTheRun)
{
    NegaImageProcess process;
    int32_t w = 4, h = 4, readOnly = 0;
    EXPECT_EQ(0, process.Phase(0, nullptr, &h, nullptr, nullptr, nullptr, &readOnly));
    EXPECT_EQ(0, process.Phase(0, &w, &h, nullptr, nullptr, nullptr, nullptr));
    int32_t zero = 0;
    EXPECT_EQ(0, process.Phase(0, &zero, &h, nullptr, nullptr, nullptr, &readOnly));
    EXPECT_EQ(1, process.Phase(0, &w, &h, nullptr, nullptr, nullptr, &readOnly));
    EXPECT_EQ(4, w);
    EXPECT_EQ(0, readOnly);
}

TEST(AdjustSettings, EverySettingIsCorrectedByItsRule)
{
    // One object serves all rows, so order matters: 9 is stored first, then 10 must give 0. An
    // out-of-range value therefore resets the setting to its default; it is neither limited to 9
    // nor ignored.
    GrayScaleImageProcess gray;
    const struct {
        int32_t index, in, out;
    } grayCases[] = {{0, 9, 9}, {0, 10, 0}, {0, -1, 0}, {1, 8, 8}, {1, 9, 0}, {2, 2, 2}, {2, 3, 0}};
    for (const auto& c : grayCases) {
        gray.SetSetting(c.index, c.in);
        EXPECT_EQ(c.out, gray.GetSetting(c.index)) << c.index << " " << c.in;
    }
    MonoImageProcess mono;
    const struct {
        int32_t in, out;
    } thresholds[] = {{1, 1}, {255, 255}, {0, 128}, {300, 128}, {-5, 128}};
    // The accepted range is 1 to 255. Anything else becomes 128, so 300 does not turn into 255.
    for (const auto& c : thresholds) {
        mono.SetSetting(0, c.in);
        EXPECT_EQ(c.out, mono.threshold) << c.in;
    }
    NegaImageProcess nega;
    nega.SetSetting(0, 7);
    EXPECT_EQ(0, nega.target);
}

} // namespace
