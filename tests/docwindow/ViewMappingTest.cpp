// The document view's arithmetic and the work folder's names, without a
// window: window/canvas mapping at the zoom steps, the grid snap, the
// canvas line clipped to the view, the scroll positions up to the range of
// 1600 %, the outline and brush-cursor areas, the eyedropper's colour.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "docwindow/geometry/ViewMapping.h"
#include "docwindow/geometry/WorkFolderName.h"

namespace {

struct MappingCase {
    int32_t v;
    int32_t origin;
    int32_t zoom;
    bool roundUp;
    int32_t expected;
};

TEST(ViewMapping, WindowToCanvasTruncatesTowardZero)
{
    const MappingCase cases[] = {
        {131, 128, 100, false, 3},    // 100 %: the origin only
        {131, 128, 200, false, 1},    // origin + 3 at 200 % truncates to 1
        {131, 128, 200, true, 2},     // ... and rounds up to 2
        {127, 128, 200, false, 0},    // one window pixel left of the canvas: 0, not -1
        {126, 128, 200, false, -1},
        {128, 128, 1600, false, 0},
        {143, 128, 1600, false, 0},   // within the first zoomed pixel
        {144, 128, 1600, false, 1},
        {129, 128, 25, false, 4},
        {129, 128, 25, true, 4},
        {128 + 3, 128, 75, true, 4},  // 300 / 75 exactly
        {128 + 4, 128, 75, false, 5}, // 400 / 75 = 5.33
        {128 + 4, 128, 75, true, 6},
    };
    for (const MappingCase& c : cases) {
        EXPECT_EQ(c.expected, WindowToCanvasCoord(c.v, c.origin, c.zoom, c.roundUp))
            << c.v << " origin " << c.origin << " at " << c.zoom << "% roundUp " << c.roundUp;
    }
}

TEST(ViewMapping, SubPixelPointOfAPointerEvent)
{
    // A click at window x 127 (x + 0.5 = 127.5) at 200 % with the origin at
    // 128 lies a quarter canvas pixel left of the canvas.
    EXPECT_DOUBLE_EQ(-0.25, WindowToCanvasSubPixel(127.5, 128, 200));
    EXPECT_DOUBLE_EQ(3.5, WindowToCanvasSubPixel(131.5, 128, 100));
    EXPECT_DOUBLE_EQ(14.0, WindowToCanvasSubPixel(131.5, 128, 25));
}

TEST(ViewMapping, CanvasToWindow)
{
    EXPECT_EQ(128, CanvasToWindowCoord(3, 128, 25));   // 75 / 100 truncates to 0
    EXPECT_EQ(129, CanvasToWindowCoord(4, 128, 25));
    EXPECT_EQ(134, CanvasToWindowCoord(3, 128, 200));
    EXPECT_EQ(-10 + 7, CanvasToWindowCoord(7, -10, 100));
    // 1600 % of the widest canvas stays exact.
    EXPECT_EQ(5119 * 16 - 500, CanvasToWindowCoord(5119, -500, 1600));
}

TEST(ViewMapping, GridSnapMovesTowardZero)
{
    struct {
        int32_t v;
        int32_t cell;
        int32_t expected;
    } cases[] = {
        {0, 16, 0},    {8, 16, 0},    {9, 16, 16},   {24, 16, 16},  {25, 16, 32},
        {-8, 16, 0},   {-9, 16, -16}, {-24, 16, -16}, {-25, 16, -32},
        {0, 5, 0},     {3, 5, 0},     {4, 5, 5},     {8, 5, 5},     {9, 5, 10},
        {-3, 5, 0},    {-4, 5, -5},
        {7, 1, 7},     {-7, 1, -7},   // a cell of 1 keeps every point
        {5, 2, 4},     {7, 0, 7},     // no cell: unchanged
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, SnapToGridCoord(c.v, c.cell)) << c.v << " on " << c.cell;
    }
}

TEST(ViewMapping, TruncationOfDoubles)
{
    EXPECT_EQ(2, TruncateToInt32(2.9));
    EXPECT_EQ(-2, TruncateToInt32(-2.9));
    EXPECT_EQ(INT32_MAX, TruncateToInt32(1e300));
    EXPECT_EQ(INT32_MIN, TruncateToInt32(-1e300));
    EXPECT_EQ(0, TruncateToInt32(NAN));
}

