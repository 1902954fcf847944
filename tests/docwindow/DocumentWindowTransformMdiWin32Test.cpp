// The free transform in a real document window (an MDI child of a test
// frame): the frame and its handles are drawn into the frame buffer and
// drawing them again restores every pixel; a moved and turned selection is
// previewed on screen and committed, and undo brings the screen back.
//
// With the environment variable TQ_TEST_HOLD_MS set, the window stays up
// that long with the frame shown (to look at the display).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32MDIWindow.h"

using docwindowtest::FakeShell;

namespace {

// Works off the queue and returns as soon as it is empty, without waiting. Paints and posted
// messages reach the window procedures only here, so the test calls it before it reads the screen.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The message is already removed and is dropped here, so a quit neither ends this loop nor
        // stays behind for a later one.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Hold()
{
    const char* hold = getenv("TQ_TEST_HOLD_MS");
    if (!hold) return;
    const DWORD until = GetTickCount() + static_cast<DWORD>(atoi(hold));
    // The signed difference survives the tick counter's wrap: until = 5 and now = 0xFFFFFFF0 give
    // 21 ms left, where a plain comparison would end at once. Text that atoi cannot read counts as
    // 0 and does not wait.
    while (static_cast<int32_t>(until - GetTickCount()) > 0) {
        Pump();
        Sleep(10);
    }
}

// The caller owns the bar; the popup belongs to the bar once appended and goes with it. The frame
// and the documents each need a bar of their own, because the frame's destructor destroys the two
// separately.
HMENU MakeMenu()
{
    HMENU bar = CreateMenu();
    HMENU window = CreatePopupMenu();
    AppendMenuW(window, MF_STRING, 32783, L"重ねて表示");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), L"ウィンドウ(&W)");
    return bar;
}

// The destructor takes things down from the inside out: documents, frame window, menus, leftover
// quit messages and last the global pointer.
class TransformFrame : public TQWin32MDIWindow {
public:
    TransformFrame() : TQWin32MDIWindow(GetModuleHandleW(nullptr)) {}
    ~TransformFrame() override
    {
        if (control) CloseAllDocuments();
        // The handle must still map to this object; a window that is gone or belongs to another
        // object is left alone.
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        // DestroyWindow also destroys the menu attached to the window, so IsMenu tells which of
        // the two bars is left to destroy.
        if (frameMenu && IsMenu(frameMenu)) DestroyMenu(frameMenu);
        if (documentMenu && IsMenu(documentMenu)) DestroyMenu(documentMenu);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // Another frame may have taken the global over; it is cleared only while it would dangle.
        if (TQWin32MainWindow == this) TQWin32MainWindow = nullptr;
    }
};

class ShownShell : public FakeShell {
public:
    DocumentWindow* GetActiveDocument() override { return active; }
    DocumentWindow* active = nullptr;
};

const int32_t kCanvasW = 160;
const int32_t kCanvasH = 120;

class TransformMdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        TQWin32MDIWindowCreateInfo info;
        info.className.Assign(L"TransformMdiTestFrame");
        info.title.Assign(L"てくお２ テスト");
        info.frameMenu = MakeMenu();
        info.documentMenu = MakeMenu();
        info.documentBackground = nullptr;
        info.rect = RECT{20, 20, 700, 580};
        info.showCommand = SW_SHOW;
        ASSERT_TRUE(frame.CreateAndShow(&info));
        Pump();
    }
    void TearDown() override { Pump(); }

    // Paints and composites the document before it gets a window, so the first paint already has
    // the pixels. Returns what the frame returned, which the test checks for null.
    DocumentWindow* Open()
    {
        DocumentWindow* d = new DocumentWindow(GetModuleHandleW(nullptr), &shell);
        EXPECT_TRUE(d->InitNewDocument(kCanvasW, kCanvasH, 0xFFFFFFFFu, true, kFirstLayerRaster));
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
        EXPECT_GE(layer->CoverRect(VMRect(30, 30, 90, 70)), 0);
        // Columns 30 to 59 are red and 60 to 89 blue, so the test can tell which way the region
        // was turned.
        for (int32_t y = 30; y < 70; ++y)
            for (int32_t x = 30; x < 90; ++x)
                *layer->PixelAtXY(x, y) = Argb32ToColor64(x < 60 ? 0xFFD02020u : 0xFF2040D0u);
        // Writing through the pixel pointers composites nothing, so this has to follow the loop.
        EXPECT_EQ(0, d->CompositeLayers(VMRect(0, 0, kCanvasW, kCanvasH), false, false, false));
        TQWin32MDIDocumentCreateInfo* info = new TQWin32MDIDocumentCreateInfo();
        info->window = d;
        info->title.Assign(L"無題");
        info->style = WS_HSCROLL | WS_VSCROLL;
        info->width = 480;
        info->height = 400;
        DocumentWindow* shown = static_cast<DocumentWindow*>(frame.CreateDocument(info));
        shell.active = shown;
        return shown;
    }
    static std::vector<uint32_t> FrameBuffer(DocumentWindow* d)
    {
        const uint32_t* bits = static_cast<const uint32_t*>(d->frameBuffer->GetBits());
        const size_t n = static_cast<size_t>(d->frameBuffer->GetWidth()) * d->frameBuffer->GetHeight();
        return std::vector<uint32_t>(bits, bits + n);
    }
    // Takes frame buffer coordinates; callers add the canvas origin. The top byte is masked off so
    // that plain RGB values compare.
    static uint32_t FramePixel(DocumentWindow* d, int32_t x, int32_t y)
    {
        const uint32_t* bits = static_cast<const uint32_t*>(d->frameBuffer->GetBits());
        return bits[static_cast<size_t>(y) * d->frameBuffer->GetWidth() + x] & 0xFFFFFFu;
    }

    ShownShell shell;
    // Declared after the shell and so destroyed before it: closing the documents in the frame's
    // destructor can still call the shell.
    TransformFrame frame;
};

