// Tests of the drawn colour items: the HSV conversions, the geometry and
// picks of the swatch button, the colour pair and the two pickers on their
// frame buffers (unbound, no window), and the items in a dialog driven by
// real mouse messages.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "TQWin32DialogTestSupport.h"
#include "TQWin32DrawnItemTestSupport.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemColorPicker.h"
#include "win32/TQWin32DialogItemPictureList.h"

using namespace tqdrawntest;
using tqdialogtest::LogCollector;
using tqwin32test::DrainQuit;
using tqwin32test::PumpMessages;
using tqwin32test::Watchdog;

namespace {

uint32_t Hue(uint32_t packed)
{
    return packed & 0x1FF;
}
uint32_t Saturation(uint32_t packed)
{
    return (packed >> 9) & 0xFF;
}
uint32_t Value(uint32_t packed)
{
    return (packed >> 17) & 0xFF;
}

// Index 0 is red, 1 green and 2 blue, through shifts of 16, 8 and 0. The alpha byte is out of
// reach for these indices.
int32_t Channel(uint32_t colour, int32_t i)
{
    return static_cast<int32_t>((colour >> (16 - 8 * i)) & 0xFF);
}

} // namespace

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

TEST(DrawnItemHSV, ConversionsOverTheEdgesAndEverySector)
{
    struct ToHSV {
        uint32_t colour;
        uint32_t hue, saturation, value;
    };
    // 0x00FF0080 shows the wrap below red: 60 x (0 - 128) / 255 is -30 after truncation, and
    // adding 360 gives 330. The last row carries alpha 0xFF, which must not leak into the result.
    const ToHSV toHsv[] = {
        {0x00FF0000, 0, 255, 255}, {0x00808080, 0, 0, 128},   {0x00FF00FF, 300, 255, 255},
        {0x000000FF, 240, 255, 255}, {0x00FF8000, 30, 255, 255}, {0x000080FF, 210, 255, 255},
        {0x00FF0080, 330, 255, 255}, {0x00000000, 0, 0, 0},     {0xFFFFFF00, 60, 255, 255},
    };
    for (const ToHSV& c : toHsv) {
        const uint32_t packed = RGBToHSV(c.colour);
        EXPECT_EQ(Hue(packed), c.hue) << std::hex << c.colour;
        EXPECT_EQ(Saturation(packed), c.saturation) << std::hex << c.colour;
        EXPECT_EQ(Value(packed), c.value) << std::hex << c.colour;
        EXPECT_EQ(packed >> 25, 0u);
    }
    struct ToRGB {
        int32_t hue, saturation, value;
        uint32_t colour;
    };
    // Half a sector comes out as 0x80 in rising and falling channels alike. In the last row the
    // low channels are 200 x (255 - 128) / 255 = 99, which is 0x63.
    const ToRGB toRgb[] = {
        {0, 0, 200, 0xFFC8C8C8},    {120, 255, 255, 0xFF00FF00}, {30, 255, 255, 0xFFFF8000},
        {90, 255, 255, 0xFF80FF00}, {150, 255, 255, 0xFF00FF80}, {210, 255, 255, 0xFF0080FF},
        {270, 255, 255, 0xFF8000FF}, {330, 255, 255, 0xFFFF0080}, {0, 128, 200, 0xFFC86363},
    };
    for (const ToRGB& c : toRgb) {
        EXPECT_EQ(HSVToRGB(c.hue, c.saturation, c.value), c.colour) << c.hue << "," << c.saturation << "," << c.value;
    }
}

// RGB → packed HSV → RGB keeps the largest and the smallest channel; the
// middle one moves by at most what one degree of hue spans.
TEST(DrawnItemHSV, RoundTripOfRandomColoursIsWithinOneUnit)
{
    // The fixed seed gives the same colours on each run, so a failing colour can be reproduced.
    std::mt19937 random(20240611u);
    for (int32_t n = 0; n < 20000; ++n) {
        const uint32_t colour = static_cast<uint32_t>(random()) & 0x00FFFFFF;
        const uint32_t packed = RGBToHSV(colour);
        const uint32_t back = HSVToRGB(static_cast<int32_t>(Hue(packed)), static_cast<int32_t>(Saturation(packed)),
                                       static_cast<int32_t>(Value(packed)));
        ASSERT_EQ(back >> 24, 0xFFu);
        int32_t high = 0;
        int32_t low = 0;
        // Finds the positions of the largest and smallest channel. The comparisons are strict, so
        // a tie keeps the earlier index and a grey leaves both at 0.
        for (int32_t i = 1; i < 3; ++i) {
            if (Channel(colour, i) > Channel(colour, high)) high = i;
            if (Channel(colour, i) < Channel(colour, low)) low = i;
        }
        ASSERT_EQ(Channel(back, high), Channel(colour, high)) << std::hex << colour;
        ASSERT_EQ(Channel(back, low), Channel(colour, low)) << std::hex << colour;
        // The three indices add up to 3, so high 0 and low 2 leave 1. For a grey this gives 3,
        // which is no channel, and the next line skips the round before it is used.
        const int32_t middle = 3 - high - low;
        if (high == low) continue;
        const int32_t span = Channel(colour, high) - Channel(colour, low);
        // Adding 59 rounds the division up: a span of 255 allows a difference of 5, a span of 60
        // allows 1.
        ASSERT_LE(abs(Channel(back, middle) - Channel(colour, middle)), (span + 59) / 60) << std::hex << colour;
    }
}

