// BrushObject: the brush preset, its display name and pressure rules, and
// the brush record reader and writer. See BrushObject.h for the record.
#include "document/BrushObject.h"

#include <math.h>

#include <new>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"

namespace {

// Size limits by tip type: the pattern type counts in percent of the
// pattern's larger side and allows up to 200, the others in pixels up to
// 100 with a smallest size of 0.2.
float MaxSizeForType(int32_t tipType)
{
    return tipType == kBrushTipPattern ? 200.0f : 100.0f;
}

// Floor for size alone; minSize is checked against 0 instead, so a stroke may thin out to nothing
// at low pressure.
float MinSizeForType(int32_t tipType)
{
    return tipType == kBrushTipPattern ? 1.0f : 0.2f;
}

// Written so that a NaN fails: every comparison with it is false.
bool InRange(float value, float low, float high)
{
    return value >= low && value <= high;
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// An image that holds pixel data, expanded or compressed.
bool HasPixelData(const TQBitmap* bitmap)
{
    return bitmap && bitmap->width > 0 && bitmap->height > 0 && (bitmap->pixels || bitmap->compressed);
}

// The larger side of an image; an image without pixel data counts as 0 by 0.
int32_t LargerSide(const TQBitmap* bitmap)
{
    if (!HasPixelData(bitmap)) return 0;
    return bitmap->width > bitmap->height ? bitmap->width : bitmap->height;
}

// An image the record can hold at all (the TQcb reader's own limits).
bool IsStorableImage(const TQBitmap* bitmap)
{
    // The bitmap is dereferenced without a null test, so callers pass only an image they already
    // hold.
    return bitmap->width > 0 && bitmap->height > 0 && bitmap->GetPixelBlockBytes() > 0;
}

// A pattern the tip maker and GetMaxDensity can read: an 8-bit image (one
// grey byte per pixel, rows padded to 4 bytes) no larger than the texture
// list registers.
bool IsValidPattern(const TQBitmap* bitmap)
{
    // A palette count above 0 is the test for an 8-bit image. Read and HasStorableSettings both go
    // through this check, so a pattern that Write accepts also passes it when the record is read
    // back.
    return IsStorableImage(bitmap) && bitmap->paletteCount > 0 && bitmap->width <= kBrushPatternSideLimit &&
           bitmap->height <= kBrushPatternSideLimit;
}

// The image that Write stores for a slot: a bitmap with sizes above 0.
TQBitmap* ImageToWrite(const TQBitmapObject* object)
{
    if (!object || !object->bitmap) return nullptr;
    TQBitmap* bitmap = object->bitmap;
    // A bitmap with a zero or negative side counts as no image: Write stores a 0 flag for it
    // instead of refusing the whole brush.
    return (bitmap->width > 0 && bitmap->height > 0) ? bitmap : nullptr;
}

// Drops the one reference a brush slot holds. The slot is cleared before Release runs, so it never
// points at an object that may already be gone, and a second call on the same slot does nothing.
void ReleaseImage(TQBitmapObject*& object)
{
    if (object) {
        TQBitmapObject* old = object;
        object = nullptr;
        old->Release();
    }
}

// Reads the record's field readers share: each takes the file's read status
// as its answer, so a short read fails the field it cut.
bool ReadFlag(TQFile* file, bool* flag)
{
    const uint8_t byte = file->ReadUInt8(0);
    // Any byte other than 0 or 1 is taken as a damaged record, and the flag then keeps its former
    // value.
    if (!file->GetReadStatus() || byte > 1) return false;
    *flag = byte != 0;
    return true;
}

bool ReadInt(TQFile* file, int32_t* value, int32_t low, int32_t high)
{
    // The value is stored before the range test, so a number out of range fails the read but stays
    // in the field. A short read leaves the field as it was.
    const int32_t v = file->ReadInt32(0);
    if (!file->GetReadStatus()) return false;
    *value = v;
    return InRange(v, low, high);
}

// Records before version 4 hold the sizes as whole numbers (16 becomes 16.0f); from version 4 on
// they are floats. No range is tested here, because the limits depend on the tip type, which comes
// later in the record.
bool ReadSize(TQFile* file, int32_t version, float* value)
{
    float v;
    if (version < 4)
        v = static_cast<float>(file->ReadInt32(0));
    else
        v = file->ReadFloat(0.0f);
    if (!file->GetReadStatus()) return false;
    *value = v;
    return true;
}

} // namespace

// Byte length of the longest start of the name that fits kBrushNameLimit without cutting a
// double-byte character. Read rejects any length above that limit, so Write has to take its length
// from here.
int32_t GetStoredBrushNameLength(const TQString& name)
{
    const uint8_t* text = reinterpret_cast<const uint8_t*>(name.GetData());
    const int32_t length = name.GetLength();
    if (!text || length <= 0) return 0;
    int32_t n = 0;
    while (n < length) {
        // With one byte of room left and a double-byte character next, n + 2 passes the limit and
        // the loop stops one byte short. A lead byte that ends the text has no partner and counts
        // as a single byte.
        const int32_t step = (IsShiftJisLeadByte(text[n]) && n + 1 < length) ? 2 : 1;
        if (n + step > kBrushNameLimit) break;
        n += step;
    }
    return n;
}

// These values all lie inside the ranges HasStorableSettings checks, so a new brush can be written
// as it is. Keep that true when a default changes.
BrushObject::BrushObject()
    : TQObject(""), minSize(0.0f), size(16.0f), sizeJitter(0), minDensity(0), density(100), interval(20),
      sizePressure(true), densityPressure(true), buildUp(true), softEdge(true), softEdgePosition(0), angle(0),
      angleJitter(0), rotateWithDirection(false), textureScale(0), tipType(kBrushTipRound), patternId(0),
      pattern(nullptr), preview(nullptr), maxDensityCache(-1)
{
}

// The copy shares the images of the source and takes its own reference to each, which its
// destructor gives back. The density cache starts empty and is filled on the first GetMaxDensity
// call for a pattern tip.
BrushObject::BrushObject(const BrushObject& other)
    : TQObject(other), minSize(other.minSize), size(other.size), sizeJitter(other.sizeJitter),
      minDensity(other.minDensity), density(other.density), interval(other.interval),
      sizePressure(other.sizePressure), densityPressure(other.densityPressure), buildUp(other.buildUp),
      softEdge(other.softEdge), softEdgePosition(other.softEdgePosition), angle(other.angle),
      angleJitter(other.angleJitter), rotateWithDirection(other.rotateWithDirection),
      textureScale(other.textureScale), tipType(other.tipType), patternId(other.patternId), pattern(other.pattern),
      preview(other.preview), maxDensityCache(-1)
{
    if (pattern) pattern->Acquire();
    if (preview) preview->Acquire();
}

BrushObject& BrushObject::operator=(const BrushObject& other)
{
    if (this == &other) return *this;
    TQObject::operator=(other);
    minSize = other.minSize;
    size = other.size;
    sizeJitter = other.sizeJitter;
    minDensity = other.minDensity;
    density = other.density;
    interval = other.interval;
    sizePressure = other.sizePressure;
    densityPressure = other.densityPressure;
    buildUp = other.buildUp;
    softEdge = other.softEdge;
    softEdgePosition = other.softEdgePosition;
    angle = other.angle;
    angleJitter = other.angleJitter;
    rotateWithDirection = other.rotateWithDirection;
    textureScale = other.textureScale;
    tipType = other.tipType;
    patternId = other.patternId;
    // The source's images first: they may be the ones this brush releases.
    if (other.pattern) other.pattern->Acquire();
    if (other.preview) other.preview->Acquire();
    ReleaseImage(pattern);
    ReleaseImage(preview);
    pattern = other.pattern;
    preview = other.preview;
    // The cached value can be taken over because both brushes now hold the same pattern object.
    maxDensityCache = other.maxDensityCache;
    return *this;
}

BrushObject::~BrushObject()
{
    ReleaseImage(pattern);
    ReleaseImage(preview);
}

bool BrushObject::IsEqual(const BrushObject& other) const
{
    // Equality covers the name and the settings. The preview is left out, and patterns are
    // compared by id alone, never by pixels.
    if (name.Compare(other.name) != 0) return false;
    const double dMin = static_cast<double>(minSize) - other.minSize;
    const double dSize = static_cast<double>(size) - other.size;
    // Sizes closer than 0.0001 count as equal. The negated form makes a NaN difference count as
    // unequal, which a plain >= test would let through.
    if (!(fabs(dMin) < 1e-4) || !(fabs(dSize) < 1e-4)) return false;
    if (sizeJitter != other.sizeJitter || minDensity != other.minDensity || density != other.density ||
        interval != other.interval || sizePressure != other.sizePressure ||
        densityPressure != other.densityPressure || buildUp != other.buildUp || softEdge != other.softEdge ||
        softEdgePosition != other.softEdgePosition || angle != other.angle || angleJitter != other.angleJitter ||
        rotateWithDirection != other.rotateWithDirection || textureScale != other.textureScale ||
        tipType != other.tipType)
        return false;
    // Other tip types ignore the pattern id, so a leftover id does not make two round brushes
    // differ.
    if ((tipType == kBrushTipPattern || tipType == kBrushTipTile) && patternId != other.patternId) return false;
    return true;
}

TQBitmap* BrushObject::GetPatternBitmap() const
{
    // The pointer is borrowed: no reference is taken, so it is good only while the brush keeps its
    // pattern.
    return pattern ? pattern->bitmap : nullptr;
}

TQString BrushObject::GetDisplayName() const
{
    switch (tipType) {
    case kBrushTipRound:
        // A soft edge at position 0 is named like a hard round brush.
        if (softEdge && softEdgePosition > 0) return FormatString("ぼかし%.1f", static_cast<double>(size));
        return FormatString("円形%.1f", static_cast<double>(size));
    case kBrushTipPattern: {
        double value = size;
        const TQBitmap* bitmap = GetPatternBitmap();
        // The size of a pattern tip is a percentage: 50 on a 300 by 120 image shows as 150.0.
        // Without an image the bare percentage is shown, and an image without pixel data gives
        // 0.0.
        if (bitmap) value = value * LargerSide(bitmap) / 100.0;
        return FormatString("パターン%.1f", value);
    }
    case kBrushTipTile:
        return FormatString("タイル%.1f", static_cast<double>(size));
    default:
        return TQString("ブラシ");
    }
}

// Linear between minSize at pressure 0 and size at pressure 1: with 4 and 16, pressure 0.5 gives
// 10. The pressure is not clamped, so values outside 0 to 1 extrapolate.
double BrushObject::GetSizeAtPressure(double pressure) const
{
    if (tipType != kBrushTipRound && tipType != kBrushTipPattern && tipType != kBrushTipTile) return 1.0;
    double low = minSize;
    double high = size;
    if (tipType == kBrushTipPattern) {
        const TQBitmap* bitmap = GetPatternBitmap();
        if (bitmap) {
            // Turns both percentages into pixels by the same factor; a larger side of 300 gives
            // 3.0, so sizes 10 and 50 become 30 and 150.
            const double scale = LargerSide(bitmap) / 100.0;
            low *= scale;
            high *= scale;
        }
    }
    if (!sizePressure) return high;
    return low + (high - low) * pressure;
}

// Round and tile tips scale 65280 by the density: 50 gives 32640. A pattern tip is further limited
// by its darkest pixel, and an unknown tip type ignores the density.
int32_t BrushObject::GetMaxDensity()
{
    switch (tipType) {
    case kBrushTipRound:
    case kBrushTipTile:
        return density * 65280 / 100;
    case kBrushTipPattern:
        break;
    default:
        return 65280;
    }
    // A negative cache means not computed yet. Code that puts another image into the pattern slot
    // must set it back to -1, or the old image's value stays in use.
    if (maxDensityCache < 0) {
        int32_t darkest = 0;
        TQBitmap* bitmap = GetPatternBitmap();
        // The scan needs expanded rows, and an image may hold only its compressed data. Expanding
        // changes the bitmap object itself, so every brush sharing it sees the result.
        if (bitmap && !bitmap->pixels && bitmap->compressed) bitmap->Expand();
        // Only an 8-bit image holds grey bytes; the reader takes no other.
        if (bitmap && bitmap->rows && bitmap->paletteCount > 0 && bitmap->width > 0 && bitmap->height > 0) {
            const int32_t stride = bitmap->GetStride();
            // Nothing can be darker than 255, so the scan ends after the first row that reaches
            // it.
            for (int32_t y = 0; y < bitmap->height && darkest < 255; ++y) {
                // Rows are padded, so the step is the stride and not the width. The cast makes the
                // offset a size_t product, which a large image cannot overflow as it could an
                // int32.
                const uint8_t* row = bitmap->rows + static_cast<size_t>(y) * stride;
                for (int32_t x = 0; x < bitmap->width; ++x) {
                    const int32_t dark = 255 - row[x];
                    if (dark > darkest) darkest = dark;
                }
            }
        }
        // A darkest value of 128 gives 32768. With no readable image it stays 0, and so does the
        // answer.
        maxDensityCache = darkest * 65280 / 255;
    }
    // The density is applied outside the cache, so changing it needs no new scan: 32768 at density
    // 50 gives 16384.
    return maxDensityCache * density / 100;
}

// Holds the same ranges as Read, so that a brush Write accepts can be loaded again. A limit
// changed in one of the two must change in the other. An image the caller leaves out is not
// checked.
bool BrushObject::HasStorableSettings(bool includePattern, bool includePreview) const
{
    if (!InRange(tipType, kBrushTipRound, kBrushTipTile)) return false;
    if (!InRange(minSize, 0.0f, MaxSizeForType(tipType))) return false;
    if (!InRange(size, MinSizeForType(tipType), MaxSizeForType(tipType))) return false;
    if (!InRange(sizeJitter, 0, 100) || !InRange(minDensity, 0, 100) || !InRange(density, 1, 100) ||
        !InRange(interval, 1, 400) || !InRange(softEdgePosition, 0, 100) || !InRange(angle, -180, 180) ||
        !InRange(angleJitter, 0, 180) || !InRange(textureScale, -100, 100))
        return false;
    if (includePattern) {
        const TQBitmap* image = ImageToWrite(pattern);
        if (image && !IsValidPattern(image)) return false;
    }
    if (includePreview) {
        const TQBitmap* image = ImageToWrite(preview);
        if (image && !IsStorableImage(image)) return false;
    }
    return true;
}

// Fields come in a fixed order, with older versions filling the gaps by defaults: version 1 adds
// size pressure, rotation and texture scale, version 2 the pattern id, version 4 float sizes.
// Version 3 reads like version 2. Failure does not roll back: fields read so far keep their new
// values, so a caller should drop the brush after false.
bool BrushObject::Read(TQFile* file, int32_t version)
{
    if (!file) return false;
    if (version < 0 || version > kBrushRecordVersion) {
        WriteLog("[BrushObject::Read]未対応のブラシのバージョンです:%d\n", static_cast<int>(version));
        return false;
    }
    // Reset before anything is read, because the pattern may be replaced even when a later field
    // fails.
    maxDensityCache = -1;

    const int32_t nameLength = file->ReadInt32(-1);
    // This bound also protects nameBytes, which has exactly kBrushNameLimit bytes and no room for
    // a terminator; the length is therefore passed along with the text.
    if (!file->GetReadStatus() || nameLength < 0 || nameLength > kBrushNameLimit) return false;
    char nameBytes[kBrushNameLimit];
    if (nameLength > 0) {
        if (file->ReadBytes(nameBytes, nameLength) != nameLength) return false;
        SetName(TQString(nameBytes, nameLength, 0));
    } else {
        SetNameText("");
    }

    // The two sizes are checked once the tip type is known.
    if (!ReadSize(file, version, &minSize)) return false;
    if (!ReadSize(file, version, &size)) return false;
    if (!ReadInt(file, &sizeJitter, 0, 100)) return false;
    if (!ReadInt(file, &minDensity, 0, 100)) return false;
    if (!ReadInt(file, &density, 1, 100)) return false;
    if (!ReadInt(file, &interval, 1, 400)) return false;
    if (version >= 1) {
        if (!ReadFlag(file, &sizePressure)) return false;
    } else {
        sizePressure = true;
    }
    if (!ReadFlag(file, &densityPressure)) return false;
    if (!ReadFlag(file, &buildUp)) return false;
    if (!ReadFlag(file, &softEdge)) return false;
    if (!ReadInt(file, &softEdgePosition, 0, 100)) return false;
    if (!ReadInt(file, &angle, -180, 180)) return false;
    if (!ReadInt(file, &angleJitter, 0, 180)) return false;
    if (version >= 1) {
        if (!ReadFlag(file, &rotateWithDirection)) return false;
        if (!ReadInt(file, &textureScale, -100, 100)) return false;
    } else {
        rotateWithDirection = false;
        textureScale = 0;
    }
    if (!ReadInt(file, &tipType, kBrushTipRound, kBrushTipTile)) return false;
    // Deferred checks of the two sizes: 150 is fine for a pattern tip but too large for a round
    // one.
    if (!InRange(minSize, 0.0f, MaxSizeForType(tipType))) return false;
    if (!InRange(size, MinSizeForType(tipType), MaxSizeForType(tipType))) return false;
    if (version >= 2) {
        patternId = file->ReadUInt32(0);
        if (!file->GetReadStatus()) return false;
    } else {
        patternId = 0;
    }

    // The images of the record replace the brush's own.
    for (int32_t slot = 0; slot < 2; ++slot) {
        TQBitmapObject*& target = slot == 0 ? pattern : preview;
        bool present = false;
        if (!ReadFlag(file, &present)) return false;
        // The old image goes even when the record has none for this slot, so a reused brush does
        // not keep a pattern from before.
        ReleaseImage(target);
        if (!present) continue;
        TQBitmap* bitmap = new (std::nothrow) TQBitmap();
        if (!bitmap) return false;
        // Only the pattern has to be 8-bit and within the side limit; the preview may be any image
        // ReadRecord accepts. Until it is attached to an object, the bitmap belongs to this loop
        // and is deleted on each failure.
        if (!bitmap->ReadRecord(file) || (slot == 0 && !IsValidPattern(bitmap))) {
            delete bitmap;
            return false;
        }
        TQBitmapObject* object = new (std::nothrow) TQBitmapObject("");
        if (!object) {
            delete bitmap;
            return false;
        }
        object->SetName(name);
        object->bitmap = bitmap;
        if (slot == 0)
            object->checksum = version >= 2 ? patternId : bitmap->GetCrc32();
        else
            object->checksum = 0;
        // This is the reference that ReleaseImage gives back later.
        object->Acquire();
        target = object;
    }
    return true;
}

// Writes the current layout with float sizes, but not the version number: the caller must store
// that and hand it to Read. A failed write can leave part of a record in the file.
bool BrushObject::Write(TQFile* file, bool includePattern, bool includePreview)
{
    if (!file) return false;
    // Checked before the first byte, so a brush with settings out of range leaves the file
    // untouched.
    if (!HasStorableSettings(includePattern, includePreview)) {
        WriteLog("[BrushObject::Write]保存できない設定値です\n");
        return false;
    }
    // A name that is too long is shortened in the record only; the brush keeps its full name.
    const int32_t nameLength = GetStoredBrushNameLength(name);
    if (!file->WriteInt32(nameLength)) return false;
    if (nameLength > 0 && !file->WriteBytes(name.GetData(), nameLength)) return false;
    if (!file->WriteFloat(minSize) || !file->WriteFloat(size) || !file->WriteInt32(sizeJitter) ||
        !file->WriteInt32(minDensity) || !file->WriteInt32(density) || !file->WriteInt32(interval) ||
        !file->WriteUInt8(sizePressure ? 1 : 0) || !file->WriteUInt8(densityPressure ? 1 : 0) ||
        !file->WriteUInt8(buildUp ? 1 : 0) || !file->WriteUInt8(softEdge ? 1 : 0) ||
        !file->WriteInt32(softEdgePosition) || !file->WriteInt32(angle) || !file->WriteInt32(angleJitter) ||
        !file->WriteUInt8(rotateWithDirection ? 1 : 0) || !file->WriteInt32(textureScale) ||
        !file->WriteInt32(tipType) || !file->WriteUInt32(patternId))
        return false;
    TQBitmap* images[2] = {includePattern ? ImageToWrite(pattern) : nullptr,
                           includePreview ? ImageToWrite(preview) : nullptr};
    // Each slot writes its flag even when empty, pattern first and preview second, because Read
    // expects both flags in that order.
    for (TQBitmap* image : images) {
        if (!file->WriteUInt8(image ? 1 : 0)) return false;
        if (image && !image->WriteRecord(file)) return false;
    }
    return true;
}