TEST(ViewMapping, ClipLineToView)
{
    VMPoint out[2];
    // No line at all.
    EXPECT_FALSE(ClipCanvasLineToView(out, 0.0, 0.0, 5.0, 100, 0, 0, 200, 100));
    EXPECT_FALSE(ClipCanvasLineToView(out, 5e-7, -5e-7, 5.0, 100, 0, 0, 200, 100));

    // The horizontal canvas line y = 10 (0 x + 1 y - 10 = 0) at 100 % with
    // the origin (20, 30): window y 40 from the left to the right edge.
    ASSERT_TRUE(ClipCanvasLineToView(out, 0.0, 1.0, -10.0, 100, 20, 30, 200, 100));
    EXPECT_EQ(0, out[0].x);
    EXPECT_EQ(40, out[0].y);
    EXPECT_EQ(200, out[1].x);
    EXPECT_EQ(40, out[1].y);

    // The same line at 200 %: window y = 30 + 20.
    ASSERT_TRUE(ClipCanvasLineToView(out, 0.0, 1.0, -10.0, 200, 20, 30, 200, 100));
    EXPECT_EQ(50, out[0].y);
    EXPECT_EQ(50, out[1].y);

    // A vertical line x = 5 at 50 %: window x = 20 + 2.5, top to bottom.
    ASSERT_TRUE(ClipCanvasLineToView(out, 1.0, 0.0, -5.0, 50, 20, 30, 200, 100));
    EXPECT_EQ(22, out[0].x);
    EXPECT_EQ(0, out[0].y);
    EXPECT_EQ(22, out[1].x);
    EXPECT_EQ(100, out[1].y);

    // The diagonal x - y = 0 at 100 % from the origin (0, 0) in a 200 x 100
    // view ends at the bottom edge.
    ASSERT_TRUE(ClipCanvasLineToView(out, 1.0, -1.0, 0.0, 100, 0, 0, 200, 100));
    EXPECT_EQ(0, out[0].x);
    EXPECT_EQ(0, out[0].y);
    EXPECT_EQ(100, out[1].x);
    EXPECT_EQ(100, out[1].y);

    // A line beside the view.
    EXPECT_FALSE(ClipCanvasLineToView(out, 1.0, 0.0, -500.0, 100, 0, 0, 200, 100));

    // A value a hair below a whole number counts as that number.
    ASSERT_TRUE(ClipCanvasLineToView(out, 0.0, 3.0, -(3.0 * 7.0 - 1e-9), 100, 0, 0, 200, 100));
    EXPECT_EQ(7, out[0].y);
}

TEST(ViewMapping, ScrollPositions)
{
    // Columns: code, position, track, page, minimum, maximum, expected.
    struct {
        int32_t code;
        int32_t position;
        int32_t track;
        int32_t page;
        int32_t minimum;
        int32_t maximum;
        int32_t expected;
    } cases[] = {
        {0, 100, 0, 15, 0, 1000, 100},   // SB_LINELEFT with a page of 15: 15 / 16 = 0
        {0, 100, 0, 160, 0, 1000, 90},
        {1, 100, 0, 160, 0, 1000, 110},
        {2, 100, 0, 160, 0, 1000, 0},    // page left below the minimum
        {3, 100, 0, 160, 0, 1000, 260},
        {3, 800, 0, 160, 0, 1000, 840},  // page right beyond maximum - page
        {4, 100, 500, 160, 0, 1000, 500},
        {5, 100, 5000, 160, 0, 1000, 840},
        {5, 100, -7, 160, 0, 1000, 0},
        {6, 100, 0, 160, 0, 1000, 0},
        {7, 100, 0, 160, 0, 1000, 840},
        {8, 100, 999, 160, 0, 1000, 100}, // SB_ENDSCROLL
        {9, 100, 999, 160, 0, 1000, 100},
        // 1600 % of a 5120-pixel canvas: 81,920 + 256 = 82,176. The thumb's
        // position beyond 65,535 is taken whole.
        {5, 0, 70000, 800, 0, 82176, 70000},
        {4, 0, 81376, 800, 0, 82176, 81376},
        {7, 0, 0, 800, 0, 82176, 81376},
        {3, 81000, 0, 800, 0, 82176, 81376},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, ScrollPositionFor(c.code, c.position, c.track, c.page, c.minimum, c.maximum))
            << "code " << c.code << " from " << c.position;
    }
}

TEST(ViewMapping, OutlineRedrawArea)
{
    const VMRect visible(0, 0, 99, 99);
    // At 100 %: 1 more left and top, 2 more right and bottom (exclusive).
    VMRect r = OutlineRedrawArea(VMRect(10, 20, 30, 40), visible, 100);
    EXPECT_EQ(9, r.left);
    EXPECT_EQ(19, r.top);
    EXPECT_EQ(32, r.right);
    EXPECT_EQ(42, r.bottom);
    // 25 % adds 199 / 25 = 7 on every side.
    r = OutlineRedrawArea(VMRect(10, 20, 30, 40), visible, 25);
    EXPECT_EQ(2, r.left);
    EXPECT_EQ(12, r.top);
    EXPECT_EQ(39, r.right);
    EXPECT_EQ(49, r.bottom);
    // 10 % adds 19; 75 % adds 2.
    r = OutlineRedrawArea(VMRect(10, 20, 30, 40), visible, 10);
    EXPECT_EQ(10 - 1 - 19, r.left);
    EXPECT_EQ(30 + 2 + 19, r.right);
    r = OutlineRedrawArea(VMRect(10, 20, 30, 40), visible, 75);
    EXPECT_EQ(10 - 1 - 2, r.left);
    // Only the visible part.
    r = OutlineRedrawArea(VMRect(50, 50, 500, 500), VMRect(0, 0, 60, 70), 100);
    EXPECT_EQ(49, r.left);
    EXPECT_EQ(62, r.right);
    EXPECT_EQ(72, r.bottom);
    // Out of view: nothing.
    EXPECT_TRUE(OutlineRedrawArea(VMRect(200, 200, 300, 300), visible, 100).IsEmpty());
    EXPECT_TRUE(OutlineRedrawArea(VMRect(), visible, 100).IsEmpty());
}