TEST_F(TransformMdi, FrameTogglesAndAMoveReachesTheScreen)
{
    shell.tool = kToolTransform;
    DocumentWindow* d = Open();
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, d->frameBuffer);
    UpdateWindow(d->handle);
    Pump();
    const int32_t ox = d->canvasRect.left, oy = d->canvasRect.top;
    const std::vector<uint32_t> plain = FrameBuffer(d);

    d->BeginTransform();
    ASSERT_EQ(1, d->transform.handleState);
    ASSERT_FALSE(d->transform.frameRect.IsEmpty());
    // The top-left handle's corner: a plain pixel with 128 added to each
    // channel.
    const uint32_t under = plain[static_cast<size_t>(oy + 24) * d->frameBuffer->GetWidth() + ox + 24] & 0xFFFFFFu;
    // Adding 128 modulo 256 equals flipping the top bit: 0xFF becomes 0x7F, and a second drawing
    // makes it 0xFF again. That is why the frame can be removed without saved pixels.
    EXPECT_EQ(under ^ 0x808080u, FramePixel(d, ox + 24, oy + 24));
    ASSERT_FALSE(shell.sizeShown.empty());
    EXPECT_EQ(60, shell.sizeShown.back().first);
    EXPECT_EQ(40, shell.sizeShown.back().second);
    d->DrawTransformFrame(true, true);
    EXPECT_EQ(plain, FrameBuffer(d)) << "drawing the frame twice restores every pixel";
    d->DrawTransformFrame(false, true);

    // Lift, turn a quarter and move; the preview is on screen.
    ASSERT_TRUE(d->FloatSelection(true));
    d->RotateTransform90(true);
    for (int32_t k = 0; k < 4; ++k) d->transform.corners[k].x += 20;
    // The corners were changed by hand, so the bounds must be derived again before the preview is
    // rendered.
    d->UpdateTransformBounds();
    ASSERT_TRUE(d->ApplyTransform(false));
    Pump();
    Hold();
    // The turned red half lies on top now (clockwise: left goes up).
    const VMRect b = d->transform.bounds;
    // The turn about (59.5, 49.5) makes the 60 x 40 area 40 x 60, and the move puts it at x 60 to
    // 99, y 20 to 79. The two samples are (80, 25) and (80, 75).
    EXPECT_EQ(0xD02020u, FramePixel(d, ox + b.left + 20, oy + b.top + 5));
    EXPECT_EQ(0x2040D0u, FramePixel(d, ox + b.left + 20, oy + b.bottom - 5));
    const uint32_t left = FramePixel(d, ox + 35, oy + 35);
    EXPECT_TRUE(left == 0xFFFFFFu || left == 0xC0C0C0u) << "the lifted pixels left their place: " << std::hex << left;

    ASSERT_TRUE(d->CommitTransform());
    Pump();
    EXPECT_TRUE(d->transform.frameRect.IsEmpty());
    EXPECT_EQ(0xD02020u, FramePixel(d, ox + b.left + 20, oy + b.top + 5));
    ASSERT_TRUE(d->Undo());
    Pump();
    EXPECT_EQ(0xD02020u, FramePixel(d, ox + 35, oy + 35));
    EXPECT_EQ(0x2040D0u, FramePixel(d, ox + 80, oy + 60));
}

} // namespace
