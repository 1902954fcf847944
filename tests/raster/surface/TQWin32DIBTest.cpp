// Tests of the off-screen surfaces on Windows: creation and release, pixel
// formats, clearing, blits, the bitmap exchange and the wiring of every
// drawing operation to its pixel code.
#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <functional>
#include <string>

#include "raster/bitmap/TQBitmap.h"
#include "raster/surface/TQWin32DIB.h"
#include "tests/raster/surface/SurfaceTestSupport.h"

using namespace surfacetest;

namespace {

// A copy of the surface's pixels as a canvas.
Canvas Snapshot(TQWin32DIB& dib)
{
    // The canvas takes the surface's rounded width, not the width passed to Create, so comparisons
    // also cover the extra columns on the right.
    Canvas c(dib.GetWidth(), dib.GetHeight(), dib.GetBitCount());
    for (int32_t y = 0; y < dib.GetHeight(); ++y) {
        for (int32_t x = 0; x < dib.GetWidth(); ++x) {
            // Rows follow one another without padding. Widths are multiples of 4, so even a 16-bit
            // row ends on the four-byte boundary that DIB rows need, and the width alone serves as
            // the stride.
            const size_t i = static_cast<size_t>(y) * dib.GetWidth() + x;
            c.Set(x, y, dib.GetBitCount() == 32 ? static_cast<uint32_t*>(dib.GetBits())[i]
                                                : static_cast<uint16_t*>(dib.GetBits())[i]);
        }
    }
    return c;
}

// The inverse of Snapshot: writes the canvas into the section memory, bypassing the surface's own
// drawing. The canvas must have the surface's depth and cover its rounded width, since the loops
// run over the surface's size.
void Load(TQWin32DIB& dib, const Canvas& c)
{
    for (int32_t y = 0; y < dib.GetHeight(); ++y) {
        for (int32_t x = 0; x < dib.GetWidth(); ++x) {
            const size_t i = static_cast<size_t>(y) * dib.GetWidth() + x;
            if (dib.GetBitCount() == 32) {
                static_cast<uint32_t*>(dib.GetBits())[i] = c.At(x, y);
            } else {
                // A 16-bit canvas hands its pixels out in a wider type; the value is stored as it
                // is, with no colour conversion.
                static_cast<uint16_t*>(dib.GetBits())[i] = static_cast<uint16_t>(c.At(x, y));
            }
        }
    }
}

// Reads one pixel straight from the section. Nothing checks depth or range, so the surface must be
// a created 32-bit one and x must lie below the rounded width.
uint32_t Pixel32(TQWin32DIB& dib, int32_t x, int32_t y)
{
    return static_cast<uint32_t*>(dib.GetBits())[y * dib.GetWidth() + x];
}

// The 16-bit counterpart of Pixel32, with the same preconditions; it returns the raw 5-5-5 word
// including its top bit.
uint16_t Pixel16(TQWin32DIB& dib, int32_t x, int32_t y)
{
    return static_cast<uint16_t*>(dib.GetBits())[y * dib.GetWidth() + x];
}

TEST(Win32DIB, CreateRoundsTheWidthAndIsTopDown)
{
    TQWin32DIB32 dib;
    EXPECT_EQ(0, dib.created);
    ASSERT_TRUE(dib.Create(5, 3));
    EXPECT_EQ(1, dib.created);
    // Widths go up to the next multiple of 4: 5 becomes 8 here, and 1 becomes 4 for the 16-bit
    // surface below.
    EXPECT_EQ(8, dib.GetWidth());
    EXPECT_EQ(3, dib.GetHeight());
    // 40 is the size of a BITMAPINFOHEADER.
    EXPECT_EQ(40u, dib.bitmapInfo.bmiHeader.biSize);
    EXPECT_EQ(8, dib.bitmapInfo.bmiHeader.biWidth);
    // A negative height is how a DIB declares its first row in memory to be the top one; the pixel
    // index arithmetic in these tests depends on it.
    EXPECT_EQ(-3, dib.bitmapInfo.bmiHeader.biHeight);
    EXPECT_EQ(32, dib.bitmapInfo.bmiHeader.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), dib.bitmapInfo.bmiHeader.biCompression);
    // A new memory DC starts with an opaque background and black text, so both values show that
    // Create has set up the DC itself.
    EXPECT_EQ(TRANSPARENT, GetBkMode(dib.GetDC()));
    EXPECT_EQ(RGB(255, 255, 255), GetTextColor(dib.GetDC()));
    // Column 7 exists only through the rounding, and row 2 is the last, so this is the final pixel
    // of the section.
    EXPECT_EQ(0u, Pixel32(dib, 7, 2)) << "a new section is zero";
    // Row 0 of the bits is the top row of the picture.
    static_cast<uint32_t*>(dib.GetBits())[0] = 0x00123456u;
    // The pixel is stored as 0x00RRGGBB while a COLORREF keeps red in the low byte; RGB() puts the
    // channels in the order GetPixel returns.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), GetPixel(dib.GetDC(), 0, 0));

