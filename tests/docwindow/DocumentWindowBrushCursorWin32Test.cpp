// The brush outline and the eyedropper of a windowless document with a
// frame buffer of its own: the outline drawn twice restores every pixel
// (diameters 1 and 4, nested hides and shows), it covers the documented
// square, its size comes from the brush, and the eyedropper takes the
// colour over black.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "DocumentInputSupportWin32.h"
#include "docwindow/geometry/ViewMapping.h"
#include "raster/surface/TQWin32DIB.h"

using namespace docwindowtest;

namespace {

class BrushCursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        canvas.Attach(*document, 32, 32);
        frame = new TQWin32DIB32();
        ASSERT_TRUE(frame->Create(64, 48));
        uint32_t* bits = static_cast<uint32_t*>(frame->GetBits());
        for (int32_t i = 0; i < 64 * 48; ++i) bits[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        document->frameBuffer = frame;
    }
    void TearDown() override
    {
        canvas.Detach();
        document.reset();  // the window base deletes the frame buffer
    }
    DocumentWindow& doc() { return *document; }
    std::vector<uint32_t> Pixels()
    {
        const uint32_t* bits = static_cast<const uint32_t*>(frame->GetBits());
        return std::vector<uint32_t>(bits, bits + 64 * 48);
    }
    // The area of the pixels that differ from before (right/bottom
    // exclusive); empty when none.
    VMRect Changed(const std::vector<uint32_t>& before)
    {
        const std::vector<uint32_t> now = Pixels();
        VMRect r;
        bool any = false;
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                if (now[static_cast<size_t>(y) * 64 + x] == before[static_cast<size_t>(y) * 64 + x]) continue;
                if (!any) r = VMRect(x, y, x + 1, y + 1);
                any = true;
                if (x < r.left) r.left = x;
                if (y < r.top) r.top = y;
                if (x + 1 > r.right) r.right = x + 1;
                if (y + 1 > r.bottom) r.bottom = y + 1;
            }
        }
        return r;
    }
    // Shows the outline of diameter d at (x, y).
    void ShowAt(int32_t d, int32_t x, int32_t y)
    {
        shell.brushSize = d;
        ASSERT_TRUE(doc().ShowBrushCursor(kToolBrush));
        VMPoint at(x, y);
        doc().MoveBrushCursor(&at);
    }

    InputShell shell;
    PlainCanvas canvas;
    TQWin32DIB32* frame = nullptr;
    std::unique_ptr<DocumentWindow> document;
};

TEST_F(BrushCursor, DrawnTwiceRestoresTheFrameBuffer)
{
    for (int32_t d : {1, 4, 9}) {
        const std::vector<uint32_t> before = Pixels();
        ShowAt(d, 30, 20);
        ASSERT_TRUE(doc().brushCursor.drawn);
        const VMRect changed = Changed(before);
        ASSERT_FALSE(changed.IsEmpty()) << d;
        // Within the documented square of the diameter.
        const VMRect square = BrushCursorArea(30, 20, d);
        EXPECT_GE(changed.left, square.left) << d;
        EXPECT_GE(changed.top, square.top) << d;
        EXPECT_LE(changed.right, square.right) << d;
        EXPECT_LE(changed.bottom, square.bottom) << d;
        if (d == 1) {
            EXPECT_EQ(VMRect(30, 20, 31, 21).left, changed.left);
            EXPECT_EQ(31, changed.right);
            EXPECT_EQ(21, changed.bottom);
        }
        // Each pixel changed by 128 in R, G and B.
        const uint32_t was = before[static_cast<size_t>(changed.top) * 64 + changed.left];
        const uint32_t now = Pixels()[static_cast<size_t>(changed.top) * 64 + changed.left];
        if (now != was) {
            EXPECT_EQ(0x808080u, (now ^ was) & 0x808080u);
        }
        // Moved: the old circle is gone, the new one drawn.
        VMPoint elsewhere(10, 10);
        doc().MoveBrushCursor(&elsewhere);
        EXPECT_TRUE(doc().brushCursor.drawn);
        const VMRect moved = Changed(before);
        EXPECT_LE(moved.right, BrushCursorArea(10, 10, d).right);
        doc().HideBrushCursor();
        EXPECT_EQ(0, doc().brushCursor.diameter);
        EXPECT_FALSE(doc().brushCursor.drawn);
        EXPECT_EQ(before, Pixels()) << d;
    }
}

TEST_F(BrushCursor, NestedHidesAndShows)
{
    const std::vector<uint32_t> before = Pixels();
    ShowAt(4, 25, 25);
    ASSERT_EQ(1, doc().brushCursor.balance);
    const std::vector<uint32_t> shown = Pixels();
    BrushCursorState& c = doc().brushCursor;
    // A press hides it, a nested hide and its show keep it hidden.
    c.balance -= 1;
    doc().ToggleBrushCursor(true, false, nullptr);
    EXPECT_EQ(before, Pixels());
    c.balance -= 1;
    doc().ToggleBrushCursor(true, false, nullptr);
    EXPECT_EQ(before, Pixels());
    c.balance += 1;
    doc().ToggleBrushCursor(true, false, nullptr);
    EXPECT_EQ(before, Pixels());
    // A move while hidden draws nothing.
    VMPoint at(25, 25);
    doc().MoveBrushCursor(&at);
    EXPECT_EQ(before, Pixels());
    // The release brings it back where it was.
    c.balance += 1;
    doc().ToggleBrushCursor(true, false, nullptr);
    EXPECT_EQ(shown, Pixels());
    // A second show of the same state changes nothing.
    doc().ToggleBrushCursor(true, false, nullptr);
    EXPECT_EQ(shown, Pixels());
    doc().HideBrushCursor();
    EXPECT_EQ(before, Pixels());
}

