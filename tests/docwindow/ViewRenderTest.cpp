// The view's pixel walk: expected frame-buffer pixels at 50, 100 and 400 %
// with the checkerboard, the grid and the selection outline; reduced views
// averaged by alpha; partial redraws that leave unselected pixels alone.
#include "docwindow/pixels/ViewRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster/pixels/TQPixelKernels.h"

namespace {

const uint32_t kSentinel = 0x12345678u;

// A canvas, a frame buffer and a job that maps one onto the other with the
// canvas origin at (ox, oy) and covers the whole canvas.
struct View {
    View(int32_t w, int32_t h, int32_t zoom, int32_t ox = 3, int32_t oy = 2, int32_t frameW = 40, int32_t frameH = 30)
        : canvas(static_cast<size_t>(w) * h, TQColor64{0, 0, 0, 0}), frame(static_cast<size_t>(frameW) * frameH, kSentinel),
          selection(static_cast<size_t>(w) * h, 0), above(static_cast<size_t>(w) * 16, 0)
    {
        job.composite = canvas.data();
        job.canvasWidth = w;
        job.canvasHeight = h;
        job.frame = frame.data();
        job.frameStride = frameW;
        job.frameHeight = frameH;
        job.zoom = zoom;
        job.originX = ox;
        job.originY = oy;
        job.canvasRight = ox + w * zoom / 100;
        job.canvasBottom = oy + h * zoom / 100;
        job.left = ox;
        job.top = oy;
        job.right = job.canvasRight;
        job.bottom = job.canvasBottom;
        job.aboveRow = above.data();
    }
    void Fill(uint32_t argb)
    {
        for (TQColor64& p : canvas) p = Argb32ToColor64(argb);
    }
    void Set(int32_t x, int32_t y, uint32_t argb) { canvas[static_cast<size_t>(y) * job.canvasWidth + x] = Argb32ToColor64(argb); }
    // Selects the inclusive rectangle.
    void Select(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x) selection[static_cast<size_t>(y) * job.canvasWidth + x] = 255;
        job.selection = selection.data();
        job.selectionBounds = VMRect(l, t, r, b);
        job.drawOutline = true;
    }
    uint32_t At(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y) * job.frameStride + x]; }

    std::vector<TQColor64> canvas;
    std::vector<uint32_t> frame;
    std::vector<uint8_t> selection;
    std::vector<uint8_t> above;
    ViewRenderJob job;
};

uint32_t Opaque(uint32_t argb)
{
    return 0xFF000000u | argb;
}

TEST(ViewRender, HundredPercentCopiesOpaquePixelsAndTouchesNothingOutside)
{
    View v(4, 3, 100);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) v.Set(x, y, 0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 60));
    RenderViewPixels(v.job);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 60), v.At(3 + x, 2 + y));
    EXPECT_EQ(kSentinel, v.At(2, 2));
    EXPECT_EQ(kSentinel, v.At(7, 2));
    EXPECT_EQ(kSentinel, v.At(3, 1));
    EXPECT_EQ(kSentinel, v.At(3, 5));
}

TEST(ViewRender, CheckerboardSquaresOfEightCanvasPixelsAndFourAtTenPercent)
{
    // A transparent canvas shows white and light grey squares.
    struct Case {
        int32_t zoom;
        int32_t side;  // canvas pixels per square
    };
    for (const Case& c : {Case{100, 8}, Case{25, 8}, Case{400, 8}, Case{10, 4}}) {
        SCOPED_TRACE(c.zoom);
        const int32_t w = 40;
        View v(w, w, c.zoom, 0, 0, w * c.zoom / 100 + 4, w * c.zoom / 100 + 4);
        RenderViewPixels(v.job);
        // The first canvas pixel a view pixel covers decides its colour.
        for (int32_t vy = 0; vy < v.job.bottom; ++vy) {
            for (int32_t vx = 0; vx < v.job.right; ++vx) {
                const int32_t x = vx * 100 / c.zoom, y = vy * 100 / c.zoom;
                const bool dark = ((x / c.side) + (y / c.side)) % 2 == 1;
                ASSERT_EQ(dark ? kCheckerDark : kCheckerLight, v.At(vx, vy)) << vx << "," << vy;
            }
        }
    }
}

