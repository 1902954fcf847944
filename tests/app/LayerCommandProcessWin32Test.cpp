// The Layer menu's commands on a windowless document: which layer or
// sub-layer each addresses, the rename through the name dialog, loading
// several files with failures among them, and saving a layer through a
// scripted shell, loaders and savers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/processes/LayerCommandProcess.h"
#include "docwindow/DocumentWindow.h"
#include "tests/docwindow/ExchangeTestSupport.h"
#include "tests/docwindow/LayerTestSupportWin32.h"

using namespace layertest;
using exchangetest::RecordingSaver;
using exchangetest::ScriptedLayer;
using exchangetest::ScriptedLoader;

namespace {

// A loader whose Open answers a scripted value and counts Close.
class OpeningLoader : public ScriptedLoader {
public:
    // The scripted layers of the tests below are 16 x 12.
    OpeningLoader()
    {
        width = 16;
        height = 12;
    }
    int32_t Open(const char* path, bool quiet) override
    {
        opened.push_back(std::string(path ? path : "") + (quiet ? " quiet" : ""));
        return openResult;
    }
    bool Close() override
    {
        ++closes;
        return true;
    }
    int32_t openResult = 1;
    int32_t closes = 0;
    std::vector<std::string> opened;
};

class RecordingSaverWithAnswer : public RecordingSaver {
public:
    int32_t Prepare(const char* path, int32_t* layerMode, int32_t* keepAlpha, int32_t* threshold,
                    const char* options) override
    {
        preparedPath = path ? path : "";
        preset = {*layerMode, *keepAlpha, *threshold};
        optionsText = options ? options : "(null)";
        return prepareResult;
    }
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }
    int32_t prepareResult = 1;
    std::string preparedPath;
    std::vector<int32_t> preset;
    std::string optionsText;
};

// The main window as the Layer menu sees it, scripted.
class FakeLayerShell : public LayerCommandShell {
public:
    TQString AskName(const char* initial, const char* title, int32_t minimum, int32_t maximum) override
    {
        asked.push_back(std::string(initial) + "|" + title + "|" + std::to_string(minimum) + "|" +
                        std::to_string(maximum));
        return TQString(answerName.c_str());
    }
    bool ChooseOpenFiles(TQArray<TQString>* paths, int32_t* loader, const char* initialFolder) override
    {
        openFolders.push_back(initialFolder ? initialFolder : "(none)");
        if (!openAnswer) return false;
        paths->SetSize(0);
        for (const std::string& p : chosen) paths->Add(TQString(p.c_str()));
        *loader = chosenLoader;
        return true;
    }
    FileImageLoader* FindLoader(const char* path, int32_t loader) override
    {
        findLoaderCalls.push_back(std::string(path) + "#" + std::to_string(loader));
        auto it = loaders.find(path);
        return it == loaders.end() ? nullptr : it->second;
    }
    bool ChooseSavePath(DocumentWindow*, char* path, int32_t* saver, const char* initialFolder) override
    {
        saveFolders.push_back(initialFolder ? initialFolder : "(none)");
        savePresets.push_back(*saver);
        if (!saveAnswer) return false;
        snprintf(path, 260, "%s", savePath.c_str());
        *saver = 3;
        return true;
    }
    FileImageSaver* FindSaver(const char* path, int32_t saver) override
    {
        findSaverCalls.push_back(std::string(path) + "#" + std::to_string(saver));
        return saverToFind;
    }
    TQString GetLayerFileFolder() override { return TQString(folder.c_str()); }
    void SetLayerFileFolder(const TQString& f) override
    {
        folder = f.IsEmpty() ? std::string() : std::string(f.data, size_t(f.length));
    }
    void SetErrorDetail(const TQString& d) override
    {
        detail = d.IsEmpty() ? std::string() : std::string(d.data, size_t(d.length));
    }
    void ShowError(int32_t code) override { shown.push_back(std::to_string(code) + ":" + detail); }