// ---------------------------------------------------------------------------
// Geometry and picks on the frame buffer (no window)
// ---------------------------------------------------------------------------

class DrawnBufferTest : public ::testing::Test {
protected:
    KnownColors colors;
    EventReceiver receiver;
    uint32_t Face() const { return DialogColorTable[0]; }
    uint32_t Dark() const { return DialogColorTable[5]; }
};

TEST_F(DrawnBufferTest, ColourButtonFramesItsColourAndShowsNothingBelowFourPixels)
{
    TQWin32DialogItemColorButton button(1, 0xFF123456);
    ASSERT_TRUE(button.CreateFrameBufferOfSize(20, 12));
    // The frame is two pixels wide. The outer ring takes entry 4 at the top left and 5 at the
    // bottom right, the inner ring 2 and 3, which leaves x 2 to 17 and y 2 to 9 for the colour.
    EXPECT_EQ(button.PixelAt(0, 0), DialogColorTable[4]);
    EXPECT_EQ(button.PixelAt(19, 11), DialogColorTable[5]);
    EXPECT_EQ(button.PixelAt(1, 1), DialogColorTable[2]);
    EXPECT_EQ(button.PixelAt(18, 10), DialogColorTable[3]);
    EXPECT_EQ(button.PixelAt(2, 2), 0xFF123456u);
    EXPECT_EQ(button.PixelAt(17, 9), 0xFF123456u);

    TQWin32DialogItemColorButton tiny(2, 0xFF123456);
    ASSERT_TRUE(tiny.CreateFrameBufferOfSize(3, 3));
    // Two pixels of frame on both sides need a size of 4, so at 3 x 3 the background alone is
    // left.
    for (uint32_t pixel : Pixels(tiny)) EXPECT_EQ(pixel, Face());
    // A background colour of its own replaces entry 0.
    tiny.SetBackgroundColor(0xFF0000FF);
    tiny.Draw();
    EXPECT_EQ(tiny.PixelAt(1, 1), 0xFF0000FFu);
}

TEST_F(DrawnBufferTest, ColourSelectorSwatchesOverlapWithTheActiveOneOnTop)
{
    TQWin32DialogItemColorSelector selector(1, 0xFF112233, 0xFFDDEEFF);
    ASSERT_TRUE(selector.CreateFrameBufferOfSize(66, 60));
    // c = 10: squares of 40, swatch 0 at (3, 0), swatch 1 at (23, 20).
    EXPECT_EQ(selector.swatchSize, 40);
    // The pair spans 60 pixels, 40 plus an offset of 20. In a width of 66 that leaves a margin of
    // (66 - 60) / 2 = 3, in a height of 60 none.
    EXPECT_EQ(selector.swatchOrigin[0].x, 3);
    EXPECT_EQ(selector.swatchOrigin[0].y, 0);
    EXPECT_EQ(selector.swatchOrigin[1].x, 23);
    EXPECT_EQ(selector.swatchOrigin[1].y, 20);
    EXPECT_EQ(selector.PixelAt(10, 10), 0xFF112233u);
    EXPECT_EQ(selector.PixelAt(55, 55), 0xFFDDEEFFu);
    EXPECT_EQ(selector.PixelAt(33, 30), 0xFF112233u);  // the overlap: swatch 0 is active
    EXPECT_EQ(selector.PixelAt(1, 50), Face());
    // Setting the field does not touch the buffer, so Draw has to run before the overlap can
    // change.
    selector.activeIndex = 1;
    selector.Draw();
    EXPECT_EQ(selector.PixelAt(33, 30), 0xFFDDEEFFu);

    struct Hit {
        int32_t x, y, hits;
    };
    // The result is a bit mask: 1 for swatch 0, 2 for swatch 1 and 3 where they overlap, whichever
    // is active. Right and bottom edges are exclusive: swatch 0 covers x 3 to 42, so 42 hits and
    // 43 misses.
    const Hit hits[] = {{3, 0, 1}, {42, 19, 1}, {43, 19, 0}, {62, 59, 2}, {23, 20, 3}, {42, 39, 3}, {63, 59, 0}};
    for (const Hit& h : hits) EXPECT_EQ(selector.HitSwatches(h.x, h.y), h.hits) << h.x << "," << h.y;
}

