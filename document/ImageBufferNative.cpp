// ImageBuffer natively: there is no DIB section, so the bundle has no
// drawing surface (the Windows build's is in ImageBufferWin32.cpp).
#include "document/ImageBuffer.h"

bool ImageBuffer::CreateSurface(int32_t, int32_t)
{
    surface = nullptr;
    return true;
}

void ImageBuffer::DeleteSurface()
{
    surface = nullptr;
}
