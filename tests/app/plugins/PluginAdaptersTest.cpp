// The adapters over the scripted library: the exports they call and in
// which order, the arguments they pass and drop, and how the exports'
// answers become the interfaces' results (handle or null, the cancel
// flag, a layer mode a saver cannot take, a result read as a new
// document). The callbacks a Dialog export gets work only inside it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "app/ErrorMessages.h"
#include "app/plugins/PluginAdapters.h"
#include "tests/app/plugins/PluginTestSupport.h"

namespace {

using plugintest::CallNames;
using plugintest::LogLines;
using plugintest::ScriptedModuleLoader;

// Only the names of the exports called, for tests where the order matters and the arguments do
// not.
std::vector<std::string> Calls()
{
    return CallNames(ScriptedPluginLog());
}

// The full log lines with arguments. In them h=N is the handle passed or returned, and h=0 a null
// one.
std::vector<std::string> Lines()
{
    return LogLines(ScriptedPluginLog());
}

// The scripted library's log is reached through free functions and shared by all tests, so it is
// reset before each one and again by Loaded. A reset also restarts the handle numbers, which is
// why the expected lines can count from h=1.
class PluginAdaptersTest : public testing::Test {
protected:
    void SetUp() override { ScriptedPluginReset(); }

    // After loading: the log holds only what the adapters call.
    void Loaded(PluginBase& p)
    {
        ASSERT_TRUE(p.IsLoaded());
        ScriptedPluginReset();
    }

