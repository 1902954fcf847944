// The adjustment plug-in's exports, driven as the host drives them: the
// key table, batch set-ups, and whole runs through the fake host
// (Prepare2, Dialog with the apply callback, Phase2, Execute4, Dispose)
// with the settings dialog answered by a script.
#include "plugins/adjustpack/AdjustExports.h"

#include <gtest/gtest.h>

#include <string.h>

#include "AdjustTestSupport.h"
#include "plugins/adjustpack/AdjustPixels.h"

using namespace adjustpack;
using adjusttest::DialogScope;
using adjusttest::Press;
using adjusttest::ScriptedDialog;

namespace {

const TQColor64 kRed = {65280, 0, 0, 65280};
const TQColor64 kBlue = {0, 0, 65280, 65280};
const TQColor64 kGreen = {0, 65280, 0, 65280};

bool Same(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(AdjustExports, KeysAreFoundIgnoringCaseButNotLength)
{
    const struct {
        const char* key;
        int32_t index;
    } cases[] = {
        {"gray", 0},        {"GRAY", 0},       {"Gray", 0},       {"gray ", -1},      {"gra", -1},
        {"mono", 1},        {"nega", 2},       {"chan_decomp", 3}, {"CHAN_MERGE", 4}, {"col_reduce", 5},
        {"scaling", 6},     {"", -1},          {"grey", -1},      {nullptr, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.index, FindOperationKey(c.key)) << (c.key ? c.key : "(null)");
}

TEST(AdjustExports, TableAnswersPerOperation)
{
    const struct {
        const char* key;
        const char* name;
        bool sizeChange, batch;
        int32_t phases;
    } cases[] = {
        {"gray", "グレースケール", false, true, 1},  {"mono", "2階調化", false, true, 1},
        {"nega", "階調の反転", false, true, 1},      {"chan_decomp", "チャンネル分解", false, false, 1},
        {"chan_merge", "チャンネル結合", false, false, 2}, {"col_reduce", "減色", false, true, 1},
        {"scaling", "拡大縮小", true, true, 1},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.name, PluginGetName(c.key));
        EXPECT_EQ(c.sizeChange, ImagePluginIsSizeChange(c.key)) << c.key;
        EXPECT_EQ(c.batch, ImagePluginIsBatchEnable(c.key)) << c.key;
        EXPECT_EQ(c.phases, ImagePluginGetPhase(c.key)) << c.key;
    }
    EXPECT_EQ(nullptr, PluginGetName("blur"));
    EXPECT_FALSE(ImagePluginIsSizeChange("blur"));
    EXPECT_FALSE(ImagePluginIsBatchEnable("blur"));
    EXPECT_EQ(0, ImagePluginGetPhase("blur"));
    EXPECT_EQ(0, ImagePluginGetPhase(nullptr));
}

TEST(AdjustExports, UnknownKeysAndHandlesFail)
{
    int32_t cancelled = 0;
    void* gray = ImagePluginPrepare2("gray", 4, 4, 1, 0, -1, 0, 0, 1, nullptr, &cancelled, nullptr);
    ASSERT_NE(nullptr, gray);
    EXPECT_EQ(nullptr, ImagePluginPrepare2("blur", 4, 4, 1, 0, -1, 0, 0, 1, nullptr, &cancelled, nullptr));
    // A handle with another entry's key is refused like a null one.
    int32_t w = 4, h = 4, readOnly = 0;
    EXPECT_EQ(0, ImagePluginPhase2("mono", gray, 0, &w, &h, nullptr, nullptr, nullptr, &readOnly));
    EXPECT_EQ(0, ImagePluginPhase2("gray", nullptr, 0, &w, &h, nullptr, nullptr, nullptr, &readOnly));
    EXPECT_EQ(0, ImagePluginDialog("gray", nullptr, &fakehost::Host::ApplyRunning));
    EXPECT_EQ(0, ImagePluginDialog("gray", gray, nullptr));
    double x = 1, y = 2;
    EXPECT_FALSE(ImagePluginAdjustLocate2("nega", gray, 0, 0, -1, &x, &y));
    ImagePluginAdjustScale("blur", gray, 0, 0, &x, &y);
    EXPECT_FALSE(ImagePluginDispose("mono", gray));
    EXPECT_FALSE(ImagePluginDispose("gray", nullptr));
    EXPECT_TRUE(ImagePluginBatchDispose("gray", nullptr));
    EXPECT_FALSE(ImagePluginBatchDispose("blur", nullptr));
    EXPECT_EQ(0, cancelled);
    EXPECT_TRUE(ImagePluginDispose("GRAY", gray));
    // Every operation of the table makes its process.
    for (const char* key : {"chan_decomp", "chan_merge", "col_reduce", "scaling"}) {
        void* handle = ImagePluginPrepare2(key, 4, 4, 1, 0, -1, 0, 0, 1, nullptr, &cancelled, nullptr);
        ASSERT_NE(nullptr, handle) << key;
        EXPECT_TRUE(ImagePluginDispose(key, handle)) << key;
    }
}

TEST(AdjustExports, BatchSetUps)
{
    ScriptedDialog dialog;
    DialogScope scope(dialog);
    int32_t cancelled = 0;
    // Channel processes have no batch form.
    EXPECT_EQ(nullptr, ImagePluginBatchPrepare("chan_decomp", nullptr, &cancelled));
    EXPECT_EQ(nullptr, ImagePluginBatchPrepare("chan_merge", nullptr, &cancelled));
    EXPECT_EQ(0, cancelled);
    // Gray scale and negative ask nothing.
    void* gray = ImagePluginBatchPrepare("gray", nullptr, &cancelled);
    void* nega = ImagePluginBatchPrepare("nega", nullptr, &cancelled);
    EXPECT_NE(nullptr, gray);
    EXPECT_NE(nullptr, nega);
    EXPECT_EQ(0, dialog.opened);
    EXPECT_TRUE(ImagePluginBatchDispose("gray", gray));
    EXPECT_TRUE(ImagePluginBatchDispose("nega", nega));
    // Two-level asks for its threshold: dropped -> null and cancelled.
    void* mono = ImagePluginBatchPrepare("mono", nullptr, &cancelled);
    EXPECT_EQ(nullptr, mono);
    EXPECT_EQ(1, cancelled);
    EXPECT_EQ(1, dialog.opened);
    // Confirmed: the handle holds the threshold; nothing applied (no
    // callback in a set-up).
    cancelled = 0;
    dialog.presses = {Press{{200, 2}, true}};
    mono = ImagePluginBatchPrepare("mono", nullptr, &cancelled);
    ASSERT_NE(nullptr, mono);
    EXPECT_EQ(0, cancelled);
    EXPECT_EQ(200, static_cast<MonoImageProcess*>(mono)->threshold);
    EXPECT_EQ(0, dialog.applies);
    EXPECT_TRUE(ImagePluginBatchDispose("mono", mono));
}

class AdjustRun : public ::testing::Test {
protected:
    AdjustRun() : host(adjusttest::LinkedExports(), 6, 4) {}
    void TearDown() override { SetSettingsDialogHook(nullptr, nullptr); }

    fakehost::Host host;
};

TEST_F(AdjustRun, CallsComeInTheHostsOrder)
{
    host.layers = {host.MakeLayer(kRed, 0, 0, 6, 4)};
    ScriptedDialog dialog;
    dialog.presses = {Press{{1}, true}};  // nega: all layers
    DialogScope scope(dialog);
    EXPECT_EQ(1, host.Run("nega", 0, -1));
    std::vector<std::string> order;
    for (const auto& c : host.calls) order.push_back(c.what);
    EXPECT_EQ((std::vector<std::string>{"prepare2", "dialog", "phase2", "execute4", "dispose"}), order);
    EXPECT_TRUE(host.disposeResult);
    EXPECT_TRUE(Same(NegaPixel(kRed), host.layers[0].pixels[0]));
}

TEST_F(AdjustRun, CombinedImageLeavesOneVisibleLayer)
{
    host.layers = {host.MakeLayer(kRed, 0, 0, 2, 4), host.MakeLayer(kBlue, 2, 0, 4, 4),
                   host.MakeLayer(kGreen, 4, 0, 6, 4)};
    host.layers[0].visible = 0;
    const std::vector<TQColor64> composite = host.Composite();
    ScriptedDialog dialog;
    dialog.presses = {Press{{2, 0, 0}, true}};  // gray NTSC, white, combined image
    DialogScope scope(dialog);
    ASSERT_EQ(1, host.Run("gray", 1, -1));
    ASSERT_EQ(1u, host.layers.size());
    EXPECT_EQ(1, host.layers[0].visible);
    const GrayColouring white = GetGrayColouring(0, 0, 0);
    for (size_t p = 0; p < composite.size(); ++p) {
        ASSERT_TRUE(Same(GrayScalePixel(composite[p], 2, white), host.layers[0].pixels[p])) << p;
    }
    EXPECT_EQ(1, host.applyCount);
}

TEST_F(AdjustRun, CurrentSubLayerChangesOnlyThatSubLayer)
{
    fakehost::Layer parent = host.MakeLayer(kRed, 0, 0, 6, 2);
    parent.subLayers = {host.MakeLayer(kBlue, 0, 0, 3, 4), host.MakeLayer(kGreen, 3, 0, 6, 4)};
    host.layers = {host.MakeLayer(kGreen, 0, 0, 6, 4), parent};
    ScriptedDialog dialog;
    dialog.presses = {Press{{2}, true}};  // nega on the current layer
    DialogScope scope(dialog);
    ASSERT_EQ(1, host.Run("nega", 1, 1));
    // The other layer and the other sub-layer stay; the parent keeps its
    // own pixels (the destination the host cleared never reaches them).
    EXPECT_TRUE(Same(kGreen, host.layers[0].pixels[0]));
    EXPECT_TRUE(Same(kRed, host.layers[1].pixels[0]));
    EXPECT_TRUE(Same(kRed, host.layers[1].pixels[6 * 2 - 1]));
    EXPECT_EQ(0, host.layers[1].pixels[6 * 2].a);
    EXPECT_TRUE(Same(kBlue, host.layers[1].subLayers[0].pixels[0]));
    EXPECT_TRUE(Same(NegaPixel(kGreen), host.layers[1].subLayers[1].pixels[3]));
    EXPECT_TRUE(Same(NegaPixel(kGreen), host.layers[1].subLayers[1].pixels[6 * 3 + 5]));
}

TEST_F(AdjustRun, PreviewsApplyOncePerDistinctValues)
{
    host.layers = {host.MakeLayer(kRed, 0, 0, 6, 4)};
    const struct {
        const char* what;
        std::vector<Press> presses;
        int32_t result;
        int32_t applies;
        uint16_t red;  // red of pixel 0 afterwards
    } cases[] = {
        {"confirm without preview applies once", {{{128, 1}, true}}, 1, 1, 65280},
        {"preview then confirm the same", {{{128, 1}, false}, {{128, 1}, true}}, 1, 1, 65280},
        {"three previews then confirm", {{{100, 1}, false}, {{200, 1}, false}, {{128, 1}, false}, {{128, 1}, true}},
         1, 3, 65280},
        {"preview, change, confirm", {{{128, 1}, false}, {{255, 1}, true}}, 1, 2, 65280},
        {"preview then drop", {{{128, 1}, false}}, -1, 1, 65280},
        {"out of range is ignored", {{{0, 1}, false}, {{128, 3}, true}}, -1, 0, 65280},
    };
    for (const auto& c : cases) {
        ScriptedDialog dialog;
        dialog.presses = c.presses;
        DialogScope scope(dialog);
        host.applyCount = 0;
        host.calls.clear();
        host.layers = {host.MakeLayer(kRed, 0, 0, 6, 4)};
        EXPECT_EQ(c.result, host.Run("mono", 0, -1)) << c.what;
        EXPECT_EQ(c.applies, host.applyCount) << c.what;
        EXPECT_EQ(c.applies, dialog.applies) << c.what;
        // Dropped runs leave the document as it was.
        EXPECT_EQ(c.red, host.layers[0].pixels[0].r) << c.what;
        EXPECT_EQ(c.result > 0 ? 65280 : 0, host.layers[0].pixels[0].g) << c.what;
    }
}

TEST_F(AdjustRun, FailedApplyIsAFailureNotACancel)
{
    // Combined image over a layer with a sub-layer: Execute refuses the
    // sub-layer, so the host rolls the apply back (-1).
    fakehost::Layer parent = host.MakeLayer(kRed, 0, 0, 6, 4);
    parent.subLayers = {host.MakeLayer(kBlue, 0, 0, 6, 4)};
    for (bool oldHost : {false, true}) {
        host.layers = {parent};
        host.trueForRolledBack = oldHost;
        host.applyCount = 0;
        ScriptedDialog dialog;
        // Preview, then confirm the same values: the failed preview is not
        // counted as applied, so the dialog would have applied again.
        dialog.presses = {Press{{0}, false}, Press{{0}, true}};
        DialogScope scope(dialog);
        EXPECT_EQ(0, host.Run("nega", 0, -1)) << oldHost;
        EXPECT_EQ(1, host.applyCount) << "the dialog closed at the failed preview";
        EXPECT_EQ(-1, host.lastApply);
        EXPECT_TRUE(Same(kRed, host.layers[0].pixels[0])) << "rolled back";
    }
}

TEST_F(AdjustRun, BatchRunsTakeTheSetUpsCheckedSettings)
{
    ScriptedDialog dialog;
    DialogScope scope(dialog);
    dialog.presses = {Press{{200, 2}, true}};
    int32_t cancelled = 0;
    void* setUp = ImagePluginBatchPrepare("mono", nullptr, &cancelled);
    ASSERT_NE(nullptr, setUp);
    const TQColor64 dim = {190 * 256, 0, 0, 65280};  // below 200 x 256, above 128 x 256
    host.layers = {host.MakeLayer(dim, 0, 0, 6, 4), host.MakeLayer(kBlue, 0, 0, 6, 4)};
    ASSERT_EQ(1, host.Run("mono", 0, -1, setUp));
    EXPECT_EQ(1, dialog.opened) << "a per-file run shows nothing";
    // The batch run works on the combined image with the set-up's threshold.
    ASSERT_EQ(1u, host.layers.size());
    EXPECT_EQ(0, host.layers[0].pixels[0].r);
    // A threshold outside its range in the set-up object is corrected as
    // the registry's would be: 128.
    static_cast<MonoImageProcess*>(setUp)->threshold = 0;
    host.layers = {host.MakeLayer(dim, 0, 0, 6, 4)};
    ASSERT_EQ(1, host.Run("mono", 0, -1, setUp));
    EXPECT_EQ(65280, host.layers[0].pixels[0].r);
    // A set-up of another operation is refused.
    EXPECT_EQ(-100, host.Run("nega", 0, -1, setUp));
    EXPECT_TRUE(ImagePluginBatchDispose("mono", setUp));
}

} // namespace
