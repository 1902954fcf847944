// ImageBuffer's drawing surface on Windows: a 32-bit DIB section of the
// canvas size.
#include "document/ImageBuffer.h"

#include <new>

#include "raster/surface/TQWin32DIB.h"

bool ImageBuffer::CreateSurface(int32_t w, int32_t h)
{
    surface = new (std::nothrow) TQWin32DIB32;
    if (!surface) return false;
    if (!surface->Create(w, h)) {
        delete surface;
        surface = nullptr;
        return false;
    }
    return true;
}

void ImageBuffer::DeleteSurface()
{
    delete surface;
    surface = nullptr;
}
