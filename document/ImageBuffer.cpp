// ImageBuffer: allocation and release of the canvas buffers.
#include "document/ImageBuffer.h"

#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "document/ImageBlock.h"

// Allocation runs as a chain in which each buffer is requested only if the one before it was
// obtained, so one test at the end catches a failure at any step. Allocate and the destructor both
// go through Free, which depends on the null members set here and takes heap_ as the sign that
// there are buffers to give back.
ImageBuffer::ImageBuffer()
    : TQObject("ImageBuffer"),
      width(0),
      height(0),
      composite(nullptr),
      work(nullptr),
      scratch(nullptr),
      pixelCount(0),
      selection(nullptr),
      surface(nullptr),
      heap_(nullptr)
{
}

ImageBuffer::~ImageBuffer()
{
    Free();
}

bool ImageBuffer::Allocate(int32_t w, int32_t h)
{
    Free();
    if (w < 1 || h < 1 || w > kImageBlockMaxSide || h > kImageBlockMaxSide) return false;
    // 5120 x 5120 x 8 + 5120 x 16 bytes still fits 32 bits.
    const uint32_t pixels = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
    // Set before the first request, because Free gives back a partly built bundle only while heap_
    // is non-null.
    heap_ = GetMainHeap();
    composite = static_cast<TQColor64*>(heap_->Alloc(pixels * 8u));
    if (composite) work = static_cast<TQColor64*>(heap_->Alloc(pixels * 8u));
    if (work) scratch = static_cast<uint8_t*>(heap_->Alloc(pixels * 8u + static_cast<uint32_t>(w) * 16u));
    if (scratch) {
        pixelCount = static_cast<int32_t>(pixels);
        selection = static_cast<uint8_t*>(heap_->Alloc(pixels * 3u));
    }
    if (!selection || !CreateSurface(w, h)) {
        Free();
        return false;
    }
    // Stored last: until the surface exists too, width and height stay 0.
    width = w;
    height = h;
    return true;
}

void ImageBuffer::Free()
{
    DeleteSurface();
    if (heap_) {
        heap_->Free(selection);
        heap_->Free(scratch);
        heap_->Free(work);
        heap_->Free(composite);
    }
    selection = nullptr;
    scratch = nullptr;
    work = nullptr;
    composite = nullptr;
    heap_ = nullptr;
    width = 0;
    height = 0;
    pixelCount = 0;
}
