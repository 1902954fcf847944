// The selection tools in a real document window, an MDI child of a test
// frame on the display: rectangle, lasso and magic wand selections with
// their combine modes (replace, Shift adds, Alt takes away) reach the
// screen as the marching outline around the selection, and undo puts the
// outline back where it was.
//
// The tools are driven at their release as the tool dispatch runs them:
// the press's event kept as the drag start, the release event (window
// position converted to the canvas at the window's zoom and origin) handed
// to SelectRectangle, SelectLasso and SelectMagicWand.
//
// With TQ_TEST_HOLD_MS set, the window stays up that long at the end (to
// look at the display).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "MdiTestFrameWin32.h"
#include "core/TQMainHeap.h"
#include "docwindow/pixels/ViewRender.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32MDIWindow.h"

using docwindowtest::FakeShell;
using docwindowtest::MakeMenu;
using docwindowtest::Pump;
using docwindowtest::PumpUntil;
using docwindowtest::TestFrame;

namespace {

const int32_t kCanvasW = 200;
const int32_t kCanvasH = 150;

bool IsOutlineColor(uint32_t rgb)
{
    for (uint32_t c : kOutlineColors)
        if ((c & 0xFFFFFFu) == rgb) return true;
    return false;
}

class SelectionMdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateTestWindow(L"SelectionMdiTestFrame", L"てくお２ 選択テスト", RECT{20, 20, 700, 580}));
    }

    // A white document with a blue band at the bottom and a green disc.
    DocumentWindow* OpenDocument()
    {
        DocumentWindow* d = new DocumentWindow(GetModuleHandleW(nullptr), &shell);
        EXPECT_TRUE(d->InitNewDocument(kCanvasW, kCanvasH, 0xFFFFFFFFu, false, kFirstLayerRaster));
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(d->layers[0]);
        EXPECT_GE(layer->CoverRect(VMRect(0, 0, kCanvasW, kCanvasH)), 0);
        for (int32_t y = 0; y < kCanvasH; ++y)
            for (int32_t x = 0; x < kCanvasW; ++x) {
                uint32_t argb = 0xFFFFFFFFu;
                if (y >= 110) argb = 0xFF2040C0u;
                if ((x - 150) * (x - 150) + (y - 50) * (y - 50) < 30 * 30) argb = 0xFF30B040u;
                *layer->PixelAtXY(x, y) = Argb32ToColor64(argb);
            }
        EXPECT_EQ(0, d->CompositeLayers(VMRect(0, 0, kCanvasW, kCanvasH), false, false, false));
        return static_cast<DocumentWindow*>(frame.CreateTestDocument(d, L"無題", 480, 400));
    }

    // A pointer event at a canvas point, with its window position.
    TabletStatus Event(DocumentWindow* d, int32_t x, int32_t y, bool shift = false, bool alt = false)
    {
        TabletStatus e;
        const int32_t z = d->zoomPercent;
        e.windowPosition = VMPoint(x * z / 100 + d->canvasRect.left, y * z / 100 + d->canvasRect.top);
        // The canvas point as the window position maps back to it.
        e.position = VMPoint((e.windowPosition.x - d->canvasRect.left) * 100 / z,
                             (e.windowPosition.y - d->canvasRect.top) * 100 / z);
        e.x = e.position.x + 0.5f;
        e.y = e.position.y + 0.5f;
        e.pressure = 1.0f;
        e.shift = shift;
        e.alt = alt;
        return e;
    }
    int32_t Release(DocumentWindow* d, int32_t tool, const TabletStatus& start, const TabletStatus& release,
                    TQHeapArray<POINT>* trail)
    {
        d->toolInProgress = tool;
        d->dragStart = start;
        d->dragLayer = d->currentLayer;
        d->dragSubLayer = -1;
        int32_t result = -1;
        if (tool == kToolSelectRectangle) result = d->SelectRectangle(release, false);
        if (tool == kToolLasso) result = d->SelectLasso(release, trail, false);
        if (tool == kToolMagicWand) result = d->SelectMagicWand(d->dragLayer, d->dragSubLayer, release, false);
        d->toolInProgress = kToolIdle;
        return result;
    }
    static uint32_t FramePixel(DocumentWindow* d, int32_t canvasX, int32_t canvasY)
    {
        const int32_t x = canvasX + d->canvasRect.left, y = canvasY + d->canvasRect.top;
        const uint32_t* bits = static_cast<const uint32_t*>(d->frameBuffer->GetBits());
        return bits[static_cast<size_t>(y) * d->frameBuffer->GetWidth() + x] & 0xFFFFFFu;
    }
    static uint32_t Screen(DocumentWindow* d, int32_t canvasX, int32_t canvasY)
    {
        HDC dc = GetDC(d->handle);
        const COLORREF c = GetPixel(dc, canvasX + d->canvasRect.left, canvasY + d->canvasRect.top);
        ReleaseDC(d->handle, dc);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    // The outline lies on the unselected pixel beside a selected one; the
    // pixels away from it show the canvas.
    void ExpectOutlineLeftOf(DocumentWindow* d, int32_t x, int32_t y)
    {
        SCOPED_TRACE(testing::Message() << "outline left of " << x << "," << y);
        EXPECT_NE(0, d->selectionMask[static_cast<size_t>(y) * kCanvasW + x]);
        EXPECT_EQ(0, d->selectionMask[static_cast<size_t>(y) * kCanvasW + x - 1]);
        EXPECT_TRUE(IsOutlineColor(FramePixel(d, x - 1, y))) << std::hex << FramePixel(d, x - 1, y);
    }
    int32_t Selected(DocumentWindow* d, int32_t x, int32_t y)
    {
        return d->selectionMask[static_cast<size_t>(y) * kCanvasW + x];
    }

    FakeShell shell;
    TestFrame frame;
};