TEST_F(DrawnBufferTest, GradationPickerOf200By20)
{
    TQWin32DialogItemGradationColorPicker picker(7);
    ASSERT_TRUE(picker.CreateFrameBufferOfSize(200, 20));
    EXPECT_TRUE(picker.horizontal);
    // The parts add up to the length: swatch 20, gap 4, gradient 152, gap 4 and swatch 20 make
    // 200. The gradient therefore starts at 24 and the second swatch at 180.
    EXPECT_EQ(picker.swatchSize, 20);
    EXPECT_EQ(picker.crossStart, 0);
    EXPECT_EQ(picker.crossEnd, 20);
    EXPECT_EQ(picker.gradientStart, 24);
    EXPECT_EQ(picker.gradientLength, 152);
    EXPECT_EQ(picker.endSwatchStart, 180);

    struct Pixel {
        int32_t x, y;
        uint32_t colour;
    };
    // The gradient has a dark frame of one pixel, so its end columns 24 and 175 show no gradient
    // colour. Column 25 is i = 1, 255 x 1 / 151 = 1; column 174 is i = 150, which gives 253 or
    // 0xFD.
    const Pixel pixels[] = {
        {0, 0, Dark()},         {19, 19, Dark()},       {1, 1, 0xFF000000},     {18, 18, 0xFF000000},
        {20, 10, Face()},       {23, 10, Face()},       {24, 0, Dark()},        {24, 10, Dark()},
        {175, 19, Dark()},      {176, 10, Face()},      {179, 10, Face()},      {180, 0, Dark()},
        {199, 19, Dark()},      {181, 1, 0xFFFFFFFF},   {198, 18, 0xFFFFFFFF},  {25, 1, 0xFF010101},
        // i = 76 of 151: 255 x 76 / 151 = 128.
        {24 + 76, 10, 0xFF808080}, {24 + 150, 18, 0xFFFDFDFD}, {100, 0, Dark()}, {100, 19, Dark()},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(picker.PixelAt(p.x, p.y), p.colour) << p.x << "," << p.y;

    // The same picture turned upright.
    TQWin32DialogItemGradationColorPicker upright(8);
    ASSERT_TRUE(upright.CreateFrameBufferOfSize(20, 200));
    EXPECT_FALSE(upright.horizontal);
    EXPECT_EQ(upright.gradientStart, 24);
    EXPECT_EQ(upright.endSwatchStart, 180);
    // The same table serves with x and y swapped, so both orientations must agree at these points.
    for (const Pixel& p : pixels) EXPECT_EQ(upright.PixelAt(p.y, p.x), p.colour) << p.y << "," << p.x;

    // A thick one: swatches of (100 - 75) / 2 = 12 centred across 40.
    TQWin32DialogItemGradationColorPicker thick(9);
    ASSERT_TRUE(thick.CreateFrameBufferOfSize(100, 40));
    EXPECT_EQ(thick.swatchSize, 12);
    EXPECT_EQ(thick.crossStart, 14);
    EXPECT_EQ(thick.crossEnd, 26);
    EXPECT_EQ(thick.gradientStart, 16);
    EXPECT_EQ(thick.gradientLength, 67);
    EXPECT_EQ(thick.endSwatchStart, 87);
    EXPECT_EQ(thick.PixelAt(5, 13), Face());
    EXPECT_EQ(thick.PixelAt(5, 14), Dark());
    EXPECT_EQ(thick.PixelAt(5, 20), 0xFF000000u);
}

TEST_F(DrawnBufferTest, GradationPicksReportSwatchesAndColoursAndClampWhileDragging)
{
    TQWin32DialogItemGradationColorPicker picker(7);
    picker.eventWindow = &receiver;
    ASSERT_TRUE(picker.CreateFrameBufferOfSize(200, 20));
    picker.SetStartColor(0x00FF0000);  // transparent red to opaque blue: alpha mixes too
    picker.SetEndColor(0xFF0000FF);
    struct Pick {
        int32_t x, y;
        bool inGradient;
    };
    // True comes back for the gradient, its frame included, while a swatch reports an event but
    // returns false. The gaps and points outside give neither, so these eight picks leave four
    // events.
    const Pick picks[] = {{10, 5, false}, {190, 5, false}, {22, 5, false}, {177, 5, false},
                          {100, 10, true}, {100, 20, false}, {-1, 5, false}, {24, 0, true}};
    for (const Pick& p : picks) EXPECT_EQ(picker.Pick(p.x, p.y), p.inGradient) << p.x << "," << p.y;
    // x = 100 is i = 76 of 151, and 255 x 76 / 151 = 128 after truncation. Alpha and blue rise by
    // that to 0x80, red falls to 255 - 128 = 0x7F.
    const uint32_t middle = MixColorBytes(0x00FF0000, 0xFF0000FF, 76, 151);
    EXPECT_EQ(middle, 0x807F0080u);
    // The first two fields are the item id and the kind: 1 for the start swatch, 2 for the end
    // swatch, 0 for a colour from the gradient. The colours are unsigned before the cast, so on a
    // 64-bit build they widen with zeros and not with the sign.
    EXPECT_TRUE(SameEvents(receiver.log.events, {{7, 1, 0, 0, 0},
                                                 {7, 2, 0, 0, 0},
                                                 {7, 0, static_cast<intptr_t>(middle), 0, 0},
                                                 {7, 0, static_cast<intptr_t>(0x00FF0000u), 0, 0}}));
    receiver.log.events.clear();
    // Set by hand in place of a press. While it is set, Pick clamps the position along the
    // gradient and ignores the other one: -500 gives the start colour, 5000 the end colour.
    picker.dragging = true;
    EXPECT_TRUE(picker.Pick(-500, 300));
    EXPECT_TRUE(picker.Pick(5000, -7));
    EXPECT_TRUE(SameEvents(receiver.log.events, {{7, 0, static_cast<intptr_t>(0x00FF0000u), 0, 0},
                                                 {7, 0, static_cast<intptr_t>(0xFF0000FFu), 0, 0}}));

    // No gradient to pick from: too small.
    TQWin32DialogItemGradationColorPicker small(8);
    ASSERT_TRUE(small.CreateFrameBufferOfSize(9, 3));
    // The position is scaled by the length less one, as with 151 for 152, so a length of 1 would
    // divide by zero. Pick has to refuse before that.
    EXPECT_LE(small.gradientLength, 1);
    EXPECT_FALSE(small.Pick(4, 1));
}

TEST_F(DrawnBufferTest, HSVPickerGeometryAndMarkers)
{
    TQWin32DialogItemHSVColorPicker picker(3, 0, 0, 255);
    ASSERT_TRUE(picker.CreateFrameBufferOfSize(116, 100));
    EXPECT_EQ(picker.squareWidth, 100);
    EXPECT_EQ(picker.hueBarX, 104);
    EXPECT_EQ(picker.hueBarWidth, 12);
    struct Pixel {
        int32_t x, y;
        uint32_t colour;
    };
    // Hue rows are y x 360 / 100, so row 3 is hue 10 and row 99 is 356. The markers invert the
    // three colour bytes and leave alpha alone, hence the XOR with 0xFFFFFF. Drawing scales by the
    // full size, while Pick scales by the size less one.
    const Pixel pixels[] = {
        // (x, y) of the square: saturation x x 256 / 100, value 255 - y x 256 / 100.
        {10, 10, HSVToRGB(0, 25, 230)},
        {99, 99, HSVToRGB(0, 253, 2)},
        {50, 50, HSVToRGB(0, 128, 127)},
        {100, 50, Face()},                            // the gap
        {103, 50, Face()},
        {110, 50, HSVToRGB(180, 255, 255)},           // hue bar: row 50 of 100
        {110, 99, HSVToRGB(356, 255, 255)},
        {104, 3, HSVToRGB(10, 255, 255) ^ 0xFFFFFF},  // hue marker outline (rows -3..3)
        {110, 2, HSVToRGB(7, 255, 255)},              // inside the marker: untouched
        {3, 0, HSVToRGB(0, 7, 255) ^ 0xFFFFFF},       // square marker outline around (0, 0)
        {3, 3, HSVToRGB(0, 7, 248) ^ 0xFFFFFF},
        {2, 2, HSVToRGB(0, 5, 250)},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(picker.PixelAt(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Narrow pickers scale the parts: 24 wide gives a square of 16 and a
    // bar of 6 at 18.
    TQWin32DialogItemHSVColorPicker narrow(4);
    ASSERT_TRUE(narrow.CreateFrameBufferOfSize(24, 10));
    EXPECT_EQ(narrow.squareWidth, 16);
    EXPECT_EQ(narrow.hueBarX, 18);
    EXPECT_EQ(narrow.hueBarWidth, 6);
}

// SetHSV repaints only what changed: the picture it leaves equals a picker
// drawn anew with the same values (no marker left behind).
TEST_F(DrawnBufferTest, HSVSetLeavesThePictureOfAFreshDraw)
{
    struct Step {
        int32_t h, s, v;
    };
    // The steps move the marker with the hue kept, repeat a step so that nothing changes, change
    // the hue alone, and end with values beyond each range. One picker takes them in turn, so a
    // leftover from an earlier step can still show up later.
    const Step steps[] = {{0, 0, 255}, {0, 200, 40}, {0, 200, 40}, {200, 200, 40}, {200, 10, 250},
                          {359, 255, 0}, {400, -5, 999}};
    TQWin32DialogItemHSVColorPicker picker(3, 0, 0, 255);
    ASSERT_TRUE(picker.CreateFrameBufferOfSize(90, 64));
    for (const Step& s : steps) {
        picker.SetHSV(s.h, s.s, s.v);
        // The new picker gets the stored values and not those of the step, because SetHSV may have
        // clamped them. Both then stand for the same state and the buffers can be compared whole.
        TQWin32DialogItemHSVColorPicker fresh(3, picker.hue, picker.saturation, picker.value);
        ASSERT_TRUE(fresh.CreateFrameBufferOfSize(90, 64));
        EXPECT_EQ(Pixels(picker), Pixels(fresh)) << s.h << "," << s.s << "," << s.v;
    }
    // Values outside the ranges are clamped.
    EXPECT_EQ(picker.hue, 359);
    EXPECT_EQ(picker.saturation, 0);
    EXPECT_EQ(picker.value, 255);
}

TEST_F(DrawnBufferTest, HSVPicksAndDragClamping)
{
    TQWin32DialogItemHSVColorPicker picker(3, 90, 10, 20);
    ASSERT_TRUE(picker.CreateFrameBufferOfSize(116, 100));
    struct Pick {
        int32_t mode, x, y, result;
        int32_t hue, saturation, value;
    };
    // The rows run in order on one picker, so the expected colour includes what earlier rows left.
    // The result is 2 for the square, 1 for the hue bar and 0 for no pick. Value falls from 255 at
    // the top row to 0 at row 99. At (102, 99) in mode 2, x clamps to 99, which is saturation 255.
    const Pick picks[] = {
        // Not dragging: the square, the gap, the bar, outside.
        {0, 50, 0, 2, 90, 128, 255},    // 50 x 255 / 99 = 128
        {0, 101, 40, 0, 90, 128, 255},
        {0, 110, 50, 1, 181, 128, 255}, // 50 x 359 / 99 = 181
        {0, 116, 50, 0, 181, 128, 255},
        {0, 10, -1, 0, 181, 128, 255},
        // Dragging the square beyond its edges clamps saturation and value.
        {2, -40, 500, 2, 181, 0, 0},
        {2, 500, -40, 2, 181, 255, 255},
        {2, 102, 99, 2, 181, 255, 0},
        // Dragging the hue bar: over the square nothing changes, back on
        // the bar the hue follows (y clamped).
        {1, 50, 20, 0, 181, 255, 0},
        {1, 110, -30, 1, 0, 255, 0},
        {1, 400, 300, 1, 359, 255, 0},
    };
    for (const Pick& p : picks) {
        picker.dragMode = p.mode;
        EXPECT_EQ(picker.Pick(p.x, p.y), p.result) << p.mode << ":" << p.x << "," << p.y;
        EXPECT_EQ(picker.hue, p.hue) << p.x << "," << p.y;
        EXPECT_EQ(picker.saturation, p.saturation) << p.x << "," << p.y;
        EXPECT_EQ(picker.value, p.value) << p.x << "," << p.y;
    }
    EXPECT_EQ(picker.GetColor(), HSVToRGB(359, 255, 0));

    // One pixel: the picks do not divide by zero.
    TQWin32DialogItemHSVColorPicker dot(4);
    // The bar takes the whole width here and the square gets none, so a square drag finds nothing
    // while a plain pick lands on the bar.
    ASSERT_TRUE(dot.CreateFrameBufferOfSize(1, 1));
    EXPECT_EQ(dot.squareWidth, 0);
    dot.dragMode = 2;
    EXPECT_EQ(dot.Pick(0, 0), 0);
    dot.dragMode = 0;
    EXPECT_EQ(dot.Pick(0, 0), 1);
    EXPECT_EQ(dot.hue, 0);
    TQWin32DialogItemHSVColorPicker line(5);
    // With a height of 1 the divisor, height less one, would be 0. Row 0 has to give value 255 and
    // hue 0 all the same.
    ASSERT_TRUE(line.CreateFrameBufferOfSize(60, 1));
    EXPECT_EQ(line.Pick(10, 0), 2);
    EXPECT_EQ(line.value, 255);
    EXPECT_EQ(line.Pick(50, 0), 1);
    EXPECT_EQ(line.hue, 0);

    // Without a buffer nothing is picked.
    TQWin32DialogItemHSVColorPicker unbound(6);
    EXPECT_EQ(unbound.Pick(1, 1), 0);
}

// ---------------------------------------------------------------------------
// In a dialog
// ---------------------------------------------------------------------------

namespace {

class ColorDialogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (dialog.handle && IsWindow(dialog.handle)) dialog.Close(true);
        DrainQuit();
    }

    // Declared before the dialog, so it is destroyed after it and still exists while the dialog
    // goes away.
    Watchdog watchdog;
    DrawnDialog dialog;
};

// A press and release at a client point of a control, sent straight to it.
void PressAt(HWND control, int32_t x, int32_t y)
{
    const LPARAM point = MAKELPARAM(x, y);
    // SendMessageW returns once the control has handled the message, so the press is done before
    // the release is sent. The real cursor does not move.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(control, WM_LBUTTONUP, 0, point);
}

} // namespace

TEST_F(ColorDialogTest, DrawItemCopiesTheItemRectangleFromTheFrameBuffer)
{
    TQWin32DialogItemColorButton* button = new TQWin32DialogItemColorButton(IDC_DRAWNTEST_BUTTON, 0xFF3366CC);
    TQWin32DialogItemHSVColorPicker* hsv = new TQWin32DialogItemHSVColorPicker(IDC_DRAWNTEST_HSV, 200, 180, 220);
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_COLORS, {button, hsv}));
    ASSERT_NE(hsv->GetFrameBuffer(), nullptr);
    RECT client;
    GetClientRect(hsv->controlHandle, &client);
    EXPECT_EQ(hsv->GetWidth(), client.right);
    EXPECT_EQ(hsv->GetHeight(), client.bottom);
    // A static control tells its parent about clicks only with SS_NOTIFY set.
    EXPECT_TRUE(GetWindowLongW(hsv->controlHandle, GWL_STYLE) & SS_NOTIFY);

    // A target filled with a marker colour; the dialog routes WM_DRAWITEM to
    // the item, which copies only the given rectangle, in place.
    TQWin32DIB32 target;
    ASSERT_TRUE(target.Create(client.right, client.bottom));
    target.Clear(0xFF00FF00);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_STATIC;
    draw.CtlID = IDC_DRAWNTEST_HSV;
    draw.hwndItem = hsv->controlHandle;
    draw.hDC = target.GetDC();
    // Right and bottom are exclusive, so x 10 to 39 and y 5 to 29 are to be copied. The item's own
    // picture is read at the same coordinates, not shifted to its corner.
    draw.rcItem = RECT{10, 5, 40, 30};
    SendMessageW(dialog.GetDialogHandle(), WM_DRAWITEM, IDC_DRAWNTEST_HSV, reinterpret_cast<LPARAM>(&draw));
    // The copy may still wait in GDI's batch, and the loop below reads the bits directly.
    GdiFlush();
    const uint32_t* bits = static_cast<const uint32_t*>(target.GetBits());
    const int32_t stride = target.GetWidth();
    for (int32_t y = 0; y < client.bottom; ++y) {
        for (int32_t x = 0; x < client.right; ++x) {
            const bool inside = x >= 10 && x < 40 && y >= 5 && y < 30;
            const uint32_t want = inside ? hsv->PixelAt(x, y) : 0xFF00FF00u;
            ASSERT_EQ(bits[y * stride + x] & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
        }
    }

    // The picture reaches the screen through the control's own painting.
    UpdateWindow(button->controlHandle);
    HDC screen = GetDC(button->controlHandle);
    // The point (4, 4) lies inside the two-pixel frame, so it shows the button's colour and not an
    // entry of the colour table.
    const COLORREF inside = GetPixel(screen, 4, 4);
    ReleaseDC(button->controlHandle, screen);
    EXPECT_EQ(inside, RGB(0x33, 0x66, 0xCC));
}

TEST_F(ColorDialogTest, ClicksOnTheColourPairSwitchTheActiveSwatch)
{
    TQWin32DialogItemColorSelector* pair =
        new TQWin32DialogItemColorSelector(IDC_DRAWNTEST_SELECTOR, 0xFF000000, 0xFFFFFFFF);
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_COLORS, {pair}));
    SetClientSize(pair, 60, 60);
    HWND control = pair->controlHandle;
    ASSERT_EQ(pair->swatchSize, 40);
    // The press decides, not where the cursor is by the time the
    // notification comes: keep the cursor away from the control.
    SetCursorPos(0, 0);
    // Swatch 0 covers 0..39, swatch 1 20..59; the overlap is 20..39.
    PressAt(control, 5, 5);    // already active: nothing
    PressAt(control, 30, 30);  // the overlap toggles
    PressAt(control, 30, 30);
    PressAt(control, 55, 55);  // swatch 1 alone
    PressAt(control, 55, 55);  // already active
    PressAt(control, 58, 2);   // outside both
    PressAt(control, 10, 30);  // swatch 0
    // The third field is the new active index. Seven presses give four events: the overlap
    // switches to 1 and back to 0, (55, 55) to 1 and (10, 30) to 0. The other three change nothing
    // and stay silent.
    EXPECT_TRUE(SameEvents(dialog.log.events, {{IDC_DRAWNTEST_SELECTOR, 0, 1, 0, 0},
                                               {IDC_DRAWNTEST_SELECTOR, 0, 0, 0, 0},
                                               {IDC_DRAWNTEST_SELECTOR, 0, 1, 0, 0},
                                               {IDC_DRAWNTEST_SELECTOR, 0, 0, 0, 0}}));
    EXPECT_EQ(pair->activeIndex, 0);
    EXPECT_EQ(pair->PixelAt(30, 30), 0xFF000000u);
}

