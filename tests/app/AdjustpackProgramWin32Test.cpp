// The adjustment plug-in in the program: the real adjustpack DLL loaded by
// the main window's plug-in host from a plug-in folder with its list, its
// channel decomposition and merging, colour reduction and scaling run from
// the Image menu with the DLL's own dialogs worked on the display, each
// applied as one undo step (and undone); a layer split and merged back is
// the layer again; a merge the plug-in refuses shows the plug-in's message
// and no error of the program's; the batch forms of the colour reduction
// and the scaling applied to a batch document.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/processes/ProcessRunner.h"
#include "core/TQHistory.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "raster/pixels/TQColor64.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/docwindow/DocumentFixtureWin32.h"
#include "tests/plugins/adjustpack/AdjustDialogTestSupportWin32.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "resources/adjustpack/adjustpack.h"
#include "win32/TQWin32Tablet.h"

namespace {

using tqwin32test::PumpMessages;

// The fixture's painter of raster layers.
struct Painter : docwindowtest::WindowlessDocument {
    using WindowlessDocument::Paint;
};


// Menu ids the list below gives: 200 + 10 x section.
const int32_t kDecompose = 200;
const int32_t kMerge = 210;
const int32_t kReduce = 220;
const int32_t kScaling = 230;

// The section number decides the menu id: [Image2] gives 200 + 10 x 2 = 220, which is kReduce.
// Renumbering a section therefore means changing the constant above as well. Each File value joins
// the DLL's file name and the name of one process in it with a semicolon.
const char kList[] =
    "[Image0]\r\nFile=adjustpack.dll;chan_decomp\r\n"
    "[Image1]\r\nFile=adjustpack.dll;chan_merge\r\n"
    "[Image2]\r\nFile=adjustpack.dll;col_reduce\r\n"
    "[Image3]\r\nFile=adjustpack.dll;scaling\r\n";

// Gives each test a started main window that finds the plug-in DLL and its list in a temporary
// folder, and takes down again what SetUp changed for the whole process: the message box answer,
// the tablet switch and the stored settings.
class AdjustpackProgram : public testing::Test {
protected:
    void SetUp() override
    {
        // The program's own message boxes go to the boxes member, whose texts a test can then
        // check. The hook holds the member's address, so TearDown has to remove it before the
        // fixture is destroyed.
        SetMessageBoxAnswer(tqapptest::ScriptedBoxes::Answer, &boxes);
        TQWin32Tablet::SetLoadingEnabled(false);
        // The settings of the two processes that have a dialog are deleted here and again in
        // TearDown, so that values entered by one test do not turn up in the next one's dialogs.
        for (const char* key : {"col_reduce", "scaling"}) adjustwin32test::DeleteSettings(key);
        settings = tqtest::TempFolder("adjustpack_settings");
        const std::string root = tqtest::TempFolder("adjustpack_program");
        folder = root + "\\plugin";
        CreateDirectoryA(folder.c_str(), nullptr);
        // A failed copy leaves SetUp at this point with main still null; TearDown runs all the
        // same, which is why it checks main before closing documents.
        ASSERT_TRUE(CopyFileA(adjustwin32test::WinePath(TQ_ADJUSTPACK_DLL).c_str(), (folder + "\\adjustpack.dll").c_str(), FALSE));
        tqapptest::WriteBytes(folder + "\\plugin.ini", kList);
        main = new tqapptest::FileTestMainWindow(GetModuleHandleW(nullptr));
        // Both folders have to be set before the window is started below, and both get a trailing
        // backslash that the strings they are built from lack.
        main->settingsFolder = TQString((settings + "\\").c_str());
        main->pluginFolder = TQString((folder + "\\").c_str());
        ASSERT_TRUE(tqapptest::StartTestMainWindow(main));
    }
    void TearDown() override
    {
        if (main) tqapptest::CloseTestDocuments(main);
        tqapptest::EndTestMainWindow(main);
        TQWin32Tablet::SetLoadingEnabled(true);
        SetMessageBoxAnswer(nullptr, nullptr);
        for (const char* key : {"col_reduce", "scaling"}) adjustwin32test::DeleteSettings(key);
    }

