// View layout, zoom and scrolling of a windowless document with a frame
// buffer of a chosen client size: the centred small canvas with its grey
// margin, the 128-pixel allowance at both ends of the scroll range, zoom
// steps that keep the view centre, centring on a point, and the rendered
// rectangle that RenderView reports.
#include <gtest/gtest.h>

#include <vector>

#include "DocumentFixtureWin32.h"
#include "docwindow/pixels/ViewRender.h"
#include "raster/surface/TQWin32DIB.h"

using docwindowtest::WindowlessDocument;

namespace {

class DocumentView : public WindowlessDocument {
protected:
    // A canvas of w x h in a client area of cw x ch.
    void Make(int32_t w, int32_t h, int32_t cw, int32_t ch, uint32_t colour = 0xFF3060A0u)
    {
        ASSERT_TRUE(MakeCanvas(w, h, colour));
        doc().clientWidth = cw;
        doc().clientHeight = ch;
        ASSERT_TRUE(doc().CreateFrameBuffer());
        ASSERT_NE(nullptr, doc().frameBuffer);
        ASSERT_NE(nullptr, doc().saveUnder);
    }
    uint32_t Frame(int32_t x, int32_t y)
    {
        const uint32_t* bits = static_cast<const uint32_t*>(doc().frameBuffer->GetBits());
        return bits[static_cast<size_t>(y) * doc().frameBuffer->GetWidth() + x];
    }
};

TEST_F(DocumentView, SmallCanvasIsCentredInAGreyMargin)
{
    Make(40, 30, 400, 300);
    const DocumentWindow& d = doc();
    // 40 + 256 and 30 + 256 fit: neither axis scrolls.
    EXPECT_GE(static_cast<int32_t>(d.horzScroll.nPage), d.horzScroll.nMax + 1);
    EXPECT_GE(static_cast<int32_t>(d.vertScroll.nPage), d.vertScroll.nMax + 1);
    EXPECT_EQ(180, d.canvasRect.left);
    EXPECT_EQ(135, d.canvasRect.top);
    EXPECT_EQ(220, d.canvasRect.right);
    EXPECT_EQ(165, d.canvasRect.bottom);
    EXPECT_EQ(0, d.visibleRange.left);
    EXPECT_EQ(39, d.visibleRange.right);
    EXPECT_EQ(kViewMarginColor, Frame(0, 0));
    EXPECT_EQ(kViewMarginColor, Frame(179, 140));
    EXPECT_EQ(kViewMarginColor, Frame(220, 140));
    EXPECT_EQ(kViewMarginColor, Frame(200, 134));
    EXPECT_EQ(kViewMarginColor, Frame(200, 165));
    EXPECT_EQ(kViewMarginColor, Frame(399, 299));
    EXPECT_EQ(0xFF3060A0u, Frame(180, 135));
    EXPECT_EQ(0xFF3060A0u, Frame(219, 164));
}

TEST_F(DocumentView, ScrollRangeEndsShow128PixelsOfMargin)
{
    Make(1000, 800, 400, 300);
    DocumentWindow& d = doc();
    EXPECT_EQ(1256, d.horzScroll.nMax + 1);
    EXPECT_EQ(400u, d.horzScroll.nPage);
    // Centred on the canvas centre.
    EXPECT_EQ(500 - 200 + 128, d.horzScroll.nPos);
    EXPECT_EQ(500, d.viewCentre[0]);
    EXPECT_EQ(400, d.viewCentre[1]);
    d.horzScroll.nPos = 0;
    d.UpdateViewLayout();
    EXPECT_EQ(128, d.canvasRect.left);
    EXPECT_EQ(kViewMarginColor, Frame(127, 150));
    EXPECT_EQ(0xFF3060A0u, Frame(128, 150));
    d.horzScroll.nPos = 1256 - 400;
    d.UpdateViewLayout();
    EXPECT_EQ(400 - 128, d.canvasRect.right);
    EXPECT_EQ(0xFF3060A0u, Frame(271, 150));
    EXPECT_EQ(kViewMarginColor, Frame(272, 150));
    EXPECT_EQ(999, d.visibleRange.right);
}

TEST_F(DocumentView, ZoomStepsKeepTheViewCentre)
{
    // A 256-pixel client: the range's allowance keeps every step unclamped.
    Make(1000, 800, 256, 256);
    DocumentWindow& d = doc();
    d.CenterViewOn(VMPoint(300, 200));
    ASSERT_EQ(300, d.viewCentre[0]);
    ASSERT_EQ(200, d.viewCentre[1]);
    for (int32_t step : {6, 13, 0, 2, 4}) {
        SCOPED_TRACE(step);
        d.SetZoom(step);
        EXPECT_EQ(step, d.zoomStep);
        EXPECT_EQ(kZoomPercents[step], d.zoomPercent);
        EXPECT_NEAR(300, d.viewCentre[0], 10);
        EXPECT_NEAR(200, d.viewCentre[1], 10);
        EXPECT_EQ(kZoomPercents[step], shell.zoomShown.back());
    }
    EXPECT_EQ(300, d.viewCentre[0]);
    EXPECT_EQ(200, d.viewCentre[1]);
}

TEST_F(DocumentView, ZoomRefusesOutOfRangeDuringADragAndWithoutCanvas)
{
    Make(100, 100, 200, 200);
    DocumentWindow& d = doc();
    d.SetZoom(14);
    d.SetZoom(-1);
    EXPECT_EQ(4, d.zoomStep);
    d.toolInProgress = kToolBrush;
    d.SetZoom(5);
    EXPECT_EQ(4, d.zoomStep);
    d.toolInProgress = kToolIdle;
    EXPECT_TRUE(shell.zoomShown.empty());
    DocumentWindow empty(GetModuleHandleW(nullptr), &shell);
    empty.SetZoom(5);
    EXPECT_EQ(4, empty.zoomStep);
}

TEST_F(DocumentView, CentringOnAPointScrollsOnlyScrollingAxes)
{
    Make(1000, 60, 400, 320);
    DocumentWindow& d = doc();
    const int32_t top = d.canvasRect.top;
    d.CenterViewOn(VMPoint(900, 10));
    EXPECT_EQ(900, d.viewCentre[0]);
    EXPECT_EQ(top, d.canvasRect.top);  // the vertical axis does not scroll
    // Near the end the position stops at the range's end.
    d.CenterViewOn(VMPoint(1000, 10));
    EXPECT_EQ(1256 - 400, d.horzScroll.nPos);
}

TEST_F(DocumentView, RenderedRectangleIsReportedAndGrownForAFullRedraw)
{
    Make(40, 30, 400, 300);
    DocumentWindow& d = doc();
    VMRect out;
    d.RenderView(&out, VMRect(2, 3, 12, 13), false, true, false, false, false);
    EXPECT_EQ(182, out.left);
    EXPECT_EQ(138, out.top);
    EXPECT_EQ(192, out.right);
    EXPECT_EQ(148, out.bottom);
    d.RenderView(&out, VMRect(2, 3, 12, 13), true, true, true, false, false);
    EXPECT_EQ(181, out.left);
    EXPECT_EQ(149, out.bottom);
    // A rectangle outside the canvas renders nothing.
    d.RenderView(&out, VMRect(50, 50, 60, 60), false, true, true, false, false);
    EXPECT_LE(out.right, out.left);
}

TEST_F(DocumentView, FullRedrawAtTheEdgesRepaintsTheFrameOutsideTheCanvas)
{
    Make(40, 30, 400, 300);
    DocumentWindow& d = doc();
    d.frameBuffer->FillRect(0, 0, 400, 300, 0xFF000000u);
    d.RenderView(nullptr, VMRect(0, 0, 40, 30), false, true, true, false, false);
    EXPECT_EQ(kViewMarginColor, Frame(179, 140));
    EXPECT_EQ(kViewMarginColor, Frame(220, 140));
    EXPECT_EQ(kViewMarginColor, Frame(200, 134));
    EXPECT_EQ(kViewMarginColor, Frame(200, 165));
    EXPECT_EQ(0xFF000000u, Frame(178, 140));  // only the one-pixel frame
    EXPECT_EQ(0xFF3060A0u, Frame(180, 135));
}

// A layer change repaints the whole canvas in the view, also while a
// selection is shown (the outline's own redraws write the selected pixels
// only): hiding a layer, and the selection tiled over the layer.
TEST_F(DocumentView, ALayerChangeRepaintsTheWholeViewAlsoWithASelection)
{
    Make(40, 30, 400, 300);
    DocumentWindow& d = doc();
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 40, 30), 0xFFE02020u));
    ASSERT_EQ(0, d.CompositeLayers(VMRect(0, 0, 40, 30), false, false, false));
    d.RenderView(nullptr, VMRect(0, 0, 40, 30), false, true, true, false, false);
    ASSERT_EQ(0xFFE02020u, Frame(200, 155));
    std::vector<uint8_t> mask(9, 255);
    d.SetSelectionMask(mask.data(), VMRect(2, 2, 5, 5), false);
    ASSERT_EQ(9, d.selectionCount);

    ASSERT_EQ(0, d.SetLayerVisible(0, 0, false));
    EXPECT_EQ(0xFF3060A0u, Frame(200, 155)) << "outside the selection too";
    EXPECT_EQ(0xFF3060A0u, Frame(183, 138));
    ASSERT_EQ(0, d.SetLayerVisible(0, 1, false));
    EXPECT_EQ(0xFFE02020u, Frame(200, 155));

    // Tiled: a blue pixel in the selection repeats over the whole layer.
    ASSERT_TRUE(Paint(Raster(0), VMRect(2, 2, 5, 5), 0xFF2020E0u));
    ASSERT_EQ(0, d.TileSelection(0));
    EXPECT_EQ(0xFF2020E0u, Frame(200, 155)) << "the tiles show at once";
    EXPECT_EQ(0xFF2020E0u, Frame(219, 164));
}

TEST_F(DocumentView, ResizedClientMakesNewBuffersAndLaysOutAgain)
{
    Make(40, 30, 400, 300);
    DocumentWindow& d = doc();
    d.clientWidth = 100;
    d.clientHeight = 80;
    ASSERT_TRUE(d.CreateFrameBuffer());
    EXPECT_EQ(100, d.frameBuffer->GetWidth());
    EXPECT_EQ(100, d.saveUnder->GetWidth());
    // 40 + 256 no longer fits: the view scrolls.
    EXPECT_LT(static_cast<int32_t>(d.horzScroll.nPage), d.horzScroll.nMax + 1);
    d.clientWidth = 0;
    EXPECT_FALSE(d.CreateFrameBuffer());
}

TEST_F(DocumentView, StrokeAreaMessageWithoutWorkerDoesNothing)
{
    Make(40, 30, 100, 100);
    EXPECT_EQ(0, doc().OnAppMessage(nullptr, kStrokeAreaMessage, 0, 0));
}

} // namespace
