// The off-screen surfaces: creation and release of the DIB section, blits,
// clearing, the bitmap exchange and saving through GDI+. The drawing
// operations are in TQWin32DIBDraw.cpp.
#include "raster/surface/TQWin32DIB.h"

#include <new>
#include <string.h>

#include "core/io/TQSettingsFile.h"
#include "core/text/TQString.h"
#include "core/text/TQStringUtil.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"
#include "raster/bitmap/TQWin32GdiplusEncoderTable.h"
#include "raster/surface/TQArgb32Buffer.h"

// Manages a memory DC with a DIB section selected into it, and passes the section's pixels on to
// the drawing, blitting and saving code. Create either completes the whole set of handles or
// undoes it through Destroy, and the created flag tells the other methods whether there is
// anything to work on. Drawing goes through Pixels, which describes the array as a pointer, size
// and depth. The depth comes from the virtual GetBitCount, so the derived classes decide the
// section's format and how it becomes a bitmap. SaveImage builds on that conversion and encodes
// the result.
TQWin32DIB::TQWin32DIB()
    : created(0), memDC(nullptr), dibSection(nullptr), oldBitmap(nullptr), width(0), height(0), bits(nullptr)
{
    memset(&bitmapInfo, 0, sizeof(bitmapInfo));
}

TQWin32DIB::~TQWin32DIB()
{
    // Inside a destructor this call reaches the Destroy of this class, not an override in a
    // derived one.
    Destroy();
}

// --- Surface -------------------------------------------------------------------

