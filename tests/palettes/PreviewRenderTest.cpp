// The preview navigator's picture without a window: the fit of the whole
// canvas, the checkerboard, drawing a changed canvas rectangle only, and
// the canvas point under a click.
#include <gtest/gtest.h>

#include <vector>

#include "palettes/PreviewRender.h"

namespace {

TEST(PreviewFit, WholeCanvasScaledToFitAndCentred)
{
    struct Case {
        int32_t cw, ch, w, h;
        VMRect expected;
    } const cases[] = {
        {128, 128, 200, 100, VMRect(0, 32, 128, 96)},      // wide canvas: full width
        {100, 200, 100, 100, VMRect(0, 50, 100, 150)},     // tall window
        {200, 100, 50, 400, VMRect(94, 0, 106, 100)},      // tall canvas: full height
        {128, 128, 1, 5000, VMRect(63, 0, 64, 128)},       // at least one pixel wide
        {300, 150, 600, 300, VMRect(0, 0, 300, 150)},      // same aspect: the whole window
        {64, 64, 8, 8, VMRect(0, 0, 64, 64)},              // small canvases are enlarged
    };
    for (const Case& c : cases) {
        const VMRect r = FitPreviewImage(c.cw, c.ch, c.w, c.h);
        EXPECT_EQ(c.expected.left, r.left) << c.cw << "x" << c.ch << " " << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.top, r.top) << c.cw << "x" << c.ch << " " << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.right, r.right) << c.cw << "x" << c.ch << " " << c.w << "x" << c.h;
        EXPECT_EQ(c.expected.bottom, r.bottom) << c.cw << "x" << c.ch << " " << c.w << "x" << c.h;
    }
    const VMRect none = FitPreviewImage(128, 128, 0, 10);
    EXPECT_LT(none.right, none.left);
}

TEST(PreviewFit, CheckerboardOfEightPixelSquaresFromTheOrigin)
{
    EXPECT_EQ(kPreviewCheckerLight, PreviewCheckerColor(0, 0));
    EXPECT_EQ(kPreviewCheckerLight, PreviewCheckerColor(7, 7));
    EXPECT_EQ(kPreviewBackground, PreviewCheckerColor(8, 0));
    EXPECT_EQ(kPreviewBackground, PreviewCheckerColor(0, 8));
    EXPECT_EQ(kPreviewCheckerLight, PreviewCheckerColor(8, 8));
    EXPECT_EQ(kPreviewBackground, PreviewCheckerColor(-1, 0));
    EXPECT_EQ(kPreviewCheckerLight, PreviewCheckerColor(-8, -8));
}

class PreviewArea : public ::testing::Test {
protected:
    static constexpr int32_t kFrameW = 16;
    static constexpr int32_t kFrameH = 10;
    static constexpr uint32_t kSentinel = 0x12345678u;

    void SetUp() override
    {
        frame.assign(static_cast<size_t>(kFrameW * kFrameH), kSentinel);
        // A 4 x 2 canvas: red on the left half, blue on the right, one
        // transparent pixel at (3, 1), a half-transparent black at (2, 1).
        const uint32_t colours[8] = {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu,
                                     0xFFFF0000u, 0xFFFF0000u, 0x80000000u, 0x00000000u};
        for (uint32_t c : colours) canvas.push_back(Argb32ToColor64(c));
    }
    uint32_t At(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y * kFrameW + x)]; }
    bool Render(const VMRect& canvasRect, VMRect* covered)
    {
        return RenderPreviewArea(frame.data(), kFrameW, kFrameW, kFrameH, image, canvas.data(), 4, 2, canvasRect,
                                 covered);
    }

    std::vector<uint32_t> frame;
    std::vector<TQColor64> canvas;
    const VMRect image = VMRect(2, 3, 10, 7);  // each canvas pixel is 2 x 2
};