TEST(ViewRender, FiftyPercentAveragesByAlphaSoHalfCoveredWhiteStaysWhite)
{
    // The 2 x 2 block at (8, 0): two opaque white, two transparent. Its view
    // pixel lies on a dark checker square.
    View v(16, 2, 50, 0, 0, 16, 4);
    v.Set(8, 0, 0xFFFFFFFFu);
    v.Set(9, 1, 0xFFFFFFFFu);
    RenderViewPixels(v.job);
    // White at alpha 127 (not colour 127) before the checkerboard goes
    // behind it.
    const TQColor64 sample = {255 << 8, 255 << 8, 255 << 8, 127 << 8};
    EXPECT_EQ(ViewPixelWord(sample, kCheckerDark, false, TQColor64{}), v.At(4, 0));
    TQColor64 expected = sample;
    BlendColorUnder(expected, kCheckerDark);
    EXPECT_EQ(0xFF000000u | ((expected.r + 127u) >> 8) << 16 | ((expected.g + 127u) >> 8) << 8 | ((expected.b + 127u) >> 8),
              v.At(4, 0));
    // 223: lighter than the grey it stands on (an average of colour sums
    // without the alpha weights would give 159, darker than the grey).
    EXPECT_EQ(223u, v.At(4, 0) & 0xFF);
    // An opaque 2 x 2 block of two colours averages them.
    View u(2, 2, 50, 0, 0, 4, 4);
    u.Set(0, 0, 0xFFFF0000u);
    u.Set(1, 0, 0xFFFF0000u);
    u.Set(0, 1, 0xFF0000FFu);
    u.Set(1, 1, 0xFF0000FFu);
    RenderViewPixels(u.job);
    EXPECT_EQ(0xFF800080u, u.At(0, 0));
}

TEST(ViewRender, SeventyFivePercentWeightsByCoveredArea)
{
    // View pixel 0 covers canvas column 0 for 75 units and column 1 for 25.
    View v(4, 4, 75, 0, 0, 8, 8);
    v.Fill(0xFF000000u);
    v.Set(0, 0, 0xFFFFFFFFu);
    RenderViewPixels(v.job);
    // 75 x 75 of the 100 x 100 units are white: 576 of 1024.
    EXPECT_EQ(Opaque(0x8F8F8F), v.At(0, 0));
}

TEST(ViewRender, GridLinesOnePixelWideNeverAtZero)
{
    struct Case {
        int32_t zoom;
        int32_t spacing;
    };
    for (const Case& c : {Case{100, 4}, Case{400, 4}, Case{50, 4}}) {
        SCOPED_TRACE(c.zoom);
        const int32_t w = 16;
        View v(w, w, c.zoom, 0, 0, w * c.zoom / 100 + 2, w * c.zoom / 100 + 2);
        v.Fill(0xFFFFFFFFu);
        v.job.gridOn = true;
        v.job.gridWidth = c.spacing;
        v.job.gridHeight = c.spacing;
        v.job.gridColor = 0xFF000000u;
        RenderViewPixels(v.job);
        const int32_t step = c.spacing * c.zoom / 100;
        for (int32_t vy = 0; vy < v.job.bottom; ++vy) {
            for (int32_t vx = 0; vx < v.job.right; ++vx) {
                const bool line = (vx > 0 && vx % step == 0) || (vy > 0 && vy % step == 0);
                ASSERT_EQ(line ? Opaque(0x000000) : Opaque(0xFFFFFF), v.At(vx, vy)) << vx << "," << vy;
            }
        }
    }
}