    TQWin32DIB16 dib16;
    ASSERT_TRUE(dib16.Create(1, 2));
    EXPECT_EQ(4, dib16.GetWidth());
    EXPECT_EQ(16, dib16.bitmapInfo.bmiHeader.biBitCount);
    EXPECT_EQ(16, dib16.GetBitCount());
    // Index 4 is row 1, column 0, because the width is 4. 31 << 10 fills the red field, and 0x8000
    // is the bit above the three colour fields.
    static_cast<uint16_t*>(dib16.GetBits())[4] = 0x8000u | 31u << 10;
    // Five-bit red 31 may be widened to 248 or to 255. OR with 7 turns both into 255, so the check
    // doesn't depend on how GDI expands the channel.
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dib16.GetDC(), 0, 1) | RGB(7, 0, 0)) << "5-5-5: full red in row 1";
}

// A refused size must be detected before the old surface is released; otherwise the caller would
// lose its picture to a failed call.
TEST(Win32DIB, InvalidSizeLeavesACreatedSurfaceAlone)
{
    TQWin32DIB32 dib;
    ASSERT_TRUE(dib.Create(6, 4));
    dib.Clear(0xFF010203u);
    // Comparing this address later shows that the section was kept, not released and made again
    // with the same size.
    void* bits = dib.GetBits();
    EXPECT_FALSE(dib.Create(0, 10));
    EXPECT_FALSE(dib.Create(10, -1));
    EXPECT_EQ(1, dib.created);
    EXPECT_EQ(8, dib.GetWidth());
    EXPECT_EQ(4, dib.GetHeight());
    EXPECT_EQ(bits, dib.GetBits());
    // The last pixel of the 8 x 4 surface still has the colour from Clear, so the contents
    // survived as well as the size.
    EXPECT_EQ(0xFF010203u, Pixel32(dib, 7, 3));
}

TEST(Win32DIB, RecreatingAndDestroyingReleaseTheGdiObjects)
{
    TQWin32DIB32 dib;
    ASSERT_TRUE(dib.Create(16, 16));
    HBITMAP firstSection = dib.dibSection;
    HDC firstDC = dib.memDC;
    // Create on a surface that already exists replaces it, and the old section and DC must not
    // leak.
    ASSERT_TRUE(dib.Create(32, 8));
    // GDI may hand a freed handle value out again. If the new section has the same value, asking
    // for the type of the old handle would find the new object, so the check is made only when
    // they differ.
    if (dib.dibSection != firstSection) {
        EXPECT_EQ(0u, GetObjectType(firstSection)) << "the first section is deleted";
    }
    if (dib.memDC != firstDC) {
        EXPECT_EQ(0u, GetObjectType(firstDC)) << "the first DC is deleted";
    }
    HBITMAP section = dib.dibSection;
    HDC dc = dib.memDC;
    dib.Destroy();
    // GetObjectType gives 0 for a handle that no longer names an object. Nothing has been created
    // since Destroy, so no reuse test is needed here.
    EXPECT_EQ(0u, GetObjectType(section));
    EXPECT_EQ(0u, GetObjectType(dc));
    EXPECT_EQ(0, dib.created);
    EXPECT_EQ(nullptr, dib.GetDC());
    EXPECT_EQ(nullptr, dib.GetBits());
    // The bitmap that was selected in the DC beforehand must be forgotten too, or a later release
    // could work with a handle of the previous DC.
    EXPECT_EQ(nullptr, dib.oldBitmap);
    EXPECT_EQ(0, dib.GetWidth());
    EXPECT_EQ(0u, dib.bitmapInfo.bmiHeader.biSize);
    dib.Destroy();  // safe twice
    ASSERT_TRUE(dib.Create(4, 4)) << "a destroyed surface can be created again";
}

// Both dimensions are positive, so unlike a zero or negative size this request fails in GDI.
// Afterwards the surface has to look as if Create had never been called, with no half-built DC or
// section left in its fields.
TEST(Win32DIB, FailedCreationLeavesTheNewState)
{
    TQWin32DIB32 dib;
    // 14 GB of pixels: GDI refuses the section.
    EXPECT_FALSE(dib.Create(60000, 60000));
    EXPECT_EQ(0, dib.created);
    EXPECT_EQ(nullptr, dib.memDC);
    EXPECT_EQ(nullptr, dib.dibSection);
    EXPECT_EQ(nullptr, dib.GetBits());
    EXPECT_EQ(0, dib.GetWidth());
    EXPECT_EQ(0, dib.GetHeight());
}

TEST(Win32DIB, ClearStoresTheColourOfTheDepth)
{
    TQWin32DIB32 dib32;
    ASSERT_TRUE(dib32.Create(5, 3));
    dib32.Clear(0xFF336699u);
    for (int32_t y = 0; y < 3; ++y) {
        // The loop runs to 8, not to the requested 5: Clear must fill the rounded columns too.
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(0xFF336699u, Pixel32(dib32, x, y));
    }
    TQWin32DIB16 dib16;
    ASSERT_TRUE(dib16.Create(5, 3));
    dib16.Clear(0xFF336699u);
    for (int32_t y = 0; y < 3; ++y) {
        // Each channel drops its low three bits: 0x33, 0x66 and 0x99 become 6, 12 and 19. 6 << 10
        // | 12 << 5 | 19 is 0x1993, and the top bit makes it 0x9993.
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(0x9993u, Pixel16(dib16, x, y));
    }
}

