// The plug-in host over the scripted library's subsets (defs/*.def): which
// libraries load (names, extensions, phases, utility tables, required
// sets), the capability levels and the richest forms, and what a list
// registers: formats with their ids, processes with their command ids and
// menu texts, refused names, missing libraries, and the unloading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/plugins/PluginAdapters.h"
#include "app/plugins/PluginHost.h"
#include "core/TQLog.h"
#include "tests/app/plugins/PluginTestSupport.h"

namespace {

using plugintest::CallNames;
using plugintest::RecordingRegistrar;
using plugintest::ScriptedModuleLoader;

// Copies by pointer and length into a std::string, so that EXPECT_EQ compares text and prints both
// sides on failure. A TQString without a buffer gives null data, which std::string must not be
// built from; it becomes the empty string.
std::string Str(const TQString& s)
{
    return s.GetData() ? std::string(s.GetData(), static_cast<size_t>(s.GetLength())) : std::string();
}

// The tests hand the host the address of this one table and later compare the plug-in's filled
// pointers with its members, so both sides must come from the same object.
const PluginUtility& kHost = plugintest::HostUtilities();

// googletest builds a new fixture for each test, so the module counters and the captured log lines
// never carry over from one test to the next.
class PluginHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The scripted library's call log is global and outlives a fixture. Without this reset,
        // calls from an earlier test would show up in the exact call lists compared below.
        ScriptedPluginReset();
        SetPluginHostUtilities(&kHost);
        SetLogObserver(&PluginHostTest::Observe, this);
    }
    void TearDown() override
    {
        // The observer was registered with this fixture as its context. It has to be removed
        // before the fixture is destroyed, or the next log message would write through a dangling
        // pointer.
        SetLogObserver(nullptr, nullptr);
        SetPluginHostUtilities(nullptr);
    }
    static void Observe(const char* message, void* context)
    {
        // A null message is stored as an empty line, because constructing a std::string from a
        // null pointer is undefined.
        static_cast<PluginHostTest*>(context)->logLines.push_back(message ? message : "");
    }
    // Matches a substring of a single line, whatever was logged before or after it. Callers can
    // leave out the tail of a message, such as the error number.
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    ScriptedModuleLoader modules;
    std::vector<std::string> logLines;
};

TEST_F(PluginHostTest, NamesExtensionsPhasesAndRequiredSetsDecideWhatLoads)
{
    for (const plugintest::LoadCase& c : plugintest::kLoadCases) {
        const std::string path = std::string("plug\\") + c.library + ".dll";
        // The counter runs on over all the cases, so each one is judged by its own difference: one
        // load attempt must raise it by one, whether accepted or refused. The missing library is
        // exempt, as there is no module to give back.
        const int32_t before = modules.unloaded;
        EXPECT_EQ(c.loads, plugintest::LoadsAs(path, c)) << c.library << " " << c.key << " " << c.family;
        // Every module taken is given back, whether it passed or not.
        if (std::string(c.library) != "missing") {
            EXPECT_EQ(before + 1, modules.unloaded) << c.library << " " << c.key;
        }
    }
    // Checked once after the loop, since the captured lines stay until the fixture goes. It pins
    // the whole message, including the path as it was passed to the loader and the closing
    // newline.
    EXPECT_TRUE(Logged("LoadLibrary failed. dll:plug\\missing.dll error:126\n"));
}

TEST_F(PluginHostTest, TheNameAndExtensionAreCopiedAndTheKeyGoesFirst)
{
    FilePlugin p("plug\\tp_full.dll", "ext8");
    ASSERT_TRUE(p.IsLoaded());
    EXPECT_EQ("ext8", Str(p.GetName()));
    EXPECT_EQ("jpg;jpeg", Str(p.GetExtensions()));
    EXPECT_STREQ("ext8", p.Key());
    // Asked once each while loading, with the key.
    const std::vector<std::string> asked = plugintest::LogLines(ScriptedPluginLog());
    // Guards the three index reads below. It is a lower bound because loading may ask for more
    // after these; only the order of the first three calls is fixed: name, utility table,
    // extensions.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ("PluginGetName ext8", asked[0]);
    EXPECT_EQ("PluginGetUtility", asked[1]);
    EXPECT_EQ("FilePluginGetExt ext8", asked[2]);
    // Unloading leaves the object alive but empty. The level and the bound pointers must be
    // cleared as well, or a later call would jump into a module that has been released.
    p.Unload();
    EXPECT_FALSE(p.IsLoaded());
    EXPECT_TRUE(p.GetName().IsEmpty());
    EXPECT_EQ(0, p.GetLoaderLevel());
    EXPECT_EQ(nullptr, p.loaderPrepare);
}