TEST_F(BrushCursor, ResizeKeepsItHiddenDuringADrag)
{
    const std::vector<uint32_t> before = Pixels();
    ShowAt(4, 25, 25);
    doc().brushCursor.balance -= 1;  // a press
    doc().ToggleBrushCursor(true, false, nullptr);
    VMPoint at(20, 20);
    doc().ResizeBrushCursor(8, &at);
    EXPECT_EQ(8, doc().brushCursor.diameter);
    EXPECT_EQ(0, doc().brushCursor.balance);
    EXPECT_EQ(before, Pixels());
    doc().brushCursor.balance += 1;  // the release
    doc().ToggleBrushCursor(true, false, nullptr);
    EXPECT_TRUE(doc().brushCursor.drawn);
    doc().HideBrushCursor();
    EXPECT_EQ(before, Pixels());
}

TEST_F(BrushCursor, MouseMovesResizeItWithTheBrush)
{
    const std::vector<uint32_t> before = Pixels();
    doc().canvasRect = VMRect(0, 0, 32, 32);
    ShowAt(6, 25, 25);
    shell.brushSize = 10;
    doc().OnMouseMove(nullptr, 0, MAKELPARAM(30, 20));
    EXPECT_EQ(10, doc().brushCursor.diameter);
    EXPECT_EQ(30, doc().brushCursor.position.x);
    EXPECT_TRUE(doc().brushCursor.drawn);
    // At 200 % the same brush is twice as large.
    doc().zoomPercent = 200;
    doc().OnMouseMove(nullptr, 0, MAKELPARAM(31, 21));
    EXPECT_EQ(20, doc().brushCursor.diameter);
    doc().HideBrushCursor();
    EXPECT_EQ(before, Pixels());
}

TEST_F(BrushCursor, SizeFromTheBrush)
{
    // The brush settings window's size at the zoom.
    shell.brushSize = 30;
    doc().zoomPercent = 25;
    doc().SetBrushCursorSize(0);
    EXPECT_EQ(8, doc().brushCursor.diameter);  // (25 x 30 + 99) / 100
    EXPECT_EQ(-8, doc().brushCursor.position.x);
    EXPECT_EQ(0, doc().brushCursor.balance);
    // No size from the window: the current brush rounded up.
    shell.brushSize = 0;
    shell.brushWindow = true;
    shell.brushObjectSize = 7.2f;
    doc().SetBrushCursorSize(0);
    EXPECT_EQ(8, doc().brushCursor.diameter);
    // No brush settings window: 16.
    shell.brushWindow = false;
    doc().SetBrushCursorSize(-1);
    EXPECT_EQ(16, doc().brushCursor.diameter);
    // Given.
    doc().SetBrushCursorSize(5);
    EXPECT_EQ(5, doc().brushCursor.diameter);
    doc().HideBrushCursor();
}

TEST_F(BrushCursor, OnlyBrushToolsShowIt)
{
    shell.brushSize = 5;
    EXPECT_FALSE(doc().ShowBrushCursor(kToolBucket));
    EXPECT_FALSE(doc().ShowBrushCursor(kToolHandScroll));
    EXPECT_EQ(0, doc().brushCursor.diameter);
    shell.tool = kToolFilterLast;
    EXPECT_TRUE(doc().ShowBrushCursor(-1));
    EXPECT_EQ(5, doc().brushCursor.diameter);
    EXPECT_EQ(1, doc().brushCursor.balance);
    // Already on: nothing changes.
    EXPECT_TRUE(doc().ShowBrushCursor(kToolLine));
    EXPECT_EQ(1, doc().brushCursor.balance);
    doc().HideBrushCursor();
    // Switched off, moving it does nothing.
    VMPoint at(5, 5);
    EXPECT_EQ(0, doc().MoveBrushCursor(&at));
    EXPECT_FALSE(doc().brushCursor.drawn);
}

TEST_F(BrushCursor, SwitchingOffErasesWhateverTheBalance)
{
    const std::vector<uint32_t> before = Pixels();
    ShowAt(4, 25, 25);
    doc().brushCursor.balance = 3;
    doc().HideBrushCursor();
    EXPECT_EQ(before, Pixels());
    EXPECT_EQ(0, doc().brushCursor.balance);
    // Deactivation switches it off too.
    ShowAt(4, 25, 25);
    doc().OnDocumentActivate(false, nullptr, false);
    EXPECT_EQ(0, doc().brushCursor.diameter);
    EXPECT_EQ(before, Pixels());
}

TEST_F(BrushCursor, Eyedropper)
{
    canvas.At(3, 4) = TQColor64{65280, 32768, 0, 65280};
    canvas.At(5, 6) = TQColor64{65280, 32768, 0, 256};
    doc().PickColor(VMPoint(3, 4));
    doc().PickColor(VMPoint(5, 6));   // nearly transparent
    doc().PickColor(VMPoint(-1, 4));  // outside
    doc().PickColor(VMPoint(32, 4));
    doc().PickColor(VMPoint(3, 32));
    ASSERT_EQ(1u, shell.pickedColors.size());
    EXPECT_EQ(0xFFFF8000u, shell.pickedColors[0]);
    // Without a canvas nothing is picked.
    canvas.Detach();
    doc().PickColor(VMPoint(3, 4));
    EXPECT_EQ(1u, shell.pickedColors.size());
}

} // namespace
