// A real document window in a test frame (MDI child on the Xvfb display):
// the title with its modified mark, the close question, the brush outline
// following the mouse, scrolling at 1600 % with the thumb's 32-bit track
// position (a thumb dragged with the real mouse), and zooming with the
// wheel.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "DocumentInputSupportWin32.h"
#include "document/LayerObjectDraw.h"
#include "docwindow/geometry/ViewMapping.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32MDIWindow.h"

using namespace docwindowtest;
using tqwin32test::MatchSequence;
using tqwin32test::kSent;

namespace {

HINSTANCE Instance()
{
    return GetModuleHandleW(nullptr);
}

// Runs the thread's messages for a while.
void Pump(int32_t milliseconds = 60)
{
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    MSG message;
    do {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (static_cast<int32_t>(GetTickCount() - end) < 0);
}

// The frame of the tests: an MDI frame with two small menus of its own.
class TestFrame : public TQWin32MDIWindow {
public:
    TestFrame() : TQWin32MDIWindow(Instance()) {}
    ~TestFrame() override
    {
        // Documents first: Wine logs an exception when an MDI frame goes
        // with its children.
        if (control) CloseAllDocuments();
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        if (frameMenu && IsMenu(frameMenu)) DestroyMenu(frameMenu);
        if (documentMenu && IsMenu(documentMenu)) DestroyMenu(documentMenu);
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        if (TQWin32MainWindow == this) TQWin32MainWindow = nullptr;
    }

    bool Open()
    {
        TQWin32MDIWindowCreateInfo info;
        info.className.Assign(L"TQDocumentInputFrame");
        info.title.Assign(L"文書ウィンドウ");
        HMENU frame = CreateMenu();
        AppendMenuW(frame, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"ウィンドウ");
        HMENU document = CreateMenu();
        AppendMenuW(document, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"ファイル");
        AppendMenuW(document, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"ウィンドウ");
        AppendMenuW(document, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"ヘルプ");
        info.frameMenu = frame;
        info.documentMenu = document;
        info.rect = RECT{40, 60, 800, 660};
        info.showCommand = SW_SHOW;
        return CreateAndShow(&info);
    }
};

// With TQ_TEST_HOLD_MS set, the window stays on the display that long
// (messages running) so that a screenshot can be taken.
void HoldForScreenshot()
{
    char value[16] = {};
    if (GetEnvironmentVariableA("TQ_TEST_HOLD_MS", value, sizeof(value)) == 0) return;
    Pump(atoi(value));
}

class DocumentInFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Open());
        Pump();
    }
    void TearDown() override { Pump(20); }

    // A document of the canvas size in a client area of 480 x 360, with
    // scroll bars, its one raster layer white with a red pixel at (10, 10)
    // and a blue one at (w - 1, h - 1).
    DocumentWindow* OpenDocument(int32_t w, int32_t h)
    {
        DocumentWindow* d = new DocumentWindow(Instance(), &shell);
        TQWin32MDIDocumentCreateInfo* info = new TQWin32MDIDocumentCreateInfo();
        info->window = d;
        info->title.Assign(L"無題");
        info->style = WS_HSCROLL | WS_VSCROLL;
        info->x = 20;
        info->y = 40;
        info->width = 480;
        info->height = 360;
        if (!frame.CreateDocument(info)) return nullptr;
        shell.activeDocument = d;
        shell.documentWindows.push_back(d->handle);
        if (!d->InitNewDocument(w, h, 0xFFFFFFFFu, false, kFirstLayerRaster)) return nullptr;
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
        if (!layer) return nullptr;
        WindowlessPaint(layer, VMRect(0, 0, w, h), 0xFFFFFFFFu);
        WindowlessPaint(layer, VMRect(10, 10, 11, 11), 0xFFFF0000u);
        WindowlessPaint(layer, VMRect(w - 1, h - 1, w, h), 0xFF0000FFu);
        d->RecompositeAll();
        d->activationTick = GetTickCount() - 10000;
        UpdateWindow(d->handle);
        Pump();
        return d;
    }
    static void WindowlessPaint(LayerObjectDraw* layer, const VMRect& rect, uint32_t argb)
    {
        struct Painter : WindowlessDocument {
            using WindowlessDocument::Paint;
            void TestBody() override {}
        };
        Painter::Paint(layer, rect, argb);
    }
    static uint32_t FramePixel(DocumentWindow* d, int32_t x, int32_t y)
    {
        TQWin32DIB* buffer = d->GetFrameBuffer();
        if (!buffer || !buffer->GetBits() || x < 0 || y < 0 || x >= buffer->GetWidth() || y >= buffer->GetHeight())
            return 0;
        return static_cast<const uint32_t*>(buffer->GetBits())[static_cast<size_t>(y) * buffer->GetWidth() + x] &
               0xFFFFFFu;
    }
    // The mouse moving over a client point of the document: the message
    // the window gets from it (the real cursor stays where it is, so that
    // tests of other programs on the same display are not disturbed).
    static void MoveMouseTo(DocumentWindow* d, int32_t x, int32_t y)
    {
        SendMessageW(d->handle, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Pump(20);
    }
    // The number of frame-buffer pixels of a colour within a window area.
    static int32_t CountColour(DocumentWindow* d, const VMRect& area, uint32_t rgb)
    {
        int32_t n = 0;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            for (int32_t x = area.left; x < area.right; ++x) {
                if (FramePixel(d, x, y) == rgb) ++n;
            }
        }
        return n;
    }

    TestFrame frame;
    InputShell shell;
};