// A channel value v expands to (v << 3) | 7, except that a pixel with all colour bits zero becomes
// pure black. The top bit has no influence on the result: alpha is 0xFF whether it is set or
// clear.
TEST(Win32DIB, SixteenBitPixelsMapToArgb32)
{
    TQWin32DIB16 dib;
    ASSERT_TRUE(dib.Create(4, 1));
    uint16_t* bits = static_cast<uint16_t*>(dib.GetBits());
    bits[0] = 0x8000u;
    bits[1] = 0x8001u;
    bits[2] = 0xFC00u;
    bits[3] = 0x0000u;  // as CreateDIBSection gives it
    // Both values of the flag must give the same pixels, since 16-bit data has to be converted to
    // 32 bits in either case.
    for (bool copy : {false, true}) {
        TQBitmap* bitmap = dib.ToBitmap(copy);
        ASSERT_NE(nullptr, bitmap);
        ASSERT_NE(nullptr, bitmap->pixels);
        EXPECT_EQ(4, bitmap->width);
        EXPECT_EQ(1, bitmap->height);
        EXPECT_EQ(0xFF000000u, bitmap->pixels[0]);
        // Blue 1 gives 1 x 8 + 7 = 15, or 0x0F. Red and green are 0 but become 7, because the
        // pixel as a whole isn't black.
        EXPECT_EQ(0xFF07070Fu, bitmap->pixels[1]);
        EXPECT_EQ(0xFFFF0707u, bitmap->pixels[2]);
        EXPECT_EQ(0xFF000000u, bitmap->pixels[3]);
        delete bitmap;
    }
    // The top bit of 0x3DEF is clear, yet the result is opaque.
    EXPECT_EQ(0xFF7F7F7Fu, Rgb555ToArgb32(0x3DEFu)) << "15 in each channel: (15 << 3) | 7";
}

TEST(Win32DIB, ThirtyTwoBitToBitmapWrapsOrCopies)
{
    TQWin32DIB32 dib;
    ASSERT_TRUE(dib.Create(3, 2));
    dib.Clear(0x80112233u);
    // Without a copy the bitmap points into the section itself and is marked as borrowed, so
    // deleting it must not free the pixels and it must not outlive the surface.
    TQBitmap* view = dib.ToBitmap(false);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(dib.GetBits(), static_cast<void*>(view->pixels));
    EXPECT_EQ(1, view->borrowed);
    EXPECT_EQ(4, view->width);
    EXPECT_EQ(2, view->height);
    TQBitmap* copy = dib.ToBitmap(true);
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, copy->pixels);
    EXPECT_NE(dib.GetBits(), static_cast<void*>(copy->pixels));
    EXPECT_EQ(0, copy->borrowed);
    // Four columns (3 rounded up) by two rows by four bytes per pixel.
    EXPECT_EQ(0, memcmp(copy->pixels, dib.GetBits(), 4 * 2 * 4));
    delete view;  // before the surface goes
    delete copy;
    EXPECT_EQ(0x80112233u, Pixel32(dib, 3, 1)) << "deleting the view leaves the surface's pixels";
}

