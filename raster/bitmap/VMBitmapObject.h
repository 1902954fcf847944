// VMBitmapObject: a named VM object that owns one TQBitmap.
//
// The pixel content of the raster nodes of the layered image model. It
// lives with the raster library (not beside VMObject in the core) because
// it owns a TQBitmap. Created with new (count 1) and ended through
// Release, which deletes the bitmap; CopyFrom is VMObject's (the name and
// hash only, the bitmap is not copied).
#pragma once

#include <stdint.h>

#include "core/vm/VMObject.h"

class TQBitmap;

class VMBitmapObject : public VMObject {
public:
    static const uint32_t kTypeId = kVMTypeIdBitmapObject;

    // The VMObject part (name copied and hashed), then takes ownership of
    // bitmap (which may be null).
    VMBitmapObject(const VMString* name, TQBitmap* bitmap);

    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // Deletes the bitmap, releases the attached value and the name, then
    // deletes the object.
    int32_t OnLastRelease(int32_t argument) override;

    // The owned bitmap (still the object's).
    TQBitmap* GetBitmap() const { return bitmap_; }

protected:
    ~VMBitmapObject() override;

private:
    void ReleaseContent();

    int32_t reserved_;
    TQBitmap* bitmap_;
    // A counted reference to another value; null as built.
    VMValue* attached_;
};