TEST(ViewMapping, BrushCursorArea)
{
    VMRect r = BrushCursorArea(50, 60, 1);
    EXPECT_EQ(50, r.left);
    EXPECT_EQ(60, r.top);
    EXPECT_EQ(51, r.right);
    EXPECT_EQ(61, r.bottom);
    r = BrushCursorArea(50, 60, 4);
    EXPECT_EQ(47, r.left);
    EXPECT_EQ(57, r.top);
    EXPECT_EQ(53, r.right);
    EXPECT_EQ(63, r.bottom);
    r = BrushCursorArea(50, 60, 5);
    EXPECT_EQ(48, r.left);
    EXPECT_EQ(53, r.right);

    EXPECT_EQ(20, BrushCursorDiameter(100, 20));
    EXPECT_EQ(5, BrushCursorDiameter(25, 20));
    EXPECT_EQ(1, BrushCursorDiameter(10, 1));  // rounded up
    EXPECT_EQ(0, BrushCursorDiameter(100, 0));
    EXPECT_EQ(1600, BrushCursorDiameter(1600, 100));
}

TEST(ViewMapping, EyedropperColour)
{
    uint32_t argb = 0x12345678u;
    // Opaque orange.
    ASSERT_TRUE(PickOpaqueColor(TQColor64{65280, 32768, 0, 65280}, argb));
    EXPECT_EQ(0xFFFF8000u, argb);
    // Half covered white is grey over black.
    ASSERT_TRUE(PickOpaqueColor(TQColor64{65280, 65280, 65280, 32640}, argb));
    EXPECT_EQ(0xFF7F7F7Fu, argb);
    // Alpha 512 is the least that picks.
    ASSERT_TRUE(PickOpaqueColor(TQColor64{65280, 65280, 65280, 512}, argb));
    EXPECT_EQ(0xFF020202u, argb);
    // Nearly transparent pixels pick nothing and leave the colour.
    argb = 0x12345678u;
    EXPECT_FALSE(PickOpaqueColor(TQColor64{65280, 32768, 0, 256}, argb));
    EXPECT_FALSE(PickOpaqueColor(TQColor64{65280, 65280, 65280, 511}, argb));
    EXPECT_EQ(0x12345678u, argb);
    // Channels above full intensity stay within a byte.
    ASSERT_TRUE(PickOpaqueColor(TQColor64{65535, 65535, 65535, 65535}, argb));
    EXPECT_EQ(0xFFFFFFFFu, argb);
}

std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

TEST(WorkFolderName, StampAndKeys)
{
    SYSTEMTIME t;
    memset(&t, 0, sizeof(t));
    t.wYear = 2024;
    t.wMonth = 1;
    t.wDay = 2;
    t.wHour = 3;
    t.wMinute = 4;
    t.wSecond = 5;
    const TQString stamp = FormatWorkFolderStamp(t);
    EXPECT_EQ("2024/01/02 03:04:05", Text(stamp));
    // CRC-32 of "2024/01/02 03:04:05" + "00", "01", "ff" (reference values
    // of the standard CRC-32).
    EXPECT_EQ(0xa8c4e044u, WorkFolderKeyCrc(stamp, 0));
    EXPECT_EQ(0xdfc3d0d2u, WorkFolderKeyCrc(stamp, 1));
    EXPECT_EQ(0xc62dee57u, WorkFolderKeyCrc(stamp, 255));
}

TEST(WorkFolderName, JoinedWithOneSeparator)
{
    EXPECT_EQ("C:\\temp\\0000abcd", Text(JoinWorkFolderName(TQString("C:\\temp"), 0xabcdu)));
    EXPECT_EQ("C:\\temp\\a8c4e044", Text(JoinWorkFolderName(TQString("C:\\temp\\"), 0xa8c4e044u)));
    EXPECT_EQ("C:/temp/a8c4e044", Text(JoinWorkFolderName(TQString("C:/temp/"), 0xa8c4e044u)));
    // "C:\表" ends in the byte 0x5C as the second byte of a double-byte
    // character: still a separator is needed.
    const char sjis[] = {'C', ':', '\\', static_cast<char>(0x95), static_cast<char>(0x5C), 0};
    EXPECT_EQ(std::string(sjis) + "\\00000001", Text(JoinWorkFolderName(TQString(sjis), 1)));
}

} // namespace