TEST_F(ColorDialogTest, ColourButtonReportsClicks)
{
    TQWin32DialogItemColorButton* button = new TQWin32DialogItemColorButton(IDC_DRAWNTEST_BUTTON, 0xFF3366CC);
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_COLORS, {button}));
    tqdialogtest::Click(button->controlHandle);
    EXPECT_TRUE(SameEvents(dialog.log.events, {{IDC_DRAWNTEST_BUTTON, 0, 0, 0, 0}}));
}

TEST_F(ColorDialogTest, HSVDragFromTheHueBarIntoTheSquareKeepsTheColourUntilBack)
{
    TQWin32DialogItemHSVColorPicker* hsv = new TQWin32DialogItemHSVColorPicker(IDC_DRAWNTEST_HSV, 0, 255, 255);
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_COLORS, {hsv}));
    SetClientSize(hsv, 116, 100);
    HWND control = hsv->controlHandle;
    struct Step {
        UINT message;
        int32_t x, y;
        int32_t hue, saturation, value;
        bool captured;
    };
    // Each row starts from the state the row before left. A press on (20, 20) gives saturation 20
    // x 255 / 99 = 51 and value 255 - 51 = 204. A release that ends a drag picks once more, which
    // is how (112, 0) brings the hue to 0.
    const Step steps[] = {
        {WM_LBUTTONDOWN, 110, 50, 181, 255, 255, true},
        {WM_MOUSEMOVE, 40, 60, 181, 255, 255, true},   // over the square: unchanged
        {WM_MOUSEMOVE, 108, 99, 359, 255, 255, true},  // back on the bar
        {WM_MOUSEMOVE, 108, 200, 359, 255, 255, true}, // below: clamped
        {WM_LBUTTONUP, 112, 0, 0, 255, 255, false},
        {WM_MOUSEMOVE, 40, 60, 0, 255, 255, false},    // no drag: ignored
        {WM_LBUTTONDOWN, 20, 20, 0, 51, 204, true},    // the square
        {WM_MOUSEMOVE, -30, -30, 0, 0, 255, true},
        {WM_MOUSEMOVE, 300, 300, 0, 255, 0, true},
        {WM_LBUTTONUP, 99, 99, 0, 255, 0, false},
        {WM_LBUTTONDOWN, 102, 10, 0, 255, 0, false},   // the gap: no drag
        {WM_LBUTTONUP, 102, 10, 0, 255, 0, false},
    };
    for (const Step& s : steps) {
        // The button flag is set for moves even where no drag is on, so the picker must go by its
        // own drag state and not by the flag.
        SendMessageW(control, s.message, s.message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(s.x, s.y));
        EXPECT_EQ(hsv->hue, s.hue) << s.message << " " << s.x << "," << s.y;
        EXPECT_EQ(hsv->saturation, s.saturation) << s.x << "," << s.y;
        EXPECT_EQ(hsv->value, s.value) << s.x << "," << s.y;
        EXPECT_EQ(GetCapture() == control, s.captured) << s.x << "," << s.y;
    }
    // Kind 0 for each press (also on the gap), every drag step and each
    // release of a drag; nothing for moves without a drag or the gap's
    // release.
    const Event change = {IDC_DRAWNTEST_HSV, 0, 0, 0, 0};
    // The ten are five from the drag on the bar, four from the drag in the square and one from the
    // gap press. The move over the square counts although the colour stays.
    EXPECT_TRUE(SameEvents(dialog.log.events, std::vector<Event>(10, change)));
}