TEST(Win32DIB, DrawBitmapOnBothDepths)
{
    TQBitmap bitmap(3, 1);
    ASSERT_NE(nullptr, bitmap.pixels);
    // The colour is not premultiplied; the drawing code scales it by alpha itself, as the expected
    // values show.
    bitmap.pixels[0] = 0x80C86400u;  // alpha 128, R 200, G 100, B 0
    bitmap.pixels[1] = 0x00FFFFFFu;  // transparent: skipped
    bitmap.pixels[2] = 0xFFFFFFFFu;
    TQWin32DIB32 dib32;
    ASSERT_TRUE(dib32.Create(4, 2));
    dib32.Clear(0xFF0000FFu);
    dib32.DrawBitmap(&bitmap, 1, 1);
    // 200 x 128 >> 8 is 100 (0x64) and 100 x 128 >> 8 is 50 (0x32). The blue 0xFF underneath adds
    // nothing: the destination is replaced, not mixed in.
    EXPECT_EQ(0xFF643200u, Pixel32(dib32, 1, 1)) << "opaque over black";
    EXPECT_EQ(0xFF0000FFu, Pixel32(dib32, 2, 1));
    // Even full alpha loses one step, because the shift divides by 256: 255 x 255 >> 8 is 254, or
    // 0xFE.
    EXPECT_EQ(0xFFFEFEFEu, Pixel32(dib32, 3, 1));
    EXPECT_EQ(0xFF0000FFu, Pixel32(dib32, 1, 0));

    TQWin32DIB16 dib16;
    ASSERT_TRUE(dib16.Create(4, 2));
    dib16.Clear(0xFF0000FFu);
    dib16.DrawBitmap(&bitmap, -1, 0);  // column 0 of the bitmap falls off
    EXPECT_EQ(PackRgb555(0xFF0000FFu), Pixel16(dib16, 0, 0)) << "transparent pixel skipped";
    // Scaling and narrowing happen in one shift here: 255 x 255 >> 11 is 31, so white stays full
    // white in five bits.
    EXPECT_EQ(0xFFFFu, Pixel16(dib16, 1, 0));
    // At x = 2 the third bitmap column would land at x = 4, outside the surface, and is clipped on
    // the right.
    dib16.DrawBitmap(&bitmap, 2, 1);
    EXPECT_EQ(0x8000u | 12u << 10 | 6u << 5, Pixel16(dib16, 2, 1)) << "premultiplied: (128 x 200) >> 11 = 12";

    TQBitmap palettised;
    ASSERT_TRUE(palettised.CreatePalettised(2, 2, 2));
    // Both entries are white, so any pixel that did get drawn would show whatever index it holds.
    palettised.GetPalette()[0] = 0xFFFFFFFFu;
    palettised.GetPalette()[1] = 0xFFFFFFFFu;
    TQWin32DIB16 other;
    ASSERT_TRUE(other.Create(4, 2));
    other.Clear(0);
    other.DrawBitmap(&palettised, 0, 0);
    // 0x8000 is what Clear(0) stores at this depth, so the pixel is unchanged.
    EXPECT_EQ(0x8000u, Pixel16(other, 0, 0)) << "the 16-bit surface draws only 32-bit bitmaps";
    // A null bitmap must simply be ignored; the check is that the call returns.
    other.DrawBitmap(nullptr, 0, 0);
}

TEST(Win32DIB, OpaqueBounds)
{
    TQWin32DIB32 dib32;
    ASSERT_TRUE(dib32.Create(8, 6));
    dib32.Clear(0);
    // Row 2, column 4 of a surface 8 wide: opaque but black, which separates the two modes of the
    // search.
    static_cast<uint32_t*>(dib32.GetBits())[2 * 8 + 4] = 0xFF000000u;
    VMRect out;
    // The two -1 arguments let the search reach across the surface. Right and bottom are
    // exclusive, so the single pixel (4, 2) gives 4, 2, 5, 3.
    dib32.GetOpaqueBounds(out, 0, 0, -1, -1, false);
    EXPECT_EQ(4, out.left);
    EXPECT_EQ(2, out.top);
    EXPECT_EQ(5, out.right);
    EXPECT_EQ(3, out.bottom);
    // With the last argument true, opaque black does not count as content, and the same pixel is
    // no longer found.
    EXPECT_TRUE(dib32.GetOpaqueBounds(out, 0, 0, -1, -1, true).IsEmpty());
    TQWin32DIB16 dib16;
    ASSERT_TRUE(dib16.Create(8, 6));
    dib16.Clear(0xFFFFFFFFu);
    // The 16-bit surface reports empty bounds even when it is filled with white, so an empty
    // result there doesn't mean an empty picture.
    EXPECT_TRUE(dib16.GetOpaqueBounds(out, 0, 0, -1, -1, false).IsEmpty());
    EXPECT_EQ(-1, out.right);
    TQWin32DIB32 none;
    EXPECT_TRUE(none.GetOpaqueBounds(out, 0, 0, -1, -1, false).IsEmpty());
}

TEST(Win32DIB, BlitsCopyToAnotherDeviceContext)
{
    TQWin32DIB32 source, target;
    ASSERT_TRUE(source.Create(4, 4));
    ASSERT_TRUE(target.Create(8, 8));
    source.Clear(0xFF000000u);
    // One green pixel at (1, 1) on black makes any offset error in the copies visible.
    source.FillRect(1, 1, 1, 1, 0xFF00FF00u);
    target.Clear(0xFFFFFFFFu);
    // Source (1, 1) goes to target (3, 2) in a 2 x 2 block. Target (4, 3) therefore gets black
    // from source (2, 2), and (5, 2) lies just right of the block and stays white.
    source.BltTo(target.GetDC(), 3, 2, 2, 2, 1, 1);
    // GDI may batch its calls. They must be flushed before the section memory is read directly, or
    // the reads could see the old pixels.
    GdiFlush();
    // Only the colour bits are compared; the high byte isn't something these GDI copies are asked
    // to define.
    EXPECT_EQ(0x00FF00u, Pixel32(target, 3, 2) & 0xFFFFFFu);
    EXPECT_EQ(0x000000u, Pixel32(target, 4, 3) & 0xFFFFFFu);
    EXPECT_EQ(0xFFFFFFu, Pixel32(target, 5, 2) & 0xFFFFFFu);
    // Stretched 2 x: the green pixel covers a 2 x 2 block.
    target.Clear(0xFFFFFFFFu);
    source.StretchBltTo(target.GetDC(), 0, 0, 8, 8, 0, 0, 4, 4);
    GdiFlush();
    for (int32_t y = 2; y < 4; ++y) {
        for (int32_t x = 2; x < 4; ++x) EXPECT_EQ(0x00FF00u, Pixel32(target, x, y) & 0xFFFFFFu) << x << "," << y;
    }
    EXPECT_EQ(0x000000u, Pixel32(target, 1, 1) & 0xFFFFFFu);
    // GDI text lands in the same pixels.
    target.Clear(0xFF000000u);
    TextOutA(target.GetDC(), 0, 0, "W", 1);
    GdiFlush();
    VMRect text;
    // The search ignores black, so only the glyph can make the bounds non-empty. This relies on
    // the white text colour and transparent background set by Create.
    EXPECT_FALSE(target.GetOpaqueBounds(text, 0, 0, -1, -1, true).IsEmpty()) << "white text drawn";
}

