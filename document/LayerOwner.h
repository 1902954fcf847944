// LayerOwner: what a layer knows of the document that holds it.
//
// The document window derives from it; the document model sees a document
// only through this type, so it never includes the window. A layer takes
// its serial number from its owner when it is made; the number names the
// layer's work file while its pixels are paged out. Kinds of layers above
// the document model reach more of their document through a class of their
// own derived from this one (the path kinds: paths/PathBrushPool.h), found
// with dynamic_cast.
#pragma once

#include <stdint.h>

class LayerOwner {
public:
    virtual ~LayerOwner() {}

    // The next serial number, never reused within one owner (the first is 1).
    int32_t TakeLayerSerial() { return layerSerial++; }

    // Next layer serial number.
    int32_t layerSerial = 1;
};