TEST_F(ColorDialogTest, GradationSwatchPressesStartNoDrag)
{
    TQWin32DialogItemGradationColorPicker* gradation = new TQWin32DialogItemGradationColorPicker(IDC_DRAWNTEST_GRADATION);
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_COLORS, {gradation}));
    SetClientSize(gradation, 200, 20);
    HWND control = gradation->controlHandle;
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // A swatch press is complete at once. Without a drag, the move and release at x = 100, which
    // is inside the gradient, report nothing.
    EXPECT_NE(GetCapture(), control);
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(100, 5));
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(195, 5));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(195, 5));
    // A drag in the gradient follows the pointer, clamped at the end.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(24, 5));
    EXPECT_EQ(GetCapture(), control);
    // Position 199 is past the gradient's last column 175 and y = 40 is outside the control, yet
    // the drag reports the end colour. The release at 300 reports it again, so this drag gives
    // three events.
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(199, 40));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
    EXPECT_NE(GetCapture(), control);
    EXPECT_FALSE(gradation->dragging);
    const int32_t id = IDC_DRAWNTEST_GRADATION;
    EXPECT_TRUE(SameEvents(dialog.log.events, {{id, 1, 0, 0, 0},
                                               {id, 2, 0, 0, 0},
                                               {id, 0, static_cast<intptr_t>(0xFF000000u), 0, 0},
                                               {id, 0, static_cast<intptr_t>(0xFFFFFFFFu), 0, 0},
                                               {id, 0, static_cast<intptr_t>(0xFFFFFFFFu), 0, 0}}));
}