TEST_F(DocumentInFrame, TitleShowsTheModifiedMark)
{
    DocumentWindow* d = OpenDocument(64, 48);
    ASSERT_NE(nullptr, d);
    char text[64] = {};
    d->modified = true;
    d->UpdateTitle();
    GetWindowTextA(d->handle, text, sizeof(text));
    EXPECT_EQ(std::string("無題*"), text);
    d->SetFilePath("C:\\img\\a.png");
    GetWindowTextA(d->handle, text, sizeof(text));
    EXPECT_EQ(std::string("a.png"), text);
    EXPECT_EQ(0, shell.LastState(kCommandSave));
}

TEST_F(DocumentInFrame, CloseAsksOnceForAModifiedDocument)
{
    DocumentWindow* d = OpenDocument(64, 48);
    ASSERT_NE(nullptr, d);
    HWND window = d->handle;
    d->modified = true;
    shell.saveAnswer = false;
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(1, shell.saveQuestions);
    shell.saveAnswer = true;
    SendMessageW(window, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(2, shell.saveQuestions);
}

TEST_F(DocumentInFrame, BrushOutlineFollowsTheMouse)
{
    DocumentWindow* d = OpenDocument(400, 300);
    ASSERT_NE(nullptr, d);
    shell.brushSize = 40;
    ASSERT_TRUE(d->ShowBrushCursor(kToolBrush));
    // White under the outline becomes 0x7F7F7F.
    MoveMouseTo(d, 200, 150);
    ASSERT_TRUE(d->brushCursor.drawn);
    EXPECT_EQ(200, d->brushCursor.position.x);
    EXPECT_EQ(150, d->brushCursor.position.y);
    EXPECT_EQ(40, d->brushCursor.diameter);
    const VMRect first = BrushCursorArea(200, 150, 40);
    EXPECT_GT(CountColour(d, first, 0x7F7F7Fu), 40);
    // Moved: the old circle is gone.
    MoveMouseTo(d, 300, 220);
    EXPECT_EQ(300, d->brushCursor.position.x);
    EXPECT_EQ(0, CountColour(d, first, 0x7F7F7Fu));
    EXPECT_GT(CountColour(d, BrushCursorArea(300, 220, 40), 0x7F7F7Fu), 40);
    // At 200 % the outline of the same brush is twice as large.
    SendMessageW(d->handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    MoveMouseTo(d, 240, 180);
    EXPECT_EQ(80, d->brushCursor.diameter);
    EXPECT_GT(CountColour(d, BrushCursorArea(240, 180, 80), 0x7F7F7Fu), 80);
    UpdateWindow(d->handle);
    HoldForScreenshot();
}

TEST_F(DocumentInFrame, WheelZoomsAndThePixelsFollow)
{
    DocumentWindow* d = OpenDocument(64, 48);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(100, d->zoomPercent);
    VMPoint red;
    d->CanvasToWindow(red, VMPoint(10, 10));
    EXPECT_EQ(0xFF0000u, FramePixel(d, red.x, red.y));
    EXPECT_EQ(0xFFFFFFu, FramePixel(d, red.x + 1, red.y));

    SendMessageW(d->handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(200, d->zoomPercent);
    d->CanvasToWindow(red, VMPoint(10, 10));
    EXPECT_EQ(0xFF0000u, FramePixel(d, red.x, red.y));
    EXPECT_EQ(0xFF0000u, FramePixel(d, red.x + 1, red.y + 1));
    EXPECT_EQ(0xFFFFFFu, FramePixel(d, red.x + 2, red.y));
    // A click maps back to that canvas pixel.
    RecordingToolSink sink;
    d->toolSink = &sink;
    SendMessageW(d->handle, WM_LBUTTONDOWN, 0, MAKELPARAM(red.x + 1, red.y + 1));
    SendMessageW(d->handle, WM_LBUTTONUP, 0, MAKELPARAM(red.x + 1, red.y + 1));
    ASSERT_EQ(2u, sink.events.size());
    EXPECT_EQ(10, sink.events[0].position.x);
    EXPECT_EQ(10, sink.events[0].position.y);
    d->toolSink = nullptr;

    for (int32_t i = 0; i < 12; ++i) {
        SendMessageW(d->handle, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    }
    EXPECT_EQ(10, d->zoomPercent);
    for (int32_t i = 0; i < 20; ++i) SendMessageW(d->handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(1600, d->zoomPercent);
}

// Records the scroll messages of one window.
MessageLog* scrollLog = nullptr;
HWND scrollWindow = nullptr;

LRESULT CALLBACK RecordScroll(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call && scrollLog && call->hwnd == scrollWindow && call->message == WM_HSCROLL) {
        const WPARAM scrollCode = LOWORD(call->wParam);
        // Consecutive track messages count as one.
        if (scrollLog->entries.empty() || scrollLog->entries.back().wParam != scrollCode) {
            scrollLog->Add(WM_HSCROLL, kSent, scrollCode, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(DocumentInFrame, ScrollingAt1600Percent)
{
    // 5120 pixels wide at 1600 %: a range of 81,920 + 256.
    DocumentWindow* d = OpenDocument(5120, 16);
    ASSERT_NE(nullptr, d);
    d->SetZoom(13);
    Pump();
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(d->handle, SB_HORZ, &info));
    EXPECT_EQ(82176, info.nMax + 1);
    const int32_t page = static_cast<int32_t>(info.nPage);
    ASSERT_GT(page, 16);

    // The far right end, and a line back (a sixteenth of the page).
    SendMessageW(d->handle, WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(82176 - page, d->horzScroll.nPos);
    EXPECT_EQ(82176 - page, GetScrollPos(d->handle, SB_HORZ));
    EXPECT_EQ(128 - d->horzScroll.nPos, d->canvasRect.left);
    SendMessageW(d->handle, WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(82176 - page - page / 16, d->horzScroll.nPos);
    // Beyond the end is the end.
    SendMessageW(d->handle, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(82176 - page, d->horzScroll.nPos);
    // The blue pixel at the canvas's right end is in view.
    UpdateWindow(d->handle);
    VMPoint blue;
    d->CanvasToWindow(blue, VMPoint(5119, 15));
    EXPECT_EQ(0x0000FFu, FramePixel(d, blue.x + 8, blue.y + 8));

    // The thumb dragged by the real mouse from the left end to about 90 %
    // of the bar: the position follows the thumb's whole 32-bit track
    // position, not the 16 bits of the message. (The test executable holds
    // the display's input lock in CTest: no other test moves the mouse or
    // the focus meanwhile.)
    SetForegroundWindow(frame.handle);
    Pump();
    SendMessageW(d->handle, WM_HSCROLL, SB_LEFT, 0);
    ASSERT_EQ(0, d->horzScroll.nPos);
    SCROLLBARINFO bar = {};
    bar.cbSize = sizeof(bar);
    ASSERT_TRUE(GetScrollBarInfo(d->handle, OBJID_HSCROLL, &bar));
    const int32_t thumbX = bar.rcScrollBar.left + (bar.xyThumbTop + bar.xyThumbBottom) / 2;
    const int32_t barY = (bar.rcScrollBar.top + bar.rcScrollBar.bottom) / 2;
    const int32_t targetX = bar.rcScrollBar.left + (bar.rcScrollBar.right - bar.rcScrollBar.left) * 9 / 10;
    const int32_t sx = GetSystemMetrics(SM_CXSCREEN);
    const int32_t sy = GetSystemMetrics(SM_CYSCREEN);
    auto absolute = [&](int32_t x, int32_t y, DWORD flags) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = static_cast<LONG>((x * 65536 + sx - 1) / sx);
        in.mi.dy = static_cast<LONG>((y * 65536 + sy - 1) / sy);
        in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        return in;
    };
    MessageLog log;
    scrollLog = &log;
    scrollWindow = d->handle;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordScroll, nullptr, GetCurrentThreadId());
    INPUT drag[] = {
        absolute(thumbX, barY, 0),
        absolute(thumbX, barY, MOUSEEVENTF_LEFTDOWN),
        absolute((thumbX + targetX) / 2, barY, 0),
        absolute(targetX, barY, 0),
        absolute(targetX, barY, MOUSEEVENTF_LEFTUP),
    };
    SendInput(static_cast<UINT>(sizeof(drag) / sizeof(drag[0])), drag, sizeof(INPUT));
    Pump(300);
    UnhookWindowsHookEx(hook);
    scrollLog = nullptr;

    const ExpectedMessage expected[] = {
        {WM_HSCROLL, kSent | kWParam, SB_THUMBTRACK, 0},
        {WM_HSCROLL, kSent | kWParam, SB_THUMBPOSITION, 0},
        {WM_HSCROLL, kSent | kWParam, SB_ENDSCROLL, 0},
    };
    EXPECT_TRUE(MatchSequence(log, expected));
    const int32_t position = d->horzScroll.nPos;
    EXPECT_GT(position, 65535);
    EXPECT_LT(position, 82176 - page);
    EXPECT_EQ(position, GetScrollPos(d->handle, SB_HORZ));
    EXPECT_EQ(128 - position, d->canvasRect.left);
    UpdateWindow(d->handle);
    HoldForScreenshot();
}

} // namespace
