// VMBitmapObject: the VM object that owns a TQBitmap.
#include "raster/bitmap/VMBitmapObject.h"

#include "raster/bitmap/TQBitmap.h"

VMBitmapObject::VMBitmapObject(const VMString* name, TQBitmap* bitmap)
    : VMObject(name), reserved_(0), bitmap_(bitmap), attached_(nullptr)
{
}

VMBitmapObject::~VMBitmapObject()
{
    ReleaseContent();
}

void VMBitmapObject::ReleaseContent()
{
    TQBitmap* bitmap = bitmap_;
    bitmap_ = nullptr;
    delete bitmap;
    VMValue* attached = attached_;
    attached_ = nullptr;
    if (attached) attached->Release(0);
    ReleaseName();
}

uint32_t VMBitmapObject::GetTypeId() const
{
    return kTypeId;
}

bool VMBitmapObject::IsKindOf(uint32_t typeId) const
{
    return typeId == kTypeId || typeId == kVMTypeIdObject;
}

int32_t VMBitmapObject::OnLastRelease(int32_t)
{
    ReleaseContent();
    delete this;
    return 0;
}