TEST_F(PluginHostTest, TheUtilityTableIsFilledAsFarAsItsDeclaredSizeReaches)
{
    for (const plugintest::UtilityCase& c : plugintest::kUtilityCases) {
        FilePlugin p("plug\\tp_full.dll", c.key);
        EXPECT_EQ(c.loads, p.IsLoaded()) << c.key;
        // The table is read by a direct call rather than through the plug-in object, so it can be
        // checked for refused loads too, with no module reference held for it.
        plugintest::ExpectFilled(ScriptedPluginTable(), c, kHost);
    }
    // A table whose GetDocumentImage is already set is left as it is.
    FilePlugin preset("plug\\tp_full.dll", "util-preset");
    EXPECT_TRUE(preset.IsLoaded());
    const PluginUtility* t = ScriptedPluginTable();
    ASSERT_NE(nullptr, t);
    // Not the host's function and not null either: the value set beforehand survived. The two null
    // checks after it show that the fill then skips the whole table, not just the one member
    // already set.
    EXPECT_NE(reinterpret_cast<const void*>(kHost.GetDocumentImage), reinterpret_cast<const void*>(t->GetDocumentImage));
    EXPECT_NE(nullptr, reinterpret_cast<const void*>(t->GetDocumentImage));
    EXPECT_EQ(nullptr, reinterpret_cast<const void*>(t->FreeResult));
    EXPECT_EQ(nullptr, reinterpret_cast<const void*>(t->GetWorkFolder));
}

TEST_F(PluginHostTest, TheUtilityFillReadsNothingBeyondTheDeclaredSize)
{
    // A null table is refused with false, unlike a table that is merely too small to take any
    // function, which succeeds further down.
    EXPECT_FALSE(FillPluginUtility(nullptr, &kHost));
    // A table of exactly the basic size: writing beyond it would be caught
    // by the sanitizers.
    std::vector<uint8_t> bytes(kPluginUtilitySizeBasic, 0);
    PluginUtility* table = reinterpret_cast<PluginUtility*>(bytes.data());
    // The size has to be in place before the call, because the fill takes its limit from it. The
    // buffer is on the heap with exactly that many bytes, so one access too far leaves the
    // allocation.
    table->size = kPluginUtilitySizeBasic;
    EXPECT_TRUE(FillPluginUtility(table, &kHost));
    EXPECT_EQ(reinterpret_cast<const void*>(kHost.GetDocumentImage), reinterpret_cast<const void*>(table->GetDocumentImage));
    // The size field alone.
    uint32_t sizeOnly = 4;
    // With a declared size of 4 there is room for the size field and nothing else. The call still
    // succeeds, must not even look at GetDocumentImage to see whether it is set, and leaves the 4
    // unchanged.
    EXPECT_TRUE(FillPluginUtility(reinterpret_cast<PluginUtility*>(&sizeOnly), &kHost));
    EXPECT_EQ(4u, sizeOnly);
}

