// Off-screen DIB sections (the part the frame-buffer window uses).
#include "raster/surface/TQWin32DIB.h"

TQWin32DIB::TQWin32DIB(int32_t bits)
    : bitCount(bits), width(0), height(0), dc(nullptr), bitmap(nullptr), previousBitmap(nullptr), bits(nullptr)
{
}

TQWin32DIB::~TQWin32DIB()
{
    Release();
}

bool TQWin32DIB::Create(int32_t newWidth, int32_t newHeight)
{
    Release();
    if (newWidth < 1 || newHeight < 1 || newWidth > INT32_MAX - 3) return false;
    const int32_t rowLength = (newWidth + 3) & ~3;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = rowLength;
    info.bmiHeader.biHeight = -newHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels) {
        Release();
        return false;
    }
    previousBitmap = SelectObject(dc, bitmap);
    bits = pixels;
    width = rowLength;
    height = newHeight;
    return true;
}

void TQWin32DIB::Release()
{
    if (dc && previousBitmap) SelectObject(dc, previousBitmap);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    dc = nullptr;
    bitmap = nullptr;
    previousBitmap = nullptr;
    bits = nullptr;
    width = 0;
    height = 0;
}

bool TQWin32DIB::BltTo(HDC target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX, int32_t sourceY) const
{
    if (!dc || !target) return false;
    return BitBlt(target, x, y, w, h, dc, sourceX, sourceY, SRCCOPY) != FALSE;
}