// Most calls here have no expectation: the test is that each returns without touching the null DC
// or bits. A new drawing operation belongs in this list as well.
TEST(Win32DIB, NothingHappensBeforeCreation)
{
    for (int32_t depth : {32, 16}) {
        TQWin32DIB32 d32;
        TQWin32DIB16 d16;
        TQWin32DIB& dib = depth == 32 ? static_cast<TQWin32DIB&>(d32) : static_cast<TQWin32DIB&>(d16);
        const VMPoint points[3] = {VMPoint(0, 0), VMPoint(4, 0), VMPoint(0, 4)};
        const uint32_t pattern[2] = {1, 2};
        // A real DC is passed so that the missing surface is the only reason for the blits to do
        // nothing.
        HDC screen = ::GetDC(nullptr);
        dib.BltTo(screen, 0, 0, 4, 4, 0, 0);
        dib.StretchBltTo(screen, 0, 0, 4, 4, 0, 0, 2, 2);
        ::ReleaseDC(nullptr, screen);
        dib.Clear(1);
        dib.FrameRectEdges(0, 0, 3, 3, 1, 2, 3, 4);
        dib.FrameRectBevel(0, 0, 3, 3, 1, 2);
        dib.FrameRect(0, 0, 3, 3, 1);
        dib.InvertPolygon(3, points);
        dib.FillTriangle(0, 0, 4, 0, 0, 4, 1);
        dib.FillRect(0, 0, 4, 4, 1);
        dib.AddRect(0, 0, 4, 4, 1, 1, 1);
        dib.InvertRect(0, 0, 4, 4);
        dib.AddFrameRect(0, 0, 3, 3, 1, 1, 1);
        dib.InvertFrameRect(0, 0, 3, 3);
        dib.FrameDiamond(2, 2, 4, 4, 1);
        dib.AddFrameDiamond(2, 2, 4, 4, 1, 1, 1);
        dib.InvertFrameDiamond(2, 2, 4, 4);
        dib.DrawLine(0, 0, 3, 3, 1, nullptr);
        dib.DrawLineFixed(4, 0, 0, 48, 48, 1, nullptr);
        dib.AddLine(0, 0, 3, 3, 1, 1, 1, 1);
        dib.AddToLineInRect(0, 0, 3, 3, 1, 1, 1, 1, nullptr);
        dib.InvertLine(0, 0, 3, 3, 1);
        // The returned pattern position is 0.0, not the 2.0 passed in, so callers can't chain
        // pattern lines through a surface that was never created.
        EXPECT_DOUBLE_EQ(0.0, dib.DrawPatternLine(0, 0, 3, 4, 2, pattern, 2.0));
        dib.DrawFullLine(0, 0, 3, 3, 1, nullptr);
        dib.DrawFullLineFixed(4, 0, 0, 48, 48, 1, nullptr);
        dib.AddFullLine(0, 0, 3, 3, 1, 1, 1, nullptr);
        dib.InvertFullLine(0, 0, 3, 3, nullptr);
        VMPoint first, last;
        EXPECT_FALSE(dib.ClipFullLine(&first, &last, 0, 0, 3, 3, nullptr));
        dib.FillPolygon(3, points, 1);
        dib.FrameCircle(2, 2, 3, 1, nullptr);
        dib.AddFrameCircle(2, 2, 3, 1, 1, 1);
        dib.InvertFrameCircle(2, 2, 3);
        dib.FrameEllipse(2, 2, 3, 3, 1);
        dib.AddFrameEllipse(2, 2, 3, 3, 1, 1, 1);
        dib.InvertFrameEllipse(2, 2, 3, 3);
        TQBitmap bitmap(2, 2);
        dib.DrawBitmap(&bitmap, 0, 0);
        // The result is an object without pixels instead of null, and the caller still has to
        // delete it.
        TQBitmap* empty = dib.ToBitmap(true);
        ASSERT_NE(nullptr, empty);
        EXPECT_EQ(nullptr, empty->pixels);
        EXPECT_EQ(0, empty->width);
        delete empty;
        EXPECT_EQ(0, dib.created);
    }
}