    // As a member it is built before SetUp and outlives the plug-in objects, which are locals of
    // the test bodies.
    ScriptedModuleLoader modules;
};

TEST_F(PluginAdaptersTest, ALoaderOpensWalksAndClosesWithOneHandle)
{
    FilePlugin plugin("plug\\tp_full.dll", "scr");
    Loaded(plugin);
    PluginImageLoader loader(&plugin, nullptr);
    EXPECT_TRUE(loader.IsLoader());
    EXPECT_TRUE(loader.HasSubLayers());
    EXPECT_TRUE(loader.HasPaths());
    EXPECT_FALSE(loader.HasLevel4());
    EXPECT_TRUE(loader.CanOpenMemory());
    // The second argument reaches the export as quiet=1. The adapter keeps the handle the export
    // returns, and the later lines must all carry that same h=1.
    EXPECT_EQ(1, loader.Open("C:\\a.scr", true));
    // Preset to -1, a value the library does not answer, so an output that was never filled in
    // would be noticed.
    int32_t w = -1, h = -1, n = -1, brushes = -1;
    uint32_t colour = 0;
    ImageGridInfo grid = {};
    ASSERT_TRUE(loader.GetInfo(&w, &h, &n, &colour, &grid, &brushes));
    EXPECT_EQ(4, w);
    EXPECT_EQ(3, h);
    EXPECT_EQ(1, n);
    char name[64] = {};
    int32_t v[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t locked = -1;
    ASSERT_TRUE(loader.GetLayerInfo(0, name, &v[0], &v[1], &v[2], &v[3], &v[4], &locked, &v[5], &v[6]));
    EXPECT_STREQ("読込", name);
    EXPECT_EQ(50, v[1]);
    // The locked switch does not cross: it stays as preset.
    EXPECT_EQ(-1, locked);
    // 12 is the 4 x 3 reported by GetInfo. Checking pixel 11, the last one, shows the buffer was
    // filled to its end. The sub-layer index -1 stands for the layer itself.
    std::vector<uint32_t> pixels(12, 0);
    ASSERT_TRUE(loader.GetLayerPixel(0, -1, pixels.data()));
    EXPECT_EQ(0xFF00FF00u, pixels[11]);
    EXPECT_TRUE(loader.Close());
    EXPECT_EQ(nullptr, loader.GetHandle());
    EXPECT_EQ((std::vector<std::string>{"LoaderPluginPrepare scr C:\\a.scr quiet=1 h=1", "LoaderPluginGetInfo2 scr h=1",
                                        "LoaderPluginGetLayerInfo2 scr h=1 0", "LoaderPluginGetLayerPixel2 scr h=1 0.-1",
                                        "LoaderPluginDispose scr h=1"}),
              Lines());
    ScriptedPluginReset();
    // The same adapter can be opened again after Close. This time quiet is 0, and the number is
    // h=1 again because of the reset just before.
    EXPECT_EQ(1, loader.OpenMemory("abc", 3, false));
    EXPECT_TRUE(loader.Close());
    EXPECT_EQ((std::vector<std::string>{"LoaderPluginPrepareMemory scr size=3 quiet=0 h=1",
                                        "LoaderPluginDispose scr h=1"}),
              Lines());
}

TEST_F(PluginAdaptersTest, ALoaderThatCannotOpenIsClosedWithANullHandle)
{
    FilePlugin plugin("plug\\tp_loader1.dll", "scr");
    Loaded(plugin);
    PluginImageLoader loader(&plugin, nullptr);
    EXPECT_FALSE(loader.HasSubLayers());
    EXPECT_FALSE(loader.CanOpenMemory());
    // No memory form: refused without a call.
    EXPECT_EQ(0, loader.OpenMemory("abc", 3, false));
    // A cancelled open answers -1 and a failed one 0. Neither leaves a handle, yet Close still
    // calls the library's Dispose, with h=0, so each Prepare is followed by its Dispose.
    ScriptedPluginScriptOf()->prepareCancels = 1;
    EXPECT_EQ(-1, loader.Open("a.scr", false));
    EXPECT_TRUE(loader.Close());
    ScriptedPluginScriptOf()->prepareCancels = 0;
    ScriptedPluginScriptOf()->prepareFails = 1;
    EXPECT_EQ(0, loader.Open("a.scr", false));
    EXPECT_TRUE(loader.Close());
    // Four lines only: the refused OpenMemory left none.
    EXPECT_EQ((std::vector<std::string>{"LoaderPluginPrepare scr a.scr quiet=0 h=0", "LoaderPluginDispose scr h=0",
                                        "LoaderPluginPrepare scr a.scr quiet=0 h=0", "LoaderPluginDispose scr h=0"}),
              Lines());
    // Without a plug-in every operation gives its failure value.
    PluginImageLoader none(nullptr, nullptr);
    EXPECT_EQ(0, none.Open("a.scr", false));
    // Close is false here because there is no library to call; with a plug-in but a null handle,
    // as above, it is true.
    EXPECT_FALSE(none.Close());
    EXPECT_TRUE(none.GetName().IsEmpty());
    EXPECT_FALSE(none.GetLayerPixel(0, -1, nullptr));
}

TEST_F(PluginAdaptersTest, ASaverPreparesWritesAndFinishes)
{
    FilePlugin plugin("plug\\tp_full.dll", "scr");
    Loaded(plugin);
    PluginImageSaver saver(&plugin, nullptr);
    EXPECT_TRUE(saver.IsSaver());
    EXPECT_FALSE(saver.WantsThumbnail());
    EXPECT_FALSE(saver.SetThumbnail(1, 1, nullptr));
    EXPECT_TRUE(saver.IsBatchEnabled());
    // The batch handle, h=1, is separate from the handle of each saved file. The Prepare below
    // passes it on, logged as batch=1, and gets h=2 for the file itself.
    EXPECT_EQ(1, saver.BatchPrepare(nullptr));
    int32_t mode = 1, alpha = 0, threshold = 0;
    EXPECT_EQ(1, saver.Prepare("C:\\b.scr", &mode, &alpha, &threshold, "opt=1"));
    std::vector<uint32_t> pixels(12, 0xFF102030u);
    EXPECT_TRUE(saver.SetInfo(4, 3, 1, 0xFFFFFFFFu, nullptr, 0));
    EXPECT_TRUE(saver.SetLayerInfo(0, "層", 0, 100, 1, 0, 0, 1, 0, -1));
    EXPECT_TRUE(saver.SetLayerPixel(0, -1, pixels.data()));
    // The argument arrives as commit=1 on the file's handle. BatchDispose comes after it, so the
    // batch handle outlives the file prepared with it.
    EXPECT_TRUE(saver.Finish(true));
    EXPECT_TRUE(saver.BatchDispose());
    EXPECT_EQ((std::vector<std::string>{
                  "SaverPluginBatchPrepare scr h=1",
                  "SaverPluginPrepare2 scr C:\\b.scr mode=1 alpha=0 threshold=0 batch=1 sidecar=opt=1 h=2",
                  "SaverPluginSetInfo2 scr h=2 4x3 1 brushes=0", "SaverPluginSetLayerInfo2 scr h=2 0 層 100 group=0 subs=-1",
                  "SaverPluginSetLayerPixel2 scr h=2 0.-1 px", "SaverPluginDispose scr h=2 commit=1",
                  "SaverPluginBatchDispose scr h=1"}),
              Lines());
    // A level-2 saver may answer layers with their sub-layers.
    ScriptedPluginReset();
    ScriptedPluginScriptOf()->layerModeAnswer = -1;
    // mode goes both ways: the caller's wish in, the saver's answer out. It is set to 1 again so
    // that the -1 read below can only be the library's answer.
    mode = 1;
    EXPECT_EQ(1, saver.Prepare("c.scr", &mode, &alpha, &threshold, nullptr));
    EXPECT_EQ(-1, mode);
    EXPECT_TRUE(saver.Finish(false));
}

TEST_F(PluginAdaptersTest, ASaverWithoutSubLayersThatAsksForThemFailsAndIsDisposedOnce)
{
    FilePlugin plugin("plug\\tp_saver1.dll", "scr");
    Loaded(plugin);
    PluginImageSaver saver(&plugin, nullptr);
    EXPECT_FALSE(saver.HasSubLayers());
    EXPECT_FALSE(saver.IsBatchEnabled());
    EXPECT_EQ(0, saver.BatchPrepare(nullptr));
    // The library prepares successfully, h=1, but answers a mode that needs sub-layers, which this
    // adapter cannot deliver. Prepare therefore gives 0, and the opened handle still has to be
    // disposed, without commit.
    ScriptedPluginScriptOf()->layerModeAnswer = -1;
    int32_t mode = 1, alpha = 0, threshold = 0;
    EXPECT_EQ(0, saver.Prepare("d.scr", &mode, &alpha, &threshold, "x"));
    saver.Finish(false);
    // The first form has no sub-layer calls.
    EXPECT_FALSE(saver.SetSubLayerInfo(0, 0, "a", 0, 100, 1, 0, 0, 0, 0, 0, nullptr));
    EXPECT_FALSE(saver.SetPathBrush(0, nullptr));
    // One Dispose for the one handle, even though Finish follows the failed Prepare. The sidecar
    // text "x" is missing from the line because the first form of Prepare does not take it, and
    // the refused BatchPrepare and sub-layer calls left no lines.
    EXPECT_EQ((std::vector<std::string>{"SaverPluginPrepare scr d.scr mode=1 alpha=0 threshold=0 batch=0 h=1",
                                        "SaverPluginDispose scr h=1 commit=0"}),
              Lines());
    // A cancelled Prepare: -1, and the Finish disposes a null handle.
    ScriptedPluginReset();
    ScriptedPluginScriptOf()->prepareCancels = 1;
    EXPECT_EQ(-1, saver.Prepare("d.scr", &mode, &alpha, &threshold, nullptr));
    saver.Finish(true);
    EXPECT_EQ((std::vector<std::string>{"SaverPluginPrepare", "SaverPluginDispose"}), Calls());
    // Finish was called with true, yet commit=0 is logged: without a handle there is nothing to
    // commit.
    EXPECT_EQ("SaverPluginDispose scr h=0 commit=0", Lines().back());
}

// The apply callback the adapters' tests hand to ShowDialog: it plays the
// document's part with the process of the run.
ImageProcess* imageRun = nullptr;
// The apply callbacks take no arguments, so they find the running process through these pointers.
// A test sets one just before ShowDialog and clears it right after; with a null pointer the
// callback answers false.
FilterProcess* filterRun = nullptr;
std::vector<uint8_t> stored;
// -2 marks that Store has not been called. It differs from -1, which the tests use as the length
// for "no settings".
int32_t storedLength = -2;

// Runs phase 0, one layer, the scale and the point in the order the expected log lists them. Any
// wrong result makes it return false, so the line "apply=1" in the log confirms the checks here as
// well.
bool ApplyImage()
{
    if (!imageRun) return false;
    int32_t w = 4, h = 3, readOnly = 0;
    std::vector<TQColor64> canvas(12), destination(12);
    const VMRect selection(1, 0, 2, 1);
    // One byte for each of the 12 pixels. The content does not matter here, only that a mask is
    // passed, which the log shows as "mask".
    const uint8_t mask[12] = {};
    if (imageRun->RunPhase(0, &w, &h, canvas.data(), mask, &selection, &readOnly) <= 0) return false;
    VMRect out(0, 0, -1, -1);
    const VMRect bounds(1, 1, 3, 2);
    int32_t action = 0, visible = 1, blend = 0, opacity = 100, maskWithBelow = 0;
    char name[64] = "層";
    if (!imageRun->ProcessLayer(0, 0, -1, 0, destination.data(), &out, canvas.data(), &bounds, false, &action,
                                &visible, &blend, &opacity, &maskWithBelow, name)) {
        return false;
    }
    // The library answered the source's bounds as its rectangle.
    if (out.left != 1 || out.top != 1 || out.right != 3 || out.bottom != 2) return false;
    // Index 1 * 4 + 2 is x 2, y 1 in the 4-wide buffer, inside the bounds 1,1 to 3,2 whose right
    // and bottom are exclusive. Index 0 lies outside and must stay untouched.
    if (destination[1 * 4 + 2].g != 0xFF00 || destination[0].g != 0) return false;
    // The scripted library moves a point by 1 on both axes, so 5,6 becomes 6,7. The factors are
    // not checked here; the log shows that the call was made.
    double sx = 1.0, sy = 1.0, x = 5.0, y = 6.0;
    imageRun->AdjustScale(0, 0, &sx, &sy);
    return imageRun->AdjustLocate(0, 0, -1, &x, &y) && x == 6.0 && y == 7.0;
}

// Passes no bounds, so the result must cover the whole canvas, ending at 4 and 3. The target 2 and
// the true flag are expected in the log as target=2 and vector=1.
bool ApplyFilter()
{
    if (!filterRun) return false;
    std::vector<TQColor64> canvas(12), source(12), destination(12);
    VMRect out(0, 0, -1, -1);
    int32_t asNewLayer = 0, target = 2, asNewDocument = 0;
    if (!filterRun->ProcessLayer(destination.data(), &out, source.data(), nullptr, canvas.data(), true, &asNewLayer,
                                 &target, &asNewDocument)) {
        return false;
    }
    return out.right == 4 && out.bottom == 3;
}

// Keeps the length as received but copies bytes only when it is above 0, since a negative length
// would give a range that ends before it begins.
bool Store(int32_t length, const void* bytes)
{
    storedLength = length;
    stored.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + (length > 0 ? length : 0));
    return true;
}

TEST_F(PluginAdaptersTest, AnImageProcessCallsTheRichestFormsInTheRunsOrder)
{
    ImagePlugin plugin("plug\\tp_full.dll", "adj");
    Loaded(plugin);
    PluginImageProcess process(230, &plugin, nullptr);
    EXPECT_EQ(kCategoryImage, process.GetCategory());
    TQString name;
    process.GetName(name);
    EXPECT_STREQ("adj", name.GetData());
    // Two layers, with layer 1 and its sub-layer 0 current, logged as current=1.0, then the two
    // colours and the flag.
    EXPECT_EQ(1, process.Prepare(4, 3, 2, 1, 0, 0xFF112233u, 0xFF445566u, 1));
    imageRun = &process;
    // The callback runs while the Dialog export is still active, so the lines of its four calls
    // stand between "ImagePluginDialog" and "apply=1".
    EXPECT_EQ(1, process.ShowDialog(&ApplyImage));
    imageRun = nullptr;
    EXPECT_TRUE(process.Dispose());
    EXPECT_EQ((std::vector<std::string>{
                  "ImagePluginPrepare2 adj 4x3 layers=2 current=1.0 colours=FF112233,FF445566 flag=1 batch=0 h=1",
                  "ImagePluginDialog adj h=1", "ImagePluginPhase2 adj h=1 0 4x3 mask bounds readOnly=0",
                  "ImagePluginExecute4 adj h=1 0 0.-1 vector=0 name=層", "ImagePluginAdjustScale adj h=1 0 0",
                  "ImagePluginAdjustLocate2 adj h=1 0 0.-1", "apply=1", "ImagePluginDispose adj h=1"}),
              Lines());
    // The apply callback reached after the Dialog returned does nothing.
    EXPECT_EQ(0, ScriptedPluginApplyAgain());
    EXPECT_EQ(kErrorPluginFailed, process.GetFailureCode());
}

TEST_F(PluginAdaptersTest, AnImageProcessOfTheFirstFormsKnowsWholeLayersOnly)
{
    ImagePlugin plugin("plug\\tp_image_min.dll", "min");
    Loaded(plugin);
    PluginImageProcess process(200, &plugin, nullptr);
    EXPECT_TRUE(process.IsSizeChange());
    // The first form of Prepare takes neither a sub-layer nor the colours and the flag, so its
    // line shows only current=0.
    EXPECT_EQ(1, process.Prepare(4, 3, 1, 0, -1, 0, 0, 1));
    std::vector<TQColor64> buffer(12);
    VMRect out(0, 0, -1, -1);
    int32_t action = 0, visible = 1, blend = 0, opacity = 100, maskWithBelow = 0;
    char layerName[64] = "a";
    // A sub-layer: refused without a call.
    EXPECT_FALSE(process.ProcessLayer(0, 0, 2, 0, buffer.data(), &out, buffer.data(), nullptr, false, &action,
                                      &visible, &blend, &opacity, &maskWithBelow, layerName));
    EXPECT_TRUE(process.ProcessLayer(0, 0, -1, 0, buffer.data(), &out, buffer.data(), nullptr, false, &action,
                                     &visible, &blend, &opacity, &maskWithBelow, layerName));
    // Without AdjustScale the factors stay as preset.
    double sx = 1.0, sy = 1.0, x = 0.0, y = 0.0;
    process.AdjustScale(0, 0, &sx, &sy);
    EXPECT_EQ(1.0, sx);
    // Sub-layer 3 is accepted here, unlike in ProcessLayer: the export is called with the phase
    // and layer alone and the sub-layer index is dropped.
    EXPECT_TRUE(process.AdjustLocate(0, 0, 3, &x, &y));
    int32_t w = 4, h = 3, readOnly = 0;
    process.RunPhase(0, &w, &h, buffer.data(), nullptr, nullptr, &readOnly);
    process.Dispose();
    EXPECT_EQ((std::vector<std::string>{"ImagePluginPrepare min 4x3 layers=1 current=0 batch=0 h=1",
                                        "ImagePluginExecute2 min h=1 0 0", "ImagePluginAdjustLocate min h=1 0 0",
                                        "ImagePluginPhase min h=1 0 4x3 nomask nobounds",
                                        "ImagePluginDispose min h=1"}),
              Lines());
}

TEST_F(PluginAdaptersTest, PrepareAnswersCancelOrFailureAndBatchHandlesReachPrepare)
{
    ImagePlugin plugin("plug\\tp_full.dll", "adj");
    Loaded(plugin);
    PluginImageProcess process(201, &plugin, nullptr);
    ScriptedPluginScriptOf()->prepareCancels = 1;
    EXPECT_EQ(-1, process.Prepare(4, 3, 1, 0, -1, 0, 0, 1));
    // A cancelled batch preparation also answers -1 and must not leave the process marked as
    // batch-prepared.
    EXPECT_EQ(-1, process.BatchPrepare(nullptr));
    EXPECT_FALSE(process.IsBatchPrepared());
    ScriptedPluginScriptOf()->prepareCancels = 0;
    ScriptedPluginScriptOf()->prepareFails = 1;
    EXPECT_EQ(0, process.Prepare(4, 3, 1, 0, -1, 0, 0, 1));
    process.Dispose();
    ScriptedPluginScriptOf()->prepareFails = 0;

    ScriptedPluginReset();
    EXPECT_EQ(1, process.BatchPrepare(nullptr));
    EXPECT_TRUE(process.IsBatchPrepared());
    // Gets the batch handle h=1 as batch=1 and its own handle h=2. Disposing the latter leaves the
    // batch handle in place.
    EXPECT_EQ(1, process.Prepare(4, 3, 1, 0, -1, 0, 0, 1));
    process.Dispose();
    // A clone starts without handles and is not batch-prepared.
    CommandProcess* clone = process.Clone();
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(201, clone->GetCommandId());
    EXPECT_FALSE(clone->IsBatchPrepared());
    // The same object as clone, seen as its real type to reach GetBatchHandle, so it is deleted
    // once, through clone.
    PluginImageProcess* copy = static_cast<PluginImageProcess*>(clone);
    EXPECT_EQ(nullptr, copy->GetBatchHandle());
    EXPECT_EQ(1, copy->Prepare(4, 3, 1, 0, -1, 0, 0, 1));
    copy->Dispose();
    delete clone;
    EXPECT_TRUE(process.BatchDispose());
    EXPECT_FALSE(process.IsBatchPrepared());
    const std::vector<std::string> lines = Lines();
    // The batch preparation, a Prepare and Dispose with h=2, the clone's Prepare and Dispose with
    // h=3 and batch=0, and the batch disposal. Deleting the clone adds no line, so h=1 is disposed
    // once, by the process that prepared it.
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("ImagePluginBatchPrepare adj h=1", lines[0]);
    EXPECT_NE(std::string::npos, lines[1].find("batch=1 h=2"));
    EXPECT_NE(std::string::npos, lines[3].find("batch=0 h=3"));
    EXPECT_EQ("ImagePluginBatchDispose adj h=1", lines[5]);
}

TEST_F(PluginAdaptersTest, AFilterRunsWithItsSettingsAndCallbacks)
{
    FilterPlugin plugin("plug\\tp_full.dll", "blur");
    Loaded(plugin);
    PluginFilterProcess process(300, &plugin, nullptr);
    EXPECT_EQ(kCategoryFilter, process.GetCategory());
    // Eight different bytes, so a changed order or a cut-off block would fail the comparison with
    // what the library received.
    const uint8_t settings[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(1, process.Prepare(4, 3, 2, 8, settings));
    uint8_t seen[8] = {};
    EXPECT_EQ(8, ScriptedPluginSettings(seen, 8));
    EXPECT_EQ(0, memcmp(settings, seen, 8));
    // Makes the Dialog hand four bytes to the store callback. They must arrive through the adapter
    // as 1, 2, 3, 4, and the log puts this "record=1" before the filter's Execute.
    ScriptedPluginScriptOf()->storeLength = 4;
    filterRun = &process;
    storedLength = -2;
    EXPECT_EQ(1, process.ShowDialog(&ApplyFilter, &Store));
    filterRun = nullptr;
    EXPECT_EQ(4, storedLength);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), stored);
    // Both callbacks answer false once the Dialog has returned.
    EXPECT_EQ(0, ScriptedPluginApplyAgain());
    // Set back to -2 so that a late call is noticed: besides the answer 0, the unchanged value
    // shows that Store itself was not reached.
    storedLength = -2;
    EXPECT_EQ(0, ScriptedPluginRecordAgain(3));
    EXPECT_EQ(-2, storedLength);
    process.Dispose();
    EXPECT_EQ((std::vector<std::string>{"FilterPluginPrepare blur 4x3 layers=2 settings=8+ batch=0 h=1",
                                        "FilterPluginDialog blur h=1", "record=1",
                                        "FilterPluginExecute2 blur h=1 canvas target=2 vector=1", "apply=1",
                                        "FilterPluginDispose blur h=1"}),
              Lines());
}

