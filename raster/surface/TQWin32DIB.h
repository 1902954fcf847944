// Off-screen drawing surfaces: a top-down DIB section with its own memory
// device context.
//
// INCOMPLETE: only what the frame-buffer window needs so far (create for a
// size, the device context and the bits, copy to a device context, free).
// The raster library's surfaces complete this class (filling, outlines,
// inversion and the rest of its operations).
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

class TQWin32DIB {
public:
    // Empty: no section until Create.
    virtual ~TQWin32DIB();

    // Creates the section (releasing one held before); the row length is the
    // width rounded up to a multiple of 4 pixels. False for a width or
    // height below 1 or when the section cannot be made.
    bool Create(int32_t width, int32_t height);
    // Frees the section and its device context; the object can be created
    // again.
    void Release();

    // The memory device context the section is selected into; null while
    // released.
    HDC GetDC() const { return dc; }
    // The row length in pixels (the rounded width).
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    // Rows from the top; for the 32-bit kind one 0xAARRGGBB value per pixel.
    void* GetBits() const { return bits; }
    int32_t GetBitCount() const { return bitCount; }

    // BitBlt (SRCCOPY) of width x height pixels from (sourceX, sourceY) to
    // (x, y) of the target context. False without a section.
    bool BltTo(HDC target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX, int32_t sourceY) const;

protected:
    explicit TQWin32DIB(int32_t bits);

    int32_t bitCount;
    int32_t width;
    int32_t height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previousBitmap;
    void* bits;
};

// 16 bits per pixel, RGB555.
class TQWin32DIB16 : public TQWin32DIB {
public:
    TQWin32DIB16() : TQWin32DIB(16) {}
};

// 32 bits per pixel.
class TQWin32DIB32 : public TQWin32DIB {
public:
    TQWin32DIB32() : TQWin32DIB(32) {}
};
