// The filter plug-in as the program runs it: the real effectpack library
// loaded by the host from the program's own plug-in folder and list, its
// scroll, mosaic and palette making run from the Filter menu with their
// dialogs worked on the display, each an undo step that undo takes back;
// and the same filters as steps of a batch over documents of several
// sizes (a shift larger than a document wrapped around it, a cell larger
// than it covering it).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "app/plugins/PluginAdapters.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObjectDraw.h"
#include "raster/pixels/TQColor64.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/support/DialogDriverWin32.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32Tablet.h"

namespace {

using tqwin32test::PumpMessages;

// The program's plug-in folder: "plugin" beside the built program.
std::string ProgramPluginFolder()
{
    std::string path = TQ_PROGRAM_EXE;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
    return path.substr(0, path.find_last_of('\\')) + "\\plugin\\";
}

const char kSettingsKey[] = "Software\\vomel\\tequo2\\plugin\\effectpack";

void DeleteFilterSettings()
{
    for (const char* key : {"scroll", "mosaic", "pal_make"}) {
        RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kSettingsKey) + "\\" + key).c_str());
    }
}

// A dialog of the plug-in (a frame of the class "tequo2 plugin").
class PluginDialogDriver : public tqtest::DialogDriver {
public:
    PluginDialogDriver(const wchar_t* title, std::vector<std::function<bool(HWND)>> steps)
        : tqtest::DialogDriver(title, std::move(steps), L"tequo2 plugin")
    {
    }
};

// A dialog step: types the texts into their edit boxes and presses "実行".
std::function<bool(HWND)> Accept(std::vector<std::pair<int32_t, const char*>> fields)
{
    return [fields](HWND page) {
        for (const auto& f : fields) SetDlgItemTextA(page, f.first, f.second);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
        return true;
    };
}

// The filter dialogs' controls (resources/effectpack/effectpack.h).
enum : int32_t {
    kMoveXEdit = 1002,
    kMoveYEdit = 1005,
    kCellXEdit = 1007,
    kCellYEdit = 1009,
    kCountEdit = 1301,
};

// Paints a rectangle of a raster layer (exclusive edges) in one colour.
void Paint(LayerObject* layer, const VMRect& rect, uint32_t argb)
{
    LayerObjectDraw* draw = dynamic_cast<LayerObjectDraw*>(layer);
    ASSERT_NE(nullptr, draw);
    ASSERT_GE(draw->CoverRect(rect), 0);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            TQColor64* p = draw->PixelAtXY(x, y);
            ASSERT_NE(nullptr, p);
            *p = Argb32ToColor64(argb);
        }
    }
}

uint32_t PixelOf(DocumentWindow* d, int32_t layer, int32_t x, int32_t y)
{
    TQColor64 p = {};
    const VMRect at(x, y, x + 1, y + 1);
    d->layers[layer]->CopyToPixels(&p, at, &at);
    return Color64ToArgb32(p);
}

class EffectpackMenu : public testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxAnswer(tqapptest::ScriptedBoxes::Answer, &boxes);
        TQWin32Tablet::SetLoadingEnabled(false);
        DeleteFilterSettings();
        const std::string settings = tqtest::TempFolder("effectpack_menu");
        main = new tqapptest::FileTestMainWindow(GetModuleHandleW(nullptr));
        main->settingsFolder = TQString((settings + "\\").c_str());
        main->pluginFolder = TQString(ProgramPluginFolder().c_str());
        ASSERT_TRUE(tqapptest::StartTestMainWindow(main));
    }
    void TearDown() override
    {
        if (main) tqapptest::CloseTestDocuments(main);
        tqapptest::EndTestMainWindow(main);
        DeleteFilterSettings();
        TQWin32Tablet::SetLoadingEnabled(true);
        SetMessageBoxAnswer(nullptr, nullptr);
    }

    // The command of the filter whose display name is `name` (Shift-JIS).
    int32_t FilterCommand(const char* name)
    {
        for (int32_t id = 300; id < 400; ++id) {
            PluginFilterProcess* p = dynamic_cast<PluginFilterProcess*>(main->FindCommandProcess(id));
            if (!p) continue;
            TQString text;
            p->GetName(text);
            text.NullTerminate();
            if (std::string(text.GetData()) == name) return id;
        }
        return -1;
    }
    DocumentWindow* NewDocument()
    {
        if (main->NewDocument() != 0) return nullptr;
        PumpMessages();
        return main->GetActiveDocumentWindow();
    }
    void Command(int32_t id)
    {
        SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpMessages();
    }
    int32_t Steps(DocumentWindow* d) { return d->history.steps.GetCount(); }

    tqapptest::ScriptedBoxes boxes;
    tqapptest::FileTestMainWindow* main = nullptr;
};