TEST_F(PluginHostTest, LevelsFollowTheBoundNames)
{
    struct Level {
        const char* library;
        int32_t loader;
        int32_t saver;
    };
    // A library may reach a level on one side and stay at 0 on the other: the two are computed
    // independently from the names it exports.
    const Level cases[] = {
        {"tp_loader1", 1, 0}, {"tp_loader2", 2, 0}, {"tp_saver1", 0, 1}, {"tp_full", 3, 3},
    };
    for (const Level& c : cases) {
        FilePlugin p((std::string("plug\\") + c.library + ".dll").c_str(), "a");
        ASSERT_TRUE(p.IsLoaded()) << c.library;
        EXPECT_EQ(c.loader, p.GetLoaderLevel()) << c.library;
        EXPECT_EQ(c.saver, p.GetSaverLevel()) << c.library;
    }
    // The rules themselves, one name short of each level.
    PluginLoaderExports e;
    // The struct starts with nothing bound and is built up one name at a time, so each expectation
    // depends on all the assignments above it. Keep the order when adding a step.
    EXPECT_EQ(0, ComputeLoaderLevel(e));
    e.getInfo2 = &LoaderPluginGetInfo2;
    e.getLayerInfo = &LoaderPluginGetLayerInfo;
    EXPECT_EQ(0, ComputeLoaderLevel(e));
    e.getLayerPixel = &LoaderPluginGetLayerPixel;
    // The layer pixel call completes level 1. The information call is bound in its second form
    // only, so a richer form counts where the basic one would do.
    EXPECT_EQ(1, ComputeLoaderLevel(e));
    e.getSubLayerInfo3 = &LoaderPluginGetSubLayerInfo3;
    e.getLayerPixel2 = &LoaderPluginGetLayerPixel2;
    EXPECT_EQ(1, ComputeLoaderLevel(e));  // needs GetLayerInfo2
    e.getLayerInfo2 = &LoaderPluginGetLayerInfo2;
    EXPECT_EQ(2, ComputeLoaderLevel(e));
    e.getPathBrush = &LoaderPluginGetPathBrush;
    e.getPathCp = &LoaderPluginGetPathCp;
    EXPECT_EQ(2, ComputeLoaderLevel(e));  // needs GetPathFill
    e.getPathFill = &LoaderPluginGetPathFill;
    EXPECT_EQ(3, ComputeLoaderLevel(e));
    e.getSubLayerInfo3 = nullptr;
    // Swapping the third sub-layer form for the first takes the result from 3 to 2, not lower:
    // level 2 is content with the first form, even with all the path calls still bound.
    e.getSubLayerInfo = &LoaderPluginGetSubLayerInfo;
    EXPECT_EQ(2, ComputeLoaderLevel(e));  // level 3 needs the second or third sub-layer form
    PluginSaverExports s;
    // Level 1 is reached here with second forms for layer information and pixels; adding a
    // sub-layer call is what lifts it to 2.
    s.setInfo = &SaverPluginSetInfo;
    s.setLayerInfo2 = &SaverPluginSetLayerInfo2;
    s.setLayerPixel2 = &SaverPluginSetLayerPixel2;
    EXPECT_EQ(1, ComputeSaverLevel(s));
    s.setSubLayerInfo2 = &SaverPluginSetSubLayerInfo2;
    EXPECT_EQ(2, ComputeSaverLevel(s));
}