    // Returns null when the program reports anything but 0 for the new document; callers assert on
    // the result before using it.
    DocumentWindow* NewDocument()
    {
        if (main->NewDocument() != 0) return nullptr;
        PumpMessages();
        return main->GetActiveDocumentWindow();
    }
    void Command(int32_t id)
    {
        // SendMessageW returns only after the command has been handled, including any modal dialog
        // it opens. Whatever is to work on that dialog must therefore exist before Command is
        // called.
        SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpMessages();
    }
    // The steps applied (undone steps wait for a redo and are not counted).
    int32_t Steps(DocumentWindow* d) { return d->history.steps.GetCount() - d->history.position; }
    // A layer's pixels as ARGB words.
    std::vector<uint32_t> Pixels(DocumentWindow* d, int32_t index)
    {
        // The area is the document's size at the time of the call. After a scaling the vector has
        // another length, so comparing it with an earlier one fails on the size alone.
        const VMRect whole(0, 0, d->width, d->height);
        std::vector<TQColor64> pixels(static_cast<size_t>(d->width) * d->height, TQColor64{});
        d->layers[index]->CopyToPixels(pixels.data(), whole, &whole);
        std::vector<uint32_t> out;
        // Results are compared as 32-bit words; a difference that the conversion from TQColor64
        // drops goes unnoticed.
        for (const TQColor64& p : pixels) out.push_back(Color64ToArgb32(p));
        return out;
    }
    std::string Name(DocumentWindow* d, int32_t index)
    {
        const TQString name = d->layers[index]->GetName();
        // A std::string must not be built from a null pointer, so a name without data becomes an
        // empty string.
        return name.data ? std::string(name.data, static_cast<size_t>(name.length)) : std::string();
    }