// Each operation of the surface against the pixel code it stands for.
struct Wiring {
    // Names the operation in failure messages, since one loop runs the whole table.
    const char* name;
    // The call through the surface's public method.
    std::function<void(TQWin32DIB&)> operation;
    // The same drawing done directly on a canvas. It must use the same coordinates, effect and
    // clip, or the row fails for the wrong reason.
    std::function<void(const TQSurfacePixels&)> expected;
};

TEST(Win32DIB, OperationsDrawWithTheirEffects)
{
    const uint32_t c = 0xFF336699u;
    const VMRect clip(2, 1, 14, 9);
    // The first three corners are also the corners of the FillTriangle row, which passes the same
    // array with a count of 3.
    const VMPoint quad[4] = {VMPoint(1, 1), VMPoint(12, 2), VMPoint(14, 9), VMPoint(3, 8)};
    // The offsets differ per channel and in sign, so exchanged channels or a lost sign change the
    // result.
    const TQPixelEffect set = TQPixelEffect::SetColour(c), add = TQPixelEffect::AddOffsets(40, -128, 7),
                        inv = TQPixelEffect::Invert();
    // Builds the four side effects in the order SurfaceApplyFrameRect takes them. They are
    // returned by value, and each row keeps the array in a local while the pixel code reads it.
    auto sides = [](TQPixelEffect a, TQPixelEffect b, TQPixelEffect r, TQPixelEffect d) {
        return std::array<TQPixelEffect, 4>{{a, b, r, d}};
    };
    // The lambdas hold references to the locals above, so the table must not leave this function.
    // The rows also pin the end-point rule: AddLine leaves the end point out for 0 and draws it
    // for a nonzero value such as 5.
    const Wiring table[] = {
        {"FrameRectEdges", [&](TQWin32DIB& d) { d.FrameRectEdges(1, 1, 9, 7, 1, 2, 3, 4); },
         [&](const TQSurfacePixels& s) {
             // Four different colours expose exchanged sides, but only at 32 bits: 1 to 4 all lose
             // their low three bits at 16 bits and pack to the same value.
             auto e = sides(TQPixelEffect::SetColour(1), TQPixelEffect::SetColour(2), TQPixelEffect::SetColour(3),
                            TQPixelEffect::SetColour(4));
             SurfaceApplyFrameRect(s, 1, 1, 9, 7, e.data());
         }},
        {"FrameRectBevel", [&](TQWin32DIB& d) { d.FrameRectBevel(1, 1, 9, 7, 5, 6); },
         [&](const TQSurfacePixels& s) {
             // The first bevel colour covers the first two sides and the second colour the last
             // two.
             auto e = sides(TQPixelEffect::SetColour(5), TQPixelEffect::SetColour(5), TQPixelEffect::SetColour(6),
                            TQPixelEffect::SetColour(6));
             SurfaceApplyFrameRect(s, 1, 1, 9, 7, e.data());
         }},
        {"FrameRect", [&](TQWin32DIB& d) { d.FrameRect(9, 7, 1, 1, c); },
         [&](const TQSurfacePixels& s) {
             auto e = sides(set, set, set, set);
             SurfaceApplyFrameRect(s, 9, 7, 1, 1, e.data());
         }},
        {"FillRect", [&](TQWin32DIB& d) { d.FillRect(-2, 3, 7, 20, c); },
         [&](const TQSurfacePixels& s) { SurfaceApplyRect(s, -2, 3, 7, 20, set); }},
        {"AddRect", [&](TQWin32DIB& d) { d.AddRect(2, 3, 7, 4, 40, -128, 7); },
         [&](const TQSurfacePixels& s) { SurfaceApplyRect(s, 2, 3, 7, 4, add); }},
        {"InvertRect", [&](TQWin32DIB& d) { d.InvertRect(2, 3, 7, 4); },
         [&](const TQSurfacePixels& s) { SurfaceApplyRect(s, 2, 3, 7, 4, inv); }},
        {"AddFrameRect", [&](TQWin32DIB& d) { d.AddFrameRect(2, 3, 7, 4, 40, -128, 7); },
         [&](const TQSurfacePixels& s) {
             auto e = sides(add, add, add, add);
             SurfaceApplyFrameRect(s, 2, 3, 7, 4, e.data());
         }},
        {"InvertFrameRect", [&](TQWin32DIB& d) { d.InvertFrameRect(2, 3, 7, 4); },
         [&](const TQSurfacePixels& s) {
             auto e = sides(inv, inv, inv, inv);
             SurfaceApplyFrameRect(s, 2, 3, 7, 4, e.data());
         }},
        {"FrameDiamond", [&](TQWin32DIB& d) { d.FrameDiamond(8, 5, 9, 7, c); },
         [&](const TQSurfacePixels& s) { SurfaceApplyDiamond(s, 8, 5, 9, 7, set, true); }},
        {"AddFrameDiamond", [&](TQWin32DIB& d) { d.AddFrameDiamond(8, 5, 9, 7, 40, -128, 7); },
         [&](const TQSurfacePixels& s) { SurfaceApplyDiamond(s, 8, 5, 9, 7, add, false); }},
        {"InvertFrameDiamond", [&](TQWin32DIB& d) { d.InvertFrameDiamond(8, 5, 9, 7); },
         [&](const TQSurfacePixels& s) { SurfaceApplyDiamond(s, 8, 5, 9, 7, inv, false); }},
        {"DrawLine", [&](TQWin32DIB& d) { d.DrawLine(0, 0, 15, 9, c, &clip); },
         [&](const TQSurfacePixels& s) { SurfaceApplyLine(s, 0, 0, 15, 9, set, true, &clip); }},
        {"DrawLineFixed", [&](TQWin32DIB& d) { d.DrawLineFixed(3, 5, 9, 100, 70, c, &clip); },
         [&](const TQSurfacePixels& s) { SurfaceApplyLineFixed(s, 3, 5, 9, 100, 70, set, &clip); }},
        {"AddLine", [&](TQWin32DIB& d) { d.AddLine(15, 9, 0, 0, 40, -128, 7, 0); },
         [&](const TQSurfacePixels& s) { SurfaceApplyLine(s, 15, 9, 0, 0, add, false, nullptr); }},
        {"AddLine end point", [&](TQWin32DIB& d) { d.AddLine(15, 9, 0, 0, 40, -128, 7, 5); },
         [&](const TQSurfacePixels& s) { SurfaceApplyLine(s, 15, 9, 0, 0, add, true, nullptr); }},
        {"AddToLineInRect", [&](TQWin32DIB& d) { d.AddToLineInRect(0, 9, 15, 0, 40, -128, 7, 0, &clip); },
         [&](const TQSurfacePixels& s) { SurfaceApplyLine(s, 0, 9, 15, 0, add, false, &clip); }},
        {"InvertLine", [&](TQWin32DIB& d) { d.InvertLine(0, 9, 15, 0, 0); },
         [&](const TQSurfacePixels& s) { SurfaceApplyLine(s, 0, 9, 15, 0, inv, false, nullptr); }},
        {"DrawFullLine", [&](TQWin32DIB& d) { d.DrawFullLine(3, 3, 5, 4, c, &clip); },
         [&](const TQSurfacePixels& s) { SurfaceApplyFullLine(s, 0, 3, 3, 5, 4, set, &clip); }},
        {"DrawFullLineFixed", [&](TQWin32DIB& d) { d.DrawFullLineFixed(4, 30, 31, 90, 45, c, &clip); },
         [&](const TQSurfacePixels& s) { SurfaceApplyFullLine(s, 4, 30, 31, 90, 45, set, &clip); }},
        {"AddFullLine", [&](TQWin32DIB& d) { d.AddFullLine(3, 3, 5, 4, 40, -128, 7, nullptr); },
         [&](const TQSurfacePixels& s) { SurfaceApplyFullLine(s, 0, 3, 3, 5, 4, add, nullptr); }},
        {"InvertFullLine", [&](TQWin32DIB& d) { d.InvertFullLine(3, 3, 5, 4, &clip); },
         [&](const TQSurfacePixels& s) { SurfaceApplyFullLine(s, 0, 3, 3, 5, 4, inv, &clip); }},
        {"FillPolygon", [&](TQWin32DIB& d) { d.FillPolygon(4, quad, c); },
         [&](const TQSurfacePixels& s) { SurfaceFillPolygon(s, 4, quad, set); }},
        {"FillTriangle", [&](TQWin32DIB& d) { d.FillTriangle(1, 1, 12, 2, 14, 9, c); },
         [&](const TQSurfacePixels& s) { SurfaceFillPolygon(s, 3, quad, set); }},
        {"FrameCircle", [&](TQWin32DIB& d) { d.FrameCircle(8, 5, 11, c, &clip); },
         [&](const TQSurfacePixels& s) { SurfaceApplyCircle(s, 8, 5, 11, set, &clip); }},
        {"AddFrameCircle", [&](TQWin32DIB& d) { d.AddFrameCircle(8, 5, 10, 40, -128, 7); },
         [&](const TQSurfacePixels& s) { SurfaceApplyCircle(s, 8, 5, 10, add, nullptr); }},
        {"InvertFrameCircle", [&](TQWin32DIB& d) { d.InvertFrameCircle(8, 5, 10); },
         [&](const TQSurfacePixels& s) { SurfaceApplyCircle(s, 8, 5, 10, inv, nullptr); }},
        {"FrameEllipse", [&](TQWin32DIB& d) { d.FrameEllipse(8, 5, 13, 7, c); },
         [&](const TQSurfacePixels& s) { SurfaceApplyEllipse(s, 8, 5, 13, 7, set); }},
        {"AddFrameEllipse", [&](TQWin32DIB& d) { d.AddFrameEllipse(8, 5, 13, 7, 40, -128, 7); },
         [&](const TQSurfacePixels& s) { SurfaceApplyEllipse(s, 8, 5, 13, 7, add); }},
        {"InvertFrameEllipse", [&](TQWin32DIB& d) { d.InvertFrameEllipse(8, 5, 13, 7); },
         [&](const TQSurfacePixels& s) { SurfaceApplyEllipse(s, 8, 5, 13, 7, inv); }},
    };
    for (int32_t depth : {32, 16}) {
        for (const Wiring& w : table) {
            // Fresh surfaces for each row keep one operation's pixels from hiding another's error.
            TQWin32DIB32 d32;
            TQWin32DIB16 d16;
            TQWin32DIB& dib = depth == 32 ? static_cast<TQWin32DIB&>(d32) : static_cast<TQWin32DIB&>(d16);
            ASSERT_TRUE(dib.Create(15, 10));
            // The canvas is 16 wide because Create rounds 15 up; a canvas of 15 would not match
            // what Load and Snapshot walk over.
            Canvas expected(16, 10, depth);
            expected.FillNoise(17);
            Load(dib, expected);
            // Has to be copied before the expected drawing changes the canvas in place.
            const Canvas before = expected;
            w.operation(dib);
            w.expected(expected.Pixels());
            // Without this, a row in which both sides draw nothing would pass the comparison
            // below.
            EXPECT_FALSE(expected.Diff(before).empty()) << w.name << " draws something";
            // Every pixel is compared, so drawing outside the shape or the clip fails too.
            EXPECT_EQ(expected, Snapshot(dib)) << w.name << ", " << depth << " bits";
        }
    }
}