TEST_F(ColorDialogTest, CaptureTakenAwayEndsAPickerDrag)
{
    TQWin32DialogItemHSVColorPicker* hsv = new TQWin32DialogItemHSVColorPicker(IDC_DRAWNTEST_HSV);
    TQWin32DialogItemGradationColorPicker* gradation = new TQWin32DialogItemGradationColorPicker(IDC_DRAWNTEST_GRADATION);
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_COLORS, {hsv, gradation}));
    SendMessageW(hsv->controlHandle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(hsv->dragMode, 2);
    // Windows sends WM_CAPTURECHANGED to the window that loses the capture before SetCapture
    // returns, so the drag state can be checked right away.
    SetCapture(dialog.handle);
    EXPECT_EQ(hsv->dragMode, 0);
    // The point is taken from the picker's own geometry, as the control keeps its size from the
    // dialog here and fixed coordinates might miss the gradient.
    SendMessageW(gradation->controlHandle, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(gradation->gradientStart + 2, gradation->crossStart + 1));
    ASSERT_TRUE(gradation->dragging);
    SetCapture(dialog.handle);
    EXPECT_FALSE(gradation->dragging);
    ReleaseCapture();
}

TEST_F(ColorDialogTest, ABufferThatCannotBeMadeOrAMissingDialogWindowFailsTheBinding)
{
    {
        LogCollector log;
        TQWin32DialogItemColorButton* empty = new TQWin32DialogItemColorButton(IDC_DRAWNTEST_EMPTY);
        EXPECT_FALSE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_COLORS, {empty}));
        EXPECT_TRUE(log.Contains("[TQWin32DialogItemDIB::CreateFrameBuffer]DIBが作成できません。\n")) << log.All();
        if (dialog.handle && IsWindow(dialog.handle)) dialog.Close(true);
        DrainQuit();
    }
    // Bound without a dialog window (a page handled by hand): the kinds that
    // need one refuse.
    DrawnDialog host;
    ASSERT_TRUE(ShowDrawnDialog(host, IDD_DRAWNTEST_COLORS, {}));
    HWND page = host.GetDialogHandle();
    struct Case {
        TQWin32DialogItemDIB* item;
        const char* text;
    };
    TQWin32DialogItemColorButton button(IDC_DRAWNTEST_BUTTON);
    TQWin32DialogItemColorSelector selector(IDC_DRAWNTEST_SELECTOR);
    TQWin32DialogItemGradationColorPicker gradation(IDC_DRAWNTEST_GRADATION);
    TQWin32DialogItemPictureList list(IDC_DRAWNTEST_HSV, 40, 40, 0, 0);
    const Case cases[] = {
        {&button, "[TQWin32DialogItemColorButton::OnInitDialog]ダイアログウィンドウが必要です。\n"},
        {&selector, "[TQWin32DialogItemColorSelector::OnInitDialog]ダイアログウィンドウが必要です。\n"},
        {&gradation, "[TQWin32DialogItemGradationColorPicker::OnInitDialog]ダイアログウィンドウが必要です。\n"},
        {&list, "[TQWin32DialogItemPictureList::OnInitDialog]ダイアログウィンドウが必要です。\n"},
    };
    for (const Case& c : cases) {
        LogCollector log;
        // The null first argument is the missing dialog window. Each of these kinds has to fail
        // with its own message and leave no buffer behind.
        EXPECT_FALSE(c.item->OnInitDialog(nullptr, page, nullptr));
        EXPECT_TRUE(log.Contains(c.text)) << log.All();
        EXPECT_EQ(c.item->GetFrameBuffer(), nullptr);
    }
    // The HSV picker binds without one.
    TQWin32DialogItemHSVColorPicker hsv(IDC_DRAWNTEST_HSV);
    EXPECT_TRUE(hsv.OnInitDialog(nullptr, page, nullptr));
    EXPECT_NE(hsv.GetFrameBuffer(), nullptr);
    // Undoing the binding drops the buffer as well. It comes before host.Close, while the control
    // still exists.
    hsv.RestoreWindowProc();
    EXPECT_EQ(hsv.GetFrameBuffer(), nullptr);
    host.Close(true);
    DrainQuit();
}

