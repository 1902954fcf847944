// BrushObject: one brush preset (every setting of the brush settings
// palette) and its stored form, the brush record, which brush list files,
// the brush settings file and path layer bodies embed.
//
// A brush is a reference-counted TQObject whose name is the brush name. It
// is copied by value between lists, the document's tool state and paths;
// copies share the pattern and preview image objects (one reference each).
// It is never stamped directly: BrushObject::CreateTip turns it into a
// BrushTip (BrushTip.h), which the drawing engine uses.
//
// Brush record (little-endian), newest form (brush version 4 and later),
// which Write always produces:
//   int32   name length L              0..12
//   L bytes name, Shift-JIS, no terminator
//   float32 minimum size               >= 0; <= 200 for the pattern type, <= 100 otherwise
//   float32 size                       1..200 for the pattern type, 0.2..100 otherwise
//   int32   size jitter                0..100
//   int32   minimum density            0..100
//   int32   density                    1..100
//   int32   interval                   1..400
//   uint8   size follows pressure      0 or 1
//   uint8   density follows pressure   0 or 1
//   uint8   build-up                   0 or 1
//   uint8   soft edge                  0 or 1
//   int32   soft-edge position         0..100
//   int32   angle                      -180..180
//   int32   angle jitter               0..180
//   uint8   rotate in drawing direction 0 or 1
//   int32   texture scale              -100..100
//   int32   tip type                   0..2
//   uint32  pattern id
//   uint8   has pattern                0 or 1, then a TQcb bitmap record
//   uint8   has preview                0 or 1, then a TQcb bitmap record
// The two sizes are checked once the tip type is known. Older versions,
// as the embedding container tells: version 0 lacks the size-follows-
// pressure byte (read as on), the rotate byte and the texture scale (0);
// versions below 2 lack the pattern id (0; the pattern object then takes
// the CRC-32 of its pixels as its id); versions below 4 store both sizes as
// int32 whole pixels.
//
// A pattern is an 8-bit grey image (a palettised TQBitmap whose index bytes
// are grey levels, 0 black .. 255 white) of 1 to 512 pixels per side, the
// sizes the texture list registers; the reader refuses any other pattern
// image, because the tip maker and GetMaxDensity read it one byte per
// pixel.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/text/TQString.h"

class BrushTip;
class TQBitmap;
class TQBitmapObject;
class TQFile;

// Brush record version the writers of brush lists, the brush settings file
// and path layers store (and the newest the reader knows).
const int32_t kBrushRecordVersion = 14;
// Longest stored brush name in bytes.
const int32_t kBrushNameLimit = 12;
// Largest side of a pattern image in pixels.
const int32_t kBrushPatternSideLimit = 512;

// Tip types.
const int32_t kBrushTipRound = 0;
const int32_t kBrushTipPattern = 1;
const int32_t kBrushTipTile = 2;

class BrushObject : public TQObject {
public:
    // Empty name; minimum size 0, size 16, size jitter 0, minimum density 0,
    // density 100, interval 20; size follows pressure, density follows
    // pressure, build-up and soft edge on; soft-edge position, angle, angle
    // jitter 0; rotate off; texture scale 0; round tip; pattern id 0; no
    // images; cache -1.
    BrushObject();
    // Every setting and the name; shares both image objects; cache -1.
    BrushObject(const BrushObject& other);
    // Name, settings and the cache value; the source's images are
    // referenced before this brush's own are released. Self-assignment does
    // nothing.
    BrushObject& operator=(const BrushObject& other);
    // Releases both image objects.
    ~BrushObject() override;

    // Equal names, sizes within 1e-4, equal integer settings, flags and tip
    // type; pattern ids must match for the pattern and tile types.
    bool IsEqual(const BrushObject& other) const;
    // "円形%.1f", "ぼかし%.1f", "パターン%.1f" (size scaled to the pattern's
    // larger side), "タイル%.1f", or "ブラシ" for an unknown type.
    TQString GetDisplayName() const;
    // Diameter at a pressure 0..1 (pixels; the pattern type scaled by the
    // pattern's larger side / 100); 1.0 for an unknown type.
    double GetSizeAtPressure(double pressure) const;
    // Largest coverage one dab can put down, in units of 1/65280. The
    // pattern type scans its image once and keeps the result in the cache.
    int32_t GetMaxDensity();

    // Reads a brush record of the given version (0..14) into this brush,
    // storing each field as it is read; the first field out of range, a
    // short read or a bad image record ends with false (fields and images
    // read before stay: read into a scratch brush). The images the record
    // carries replace the brush's own; the cache is reset.
    bool Read(TQFile* file, int32_t version);
    // Writes the newest record. The pattern (preview) is written only when
    // includePattern (includePreview) is set and the brush has that image.
    // A name longer than 12 bytes is stored cut to 12 bytes (never inside a
    // double-byte character). A setting the reader would refuse fails the
    // write before anything is written; otherwise the first failed write
    // ends with false, leaving what was written.
    bool Write(TQFile* file, bool includePattern, bool includePreview);

    // A new tip for stamping, or null for a pattern or tile brush without
    // pattern image (defined with BrushTip, BrushTip.cpp).
    BrushTip* CreateTip();

    // True when every setting lies in the range the reader accepts (a long
    // name is cut, not refused) and each image that Write would store is
    // one the reader accepts (the pattern an 8-bit image of 1..512 pixels
    // per side).
    bool HasStorableSettings(bool includePattern, bool includePreview) const;
    // The pattern image (null without pattern object or bitmap).
    TQBitmap* GetPatternBitmap() const;

    float minSize;              // diameter at zero pressure (pixels, or percent of the pattern's larger side)
    float size;                 // diameter at full pressure, same units
    int32_t sizeJitter;         // 0..100, percent of the size
    int32_t minDensity;         // 0..100, percent
    int32_t density;            // 1..100, percent
    int32_t interval;           // 1..400, units of 0.5 % of the current diameter
    bool sizePressure;          // size follows pressure
    bool densityPressure;       // density follows pressure
    bool buildUp;               // dabs blend over each other (off: keep the largest coverage)
    bool softEdge;              // the round tip gets a soft rim
    int32_t softEdgePosition;   // 0..100: rim width = position x 0.9 % of the radius
    int32_t angle;              // -180..180 degrees
    int32_t angleJitter;        // 0..180 degrees
    bool rotateWithDirection;   // the stroke direction is added to the angle
    int32_t textureScale;       // -100..100
    int32_t tipType;            // kBrushTipRound, kBrushTipPattern, kBrushTipTile
    uint32_t patternId;         // id of the pattern image (CRC-32 of its pixels)
    TQBitmapObject* pattern;    // one reference, or null: 8-bit grey image
    TQBitmapObject* preview;    // one reference, or null: the brush list's 50 x 50 preview
    int32_t maxDensityCache;    // GetMaxDensity of the pattern type; -1 = not computed
};

// Cuts a brush name to the stored limit: the byte length of name that fits
// kBrushNameLimit bytes without ending inside a double-byte character.
int32_t GetStoredBrushNameLength(const TQString& name);