TEST(Win32DIB, PatternLineAndWholeLineQuery)
{
    TQWin32DIB32 dib;
    ASSERT_TRUE(dib.Create(10, 10));
    dib.Clear(0);
    const uint32_t pattern[2] = {0xFF0000FFu, 0xFFFF0000u};
    // The result is the start position plus the length of the line: 2.0 + sqrt(3 x 3 + 4 x 4) =
    // 7.0, ready to pass on to the next segment.
    EXPECT_DOUBLE_EQ(7.0, dib.DrawPatternLine(0, 0, 3, 4, 2, pattern, 2.0));
    // Position 2.0 in a pattern of two entries wraps round to entry 0.
    EXPECT_EQ(pattern[0], Pixel32(dib, 0, 0));
    VMPoint first, last;
    ASSERT_TRUE(dib.ClipFullLine(&first, &last, 2, 2, 3, 3, nullptr));
    EXPECT_EQ(0, first.x);
    EXPECT_EQ(0, first.y);
    // The surface is 12 wide after rounding but 10 high, so it is the bottom row that ends the
    // diagonal at (9, 9).
    EXPECT_EQ(9, last.x);
    EXPECT_EQ(9, last.y);
    TQWin32DIB16 dib16;
    ASSERT_TRUE(dib16.Create(10, 10));
    dib16.Clear(0);
    // Along a horizontal line from position 0.0 each pixel advances the pattern by one, so the
    // first two pixels take entries 0 and 1.
    dib16.DrawPatternLine(0, 0, 3, 0, 2, pattern, 0.0);
    EXPECT_EQ(PackRgb555(pattern[0]), Pixel16(dib16, 0, 0));
    EXPECT_EQ(PackRgb555(pattern[1]), Pixel16(dib16, 1, 0));
}