    std::string answerName;
    std::vector<std::string> asked;
    bool openAnswer = true;
    std::vector<std::string> openFolders;
    std::vector<std::string> chosen;
    int32_t chosenLoader = -1;
    std::map<std::string, FileImageLoader*> loaders;
    std::vector<std::string> findLoaderCalls;
    bool saveAnswer = true;
    std::string savePath = "C:\\out\\layer.png";
    std::vector<std::string> saveFolders;
    std::vector<int32_t> savePresets;
    FileImageSaver* saverToFind = nullptr;
    std::vector<std::string> findSaverCalls;
    std::string folder;
    std::string detail;
    std::vector<std::string> shown;
};

ScriptedLayer FileLayer(const char* name, int32_t w, int32_t h, uint32_t argb)
{
    ScriptedLayer l;
    l.name = name;
    l.pixels.assign(size_t(w) * size_t(h), argb);
    return l;
}

class LayerCommands : public LayerDocument {
protected:
    void SetUp() override
    {
        LayerDocument::SetUp();
        SetLayerCommandShell(&layerShell);
        MakeLayers(16, 12, {"top", "middle", "bottom"});
        doc().currentLayer = 1;
    }
    void TearDown() override
    {
        SetLayerCommandShell(nullptr);
        LayerDocument::TearDown();
    }
    int32_t Run(int32_t id)
    {
        LayerCommandProcess process(id);
        return process.Execute(&doc());
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < doc().layers.GetCount(); ++i) names.push_back(NameOf(doc().layers[i]));
        return names;
    }

    FakeLayerShell layerShell;
};

typedef std::vector<std::string> Names_;

