// VMBitmapObject: kind, name and ownership of its bitmap.
#include "raster/bitmap/VMBitmapObject.h"

#include <gtest/gtest.h>

#include "core/vm/VMString.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

TEST(VMBitmapObject, IsANamedObjectThatOwnsItsBitmap)
{
    VMString* name = new VMString();
    name->SetText("Pattern", 0, nullptr);
    TQBitmap* bitmap = new TQBitmap(3, 2);
    VMBitmapObject* object = new VMBitmapObject(name, bitmap);
    name->Release();
    EXPECT_EQ(kVMTypeIdBitmapObject, object->GetTypeId());
    EXPECT_TRUE(object->IsKindOf(kVMTypeIdBitmapObject));
    EXPECT_TRUE(object->IsKindOf(kVMTypeIdObject));
    EXPECT_FALSE(object->IsKindOf(kVMTypeIdObjectLayer));
    EXPECT_EQ(bitmap, object->GetBitmap());
    VMString* text = object->GetName();
    EXPECT_EQ(7, text->length);
    text->Release();

    // CopyFrom is the object's: the name, not the bitmap.
    VMBitmapObject* other = new VMBitmapObject(nullptr, nullptr);
    EXPECT_TRUE(other->CopyFrom(object));
    EXPECT_EQ(object->GetHash(), other->GetHash());
    EXPECT_EQ(nullptr, other->GetBitmap());
    other->Release();

    // The last release deletes the bitmap (the sanitizers see a leak or a
    // double free otherwise).
    object->AddRef();
    EXPECT_EQ(1, object->Release());
    EXPECT_EQ(0, object->Release());
}

} // namespace