TEST_F(ColorDialogTest, AResizedControlGetsABufferOfItsNewSize)
{
    TQWin32DialogItemPictureList* list = new TQWin32DialogItemPictureList(IDC_DRAWNTEST_HSV, 30, 30, 0, 0);
    ASSERT_TRUE(ShowDrawnDialog(dialog, IDD_DRAWNTEST_COLORS, {list}, L"大きさ", true));
    const int32_t startWidth = list->initialRect.right - list->initialRect.left;
    const int32_t startHeight = list->initialRect.bottom - list->initialRect.top;
    // The dialog is made 61 x 33 pixels larger than its base size (a frame
    // below the base size leaves the controls where they are).
    RECT frame;
    RECT page;
    GetWindowRect(dialog.handle, &frame);
    GetClientRect(dialog.GetDialogHandle(), &page);
    // Measured from the base size and not from the present one: a page already 10 pixels wider
    // than the base grows by 51 and still ends 61 above it.
    const int32_t growX = dialog.baseWidth + 61 - page.right;
    const int32_t growY = dialog.baseHeight + 33 - page.bottom;
    // The border keeps its thickness, so adding the growth to the outer size enlarges the page by
    // the same amount.
    SetWindowPos(dialog.handle, nullptr, 0, 0, frame.right - frame.left + growX, frame.bottom - frame.top + growY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    RECT client;
    GetClientRect(list->controlHandle, &client);
    EXPECT_EQ(client.right, startWidth + 61);
    EXPECT_EQ(client.bottom, startHeight + 33);
    EXPECT_EQ(list->GetWidth(), client.right);
    EXPECT_EQ(list->GetHeight(), client.bottom);
    ASSERT_NE(list->GetFrameBuffer(), nullptr);
    // The item keeps the exact client width while the buffer rounds its rows up to 4 pixels: a
    // width of 98 would give (98 + 3) & ~3 = 100.
    EXPECT_EQ(list->GetFrameBuffer()->GetWidth(), (client.right + 3) & ~3);
    EXPECT_EQ(list->GetFrameBuffer()->GetHeight(), client.bottom);
    // The column count has to follow the new width. Cells are 30 wide and a part of a cell does
    // not count, so 98 would give 3.
    EXPECT_EQ(list->columns, client.right / 30);
}
