// TQBitmapObject: a named, counted owner of one bitmap.
#include "raster/bitmap/TQBitmapObject.h"

#include "raster/bitmap/TQBitmap.h"

TQBitmapObject::TQBitmapObject(const char* objectName) : TQObject(objectName), checksum(0), bitmap(nullptr) {}

TQBitmapObject::TQBitmapObject(TQString objectName) : TQObject(objectName), checksum(0), bitmap(nullptr) {}

TQBitmapObject::~TQBitmapObject()
{
    delete bitmap;
    bitmap = nullptr;
}