const uint32_t kRed = 0xFFFF0000u;
const uint32_t kBlue = 0xFF0000FFu;

} // namespace

// Scroll from the menu: the dialog's shift moves the layer with
// wrap-around at the canvas edges; one undo step takes it back.
TEST_F(EffectpackMenu, ScrollFromTheMenuAndUndo)
{
    const int32_t id = FilterCommand("スクロール");
    ASSERT_GE(id, 300);
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    const int32_t w = d->width, h = d->height;
    Paint(d->layers[0], VMRect(0, 0, w, h), kBlue);
    Paint(d->layers[0], VMRect(w - 4, 2, w, 6), kRed);  // at the right edge
    const int32_t steps = Steps(d);
    PluginDialogDriver driver(L"スクロール", {Accept({{kMoveXEdit, "10"}, {kMoveYEdit, "-5"}})});
    Command(id);
    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(steps + 1, Steps(d));
    // Columns w - 4 .. w - 1 wrap to 6 .. 9; rows 2 .. 5 to h - 3 .. h - 1 and 0.
    EXPECT_EQ(kRed, PixelOf(d, 0, 6, h - 3));
    EXPECT_EQ(kRed, PixelOf(d, 0, 9, 0));
    EXPECT_EQ(kBlue, PixelOf(d, 0, 10, 0));
    EXPECT_EQ(kBlue, PixelOf(d, 0, w - 1, 2));
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(kRed, PixelOf(d, 0, w - 1, 2));
    EXPECT_EQ(kBlue, PixelOf(d, 0, 9, 0));
}

// Mosaic from the menu: cells of the dialog's size from the canvas corner
// take their mean colour; undo restores the layer.
TEST_F(EffectpackMenu, MosaicFromTheMenuAndUndo)
{
    const int32_t id = FilterCommand("モザイク");
    ASSERT_GE(id, 300);
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    Paint(d->layers[0], VMRect(0, 0, d->width, d->height), kBlue);
    Paint(d->layers[0], VMRect(0, 0, 4, 8), kRed);  // half of the first 8 x 8 cell
    PluginDialogDriver driver(L"モザイク", {Accept({{kCellXEdit, "8"}, {kCellYEdit, "8"}})});
    const int32_t steps = Steps(d);
    Command(id);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(steps + 1, Steps(d));
    const uint32_t mixed = 0xFF7F007Fu;  // half red, half blue: 32640 of 65280 each
    EXPECT_EQ(mixed, PixelOf(d, 0, 0, 0));
    EXPECT_EQ(mixed, PixelOf(d, 0, 7, 7));
    EXPECT_EQ(kBlue, PixelOf(d, 0, 8, 0));
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(kRed, PixelOf(d, 0, 0, 0));
    EXPECT_EQ(kBlue, PixelOf(d, 0, 7, 7));
}