TEST(ViewRender, TranslucentGridColourBlendsOverThePixel)
{
    View v(8, 8, 100, 0, 0, 8, 8);
    v.Fill(0xFFFFFFFFu);
    v.job.gridOn = true;
    v.job.gridWidth = 4;
    v.job.gridHeight = 4;
    v.job.gridColor = 0x3FFF0000u;
    RenderViewPixels(v.job);
    TQColor64 expected = Argb32ToColor64(0xFFFFFFFFu);
    BlendPixelOver(expected, Argb32ToColor64(0x3FFF0000u), false);
    EXPECT_EQ(ViewPixelWord(Argb32ToColor64(0xFFFFFFFFu), kCheckerLight, true, Argb32ToColor64(0x3FFF0000u)), v.At(4, 1));
    EXPECT_EQ(0xFFu, v.At(4, 1) >> 24);
    EXPECT_EQ(0xFFu, (v.At(4, 1) >> 16) & 0xFF);
    EXPECT_LT(v.At(4, 1) & 0xFF, 0xFFu);
    EXPECT_EQ(Opaque(0xFFFFFF), v.At(3, 1));
}

// Selection of canvas pixels (2..4, 1..3) at 100 %, origin (3, 2): the
// outline runs around it in the eight-step pattern.
TEST(ViewRender, SelectionOutlineAtHundredPercent)
{
    View v(8, 6, 100);
    v.Fill(0xFF808080u);
    v.Select(2, 1, 4, 3);
    v.job.outlinePhase = 2;
    RenderViewPixels(v.job);
    const int32_t ox = 3, oy = 2, phase = 2;
    auto colour = [](int32_t value) { return kOutlineColors[static_cast<uint32_t>(value) & 7u]; };
    for (int32_t x = 2; x <= 4; ++x) {
        const int32_t vx = ox + x;
        EXPECT_EQ(colour(vx - phase - 1), v.At(vx, oy + 0)) << x;  // above the top row
        EXPECT_EQ(colour(vx - phase), v.At(vx, oy + 4)) << x;      // below the bottom row
    }
    for (int32_t y = 1; y <= 3; ++y) {
        const int32_t vy = oy + y;
        EXPECT_EQ(colour(vy - phase - 1), v.At(ox + 1, vy)) << y;  // left of the left column
        EXPECT_EQ(colour(vy - phase), v.At(ox + 5, vy)) << y;      // right of the right column
    }
    // Inside and away from the outline the pixels are the canvas.
    EXPECT_EQ(Opaque(0x808080), v.At(ox + 3, oy + 2));
    EXPECT_EQ(Opaque(0x808080), v.At(ox + 7, oy + 5));
    EXPECT_EQ(Opaque(0x808080), v.At(ox + 0, oy + 0));
}

TEST(ViewRender, SelectionOutlineAtFourHundredPercentFollowsViewPixels)
{
    View v(4, 4, 400, 0, 0, 20, 20);
    v.Fill(0xFF808080u);
    v.Select(1, 1, 2, 2);
    RenderViewPixels(v.job);
    auto colour = [](int32_t value) { return kOutlineColors[static_cast<uint32_t>(value) & 7u]; };
    // The top edge lies on view row 3, one view pixel above the selection's
    // first row (canvas row 1 = view rows 4..7), for every view column.
    for (int32_t vx = 4; vx < 12; ++vx) EXPECT_EQ(colour(vx - 1), v.At(vx, 3)) << vx;
    // Below: view row 12, the first row of canvas row 3.
    for (int32_t vx = 4; vx < 12; ++vx) EXPECT_EQ(colour(vx), v.At(vx, 12)) << vx;
    for (int32_t vy = 4; vy < 12; ++vy) {
        EXPECT_EQ(colour(vy - 1), v.At(3, vy)) << vy;
        EXPECT_EQ(colour(vy), v.At(12, vy)) << vy;
    }
    EXPECT_EQ(Opaque(0x808080), v.At(5, 5));
    EXPECT_EQ(Opaque(0x808080), v.At(13, 13));
}

TEST(ViewRender, OutlineAtTheCanvasEdgeIsDrawnOutsideIt)
{
    // A selection reaching the right and bottom edges puts the outline on
    // the margin just outside the canvas.
    View v(4, 4, 100, 2, 2, 10, 10);
    v.Fill(0xFF808080u);
    v.Select(2, 2, 3, 3);
    RenderViewPixels(v.job);
    auto colour = [](int32_t value) { return kOutlineColors[static_cast<uint32_t>(value) & 7u]; };
    EXPECT_EQ(colour(4 + 1), v.At(6, 4));  // right of (3, 2)
    EXPECT_EQ(colour(5 + 1), v.At(5, 6));  // below (3, 3)
}