bool TQWin32DIB::Create(int32_t newWidth, int32_t newHeight)
{
    // The upper limit keeps the rounding below from overflowing. Bad sizes are refused before an
    // existing surface is touched.
    if (newWidth < 1 || newHeight < 1 || newWidth > INT32_MAX - 3) return false;
    if (created) Destroy();
    height = newHeight;
    // A width of 10 becomes 12. Four pixels fill 8 bytes at 16 bits and 16 at 32 bits, so each row
    // meets the DIB's 4-byte alignment without padding, and the width doubles as the row step.
    width = (newWidth + 3) & ~3;
    memset(&bitmapInfo, 0, sizeof(bitmapInfo));
    bitmapInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bitmapInfo.bmiHeader.biWidth = width;
    bitmapInfo.bmiHeader.biHeight = -height;  // top-down: row 0 is the top row
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = static_cast<WORD>(GetBitCount());
    bitmapInfo.bmiHeader.biCompression = BI_RGB;
    memDC = CreateCompatibleDC(nullptr);
    if (memDC) {
        SetBkMode(memDC, TRANSPARENT);
        SetTextColor(memDC, 0xFFFFFF);
        void* pixels = nullptr;
        dibSection = CreateDIBSection(memDC, &bitmapInfo, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (dibSection) {
            bits = pixels;
            // The bitmap that was selected before is kept, because the section has to be
            // deselected before it can be deleted.
            oldBitmap = SelectObject(memDC, dibSection);
            if (oldBitmap && bits) created = 1;
        }
    }
    // Handles a failure at any step, since Destroy tests each handle separately.
    if (!created) Destroy();
    return created != 0;
}

void TQWin32DIB::Destroy()
{
    // The order matters: the old bitmap goes back into the DC first, then the section is deleted,
    // then the DC. GDI does not delete a bitmap that is still selected. Deleting the section also
    // frees the pixels, so the pointer is cleared with it.
    if (oldBitmap) {
        SelectObject(memDC, oldBitmap);
        oldBitmap = nullptr;
    }
    if (dibSection) {
        DeleteObject(dibSection);
        dibSection = nullptr;
        bits = nullptr;
    }
    if (memDC) {
        DeleteDC(memDC);
        memDC = nullptr;
    }
    memset(&bitmapInfo, 0, sizeof(bitmapInfo));
    width = 0;
    height = 0;
    bits = nullptr;
    created = 0;
}

HDC TQWin32DIB::GetDC()
{
    return memDC;
}

int32_t TQWin32DIB::GetWidth()
{
    return width;
}

int32_t TQWin32DIB::GetHeight()
{
    return height;
}

void* TQWin32DIB::GetBits()
{
    return bits;
}

void TQWin32DIB::BltTo(HDC target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX, int32_t sourceY)
{
    if (created) BitBlt(target, x, y, w, h, memDC, sourceX, sourceY, SRCCOPY);
}

void TQWin32DIB::StretchBltTo(HDC target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX,
                              int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight)
{
    if (created) StretchBlt(target, x, y, w, h, memDC, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY);
}

void TQWin32DIB::Clear(uint32_t colour)
{
    SurfaceApplyRect(Pixels(), 0, 0, width, height, TQPixelEffect::SetColour(colour));
}

TQSurfacePixels TQWin32DIB::Pixels()
{
    // A null pointer and zero sizes make the surface functions return at their IsEmpty test, so
    // callers such as Clear and DrawBitmap need no check of their own.
    if (!created) return TQSurfacePixels{nullptr, 0, 0, GetBitCount()};
    return TQSurfacePixels{bits, width, height, GetBitCount()};
}

// --- Saving ------------------------------------------------------------------

namespace {

// Extensions in image type code order; the first match wins and anything
// else writes BMP. Codes 6 and up have no encoder.
const char* const kImageExtensions[] = {"bmp", "jpg", "jpeg", "gif", "tiff", "png",
                                        "dds", "tqi", "tq2", "tqt", "tqf"};
// Must equal the number of entries in the table above, as it bounds the search loop.
const int32_t kImageExtensionCount = 11;

// The result is the index in the extension table, which also serves as the encoder slot: png gives
// 5, while an extension not listed, such as webp, gives 0 and so selects BMP.
int32_t ImageTypeOfPath(const char* path)
{
    const TQString extension = GetPathExtension(TQString(path));
    for (int32_t i = 0; i < kImageExtensionCount; ++i) {
        const int32_t length = static_cast<int32_t>(strlen(kImageExtensions[i]));
        if (CompareCharsNoCase(extension.GetData(), extension.GetLength(), kImageExtensions[i], length) == 0) {
            return i;
        }
    }
    return 0;
}

} // namespace

bool TQWin32DIB::SaveImage(const char* path)
{
    if (!path) return false;
    // On a 32-bit surface this wraps the live pixels without copying them, so the bitmap must be
    // gone before the surface is. It is deleted on the single way out below.
    TQBitmap* bitmap = ToBitmap(false);
    const int32_t type = ImageTypeOfPath(path);
    bool saved = false;
    // The slot limit is tested first, so codes without an encoder never reach the lookup.
    if (type < kGdiplusEncoderSlots && GetGdiplusEncoderClsid(type)) {
        // Encoded under a temporary name and swapped in only when complete,
        // so that a failed encoding leaves the user's file as it was.
        TQSafeSave save;
        TQFile* file = save.Begin(TQString(path));
        if (file) {
            // A null bitmap is treated like a failed encoding, and the begun save is abandoned.
            if (bitmap && EncodeImageGdiplus(bitmap, file, type)) {
                saved = save.Commit();
            } else {
                save.Abandon();
            }
        }
    }
    delete bitmap;
    return saved;
}

// --- Bitmaps ---------------------------------------------------------------------

VMRect& TQWin32DIB::GetOpaqueBounds(VMRect& out, int32_t, int32_t, int32_t, int32_t, bool)
{
    out = VMRect(0, 0, -1, -1);
    return out;
}

void TQWin32DIB::DrawBitmap(TQBitmap* bitmap, int32_t x, int32_t y)
{
    SurfaceDrawBitmap(Pixels(), bitmap, x, y);
}

TQBitmap* TQWin32DIB::ToBitmap(bool)
{
    return new (std::nothrow) TQBitmap();
}

VMRect& TQWin32DIB16::GetOpaqueBounds(VMRect& out, int32_t, int32_t, int32_t, int32_t, bool)
{
    out = VMRect(0, 0, -1, -1);
    return out;
}

void TQWin32DIB16::DrawBitmap(TQBitmap* bitmap, int32_t x, int32_t y)
{
    SurfaceDrawBitmap(Pixels(), bitmap, x, y);
}

TQBitmap* TQWin32DIB16::ToBitmap(bool)
{
    TQBitmap* bitmap = new (std::nothrow) TQBitmap();
    // If the bitmap cannot be given its size, it is still returned, but no pixels are copied. The
    // sizes match because both come from this surface, as CopyRgb555ToBitmap requires.
    if (bitmap && bitmap->Create(width, height)) CopyRgb555ToBitmap(Pixels(), bitmap);
    return bitmap;
}

int32_t TQWin32DIB16::GetBitCount()
{
    return 16;
}

VMRect& TQWin32DIB32::GetOpaqueBounds(VMRect& out, int32_t x, int32_t y, int32_t w, int32_t h, bool colourTest)
{
    if (!created) {
        out = VMRect(0, 0, -1, -1);
        return out;
    }
    return GetArgb32Bounds(out, static_cast<const uint32_t*>(bits), width, height, x, y, w, h, colourTest);
}

void TQWin32DIB32::DrawBitmap(TQBitmap* bitmap, int32_t x, int32_t y)
{
    SurfaceDrawBitmap(Pixels(), bitmap, x, y);
}

TQBitmap* TQWin32DIB32::ToBitmap(bool copy)
{
    if (!created) return new (std::nothrow) TQBitmap();
    // The last argument says who owns the pixels: false leaves them with the section, true below
    // hands the block to the bitmap.
    if (!copy) return new (std::nothrow) TQBitmap(bits, width, height, false);
    // Widening before the multiplication keeps the product out of 32-bit signed arithmetic.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    // With GMEM_FIXED the returned handle is itself the memory address, so it can be copied into
    // without locking.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
    if (!block) return new (std::nothrow) TQBitmap();
    memcpy(block, bits, bytes);
    TQBitmap* bitmap = new (std::nothrow) TQBitmap(block, width, height, true);
    // No bitmap took over the block in this case, so it is freed here.
    if (!bitmap) GlobalFree(block);
    return bitmap;
}

int32_t TQWin32DIB32::GetBitCount()
{
    return 32;
}