TEST_F(PluginAdaptersTest, AFilterResultIsReadAsANewDocumentThroughItsLoaderCalls)
{
    FilterPlugin plugin("plug\\tp_full.dll", "pal");
    Loaded(plugin);
    PluginFilterProcess process(301, &plugin, nullptr);
    ImageAccess* source = process.GetImageSource();
    ASSERT_NE(nullptr, source);
    EXPECT_TRUE(source->IsLoader());
    EXPECT_TRUE(source->HasSubLayers());
    // Length -1 with a null pointer prepares the filter without stored settings.
    ASSERT_EQ(1, process.Prepare(4, 3, 1, -1, nullptr));
    ScriptedPluginScriptOf()->newDocument = 1;
    std::vector<TQColor64> buffer(12);
    VMRect out(0, 0, -1, -1);
    const VMRect bounds(0, 0, 2, 2);
    int32_t asNewLayer = 0, target = 0, asNewDocument = 0;
    ASSERT_TRUE(process.ProcessLayer(buffer.data(), &out, buffer.data(), &bounds, buffer.data(), false, &asNewLayer,
                                     &target, &asNewDocument));
    EXPECT_EQ(kLayerResultNewDocument, asNewDocument);
    // The filter's handle serves as the loader handle.
    int32_t w = 0, h = 0, n = 0, brushes = -1;
    uint32_t colour = 0;
    EXPECT_TRUE(source->GetInfo(&w, &h, &n, &colour, nullptr, &brushes));
    // A clone reads through its own handle.
    CommandProcess* clone = process.Clone();
    ASSERT_NE(nullptr, clone);
    // The clone was never prepared, so its source passes a null handle, h=0 in the log, and gets a
    // failure instead of reading the original's result.
    EXPECT_FALSE(static_cast<PluginFilterProcess*>(clone)->GetImageSource()->GetInfo(&w, &h, &n, &colour, nullptr,
                                                                                   &brushes));
    delete clone;
    process.Dispose();
    const std::vector<std::string> lines = Lines();
    // Prepare, the layer call, GetInfo with the filter's handle, GetInfo from the clone with h=0,
    // and Dispose. Indexes 2 and 3 are therefore the two reads.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("LoaderPluginGetInfo2 pal h=1", lines[2]);
    EXPECT_EQ("LoaderPluginGetInfo2 pal h=0", lines[3]);

    // A library without the loader calls cannot hand a document over.
    FilterPlugin bare("plug\\tp_filter_exec2.dll", "pal");
    Loaded(bare);
    PluginFilterProcess without(302, &bare, nullptr);
    EXPECT_EQ(nullptr, without.GetImageSource());
    ASSERT_EQ(1, without.Prepare(4, 3, 1, -1, nullptr));
    ScriptedPluginScriptOf()->newDocument = 1;
    // Cleared because the run above left kLayerResultNewDocument in it. It must still be 0 after
    // the refusal, so that the caller does not go on to read a document from a source that is
    // null.
    asNewDocument = 0;
    EXPECT_FALSE(without.ProcessLayer(buffer.data(), &out, buffer.data(), &bounds, buffer.data(), false, &asNewLayer,
                                      &target, &asNewDocument));
    EXPECT_EQ(0, asNewDocument);
    without.Dispose();
}