TEST_F(PluginHostTest, TheRichestBoundFormIsCalledAndWhatItLacksIsDropped)
{
    FilePlugin full("plug\\tp_full.dll", "k");
    ASSERT_TRUE(full.IsLoaded());
    // Drops the calls made while loading, so that the log holds only what the wrappers below
    // cause.
    ScriptedPluginReset();
    // The -1 values show whether an output was written: the full library sets the brush count to
    // 0, while the first information form leaves it at -1.
    int32_t w = -1, h = -1, n = -1, brushes = -1;
    uint32_t colour = 0;
    PluginHandle handle = reinterpret_cast<PluginHandle>(0x101);
    EXPECT_TRUE(full.LoaderGetInfo(handle, &w, &h, &n, &colour, &brushes));
    EXPECT_EQ(0, brushes);
    char name[64] = {};
    int32_t v[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    full.LoaderGetLayerInfo(handle, 0, name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    full.LoaderGetSubLayerInfo(handle, 0, 1, name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    // Twelve pixels match the 4 by 3 image announced to SaverSetInfo below. The sub-layer index -1
    // in the pixel calls asks for the layer as a whole.
    std::vector<uint32_t> pixels(12);
    full.LoaderGetLayerPixel(handle, 0, -1, pixels.data());
    full.SaverSetInfo(handle, 4, 3, 1, 0, 0);
    full.SaverSetLayerInfo(handle, 0, "a", 0, 100, 1, 0, 0, 0, -1);
    full.SaverSetSubLayerInfo(handle, 0, 0, "a", 0, 100, 1, 0, 0, 0, 0, &v[7]);
    full.SaverSetLayerPixel(handle, 0, -1, pixels.data());
    // Eight wrapper calls give eight library calls, in order: each wrapper picks one form and does
    // not try the poorer ones as well.
    EXPECT_EQ((std::vector<std::string>{"LoaderPluginGetInfo2", "LoaderPluginGetLayerInfo2",
                                        "LoaderPluginGetSubLayerInfo3", "LoaderPluginGetLayerPixel2",
                                        "SaverPluginSetInfo2", "SaverPluginSetLayerInfo2",
                                        "SaverPluginSetSubLayerInfo3", "SaverPluginSetLayerPixel2"}),
              CallNames(ScriptedPluginLog()));

    // The first forms: no sub-layer call reaches them, no pixels of a
    // sub-layer are asked of a form that knows whole layers only.
    FilePlugin first("plug\\tp_loader1.dll", "k");
    ASSERT_TRUE(first.IsLoaded());
    ScriptedPluginReset();
    brushes = -1;
    EXPECT_TRUE(first.LoaderGetInfo(handle, &w, &h, &n, &colour, &brushes));
    EXPECT_EQ(-1, brushes);
    EXPECT_FALSE(first.LoaderGetSubLayerInfo(handle, 0, 0, name, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                                             &v[7]));
    // Sub-layer 0 is refused, while -1 on the next line goes through, since the first pixel form
    // has no parameter to say which sub-layer is meant.
    EXPECT_FALSE(first.LoaderGetLayerPixel(handle, 0, 0, pixels.data()));
    EXPECT_TRUE(first.LoaderGetLayerPixel(handle, 0, -1, pixels.data()));
    EXPECT_FALSE(first.LoaderGetPathCp(handle, 0, 0, 0, nullptr));
    EXPECT_FALSE(first.SaverSetInfo(handle, 1, 1, 1, 0, 0));
    // Only two calls reached the library. The four refused ones returned false inside the host,
    // without calling an unbound pointer or a poorer form.
    EXPECT_EQ((std::vector<std::string>{"LoaderPluginGetInfo", "LoaderPluginGetLayerPixel"}),
              CallNames(ScriptedPluginLog()));
}

TEST_F(PluginHostTest, ImageAndFilterFlagsDefaultAsTheProtocolSays)
{
    // Without IsSizeChange: changes the size; the batch pair without
    // IsBatchEnable: usable in batches.
    ImagePlugin minimal("plug\\tp_image_min.dll", "a");
    ASSERT_TRUE(minimal.IsLoaded());
    EXPECT_TRUE(minimal.IsSizeChange());
    EXPECT_TRUE(minimal.IsBatchEnabled());
    EXPECT_EQ(1, minimal.GetPhaseCount());
    ImagePlugin asked("plug\\tp_full.dll", "fixed-nobatch");
    ASSERT_TRUE(asked.IsLoaded());
    EXPECT_FALSE(asked.IsSizeChange());
    EXPECT_FALSE(asked.IsBatchEnabled());
    // A filter binds the loader calls too.
    FilterPlugin filter("plug\\tp_full.dll", "a");
    ASSERT_TRUE(filter.IsLoaded());
    EXPECT_EQ(3, filter.GetLoaderLevel());
    EXPECT_TRUE(filter.IsBatchEnabled());
    FilterPlugin plain("plug\\tp_filter_min.dll", "a");
    ASSERT_TRUE(plain.IsLoaded());
    // The loader calls are optional for a filter: it loads without them and reports level 0. An
    // unbound optional call such as adjustLocate stays null, so callers have to test it first.
    EXPECT_EQ(0, plain.GetLoaderLevel());
    EXPECT_FALSE(plain.IsBatchEnabled());
    EXPECT_EQ(nullptr, plain.adjustLocate);
}

// Each entry is a library and a key separated by a semicolon. A group has either one File line and
// no folder, or a Folder with numbered entries, where gaps are allowed. The list mixes good
// entries with missing libraries, refused paths and a library that lacks the required calls, and
// the counts in the tests below depend on every line.
const char kRegistrationList[] =
    "[File]\n"
    "File0=tp_loader1.dll;a\n"
    "File1=tp_saver1.dll;b\n"
    "File2=tp_full.dll;c\n"
    "File3=tp_full.dll;c\n"
    "File4=missing.dll;x\n"
    "File5=..\\tp_full.dll;up\n"
    "File6=C:\\tp_full.dll;drive\n"
    "File7=tp_nameonly.dll;n\n"
    "[Image0]\n"
    "File=tp_full.dll;solo\n"
    "[Image3]\n"
    "Folder=調整\n"
    "File0=tp_full.dll;gray\n"
    "File4=tp_image_min.dll;nega\n"
    "File5=tp_nameonly.dll;none\n"
    "[Image5]\n"
    "Folder=空\n"
    "File0=tp_nameonly.dll;a\n"
    "File1=missing.dll;b\n"
    "[Filter0]\n"
    "File=tp_filter_min.dll;blur\n"
    "[Filter9]\n"
    "Folder=最後\n"
    "File9=tp_full.dll;last\n";

TEST_F(PluginHostTest, AListRegistersFormatsProcessesAndMenuItems)
{
    const std::string text(kRegistrationList);
    RecordingRegistrar registrar;
    PluginHost host;
    ASSERT_TRUE(host.Load(TQString("plug\\"), plugintest::TextFile(text), &registrar, nullptr));

    // Formats: the loader-only library has no saver and id -1; the same
    // library listed twice loads twice, with two ids.
    EXPECT_EQ(4, registrar.formatCalls);
    // Four of the eight format lines load: tp_loader1, tp_saver1 and tp_full twice. Three of them
    // can load and three can save, hence the two threes.
    ASSERT_EQ(3u, registrar.loaders.size());
    ASSERT_EQ(3u, registrar.savers.size());
    // Ids are counted over the savers: tp_saver1 takes 0 and the two tp_full entries 1 and 2. A
    // loader shares the id of its own saver, so the loader-only library gets -1 and uses up no
    // number.
    EXPECT_EQ(-1, registrar.loaders[0]->GetLoaderId());
    EXPECT_EQ(0, registrar.savers[0]->GetSaverId());
    EXPECT_EQ(1, registrar.loaders[1]->GetLoaderId());
    EXPECT_EQ(2, registrar.loaders[2]->GetLoaderId());
    EXPECT_EQ(4, host.GetFileEntries().GetCount());
    EXPECT_NE(host.GetFileEntries()[2]->plugin, host.GetFileEntries()[3]->plugin);
    int32_t fullLoads = 0;
    for (const std::string& p : modules.paths) {
        if (p == "plug\\tp_full.dll") ++fullLoads;
        // Refused names never reach the loader.
        EXPECT_EQ(std::string::npos, p.find("..")) << p;
        EXPECT_EQ(std::string::npos, p.find("C:")) << p;
    }
    EXPECT_EQ(5, fullLoads);  // two formats, solo, gray, last
    EXPECT_TRUE(Logged("dll:..\\tp_full.dll"));
    EXPECT_TRUE(Logged("dll:C:\\tp_full.dll"));
    EXPECT_TRUE(Logged("LoadLibrary failed. dll:plug\\missing.dll"));

    // Processes in the order of the groups: 200, 230, 234, then 300, 399.
    std::vector<int32_t> ids;
    std::vector<int32_t> categories;
    for (CommandProcess* c : registrar.commands) {
        ids.push_back(c->GetCommandId());
        categories.push_back(c->GetCategory());
    }
    // An id is the family's base plus ten times the group plus the entry. Image3 with File4 gives
    // 200 + 30 + 4 = 234, and Filter9 with File9 gives 300 + 90 + 9 = 399. Failed entries leave
    // gaps; later ids do not move up.
    EXPECT_EQ((std::vector<int32_t>{200, 230, 234, 300, 399}), ids);
    EXPECT_EQ((std::vector<int32_t>{kCategoryImage, kCategoryImage, kCategoryImage, kCategoryFilter, kCategoryFilter}),
              categories);

    // Menus: the folder-less group's item carries the group's digit, a
    // folder's items their entry's; a folder whose entries all failed has
    // no pop-up.
    const TQArray<PluginMenuGroup*>& image = host.GetImageMenu();
    // Menu positions are not group numbers: Image3 sits at index 1 because groups without a usable
    // entry add nothing.
    ASSERT_EQ(2, image.GetCount());
    EXPECT_FALSE(image[0]->folder);
    ASSERT_EQ(1, image[0]->items.GetCount());
    EXPECT_EQ(200, image[0]->items[0]->id);
    EXPECT_EQ("solo(&0)", Str(image[0]->items[0]->text));
    EXPECT_TRUE(image[1]->folder);
    EXPECT_EQ("調整(&3)", Str(image[1]->text));
    ASSERT_EQ(2, image[1]->items.GetCount());
    EXPECT_EQ(230, image[1]->items[0]->id);
    EXPECT_EQ("gray(&0)", Str(image[1]->items[0]->text));
    EXPECT_EQ(234, image[1]->items[1]->id);
    EXPECT_EQ("nega(&4)", Str(image[1]->items[1]->text));
    const TQArray<PluginMenuGroup*>& filter = host.GetFilterMenu();
    ASSERT_EQ(2, filter.GetCount());
    EXPECT_EQ(300, filter[0]->items[0]->id);
    EXPECT_EQ("blur(&0)", Str(filter[0]->items[0]->text));
    EXPECT_EQ("最後(&9)", Str(filter[1]->text));
    EXPECT_EQ(399, filter[1]->items[0]->id);
    EXPECT_EQ("last(&9)", Str(filter[1]->items[0]->text));

    // Every group is kept, its entries too (with or without a plug-in).
    ASSERT_EQ(10, host.GetImageGroups().GetCount());
    ASSERT_EQ(10, host.GetFilterGroups().GetCount());
    const PluginData* empty = host.GetImageGroups()[5];
    ASSERT_EQ(2, empty->children.GetCount());
    EXPECT_EQ(nullptr, empty->children[0]->plugin);
    EXPECT_EQ(nullptr, empty->children[1]->plugin);
    EXPECT_EQ(3, host.GetImageGroups()[3]->children.GetCount());
    // A group without a folder holds its plug-in itself instead of in a child. The library name is
    // kept as listed, without the folder given to Load.
    EXPECT_NE(nullptr, host.GetImageGroups()[0]->plugin);
    EXPECT_EQ("tp_full.dll", Str(host.GetImageGroups()[0]->library));
}

TEST_F(PluginHostTest, UnloadingGivesEveryModuleBackAfterTheAdapters)
{
    const std::string text(kRegistrationList);
    {
        PluginHost host;
        {
            // The registrar lives in an inner scope so that its adapters are destroyed before the
            // host unloads the plug-ins they work on. The order matters to any caller that owns
            // adapters.
            RecordingRegistrar registrar;
            ASSERT_TRUE(host.Load(TQString("plug\\"), plugintest::TextFile(text), &registrar, nullptr));
            // Refused libraries have been given back by now, but the accepted ones are still held,
            // so the counts must differ here for the later equality to mean anything.
            EXPECT_LT(modules.unloaded, modules.loaded);
        }
        // The adapters went first; now the libraries.
        host.Unload();
        EXPECT_EQ(modules.loaded, modules.unloaded);
        EXPECT_EQ(0, host.GetImageMenu().GetCount());
        EXPECT_EQ(0, host.GetFileEntries().GetCount());
    }
    // The host's destructor runs after an explicit Unload and must not release a module a second
    // time, which would push the unloaded count past the loaded one.
    EXPECT_EQ(modules.loaded, modules.unloaded);
}

TEST_F(PluginHostTest, AProcessTheCommandTableRefusesLeavesNoItem)
{
    const std::string text = "[Image0]\nFile=tp_full.dll;a\n[Filter1]\nFolder=F\nFile2=tp_full.dll;b\n";
    RecordingRegistrar registrar;
    // Set before Load, because commands are offered to the registrar during that call.
    registrar.refuseCommands = true;
    PluginHost host;
    ASSERT_TRUE(host.Load(TQString("plug\\"), plugintest::TextFile(text), &registrar, nullptr));
    EXPECT_EQ(0, host.GetImageMenu().GetCount());
    EXPECT_EQ(0, host.GetFilterMenu().GetCount());
    EXPECT_EQ(nullptr, host.GetImageGroups()[0]->plugin);
    // The host is still alive and Unload was not called, so a refused process must release its
    // library during Load itself.
    EXPECT_EQ(modules.loaded, modules.unloaded);
}

TEST_F(PluginHostTest, AnUnreadableListRegistersNothing)
{
    RecordingRegistrar registrar;
    PluginHost host;
    // A null list makes Load return false before any library is touched, which the zero load count
    // at the end confirms.
    EXPECT_FALSE(host.Load(TQString("plug\\"), nullptr, &registrar, nullptr));
    EXPECT_EQ(0, registrar.formatCalls);
    EXPECT_TRUE(registrar.commands.empty());
    EXPECT_EQ(0, modules.loaded);
}

} // namespace
