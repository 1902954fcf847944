// The tool windows' places on a first start (no Window.dat): on a large and
// on a small work area none covers another and each lies in the work area;
// places read from Window.dat are kept as stored, and a first start's
// places come back as they were after a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/processes/ExLayerProcess.h"
#include "palettes/CameraToolWindow.h"
#include "palettes/ModelToolWindow.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/app/ShellDialogScriptWin32.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32Tablet.h"

namespace {

using tqwin32test::PumpMessages;

const wchar_t* const kToolNames[kToolWindowCount] = {L"mode bar", L"brush settings", L"colour",     L"palette",
                                                     L"brush list", L"texture list", L"layer panel", L"preview"};

RECT testWorkArea = {0, 0, 1280, 1024};

bool TestWorkArea(RECT* area)
{
    *area = testWorkArea;
    return true;
}

// The tool windows come up as in the program; the test process's own
// command line is no document to open.
class LayoutMainWindow : public MainWindow {
public:
    explicit LayoutMainWindow(HINSTANCE instance) : MainWindow(instance) {}
    void AfterShow() override
    {
        TQWin32MDIWindow::AfterShow();
        ShowToolWindows();
    }
};

bool Meet(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

std::string Le32(int32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

class MainWindowToolLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxAnswer(tqapptest::ScriptedBoxes::Answer, &boxes);
        TQWin32Tablet::SetLoadingEnabled(false);
        SetWorkAreaFunction(TestWorkArea);
    }

    void TearDown() override
    {
        Stop();
        SetWorkAreaFunction(nullptr);
        TQWin32Tablet::SetLoadingEnabled(true);
        SetMessageBoxAnswer(nullptr, nullptr);
    }

    void Start(const std::string& folder)
    {
        main = new LayoutMainWindow(GetModuleHandleW(nullptr));
        main->settingsFolder = TQString((folder + "\\").c_str());
        created = tqapptest::StartTestMainWindow(main, L"tequo2 tool layout test frame");
    }

    void Stop() { tqapptest::EndTestMainWindow(main); }

    std::vector<RECT> ToolRects()
    {
        std::vector<RECT> rects;
        for (int32_t i = 0; i < kToolWindowCount; ++i) {
            RECT r = {0, 0, 0, 0};
            TQWin32Window* tool = main->GetToolWindow(i);
            EXPECT_TRUE(tool && tool->handle && GetWindowRect(tool->handle, &r)) << i;
            rects.push_back(r);
        }
        return rects;
    }

    tqapptest::ScriptedBoxes boxes;
    LayoutMainWindow* main = nullptr;
    bool created = false;
};

TEST_F(MainWindowToolLayoutTest, OnAFirstStartNoToolWindowCoversAnotherAndAllLieInTheWorkArea)
{
    struct Case {
        RECT work;
        const char* name;
    } cases[] = {
        {{0, 0, 1280, 1024}, "1280x1024"},  // the large layout
        {{0, 0, 1024, 768}, "1024x768"},    // the small one (below 915 pixels for the frame)
        {{0, 0, 1280, 960}, "1280x960"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testWorkArea = c.work;
        // An empty settings folder: no Window.dat.
        Start(tqtest::TempFolder(std::string("tool_layout_first_") + c.name));
        ASSERT_TRUE(created);
        const std::vector<RECT> rects = ToolRects();
        for (int32_t i = 0; i < kToolWindowCount; ++i) {
            const RECT& r = rects[i];
            SCOPED_TRACE(testing::Message() << kToolNames[i] << " " << Describe(r));
            EXPECT_GE(r.left, c.work.left);
            EXPECT_GE(r.top, c.work.top);
            EXPECT_LE(r.right, c.work.right);
            EXPECT_LE(r.bottom, c.work.bottom);
            for (int32_t k = i + 1; k < kToolWindowCount; ++k) {
                EXPECT_FALSE(Meet(r, rects[k])) << "covers the " << testing::PrintToString(kToolNames[k]) << " at "
                                                << Describe(rects[k]);
            }
            // What the window keeps as its placement is where it stands.
            EXPECT_EQ(Describe(r), Describe(main->toolPlacements[i].rect));
        }
        // The sizable windows keep their controls inside their client areas:
        // the lists' buttons and the layer panel's bottom row are not cut.
        for (int32_t i : {kToolPalette, kToolBrushList, kToolTextureList, kToolLayer}) {
            RECT client;
            GetClientRect(main->GetToolWindow(i)->handle, &client);
            EXPECT_GE(client.bottom, main->GetToolWindow(i)->minHeight) << i;
        }
        Stop();
    }
}

TEST_F(MainWindowToolLayoutTest, PlacesReadFromWindowDatAreKeptAsStored)
{
    testWorkArea = RECT{0, 0, 1280, 1024};
    const std::string folder = tqtest::TempFolder("tool_layout_stored");
    // The frame, then the eight tool windows: the layer panel and the brush
    // list sized and placed by the user, the mode bar and the colour window
    // moved (their size is their page's), every other one where the user
    // left it too, overlapping as the user wanted.
    const RECT stored[kToolWindowCount] = {
        {20, 300, 224, 560},    // mode bar
        {240, 300, 462, 639},   // brush settings
        {20, 600, 236, 837},    // colour
        {500, 100, 700, 300},   // palette
        {600, 150, 900, 500},   // brush list: over the palette
        {900, 500, 1200, 800},  // texture list
        {300, 650, 620, 1000},  // layer panel
        {1000, 100, 1250, 300}, // preview
    };
    std::string placement = std::string("TQa2COnf") + std::string(4, '\0');
    for (int32_t v : {0, 0, 1280, 1024}) placement += Le32(v);
    for (const RECT& r : stored) {
        for (int32_t v : {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
                          static_cast<int32_t>(r.bottom)}) {
            placement += Le32(v);
        }
        placement += std::string(1, '\x01');
    }
    tqapptest::WriteBytes(folder + "\\Window.dat", placement);
    Start(folder);
    ASSERT_TRUE(created);
    const std::vector<RECT> rects = ToolRects();
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        SCOPED_TRACE(testing::PrintToString(kToolNames[i]));
        EXPECT_EQ(stored[i].left, rects[i].left);
        EXPECT_EQ(stored[i].top, rects[i].top);
        // The sizable ones keep the stored size as well.
        if (GetWindowLongW(main->GetToolWindow(i)->handle, GWL_STYLE) & WS_THICKFRAME) {
            EXPECT_EQ(Describe(stored[i]), Describe(rects[i]));
        }
    }
}

TEST_F(MainWindowToolLayoutTest, AFirstStartsPlacesComeBackAfterARestart)
{
    for (RECT work : {RECT{0, 0, 1280, 1024}, RECT{0, 0, 1024, 768}}) {
        SCOPED_TRACE(work.right);
        testWorkArea = work;
        const std::string folder = tqtest::TempFolder("tool_layout_restart_" + std::to_string(work.right));
        Start(folder);
        ASSERT_TRUE(created);
        const std::vector<RECT> first = ToolRects();
        Stop();
        ASSERT_TRUE(tqapptest::Exists(folder + "\\Window.dat"));
        Start(folder);
        ASSERT_TRUE(created);
        const std::vector<RECT> again = ToolRects();
        for (int32_t i = 0; i < kToolWindowCount; ++i) {
            EXPECT_EQ(Describe(first[i]), Describe(again[i])) << testing::PrintToString(kToolNames[i]);
        }
        Stop();
    }
}

// The camera and model layers' tool windows have no place in Window.dat:
// shown for the first time with nothing stored under their registry keys,
// they stand beside the frame's tool windows, inside the work area and over
// none of them nor, where there is room, over the document, and they come
// back there after a restart.
TEST_F(MainWindowToolLayoutTest, TheExtendedLayersToolWindowsFirstStandBesideTheOthers)
{
    for (RECT work : {RECT{0, 0, 1280, 1024}, RECT{0, 0, 1024, 768}}) {
        SCOPED_TRACE(work.right);
        testWorkArea = work;
        tqwin32test::TestRegistryRoot root(("ex_tool_layout_" + std::to_string(work.right)).c_str());
        const std::string folder = tqtest::TempFolder("ex_tool_layout_" + std::to_string(work.right));
        std::vector<RECT> first;
        for (int32_t run = 0; run < 2; ++run) {
            main = new LayoutMainWindow(GetModuleHandleW(nullptr));
            main->settingsFolder = TQString((folder + "\\").c_str());
            main->registryKey = root.path().c_str();
            created = tqapptest::StartTestMainWindow(main, L"tequo2 tool layout test frame");
            ASSERT_TRUE(created);
            const std::vector<RECT> tools = ToolRects();
            // The document the layer is in: a new one at its first place.
            ASSERT_EQ(0, main->NewDocument());
            PumpMessages();
            RECT document = {0, 0, 0, 0};
            ASSERT_TRUE(main->GetActiveDocumentWindow());
            GetWindowRect(main->GetActiveDocumentWindow()->handle, &document);
            int32_t shown = 0;
            for (int32_t i = 0; i < main->exLayerProcesses.GetCount(); ++i) {
                InternalExLayerProcess* p = dynamic_cast<InternalExLayerProcess*>(main->exLayerProcesses[i]);
                TQWin32DialogWindow* window = nullptr;
                if (p && p->cameraWindow) window = p->cameraWindow;
                if (p && p->modelWindow) window = p->modelWindow;
                if (!window) continue;
                p->ShowToolWindow(true);
                PumpMessages();
                RECT r;
                ASSERT_TRUE(GetWindowRect(window->handle, &r));
                p->ShowToolWindow(false);
                SCOPED_TRACE(testing::Message() << "window " << shown << " " << Describe(r));
                EXPECT_GE(r.left, work.left);
                EXPECT_GE(r.top, work.top);
                EXPECT_LE(r.right, work.right);
                EXPECT_LE(r.bottom, work.bottom);
                for (int32_t k = 0; k < kToolWindowCount; ++k) {
                    EXPECT_FALSE(Meet(r, tools[k])) << "covers the " << testing::PrintToString(kToolNames[k]);
                }
                // The large work area has room for it below the document.
                if (run == 0 && work.bottom >= 1024) {
                    EXPECT_FALSE(Meet(r, document)) << "over the document";
                }
                if (run == 0) {
                    first.push_back(r);
                } else if (size_t(shown) < first.size()) {
                    EXPECT_EQ(Describe(first[size_t(shown)]), Describe(r)) << "the stored place after a restart";
                }
                ++shown;
            }
            EXPECT_EQ(2, shown) << "the camera and the model layers' windows";
            tqapptest::CloseTestDocuments(main);
            Stop();
        }
    }
}

} // namespace