// Palette making from the menu: a new layer above the picture holds the
// strip of its colours, dark to bright; undo removes the layer again.
TEST_F(EffectpackMenu, PaletteMakingAddsALayerThatUndoRemoves)
{
    const int32_t id = FilterCommand("パレット作成");
    ASSERT_GE(id, 300);
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    const int32_t w = d->width, h = d->height;
    Paint(d->layers[0], VMRect(0, 0, w, h), kRed);
    Paint(d->layers[0], VMRect(0, 0, w, h / 2), 0xFF000000u);
    const int32_t layers = d->layers.GetCount();
    PluginDialogDriver driver(L"パレットを作成", {Accept({{kCountEdit, "2"}})});
    Command(id);
    EXPECT_TRUE(driver.Finished());
    ASSERT_EQ(layers + 1, d->layers.GetCount());
    const int32_t rows = h / 8 < 64 ? h / 8 : 64;
    EXPECT_EQ(0xFF000000u, PixelOf(d, 0, 0, 0));        // black, the darker
    EXPECT_EQ(kRed, PixelOf(d, 0, w - 1, rows - 1));    // red
    EXPECT_EQ(0u, PixelOf(d, 0, w - 1, rows) >> 24);    // below the strip
    EXPECT_EQ(kRed, PixelOf(d, 1, w - 1, h - 1));       // the picture stays
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(layers, d->layers.GetCount());
}

// The three filters as batch steps: one set-up with the dialog of the
// largest canvas, then documents of several sizes, none shown and none
// with undo; a shift of 700 wraps around each document by its own size,
// a cell of 5000 covers each document.
TEST_F(EffectpackMenu, BatchStepsOverDocumentsOfSeveralSizes)
{
    struct Step {
        const char* name;
        const wchar_t* title;
        std::function<bool(HWND)> script;
    } steps[] = {
        {"スクロール", L"スクロール", Accept({{kMoveXEdit, "700"}, {kMoveYEdit, "0"}})},
        {"モザイク", L"モザイク", Accept({{kCellXEdit, "5000"}, {kCellYEdit, "5000"}})},
        {"パレット作成", L"パレットを作成", Accept({{kCountEdit, "1"}})},
    };
    const int32_t sizes[][2] = {{16, 12}, {300, 200}, {1000, 24}};
    for (const Step& step : steps) {
        const int32_t id = FilterCommand(step.name);
        ASSERT_GE(id, 300) << step.name;
        std::unique_ptr<CommandProcess> process(main->FindCommandProcess(id)->Clone());
        ASSERT_NE(nullptr, process);
        {
            PluginDialogDriver driver(step.title, {step.script});
            ASSERT_EQ(1, process->BatchPrepare(main));
            EXPECT_TRUE(driver.Finished());
        }
        for (const auto& size : sizes) {
            const int32_t w = size[0], h = size[1];
            DocumentWindow document(GetModuleHandleW(nullptr), main);
            ASSERT_TRUE(document.InitNewDocument(w, h, 0xFFFFFFFFu, true, kFirstLayerRaster));
            document.background = true;
            Paint(document.layers[0], VMRect(0, 0, w, h), kBlue);
            Paint(document.layers[0], VMRect(0, 0, 1, h), kRed);  // the first column
            const int32_t layers = document.layers.GetCount();
            ASSERT_TRUE(process->ExecuteInBatch(&document)) << step.name << " " << w << "x" << h;
            EXPECT_EQ(0, document.history.steps.GetCount());
            if (id == FilterCommand("スクロール")) {
                const int32_t x = 700 % w;
                EXPECT_EQ(kRed, PixelOf(&document, 0, x, h - 1)) << w;
                EXPECT_EQ(kBlue, PixelOf(&document, 0, (x + 1) % w, 0)) << w;
            } else if (id == FilterCommand("モザイク")) {
                // One cell: the mean of one red column and w - 1 blue ones.
                const uint32_t red = 255 / w, blue = 255 * (w - 1) / w;
                const uint32_t p = PixelOf(&document, 0, w - 1, h - 1);
                EXPECT_EQ(p, PixelOf(&document, 0, 0, 0));
                EXPECT_NEAR(double(red), double((p >> 16) & 0xFF), 1.0) << w;
                EXPECT_NEAR(double(blue), double(p & 0xFF), 1.0) << w;
            } else {
                ASSERT_EQ(layers + 1, document.layers.GetCount());
                if (h >= 8) {
                    EXPECT_EQ(0xFF000000u, PixelOf(&document, 0, w / 2, 0) & 0xFF000000u);
                }
            }
        }
        EXPECT_TRUE(process->BatchDispose());
    }
    EXPECT_TRUE(boxes.texts.empty());
}
