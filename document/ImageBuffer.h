// ImageBuffer: a document's bundle of canvas-sized buffers, allocated and
// freed together.
//
// The composite canvas, the work buffer (strokes and processes before they
// are committed; also lent to the 3D renderer), a scratch buffer, the
// selection storage of three byte planes (selection mask, coverage plane,
// clipping plane, pixel-count bytes apart) and a 32-bit drawing surface of
// the canvas size. The buffers come zero-filled from the program heap
// (core/TQMainHeap.h), so a new canvas is transparent and the selection
// empty. The surface exists in the Windows build only (ImageBufferWin32.cpp);
// natively it stays null.
//
// Reference-counted: the document holds one reference, and an undo record
// of a canvas-size change keeps the old bundle alive with another.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "raster/pixels/TQColor64.h"

class TQHeap;
class TQWin32DIB32;  // 32-bit DIB section (raster/surface/TQWin32DIB.h)

class ImageBuffer : public TQObject {
public:
    ImageBuffer();
    // Free.
    ~ImageBuffer() override;

    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // Takes, in this order, the composite buffer (w x h x 8 bytes), the work
    // buffer (w x h x 8), the scratch buffer (w x h x 8 + w x 16) and the
    // selection storage (w x h x 3), then creates the surface. Sides must lie
    // in 1..5120. Any failure frees everything taken and answers false: the
    // bundle is never half allocated. Frees a previous allocation first.
    bool Allocate(int32_t w, int32_t h);
    // Deletes the surface, gives back the selection storage, the scratch,
    // work and composite buffers, and sets the sizes to 0.
    void Free();

    int32_t width;
    int32_t height;
    TQColor64* composite;
    TQColor64* work;
    uint8_t* scratch;
    int32_t pixelCount;  // width x height: the distance between the selection planes
    uint8_t* selection;
    TQWin32DIB32* surface;

private:
    // The drawing surface of w x h (natively none: true).
    bool CreateSurface(int32_t w, int32_t h);
    void DeleteSurface();

    TQHeap* heap_;  // where the buffers came from
};