    tqapptest::ScriptedBoxes boxes;
    tqapptest::FileTestMainWindow* main = nullptr;
    std::string settings;
    std::string folder;
};

// Follows one painted layer through all four processes. Each block undoes its change, so the next
// one starts from the same pixels, and steps are compared with a count taken shortly before
// instead of a fixed number.
TEST_F(AdjustpackProgram, TheProcessesRunFromTheImageMenuAsOneUndoStepEach)
{
    // The list's entries are Image menu items named by the plug-in.
    const struct {
        int32_t id;
        const char* name;
    } items[] = {{kDecompose, "チャンネル分解"}, {kMerge, "チャンネル結合"}, {kReduce, "減色"}, {kScaling, "拡大縮小"}};
    for (const auto& item : items) {
        char text[64] = {};
        GetMenuStringA(main->documentMenu, static_cast<UINT>(item.id), text, sizeof text, MF_BYCOMMAND);
        // Position 0 means the menu text begins with the name; more text may follow it. If the
        // item is absent, the zeroed buffer stays empty, find returns npos and the check fails.
        EXPECT_EQ(0u, std::string(text).find(item.name)) << item.id << " " << text;
    }

    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    auto* layer = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
    ASSERT_NE(nullptr, layer);
    ASSERT_TRUE(Painter::Paint(layer, VMRect(10, 20, 200, 120), 0xFF4080C0u));
    // Alpha 0x80 puts partly transparent pixels into the layer, so the split and merge must also
    // bring back alpha values between 0 and 255.
    ASSERT_TRUE(Painter::Paint(layer, VMRect(50, 60, 90, 300), 0x80FF2000u));
    const std::vector<uint32_t> painted = Pixels(d, 0);
    const std::string name = Name(d, 0);
    const int32_t layers = d->layers.GetCount();
    const int32_t steps = Steps(d);

    // Decomposition: four channel layers in place of the layer.
    d->currentLayer = 0;
    Command(kDecompose);
    // Four layers replace one, hence plus 3: a single layer becomes 4, with [R] at index 0 and [A]
    // at index 3. The assertion stops the test here because index 3 is read next.
    ASSERT_EQ(layers + 3, d->layers.GetCount());
    EXPECT_EQ(steps + 1, Steps(d));
    EXPECT_EQ("[R]" + name, Name(d, 0));
    EXPECT_EQ("[A]" + name, Name(d, 3));
    EXPECT_EQ(2, d->layers[0]->blendMode);
    EXPECT_EQ(1, d->layers[3]->blendMode);
    // Merging with the G layer current: the layer again, exactly.
    d->currentLayer = 1;
    Command(kMerge);
    ASSERT_EQ(layers, d->layers.GetCount());
    // The merge adds a step of its own on top of the decomposition's, so two undos are needed to
    // get back to the start.
    EXPECT_EQ(steps + 2, Steps(d));
    EXPECT_EQ(name, Name(d, 0));
    EXPECT_EQ(0, d->layers[0]->blendMode);
    EXPECT_TRUE(painted == Pixels(d, 0));
    // Both undo.
    ASSERT_TRUE(d->Undo());
    // Undo takes the newest step first: this one reverses the merge and brings the four channel
    // layers back, the next one reverses the decomposition.
    EXPECT_EQ(layers + 3, d->layers.GetCount());
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(layers, d->layers.GetCount());
    EXPECT_TRUE(painted == Pixels(d, 0));

    // A merge the plug-in refuses: its message, none of the program's.
    {
        // The closer must be alive while the command runs, because the plug-in's box would
        // otherwise wait for an answer. That box does not pass through the program's hook: closer
        // counts it while boxes.texts stays empty.
        adjustwin32test::BoxCloser closer;
        const int32_t before = Steps(d);
        // After the two undos the current layer is the plain painted one again, with no channel
        // layers to merge. The refusal must not leave a step behind.
        d->currentLayer = 0;
        Command(kMerge);
        EXPECT_EQ(1, closer.closed);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(before, Steps(d));
    }

    // Colour reduction to two colours with its dialog.
    {
        adjustwin32test::DialogDriver driver(L"減色", {
                                                          [](HWND page) {
                                                              SetDlgItemTextA(page, IDC_REDUCE_COUNT_EDIT, "2");
                                                              adjustwin32test::SelectCombo(page, IDC_ADJUST_TARGET, 1);
                                                              adjustwin32test::Click(page, IDOK);
                                                              return true;
                                                          },
                                                      });
        const int32_t before = Steps(d);
        Command(kReduce);
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(before + 1, Steps(d));
        std::set<uint32_t> colours;
        for (uint32_t p : Pixels(d, 0)) {
            // The top byte is alpha. A fully transparent pixel such as 0x00000000 is skipped, as
            // it would count as a further colour, while 0x80FF2000 counts.
            if (p >> 24) colours.insert(p);
        }
        EXPECT_LE(colours.size(), 2u);
        EXPECT_TRUE(boxes.texts.empty());
        ASSERT_TRUE(d->Undo());
        EXPECT_TRUE(painted == Pixels(d, 0));
    }

    // Scaling to half the width, the aspect fixed.
    {
        // The size is kept from before the command, since the scaling changes d->width and
        // d->height themselves.
        const int32_t w = d->width;
        const int32_t h = d->height;
        adjustwin32test::DialogDriver driver(L"拡大縮小", {
                                                              [w](HWND page) {
                                                                  // Only the width is entered. The halved height
                                                                  // expected below comes from the dialog's fixed
                                                                  // aspect.
                                                                  SetDlgItemTextA(page, IDC_SCALE_PIXEL_WIDTH_EDIT,
                                                                                  std::to_string(w / 2).c_str());
                                                                  adjustwin32test::Click(page, IDOK);
                                                                  return true;
                                                              },
                                                          });
        const int32_t before = Steps(d);
        Command(kScaling);
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(before + 1, Steps(d));
        EXPECT_EQ(w / 2, d->width);
        EXPECT_EQ(h / 2, d->height);
        EXPECT_TRUE(boxes.texts.empty());
        ASSERT_TRUE(d->Undo());
        EXPECT_EQ(w, d->width);
        EXPECT_TRUE(painted == Pixels(d, 0));
    }
}

// Takes the batch route instead of the menu: clone the listed process, let BatchPrepare show the
// set-up dialog once, run ExecuteInBatch on a document, then call BatchDispose.
TEST_F(AdjustpackProgram, BatchStepsApplyTheirSetUpsSettings)
{
    for (int32_t id : {kDecompose, kMerge}) {
        CommandProcess* listed = main->FindCommandProcess(id);
        ASSERT_NE(nullptr, listed);
        EXPECT_FALSE(listed->IsBatchEnabled()) << id;
    }
    // Colour reduction: the set-up's count for every file.
    {
        CommandProcess* listed = main->FindCommandProcess(kReduce);
        ASSERT_NE(nullptr, listed);
        ASSERT_TRUE(listed->IsBatchEnabled());
        // The clone belongs to the caller, hence the unique_ptr. Set-up and run go to it and not
        // to the entry in the main window's list.
        std::unique_ptr<CommandProcess> step(listed->Clone());
        adjustwin32test::DialogDriver driver(L"減色", {
                                                          [](HWND page) {
                                                              EXPECT_FALSE(adjustwin32test::Enabled(page, IDC_ADJUST_PREVIEW));
                                                              SetDlgItemTextA(page, IDC_REDUCE_COUNT_EDIT, "1");
                                                              adjustwin32test::Click(page, IDOK);
                                                              return true;
                                                          },
                                                      });
        ASSERT_EQ(1, step->BatchPrepare(main));
        EXPECT_TRUE(driver.Finished());
        DocumentWindow document(GetModuleHandleW(nullptr), main);
        ASSERT_TRUE(document.InitNewDocument(16, 12, 0xFFFFFFFFu, false, kFirstLayerRaster));
        document.background = true;
        auto* layer = dynamic_cast<LayerObjectDraw*>(document.layers[0]);
        ASSERT_TRUE(Painter::Paint(layer, VMRect(0, 0, 8, 12), 0xFFFF0000u));
        EXPECT_TRUE(step->ExecuteInBatch(&document));
        std::set<uint32_t> colours;
        // Unlike the menu test, this counts transparent pixels too, so a result of 1 means that
        // the whole layer holds a single value.
        for (uint32_t p : Pixels(&document, 0)) colours.insert(p);
        EXPECT_EQ(1u, colours.size()) << "one colour: the combined image reduced";
        EXPECT_TRUE(step->BatchDispose());
    }
    // Scaling: the set-up's ratio applied to each file's size.
    {
        CommandProcess* listed = main->FindCommandProcess(kScaling);
        std::unique_ptr<CommandProcess> step(listed->Clone());
        adjustwin32test::DialogDriver driver(L"拡大縮小", {
                                                              [](HWND page) {
                                                                  // The set-up's pixels refer to 512 x 512.
                                                                  EXPECT_EQ(512, adjustwin32test::Number(page, IDC_SCALE_PIXEL_WIDTH_EDIT));
                                                                  // Switching to ratios makes the set-up independent
                                                                  // of its 512 x 512 reference: 50 % would be 256
                                                                  // pixels there, but has to be worked out anew for
                                                                  // each document.
                                                                  adjustwin32test::Toggle(page, IDC_SCALE_BY_RATIO);
                                                                  SetDlgItemTextA(page, IDC_SCALE_RATIO_WIDTH_EDIT, "50");
                                                                  adjustwin32test::Click(page, IDOK);
                                                                  return true;
                                                              },
                                                          });
        ASSERT_EQ(1, step->BatchPrepare(main));
        EXPECT_TRUE(driver.Finished());
        DocumentWindow document(GetModuleHandleW(nullptr), main);
        ASSERT_TRUE(document.InitNewDocument(40, 30, 0xFFFFFFFFu, false, kFirstLayerRaster));
        document.background = true;
        EXPECT_TRUE(step->ExecuteInBatch(&document));
        // 50 % of 40 x 30 is 20 x 15. A width of 256 here would mean that the set-up's pixels had
        // been used instead of its ratio.
        EXPECT_EQ(20, document.width);
        EXPECT_EQ(15, document.height) << "the aspect fixed: both ratios 50 %";
        EXPECT_TRUE(step->BatchDispose());
    }
}

} // namespace
