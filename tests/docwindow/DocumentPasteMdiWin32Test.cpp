// Copy in one document window and paste into another, in a real MDI frame:
// the pasted pixels float in the free transform (on screen, with its frame,
// over the untouched layer), a mouse drag moves them, Enter merges them in
// one undo step and undo takes them out again; Escape drops a paste.
//
// With the environment variable TQ_TEST_HOLD_MS set, the window stays up
// that long with the moved paste shown (to look at the display).
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "DocumentToolsSupportWin32.h"
#include "MdiTestFrameWin32.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32MDIWindow.h"

using namespace docwindowtest;

namespace {

const int32_t kCanvasW = 200;
const int32_t kCanvasH = 150;
const uint32_t kPlain = 0xFFD8E0E8u;

// Red and blue halves of the copied area: a move or a turn shows.
uint32_t Source(int32_t x, int32_t)
{
    return x < 60 ? 0xFFD02020u : 0xFF2040D0u;
}

class DocumentPasteMdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateTestWindow(L"DocumentPasteMdiFrame", L"てくお２ 貼り付け", RECT{10, 10, 900, 620}));
    }
    void TearDown() override
    {
        frame.CloseTestDocuments();
        // The session's clipboard as the test found it.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    // A document whose layer is plain, or carries the two-coloured area
    // (20, 20)-(100, 80).
    DocumentWindow* Open(int32_t x, int32_t y, bool source)
    {
        DocumentWindow* d = new DocumentWindow(GetModuleHandleW(nullptr), &shell);
        EXPECT_TRUE(d->InitNewDocument(kCanvasW, kCanvasH, 0xFFFFFFFFu, false, kFirstLayerRaster));
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
        EXPECT_GE(layer->CoverRect(VMRect(0, 0, kCanvasW, kCanvasH)), 0);
        for (int32_t py = 0; py < kCanvasH; ++py)
            for (int32_t px = 0; px < kCanvasW; ++px) {
                const bool inside = source && px >= 20 && px < 100 && py >= 20 && py < 80;
                *layer->PixelAtXY(px, py) = Argb32ToColor64(inside ? Source(px, py) : kPlain);
            }
        EXPECT_EQ(0, d->CompositeLayers(VMRect(0, 0, kCanvasW, kCanvasH), false, false, false));
        DocumentWindow* created =
            static_cast<DocumentWindow*>(frame.CreateTestDocument(d, source ? L"元" : L"先", 420, 340, x, y));
        EXPECT_NE(nullptr, created);
        Pump();
        // Presses within 200 ms of an activation are ignored.
        if (created) created->activationTick = GetTickCount() - 1000;
        shell.active = created;
        return created;
    }
    static LPARAM Window(DocumentWindow* d, int32_t x, int32_t y)
    {
        return MAKELPARAM(d->canvasRect.left + x, d->canvasRect.top + y);
    }
    // The frame buffer's pixel at a canvas point (100 %), 0xRRGGBB.
    static uint32_t Shown(DocumentWindow* d, int32_t x, int32_t y)
    {
        const uint32_t* bits = static_cast<const uint32_t*>(d->frameBuffer->GetBits());
        return bits[static_cast<size_t>(d->canvasRect.top + y) * d->frameBuffer->GetWidth() + d->canvasRect.left + x] &
               0xFFFFFFu;
    }
    static uint32_t LayerAt(DocumentWindow* d, int32_t x, int32_t y)
    {
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
        return Color64ToArgb32(*layer->PixelAtPoint(VMPoint(x, y)));
    }

    HeapScope heapScope;
    ToolShell shell;
    TestFrame frame;
};

TEST_F(DocumentPasteMdi, CopiedInOneWindowPastedMovedAndCommittedInAnother)
{
    DocumentWindow* a = Open(0, 0, true);
    DocumentWindow* b = Open(440, 0, false);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, b->frameBuffer);

    // Copy the selected area of the first window.
    shell.active = a;
    std::vector<uint8_t> mask(80 * 60, 255);
    a->SetSelectionMask(mask.data(), VMRect(20, 20, 100, 80), false);
    ASSERT_EQ(0, a->CutOrCopy(-1, -1, false, false));

    // Paste into the second: the pixels float where they were, with the
    // frame; the layer is untouched; the transform tool is current.
    shell.active = b;
    shell.tool = kToolBrush;
    ASSERT_EQ(0, b->Paste());
    Pump();
    EXPECT_EQ(kToolTransform, shell.tool);
    ASSERT_TRUE(b->IsTransformFloating());
    EXPECT_FALSE(b->transform.frameRect.IsEmpty());
    EXPECT_EQ(0xD02020u, Shown(b, 40, 40));
    EXPECT_EQ(0x2040D0u, Shown(b, 80, 60));
    EXPECT_EQ(kPlain, LayerAt(b, 40, 40));

    // A drag from inside the region moves it by (60, 40).
    SendMessageW(b->handle, WM_LBUTTONDOWN, MK_LBUTTON, Window(b, 30, 30));
    SendMessageW(b->handle, WM_MOUSEMOVE, MK_LBUTTON, Window(b, 60, 50));
    SendMessageW(b->handle, WM_MOUSEMOVE, MK_LBUTTON, Window(b, 90, 70));
    SendMessageW(b->handle, WM_LBUTTONUP, 0, Window(b, 90, 70));
    Pump();
    EXPECT_EQ(80.0, b->transform.corners[0].x);
    EXPECT_EQ(60.0, b->transform.corners[0].y);
    EXPECT_EQ(0xD02020u, Shown(b, 100, 100));
    EXPECT_EQ(0x2040D0u, Shown(b, 150, 110));
    EXPECT_EQ(kPlain & 0xFFFFFFu, Shown(b, 40, 40)) << "the paste left its first place on screen";
    Hold();

    // Enter merges it: one step; undo takes it out again.
    SendMessageW(b->handle, WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    // (The transform tool stays current: its frame is set up again on the
    // layer, which lifts nothing.)
    EXPECT_FALSE(b->IsTransformFloating());
    EXPECT_EQ(0xFFD02020u, LayerAt(b, 100, 100));
    EXPECT_EQ(0xFF2040D0u, LayerAt(b, 150, 110));
    EXPECT_EQ(kPlain, LayerAt(b, 40, 40));
    EXPECT_EQ(0xD02020u, Shown(b, 100, 100));
    ASSERT_EQ(1, b->history.steps.GetCount());
    ASSERT_TRUE(b->Undo());
    Pump();
    EXPECT_EQ(kPlain, LayerAt(b, 100, 100));
    EXPECT_EQ(kPlain & 0xFFFFFFu, Shown(b, 100, 100));
    EXPECT_EQ(0, a->history.steps.GetCount()) << "the copy changed nothing in the first window";

    // Escape drops a second paste and leaves the screen as it was.
    ASSERT_EQ(0, b->Paste());
    Pump();
    EXPECT_EQ(0xD02020u, Shown(b, 40, 40));
    SendMessageW(b->handle, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(b->IsTransformFloating());
    EXPECT_EQ(kPlain & 0xFFFFFFu, Shown(b, 40, 40));
    EXPECT_EQ(kPlain, LayerAt(b, 40, 40));
    EXPECT_EQ(1, b->history.steps.GetCount());
}

} // namespace
