// Edit > Copy in one document and Edit > Paste in another through the main
// window's commands: the pixels float in the free transform, the mode tool
// bar makes the transform tool current, its transform page's check boxes
// reach the document's transform options, and Enter merges the paste.
#include <gtest/gtest.h>

#include <vector>

#include "app/MainWindow.h"
#include "docwindow/DocumentWindow.h"
#include "docwindow/ShellServices.h"
#include "document/LayerObjectDraw.h"
#include "palettes/ModeToolBar.h"
#include "resources/resource.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/app/ShellDialogScriptWin32.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32Tablet.h"

namespace {

using tqwin32test::PumpMessages;

class PasteMainWindow : public MainWindow {
public:
    explicit PasteMainWindow(HINSTANCE instance) : MainWindow(instance) {}
    // The frame without the program's start (no command-line document),
    // with the mode tool bar's window.
    void AfterShow() override
    {
        TQWin32MDIWindow::AfterShow();
        ModeToolBar* bar = GetModeToolBar();
        if (bar && !bar->handle) bar->CreatePalette(this, GetToolWindowRect(kToolModeToolBar), true);
    }
};

int32_t FirstButton(void*, const char*, const char*, int32_t, const int32_t* ids, int32_t)
{
    return ids[0];
}

// The visible control of a window's descendants with the id, or null.
struct ControlSearch {
    int32_t id;
    HWND found;
    static BOOL CALLBACK Visit(HWND window, LPARAM context)
    {
        ControlSearch* self = reinterpret_cast<ControlSearch*>(context);
        if (GetDlgCtrlID(window) == self->id && IsWindowVisible(window)) {
            self->found = window;
            return FALSE;
        }
        return TRUE;
    }
};

HWND FindControl(HWND parent, int32_t id)
{
    ControlSearch search = {id, nullptr};
    EnumChildWindows(parent, &ControlSearch::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class MainWindowPaste : public ::testing::Test {
protected:
    tqapptest::ShellDialogScript shellDialogs;

    void SetUp() override
    {
        SetMessageBoxAnswer(FirstButton, nullptr);
        TQWin32Tablet::SetLoadingEnabled(false);
        main = new PasteMainWindow(GetModuleHandleW(nullptr));
        created = tqapptest::StartTestMainWindow(main, L"tequo2 paste test frame");
    }
    void TearDown() override
    {
        tqapptest::CloseTestDocuments(main);
        tqapptest::EndTestMainWindow(main);
        TQWin32Tablet::SetLoadingEnabled(true);
        SetMessageBoxAnswer(nullptr, nullptr);
        // The copy leaves the session's clipboard as it found it: other
        // tests' enable rules read it.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    void Command(int32_t id)
    {
        SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpMessages();
    }
    DocumentWindow* New(int32_t width, int32_t height)
    {
        main->newWidth = width;
        main->newHeight = height;
        Command(32773);
        return main->GetActiveDocumentWindow();
    }
    static uint32_t PixelAt(DocumentWindow* d, int32_t x, int32_t y)
    {
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d->layers[d->currentLayer]);
        return layer ? Color64ToArgb32(*layer->PixelAtPoint(VMPoint(x, y))) : 0u;
    }

    PasteMainWindow* main = nullptr;
    bool created = false;
};

TEST_F(MainWindowPaste, CopyAndPasteBetweenDocumentsFloatsAndEnterMerges)
{
    ASSERT_TRUE(created);
    DocumentWindow* a = New(64, 48);
    ASSERT_NE(nullptr, a);
    LayerObjectDraw* source = dynamic_cast<LayerObjectDraw*>(a->layers[a->currentLayer]);
    ASSERT_NE(nullptr, source);
    ASSERT_GE(source->CoverRect(VMRect(10, 8, 20, 14)), 0);
    for (int32_t y = 8; y < 14; ++y)
        for (int32_t x = 10; x < 20; ++x) *source->PixelAtXY(x, y) = Argb32ToColor64(0xFF000000u | uint32_t(x << 16 | y << 8));
    std::vector<uint8_t> mask(10 * 6, 255);
    a->SetSelectionMask(mask.data(), VMRect(10, 8, 20, 14), false);
    Command(32833);

    DocumentWindow* b = New(64, 48);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(a, b);
    ModeToolBar* bar = main->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    bar->SetTool(0, true, b);
    Command(32834);
    ASSERT_TRUE(b->IsTransformFloating());
    EXPECT_EQ(kToolTransform, bar->GetCurrentTool());
    EXPECT_EQ(10, b->transform.bounds.left);
    EXPECT_EQ(8, b->transform.bounds.top);
    EXPECT_EQ(0u, PixelAt(b, 12, 10)) << "nothing merged before the commit";

    // The transform page's check boxes are the options the document reads.
    struct Box {
        int32_t id;
        bool TransformOptions::*option;
    };
    const Box boxes[] = {
        {1228, &TransformOptions::bilinear},      {1229, &TransformOptions::antialias},
        {1393, &TransformOptions::boundaryAlpha}, {1231, &TransformOptions::scaleBrushes},
        {1234, &TransformOptions::visibleLayers}, {1353, &TransformOptions::gridSnap},
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.id);
        HWND control = FindControl(bar->handle, box.id);
        ASSERT_NE(nullptr, control);
        TransformOptions before;
        main->GetTransformOptions(before);
        SendMessageW(control, BM_CLICK, 0, 0);
        PumpMessages();
        TransformOptions after;
        main->GetTransformOptions(after);
        EXPECT_EQ(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED, after.*box.option);
        EXPECT_NE(before.*box.option, after.*box.option);
    }

    // Enter merges the paste into the second document only.
    SendMessageW(b->handle, WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
    EXPECT_FALSE(b->IsTransformFloating());
    EXPECT_EQ(0xFF000000u | uint32_t(12 << 16 | 10 << 8), PixelAt(b, 12, 10));
    EXPECT_EQ(0u, PixelAt(b, 9, 10));
    EXPECT_EQ(1, b->history.steps.GetCount());
}

} // namespace