TEST_F(PluginAdaptersTest, AFilterOfTheFirstFormsCannotMovePoints)
{
    FilterPlugin plugin("plug\\tp_filter_min.dll", "f");
    Loaded(plugin);
    PluginFilterProcess process(303, &plugin, nullptr);
    EXPECT_FALSE(process.IsBatchEnabled());
    EXPECT_EQ(0, process.BatchPrepare(nullptr));
    ASSERT_EQ(1, process.Prepare(4, 3, 1, -1, nullptr));
    double x = 3.0, y = 4.0, sx = 1.0, sy = 1.0;
    // Differs from the image process, whose first form still moves points: here the answer is
    // false and the coordinates stay as they were. AdjustScale has no result and leaves the
    // factors at their presets.
    EXPECT_FALSE(process.AdjustLocate(&x, &y));
    EXPECT_EQ(3.0, x);
    process.AdjustScale(&sx, &sy);
    EXPECT_EQ(1.0, sx);
    std::vector<TQColor64> buffer(12);
    VMRect out(0, 0, -1, -1);
    int32_t asNewLayer = 0, target = 0, asNewDocument = 0;
    EXPECT_TRUE(process.ProcessLayer(buffer.data(), &out, buffer.data(), nullptr, buffer.data(), false, &asNewLayer,
                                     &target, &asNewDocument));
    process.Dispose();
    // The layer goes through the plain Execute, and the refused batch and adjust calls reach no
    // export.
    EXPECT_EQ((std::vector<std::string>{"FilterPluginPrepare", "FilterPluginExecute", "FilterPluginDispose"}), Calls());
}

} // namespace
