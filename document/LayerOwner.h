// LayerOwner: what a layer knows of the document that holds it.
//
// The document window derives from it; the document model sees a document
// only through this type, so it never includes the window. A layer takes
// its serial number from its owner when it is made; the number names the
// layer's work file while its pixels are paged out. Layers that name a
// brush pattern or texture by id (a path brush's tip) find its bitmap
// through their owner.
#pragma once

#include <stdint.h>

class TQBitmapObject;

class LayerOwner {
public:
    virtual ~LayerOwner() {}

    // The next serial number, never reused within one owner (the first is 1).
    int32_t TakeLayerSerial() { return layerSerial++; }

    // The bitmap a document names by id (the bitmap object's checksum): a
    // registered texture first, then a brush-list pattern; null when
    // neither is there (an owner without the lists finds none).
    virtual TQBitmapObject* FindPatternBitmap(uint32_t /*id*/) { return nullptr; }

    // Next layer serial number.
    int32_t layerSerial = 1;
};