// The layer commands address the current layer L: the moves go to 0, L - 1,
// L + 1 and the bottom, the merge takes L into the layer below, and each
// undo step puts the list back.
TEST_F(LayerCommands, LayerTargetsTheCurrentLayer)
{
    struct Case {
        int32_t id;
        int32_t result;
        Names_ names;
        int32_t current;
    };
    const Case cases[] = {
        {32846, 0, {"middle", "top", "bottom"}, 0},
        {32847, 0, {"middle", "top", "bottom"}, 0},
        {32848, 0, {"top", "bottom", "middle"}, 2},
        {32849, 0, {"top", "bottom", "middle"}, 2},
        {32840, 0, {"top", "middle", "middle", "bottom"}, 1},
        {32775, 0, {"top", "bottom"}, 1},
        {32855, 0, {"top", "bottom"}, 1},
        {99999, -1, {"top", "middle", "bottom"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MakeLayers(16, 12, {"top", "middle", "bottom"});
        Paint(Raster(1), VMRect(0, 0, 4, 4), 0xFF102030u);
        doc().currentLayer = 1;
        Recomposite();
        const DocumentState before = Capture(doc());
        EXPECT_EQ(c.result, Run(c.id));
        EXPECT_EQ(c.names, Names());
        EXPECT_EQ(c.current, doc().currentLayer);
        if (c.result == 0) {
            ASSERT_TRUE(doc().Undo());
            EXPECT_EQ("", Difference(before, Capture(doc())));
        }
    }
}

// The visibility toggles and the group merge on the current layer; a layer
// of no group merges nothing.
TEST_F(LayerCommands, VisibilityAndGroupMerge)
{
    EXPECT_EQ(0, Run(32858));
    EXPECT_FALSE(doc().layers[1]->visible);
    EXPECT_EQ(0, Run(32858));
    EXPECT_TRUE(doc().layers[1]->visible);
    EXPECT_EQ(0, Run(32864));
    EXPECT_FALSE(doc().layers[0]->visible);
    EXPECT_TRUE(doc().layers[1]->visible);
    EXPECT_FALSE(doc().layers[2]->visible);

    const int32_t steps = Steps();
    EXPECT_EQ(-1, Run(33002));
    EXPECT_EQ(3, doc().layers.GetCount());
    EXPECT_EQ(steps, Steps());
}

// With a layer that holds sub-layers and a current sub-layer, the commands
// address the sub-layer (the duplicate is a sub-layer, the layer list stays);
// without a current sub-layer they address the layer itself.
TEST_F(LayerCommands, SubLayerTargetWhenOneIsCurrent)
{
    FakePathLayer* path = new FakePathLayer(document.get(), "paths", 16, 12);
    path->Acquire();
    doc().layers.InsertAt(1, path);
    LayerObjectDraw* sub = new LayerObjectDraw(document.get(), "sub", 16, 12);
    path->InsertSubLayer(0, sub);
    doc().currentLayer = 1;

    path->currentSub = 0;
    EXPECT_EQ(0, Run(32840));
    EXPECT_EQ(4, doc().layers.GetCount());
    EXPECT_EQ(2, path->GetSubLayerCount());
    path->currentSub = 3;  // names no sub-layer: the layer is the target
    EXPECT_EQ(0, Run(32840));
    EXPECT_EQ(5, doc().layers.GetCount());
}

// Rename asks with the target's name, the title and the 1..60 limits; a
// cancelled dialog records nothing.
TEST_F(LayerCommands, RenameAsksForTheName)
{
    const int32_t steps = Steps();
    layerShell.answerName = "";
    EXPECT_EQ(-1, Run(32772));
    EXPECT_EQ(steps, Steps());
    ASSERT_EQ(1u, layerShell.asked.size());
    EXPECT_EQ("middle|変更するレイヤーの名前を入力してください|1|60", layerShell.asked[0]);

    layerShell.answerName = "新しい名前";
    EXPECT_EQ(0, Run(32772));
    EXPECT_EQ("新しい名前", NameOf(doc().layers[1]));
    EXPECT_EQ(steps + 1, Steps());
}

// Loading three files where the second has no loader: the first file's
// layers stay, the loop stops at the second with its path as the detail of
// code 3, and the third is never opened.
TEST_F(LayerCommands, LoadStopsAtAnUnreadableFile)
{
    OpeningLoader first;
    first.layers.push_back(FileLayer("a", 16, 12, 0xFF112233u));
    OpeningLoader third;
    third.layers.push_back(FileLayer("c", 16, 12, 0xFF112233u));
    layerShell.chosen = {"C:\\in\\one.png", "C:\\in\\two.xyz", "C:\\in\\three.png"};
    layerShell.chosenLoader = 2;
    layerShell.loaders["C:\\in\\one.png"] = &first;
    layerShell.loaders["C:\\in\\three.png"] = &third;

    EXPECT_EQ(3, Run(32872));
    EXPECT_EQ("C:\\in\\two.xyz", layerShell.detail);
    EXPECT_TRUE(layerShell.shown.empty());
    EXPECT_EQ(Names_({"top", "one/a", "middle", "bottom"}), Names());
    EXPECT_TRUE(third.opened.empty());
    EXPECT_EQ(Names_({"C:\\in\\one.png#-1", "C:\\in\\two.xyz#-1"}), layerShell.findLoaderCalls);
    EXPECT_EQ(Names_({"C:\\in\\one.png"}), first.opened);
    EXPECT_EQ(1, first.closes);
    EXPECT_EQ("C:\\in", layerShell.folder);
}

// Failures that do not stop the loop are reported too: each failed file's
// message comes, in order, and the command answers the last failure.
TEST_F(LayerCommands, LoadReportsEveryFailedFile)
{
    OpeningLoader empty;  // its only layer has no pixels: 14
    ScriptedLayer none;
    none.name = "none";
    empty.layers.push_back(none);
    OpeningLoader good;
    good.layers.push_back(FileLayer("b", 16, 12, 0xFF445566u));
    OpeningLoader huge;  // a side beyond 5120: 9
    huge.width = 6000;
    huge.layers.push_back(FileLayer("c", 1, 1, 0xFF000000u));
    OpeningLoader cancelled;
    cancelled.openResult = -1;
    layerShell.chosen = {"e.png", "g.png", "h.png", "c.png"};
    layerShell.loaders = {{"e.png", &empty}, {"g.png", &good}, {"h.png", &huge}, {"c.png", &cancelled}};

    const int32_t steps = Steps();
    EXPECT_EQ(9, Run(32872));
    EXPECT_EQ(Names_({"14:"}), layerShell.shown);
    EXPECT_EQ(Names_({"top", "g/b", "middle", "bottom"}), Names());
    EXPECT_EQ(1, cancelled.closes);
    // One step for the file that went in; its undo restores the layers.
    EXPECT_EQ(steps + 1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(Names_({"top", "middle", "bottom"}), Names());
    EXPECT_EQ(1, doc().currentLayer);
}

// One chosen file uses the dialog's loader; the dialog starts in the folder
// of the last file loaded; a file the loader cannot open is code 3 with its
// path; a cancelled dialog is -1.
TEST_F(LayerCommands, LoadOneFileWithTheChosenLoader)
{
    OpeningLoader loader;
    loader.openResult = 0;
    layerShell.folder = "C:\\last";
    layerShell.chosen = {"D:\\a.bin"};
    layerShell.chosenLoader = 4;
    layerShell.loaders["D:\\a.bin"] = &loader;
    EXPECT_EQ(3, Run(32872));
    EXPECT_EQ(Names_({"C:\\last"}), layerShell.openFolders);
    EXPECT_EQ(Names_({"D:\\a.bin#4"}), layerShell.findLoaderCalls);
    EXPECT_EQ("D:\\a.bin", layerShell.detail);
    EXPECT_EQ(Names_({"D:\\a.bin"}), loader.opened);
    EXPECT_EQ("C:\\last", layerShell.folder);

    layerShell.openAnswer = false;
    EXPECT_EQ(-1, Run(32872));
}

// Saving the current layer: the dialog starts in the document's folder
// with saver 0; the saver is prepared with layer mode 1, no alpha, no
// threshold and an empty options text; only layer L is written, and the
// document's path, format and modified state stay.
TEST_F(LayerCommands, SaveLayerWritesOnlyTheCurrentLayer)
{
    Paint(Raster(1), VMRect(0, 0, 2, 2), 0xFF0000FFu);
    doc().filePath = TQString("C:\\docs\\picture.tq2");
    doc().formatId = 0;
    doc().modified = true;
    RecordingSaverWithAnswer saver;
    layerShell.saverToFind = &saver;

    EXPECT_EQ(0, Run(32889));
    EXPECT_EQ(Names_({"C:\\docs\\"}), layerShell.saveFolders);
    EXPECT_EQ(std::vector<int32_t>({0}), layerShell.savePresets);
    EXPECT_EQ(Names_({"C:\\out\\layer.png#3"}), layerShell.findSaverCalls);
    EXPECT_EQ("C:\\out\\layer.png", saver.preparedPath);
    EXPECT_EQ(std::vector<int32_t>({1, 0, 0}), saver.preset);
    EXPECT_EQ("", saver.optionsText);
    ASSERT_FALSE(saver.images.empty());
    EXPECT_EQ(0xFF0000FFu, saver.images[0][0]);
    EXPECT_TRUE(saver.Logged("Finish 1"));
    EXPECT_EQ("C:\\docs\\picture.tq2", std::string(doc().filePath.data, size_t(doc().filePath.length)));
    EXPECT_EQ(0, doc().formatId);
    EXPECT_TRUE(doc().modified);
}

// The save's refusals: the dialog cancelled, the format's options dialog
// cancelled (-1, no message), no saver or a refused prepare (4 with the
// path).
TEST_F(LayerCommands, SaveLayerRefusals)
{
    layerShell.saveAnswer = false;
    EXPECT_EQ(-1, Run(32889));

    layerShell.saveAnswer = true;
    EXPECT_EQ(4, Run(32889));
    EXPECT_EQ("C:\\out\\layer.png", layerShell.detail);

    RecordingSaverWithAnswer saver;
    layerShell.saverToFind = &saver;
    layerShell.detail.clear();
    saver.prepareResult = -1;
    EXPECT_EQ(-1, Run(32889));
    EXPECT_EQ("", layerShell.detail);
    EXPECT_TRUE(saver.Logged("Finish 0"));
    EXPECT_TRUE(saver.images.empty());

    saver.prepareResult = 0;
    EXPECT_EQ(4, Run(32889));
    EXPECT_EQ("C:\\out\\layer.png", layerShell.detail);
}

} // namespace