TEST(Win32DIB, InvertPolygonChangesEveryVertexOnce)
{
    TQWin32DIB32 dib;
    ASSERT_TRUE(dib.Create(16, 16));
    Canvas original(16, 16, 32);
    original.FillNoise(23);
    Load(dib, original);
    const VMPoint tri[3] = {VMPoint(2, 2), VMPoint(13, 4), VMPoint(6, 14)};
    dib.InvertPolygon(3, tri);
    Canvas once = Snapshot(dib);
    // Two edges meet at each vertex. If both inverted it, the vertex would return to its old
    // value, so each edge must count only one of its ends.
    for (const VMPoint& p : tri) {
        // The XOR mask has a zero high byte: the colour bits flip and alpha stays.
        EXPECT_EQ(0x00FFFFFFu, once.At(p.x, p.y) ^ original.At(p.x, p.y)) << p.x << "," << p.y;
    }
    dib.InvertPolygon(3, tri);
    EXPECT_EQ(original, Snapshot(dib)) << "drawing it again restores the surface";
    const VMPoint two[2] = {VMPoint(1, 1), VMPoint(9, 4)};
    dib.InvertPolygon(2, two);
    // Two points make an edge there and one back. The pixels between are inverted twice and
    // restored, while each end belongs to just one of the edges and stays inverted.
    EXPECT_EQ(Pixels({{1, 1}, {9, 4}}), Snapshot(dib).Diff(original)) << "the edge and its reverse cancel";
    // Takes back the two end points, so the calls that follow start from the original picture.
    dib.InvertPolygon(2, two);
    // A single point, a count of zero and a null array must each leave the surface unchanged; the
    // comparison after them covers all three.
    dib.InvertPolygon(1, tri);
    dib.InvertPolygon(0, tri);
    dib.InvertPolygon(3, nullptr);
    EXPECT_EQ(original, Snapshot(dib));
}

} // namespace