TEST_F(SelectionMdi, ToolsWithTheirCombineModesShowTheirOutline)
{
    DocumentWindow* d = OpenDocument();
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, d->frameBuffer);
    UpdateWindow(d->handle);
    ASSERT_TRUE(PumpUntil([&]() { return Screen(d, 150, 50) == 0x30B040u; }));
    EXPECT_FALSE(d->outlineDrawn);

    // Rectangle, replacing: (20, 20) to (79, 59).
    ASSERT_EQ(0, Release(d, kToolSelectRectangle, Event(d, 20, 20), Event(d, 79, 59), nullptr));
    EXPECT_EQ(60 * 40, d->selectionCount);
    EXPECT_TRUE(d->outlineDrawn);
    ExpectOutlineLeftOf(d, 20, 30);
    EXPECT_EQ(0xFFFFFFu, FramePixel(d, 40, 40));  // inside: the canvas
    EXPECT_EQ(0xFFFFFFu, FramePixel(d, 10, 30));  // away from it: the canvas

    // A second rectangle with Shift: added, (60, 40) to (119, 89).
    ASSERT_EQ(0, Release(d, kToolSelectRectangle, Event(d, 60, 40), Event(d, 119, 89, true), nullptr));
    EXPECT_EQ(60 * 40 + 60 * 50 - 20 * 20, d->selectionCount);
    ExpectOutlineLeftOf(d, 60, 70);
    // Where the two join there is no outline any more.
    EXPECT_EQ(0xFFFFFFu, FramePixel(d, 80, 45));

    // A lasso with Alt takes a triangle away from the first rectangle.
    TQHeapArray<POINT>* trail = new TQHeapArray<POINT>(GetMainHeap());
    const POINT points[] = {{25, 25}, {45, 25}, {25, 50}};
    for (const POINT& p : points) ASSERT_GE(trail->Add(p), 0);
    ASSERT_EQ(0, Release(d, kToolLasso, Event(d, 25, 25), Event(d, 25, 50, false, true), trail));
    EXPECT_EQ(0, Selected(d, 30, 30));
    EXPECT_NE(0, Selected(d, 22, 30));
    // The outline runs on the taken pixels beside the kept ones.
    EXPECT_TRUE(IsOutlineColor(FramePixel(d, 25, 30))) << std::hex << FramePixel(d, 25, 30);

    // The magic wand with Shift adds the green disc (contiguous, exact).
    d->selectionOptions = SelectionToolOptions();
    ASSERT_EQ(0, Release(d, kToolMagicWand, Event(d, 150, 50), Event(d, 150, 50, true), nullptr));
    EXPECT_EQ(255, Selected(d, 150, 50));
    EXPECT_EQ(0, Selected(d, 150, 85));
    EXPECT_EQ(0x30B040u, FramePixel(d, 150, 50));
    // Right of the disc's rightmost pixel, (179, 50): the outline.
    EXPECT_TRUE(IsOutlineColor(FramePixel(d, 180, 50))) << std::hex << FramePixel(d, 180, 50);

    // The screen shows what the frame buffer holds.
    ASSERT_TRUE(PumpUntil([&]() { return Screen(d, 19, 30) == FramePixel(d, 19, 30); }));
    EXPECT_TRUE(IsOutlineColor(Screen(d, 19, 30)));
    EXPECT_TRUE(IsOutlineColor(Screen(d, 180, 50)));

    // Undo takes the disc away again, outline and all.
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(0, Selected(d, 150, 50));
    EXPECT_EQ(0xFFFFFFu, FramePixel(d, 180, 50));
    ASSERT_TRUE(d->Redo(false));
    EXPECT_TRUE(IsOutlineColor(FramePixel(d, 180, 50)));
    EXPECT_FALSE(d->modified);

    if (const char* hold = getenv("TQ_TEST_HOLD_MS")) {
        const DWORD until = GetTickCount() + static_cast<DWORD>(atoi(hold));
        while (static_cast<int32_t>(until - GetTickCount()) > 0) {
            Pump();
            Sleep(10);
        }
    }
}

} // namespace
