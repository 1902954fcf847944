// TQBitmapObject: the reference-counted holder of one TQBitmap through which
// brushes and textures keep their bitmaps.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"

class TQBitmap;

class TQBitmapObject : public TQObject {
public:
    // No bitmap, checksum 0. A null name gives the default name.
    explicit TQBitmapObject(const char* name = nullptr);
    explicit TQBitmapObject(TQString name);
    // Deletes the bitmap, then the TQObject clean-up.
    ~TQBitmapObject() override;

    TQBitmapObject(const TQBitmapObject&) = delete;
    TQBitmapObject& operator=(const TQBitmapObject&) = delete;

    // The bitmap's GetCrc32 when its creator computed one, else 0 (texture
    // and brush lists find duplicates by it).
    uint32_t checksum;
    // Owned; deleted with the object.
    TQBitmap* bitmap;
};