TEST(ViewRender, PartialRedrawLeavesUnselectedPixelsAlone)
{
    View v(8, 6, 100);
    v.Fill(0xFF204060u);
    v.Select(2, 1, 4, 3);
    v.job.fullRedraw = false;
    RenderViewPixels(v.job);
    // Selected pixels are written; the outline is drawn beside them;
    // unselected pixels away from the outline keep their frame content.
    EXPECT_EQ(Opaque(0x204060), v.At(3 + 3, 2 + 2));
    EXPECT_EQ(kSentinel, v.At(3 + 7, 2 + 5));
    EXPECT_EQ(kSentinel, v.At(3 + 0, 2 + 5));
    EXPECT_NE(kSentinel, v.At(3 + 1, 2 + 2));  // outline left of column 2
}

TEST(ViewRender, WithoutWritePixelsOnlyTheOutlineChanges)
{
    View v(8, 6, 100);
    v.Fill(0xFF204060u);
    v.Select(2, 1, 4, 3);
    v.job.writePixels = false;
    RenderViewPixels(v.job);
    EXPECT_EQ(kSentinel, v.At(3 + 3, 2 + 2));
    EXPECT_EQ(kOutlineColors[static_cast<uint32_t>(3 + 3 - 0 - 1) & 7u], v.At(3 + 3, 2 + 0));
}

TEST(ViewRender, RectangleInsideTheCanvasRendersOnlyItsPixels)
{
    View v(8, 8, 200, 0, 0, 16, 16);
    v.Fill(0xFF112233u);
    v.job.left = 4;
    v.job.top = 6;
    v.job.right = 8;
    v.job.bottom = 8;
    RenderViewPixels(v.job);
    for (int32_t vy = 0; vy < 16; ++vy) {
        for (int32_t vx = 0; vx < 16; ++vx) {
            const bool inside = vx >= 4 && vx < 8 && vy >= 6 && vy < 8;
            ASSERT_EQ(inside ? Opaque(0x112233) : kSentinel, v.At(vx, vy)) << vx << "," << vy;
        }
    }
}

} // namespace

namespace {

// The quick walks (no grid, no outline) give the pixels of the general one
// at every zoom step, for translucent pixels and partial rectangles too.
TEST(ViewRender, QuickWalksMatchTheGeneralWalk)
{
    const int32_t w = 37, h = 29;
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int32_t zoom : {10, 25, 50, 75, 100, 200, 300, 400, 1600}) {
        SCOPED_TRACE(zoom);
        const int32_t fw = w * zoom / 100 + 9, fh = h * zoom / 100 + 7;
        View quick(w, h, zoom, 5, 3, fw, fh);
        for (TQColor64& p : quick.canvas) {
            const uint32_t v = next();
            const uint32_t alpha = (v & 3) == 0 ? 0u : (v & 3) == 1 ? 255u : (v >> 4) & 0xFF;
            p = Argb32ToColor64(alpha << 24 | (next() & 0xFFFFFF));
        }
        View general(w, h, zoom, 5, 3, fw, fh);
        general.canvas = quick.canvas;
        general.job.composite = general.canvas.data();
        general.job.gridOn = true;  // lines never reached: the general walk without any
        general.job.gridWidth = 100000;
        general.job.gridHeight = 100000;
        for (const VMRect& r : {VMRect(0, 0, w, h), VMRect(3, 2, 17, 11), VMRect(20, 14, w, h)}) {
            for (View* v : {&quick, &general}) {
                v->job.left = zoom * r.left / 100 + 5;
                v->job.top = zoom * r.top / 100 + 3;
                v->job.right = zoom * r.right / 100 + 5;
                v->job.bottom = zoom * r.bottom / 100 + 3;
                std::fill(v->frame.begin(), v->frame.end(), kSentinel);
                RenderViewPixels(v->job);
            }
            ASSERT_EQ(general.frame, quick.frame) << r.left << "," << r.top;
        }
    }
}

} // namespace