TEST_F(PreviewArea, WholeCanvasNearestNeighbourOverTheCheckerboard)
{
    VMRect covered;
    ASSERT_TRUE(Render(VMRect(0, 0, 4, 2), &covered));
    EXPECT_EQ(2, covered.left);
    EXPECT_EQ(3, covered.top);
    EXPECT_EQ(10, covered.right);
    EXPECT_EQ(7, covered.bottom);
    EXPECT_EQ(0xFFFF0000u, At(2, 3));
    EXPECT_EQ(0xFFFF0000u, At(5, 4));
    EXPECT_EQ(0xFF0000FFu, At(6, 3));
    EXPECT_EQ(0xFF0000FFu, At(9, 4));
    // The transparent pixel shows the checkerboard of the client position.
    EXPECT_EQ(PreviewCheckerColor(8, 5), At(8, 5));
    EXPECT_EQ(PreviewCheckerColor(9, 6), At(9, 6));
    // Half-transparent black over a light square shows about half of white.
    const uint32_t overLight = At(6, 5) & 0xFFu;
    EXPECT_EQ(kPreviewCheckerLight, PreviewCheckerColor(6, 5));
    EXPECT_NEAR(0x80, static_cast<int>(overLight), 2);
    EXPECT_EQ(0xFF000000u, At(6, 5) & 0xFF000000u);
    // Nothing outside the image rectangle.
    for (int32_t y = 0; y < kFrameH; ++y) {
        for (int32_t x = 0; x < kFrameW; ++x) {
            if (x >= 2 && x < 10 && y >= 3 && y < 7) continue;
            ASSERT_EQ(kSentinel, At(x, y)) << x << "," << y;
        }
    }
}

TEST_F(PreviewArea, OnlyTheChangedCanvasRectangleIsDrawn)
{
    VMRect covered;
    ASSERT_TRUE(Render(VMRect(1, 0, 2, 1), &covered));
    EXPECT_EQ(4, covered.left);
    EXPECT_EQ(3, covered.top);
    EXPECT_EQ(6, covered.right);
    EXPECT_EQ(5, covered.bottom);
    int32_t drawn = 0;
    for (uint32_t p : frame) drawn += p != kSentinel;
    EXPECT_EQ(4, drawn);
    EXPECT_EQ(0xFFFF0000u, At(4, 3));
    // Rectangles that miss the canvas, and no image: nothing drawn.
    EXPECT_FALSE(Render(VMRect(4, 0, 8, 2), &covered));
    EXPECT_FALSE(Render(VMRect(-5, -5, 0, 0), &covered));
    EXPECT_FALSE(RenderPreviewArea(frame.data(), kFrameW, kFrameW, kFrameH, VMRect(), canvas.data(), 4, 2,
                                   VMRect(0, 0, 4, 2), &covered));
    // Clipped to the canvas.
    ASSERT_TRUE(Render(VMRect(-3, 1, 99, 99), &covered));
    EXPECT_EQ(2, covered.left);
    EXPECT_EQ(5, covered.top);
    EXPECT_EQ(10, covered.right);
    EXPECT_EQ(7, covered.bottom);
}

TEST_F(PreviewArea, ClickPointsToTheCanvasPixelUnderIt)
{
    struct Case {
        int32_t x, y, cx, cy;
    } const cases[] = {
        {2, 3, 0, 0}, {3, 4, 0, 0}, {4, 3, 1, 0}, {9, 6, 3, 1},
        {10, 7, 4, 2},   // past the image: not clipped (the view clamps)
        {0, 0, -1, -1},  // left of and above it: towards the origin
    };
    for (const Case& c : cases) {
        VMPoint p;
        ASSERT_TRUE(PreviewPointToCanvas(image, 4, 2, c.x, c.y, &p));
        EXPECT_EQ(c.cx, p.x) << c.x << "," << c.y;
        EXPECT_EQ(c.cy, p.y) << c.x << "," << c.y;
    }
    VMPoint p;
    EXPECT_FALSE(PreviewPointToCanvas(VMRect(), 4, 2, 1, 1, &p));
}

} // namespace
